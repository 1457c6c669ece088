// A story battle set up by the script's commands in the order the story
// uses them, fought frame by frame, saved and restored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/battle_script.h"
#include "battle/battle_script_fixture.h"
#include "battle/hit.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/meka_control.h"
#include "battle/mscr.h"
#include "battle/progress.h"
#include "battle/secnt.h"
#include "host/headless/headless.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "stage/camera.h"
#include "stage/draw.h"
#include "stage/map.h"
#include "stage/map_fixture.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

using battle_test::BattleScriptTest;

constexpr int32_t kColumns = 80, kRows = 40;  // 1280 x 640

class BattleFlowTest : public BattleScriptTest {
 protected:
  void SetUp() override {
    BattleScriptTest::SetUp();
    int32_t fullscreen = 0;
    ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
    Map_Init();
    map_test::WriteChipPicture(64, 64);
    MapFile file = map_test::MakeMap(kColumns, kRows, {});
    file.spawn_points[3] = MapSpawnPoint{1200, 400};
    map_test::WriteMap("Field", file);
    WriteSprite(2, battle_test::MekaSprite(1, {0}, {{6, {0}}, {26, {0}}}));
  }
  void TearDown() override {
    Battle_End();
    Map_Free();
    ReleaseDisplay();
    BattleScriptTest::TearDown();
  }

  // Commands 132, 152, 164, 180, 167, 206, 207, 202, 205 and 135.
  static void SetUpStory() {
    Battle_Begin();
    Map_Set("Field", 0);
    mSCR_Meka_Load(0, -4, 0);
    mSCR_Meka_Load(2, -4, 0);
    mSCR_Wpn_Load(2, -1);
    mSCR_Chr_Set(0, 0, 0, 0, 0, 300, 400, 0);
    mSCR_Chr_Set(1, 1, 2, 0, 4, 500, 400, 0);
    mSCR_Chr_Set(1, 2, 2, 0, 4, 560, 420, 0);
    Battle_Event_Clear();
    Battle_Event_Set(0, BEVENT_TIME, 60, 0);
    Battle_Event_Set(1, BEVENT_KO, 1, 0);
    sECNT_Start(0);
    sECNT_SetEnm(20, 3, 1, 2, 0, 0, -1);
    Battle_Start();
  }

  // One frame of the battle mode as the game runs it: the hit-stop count,
  // the distances between mecha, the tasks and the animations.
  static void BattleFrame() {
    int32_t advance_actors = 1, advance_effects = 1;
    CAM_Hit_Stop_Tick(&advance_actors, &advance_effects);
    MEKA_Dist_Update();
    TASK_Run_All();
    DRAW_Anim_Update(advance_actors, advance_effects);
  }

  // Frames of the battle mode until the clock reports the end: the count,
  // or -1 after `limit`.
  static int32_t Fight(int32_t limit) {
    for (int32_t f = 1; f <= limit; ++f) {
      BattleFrame();
      if (Battle_Clock()) return f;
    }
    return -1;
  }

  struct MekaView {
    int32_t slot, x, y, z, remainder, bars;
    bool operator==(const MekaView&) const = default;
  };
  static std::vector<MekaView> Mecha() {
    std::vector<MekaView> out;
    for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
      const MekaActor* a = MEKA_Live_Actor(s);
      if (!a) continue;
      const TaskMotion* m = MekaSlots[s]->motion;
      out.push_back({s, m->x, m->y, m->z, a->bar_remainder, a->bars});
    }
    return out;
  }
};

