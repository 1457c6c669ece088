// The game menu: the command rows of each kind, the enable rules and when
// they are tested, opening by the right button with its preconditions,
// the peek strip, closing by cancel only in the story kinds, the focus
// wrap, a confirmation back to the title or to the menu, round trips to the
// screens it opens, the hand-overs to the flow machine, and the status
// panel's content for values from files.
#include "screens/menus/game_menu.h"

#include <gtest/gtest.h>

#include "host/headless/dialog_control.h"

#include <memory>
#include <string>
#include <vector>

#include "adventure/base/flow_state.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_hooks.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/script/script_commands.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/backlog.h"
#include "battle/battle_script.h"
#include "battle/progress.h"
#include "battle_modes/wave.h"
#include "host/files.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "screens/menus/save_menu.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::CellSpec;
using tvo_test::FrameInput;
using tvo_test::SoundLog;

// Reads only the first count entries, so buttons past the end of the current row never reach a
// comparison. The ids come out in row order from top to bottom.
std::vector<int32_t> Commands(const GameMenu* menu) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < menu->count; ++i) out.push_back(menu->buttons[i]->command);
  return out;
}

// Each test starts with a closed menu of the story kind, waiting at a message, which is the
// situation in which it may open. The helpers drive it through the same request flags, mouse bits
// and pad bits that a frame receives, and the tests then read the menu's fields and the shared
// screen slots.
class GameMenuTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Cell counts of the eight animations. Entry 6 (ten digits) and entry 7 (four difficulty
    // names) get their own cell sizes below, because the panel tests probe single pixels of them.
    const std::vector<int32_t> cells = {2, 21, 20, 4, 4, 3, 10, 4};
    std::vector<std::vector<CellSpec>> anims;
    for (int32_t n : cells) anims.push_back(std::vector<CellSpec>(n, CellSpec{200, 28}));
    for (CellSpec& digit : anims[6]) digit = {16, 8};
    // Difficulty names end at their hot spot.
    for (CellSpec& name : anims[7]) name = {60, 20, 60, 0};
    AddAni("GameMenu.ani", anims);
    // Item 20 puts command 2, the scenario map, into the row of kind 0. Tests that index the row
    // rely on it: with the map, buttons[3] is command 3; without it, it would be command 4.
    gSystemData.item_obtained[20] = 1;
    CreateGameMenu();
    Step();
    // The slot holds a base pointer. The cast gives null for an empty slot and for another type of
    // screen, so the assertion below catches both.
    menu_ = dynamic_cast<GameMenu*>(gCurrentScreens.game_menu);
    ASSERT_NE(menu_, nullptr);
    // Both values are needed before a request is accepted; the test of the opening conditions
    // changes them one at a time.
    WaitKind = WAIT_MESSAGE;
    gFlowState = FLOW_MESSAGE;
    TakeSounds();
  }
  // These are globals that outlive a test. Some tests leave a flow state of 99 or a chosen slot of
  // 998 behind, which would change what the next one starts from.
  void TearDown() override {
    gFlowState = FLOW_MESSAGE;
    gExecuteAll = 0;
    gChosenSlot = 0;
    ScreenTest::TearDown();
  }
  // The frame's request as the adventure frame makes it from the button.
  void RightClick() {
    // The flag is up for one frame only. Left raised, it would repeat the request in every frame
    // stepped afterwards.
    gMenuRequest = 1;
    Step({MOUSE_RIGHT_PRESSED, 0, 0});
    gMenuRequest = 0;
  }
  // Opened by the right button and slid in.
  void OpenMenu() {
    RightClick();
    StepsUntil([this] { return menu_->state == GameMenu::STATE_OPEN; }, 30);
    // A fatal assertion in a helper leaves only the helper, not the test that called it. It stands
    // here so that a menu that never opens is reported at its source and not as a later mismatch.
    ASSERT_EQ(menu_->state, GameMenu::STATE_OPEN);
    TakeSounds();
  }
  // The focus moved onto the command by the down key, then decided.
  void Choose(int32_t command) {
    // The focus wraps, so count presses are enough to visit the whole row from any start. From
    // command 0 in the nine-button row, command 7 takes seven presses. The menu must already be
    // open, since focused is read without a null check. Disabled buttons take the focus too, which
    // the skip test uses.
    for (int32_t i = 0; i < menu_->count && menu_->focused->command != command; ++i) {
      Step({0, 0, PAD_DOWN});
    }
    ASSERT_EQ(menu_->focused->command, command);
    // Drops the sounds of the moves, so that the log afterwards holds only what the decision
    // itself played.
    TakeSounds();
    Step({0, PAD_BUTTON1, 0});
  }

  // An existing folder counts as success, so tests can call this in any order and more than once.
  static bool MakeSaveFolder() {
    return host::IsDirectory("Save") || host::CreateDirectory("Save");
  }
  static bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return host::WriteFileAtomic(path, bytes.data(), bytes.size());
  }

  // Borrowed from the screen slot and not deleted by the fixture.
  GameMenu* menu_ = nullptr;
};

