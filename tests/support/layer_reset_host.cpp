#include "support/test_support.h"

namespace tvo_test {

void ResetLayerState() {}

}  // namespace tvo_test
