// The stand images in their slots: their fade-ins finished, one taken away.
#pragma once

#include <cstdint>

void FinishStandFadeIn();
int32_t RemoveStandSlot(int32_t slot);