TEST_F(BattleFlowTest, StoryFightRunsFromStartToItsTimeEvent) {
  SetUpStory();
  EXPECT_EQ(CurMainMode, 5);
  EXPECT_EQ(parks_.back(), 16);
  EXPECT_EQ(BattleKind, BKIND_STORY);
  EXPECT_EQ(BattleStaged, 0);
  ASSERT_NE(ScrCamera, nullptr);
  EXPECT_EQ(ScrCamera->links[0], MekaSlots[0]);
  EXPECT_EQ(CAM_State(ScrCamera)->follow_mode, CAM_FOLLOW_ONE);
  EXPECT_EQ(TASK_Exec_Get(MekaSlots[0], 1)->current, 1);
  EXPECT_EQ(TASK_Exec_Get(MekaSlots[1], 1)->current, 4);
  EXPECT_NE(HUD_BatWnd_Of(MekaSlots[0]), nullptr);
  EXPECT_NE(HUD_BatWnd_Of(MekaSlots[2]), nullptr);
  EXPECT_EQ(EnemyRecordAt(PlayerProgressBlock(0), 2)->battles, 2);
  EXPECT_EQ(BattleScript.team_counts[1], 3);

  EXPECT_EQ(Fight(200), 60);
  EXPECT_EQ(Battle_Event_Get(), 0);
  EXPECT_EQ(Battle_Get_Time(0), 60);
  EXPECT_EQ(Battle_Get_Time(1), 60);
  // The spawner brought its enemy in on its 21st counted frame.
  EXPECT_NE(MekaSlots[3], nullptr);
  EXPECT_EQ(MekaSlots[3]->motion->x, 1200);

  Battle_Stop();
  EXPECT_EQ(CurMainMode, 4);
  EXPECT_EQ(parks_.back(), 1);
  EXPECT_EQ(BattleKind, BKIND_SCRIPT);
  EXPECT_EQ(TASK_Exec_Get(MekaSlots[0], 1)->current, 5);
  EXPECT_EQ(HUD_BatWnd_Of(MekaSlots[0]), nullptr);
  Battle_End();
  EXPECT_EQ(ScrCamera, nullptr);
  EXPECT_EQ(EncountTask, nullptr);
  EXPECT_FALSE(Map_Is_Loaded());
  for (TaskRecord* m : MekaSlots) EXPECT_EQ(m, nullptr);
  EXPECT_EQ(BattleScript.load_table[2].loaded, 0);
  EXPECT_EQ(BattleScript.active, 0);
}

TEST_F(BattleFlowTest, SnapshotTakenMidFightGivesTheSameFollowingFrames) {
  SetUpStory();
  ASSERT_EQ(Fight(30), -1);
  Battle_Save();
  std::vector<uint8_t> saved(BATTLE_SNAPSHOT_SIZE);
  ASSERT_TRUE(Battle_Snapshot_Encode(saved.data()));
  const int32_t total = BattleTotalFrames;
  const CameraState before_camera = *CAM_State(ScrCamera);
  std::vector<std::vector<MekaView>> expected;
  for (int32_t f = 0; f < 10; ++f) {
    TASK_Run_All();
    Battle_Clock();
    expected.push_back(Mecha());
  }

  Battle_End();
  ASSERT_TRUE(Battle_Snapshot_Decode(saved.data(), saved.size()));
  Battle_Load();
  EXPECT_EQ(BattleTotalFrames, total);
  ASSERT_NE(ScrCamera, nullptr);
  const CameraState* c = CAM_State(ScrCamera);
  EXPECT_EQ(c->follow_mode, before_camera.follow_mode);
  EXPECT_EQ(c->scale_x, before_camera.scale_x);
  EXPECT_EQ(ScrCamera->links[0], MekaSlots[0]);
  EXPECT_EQ(BattleScript.team_counts[1], 3);
  // The load rebuilds the stage as the script left it before the fight;
  // the fight goes on from where it was saved.
  Battle_Start();
  BattleFrameCount = 30;
  for (int32_t f = 0; f < 10; ++f) {
    TASK_Run_All();
    Battle_Clock();
    EXPECT_EQ(Mecha(), expected[static_cast<size_t>(f)]) << "frame " << f;
  }
}

