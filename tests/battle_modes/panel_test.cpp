#include "battle_modes/panel.h"

#include <gtest/gtest.h>

namespace {

TEST(HandlerTrue, ReportsDone) {
  EXPECT_EQ(Handler_True(nullptr), 1);
}

}  // namespace
