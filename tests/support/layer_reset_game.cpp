/*
 * Resets the game layer's state, then calls RememberWorkingDirectory, for its tests.
 */
#include "game/game_state.h"
#include "platform/shell/util.h"
#include "support/test_support.h"

namespace tvo_test {

void ResetLayerState() {
  ResetGameState();
  RememberWorkingDirectory();
}

}  // namespace tvo_test
