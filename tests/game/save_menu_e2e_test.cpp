// The sample's save point end to end on the game folder tvo-sample makes:
// tvo-headless plays the first pass, whose save point's menu saves into the
// row labelled 03 (slot 2, "Save\Save003.dat") from the keys, and a fresh
// start of the adventure in this process loads that slot from the load menu
// (opened as the title's load entry opens it) and resumes at the message
// after the save point. Played in this process, the same save point is
// followed by the backlog, which shows the two earlier messages above the
// third.
//
// data/e2e_save_row.png is the saved row (438 x 40 at 32, 124, the save's
// date and time left out) of the run's frame 522, made by
//   tvo-sample OUT && tvo-headless --game OUT --frames 537 --input keys.txt
//     --capture 522:f.png
//   convert f.png -crop 438x40+32+124 +repage e2e_save_row.png
// with the input of the test below, and checked by eye.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "adventure/base/flow_state.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/save_slot.h"
#include "adventure/run/adv_startup.h"
#include "adventure/scene/dimmer_effect.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/script/script_commands.h"
#include "adventure/text/text_layout.h"
#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "host/headless/headless.h"
#include "host/text.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "screens/menus/backlog_screen.h"
#include "screens/menus/save_menu.h"
#include "screens/screen_commands.h"
#include "screens/widgets/confirmation_dialog.h"
#include "support/test_support.h"

namespace {

// The sample's messages, as sample/title.asm writes them.
const std::string kFirst =
    "@v0001@r放課後@ほうかご@の教室は、いつもより静かだった。@n窓の外で、夕日が沈んでいく。";
const std::string kSecond = "@v0002そろそろ、帰ろうか。@n明日も、きっと晴れるよ。";
const std::string kThird = "ここから、また始められるよ。";

constexpr int32_t kSlot = 2;  // the row labelled 03 on page 0
// The opening movie, the demo logo and the title before the new game.
using tvo_test::kScene;

class SampleSavePoint : public tvo_test::SampleRunTest {
 protected:
  void TearDown() override {
    AdvShutdown();
    ReleaseDisplay();
    SampleRunTest::TearDown();
  }

