// The battle preparation menu's states and the preview stage, on a small
// stage map with the player's model 0 and the opponent's model 14.
#include "battle_modes/bat_menu.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "battle/battle_script.h"
#include "battle/battle_script_fixture.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/mscr.h"
#include "battle/progress.h"
#include "battle_modes/meka_list.h"
#include "battle_modes/panel.h"
#include "battle_modes/preview.h"
#include "host/files.h"
#include "host/headless/input_control.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/camera.h"
#include "stage/draw.h"
#include "stage/map.h"
#include "stage/map_fixture.h"
#include "stage/stage_fixture.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

using battle_test::BattleScriptTest;
using battle_test::WazaBuilder;

// The map's first spawn point is the middle of the staged pair: the two mecha stand at kPointX
// minus and plus the technique's distance.
constexpr int32_t kPointX = 600, kPointY = 300;

class BatMenuTest : public BattleScriptTest {
 protected:
  void SetUp() override {
    BattleScriptTest::SetUp();
    std::snprintf(MekaTypeTable[14].file_stem, MEKA_NAME_SIZE, "Meka14");
    for (int32_t type : {0, 14}) WriteSprite(type, battle_test::MekaSprite(1, {0}, {{6, {0}}}));
    // Techniques 0-2 of the player's model at distances 0, 90 and 150.
    std::vector<WazaRecord> waza;
    // The preview tests rely on these distances by index. Technique 1, at 90, puts the pair at x
    // 510 and 690.
    for (int32_t d : {0, 90, 150}) {
      WazaRecord r = WazaBuilder().Build();
      // Each runs 30 frames, so that a started one is seen running.
      r.steps[0].entries[0] = battle_test::TimedEntry(30, 6);
      r.distance = d;
      r.height = 0;
      waza.push_back(r);
    }
    WriteWaza(0, waza);
    MapFile map = map_test::MakeMap(80, 40, {}, {}, {}, false);
    map.spawn_points[0] = MapSpawnPoint{kPointX, kPointY};
    map_test::WriteMap("09_01_00", map);
    // The folder has to exist before the parts picture can be written into it.
    host::CreateDirectory("Bmp\\BatParts");
    GrpImage parts = stage_test::SolidGrp(420, 420, 0x1234);
    ASSERT_EQ(WriteGrp("Bmp\\BatParts\\Parts.grp", &parts, false), 1);
    // The menu keeps its state in the globals BatMenuPanels and BatMenuState, so whatever an
    // earlier test left there is cleared before this one begins.
    BatMenu_Reset();
    // Row reads through RenderRootTask, so the draw root must exist before a test asks for a row.
    ASSERT_NE(DRAW_Create_Root(), nullptr);
  }
  void TearDown() override {
    host::headless::ReleaseAllKeys();
    // Releasing the keys changes the host's state only. Reading the keyboard once more carries
    // that over to the polled state, so no key stays down for the next test.
    ReadKeyboard();
    if (RenderRootTask) TASK_Delete(RenderRootTask);
    BatMenu_Reset();
    BattleScriptTest::TearDown();
  }
  // The reference count shows both whether a model's sprites are loaded and how many holders there
  // are.
  static int32_t Refs(int32_t type) { return MEKA_Battle_Data(type)->sprite_refs; }
  static int32_t Row(int32_t row) { return RenderRootTask->rows[row]->current; }
  // The command list, asked for, is built in the same frame.
  static void ExpectCommandListOpen() {
    EXPECT_EQ(BatMenuPanels.command_state, BATMENU_PANEL_ACTIVE);
    EXPECT_NE(Panel_Data(BatMenuPanels.command_panel), nullptr);
  }
};

