// Effects: every type from creation to its end, the image reference counts
// of the effect set, the landing effects by ground kind, the lightning cap,
// the bullet trails and the eight emitters with their snapshot records.
#include "stage/effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/random.h"
#include "stage/battle_view.h"
#include "stage/draw.h"
#include "stage/map.h"
#include "stage/map_fixture.h"
#include "stage/stage_fixture.h"
#include "stage/vec.h"

namespace {

// "Bmp\Effect\Effect.spr": 512 sequences of one step each, all on frame 0,
// one 4 x 4 part over "Dot.grp"; box 8 lies 4 pixels right of the origin
// and box 2 around it. Frames 1-31 are the same, for the effects that turn
// by frame offsets. Frame 32, shown by sequence 300 alone, uses the second
// image, "Gone", which has no picture.
void WriteEffectSet() {
  for (const char* dir : {"Bmp", "Bmp\\Effect"}) host::CreateDirectory(dir);
  GrpImage dot;
  dot.bpp = 16;
  dot.width = dot.height = 4;
  RecordWriter w(&dot.data);
  for (int32_t i = 0; i < 16; ++i) w.U16(0x07E0);
  ASSERT_EQ(WriteGrp("Bmp\\Effect\\Dot.grp", &dot, false), 1);
  SprFile set;
  set.images = {"Dot", "Gone"};
  SpriteFrame frame{};
  frame.parts = {SpritePart{0, Rect{-2, -2, 2, 2}, Rect{0, 0, 4, 4}, 0}};
  frame.boxes[2] = Rect{-2, -2, 2, 2};
  frame.boxes[8] = Rect{4, 0, 5, 1};
  SpriteFrame missing = frame;
  missing.parts[0].image = 1;
  set.frames.assign(32, frame);
  set.frames.push_back(missing);
  for (auto& seq : set.sequences) seq = {AnimStep{0, 0, {}}};
  set.sequences[300] = {AnimStep{32, 0, {}}};
  ASSERT_TRUE(SprFileWrite("Bmp\\Effect\\Effect.spr", set));
}

class EffectTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    int32_t fullscreen = 0;
    ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
    BattleViewHooks = BattleViewHookTable{};
    DebugModeFlag = 0;
    WriteEffectSet();
    Map_Init();
    ASSERT_EQ(EFT_Init(), 1);
    GameSrand(1234);
  }
  void TearDown() override {
    TASK_Del_Tama_Eft();
    EFT_Emit_Stop(-1);
    EFT_Release();
    Map_Free();
    BattleViewHooks = BattleViewHookTable{};
    DebugModeFlag = 0;
    ReleaseDisplay();
    StageTest::TearDown();
  }
  // One frame of the battle: the tasks, then the animation step.
  void Frame() {
    TASK_Run_All();
    DRAW_Anim_Update(1, 1);
  }
  int32_t LiveEffects() { return TaskCounts[TASK_CAT_EFFECT]; }
  // A mecha-like owner: a frame instance of the effect set at (x, y),
  // heading 30 at 10 pixels a frame.
  TaskRecord* Owner(int32_t category = TASK_CAT_MEKA, int32_t x = 100, int32_t y = 100) {
    TaskRecord* t = TASK_Create(category, TASK_GROUP_BATTLE, 0);
    TaskSprite* s = TASK_Spr_Create(t);
    s->instance = SPR_Find_Free();
    SPR_Create_Frame(s->instance, t->tNo, 128, x, y, EffectSpriteSet, 0);
    TASK_Pos_Init(TASK_Motion_Create(t), x, y, 0);
    t->motion->heading = 30;
    t->motion->speed = 10;
    return t;
  }
  int32_t SurfaceRefs(const char* name) {
    for (const SurfaceSlot& s : SurfaceTable) {
      if (s.refs > 0 && std::string(s.name) == name) return s.refs;
    }
    return 0;
  }
};

