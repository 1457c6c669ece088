/*
 * Resets the stage layer's state, then calls RememberWorkingDirectory, for stage tests.
 */
#include "platform/shell/util.h"
#include "stage/stage_state.h"
#include "support/test_support.h"

namespace tvo_test {

void ResetLayerState() {
  ResetStageState();
  RememberWorkingDirectory();
}

}  // namespace tvo_test
