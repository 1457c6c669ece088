// The skill-up screen: it builds over a holding dimmer, ignores input until
// every row has counted, closes on a confirm, and outside the story offers
// the quit box on Escape, which ends the wave run.
#include "battle_modes/skill_up_screen.h"

#include <gtest/gtest.h>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/save_slot.h"
#include "adventure/script/script_commands.h"
#include "adventure/script/script_executor.h"
#include "adventure/script_fixture.h"
#include "host/headless/input_control.h"
#include "platform/shell/input.h"

namespace {

// These tests open the real skill-up screen through the object manager and step it frame by frame
// with simulated mouse, pad and keyboard input. The screen passes from building to counting to
// waiting, and from there a confirm closes it; with gExecuteAll set, Escape leads to the quit box
// instead. Progress is read from the screen's state and from gCurrentScreens, whose entry becomes
// null once the screen has gone. The globals the screen reads are reset around each test, since
// they outlive the screen. The last test steps a single band by hand without the manager.
class SkillUpScreenTest : public tvo_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    for (SkillUpLine& l : SkillUpLines) l = SkillUpLine{};
    // One row with something to count: slot 4 gains 300 points.
    SkillUpLines[4].exp_before = 100;
    SkillUpLines[4].exp_gain = 300;
    SkillUpLines[4].base_cost = 30;
    SkillUpLines[4].eff_cost = 30;
    gExecuteAll = 0;
    SkillUpWaveQuit = 0;
  }
  void TearDown() override {
    KeyboardState[1] = 0;
    gExecuteAll = 0;
    SkillUpWaveQuit = 0;
    ScriptTest::TearDown();
  }

  SkillUpScreen* Open() {
    auto* s = static_cast<SkillUpScreen*>(AddScreenObject(NewSkillUpScreen(), nullptr));
    EXPECT_EQ(gCurrentScreens.skill_up_screen, s);
    return s;
  }

  // Frames (with a confirm in each) until the screen accepts input.
  int32_t FramesToWaiting(SkillUpScreen* s) {
    int32_t n = 0;
    while (s->state != SkillUpScreen::STATE_WAITING && n < 300) {
      // A confirm goes in with each frame, so reaching the waiting state also proves that early
      // confirms neither close the screen nor skip the count.
      Frame(MOUSE_LEFT_PRESSED, PAD_BUTTON1);
      ++n;
    }
    return n;
  }

  // The high bit marks the key as held. It stays down over later frames until it is released here,
  // unlike the input passed to Frame, which is given anew for each call.
  static void Escape(bool down) { KeyboardState[1] = down ? 0x80 : 0; }
};