TEST_F(BatMenuTest, HandlersMoveToTheirStatesAndSayWhetherToRunAgain) {
  // Every state of the table, entered with the menu set up, and where its
  // handler leaves the menu.
  BatMenuPanels.menu_state = 0;
  // One call runs the entry and goes on into state 23, where the menu waits for a command.
  BatMenu_Exec();
  ASSERT_EQ(BatMenuPanels.menu_state, 23);
  struct Case {
    int32_t state;
    int32_t next;
    int32_t result;
  };
  // A result of 1 asks for the next handler to run in the same frame, while 0 ends the frame's
  // work. The waiting states 23 and 4 give 0 and stay where they are.
  const Case cases[] = {
      {6, 23, 1},  {7, 23, 1},  {10, 23, 1}, {11, 23, 1}, {12, 23, 1}, {13, 23, 1},
      {14, 23, 1}, {15, 23, 1}, {16, 23, 1}, {17, 23, 1}, {18, 23, 1}, {19, 23, 1},
      {20, 23, 1}, {22, 23, 1}, {23, 23, 0}, {9, 23, 1},  {4, 4, 0},
  };
  for (const Case& c : cases) {
    BatMenuPanels.menu_state = static_cast<uint8_t>(c.state);
    // The command list's state is set again for each case, so what one handler does to the list
    // cannot carry over into the next.
    BatMenuPanels.command_state = 2;
    // The handler is called directly, outside BatMenu_Exec, so exactly one step is seen instead of
    // the whole chain.
    const int32_t got = BatMenu_Handler(c.state)();
    EXPECT_EQ(got, c.result) << "state " << c.state;
    EXPECT_EQ(BatMenuPanels.menu_state, c.next) << "state " << c.state;
  }
  // State numbers outside the table give a null pointer, which a caller has to check before
  // calling through it.
  EXPECT_EQ(BatMenu_Handler(25), nullptr);
  EXPECT_EQ(BatMenu_Handler(-1), nullptr);
}

TEST_F(BatMenuTest, EntryLoadsTheOpponentAndTheStageAndShowsTheBackground) {
  // A leftover choice is planted here, so the 0 found below shows that the entry resets it.
  BatMenuPanels.selected_type = 5;
  BatMenu_Exec();
  EXPECT_EQ(BatMenuPanels.menu_state, 23);
  EXPECT_EQ(BatMenuPanels.selected_type, 0);
  EXPECT_EQ(BatMenuState.opponent_type, 14);
  ExpectCommandListOpen();
  EXPECT_EQ(BatMenuState.sheet_refs, 1);
  EXPECT_EQ(Refs(14), 1);
  // The entry loads the opponent only. The player's model gets its reference when a pair is put on
  // the stage.
  EXPECT_EQ(Refs(0), 0);
  EXPECT_TRUE(Map_Is_Loaded());
  EXPECT_EQ(Row(DRAW_ROW_BACK), 2);   // the back picture
  EXPECT_EQ(Row(DRAW_ROW_SCENE), 0);  // no battle scene
  EXPECT_EQ(Row(DRAW_ROW_ADV), 0);
  // With the battle group's bit cleared, battle tasks do not run while the command list is up.
  EXPECT_EQ(TaskRunMask & TASK_GROUP_BATTLE, 0);
}

TEST_F(BatMenuTest, StartCommandLeavesInTheSameFrameAndTheNextEntryBuildsAnew) {
  SetMainMode(MAIN_MODE_BATTLE_PREP);
  BatMenu_Exec();
  BatMenuPanels.selected_type = 3;
  BatMenuState.opponent_type = 7;
  BatMenuState.opponent_type = 14;
  BatMenuPanels.menu_state = 21;
  BatMenu_Exec();
  EXPECT_EQ(CurMainMode, MAIN_MODE_ADVENTURE);
  // State 0 is the entry state. Leaving the menu puts it back there, so the next BatMenu_Exec
  // builds stage, sheet and opponent again.
  EXPECT_EQ(BatMenuPanels.menu_state, 0);
  EXPECT_EQ(BatMenuPanels.command_state, 3);  // its close step runs on its own
  EXPECT_EQ(BatMenuState.sheet_refs, 0);
  EXPECT_FALSE(Map_Is_Loaded());
  // What the entry took is given back on leaving: the sheet, the map and the opponent's sprites.
  // The next entry can then count from zero again.
  EXPECT_EQ(Refs(14), 0);
  EXPECT_EQ(Row(DRAW_ROW_ADV), 1);
  EXPECT_NE(TaskRunMask & TASK_GROUP_BATTLE, 0);

  BatMenu_Exec();
  EXPECT_EQ(BatMenuPanels.selected_type, 0);
  EXPECT_EQ(BatMenuState.opponent_type, 14);
  EXPECT_EQ(Refs(14), 1);
  EXPECT_TRUE(Map_Is_Loaded());
}

