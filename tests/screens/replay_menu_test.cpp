// The replay menu: its pages and stored choices, keeping the running replay
// in a slot, and handing a kept replay and its start wave to the wave mode.
#include "screens/menus/replay_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "adventure/base/flow_state.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/script/script_commands.h"
#include "battle/replay.h"
#include "battle_modes/wave.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/shell/input.h"
#include "platform/shell/util.h"
#include "screens/screen_fixture.h"
#include "screens/widgets/confirmation_dialog.h"

namespace {

using tvo_test::FrameInput;

class ReplayMenuTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    AddAni("SaveMenu.ani", {{{640, 40}, {640, 40}, {640, 30}, {60, 20}, {60, 20}, {20, 20}}});
    AddAni("MenuTitle.ani", {{{200, 40}, {200, 40}}, {{48, 32}}});
    AddAni("Confirmation.ani", {{{640, 128}, {200, 40}, {100, 40}, {100, 40}}});
    std::vector<std::vector<tvo_test::CellSpec>> game_menu(9, {{8, 8}});
    game_menu[6] = std::vector<tvo_test::CellSpec>(10, {16, 16});
    game_menu[8] = {{40, 16}, {32, 16}, {32, 16}};
    AddAni("GameMenu.ani", game_menu);
    host::CreateDirectory("Replay");
    host::CreateDirectory("Save");
    // A stage of -1 marks a slot as empty. Zero would not do, since a replay that reached wave 0
    // can be chosen.
    for (ReplaySummary& s : gReplaySummaries) s = ReplaySummary{-1, 0, 0, 0, 0, 0, 0};
    WaveCtrl = WaveCtrlRecord{};
    Replay_Clear();
  }
  void TearDown() override {
    Replay_Clear();
    for (ReplaySummary& s : gReplaySummaries) s = ReplaySummary{-1, 0, 0, 0, 0, 0, 0};
    ScreenTest::TearDown();
  }

  // Mode 0 loads a kept replay and mode 1 keeps the running one. The sounds of opening are thrown
  // away here, so a test's next TakeSounds holds only what its own input caused.
  ReplayMenu* Open(int32_t mode) {
    ScreenObjectParams p{};
    p.words[8] = mode;
    auto* menu = static_cast<ReplayMenu*>(AddScreenObject(NewReplayMenu(), &p));
    StepsUntil([&] { return menu->state == ReplayMenu::STATE_INPUT; }, 200);
    EXPECT_EQ(menu->state, ReplayMenu::STATE_INPUT);
    TakeSounds();
    return menu;
  }
  void Answer(bool yes) {
    // The slot is read anew at each call, because the dialog leaves it once answered. The menu
    // acts on the answer in a later frame, so callers step once more before checking the result.
    auto box = [] { return static_cast<ConfirmationDialog*>(gCurrentScreens.confirmation); };
    ASSERT_NE(box(), nullptr);
    StepsUntil([&] { return box()->state == ConfirmationDialog::STATE_CHOOSING; }, 100);
    Press(yes ? PAD_BUTTON1 : PAD_BUTTON2);
    EXPECT_EQ(gCurrentScreens.confirmation, nullptr);
  }
  // A running replay of run slot `slot` that reached `wave`.
  std::vector<uint8_t> WriteRunning(int32_t slot, int32_t wave) {
    // The wave is set after Replay_Wave_End and just before the save, so the file carries exactly
    // the given number. The second clear leaves the file as the only place that knows it. Checks
    // here are EXPECT because ASSERT needs a function that returns nothing.
    Replay_Clear();
    Replay->start_time = 1234;
    Replay_Rec();
    Replay_Wave_End();
    Replay->wave_reached = wave;
    EXPECT_EQ(Replay_Save(slot, 0), 1);
    Replay_Clear();
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(host::ReadWholeFile(ReplayPath(slot, 0), &bytes));
    return bytes;
  }
};

