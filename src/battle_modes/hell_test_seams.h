// Test seams of the challenge mode: its screens' steps, each run instead of
// the real one when set (null in the game).
#pragma once

#include <cstdint>

struct HellTestSeamTable {
  int32_t (*select_step)();    // Hell_Select_Step
  int32_t (*battle_step)();    // Hell_Battle_Step
  int32_t (*power_up_step)();  // Hell_PowerUp_Step
};
extern HellTestSeamTable HellTestSeams;