  // One adventure frame as the game loop runs it, with this frame's pad
  // words (the devices are not read in this process).
  void Frame(uint16_t pressed = 0, uint16_t repeat = 0) {
    host::headless::AdvanceClock(33);
    GamePad.pressed = pressed;
    GamePad.repeat = repeat;
    MouseButtonState = 0;
    AdvFrameUpdate();
    DrawAdvOverlay();
    GamePad.pressed = GamePad.repeat = 0;
  }
  template <typename F>
  bool FramesUntil(F done, int32_t limit = 1200) {
    for (int32_t i = 0; i < limit && !done(); ++i) Frame();
    return done();
  }
  // The text of message window 0, in the scenario's own encoding.
  static std::string WindowText() { return gWindowTexts[0] ? gWindowTexts[0]->text : ""; }
  static bool Showing(const std::string& utf8) {
    return WaitKind == WAIT_MESSAGE && WindowText() == host::Utf8ToSjis(utf8);
  }
  static SaveMenu* Menu() { return static_cast<SaveMenu*>(gCurrentScreens.save_menu); }
  static ConfirmationDialog* Box() {
    return static_cast<ConfirmationDialog*>(gCurrentScreens.confirmation);
  }
  // With a display, so that the screens draw (and the saves' thumbnails
  // hold the scene).
  void StartAdventure() {
    int32_t fullscreen = 0;
    ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
    ASSERT_EQ(AdvStartup(), 1);
    InstallAdventureScreens();
  }
  // Answers yes on the box once it takes input.
  void AnswerYes() {
    ASSERT_TRUE(
        FramesUntil([] { return Box() && Box()->state == ConfirmationDialog::STATE_CHOOSING; }));
    Frame(PAD_BUTTON1);
    ASSERT_EQ(Box(), nullptr);
  }
};

TEST_F(SampleSavePoint, TheScriptsMenuSavesAndTheBacklogThenShowsTheEarlierMessages) {
  StartAdventure();
  WaitKind = WAIT_RUN;
  // A decide press every other frame reads the scene on up to its save
  // point (the opening movie, the messages and whatever the scene asks).
  for (int32_t f = 0; f < 3000 && !Menu(); ++f) Frame(f % 2 ? PAD_BUTTON1 : 0);
  ASSERT_NE(Menu(), nullptr);
  EXPECT_EQ(WaitKind, WAIT_SAVE_MENU);
  EXPECT_EQ(Menu()->mode, 1);
  ASSERT_TRUE(FramesUntil([] { return Menu()->state == SaveMenu::STATE_INPUT; }));

  // Two rows down, decide, yes: the slot is written and the menu stays.
  Frame(0, PAD_DOWN);
  Frame(0, PAD_DOWN);
  ASSERT_EQ(Menu()->focused->index, kSlot);
  Frame(PAD_BUTTON1);
  AnswerYes();
  Frame();
  GameContextRecord record{};
  ASSERT_EQ(ReadSaveSlot(&record, kSlot, 1), 1);
  EXPECT_EQ(gSaveSummaries[kSlot].chapter, 0);
  ASSERT_NE(Menu(), nullptr);
  ASSERT_TRUE(FramesUntil([] { return Menu()->state == SaveMenu::STATE_INPUT; }));
  EXPECT_EQ(static_cast<SaveSlotButton*>(Menu()->buttons[kSlot])->has_data, 1);
  // Cancel leaves the menu and the scene goes on to its third message.
  Frame(PAD_BUTTON2);
  ASSERT_TRUE(FramesUntil([] { return Showing(kThird); }));

  // The backlog, opened over the dimmer as the game menu opens it: the
  // message shown now at the bottom, the two before it above.
  StartScreenDim(20, 0);
  ScreenObject* backlog = AddScreenObject(NewBacklogScreen(), nullptr);
  auto* screen = static_cast<BacklogScreen*>(backlog);
  ASSERT_TRUE(FramesUntil([&] { return screen->state == BacklogScreen::STATE_INPUT; }));
  ASSERT_EQ(screen->entry_count, 3);
  EXPECT_EQ(screen->items[0]->text->text, host::Utf8ToSjis(kThird));
  EXPECT_EQ(screen->items[1]->text->text, host::Utf8ToSjis(kSecond));
  EXPECT_EQ(screen->items[2]->text->text, host::Utf8ToSjis(kFirst));
  EXPECT_LT(screen->items[2]->y, screen->items[1]->y);
  EXPECT_LT(screen->items[1]->y, screen->items[0]->y);
  Frame(PAD_BUTTON2);
  EXPECT_EQ(gCurrentScreens.backlog_screen, nullptr);
  EndScreenDim();
}

TEST_F(SampleSavePoint, TheHeadlessRunSavesIntoRow03AndAFreshStartResumesThere) {
  // The first pass's clicks (two messages, the second choice, its caption
  // and notice), then in the save menu two rows down, decide, yes on the
  // box, and cancel once the saved row is back.
  std::string input;
  auto at = [&](int32_t scene_frame, const std::string& event) {
    input += std::to_string(kScene + scene_frame) + " " + event + "\n";
  };
  at(155, "click left");
  at(205, "click left");
  at(244, "mouse 320 150");
  at(246, "click left");
  at(288, "click left");
  at(328, "click left");
  at(380, "key 0x50");  // the pad's down (numeric keypad 2)
  at(384, "key 0x50");
  at(388, "key Z");
  at(410, "key Z");
  at(440, "key X");
  ASSERT_TRUE(
      Plays(tvo_test::HeadlessRun(kScene + 445, tvo_test::WithNewGame(input), {kScene + 430})));
  const tvo_test::Image row = tvo_test::Crop(Shown(kScene + 430), tvo_test::Box{32, 124, 438, 40});
  const tvo_test::Image expected = tvo_test::Load(tvo_test::kExpectedPictures + "e2e_save_row.png");
  EXPECT_EQ(tvo_test::Mismatches(row, expected, 8), 0)
      << "the row labelled 03 shows the chapter and the save's title";

  // A fresh start finds the slot among its summaries.
  StartAdventure();
  EXPECT_EQ(gSaveSummaries[kSlot].chapter, 0);
  EXPECT_EQ(
      std::string(gSaveSummaries[kSlot].text).rfind(host::Utf8ToSjis("そろそろ、帰ろうか。"), 0),
      0u)
      << "titled with the message shown at the save point";
  ScreenObjectParams p{};
  p.words[8] = 0;
  ASSERT_TRUE(RegisterScreen(NewSaveMenu(), &p));
  ASSERT_TRUE(FramesUntil([] { return Menu()->state == SaveMenu::STATE_INPUT; }));
  // The menu opens on the row last used, kept in the settings file.
  ASSERT_EQ(Menu()->focused->index, kSlot);
  Frame(PAD_BUTTON1);
  ASSERT_NE(Menu()->popup, nullptr);
  AnswerYes();
  Frame();
  EXPECT_EQ(Menu(), nullptr);
  EXPECT_EQ(gFlowState, FLOW_RESTART);
  EXPECT_EQ(gChosenSlot, kSlot);
  ASSERT_TRUE(FramesUntil([] { return Showing(kThird); }));
  EXPECT_EQ(gFlowState, FLOW_MESSAGE);
  // The scene around it is back: the room, the figure and the window.
  EXPECT_NE(gCurrentScreens.visual, nullptr);
  EXPECT_NE(gStandSlots[0], nullptr);
}

}  // namespace
