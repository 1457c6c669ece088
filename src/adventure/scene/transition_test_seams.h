// Test seams of the screen transitions: the battle side's entry points they
// call. The defaults are the game's own; tests swap in recorders.
#pragma once

#include <cstdint>

struct TransitionTestSeamTable {
  int32_t (*set_battle_active)(int32_t flag);  // Battle_Set_Active
  void (*show_scene)(int32_t flag);            // DRAW_Scene_Show
  int32_t (*map_loaded)();                     // Map_Is_Loaded
};
extern TransitionTestSeamTable gTransitionTestSeams;
// Back to the game's own entry points.
void ResetTransitionTestSeams();
