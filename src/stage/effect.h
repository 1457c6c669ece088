// Visual effects and emitters.
#pragma once

#include <cstdint>

int32_t EFT_Init();
void EFT_Release();
