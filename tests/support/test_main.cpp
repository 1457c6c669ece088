// The main of every test program. Before each test the layers the program
// links are put back to their start values and the headless host is reset,
// so that a test sees the state of a fresh process whatever ran before it
// and the tests of one program pass in any order (fixtures may reset more
// of their own).
#include <gtest/gtest.h>

#include "host/headless/headless.h"
#include "support/test_support.h"

namespace {

class FreshState : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    // The layers first: what they hold is given back while the host has it.
    tvo_test::ResetLayerState();
    host::headless::Reset();
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
  return RUN_ALL_TESTS();
}
