#include "platform/app.h"
#include "platform/pending.h"
#include "platform/util.h"
#include "support/test_support.h"

namespace tvo_test {

void ResetLayerState() {
  ResetAppState();
  RearmPendingTraces();
  RememberWorkingDirectory();
}

}  // namespace tvo_test
