/*
 * Resets the battle modes layer's state, then calls RememberWorkingDirectory for its tests.
 */
#include "battle_modes/battle_modes_state.h"
#include "platform/shell/util.h"
#include "support/test_support.h"

namespace tvo_test {

void ResetLayerState() {
  ResetBattleModesState();
  RememberWorkingDirectory();
}

}  // namespace tvo_test
