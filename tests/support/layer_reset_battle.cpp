/*
 * Resets the battle layer's state before calling RememberWorkingDirectory, for battle tests.
 */
#include "battle/battle_state.h"
#include "platform/shell/util.h"
#include "support/test_support.h"

namespace tvo_test {

void ResetLayerState() {
  ResetBattleState();
  RememberWorkingDirectory();
}

}  // namespace tvo_test