TEST_F(EffectTest, EveryTypeRunsToItsEndAndLeavesNoTaskBehind) {
  // Frames until the last effect of the type (with what it spawned) is
  // gone, from a fixed seed and an owner that moves. The fixture's
  // animations have one step each: a plain effect shows two frames, learns
  // its end on the third and is gone on the fourth.
  struct Case {
    int32_t type;
    int32_t frames;
    int32_t made;  // effects alive right after creation
  };
  const Case cases[] = {
      {0, 4, 1},   {1, 9, 1},   {2, 4, 1},    {3, 4, 1},    {4, 1, 1},  {5, 4, 1},  {6, 6, 1},
      {7, 7, 1},   {8, 4, 1},   {9, 4, 1},    {10, 4, 1},   {11, 4, 2}, {12, 4, 5}, {13, 4, 9},
      {14, 4, 1},  {15, 4, 1},  {16, 4, 1},   {17, 4, 1},   {18, 4, 1}, {19, 4, 1}, {20, 4, 2},
      {21, 1, 1},  {22, 1, 1},  {23, 1, 1},   {24, 48, 33}, {25, 6, 1}, {26, 2, 1}, {27, 4, 1},
      {28, 35, 1}, {29, 11, 1}, {30, 11, 1},  {31, 4, 1},   {32, 4, 1}, {33, 1, 1}, {34, 4, 1},
      {35, 4, 1},  {36, 4, 31}, {37, 48, 17}, {38, 4, 1},   {39, 4, 1}, {40, 4, 1}, {41, 4, 1},
      {42, 4, 1},
  };
  ASSERT_EQ(std::size(cases), static_cast<size_t>(EFT_TYPE_COUNT));
  for (const Case& c : cases) {
    GameSrand(77);
    TaskRecord* owner = Owner();
    const int32_t tasks_before = TASK_Count_Tama_Eft();
    TaskRecord* e = EFT_Create(owner, c.type, 200, 150, 0);
    ASSERT_NE(e, nullptr) << c.type;
    EXPECT_EQ(EFT_State(e)->type, c.type);
    EXPECT_EQ(LiveEffects(), c.made) << c.type;
    EXPECT_EQ(EffectCount, c.made) << c.type;
    int32_t frames = 0;
    while (LiveEffects() > 0 && frames < 1000) {
      Frame();
      ++frames;
    }
    EXPECT_LT(frames, 1000) << c.type;
    EXPECT_EQ(frames, c.frames) << c.type;
    EXPECT_EQ(EffectCount, 0) << c.type;
    EXPECT_EQ(EFT_Lightning_Count(), 0) << c.type;
    EXPECT_EQ(TASK_Count_Tama_Eft(), tasks_before) << c.type;
    EXPECT_EQ(SPR_Count(), 1) << c.type;  // the owner's instance alone
    TASK_Delete(owner);
  }
}

TEST_F(EffectTest, TypesThatReadAnOwnerMakeDoWithout) {
  for (int32_t type = 0; type < EFT_TYPE_COUNT; ++type) {
    TaskRecord* e = EFT_Create(nullptr, type, 50, 60, 0);
    // After-images show their owner's picture: without one there is none.
    EXPECT_EQ(e == nullptr, type == EFT_AFTERIMAGE || type == EFT_AFTERIMAGE_2) << type;
    for (int32_t i = 0; i < 1000 && LiveEffects() > 0; ++i) Frame();
    EXPECT_EQ(LiveEffects(), 0) << type;
  }
  for (int32_t type : {-1, int32_t{EFT_TYPE_COUNT}, 1000})
    EXPECT_EQ(EFT_Create(nullptr, type, 0, 0, 0), nullptr);
  EXPECT_EQ(EffectCount, 0);
}

TEST_F(EffectTest, AnAfterimageFadesBySixAndGoesOnItsFourthUpdate) {
  TaskRecord* owner = Owner();
  SPR_Get(owner->sprite->instance)->scale_x = 300;
  TaskRecord* e = EFT_Create(owner, EFT_AFTERIMAGE, 100, 100, 0);
  ASSERT_NE(e, nullptr);
  SpriteInstance* sp = SPR_Get(e->sprite->instance);
  EXPECT_EQ(sp->scale_x, 300);
  EXPECT_EQ(sp->draw_mode & DM_ALPHA, int32_t{DM_ALPHA});
  std::vector<int32_t> levels{sp->level1};
  for (int32_t i = 0; i < 3; ++i) {
    TASK_Run(e);
    levels.push_back(sp->level1);
  }
  EXPECT_EQ(levels, (std::vector<int32_t>{30, 24, 18, 12}));
  TASK_Run(e);
  EXPECT_FALSE(e->live);
}

