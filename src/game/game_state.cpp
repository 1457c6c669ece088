#include "game/game_state.h"

#include "debug/debug_state.h"
#include "game/game.h"

void ResetGameState() {
  gFrameHooks = FrameHooks{};
  ResetDebugState();
}
