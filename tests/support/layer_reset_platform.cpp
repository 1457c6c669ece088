/*
 * Resets the platform layer's state, then calls RememberWorkingDirectory, for platform test
 * programs.
 */
#include "platform/platform_state.h"
#include "platform/shell/util.h"
#include "support/test_support.h"

namespace tvo_test {

void ResetLayerState() {
  ResetPlatformState();
  RememberWorkingDirectory();
}

}  // namespace tvo_test