TEST_F(EffectTest, AfterimagesStandStillWhileTheWorldIsStopped) {
  static int32_t supers = 1;
  BattleViewHooks.super_count = [] { return supers; };
  TaskRecord* owner = Owner();
  TaskRecord* still = EFT_Create(owner, EFT_AFTERIMAGE, 100, 100, 0);
  TaskRecord* spark = EFT_Create(nullptr, EFT_SPARK_1, 100, 100, 0);
  for (int32_t i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(SPR_Get(still->sprite->instance)->level1, 30);
  EXPECT_NE(spark->motion->x, 100);  // other effects are not held here
  supers = 0;
  Frame();
  EXPECT_EQ(SPR_Get(still->sprite->instance)->level1, 24);
  supers = 1;
}

TEST_F(EffectTest, ASpecMakesItsCountAtTheTasksSpriteBox) {
  TaskRecord* owner = Owner(TASK_CAT_MEKA, 100, 100);
  // Box 2 of the owner's frame is (-2, -2)-(2, 2).
  struct Case {
    int16_t type;
    uint8_t count_code;
    int8_t box;
    int32_t made, x, y, z;
  } cases[] = {
      {EFT_HIT_S, 61, -1, 3, 10, 20, 5},
      {EFT_HIT_S, 63, 2, 1, 8, 22, 9},
      {EFT_HIT_S, 63, 20, 1, 10, 20, 5},  // a box the frame leaves empty: (0, 0)-(0, 0)
      {-1, 0, -1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const EffectSpec spec{c.type, 0, c.count_code, c.box, 0};
    EFT_Create_Spec(owner, &spec, 10, 20, 5);
    EXPECT_EQ(EffectCount, c.made) << c.type << " " << int{c.box};
    for (int32_t n = TASK_Live_Head(); n >= 0; n = TASK_Get(n)->live_next) {
      const TaskRecord* t = TASK_Get(n);
      if (t->category != TASK_CAT_EFFECT) continue;
      EXPECT_EQ(t->motion->x, c.x);
      EXPECT_EQ(t->motion->y, c.y);
      EXPECT_EQ(t->motion->z, c.z);
    }
    TASK_Del_Tama_Eft();
  }
  EFT_Create_Spec(owner, nullptr, 0, 0, 0);
  EXPECT_EQ(EffectCount, 0);
}

TEST_F(EffectTest, AFullTaskPoolDropsTheNewEffect) {
  DebugModeFlag = 1;
  std::vector<TaskRecord*> filler;
  while (TaskRecord* t = TASK_Create(TASK_CAT_PARTS, TASK_GROUP_BATTLE, 0)) filler.push_back(t);
  EXPECT_EQ(EFT_Create(nullptr, EFT_HIT_S, 0, 0, 0), nullptr);
  EXPECT_EQ(EFT_Emit_Start(0, EFT_HIT_S, 1, 0), nullptr);
  EXPECT_EQ(EffectCount, 0);
  EXPECT_TRUE(stage_test::TraceContains("EFT: task pool full, effect 10 dropped"));
  // An effect that spawns others keeps what it could make.
  TASK_Delete(filler.back());
  filler.pop_back();
  TaskRecord* e = EFT_Create(nullptr, EFT_HIT_XL, 0, 0, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(EffectCount, 1);
  for (TaskRecord* t : filler) TASK_Delete(t);
}

TEST_F(EffectTest, LightningStaysWithinItsCap) {
  GameSrand(5);
  int32_t most = 0;
  for (int32_t frame = 0; frame < 60; ++frame) {
    // Roots keep coming, many a frame.
    for (int32_t i = 0; i < 20; ++i) {
      EFT_Create(nullptr, i % 2 ? EFT_SHOCK_GREEN : EFT_SHOCK_BLUE, 100, 100, 0);
      ASSERT_LE(EFT_Lightning_Count(), EFT_LIGHTNING_MAX);
    }
    Frame();
    most = std::max(most, EFT_Lightning_Count());
    ASSERT_LE(EFT_Lightning_Count(), EFT_LIGHTNING_MAX);
  }
  EXPECT_EQ(most, EFT_LIGHTNING_MAX);
  for (int32_t i = 0; i < 100 && LiveEffects() > 0; ++i) Frame();
  EXPECT_EQ(EFT_Lightning_Count(), 0);
}

TEST_F(EffectTest, ASegmentWhoseEffectIsGoneEndsEvenIfItsTaskIsReused) {
  TaskRecord* root = EFT_Create(nullptr, EFT_HIT_S, 100, 100, 0);
  TaskRecord* segment = EFT_Create(root, EFT_SHOCK_BLUE, 100, 100, 0);
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->links[5], root);
  TASK_Delete(root);
  // Tasks are reused first in, first out: make effects until one takes
  // the freed record.
  TaskRecord* other = nullptr;
  for (int32_t i = 0; i < TASK_MAX && other != root; ++i) {
    other = EFT_Create(nullptr, EFT_HIT_S, 0, 0, 0);
    if (other != root && other) TASK_Delete(other);
  }
  ASSERT_EQ(other, root);
  ASSERT_TRUE(root->live);
  // The segment sees that its link is gone: it is destroyed, the other
  // effect in the same task stays.
  EXPECT_EQ(EFT_Step(segment, 0), TASK_KILL);
  EXPECT_TRUE(root->live);
}

TEST_F(EffectTest, ImagesLoadWithTheirFirstUserAndGoWithTheLast) {
  // Sequence 300 shows frame 32, whose image has no picture.
  DebugModeFlag = 1;
  const size_t boxes = host::headless::MessageBoxes().size();
  EXPECT_EQ(EFT_Spr_Add(300), 1);
  ASSERT_EQ(host::headless::MessageBoxes().size(), boxes + 1);
  EXPECT_NE(host::headless::MessageBoxes().back().text_sjis.find("EFT\x82\xaa\x82\xc8\x82\xa2("),
            std::string::npos);
  // The preloaded animations hold "Dot" once per animation.
  EXPECT_EQ(SurfaceRefs("Dot"), 41);
  EXPECT_EQ(EFT_Spr_Count(92), 1);
  EXPECT_EQ(EFT_Spr_Add(92), 2);
  EXPECT_EQ(SurfaceRefs("Dot"), 41);
  EFT_Spr_Del(92);
  EXPECT_EQ(SurfaceRefs("Dot"), 41);

  // Never added: the notice, and the count stays 0; a later add loads.
  EXPECT_EQ(EFT_Spr_Count(400), 0);
  EFT_Spr_Del(400);
  EXPECT_EQ(EFT_Spr_Count(400), 0);
  EXPECT_NE(host::headless::MessageBoxes().back().text_sjis.find("EFT_Spr_Del\x81"
                                                                 "F"),
            std::string::npos);
  EXPECT_EQ(EFT_Spr_Add(400), 1);
  EXPECT_EQ(SurfaceRefs("Dot"), 42);
  EFT_Spr_Del(400);
  EXPECT_EQ(SurfaceRefs("Dot"), 41);
  for (int32_t n : {-1, 512, 100000}) {
    EXPECT_EQ(EFT_Spr_Add(n), 0);
    EFT_Spr_Del(n);
  }
  // Released with the effects: nothing of the set is left.
  EFT_Spr_Del(300);
  EFT_Release();
  EXPECT_EQ(SurfaceRefs("Dot"), 0);
  EXPECT_EQ(EffectSpriteSet, -1);
}

TEST_F(EffectTest, TheImageListTakesTheSetsNamesInItsFolder) {
  ASSERT_EQ(EFT_Image_List_Read("Bmp\\Effect\\Effect.spr"), 1);
  EXPECT_EQ(std::string(EFT_Image_Path(0)), "Bmp\\Effect\\Dot.grp");
  EXPECT_EQ(std::string(EFT_Image_Path(1)), "Bmp\\Effect\\Gone.grp");
  EXPECT_EQ(std::string(EFT_Image_Path(2)), "");
  EXPECT_EQ(EFT_Image_List_Read("Bmp\\Effect\\None.spr"), 0);
  EXPECT_EQ(std::string(EFT_Image_Path(0)), "");
}

TEST_F(EffectTest, CountCodesGiveFixedOrChancedCounts) {
  EXPECT_EQ(EFT_Count_Decode(0), 64);
  EXPECT_EQ(EFT_Count_Decode(63), 1);
  // 64-95: one unless a 1 in (97 - c) draw hits; 96 and up: one only then.
  for (int32_t code : {64, 80, 95, 96, 120, 255}) {
    const uint32_t state = GameRandState();
    const int32_t n = EFT_Count_Decode(code);
    GameSrand(state);
    const int32_t r = GameRand();
    EXPECT_EQ(n, code <= 95 ? (r % (97 - code) == 0 ? 0 : 1) : (r % (code - 93) == 0 ? 1 : 0))
        << code;
  }
}

class EffectMapTest : public EffectTest {
 protected:
  // A 4 x 4-cell map whose every cell has the two attributes.
  void MapOf(uint16_t attr1, uint16_t attr2) {
    MapFile file = map_test::MakeMap(4, 4, {}, std::vector<uint16_t>(16, attr1),
                                     std::vector<uint16_t>(16, attr2), false);
    map_test::WriteMap("Ground", file);
    ASSERT_EQ(Map_Load("Ground"), 1);
  }
};

TEST_F(EffectMapTest, LandingEffectsFollowTheGroundKind) {
  struct Case {
    uint16_t attr1, attr2;
    int32_t heavy;
    int32_t effects;
  } cases[] = {
      {0, 0, 1, 2}, {0, 1, 1, 6}, {0, 2, 1, 14}, {0, 4, 1, 1},
      {0, 3, 1, 0}, {2, 2, 1, 0}, {1, 2, 1, 14},
  };
  for (const Case& c : cases) {
    MapOf(c.attr1, c.attr2);
    TaskRecord* mecha = Owner(TASK_CAT_MEKA, 32, 32);
    EFT_Impact(mecha, 32, 32, c.heavy);
    EXPECT_EQ(EffectCount, c.effects) << c.attr1 << "/" << c.attr2;
    TASK_Del_Tama_Eft();
    TASK_Delete(mecha);
  }
  // Outside the map nothing happens.
  TaskRecord* mecha = Owner();
  EFT_Impact(mecha, -5, 10, 1);
  EFT_Impact(mecha, 64, 10, 1);
  EXPECT_EQ(EffectCount, 0);
}

TEST_F(EffectMapTest, FeetRaiseDustOnTheGroundAndTheBodyInTheAirOutsideScriptBattles) {
  MapOf(0, 2);
  static int32_t script = 0;
  BattleViewHooks.script_battle = [] { return script; };
  static int32_t speed = 5000;
  BattleViewHooks.vertical_speed = [](TaskRecord*) { return speed; };
  TaskRecord* mecha = Owner(TASK_CAT_MEKA, 32, 32);
  struct Case {
    int32_t z, script;
    bool visible;
    int32_t effects;
  } cases[] = {
      {0, 0, true, 0},   // the owner's frame has no foot boxes
      {10, 1, true, 0},  // in the air in a script battle
      {0, 0, false, 0},  // not shown
  };
  for (const Case& c : cases) {
    mecha->motion->z = c.z;
    script = c.script;
    SPR_Get(mecha->sprite->instance)->visible = c.visible ? 1 : 0;
    EFT_Foot_Impact(mecha, 4);
    EXPECT_EQ(EffectCount, c.effects) << c.z << c.script << c.visible;
    TASK_Del_Tama_Eft();
  }
  // With foot boxes each foot lands heavily on kind 2: 14 effects a foot.
  SpriteSet* set = SPR_Set_Get(EffectSpriteSet);
  set->frames[0].boxes[14] = Rect{-6, 0, -2, 2};
  set->frames[0].boxes[15] = Rect{2, 0, 6, 2};
  mecha->motion->z = 0;
  SPR_Get(mecha->sprite->instance)->visible = 1;
  EFT_Foot_Impact(mecha, 4);
  EXPECT_EQ(EffectCount, 28);
  // In the air the body lands, except in a script battle.
  TASK_Del_Tama_Eft();
  speed = 0;
  mecha->motion->z = 10;
  GameSrand(9);
  for (int32_t i = 0; i < 40; ++i) EFT_Foot_Impact(mecha, 4);
  EXPECT_GT(EffectCount, 0);
  TASK_Del_Tama_Eft();
  script = 1;
  for (int32_t i = 0; i < 40; ++i) EFT_Foot_Impact(mecha, 4);
  EXPECT_EQ(EffectCount, 0);
  script = 0;
  speed = 5000;
}

TEST_F(EffectMapTest, ALandingIsHeavyByTheTechniquesFallOnTheGround) {
  MapOf(0, 0);
  static int32_t speed = 0;
  BattleViewHooks.vertical_speed = [](TaskRecord*) { return speed; };
  TaskRecord* mecha = Owner(TASK_CAT_MEKA, 32, 32);
  struct Case {
    int32_t speed, z;
    bool heavy;
  } cases[] = {{-1001, 0, true}, {1001, 0, true}, {1000, 0, false}, {-2000, 5, false}};
  for (const Case& c : cases) {
    speed = c.speed;
    mecha->motion->z = c.z;
    GameSrand(3);
    EFT_Impact(mecha, 32, 32, -1);
    // Heavy on kind 0 makes two effects; light at most one.
    EXPECT_EQ(EffectCount == 2, c.heavy) << c.speed << " " << c.z;
    TASK_Del_Tama_Eft();
  }
}

TEST_F(EffectTest, TrailPiecesKeepUpWithTheBulletAtTheirSpacing) {
  BattleViewHooks.trail_step = [](TaskRecord*) { return 1; };
  struct Case {
    int32_t type, spacing;
  } cases[] = {{EFT_TRAIL, 32}, {EFT_TRAIL_2, 16}};
  for (const Case& c : cases) {
    TaskRecord* bullet = Owner(TASK_CAT_TAMA, 100, 100);
    ASSERT_NE(EFT_Create(bullet, c.type, 100, 100, 0), nullptr);
    for (int32_t i = 1; i <= 12; ++i) {
      const int32_t bx = 100 + 10 * i;
      TASK_Pos_Init(bullet->motion, bx, 100, 0);
      Frame();
      // The newest piece's box-8 point (4 pixels ahead of it) is within
      // the spacing of the bullet.
      int32_t front = 100;
      for (int32_t n = TASK_Live_Head(); n >= 0; n = TASK_Get(n)->live_next) {
        TaskRecord* t = TASK_Get(n);
        if (t->category == TASK_CAT_EFFECT) front = std::max(front, t->motion->x);
      }
      EXPECT_LE(bx - (front + 4), c.spacing) << c.type << " frame " << i;
    }
    // 120 pixels of flight leave pieces every 4 pixels behind the first gap.
    EXPECT_GT(LiveEffects(), 10) << c.type;
    TASK_Delete(bullet);
    for (int32_t i = 0; i < 40 && LiveEffects() > 0; ++i) Frame();
    EXPECT_EQ(LiveEffects(), 0) << c.type;
  }
}

TEST_F(EffectTest, ALightningSegmentHangsFromTheOneBeforeIt) {
  GameSrand(11);
  TaskRecord* root = EFT_Create(nullptr, EFT_HIT_S, 50, 60, 0);
  TaskRecord* segment = EFT_Create(root, EFT_SHOCK_BLUE, 0, 0, 0);
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(EFT_Lightning_Count(), 1);
  TASK_Pos_Init(root->motion, 70, 80, 0);
  EFT_Step(segment, 0);
  EXPECT_EQ(segment->motion->x, 74);  // the root's box-8 point
  EXPECT_EQ(segment->motion->y, 80);
  // It made the next segment at its own box-8 point.
  EXPECT_GE(EFT_Lightning_Count(), 2);
}

TEST_F(EffectTest, ATrailFollowsItsBulletWhileTheStepAsksForIt) {
  static int32_t trail_on = 1;
  static TaskRecord* cleared = nullptr;
  BattleViewHooks.trail_step = [](TaskRecord*) { return trail_on; };
  BattleViewHooks.trail_clear = [](TaskRecord* bullet) { cleared = bullet; };
  TaskRecord* bullet = Owner(TASK_CAT_TAMA, 100, 100);
  TaskRecord* anchor = EFT_Create(bullet, EFT_TRAIL_ANCHOR, 100, 100, 0);
  TaskRecord* trail = EFT_Create(bullet, EFT_TRAIL, 100, 100, 0);
  ASSERT_NE(anchor, nullptr);
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(anchor->layer, 3);
  EXPECT_EQ(trail->layer, 3);
  EXPECT_EQ(SPR_Get(trail->sprite->instance)->visible, 0);  // made for the bullet itself
  // The bullet flies right; the pieces follow 32 pixels behind it at most.
  for (int32_t i = 1; i <= 10; ++i) {
    TASK_Pos_Init(bullet->motion, 100 + 10 * i, 100, 0);
    Frame();
    EXPECT_EQ(anchor->motion->x, 100 + 10 * i);
  }
  EXPECT_GT(LiveEffects(), 2);
  EXPECT_FALSE(trail->live);  // the hidden piece is gone once it made the next
  EXPECT_EQ(cleared, bullet);
  // Without the flag the anchor goes at once; once the bullet is gone the
  // pieces fade out.
  trail_on = 0;
  Frame();
  EXPECT_FALSE(anchor->live);
  TASK_Delete(bullet);
  for (int32_t i = 0; i < 40 && LiveEffects() > 0; ++i) Frame();
  EXPECT_EQ(LiveEffects(), 0);
  trail_on = 1;
  cleared = nullptr;
}

// ---------------------------------------------------------------------------
// Emitters

class EmitterTest : public EffectTest {
 protected:
  // Frames (1-based) in which the emitter made an effect, running the
  // emitter alone so that its effects stay.
  std::vector<int32_t> Fires(TaskRecord* emitter, int32_t frames) {
    std::vector<int32_t> out;
    for (int32_t f = 1; f <= frames && emitter->live; ++f) {
      const int32_t before = EffectCount;
      TASK_Run(emitter);
      if (EffectCount > before) out.push_back(f);
    }
    return out;
  }
};

TEST_F(EmitterTest, EmittersFireAtTheirIntervalForTheirCount) {
  struct Case {
    int32_t count, interval;
    std::vector<int32_t> fires;
  } cases[] = {
      {3, 2, {3, 6, 9}}, {0, 2, {3}}, {1, 0, {1}}, {4, 0, {1, 2, 3, 4}}, {2, 5, {6, 12}},
  };
  for (const Case& c : cases) {
    TaskRecord* e = EFT_Emit_Start(3, EFT_HIT_S, c.count, c.interval);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Fires(e, 40), c.fires) << c.count << " " << c.interval;
    EXPECT_FALSE(e->live);
    EXPECT_EQ(EFT_Emit_Get(3), nullptr);
    TASK_Del_Tama_Eft();
  }
}

TEST_F(EmitterTest, ARandomIntervalDrawsEachTimeWithinItsRange) {
  TaskRecord* e = EFT_Emit_Start(0, EFT_HIT_S, 6, -3);
  const std::vector<int32_t> fires = Fires(e, 40);
  ASSERT_EQ(fires.size(), 6u);
  EXPECT_EQ(fires[0], 1);
  for (size_t i = 1; i < fires.size(); ++i) {
    EXPECT_GE(fires[i] - fires[i - 1], 1);
    EXPECT_LE(fires[i] - fires[i - 1], 4);
  }
}

TEST_F(EmitterTest, AnEndlessEmitterRunsUntilAllAreStopped) {
  TaskRecord* endless = EFT_Emit_Start(0, EFT_HIT_S, EFT_EMIT_ENDLESS, 0);
  for (int32_t slot = 1; slot < EFT_EMITTER_COUNT; ++slot) {
    ASSERT_NE(EFT_Emit_Start(slot, EFT_HIT_S, EFT_EMIT_ENDLESS, 9), nullptr);
  }
  EXPECT_EQ(Fires(endless, 500).size(), 500u);
  EXPECT_TRUE(endless->live);
  EFT_Emit_Stop(-1);
  for (int32_t slot = 0; slot < EFT_EMITTER_COUNT; ++slot) EXPECT_EQ(EFT_Emit_Get(slot), nullptr);
  EXPECT_EQ(TaskCounts[TASK_CAT_EFFECT_LOOP], 0);
}

TEST_F(EmitterTest, TheCommandsRefuseSlotsInUseFreeOrOutOfRange) {
  DebugModeFlag = 1;
  TaskRecord* first = EFT_Emit_Start(2, EFT_HIT_S, 5, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(EFT_Emit_Start(2, EFT_HIT_M, 9, 9), nullptr);
  const EffectEmitter* e = EFT_Emit_Get(2);
  EXPECT_EQ(e->type, EFT_HIT_S);
  EXPECT_EQ(e->count, 5);
  const size_t before = host::headless::MessageBoxes().size();
  for (int32_t slot : {-1, 8, 100}) EXPECT_EQ(EFT_Emit_Start(slot, 0, 1, 1), nullptr);
  EFT_Emit_Pos(4, 1, 2, 3);
  EFT_Emit_Spread(9, 1);
  EFT_Emit_Attach(4, 0);
  EFT_Emit_Stop(4);
  EXPECT_EQ(host::headless::MessageBoxes().size(), before + 7);
  // No mecha with that id: the notice, and nothing changes.
  EFT_Emit_Attach(2, 5);
  EXPECT_EQ(e->mecha, -1);
  EXPECT_NE(host::headless::MessageBoxes().back().text_sjis.find("\x83\x81\x83J"),
            std::string::npos);
  EFT_Emit_Pos(2, 10, 20, 30);
  EFT_Emit_Spread(2, 4);
  EXPECT_EQ(e->x, 10);
  EXPECT_EQ(e->y, 20);
  EXPECT_EQ(e->z, 30);
  EXPECT_EQ(e->spread, 4);
}

TEST_F(EmitterTest, AnAttachedEmitterFollowsItsMechaAndSpreadsAroundIt) {
  static TaskRecord* mecha = nullptr;
  mecha = Owner(TASK_CAT_MEKA, 300, 200);
  mecha->motion->z = 10;
  BattleViewHooks.meka_task = [](int32_t id) { return id == 3 ? mecha : nullptr; };
  TaskRecord* e = EFT_Emit_Start(1, EFT_HIT_S, EFT_EMIT_ENDLESS, 0);
  EFT_Emit_Attach(1, 3);
  EFT_Emit_Spread(1, 5);
  for (int32_t i = 0; i < 50; ++i) {
    TASK_Run(e);
    const EffectEmitter* em = EFT_Emit_Get(1);
    EXPECT_EQ(em->x, 300);
    EXPECT_EQ(em->z, 58);
  }
  // Every effect within the spread of the mecha.
  for (int32_t n = TASK_Live_Head(); n >= 0; n = TASK_Get(n)->live_next) {
    TaskRecord* t = TASK_Get(n);
    if (t->category != TASK_CAT_EFFECT) continue;
    EXPECT_LE(std::abs(t->motion->x - 300), 5);
    EXPECT_LE(std::abs(t->motion->y - 200), 5);
  }
  // A position stops the following.
  EFT_Emit_Pos(1, 7, 8, 9);
  TASK_Run(e);
  EXPECT_EQ(EFT_Emit_Get(1)->x, 7);
  mecha = nullptr;
}

TEST_F(EmitterTest, ASnapshotRestoresExactlyItsSlotsWithTheirCountsAndCountdowns) {
  EFT_Emit_Start(2, EFT_HIT_S, 10, 4);
  EFT_Emit_Start(5, EFT_MUZZLE_1, EFT_EMIT_ENDLESS, -6);
  EFT_Emit_Pos(5, 11, 22, 33);
  for (int32_t i = 0; i < 7; ++i) TASK_Run_All();
  EffectEmitter saved[EFT_EMITTER_COUNT];
  EFT_Emit_Save(saved);
  for (int32_t i = 0; i < EFT_EMITTER_COUNT; ++i) {
    EXPECT_EQ(saved[i].type == EFT_EMIT_FREE, i != 2 && i != 5) << i;
  }
  EXPECT_EQ(saved[2].count, 9);
  EXPECT_EQ(saved[2].countdown, 2);
  const EffectEmitter two = saved[2], five = saved[5];
  EFT_Emit_Stop(-1);
  // A slot already in use takes the saved fields.
  EFT_Emit_Start(5, EFT_HIT_L, 1, 1);
  EFT_Emit_Load(saved);
  for (int32_t i = 0; i < EFT_EMITTER_COUNT; ++i) {
    EXPECT_EQ(EFT_Emit_Get(i) != nullptr, i == 2 || i == 5) << i;
  }
  auto same = [](const EffectEmitter& a, const EffectEmitter& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  EXPECT_TRUE(same(*EFT_Emit_Get(2), two));
  EXPECT_TRUE(same(*EFT_Emit_Get(5), five));
  EXPECT_EQ(TaskCounts[TASK_CAT_EFFECT_LOOP], 2);
}

TEST_F(EmitterTest, SavedRecordsOutOfRangeAreNotRestored) {
  EffectEmitter records[EFT_EMITTER_COUNT];
  for (int32_t i = 0; i < EFT_EMITTER_COUNT; ++i) {
    records[i] = EffectEmitter{i, EFT_HIT_S, 0, 0, 0, 0, 3, 1, -1, 0};
  }
  records[0].type = EFT_EMIT_FREE;
  records[1].slot = 6;               // another slot
  records[2].type = 43;              // no such effect
  records[3].type = -5;              // no such effect
  records[4].mecha = 32;             // no such mecha id
  records[5].mecha = -2;             // no such mecha id
  records[6].countdown = INT32_MIN;  // kept within range
  records[7].interval = INT32_MIN;   // drawn within range
  EFT_Emit_Load(records);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(EFT_Emit_Get(i), nullptr) << i;
  ASSERT_NE(EFT_Emit_Get(6), nullptr);
  ASSERT_NE(EFT_Emit_Get(7), nullptr);
  for (int32_t i = 0; i < 5; ++i) TASK_Run_All();
  EXPECT_GT(EffectCount, 0);
}

}  // namespace