TEST_F(BatMenuTest, PracticeAgainstTheOwnTypeLoadsItOnceAndKeepsIt) {
  ASSERT_EQ(InitInput(), 1);
  BatMenu_Exec();
  // With 14 both mecha share one model, and its count must stay at 1. With 0 the two models hold
  // one reference each.
  for (int32_t own : {14, 0}) {
    BatMenuPanels.selected_type = own;
    // State 3 opens the practice and moves on to state 4 within the same call.
    BatMenuPanels.menu_state = 3;
    BatMenu_Exec();
    EXPECT_EQ(BatMenuPanels.menu_state, 4) << own;
    EXPECT_EQ(BattleKind, BKIND_PRACTICE);
    EXPECT_EQ(Refs(14), 1) << own;
    EXPECT_EQ(Refs(own), 1) << own;
    ASSERT_NE(MekaSlots[0], nullptr);
    ASSERT_NE(MekaSlots[1], nullptr);
    EXPECT_EQ(MekaSlots[0]->rows[1]->current, 1);  // the pad
    EXPECT_EQ(MekaSlots[1]->rows[1]->current, 4);  // passive
    // Decide and cancel belong to the mecha; Escape ends the practice.
    GamePad.pressed = PAD_BUTTON1 | PAD_BUTTON2;
    MouseButtonState = MOUSE_RIGHT_PRESSED;
    BatMenu_Exec();
    EXPECT_EQ(BatMenuPanels.menu_state, 4);
    GamePad.pressed = 0;
    MouseButtonState = 0;
    host::headless::SetKeyDown(DIK_ESCAPE, true);
    // A key set in the host is not seen until the keyboard is read, so this has to come between
    // pressing Escape and running the menu.
    ReadKeyboard();
    BatMenu_Exec();
    host::headless::ReleaseAllKeys();
    ReadKeyboard();
    EXPECT_EQ(BatMenuPanels.menu_state, 23);
    ExpectCommandListOpen();
    EXPECT_EQ(MekaSlots[0], nullptr);
    EXPECT_EQ(MekaSlots[1], nullptr);
    // The opponent's reference belongs to the menu entry and outlives the practice. The player's
    // model is given up again, so model 0 returns to 0.
    EXPECT_EQ(Refs(14), 1) << own;
    EXPECT_EQ(Refs(0), 0) << own;
  }
  // No "already loaded" notice ("すでにロード").
  EXPECT_EQ(Notices("\x82\xb7\x82\xc5\x82\xc9\x83\x8d\x81[\x83h"), 0);
  ReleaseInput();
}

