// Hit resolution and damage.
#pragma once

#include <cstdint>

struct TaskRecord;

// The colour flash of a mecha's sprite: pattern 0-5, or -1 for its normal
// drawing back.
void HIT_Flash_Set(TaskRecord* mecha, int32_t pattern);
// The collision-pass task of a battle (null when it already exists), and
// its deletion.
TaskRecord* HIT_Pass_Create();
void HIT_Pass_Delete();