TEST_F(ReplayMenuTest, PagesWrapAndThePageAndFocusAreKept) {
  struct Case {
    int32_t page, focus;
    uint16_t repeat;
    int32_t want_page, want_focus;
  };
  // Pages and rows both wrap at ten. A stored value out of range starts from 0 before the input is
  // applied: page 12 becomes 0, not 2 or 9, and focus -1 becomes 0, so that down leads to 1.
  const Case cases[] = {
      {0, 3, PAD_LEFT, 9, 3}, {9, 3, PAD_RIGHT, 0, 3}, {4, 0, PAD_UP, 4, 9},
      {4, 9, PAD_DOWN, 4, 0}, {12, 5, PAD_DOWN, 0, 6}, {2, -1, PAD_DOWN, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " focus " << c.focus);
    ReplayMenuPage() = c.page;
    ReplayMenuFocus() = c.focus;
    ReplayMenu* menu = Open(0);
    Repeat(c.repeat);
    StepsUntil([&] { return menu->state == ReplayMenu::STATE_INPUT; }, 200);
    EXPECT_EQ(ReplayMenuPage(), c.want_page);
    EXPECT_EQ(ReplayMenuFocus(), c.want_focus);
    auto* first = static_cast<ReplaySlotItem*>(menu->buttons[0]);
    ASSERT_NE(first, nullptr);
    // Slots count from 0 through the pages, so page 9 begins with slot 90.
    EXPECT_EQ(first->slot, c.want_page * 10);
    Press(PAD_BUTTON2);
    EXPECT_EQ(gCurrentScreens.save_menu, nullptr);
    Steps(20);
    // Reopened, it starts where it was left.
    menu = Open(0);
    ASSERT_NE(menu->focused, nullptr);
    EXPECT_EQ(menu->focused->index, c.want_focus);
    EXPECT_EQ(static_cast<ReplaySlotItem*>(menu->buttons[0])->slot, c.want_page * 10);
    Press(PAD_BUTTON2);
    Steps(20);
  }
  // And across a restart, through the settings file.
  ReplayMenuPage() = 7;
  ReplayMenuFocus() = 2;
  ASSERT_EQ(SaveSystemData(), 1);
  // Zeroed between saving and loading, so the 7 and 2 can only come from the file.
  ReplayMenuPage() = 0;
  ReplayMenuFocus() = 0;
  ASSERT_EQ(LoadSystemData(), 1);
  EXPECT_EQ(ReplayMenuPage(), 7);
  EXPECT_EQ(ReplayMenuFocus(), 2);
}

TEST_F(ReplayMenuTest, SavingCopiesTheRunningReplayAndTakesItsWaveFromTheFile) {
  gChosenSlot = 2;
  // Run slots count from 1 while gChosenSlot counts from 0, so choice 2 owns the running replay of
  // slot 3.
  const std::vector<uint8_t> running = WriteRunning(3, 41);
  ReplayMenuPage() = 9;
  ReplayMenuFocus() = 9;
  ReplayMenu* menu = Open(1);
  MenuWidget* old_row = menu->buttons[9];
  Press(PAD_BUTTON1);
  Answer(true);
  TakeSounds();
  Step();
  std::vector<uint8_t> kept;
  // Page 9, row 9 is slot 99, and file names count from 1.
  ASSERT_TRUE(host::ReadWholeFile("Replay\\Replay100.dat", &kept));
  EXPECT_EQ(kept, running);
  // The record in memory says 0: the summary has the file's wave.
  EXPECT_EQ(gReplaySummaries[99].stage, 41);
  // The clock is not fixed in this fixture, so only a plausible year can be asked for.
  EXPECT_GE(gReplaySummaries[99].year, 2000);
  EXPECT_TRUE(host::FileExists("Save\\Config.dat"));
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System09.wav play"}));
  EXPECT_EQ(menu->state, ReplayMenu::STATE_REFRESH);
  EXPECT_NE(menu->buttons[9], old_row);
  EXPECT_EQ(static_cast<ReplaySlotItem*>(menu->buttons[9])->has_data, 1);
  StepsUntil([&] { return menu->state == ReplayMenu::STATE_INPUT; }, 50);
  Press(PAD_BUTTON2);
}

