// With the game's wiring, the script command that enters the challenge mode
// rests the script and hands the frame to the mode; leaving the stage select
// gives the frame back to the script, which then runs on.
#include <gtest/gtest.h>

#include "adventure/script_fixture.h"
#include "battle_modes/hell.h"
#include "battle_modes/hell_test_seams.h"
#include "game/frame_test_seams.h"
#include "game/game.h"
#include "platform/shell/app.h"

namespace {

class ChallengeEntry : public tvo_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    InstallGameHooks();
  }
  void TearDown() override {
    gFrameTestSeams = FrameTestSeamTable{};
    HellTestSeams.select_step = nullptr;
    ScriptTest::TearDown();
  }
};

TEST_F(ChallengeEntry, CommandRestsTheScriptUntilTheStageSelectIsLeft) {
  Run(tvo_test::Cmd(210, {}) + tvo_test::Cmd(97, {"100", "1"}));
  EXPECT_EQ(CurMainMode, MAIN_MODE_HELL);
  EXPECT_EQ(HellCtrl.top_state, HELL_TOP_ENTER);
  EXPECT_EQ(Var(100), 0) << "the script ran on past the mode's entry";

  gFrameTestSeams.run_frame_tasks = [] {};
  gFrameTestSeams.adv_frame_update = [] {};
  static int32_t select_frames = 0;
  select_frames = 0;
  // The player leaves on the stage select's third frame.
  HellTestSeams.select_step = [] {
    if (++select_frames < 3) return 0;
    HellCtrl.selected_stage = -1;
    return 2;
  };
  EXPECT_TRUE(StepMainMode());
  EXPECT_TRUE(StepMainMode());
  EXPECT_EQ(CurMainMode, MAIN_MODE_HELL);
  EXPECT_TRUE(StepMainMode());
  EXPECT_EQ(CurMainMode, MAIN_MODE_ADVENTURE);
  EXPECT_EQ(HellCtrl.top_state, HELL_TOP_SELECT);
  Frame();
  EXPECT_EQ(Var(100), 1);
}

}  // namespace
