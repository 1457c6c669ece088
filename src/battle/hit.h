// Hit resolution and damage.
#pragma once

#include <cstdint>

struct TaskRecord;

// The colour flash of a mecha's sprite: pattern 0-5, or -1 for its normal
// drawing back.
void HIT_Flash_Set(TaskRecord* mecha, int32_t pattern);