// Whatever fails, nothing is kept, the summary stays, the row is rebuilt
// and the refusal is heard; a write that failed is told in a box.
TEST_F(ReplayMenuTest, AFailedSaveKeepsNothingAndRebuildsTheRow) {
  gChosenSlot = 4;
  ReplayMenuPage() = 0;
  ReplayMenuFocus() = 1;
  // The summary is filled although no kept file exists, so a failed save that wiped or replaced it
  // would be noticed.
  gReplaySummaries[1] = ReplaySummary{6, 2020, 1, 1, 0, 0, 0};
  struct Case {
    const char* name;
    std::function<void()> prepare;
    bool box;
  };
  // The order matters, as the cases share one directory. The third writes a good file over the
  // junk and then blocks its writes, which leaves it stale; the fourth must first remove the
  // blocking .tmp entry, and its successful save ends the staleness.
  const Case cases[] = {
      {"no running replay", [] {}, false},
      {"a damaged running replay",
       [] {
         const uint8_t junk[] = {1, 2, 3, 4, 5};
         ASSERT_TRUE(host::WriteFileAtomic(ReplayPath(5, 0), junk, sizeof junk));
       },
       false},
      // The file on disk is a former run's: this run's last write failed.
      {"this run's replay not written",
       [this] {
         WriteRunning(5, 12);
         tvo_test::BlockWrites("Replay\\_Replay005.dat");
         EXPECT_EQ(Replay_Save(5, 0), 0);
         EXPECT_EQ(Replay_Running_Stale(5), 1);
       },
       true},
      {"the kept copy not written",
       [this] {
         std::filesystem::remove_all(host::ResolvePath("Replay\\_Replay005.dat.tmp"));
         WriteRunning(5, 12);
         EXPECT_EQ(Replay_Running_Stale(5), 0);
         tvo_test::BlockWrites("Replay\\Replay002.dat");
       },
       true},
  };
  // One menu serves all the cases, so each failure must also bring it back to taking input.
  ReplayMenu* menu = Open(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    // Done after prepare, as is the count of boxes: a failure that prepare provoked on purpose
    // must not be counted as the menu's own.
    ResetWriteFailureReport();
    const size_t boxes = host::headless::MessageBoxes().size();
    MenuWidget* row = menu->buttons[1];
    Press(PAD_BUTTON1);
    Answer(true);
    TakeSounds();
    Step();
    EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System05.wav play"}));
    EXPECT_EQ(host::headless::MessageBoxes().size(), boxes + (c.box ? 1 : 0));
    EXPECT_FALSE(host::FileExists("Replay\\Replay002.dat"));
    EXPECT_EQ(gReplaySummaries[1].stage, 6);
    EXPECT_EQ(menu->state, ReplayMenu::STATE_REFRESH);
    EXPECT_NE(menu->buttons[1], row);
    // The focus has to follow to the new row, or it would still point at the replaced one.
    EXPECT_EQ(menu->focused, menu->buttons[1]);
    StepsUntil([&] { return menu->state == ReplayMenu::STATE_INPUT; }, 50);
    EXPECT_EQ(menu->state, ReplayMenu::STATE_INPUT);
  }
  ResetWriteFailureReport();
  Press(PAD_BUTTON2);
}

