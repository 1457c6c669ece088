// Test seams of the main modes' frames: when set, called instead of the
// named function, so the frame-loop tests can see the order of a frame's
// steps and stand in for a mode. Null in the game.
#pragma once

#include <cstdint>

struct FrameTestSeamTable {
  void (*run_frame_tasks)();   // RunFrameTasks
  void (*battle_wait_poll)();  // Battle_Wait_Poll
  void (*adv_frame_update)();  // AdvFrameUpdate
  int32_t (*battle_clock)();   // Battle_Clock
  int32_t (*wave_step)();      // Wave_Step
  int32_t (*hell_step)();      // Hell_Step
};
extern FrameTestSeamTable gFrameTestSeams;