TEST_F(BatMenuTest, TheStagedPairAndTheClosedMechaListLeadBackToTheCommands) {
  BatMenu_Exec();
  // State 1 puts the pair on the stage and switches the battle tasks on. The cancel key below
  // undoes both in a single call and brings the command list back.
  BatMenuPanels.menu_state = 1;
  BatMenu_Exec();
  ASSERT_NE(MekaSlots[0], nullptr);
  ASSERT_NE(MekaSlots[1], nullptr);
  EXPECT_EQ(MEKA_Actor(MekaSlots[0])->team, 0);
  EXPECT_NE(TaskRunMask & TASK_GROUP_BATTLE, 0);
  BatMenuPanels.command_state = 0;  // its close step has ended
  BatMenu_Exec();
  EXPECT_NE(MekaSlots[0], nullptr) << "the pair stays until the cancel key";
  GamePad.pressed = PAD_BUTTON2;
  BatMenu_Exec();
  GamePad.pressed = 0;
  EXPECT_EQ(MekaSlots[0], nullptr);
  EXPECT_EQ(MekaSlots[1], nullptr);
  ExpectCommandListOpen();
  EXPECT_EQ(TaskRunMask & TASK_GROUP_BATTLE, 0);

  // "Information" asks for the mecha list; once it has closed the command
  // list is built again.
  BatMenuPanels.menu_state = 8;
  BatMenu_Exec();
  // The mecha list moves from open to active, closing, gone and closed. Its panel is built one run
  // after it was asked for, so it can be looked at only once the list is active.
  EXPECT_EQ(BatMenuState.meka_list.state, MEKA_LIST_OPEN);
  EXPECT_EQ(BatMenuPanels.command_state, BATMENU_PANEL_CLOSING);
  BatMenu_Exec();
  EXPECT_EQ(BatMenuState.meka_list.state, MEKA_LIST_ACTIVE);
  ASSERT_NE(Panel_Data(BatMenuState.meka_list.panel), nullptr);
  GamePad.pressed = PAD_BUTTON2;
  BatMenu_Exec();
  GamePad.pressed = 0;
  EXPECT_EQ(BatMenuState.meka_list.state, MEKA_LIST_CLOSING);
  // The limit of 100 runs keeps a close step that never ends from hanging the test; the check
  // after the loop then fails instead.
  for (int32_t i = 0; i < 100 && BatMenuState.meka_list.state == MEKA_LIST_CLOSING; ++i) {
    TASK_Run_All();
  }
  ASSERT_EQ(BatMenuState.meka_list.state, MEKA_LIST_GONE);
  // The menu notices that the list is gone only in its own run. It then marks the list closed and
  // returns to state 23.
  BatMenu_Exec();
  EXPECT_EQ(BatMenuState.meka_list.state, MEKA_LIST_CLOSED);
  EXPECT_EQ(BatMenuPanels.menu_state, 23);
  ExpectCommandListOpen();
}

TEST_F(BatMenuTest, CommandsThatDoNothingKeepTheListAndACancelledListOpensAgain) {
  BatMenu_Exec();
  ExpectCommandListOpen();
  // The task is remembered so that a list closed and rebuilt in between can be told from one that
  // was left alone.
  TaskRecord* list = BatMenuPanels.command_panel;
  // "兵器開発", "ファイル" and "オプション": the list stays as it was.
  for (int32_t command : {2, 4, 5}) {
    BatMenu_CursorTo(list, command);
    GamePad.pressed = PAD_BUTTON1;
    BatMenu_Exec();
    GamePad.pressed = 0;
    EXPECT_EQ(BatMenuPanels.menu_state, 23) << command;
    EXPECT_EQ(BatMenuPanels.command_panel, list) << command;
    EXPECT_EQ(BatMenuPanels.command_state, BATMENU_PANEL_ACTIVE) << command;
    EXPECT_EQ(BatMenu_CursorRow(list), command);
  }
  // Cancelled, the list closes by its own step and is then built again.
  GamePad.pressed = PAD_BUTTON2;
  BatMenu_Exec();
  GamePad.pressed = 0;
  EXPECT_EQ(BatMenuPanels.command_state, BATMENU_PANEL_CLOSING);
  // Only the tasks run here, not the menu. The menu would react to the finished close at once by
  // building a new list, and the done state could not be seen.
  for (int32_t i = 0; i < 100 && BatMenuPanels.command_state == BATMENU_PANEL_CLOSING; ++i) {
    TASK_Run_All();
  }
  ASSERT_EQ(BatMenuPanels.command_state, BATMENU_PANEL_DONE);
  BatMenu_Exec();
  EXPECT_EQ(BatMenuPanels.menu_state, 23);
  ExpectCommandListOpen();
}

TEST_F(BatMenuTest, ResetStartsWithoutAChosenTechnique) {
  BatMenuPanels.selected_waza = 4;
  BatMenu_Reset();
  // No technique is -1, because 0 is a valid technique index.
  EXPECT_EQ(BatMenuPanels.selected_waza, -1);
  EXPECT_EQ(BatMenuState.menu_sheet, -1);
  EXPECT_EQ(BatMenuPanels.menu_state, 0);
}

