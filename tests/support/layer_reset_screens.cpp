/*
 * Resets the screens layer's state before calling RememberWorkingDirectory, for its tests.
 */
#include "platform/shell/util.h"
#include "screens/screens_state.h"
#include "support/test_support.h"

namespace tvo_test {

void ResetLayerState() {
  ResetScreensState();
  RememberWorkingDirectory();
}

}  // namespace tvo_test
