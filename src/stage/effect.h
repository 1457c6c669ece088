// Visual effects and emitters.
#pragma once

#include <cstdint>

struct TaskRecord;

int32_t EFT_Init();
void EFT_Release();
// Sets the animation-ended flag in the effect's data; the effect ends at
// its next step.
void EFT_Anim_Ended(TaskRecord* effect);
