/*
 * Resets the debug layer's state before calling RememberWorkingDirectory, for debug tests.
 */
#include "debug/debug_state.h"
#include "platform/shell/util.h"
#include "support/test_support.h"

namespace tvo_test {

void ResetLayerState() {
  ResetDebugState();
  RememberWorkingDirectory();
}

}  // namespace tvo_test