TEST_F(ReplayMenuTest, LoadingRefusesAnEmptySlotAndHandsTheReplayAndWaveOver) {
  ReplayMenuPage() = 1;
  ReplayMenuFocus() = 2;
  ReplayMenu* menu = Open(0);
  // Page 1, row 2 is slot 12, still at -1 from SetUp. The refusal comes before any selector or
  // dialog opens.
  Press(PAD_BUTTON1);
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System05.wav play"}));
  EXPECT_EQ(menu->state, ReplayMenu::STATE_INPUT);
  EXPECT_EQ(gCurrentScreens.confirmation, nullptr);
  Press(PAD_BUTTON2);
  Steps(20);

  gReplaySummaries[12] = ReplaySummary{30, 2021, 2, 3, 4, 5, 6};
  menu = Open(0);
  Press(PAD_BUTTON1);
  StageSelector* sel = menu->selector;
  ASSERT_NE(sel, nullptr);
  // The limit is a count, one more than the wave reached: with 30 the choices run from 0 to 30.
  EXPECT_EQ(sel->limit, 31);
  StepsUntil([&] { return sel->state == StageSelector::SEL_SHOWN; }, 50);
  ASSERT_EQ(sel->state, StageSelector::SEL_SHOWN);
  struct Move {
    uint16_t repeat;
    int32_t hold;  // frames the input has been held
    int32_t value;
  };
  // The moves run on from one another, starting at 0. From 24 held frames a step is 10 instead of
  // 1, so 23 gives 30 to 29 and 40 gives 29 to 19. A step past an end lands on the other end
  // without carrying the rest: 30 plus 10 gives 0, not 9, and 0 minus 10 gives 30.
  const Move moves[] = {
      {PAD_UP, 0, 1},     {PAD_DOWN, 0, 0},   {PAD_DOWN, 0, 30},  {PAD_UP, 0, 0},
      {PAD_UP, 24, 10},   {PAD_UP, 30, 20},   {PAD_UP, 24, 30},   {PAD_UP, 24, 0},
      {PAD_DOWN, 24, 30}, {PAD_DOWN, 23, 29}, {PAD_DOWN, 40, 19},
  };
  for (const Move& m : moves) {
    // Set directly instead of stepping through the held frames, and before Repeat, whose frame
    // chooses the step size.
    sel->input_hold = m.hold;
    Repeat(m.repeat);
    EXPECT_EQ(sel->value, m.value) << m.repeat << " " << m.hold;
  }
  Answer(true);
  Step();
  // Slot 12 is handed over counted from 1, with the selector's last value as the start wave. No
  // replay file was written for it, so the hand-over rests on the summary alone.
  EXPECT_EQ(WaveCtrl.run_slot, 13);
  EXPECT_EQ(WaveCtrl.replay_start_wave, 19);
  EXPECT_EQ(gFlowState, FLOW_RETURN_STORY);
  EXPECT_EQ(WaitKind, WAIT_MESSAGE);
  EXPECT_EQ(gCurrentScreens.save_menu, nullptr);
}

TEST_F(ReplayMenuTest, SelectorLimitsComeFromTheSummaryWithinTheRecordedWaves) {
  // One more than the stage, capped at 999: 998 just reaches the cap and 5000 is cut to it.
  const int32_t cases[][2] = {{0, 1}, {5, 6}, {998, 999}, {5000, 999}};
  for (const auto& c : cases) {
    gReplaySummaries[0] = ReplaySummary{c[0], 2021, 1, 1, 0, 0, 0};
    ReplayMenuPage() = 0;
    ReplayMenuFocus() = 0;
    ReplayMenu* menu = Open(0);
    Press(PAD_BUTTON1);
    ASSERT_NE(menu->selector, nullptr);
    EXPECT_EQ(menu->selector->limit, c[1]) << c[0];
    StageSelector* sel = menu->selector;
    StepsUntil([&] { return sel->state == StageSelector::SEL_SHOWN; }, 50);
    Repeat(PAD_UP);
    // With a single wave, up wraps from 0 straight back to 0.
    EXPECT_EQ(sel->value, c[1] == 1 ? 0 : 1);
    // A refusal returns to the list with the menu still open, so it has to be closed before the
    // next case opens its own.
    Answer(false);
    Step();
    EXPECT_EQ(menu->state, ReplayMenu::STATE_INPUT);
    Press(PAD_BUTTON2);
    Steps(20);
  }
}

}  // namespace
