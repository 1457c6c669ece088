/*
 * Resets the adventure layer's state, then calls RememberWorkingDirectory, for adventure test
 * programs.
 */
#include "adventure/run/adventure_state.h"
#include "platform/shell/util.h"
#include "support/test_support.h"

namespace tvo_test {

void ResetLayerState() {
  ResetAdventureState();
  RememberWorkingDirectory();
}

}  // namespace tvo_test
