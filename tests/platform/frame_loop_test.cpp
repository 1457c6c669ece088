// The frame gate and the main loop, driven through the real FrameStep and
// RunLoopTurn with the headless clock; what a frame does is the game's, given
// here as a counting mode step.
#include <gtest/gtest.h>

#include <vector>

#include "host/clock.h"
#include "host/headless/headless.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "support/test_support.h"

namespace {

using FrameLoop = tvo_test::HostTest;

TEST_F(FrameLoop, RunsEvery34msWithOneMsPolling) {
  std::vector<uint32_t> starts;
  for (uint32_t t = 1; t <= 200; ++t) {
    host::headless::SetClock(t);
    uint32_t before = FrameCount;
    FrameStep();
    if (FrameCount != before) starts.push_back(t);
  }
  EXPECT_EQ(starts, (std::vector<uint32_t>{34, 68, 102, 136, 170}));
}

TEST_F(FrameLoop, GateSurvivesClockWrap) {
  LastStepTime = 0xFFFFFFF0u;
  host::headless::SetClock(0xFFFFFFF0u + 33u);  // exactly one period: not yet
  FrameStep();
  EXPECT_EQ(FrameCount, 0u);
  host::headless::SetClock(0xFFFFFFF0u + 34u);  // wrapped past zero
  FrameStep();
  EXPECT_EQ(FrameCount, 1u);
  EXPECT_EQ(LastStepTime, 18u);
}

TEST_F(FrameLoop, SkipRequestMovesEvenWhenNoFrameIsDue) {
  FrameSkipRequest = 1;
  FrameStep();  // clock 0: not due
  EXPECT_EQ(FrameSkipRequest, 0);
  EXPECT_EQ(FrameSkipCount, 1);
}

TEST_F(FrameLoop, InactiveWindowRunsNoFrames) {
  FullscreenFlag = 0;
  MainWndProc(MSG_NCACTIVATE, 0, 0);
  EXPECT_EQ(AppInactive, 1);
  for (int i = 0; i < 100; ++i) RunLoopTurn(nullptr);  // sleeps advance the clock
  EXPECT_EQ(FrameCount, 0u);
  MainWndProc(MSG_NCACTIVATE, 1, 0);
  EXPECT_EQ(AppActive, 1);
  for (int i = 0; i < 100; ++i) RunLoopTurn(nullptr);
  EXPECT_GT(FrameCount, 0u);
}

TEST_F(FrameLoop, LoopSleepsUntilEachFrameIsDue) {
  std::vector<uint32_t> starts;
  for (int turn = 0; turn < 1000 && host::ClockNowMs() < 200; ++turn) {
    uint32_t before = FrameCount;
    ASSERT_TRUE(RunLoopTurn(nullptr));
    if (FrameCount != before) starts.push_back(LastStepTime);
  }
  EXPECT_EQ(starts, (std::vector<uint32_t>{34, 68, 102, 136, 170}));
}

// The loop sleeps until each frame is due instead of waking every
// millisecond: a frame every 34 ms, about two turns each, and a timer due
// between frames still fires on its millisecond.
TEST_F(FrameLoop, TheLoopWakesOnlyWhenAFrameOrATimerIsDue) {
  static std::vector<uint32_t> fired;
  fired.clear();
  SetAppTimer(15, [](uint32_t) { fired.push_back(host::ClockNowMs()); });
  std::vector<uint32_t> starts;
  int turns = 0;
  while (FrameCount < 1000 && turns < 10000) {
    const uint32_t before = FrameCount;
    ASSERT_TRUE(RunLoopTurn(nullptr));
    ++turns;
    if (FrameCount != before) starts.push_back(LastStepTime);
  }
  ASSERT_EQ(starts.size(), 1000u);
  for (size_t i = 0; i < starts.size(); ++i) ASSERT_EQ(starts[i], 34u * (i + 1)) << i;
  // A frame and the timers between it and the next: 34 ms hold two or
  // three 15 ms ticks, each taking a sleep and a message.
  EXPECT_LE(turns, 1000 * 8);
  ASSERT_GT(fired.size(), 2000u);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(fired[i], 15u * (i + 1)) << i;
}

TEST_F(FrameLoop, EachDueFrameRunsTheModeStepOnceAndAnUncountedStepLeavesTheCount) {
  static int32_t steps;
  static bool counted;
  steps = 0;
  counted = true;
  AppHooks.mode_step = [] {
    ++steps;
    return counted;
  };
  for (uint32_t t = 1; t <= 100; ++t) {
    host::headless::SetClock(t);
    FrameSkipCount = 1;
    FrameStep();
  }
  EXPECT_EQ(steps, 2);  // at 34 and 68
  EXPECT_EQ(FrameCount, 2u);
  EXPECT_EQ(FrameSkipCount, 1);  // set again after the last counted frame
  counted = false;
  host::headless::SetClock(102);
  FrameStep();
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(FrameCount, 2u);
  EXPECT_EQ(FrameSkipCount, 1);  // an uncounted frame leaves the skip count
}

}  // namespace
