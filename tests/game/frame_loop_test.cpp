// Frame skips, skip-mode passes and the main-mode dispatch of the game,
// driven through the shell's real FrameStep with the headless clock and the
// game's hooks, with the tasks, the adventure update and the mode steps
// logged in their place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/base/wait_state.h"
#include "battle/replay.h"
#include "game/frame_test_seams.h"
#include "game/game.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "host/headless/input_control.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "support/test_support.h"

namespace {

// What the mode steps called, in order: "T<skip count>" for a task pass,
// "P" for a battle-wait poll, "A" for the adventure update.
std::vector<std::string> g_log;
int32_t g_mode_result = 0;
void (*g_during_tasks)() = nullptr;

void LogTasks() {
  g_log.push_back("T" + std::to_string(FrameSkipCount));
  if (g_during_tasks) g_during_tasks();
}
void LogPoll() {
  g_log.push_back("P");
}
void LogAdv() {
  g_log.push_back("A");
}
int32_t ModeResult() {
  return g_mode_result;
}

class FrameLoop : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    InstallGameHooks();
    g_log.clear();
    g_mode_result = 0;
    g_during_tasks = nullptr;
    gSkipActive = 0;
    gFrameTestSeams.run_frame_tasks = LogTasks;
    gFrameTestSeams.battle_wait_poll = LogPoll;
    gFrameTestSeams.adv_frame_update = LogAdv;
    gFrameTestSeams.battle_clock = ModeResult;
    gFrameTestSeams.wave_step = ModeResult;
    gFrameTestSeams.hell_step = ModeResult;
  }
  void TearDown() override {
    gSkipActive = 0;
    gFrameTestSeams = FrameTestSeamTable{};
    HostTest::TearDown();
  }
  // Advances the clock by one period plus one and runs one due frame.
  void RunOneFrame() {
    host::headless::AdvanceClock(static_cast<uint32_t>(FramePeriodMs) + 1);
    FrameStep();
  }
};

TEST_F(FrameLoop, SkipRequestSkipsExactlyTheNextFrame) {
  CurMainMode = MAIN_MODE_ADVENTURE;
  RunOneFrame();
  g_during_tasks = [] { FrameSkipRequest = 1; };
  RunOneFrame();  // asks during this frame
  g_during_tasks = nullptr;
  RunOneFrame();  // skipped
  RunOneFrame();  // drawn again
  EXPECT_EQ(g_log, (std::vector<std::string>{"A", "T0", "P", "A", "T0", "P", "A", "T1", "P", "A",
                                             "T0", "P"}));
  EXPECT_EQ(FrameSkipCount, 0);
}

TEST_F(FrameLoop, SkipModeRunsEightPassesAndOnlyTheLastDraws) {
  CurMainMode = MAIN_MODE_ADVENTURE;
  gSkipActive = 1;
  RunOneFrame();
  std::vector<std::string> expected = {"A"};
  for (int i = 0; i < 7; ++i) {
    expected.push_back("T1");
    expected.push_back("P");
  }
  expected.push_back("T0");
  expected.push_back("P");
  EXPECT_EQ(g_log, expected);
}

TEST_F(FrameLoop, SkippedFrameInSkipModeRunsOnePass) {
  CurMainMode = MAIN_MODE_ADVENTURE;
  gSkipActive = 1;
  FrameSkipRequest = 1;
  RunOneFrame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"A", "T1", "P"}));
}

TEST_F(FrameLoop, ModeDispatch) {
  struct Case {
    int32_t mode;
    int32_t step_result;
    int32_t mode_after;
    uint32_t frames_after;
  };
  const Case cases[] = {
      {MAIN_MODE_START, 0, MAIN_MODE_ADVENTURE, 1},
      {MAIN_MODE_WAVE, 2, MAIN_MODE_ADVENTURE, 1},
      {MAIN_MODE_WAVE, 1, MAIN_MODE_WAVE, 1},
      {MAIN_MODE_WAVE, 0, MAIN_MODE_WAVE, 1},
      {MAIN_MODE_HELL, 2, MAIN_MODE_ADVENTURE, 1},
      {MAIN_MODE_HELL, 0, MAIN_MODE_HELL, 1},
      {MAIN_MODE_BATTLE, 0, MAIN_MODE_BATTLE, 1},
      {1, 0, 1, 1},
      {2, 0, 2, 1},
      {9, 0, 9, 1},
      {11, 0, 11, 1},
      {99, 0, 99, 1},
      {MAIN_MODE_QUIT, 0, MAIN_MODE_START, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " result " + std::to_string(c.step_result));
    ResetAppState();
    SetUp();
    CurMainMode = c.mode;
    g_mode_result = c.step_result;
    RunOneFrame();
    EXPECT_EQ(CurMainMode, c.mode_after);
    EXPECT_EQ(FrameCount, c.frames_after);
  }
}

TEST_F(FrameLoop, BattleEndAsksForOneSkippedDraw) {
  CurMainMode = MAIN_MODE_BATTLE;
  g_mode_result = 1;  // the battle clock reports the end
  RunOneFrame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"A", "T0"}));
  EXPECT_EQ(FrameSkipRequest, 1);
}

TEST_F(FrameLoop, QuitModeTracesAndEndsTheLoop) {
  ASSERT_TRUE(host::WindowCreate("t", 640, 480));
  CurMainMode = MAIN_MODE_QUIT;
  RunOneFrame();
  EXPECT_FALSE(host::WindowExists());
  ASSERT_FALSE(host::headless::TraceLines().empty());
  EXPECT_EQ(host::headless::TraceLines().back(), " ( \x8fI\x97\xb9 ) ");  // " ( 終了 ) "
  int32_t code = -1;
  EXPECT_FALSE(RunLoopTurn(&code));
  EXPECT_EQ(code, 0);
}

// A recorded or replayed wave takes no input but its pad words: F5 and the
// debug keys then do nothing (their delay shows whether they acted).
TEST_F(FrameLoop, FunctionKeysRestWhileAWaveIsRecordedOrReplayed) {
  ASSERT_EQ(InitInput(), 1);
  host::headless::SetKeyDown(DIK_F5, true);
  ReadKeyboard();
  for (int32_t mode : {REPLAY_RECORDING, REPLAY_PLAYING}) {
    Replay_Set_Mode(mode);
    FunctionKeyDelay = 0;
    FunctionKeys();
    EXPECT_EQ(FunctionKeyDelay, 0) << mode;
  }
  Replay_Set_Mode(REPLAY_OFF);
  FunctionKeys();
  EXPECT_EQ(FunctionKeyDelay, 5);
  FunctionKeyDelay = 0;
  host::headless::ReleaseAllKeys();
  ReleaseInput();
}

}  // namespace