TEST_F(GameMenuTest, EachKindBuildsItsRowEndingAtTheSameY) {
  const struct {
    int32_t kind;
    bool map;
    std::vector<int32_t> commands;
  } cases[] = {
      {0, true, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {0, false, {0, 1, 3, 4, 5, 6, 7, 8}},
      {1, true, {10, 11, 12, 4, 5, 6, 7, 9}},
      {2, true, {0, 1, 3, 6, 13, 8}},
      {3, true, {14, 15, 10, 11, 16, 17, 6, 7}},
      {4, true, {18, 19, 4, 7}},
      {5, true, {14, 10, 11, 6, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Has to be set before BuildButtons, which chooses the row's commands; changing it later would
    // leave the row as it was.
    gSystemData.item_obtained[20] = c.map ? 1 : 0;
    menu_->BuildButtons(c.kind);
    EXPECT_EQ(menu_->kind, c.kind);
    EXPECT_EQ(Commands(menu_), c.commands);
    const int32_t n = static_cast<int32_t>(c.commands.size());
    for (int32_t i = 0; i < n; ++i) {
      // The last button sits at 428 and the others stack upwards in steps of 32. Nine buttons
      // start at 428 - 32 * 8 = 172, four at 428 - 32 * 3 = 332.
      EXPECT_EQ(menu_->buttons[i]->y, 428 - 32 * (n - 1 - i));
      EXPECT_EQ(menu_->buttons[i]->x, GAME_MENU_HIDDEN_X);
    }
  }
  menu_->BuildButtons(9);
  EXPECT_EQ(menu_->count, 0) << "an unknown kind offers nothing";
}

TEST_F(GameMenuTest, TheRightButtonOpensTheMenuWithItsPanelOverADimmedScene) {
  RightClick();
  EXPECT_EQ(menu_->state, GameMenu::STATE_OPENING);
  EXPECT_EQ(gFlowState, 2);
  EXPECT_EQ(menu_->opened, 1);
  EXPECT_NE(gCurrentScreens.effect, nullptr) << "the dimmer";
  EXPECT_EQ(menu_->focused, menu_->buttons[0]);
  for (const StatusPanelItem* item : menu_->status) EXPECT_NE(item, nullptr);
  EXPECT_EQ(menu_->status[4]->y, 48 * 5);
  StepsUntil([this] { return menu_->state == GameMenu::STATE_OPEN; }, 30);
  // The positions are read some frames after the state has turned open, so the check does not
  // depend on the exact frame in which each button arrives.
  Steps(10);
  for (int32_t i = 0; i < menu_->count; ++i) EXPECT_EQ(menu_->buttons[i]->x, GAME_MENU_OPEN_X);
  // Cancel closes the story's menu.
  TakeSounds();
  Step({0, PAD_BUTTON2, 0});
  EXPECT_EQ(menu_->state, GameMenu::STATE_CLOSED);
  EXPECT_EQ(menu_->opened, 0);
  EXPECT_EQ(gFlowState, FLOW_WINDOW_OPENING) << "the message window comes back";
  EXPECT_EQ(TakeSounds(), SoundLog{"System04.wav play"});
}

TEST_F(GameMenuTest, TheMenuOpensOnlyWhileTheStoryWaitsAndNothingElseHoldsTheScreen) {
  // Every call starts from a situation in which the menu opens, and setup then spoils one
  // condition. Rebuilding the row also closes a menu left opening by the call before; otherwise a
  // false case would read the old STATE_OPENING.
  const auto opens = [this](auto setup) {
    menu_->BuildButtons(0);
    WaitKind = WAIT_MESSAGE;
    gFlowState = FLOW_MESSAGE;
    gSkipToggle = 0;
    setup();
    RightClick();
    const bool opened = menu_->state == GameMenu::STATE_OPENING;
    // The result has been taken by now. The dimmer is removed and a frame run so that it does not
    // hold the screen in the next case.
    if (gCurrentScreens.effect) gCurrentScreens.effect->Kill();
    Step();
    return opened;
  };
  EXPECT_TRUE(opens([] {}));
  EXPECT_FALSE(opens([] { WaitKind = WAIT_FRAMES; }));
  EXPECT_FALSE(opens([] { gFlowState = 5; }));
  EXPECT_FALSE(opens([this] { Fake(&gCurrentScreens.database); }));
  if (gCurrentScreens.database) gCurrentScreens.database->Kill();
  Step();
  // A scripted move of the battle stage still running.
  EXPECT_FALSE(opens([] { BattleScript.running_queues = 1; }));
  BattleScript.running_queues = 0;
  // Repeats the first case to show that the refusals above came from their conditions and not from
  // something left behind.
  EXPECT_TRUE(opens([] {}));
}

TEST_F(GameMenuTest, TheWindowOffRequestRunsTheFirstCommandInTheStoryKindsOnly) {
  struct Case {
    int32_t kind;
    bool window_off;
  };
  // Kinds 0 and 2 are the ones whose row begins with command 0, the window-off command. The others
  // begin with 10, 14 or 18, and the request must leave both the menu and the flow untouched
  // there.
  for (const Case c : {Case{0, true}, Case{2, true}, Case{1, false}, Case{3, false}, Case{4, false},
                       Case{5, false}}) {
    SCOPED_TRACE(c.kind);
    menu_->BuildButtons(c.kind);
    WaitKind = WAIT_MESSAGE;
    gFlowState = FLOW_MESSAGE;
    TakeSounds();
    gBacklogRequest = 1;
    Step({MOUSE_MIDDLE_PRESSED, 0, 0});
    gBacklogRequest = 0;
    if (!c.window_off) {
      EXPECT_EQ(menu_->state, GameMenu::STATE_CLOSED);
      EXPECT_EQ(gFlowState, FLOW_MESSAGE);
      continue;
    }
    EXPECT_EQ(menu_->state, GameMenu::STATE_WINDOW_OFF);
    EXPECT_EQ(gFlowState, 5);
    // The menu was closed when the request came, so the press that ends the window-off state leads
    // to STATE_CLOSED and FLOW_MESSAGE. Chosen from an open menu, the same command ends in
    // STATE_OPENING with flow state 2.
    EXPECT_EQ(menu_->opened, 0);
    EXPECT_EQ(menu_->focused, nullptr) << "the focus is put back";
    EXPECT_EQ(menu_->last_command, 0);
    EXPECT_EQ(TakeSounds(), SoundLog{"System02.wav play"});
    // Any press brings the story back.
    Steps(3);
    Step({0, PAD_BUTTON3, 0});
    EXPECT_EQ(menu_->state, GameMenu::STATE_CLOSED);
    EXPECT_EQ(gFlowState, FLOW_MESSAGE);
  }
  // Not while a scripted move runs.
  menu_->BuildButtons(0);
  BattleScript.running_queues = 1;
  gBacklogRequest = 1;
  Step();
  gBacklogRequest = 0;
  BattleScript.running_queues = 0;
  EXPECT_EQ(menu_->state, GameMenu::STATE_CLOSED);
}

TEST_F(GameMenuTest, OutsideTheStoryKindsCancelDoesNotCloseTheMenu) {
  for (int32_t kind : {1, 3, 4, 5}) {
    SCOPED_TRACE(kind);
    menu_->BuildButtons(kind);
    OpenMenu();
    // Sends both forms of cancel, the right mouse button and the pad, in the same frame.
    Step({MOUSE_RIGHT_PRESSED, PAD_BUTTON2, 0});
    EXPECT_EQ(menu_->state, GameMenu::STATE_OPEN);
    EXPECT_EQ(gCurrentScreens.effect, nullptr) << "these kinds never dim";
    // The menu is still open and the flow state is still the menu's. It is put back by hand so
    // that the next kind's right click is accepted.
    gFlowState = FLOW_MESSAGE;
  }
}

TEST_F(GameMenuTest, TheFocusWrapsAtBothEnds) {
  OpenMenu();
  Step({0, 0, PAD_UP});
  EXPECT_EQ(menu_->focused, menu_->buttons[menu_->count - 1]);
  EXPECT_EQ(TakeSounds(), SoundLog{"System01.wav play"});
  Step({0, 0, PAD_DOWN});
  EXPECT_EQ(menu_->focused, menu_->buttons[0]);
}

TEST_F(GameMenuTest, SkipAndBacklogAreTestedEveryFrameAndTheResumesWhenBuilt) {
  OpenMenu();
  // These indices hold for the nine-button row with the map; the assertions on the commands guard
  // them.
  GameMenuButton* skip = menu_->buttons[1];
  GameMenuButton* backlog = menu_->buttons[3];
  ASSERT_EQ(skip->command, 1);
  ASSERT_EQ(backlog->command, 3);
  gSkipAllowed = 0;
  Step();
  EXPECT_FALSE(skip->enabled);
  EXPECT_FALSE(backlog->enabled) << "the backlog is empty";
  AppendBacklog(0, "text");
  gSkipAllowed = 1;
  Step();
  EXPECT_TRUE(backlog->enabled);
  // The scheduler writes the skip flag each frame; a disabled command only
  // answers its sound.
  Choose(1);
  EXPECT_EQ(TakeSounds(), SoundLog{"System05.wav play"});
  EXPECT_EQ(menu_->state, GameMenu::STATE_OPEN);

  // The checkpoint saves are looked for when the row is built.
  ASSERT_TRUE(MakeSaveFolder());
  ASSERT_TRUE(WriteFile(SaveSlotPath(998), {1, 2, 3}));
  menu_->BuildButtons(4);
  EXPECT_TRUE(menu_->buttons[0]->enabled);
  EXPECT_FALSE(menu_->buttons[1]->enabled);
  ASSERT_TRUE(host::DeleteFile(SaveSlotPath(998)));
  ASSERT_TRUE(WriteFile(SaveSlotPath(997), {1, 2, 3}));
  // The two files have now changed places: 998 is gone and 997 is there. The flags still show what
  // was found at the build, button 0 for slot 998 and button 1 for slot 997.
  Steps(2);
  EXPECT_TRUE(menu_->buttons[0]->enabled);
  EXPECT_FALSE(menu_->buttons[1]->enabled);
  // The survival resume needs a sound file and a restart slot with a
  // summary.
  ASSERT_TRUE(WriteFile("Save\\Reopen01.dat", {1}));
  // The summary is made valid first, so that the one-byte resume file is the only reason left for
  // button 1, command 15, to be refused.
  gSaveSummaries[0].counter = 3;
  gChosenSlot = 0;
  menu_->BuildButtons(3);
  EXPECT_FALSE(menu_->buttons[1]->enabled) << "a damaged resume file is not offered";
  {
    auto block = std::make_unique<PlayerProgress>();
    ResetPlayerProgress(block.get());
    std::vector<uint8_t> file(WAVE_REOPEN_SIZE);
    // The file is written through the real encoder, so it passes the check that the one-byte file
    // failed.
    ASSERT_TRUE(Wave_Reopen_Encode(*block, WaveStateRecord{}, file.data()));
    ASSERT_TRUE(WriteFile("Save\\Reopen01.dat", file));
  }
  gChosenSlot = 998;
  menu_->BuildButtons(3);
  EXPECT_FALSE(menu_->buttons[1]->enabled) << "a checkpoint slot has no summary";
  gChosenSlot = 0;
  menu_->BuildButtons(3);
  EXPECT_TRUE(menu_->buttons[1]->enabled);
  // TearDown does not reset the summaries, so the test clears the one it changed.
  gSaveSummaries[0].counter = 0;
}

TEST_F(GameMenuTest, ReturningToTheTitleAsksAndYesHandsTheStoryToTheFlow) {
  OpenMenu();
  Choose(7);
  EXPECT_EQ(menu_->state, GameMenu::STATE_CONFIRM);
  EXPECT_EQ(gFlowState, 6);
  ASSERT_NE(gCurrentScreens.confirmation, nullptr);
  // No: the menu comes back open.
  gConfirmAnswer = 1;
  // The test plays the dialog's part: it stores the answer, 1 for no and 0 for yes, and then
  // removes the dialog. The answer has to be there first, because the menu goes on once the dialog
  // has gone.
  gCurrentScreens.confirmation->Kill();
  Steps(2);
  EXPECT_EQ(menu_->state, GameMenu::STATE_OPENING);
  EXPECT_EQ(gFlowState, 2);
  StepsUntil([this] { return menu_->state == GameMenu::STATE_OPEN; }, 30);
  Choose(7);
  gConfirmAnswer = 0;
  gCurrentScreens.confirmation->Kill();
  Steps(2);
  EXPECT_EQ(menu_->state, GameMenu::STATE_HANDED_ON);
  EXPECT_EQ(gFlowState, FLOW_TO_TITLE);
}

TEST_F(GameMenuTest, TheSaveAndOptionsScreensComeBackToTheOpenMenu) {
  OpenMenu();
  Choose(5);
  EXPECT_EQ(TakeSounds().back(), "System02.wav play");
  EXPECT_EQ(menu_->state, GameMenu::STATE_SAVE_MENU);
  auto* save = dynamic_cast<SaveMenu*>(gCurrentScreens.save_menu);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->mode, 1);
  // The status panel is taken down while another screen is shown and built anew on the return, so
  // pointers to its items must not be kept across this.
  for (const StatusPanelItem* item : menu_->status) EXPECT_EQ(item, nullptr);
  save->Kill();
  Steps(2);
  EXPECT_EQ(menu_->state, GameMenu::STATE_OPENING) << "the buttons slide in again";
  EXPECT_NE(menu_->status[1], nullptr) << "with a new panel";
  StepsUntil([this] { return menu_->state == GameMenu::STATE_OPEN; }, 30);

  gSystemData.bgm_volume = 77;
  Choose(6);
  EXPECT_EQ(menu_->state, GameMenu::STATE_OPTIONS);
  ASSERT_NE(gCurrentScreens.options_screen, nullptr);
  gCurrentScreens.options_screen->Close();
  StepsUntil([this] { return menu_->state != GameMenu::STATE_OPTIONS; }, 100);
  EXPECT_EQ(menu_->state, GameMenu::STATE_OPENING);
  EXPECT_TRUE(host::FileExists("Save\\Config.dat")) << "the settings were written";
}

TEST_F(GameMenuTest, TheScenarioMapOpensAndComesBackToTheOpenMenu) {
  OpenMenu();
  Choose(2);
  EXPECT_EQ(menu_->state, GameMenu::STATE_MAP);
  ASSERT_NE(gCurrentScreens.scenario_map, nullptr);
  // Close lets the screen end in its own way over several frames, hence the wait, where Kill in
  // the save menu test removes it directly.
  gCurrentScreens.scenario_map->Close();
  StepsUntil([this] { return menu_->state != GameMenu::STATE_MAP; }, 100);
  EXPECT_EQ(menu_->state, GameMenu::STATE_OPENING);
}

TEST_F(GameMenuTest, TheGameOverMenuShowsTheLettersAndClosesThemOnAChoice) {
  ASSERT_TRUE(MakeSaveFolder());
  // Command 18 resumes from slot 998 and is enabled only if this file exists when the row is
  // built. Without it the choice would be refused and the letters would stay.
  ASSERT_TRUE(WriteFile(SaveSlotPath(998), {1}));
  gFlowState = FLOW_MESSAGE;
  WaitKind = WAIT_MESSAGE;
  menu_->BuildButtons(4);
  OpenMenu();
  ASSERT_NE(gCurrentScreens.game_over_banner, nullptr);
  for (const StatusPanelItem* item : menu_->status) EXPECT_EQ(item, nullptr);
  Choose(18);
  EXPECT_EQ(gCurrentScreens.game_over_banner, nullptr);
}

TEST_F(GameMenuTest, TheRankingHoldsTheMenuUntilItHasGone) {
  menu_->BuildButtons(3);
  OpenMenu();
  Choose(16);
  ASSERT_NE(gCurrentScreens.ranking_screen, nullptr);
  // Shows that the menu does not leave this state by itself while the ranking is up; only then is
  // the press sent.
  Steps(60);
  EXPECT_EQ(menu_->state, GameMenu::STATE_RANKING);
  Step(FrameInput{0, PAD_BUTTON1, 0});
  StepsUntil([] { return gCurrentScreens.ranking_screen == nullptr; }, 40);
  // The slot is empty now, and the menu gets one more frame to notice it.
  Step();
  EXPECT_NE(menu_->state, GameMenu::STATE_RANKING);
}

TEST_F(GameMenuTest, ResumesAndModesHandTheStoryOver) {
  // A -1 for the slot or the variable means that the case does not check it. The resumes pass
  // their slot on in gChosenSlot, while command 14 leaves 2 in variable 63.
  const struct {
    int32_t kind, command, flow, slot, variable63;
  } cases[] = {
      {4, 18, FLOW_RESTART, 998, -1},
      {4, 19, FLOW_RESTART, 997, -1},
      {3, 14, FLOW_RETURN_STORY, -1, 2},
      {1, 9, FLOW_LEAVE_PREPARE, -1, -1},
  };
  ASSERT_TRUE(MakeSaveFolder());
  ASSERT_TRUE(WriteFile(SaveSlotPath(998), {1}));
  ASSERT_TRUE(WriteFile(SaveSlotPath(997), {1}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    gFlowState = FLOW_MESSAGE;
    WaitKind = WAIT_MESSAGE;
    menu_->BuildButtons(c.kind);
    OpenMenu();
    Choose(c.command);
    EXPECT_EQ(menu_->state, GameMenu::STATE_HANDED_ON);
    EXPECT_EQ(gFlowState, c.flow);
    if (c.slot >= 0) {
      EXPECT_EQ(gChosenSlot, c.slot);
    }
    if (c.variable63 >= 0) {
      EXPECT_EQ(Var(63), c.variable63);
    }
    gFlowState = 99;  // keeps the flow machine out of the way
    // Each Kill is followed by a frame and the slot is read again, so the next case opens its menu
    // with no effect left over.
    while (gCurrentScreens.effect) {
      gCurrentScreens.effect->Kill();
      Step();
    }
  }
}

TEST_F(GameMenuTest, ThePanelDrawsNothingForAChapterOutsideTheTableAndClampsTheRest) {
  // The values are ones a damaged file could hold: a chapter beyond the table, a difficulty of 7
  // with only four name cells, the largest damage and a negative hit count. The panel must still
  // be built with all its items.
  gGameContext->chapter_screen_no = 999;
  gSystemData.difficulty = 7;
  PlayerProgressBlock(0)->best_chain_damage = INT32_MAX;
  PlayerProgressBlock(0)->best_chain_hits = -5;
  OpenMenu();
  Steps(20);
  for (const StatusPanelItem* item : menu_->status) ASSERT_NE(item, nullptr);
  Surface* chapter = menu_->status[0]->surface;
  bool any = false;
  for (int32_t y = 0; y < chapter->Height(); ++y) {
    for (int32_t x = 0; x < chapter->Width(); ++x) any |= Pixel(x, y, chapter) != 0;
  }
  EXPECT_FALSE(any);
  // The name is drawn to the left of its hot spot, so this pixel lies inside the name and not at
  // its start.
  EXPECT_NE(Pixel(150, 5, menu_->status[2]->surface), 0) << "difficulty drawn clamped";
}

TEST_F(GameMenuTest, ThePeekStripOpensTheMenuWithoutItsPanelAndGoesWhenTheMouseLeaves) {
  gSystemData.menu_at_right_edge = 1;
  // At height 100 the pointer is at the edge but above the first button, which stands at 172, so
  // the strip appears without a button being hovered.
  PointAt(620, 100);
  Step();
  EXPECT_EQ(menu_->state, GameMenu::STATE_PEEKING);
  Steps(5);
  EXPECT_EQ(menu_->buttons[0]->x, GAME_MENU_PEEK_X);
  // The mouse leaves the edge: the strip goes, and the button hovered last
  // keeps the focus for the next opening.
  GameMenuButton* hovered = menu_->buttons[2];
  PointAt(620, hovered->y + 5);
  Step();
  EXPECT_EQ(menu_->focused, hovered);
  PointAt(500, 100);
  Step();
  EXPECT_EQ(menu_->state, GameMenu::STATE_CLOSED);
  Steps(5);
  EXPECT_EQ(menu_->buttons[0]->x, GAME_MENU_HIDDEN_X);
  EXPECT_EQ(menu_->focused, hovered);
  RightClick();
  // An opening keeps a focus that already exists; the first button gets it only when there was
  // none.
  EXPECT_EQ(menu_->focused, hovered);
  Step({0, PAD_BUTTON2, 0});
  StepsUntil([] { return gCurrentScreens.effect == nullptr; }, 30);
  // The cancel left the flow opening the message window. The message state is set by hand so that
  // the strip may peek again.
  gFlowState = FLOW_MESSAGE;
  // A scripted move starting sends the strip away as well.
  PointAt(620, 100);
  Steps(6);
  EXPECT_EQ(menu_->state, GameMenu::STATE_PEEKING);
  BattleScript.running_queues = 1;
  Steps(5);
  BattleScript.running_queues = 0;
  EXPECT_EQ(menu_->state, GameMenu::STATE_CLOSED);
  EXPECT_EQ(menu_->buttons[0]->x, GAME_MENU_HIDDEN_X);
  PointAt(500, 100);

  // Nor does it peek while the pointer is over the editors' window, which
  // leaves the last position at the edge; it goes when the pointer moves
  // there.
  host::headless::SetPointerOverDialogs(true);
  PointAt(620, 100);
  Step();
  EXPECT_EQ(menu_->state, GameMenu::STATE_CLOSED);
  host::headless::SetPointerOverDialogs(false);
  // The pointer has not been moved since the refusal, so only the end of the dialog's hold on it
  // lets the strip appear.
  Step();
  EXPECT_EQ(menu_->state, GameMenu::STATE_PEEKING);
  host::headless::SetPointerOverDialogs(true);
  Step();
  EXPECT_EQ(menu_->state, GameMenu::STATE_CLOSED);
  host::headless::SetPointerOverDialogs(false);
  Steps(5);

  PointAt(620, 100);
  Steps(6);
  GameMenuButton* open = menu_->buttons[menu_->count - 1];
  ASSERT_EQ(open->command, 8);
  // The help for command 8 depends on where the button stands: in the strip it opens the menu, at
  // the open position it has another text.
  EXPECT_STRNE(GameMenuHelp(8, open->x), GameMenuHelp(8, GAME_MENU_OPEN_X)) << "reads \"open\"";
  PointAt(620, open->y + 5);
  Step();
  EXPECT_EQ(menu_->focused, open);
  // Clicking the strip's last button takes the same way as the right button, with the same state
  // and flow, but builds no status panel.
  Step({MOUSE_LEFT_PRESSED, 0, 0});
  EXPECT_EQ(menu_->state, GameMenu::STATE_OPENING);
  EXPECT_EQ(menu_->opened, 1);
  EXPECT_EQ(gFlowState, 2);
  for (const StatusPanelItem* item : menu_->status) EXPECT_EQ(item, nullptr);
}

TEST_F(GameMenuTest, WindowOffEndsOnAnyPressAndTheMenuComesBackOpen) {
  OpenMenu();
  Choose(0);
  EXPECT_EQ(menu_->state, GameMenu::STATE_WINDOW_OFF);
  EXPECT_EQ(gFlowState, 5);
  StepsUntil([] { return gCurrentScreens.effect == nullptr; }, 30);
  Steps(3);
  EXPECT_EQ(menu_->state, GameMenu::STATE_WINDOW_OFF) << "until a press";
  Step({0, PAD_BUTTON3, 0});
  EXPECT_EQ(menu_->state, GameMenu::STATE_OPENING);
  EXPECT_EQ(gFlowState, 2);
  EXPECT_NE(menu_->status[1], nullptr);
}

TEST_F(GameMenuTest, ThePanelShowsDamageAsAPercentageAndTheHundredsOfHoursOnlyWhenThere) {
  // Integer division gives 1185, which is 56.97 percent of 2080 and would round down to 56. The
  // added 1 makes it 1186, or 57.02 percent, so the panel shows 57.
  PlayerProgressBlock(0)->best_chain_damage = 2080 * 57 / 100 + 1;
  gGameContext->play_hours = 5;
  OpenMenu();
  Surface* damage = menu_->status[4]->surface;
  // Digit cells are 16 x 8 with the hot spot at their top left.
  EXPECT_NE(Pixel(121, 12, damage), 0) << "7";
  // The digit places are 20 pixels apart, at 121, 101 and 81 from the units up. A probe tells only
  // whether a digit is drawn there, not which one.
  EXPECT_NE(Pixel(101, 12, damage), 0) << "5";
  EXPECT_EQ(Pixel(81, 12, damage), 0) << "two digits";
  Surface* time = menu_->status[1]->surface;
  // With 5 hours the hundreds place at 27 stays empty while the tens place at 47 shows a zero.
  // With 123 hours the hundreds appear after a single frame, without the menu being reopened.
  EXPECT_EQ(Pixel(27, 12, time), 0);
  EXPECT_NE(Pixel(47, 12, time), 0) << "the tens of hours always";
  gGameContext->play_hours = 123;
  Step();
  EXPECT_NE(Pixel(27, 12, time), 0) << "the play time is redrawn each frame";
}

}  // namespace