// ---------------------------------------------------------------------------

class PreviewTest : public BatMenuTest {
 protected:
  void SetUp() override {
    BatMenuTest::SetUp();
    // The stage has to be entered before the demo is opened, as the pair is placed on its map.
    ASSERT_EQ(BatMenu_Stage_Enter(), 1);
    EXPECT_EQ(BattleKind, BKIND_STAGE);
    ASSERT_EQ(BatMenu_Demo_Open(), 0);
    ASSERT_NE(MekaSlots[0], nullptr);
    ASSERT_NE(MekaSlots[1], nullptr);
  }
  void TearDown() override {
    // A test may have closed the demo itself, so closing it a second time has to do no harm. The
    // order reverses SetUp: first the pair, then the stage.
    BatMenu_Demo_Close();
    EXPECT_EQ(BatMenu_Stage_Leave(), 2);
    BatMenuTest::TearDown();
  }
  static int32_t X(int32_t slot) { return MekaSlots[slot]->motion->x; }
  static int32_t PanelY(int32_t slot) {
    // This needs a mecha in the slot with its panel still there, so it can be used only while the
    // pair is staged.
    return static_cast<BatWndData*>(HUD_BatWnd_Of(MekaSlots[slot])->data)->y;
  }
};

TEST_F(PreviewTest, RestagePutsThePairAtTheTechniquesDistanceAndThePanelsByView) {
  PlayerProgress* p = PlayerProgressBlock(0);
  struct Case {
    int32_t weapon, level;
    bool compact;
    int32_t d;
    int32_t camera_y, panel_y;
  } cases[] = {
      {0, 0, false, 0, 176, 436},
      {1, 0, false, 90, 176, 436},
      {0, 2, true, 150, 0, 244},
      {1, 1, true, 150, 0, 244},
  };
  for (const Case& c : cases) {
    // The level is read from the player's progress when the weapon is selected, so it has to be
    // set before BatMenu_Demo_Select.
    p->waza[c.weapon].level = static_cast<int8_t>(c.level);
    if (c.compact) {
      BatMenu_Demo_Compact();
    } else {
      BatMenu_Demo_Normal();
    }
    BatMenu_Demo_Select(c.weapon);
    EXPECT_EQ(BatMenuState.demo_waza, c.weapon + c.level);
    EXPECT_EQ(X(0), kPointX - c.d) << c.weapon << "/" << c.level;
    EXPECT_EQ(X(1), kPointX + c.d) << c.weapon << "/" << c.level;
    EXPECT_EQ(MekaSlots[1]->motion->y, kPointY);
    EXPECT_EQ(CAM_State(CAM_Get(0))->screen_y, c.camera_y);
    EXPECT_EQ(PanelY(0), c.panel_y);
    EXPECT_EQ(PanelY(1), c.panel_y);
    EXPECT_EQ(MEKA_Live_Actor(1)->bars, 7);
  }
}

TEST_F(PreviewTest, SelectRefusesWeaponsAndLevelsOutsideTheType) {
  PlayerProgress* p = PlayerProgressBlock(0);
  BatMenu_Demo_Select(1);
  ASSERT_EQ(BatMenuState.demo_waza, 1);
  // A successful select leaves the timer at 1. Clearing it makes a refused select that still
  // restarted the demo visible.
  BatMenuState.demo_timer = 0;
  p->waza[2].level = 2;  // technique 4 of a model with three
  // Weapon 2 fails because 2 + 2 = 4 is beyond the model's techniques 0 to 2. The others are no
  // valid weapons at all, so the number must be checked before it is used as an index.
  for (int32_t weapon : {-1, 2, 300, 100000, INT32_MIN}) {
    BatMenu_Demo_Select(weapon);
    EXPECT_EQ(BatMenuState.demo_waza, 1) << weapon;
    EXPECT_EQ(BatMenuState.demo_timer, 0) << weapon;
    EXPECT_EQ(X(1), kPointX + 90) << weapon;
  }
}