TEST_F(BattleFlowTest, FightByAiEndsOnAKnockOut) {
  // Models 0 and 2 draw a frame for each of the eight facings whose attack
  // box 2 reaches 400 pixels either side, so the enemy's strike lands from
  // where it stands.
  SprFile sprite = battle_test::MekaSprite(1, std::vector<int32_t>(8, 0), {{6, {0}}, {26, {0}}});
  for (SpriteFrame& frame : sprite.frames) frame.boxes[2] = Rect{-400, -40, 400, 8};
  WriteSprite(0, sprite);
  WriteSprite(2, sprite);
  // Model 2's one technique: a 20-frame strike of power 400, hitting again
  // after 10 frames.
  WazaRecord strike = battle_test::WazaBuilder("Strike").HeatCost(0).Build();
  WazaStep& step = strike.steps[0];
  step.flags = 0;
  step.entries = {battle_test::TimedEntry(20, -1)};
  step.entries[0].hit_box_mask = 1u << 2;
  step.entries[0].armor_rate = 1;
  step.hit.power = 400;
  step.hit.min_power = 1;
  step.hit.combo_correction = 0;
  step.hit.rehit_wait = 10;
  step.hit.char_hits = step.hit.weapon_hits = 255;
  WriteWaza(2, {strike});
  // Its AI keeps starting the strike.
  CpuData cpu = battle_test::CpuBuilder(1, {1}, 0, false);
  cpu.moves[0].trigger.own_mask = 0;
  cpu.moves[0].trigger.chance = 1000;
  cpu.moves[0].move_time = 30;
  cpu.moves[0].attack_chance = 1000;
  CpuAttack& attack = cpu.combos[0].attacks[0];
  attack.trigger.own_mask = 0;
  attack.trigger.chance = 1000;
  attack.time = 25;
  WriteCpu(2, cpu);

  SetUpStory();
  Battle_Event_Clear();
  Battle_Event_Set(0, BEVENT_KO, 1, 0);
  Battle_Event_Set(1, BEVENT_KO, 0, 0);
  mSCR_Chr_Del(2);
  // Frame by frame, to see the frame of the knock-out.
  int32_t frames = -1, knock_out = -1;
  for (int32_t f = 1; f <= 30 * 600 && frames < 0; ++f) {
    BattleFrame();
    const MekaActor* player = MEKA_Live_Actor(0);
    if (knock_out < 0 && player && player->bars < 0) knock_out = f;
    if (Battle_Clock()) frames = f;
  }
  ASSERT_GT(frames, 0);
  // The knock-out's countdown of one frame runs out at the clock of the
  // frame it came in.
  EXPECT_EQ(frames, knock_out);
  // The player went down, slot 1 stands.
  EXPECT_EQ(Battle_Event_Get(), 1);
  ASSERT_NE(MEKA_Live_Actor(0), nullptr);
  ASSERT_NE(MEKA_Live_Actor(1), nullptr);
  EXPECT_LT(MEKA_Live_Actor(0)->bars, 0);
  EXPECT_GE(MEKA_Live_Actor(1)->bars, 0);
  // That frame was counted.
  EXPECT_EQ(Battle_Get_Time(0), frames);
  EXPECT_EQ(BattleEndCount, 0);
}

}  // namespace

namespace {

TEST_F(BattleFlowTest, TargetInSightIsSteppedOncePerFrame) {
  Map_Set("Field", 0);
  TaskRecord* m = Place(0, 0, 0, 1, 100, 100);
  WazaState* w = m->technique;
  w->targets[WAZA_TARGET_MOVE].x = 400;
  w->targets[WAZA_TARGET_MOVE].y = 120;
  w->line_of_sight = -1;
  EXPECT_EQ(MEKA_Target_In_Sight(m), 1);
  EXPECT_EQ(w->line_of_sight, 1);
  // Cached until the frame gate clears it.
  w->line_of_sight = 0;
  EXPECT_EQ(MEKA_Target_In_Sight(m), 0);
  // A target outside the map's area is out of sight.
  w->targets[WAZA_TARGET_MOVE].x = 5000;
  w->line_of_sight = -1;
  EXPECT_EQ(MEKA_Target_In_Sight(m), 0);
  EXPECT_EQ(MEKA_Target_In_Sight(nullptr), 0);
}

}  // namespace
