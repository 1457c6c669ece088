// The game's wiring of the layers: with its hooks installed, each lower
// layer reaches the higher one it needs through its own seam.
#include <gtest/gtest.h>

#include "adventure/gfx/screen_hooks.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/system_data.h"
#include "battle/bat_voice.h"
#include "battle/battle_script.h"
#include "battle/hit.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "debug/dbg.h"
#include "game/game.h"
#include "host/window.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/registry.h"
#include "screens/menus/game_menu.h"
#include "stage/battle_view.h"
#include "stage/camera.h"
#include "stage/debug_view.h"
#include "stage/task.h"
#include "stage/vec.h"
#include "support/test_support.h"

namespace {

class GameWiring : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    InstallGameHooks();
  }
  void TearDown() override {
    for (int32_t i = 0; i < DBG_SWITCH_COUNT; ++i) DBG_Switch_Set(i, 0);
    BattleKind = BKIND_STORY;
    SuperWazaCount = 0;
    gCurrentScreens = {};
    HostTest::TearDown();
  }
};

// The shell refuses F4 while the adventure's movie slot is held: the refused
// switch leaves the window rectangle unsaved.
TEST_F(GameWiring, F4IsRefusedWhileTheMovieSlotIsSet) {
  ASSERT_TRUE(host::WindowCreate("t", 640, 480));
  FirstDisplaySetup = 0;
  FullscreenFlag = 0;
  ScreenObject movie;
  gCurrentScreens.movie = &movie;
  MainWndProc(MSG_KEYDOWN, host::VK_CODE_F4, 0);
  gCurrentScreens.movie = nullptr;
  int32_t r[4];
  EXPECT_EQ(RegReadValue("Data", "WndRect", r, sizeof r), 0);
  MainWndProc(MSG_KEYDOWN, host::VK_CODE_F4, 0);
  EXPECT_EQ(RegReadValue("Data", "WndRect", r, sizeof r), 1);
}

TEST_F(GameWiring, TheStageSeesTheDebugSwitchesAndTheBattleKind) {
  EXPECT_EQ(DebugSwitchOn(DBG_SW_EVENT_RANGES), 0);
  DBG_Switch_Set(DBG_SW_EVENT_RANGES, 1);
  EXPECT_EQ(DebugSwitchOn(DBG_SW_EVENT_RANGES), 1);
  EXPECT_EQ(DebugSwitchColor(DBG_SW_SPRITE_OUTLINES),
            static_cast<uint16_t>(DBG_Switch_Color(DBG_SW_SPRITE_OUTLINES)));
  // Speed classes apply in every battle but a scripted one.
  EXPECT_EQ(VEC_Speed_Class(100, 3), 50);
  BattleKind = BKIND_SCRIPT;
  EXPECT_EQ(VEC_Speed_Class(100, 3), 100);
}

TEST_F(GameWiring, TheStageSeesTheSuperTechniqueFreeze) {
  EXPECT_FALSE(SuperWazaRunning());
  EXPECT_EQ(CAM_Get_Stop_State(), 0);
  SuperWazaCount = 1;
  EXPECT_TRUE(SuperWazaRunning());
  EXPECT_EQ(CAM_Get_Stop_State(), 2);
  int32_t actors = -1, effects = -1;
  CAM_Hit_Stop_Tick(&actors, &effects);
  EXPECT_EQ(actors, 0);
  EXPECT_EQ(effects, 1);
  // A camera's rows rest on the battle side's idle enter function.
  EXPECT_NE(BattleViewHooks.camera_row_enter, nullptr);
  EXPECT_EQ(BattleViewHooks.camera_row_enter(nullptr, 0, 0), 0);
}

// Mecha and bullet tasks get their technique state from the battle rules,
// and the sprite engine's end of an animation reaches it.
TEST_F(GameWiring, TheStageMakesTechniqueStatesOfTheBattleRules) {
  ASSERT_EQ(TASK_Init(), 1);
  TaskRecord* task = TASK_Create(TASK_CAT_TAMA, TASK_GROUP_BATTLE, 0);
  WazaState* w = TASK_Waza_Create(task);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->current_step, -1);
  EXPECT_EQ(w->technique, nullptr);
  BattleViewHooks.anim_ended(task);
  EXPECT_EQ(w->entry_ended, 1);
  int32_t time = -1;
  EXPECT_EQ(BattleViewHooks.step_time(task, 0, &time), 0);  // no technique runs
  TASK_Delete(task);
  TASK_Release();
}

