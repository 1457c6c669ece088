// With the game's wiring, the script command that enters the challenge mode
// reaches it and the mode's frame runs; both stand for placeholders until
// the challenge mode is written, and say so in the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "adventure/script_fixture.h"
#include "game/game.h"
#include "host/headless/headless.h"
#include "platform/app.h"

namespace {

bool Traced(const std::string& function) {
  const std::string line = "\x96\xa2\x8e\xc0\x91\x95: " + function;  // "未実装: "
  const auto& lines = host::headless::TraceLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class PlaceholderModes : public tvo_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    InstallGameHooks();
  }
};

TEST_F(PlaceholderModes, ChallengeCommandEntersTheModeAndItsPlaceholderStepTraces) {
  Run(tvo_test::Cmd(210, {}) + tvo_test::Cmd(97, {"100", "1"}));
  EXPECT_TRUE(Traced("Hell_Enter"));
  EXPECT_EQ(CurMainMode, MAIN_MODE_HELL);
  EXPECT_EQ(Var(100), 1);
  gFrameHooks.run_frame_tasks = [] {};
  EXPECT_TRUE(StepMainMode());
  EXPECT_TRUE(Traced("Hell_Step"));
  gFrameHooks = FrameHooks{};
}

}  // namespace