TEST_F(PreviewTest, StepStartsTheWeaponAfterTheTimerAndRestsTwentyFramesWhenAllIsStill) {
  BatMenu_Demo_Select(2);
  BatMenu_Demo_Select(1);  // a second change before the first ran: only the last shows
  EXPECT_EQ(BatMenuState.demo_waza, 1);
  EXPECT_EQ(BatMenuState.demo_timer, 1);
  // The step counts the timer from 1 down to 0 and starts the selected technique in the same call.
  BatMenu_Demo_Step();
  EXPECT_EQ(BatMenuState.demo_timer, 0);
  // The player's mecha has started technique 1.
  EXPECT_EQ(MekaSlots[0]->technique->technique_index, 1);
  // Still running: no restage yet.
  MekaSlots[0]->motion->x += 5;
  BatMenu_Demo_Step();
  EXPECT_EQ(BatMenuState.demo_timer, 0);
  // Stopped, the opponent landed, no bullet or effect: back on the marks
  // and 20 frames of rest.
  MekaSlots[0]->technique->technique = nullptr;
  MekaSlots[0]->technique->technique_index = -1;
  // The restage waits for three things: the player's technique has ended, the opponent no longer
  // moves vertically, and no bullet or effect is left. The test sets up the first two by hand.
  MekaSlots[1]->technique->vertical_speed = 0;
  BatMenu_Demo_Step();
  EXPECT_EQ(BatMenuState.demo_timer, BATMENU_DEMO_REST);
  EXPECT_EQ(X(0), kPointX - 90);
  // A bullet in flight holds the restage.
  BatMenuState.demo_timer = 0;
  MekaSlots[0]->motion->x += 5;
  // A bare task in the bullet category is enough to hold the restage. The timer staying at 0
  // instead of jumping to the rest time shows it.
  TaskRecord* bullet = TASK_Create(TASK_CAT_TAMA, 1, 0);
  BatMenu_Demo_Step();
  EXPECT_EQ(BatMenuState.demo_timer, 0);
  TASK_Delete(bullet);
}

TEST_F(PreviewTest, CloseRemovesOnlyTheTwoStagedMechaAndTheirPanels) {
  // A third mecha outside the staged pair stands in slot 2. Closing the demo must leave it there,
  // so the test removes it itself at the end.
  ASSERT_NE(Place(2, 2), nullptr);
  BatMenu_Demo_Close();
  EXPECT_EQ(MekaSlots[0], nullptr);
  EXPECT_EQ(MekaSlots[1], nullptr);
  ASSERT_NE(MekaSlots[2], nullptr);
  EXPECT_EQ(TaskCounts[TASK_CAT_BATWND], 0);
  mSCR_Chr_Del(2);
}

TEST_F(PreviewTest, PracticeRunsFullScreenWithTheNoticeAndClosesBackToTheStage) {
  // Demo and practice both use slots 0 and 1, so the demo's pair has to go before the practice
  // opens.
  BatMenu_Demo_Close();
  ASSERT_EQ(BatMenu_Practice_Open(), 1);
  EXPECT_EQ(BattleKind, BKIND_PRACTICE);
  const CameraState* cam = CAM_State(CAM_Get(0));
  EXPECT_EQ(cam->screen_y, 0);
  EXPECT_EQ(cam->view_height, 480);
  ASSERT_NE(BatMenuState.practice_notice, nullptr);
  EXPECT_EQ(MekaSlots[0]->rows[1]->current, 1);
  EXPECT_EQ(MekaSlots[1]->rows[1]->current, 6);
  EXPECT_EQ(BatMenu_Practice_Close(), 1);
  EXPECT_EQ(BatMenuState.practice_notice, nullptr);
  EXPECT_EQ(MekaSlots[0], nullptr);
  EXPECT_EQ(MekaSlots[1], nullptr);
  // The demo is opened again so that TearDown finds the staged pair that SetUp had left.
  BatMenu_Demo_Open();
}

}  // namespace