TEST_F(GameWiring, TheAdventureSeesTheGameMenuItIsGiven) {
  GameMenu menu;
  menu.kind = 2;
  EXPECT_EQ(GameMenuKind(), 0);
  gCurrentScreens.game_menu = &menu;
  EXPECT_EQ(GameMenuKind(), 2);
  // Another kind of object in the slot is no game menu.
  ScreenObject other;
  gCurrentScreens.game_menu = &other;
  EXPECT_EQ(GameMenuKind(), 0);
}

TEST_F(GameWiring, MapObjectsSeeTheBattleKindAndTheSeeThroughSwitch) {
  BattleKind = BKIND_STORY;
  EXPECT_FALSE(ScriptBattle());
  BattleKind = BKIND_SCRIPT;
  EXPECT_TRUE(ScriptBattle());
  gSystemData.battle_display = 0;
  EXPECT_FALSE(MapSeeThrough());
  gSystemData.battle_display = 1;
  EXPECT_TRUE(MapSeeThrough());
}

TEST_F(GameWiring, EffectsReadTheTechniqueStateOfATask) {
  TASK_Init();
  TaskRecord* bullet = TASK_Create(TASK_CAT_TAMA, TASK_GROUP_BATTLE, 0);
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(TechniqueVerticalSpeed(bullet), 0);
  EXPECT_FALSE(TrailStep(bullet));
  WazaState state{};
  WazaState* w = &state;
  bullet->technique = w;
  w->vertical_speed = -1500;
  EXPECT_EQ(TechniqueVerticalSpeed(bullet), -1500);
  WazaRecord record;
  WAZA_Record_Init(&record);
  record.steps.resize(2);
  record.steps[1].flags = 2;
  w->technique = &record;
  w->current_step = 0;
  EXPECT_FALSE(TrailStep(bullet));
  w->current_step = 1;
  EXPECT_TRUE(TrailStep(bullet));
  w->trail = bullet;
  TrailClear(bullet);
  EXPECT_EQ(w->trail, nullptr);
  bullet->technique = nullptr;
  TASK_Release();
}

// Effects find a followed mecha in the mecha slots and turn on their own
// first motion layer.
TEST_F(GameWiring, EffectsFindMechaBySlotAndTurnThroughTheTechniqueSetter) {
  TASK_Init();
  TaskRecord* mecha = TASK_Create(TASK_CAT_MEKA, TASK_GROUP_BATTLE, 0);
  ASSERT_NE(mecha, nullptr);
  EXPECT_EQ(MekaTask(5), nullptr);
  MekaSlots[5] = mecha;
  EXPECT_EQ(MekaTask(5), mecha);
  EXPECT_EQ(MekaTask(32), nullptr);
  MekaSlots[5] = nullptr;

  TaskRecord* effect = TASK_Create(TASK_CAT_EFFECT, TASK_GROUP_BATTLE, 0);
  ASSERT_NE(effect, nullptr);
  ASSERT_TRUE(TASK_Motion_Create(effect));
  ASSERT_NE(VEC_Alloc(effect, 0), nullptr);
  SetFaceAngle(effect, 135);
  EXPECT_EQ(effect->motion->facing, 135);
  TASK_Release();
}

TEST_F(GameWiring, BattleVoicesFollowThePlayersSwitch) {
  ASSERT_NE(BatVoiceHooks.voices_on, nullptr);
  gSystemData.battle_voices = 0;
  EXPECT_EQ(BatVoiceHooks.voices_on(), 0);
  gSystemData.battle_voices = 1;
  EXPECT_EQ(BatVoiceHooks.voices_on(), 1);
}

TEST_F(GameWiring, HitDamageReadsThePlayersDifficulty) {
  ASSERT_NE(HitHooks.difficulty, nullptr);
  for (int32_t d : {-1, 2}) {
    gSystemData.difficulty = d;
    EXPECT_EQ(HitHooks.difficulty(), d);
  }
}

}  // namespace
