// The script scheduler: the script never blocks. A command that starts
// something the player has to see sets WaitKind and returns; once a frame the
// scheduler tests that condition and, once it is met, runs the script on
// until a command sets another wait or the script ends. It also works out
// whether text may be skipped this frame.
#pragma once

#include <cstdint>

// Once per adventure and battle frame, from AdvFrameUpdate.
void RunScriptScheduler();

// Commands the script may run within one frame before the scheduler gives
// the frame back (it goes on at the next frame): a script that loops
// without ever waiting must not freeze the game. Valid scenarios stay far
// below.
constexpr int32_t SCRIPT_COMMANDS_PER_FRAME = 100000;
// Jumps, calls and returns the script may make within one frame. A loop
// that never calls the game (a jump to itself) stops there and goes on
// where it stood at the next frame, so the game still takes its events and
// can be closed. Valid scenarios stay far below.
constexpr int32_t SCRIPT_JUMPS_PER_FRAME = 1000000;
