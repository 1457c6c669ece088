// Main mode 3 through the game's own mode step: the script's command puts
// the game in the battle preparation menu, the keyboard moves through its
// command list into a practice fight and out again, and its start command
// hands back to the adventure with the script running on.
#include <gtest/gtest.h>

#include <cstdio>

#include "battle/battle_script.h"
#include "battle/battle_script_fixture.h"
#include "battle/meka.h"
#include "battle_modes/bat_menu.h"
#include "battle_modes/menu_panels.h"
#include "game/game.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "host/headless/input_control.h"
#include "platform/formats/picture_file.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/draw.h"
#include "stage/map.h"
#include "stage/map_fixture.h"
#include "stage/stage_fixture.h"
#include "stage/task.h"

namespace {

class BattlePrepMode : public battle_test::BattleScriptTest {
 protected:
  void SetUp() override {
    BattleScriptTest::SetUp();
    std::snprintf(MekaTypeTable[14].file_stem, MEKA_NAME_SIZE, "Meka14");
    for (int32_t type : {0, 14}) WriteSprite(type, battle_test::MekaSprite(1, {0}, {{6, {0}}}));
    MapFile map = map_test::MakeMap(80, 40, {}, {}, {}, false);
    map.spawn_points[0] = MapSpawnPoint{600, 300};
    map_test::WriteMap("09_01_00", map);
    host::CreateDirectory("Bmp\\Menu");
    GrpImage sheet = stage_test::SolidGrp(300, 200, 0x1234);
    ASSERT_EQ(WriteGrp("Bmp\\Menu\\Menu.grp", &sheet, false), 1);
    ASSERT_EQ(InitInput(), 1);
    InitVirtualPad(&GamePad, nullptr, nullptr);
    ASSERT_NE(DRAW_Create_Root(), nullptr);
    BatMenu_Reset();
  }
  void TearDown() override {
    host::headless::ReleaseAllKeys();
    ReleaseInput();
    if (RenderRootTask) TASK_Delete(RenderRootTask);
    BatMenu_Reset();
    BattleScriptTest::TearDown();
  }
  // One frame of the current main mode with the key held, then one with
  // nothing held (the pad acts on the press).
  static void Press(int32_t key) {
    host::headless::SetKeyDown(key, true);
    Step();
    host::headless::ReleaseAllKeys();
    Step();
  }
  static void Step() {
    host::headless::AdvanceClock(34);
    ReadKeyboard();
    StepMainMode();
  }
};

TEST_F(BattlePrepMode, TheScriptEntersTheMenuPractisesAndStartsTheBattle) {
  Battle_Goto_Prepare();
  ASSERT_EQ(CurMainMode, MAIN_MODE_BATTLE_PREP);
  Step();
  ASSERT_EQ(BatMenuPanels.menu_state, 23);
  ASSERT_EQ(BatMenuPanels.command_state, BATMENU_PANEL_ACTIVE);
  TaskRecord* list = BatMenuPanels.command_panel;

  // Down to "練習" and decide: the practice fight.
  Press(DIK_NUMPAD2);
  EXPECT_EQ(BatMenu_CursorRow(list), 1);
  Press(DIK_Z);
  EXPECT_EQ(BatMenuPanels.menu_state, 4);
  EXPECT_EQ(BattleKind, BKIND_PRACTICE);
  ASSERT_NE(MekaSlots[0], nullptr);
  ASSERT_NE(MekaSlots[1], nullptr);
  for (int32_t i = 0; i < 60; ++i) Step();  // two seconds of the fight
  EXPECT_EQ(BatMenuPanels.menu_state, 4);
  EXPECT_EQ(CurMainMode, MAIN_MODE_BATTLE_PREP);
  // Escape ends it; the command list comes back.
  Press(DIK_ESCAPE);
  EXPECT_EQ(BatMenuPanels.menu_state, 23);
  EXPECT_EQ(MekaSlots[0], nullptr);
  ASSERT_EQ(BatMenuPanels.command_state, BATMENU_PANEL_ACTIVE);

  // Right jumps to "戦闘開始": the menu leaves in that frame and the
  // script runs on.
  Press(DIK_NUMPAD6);
  EXPECT_EQ(BatMenu_CursorRow(BatMenuPanels.command_panel), 6);
  parks_.clear();
  host::headless::SetKeyDown(DIK_Z, true);
  Step();
  EXPECT_EQ(CurMainMode, MAIN_MODE_ADVENTURE);
  EXPECT_EQ(BatMenuPanels.menu_state, 0);
  EXPECT_FALSE(Map_Is_Loaded());
  EXPECT_EQ(MEKA_Battle_Data(14)->sprite_refs, 0);
  ASSERT_FALSE(parks_.empty());
  EXPECT_EQ(parks_.back(), 1);
}

}  // namespace
