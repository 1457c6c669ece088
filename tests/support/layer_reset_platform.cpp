#include "platform/app.h"
#include "platform/util.h"
#include "support/test_support.h"

namespace tvo_test {

void ResetLayerState() {
  ResetAppState();
  RememberWorkingDirectory();
}

}  // namespace tvo_test