TEST_F(SkillUpScreenTest, BuildsOnceTheDimmerHoldsAndClosesOnAConfirmAfterTheCount) {
  SkillUpScreen* s = Open();
  ASSERT_NE(gCurrentScreens.effect, nullptr) << "the dimmer started";
  int32_t frames = 0;
  // State 1 is the dimmer holding at full strength. Until then the screen must stay in its build
  // state with no rows; the frame after it creates them all.
  while (gCurrentScreens.effect->state != 1 && frames < 20) {
    EXPECT_EQ(s->state, SkillUpScreen::STATE_BUILD);
    EXPECT_EQ(s->rows[0], nullptr);
    Frame();
    ++frames;
  }
  Frame();
  ASSERT_EQ(s->state, SkillUpScreen::STATE_COUNTING);
  for (TechniqueRow* row : s->rows) ASSERT_NE(row, nullptr);
  for (SkillUpHexCell* cell : s->hex_cells) ASSERT_NE(cell, nullptr);
  EXPECT_EQ(s->rows[4]->line.exp_gain, 300);

  // Confirms during the count are ignored; the last row to finish is slot
  // 11 (delay 14, 20 frames of slide and ornaments) or slot 4's count.
  const int32_t waited = FramesToWaiting(s);
  EXPECT_GE(waited, 14 + 20);
  // Slot 4 starts at 100 and gains 300, which makes 400.
  EXPECT_EQ(s->rows[4]->shown_exp, 400);
  EXPECT_EQ(s->quit_hint, nullptr) << "story play offers no quit";

  Escape(true);
  Frames(3);
  EXPECT_EQ(s->state, SkillUpScreen::STATE_WAITING) << "Escape does nothing in the story";
  Escape(false);
  Frame(0, PAD_BUTTON3);
  EXPECT_EQ(s->state, SkillUpScreen::STATE_CLOSING);
  EXPECT_EQ(s->rows[0], nullptr);
  frames = 0;
  // The rows go at once but the screen needs more frames to close, so the loop watches the global
  // entry rather than s.
  while (gCurrentScreens.skill_up_screen && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(gCurrentScreens.skill_up_screen, nullptr);
  EXPECT_EQ(SkillUpWaveQuit, 0);
}

TEST_F(SkillUpScreenTest, EscapeBeforeConfirmOpensTheQuitBoxAndQuittingEndsTheRun) {
  struct Case {
    int32_t slot;
    bool summary;
  };
  // Slots 0 and 99 are the ends of the range whose save summary is updated; -1 and 100 lie just
  // outside it and 997 far beyond. The counter in the game context goes up in all five cases.
  const Case cases[] = {{-1, false}, {0, true}, {99, true}, {100, false}, {997, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    gExecuteAll = 1;
    SkillUpWaveQuit = 0;
    gChosenSlot = c.slot;
    // The counters are cleared for each case, or the 1 left in slot 0 would fail the check for the
    // next slot.
    for (SaveSummary& summary : gSaveSummaries) summary.counter = 0;
    gGameContext->summary_counter = 0;
    SkillUpScreen* s = Open();
    Frames(10);
    FramesToWaiting(s);
    ASSERT_EQ(s->state, SkillUpScreen::STATE_WAITING);
    Frame();
    ASSERT_NE(s->quit_hint, nullptr);
    Escape(true);
    // Escape and a confirm arrive in the same frame, so the quit box can only open if Escape wins;
    // otherwise the screen would be closing.
    Frame(MOUSE_LEFT_PRESSED, PAD_BUTTON1);
    Escape(false);
    ASSERT_EQ(s->state, SkillUpScreen::STATE_QUIT_BOX) << "Escape is tested first";
    ASSERT_NE(s->quit_box, nullptr);
    // Only confirm is read once the box is open, and only once it has settled.
    int32_t frames = 0;
    // State 2 means the box has settled. The right button and the second pad button are pressed
    // all the while to show that they do not dismiss it.
    while (s->quit_box && s->quit_box->state != 2 && frames < 400) {
      Frame(MOUSE_RIGHT_PRESSED, PAD_BUTTON2);
      ++frames;
      if (s->quit_box->state != 2) {
        ASSERT_EQ(SkillUpWaveQuit, 0);
      }
    }
    ASSERT_EQ(s->quit_box->state, 2);
    Frame(0, PAD_BUTTON1);
    EXPECT_EQ(SkillUpWaveQuit, 1);
    EXPECT_EQ(s->state, SkillUpScreen::STATE_CLOSING);
    EXPECT_EQ(gGameContext->summary_counter, 1) << "the wave number + 1";
    for (int32_t slot = 0; slot < USER_SLOTS; ++slot) {
      EXPECT_EQ(gSaveSummaries[slot].counter, c.summary && slot == c.slot ? 1 : 0) << slot;
    }
    frames = 0;
    while (gCurrentScreens.skill_up_screen && frames < 200) {
      Frame();
      ++frames;
    }
    ASSERT_EQ(gCurrentScreens.skill_up_screen, nullptr);
    Frames(40);
  }
  // TearDown does not restore the chosen slot, so it is put back here for the tests that follow.
  gChosenSlot = -1;
}

TEST_F(SkillUpScreenTest, ABandSlidesInTwelveStepsThenStampsOnce) {
  SkillUpBand band;
  ScreenObjectParams p{};
  p.words[3] = 141;
  p.words[4] = 1;
  // This is the start delay. A delay of 4 takes five updates, hence the inclusive bound in the
  // loop below.
  p.words[5] = 4;
  band.Create(&p);
  for (int32_t i = 0; i <= 4; ++i) {
    EXPECT_EQ(band.state, 0);
    band.Update();
  }
  ASSERT_EQ(band.state, 1);
  std::vector<int32_t> path;
  while (band.state == 1 && path.size() < 20) {
    band.Update();
    path.push_back(band.ease.c);
  }
  ASSERT_EQ(path.size(), 12u);
  EXPECT_EQ(path.front(), 12);
  // The steps shrink by one each time, 12, 11, 10 and so on down to 1, so the offset runs 12, 23,
  // 33 and ends at their sum, 78.
  EXPECT_EQ(path.back(), 78);
  EXPECT_EQ(band.state, 3) << "bands other than the first have no bars";
  // The band lives on the stack and was never given to the manager, so the test has to destroy it
  // itself.
  band.Destroy();
}

}  // namespace
