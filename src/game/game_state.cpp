/*
 * Clears the test seams to null, then resets the debug state.
 */
#include "game/game_state.h"

#include "debug/debug_state.h"
#include "game/frame_test_seams.h"

void ResetGameState() {
  gFrameTestSeams = FrameTestSeamTable{};
  ResetDebugState();
}
