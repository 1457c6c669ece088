#include <gtest/gtest.h>

#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "battle/waza_step.h"
#include "host/headless/headless.h"
#include "platform/raster/raster.h"
#include "platform/shell/random.h"
#include "stage/effect.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

using battle_test::MekaSprite;
using battle_test::MekaWorldTest;
using battle_test::TimedEntry;

// Animations: 6 and 26 (standing, falling), 60 three steps of times 0, 1,
// 2, 61 one step, 62 two steps, 63 two hundred steps of time 1.
SprFile StepSprite() {
  std::vector<int32_t> long_anim(200, 1);
  SprFile f =
      MekaSprite(4, {0, 1, 2, 3},
                 {{6, {0}}, {26, {0}}, {60, {0, 1, 2}}, {61, {3}}, {62, {0, 1}}, {63, long_anim}});
  for (uint16_t i = 0; i < 3; ++i) f.sequences[60][i].time = i;
  for (AnimStep& s : f.sequences[63]) s.time = 1;
  return f;
}

// A technique of `steps` steps, slot n naming step n, each step one entry
// that runs `frames` + 1 frames; the slots after them are empty.
WazaRecord Chain(int32_t steps, int16_t frames = 0) {
  WazaRecord r;
  WAZA_Record_Init(&r);
  r.heat_cost = 0;
  r.steps.clear();
  for (int32_t i = 0; i < steps; ++i) {
    WazaStep s;
    WAZA_Step_Init(&s);
    s.flags = 0;
    s.entries = {TimedEntry(frames, 60)};
    r.steps.push_back(s);
    r.slots[i] = static_cast<uint8_t>(i);
  }
  return r;
}

class WazaStepTest : public MekaWorldTest {
 protected:
  void SetUp() override {
    MekaWorldTest::SetUp();
    WriteSprite(1, StepSprite());
  }
  // Model 1 with these techniques, and a standing mecha of it at (100, 200)
  // facing down the screen.
  TaskRecord* Mecha(const std::vector<WazaRecord>& techniques) {
    WriteWaza(1, techniques);
    MEKA_Type_Load(1, 0);
    TaskRecord* t = MEKA_Create(0, 0, 1, 0, 0, 100, 200, 0, 90, 0);
    EXPECT_NE(t, nullptr);
    return t;
  }
  // The slots a technique passes through, one per frame, until it ends.
  static std::vector<int32_t> Slots(TaskRecord* t, int32_t frames = 100) {
    std::vector<int32_t> seen{t->technique->current_slot};
    for (int32_t i = 0; i < frames && t->technique->technique; ++i) {
      if (WAZA_Tick(t)) break;
      if (t->technique->current_slot != seen.back()) seen.push_back(t->technique->current_slot);
    }
    return seen;
  }
};

using Slots_ = std::vector<int32_t>;

TEST_F(WazaStepTest, SlotsFlowThroughLoopsEndSlotsAndFallbacks) {
  WazaRecord looped = Chain(6);
  looped.loops[0][0] = 4;
  looped.loops[0][1] = 2;
  looped.loops[0][2] = 3;
  WazaRecord ended = looped;
  ended.steps[4].branches[12 - 10] = 5;
  WazaRecord fallback = Chain(4);
  fallback.steps[0].branches[12 - 10] = 40;  // out of 0-31
  fallback.steps[0].branches[11 - 10] = 3;
  TaskRecord* t = Mecha({looped, ended, fallback});
  struct Case {
    const char* what;
    int32_t technique;
    Slots_ slots;
  } cases[] = {
      {"loop triple (4, 2, 3)", 0, {0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 5}},
      {"end slot 5 wins over the loops", 1, {0, 1, 2, 3, 4, 5}},
      {"an out-of-range slot falls back to byte 11", 2, {0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(WAZA_Start(t, c.technique), 1);
    EXPECT_EQ(Slots(t), c.slots);
    EXPECT_EQ(t->technique->technique, nullptr);
    EXPECT_EQ(MEKA_Actor(t)->technique_running, 0);
  }
}

// A trail step whose entry starts on the flame animation lights one flame
// at each such step, not once a technique.
TEST_F(WazaStepTest, EveryFlameStepOfATrailLightsAFlame) {
  WazaRecord r = Chain(3);
  for (WazaStep& s : r.steps) {
    s.flags = 2;
    s.entries[0].animation = 36;
  }
  TaskRecord* t = Mecha({r});
  const int32_t effect_set = EffectSpriteSet;
  EffectSpriteSet = MEKA_Actor(t)->sprite_set;
  const auto flames = [] {
    int32_t n = 0;
    for (int32_t i = 0; i < TASK_MAX; ++i) {
      TaskRecord* e = TASK_Get(i);
      if (e && e->live && e->category == TASK_CAT_EFFECT && EFT_State(e)->type == 33) ++n;
    }
    return n;
  };
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(flames(), 1);
  EXPECT_EQ(Slots(t), (Slots_{0, 1, 2}));
  EXPECT_EQ(flames(), 3);
  EffectSpriteSet = effect_set;
}

TEST_F(WazaStepTest, TechniquesThatCannotRunEndAtOnce) {
  WazaRecord empty = Chain(1);
  empty.slots[0] = WAZA_SLOT_EMPTY;
  // Step 0 has no entries and its end slot leads back to slot 0.
  WazaRecord cycle = Chain(1);
  cycle.steps[0].entries.clear();
  cycle.steps[0].branches[12 - 10] = 0;
  TaskRecord* t = Mecha({empty, cycle, Chain(1, 50)});
  for (int32_t technique : {0, 1, 3, 1000, -1, -999}) {
    SCOPED_TRACE(technique);
    EXPECT_EQ(WAZA_Start(t, technique), 0);
    EXPECT_EQ(t->technique->technique, nullptr);
    EXPECT_EQ(MEKA_Actor(t)->technique_running, 0);
  }
  // A refused index leaves a running technique alone.
  ASSERT_EQ(WAZA_Start(t, 2), 1);
  EXPECT_EQ(WAZA_Start(t, -999), 0);
  EXPECT_EQ(t->technique->technique_index, 2);
}

TEST_F(WazaStepTest, EntryTimingSpreadsScalesOrCopiesTheStepTimes) {
  struct Case {
    const char* what;
    uint8_t end_kind;
    int16_t duration, animation;
    std::vector<int16_t> times;
    bool loops;
  } cases[] = {
      {"kind 0 spreads 10 frames by the step times", 0, 10, 60, {1, 3, 5}, false},
      {"kind 0 on one step", 0, 10, 61, {10}, false},
      {"kind 1 at 100% copies the step times", 1, 100, 60, {0, 1, 2}, false},
      {"kind 1 at 50%", 1, 50, 60, {0, 1, 1}, false},
      {"kind 1 at 200%", 1, 200, 60, {2, 4, 6}, false},
      {"kind 2 copies and loops", 2, 7, 60, {0, 1, 2}, true},
      {"kind 4 copies and loops", 4, 7, 60, {0, 1, 2}, true},
  };
  std::vector<WazaRecord> records;
  for (const Case& c : cases) {
    WazaRecord r = Chain(1);
    WazaStepEntry& e = r.steps[0].entries[0];
    e.end_kind = c.end_kind;
    e.duration[0] = e.duration[1] = c.duration;
    e.animation = c.animation;
    e.flags = 0;
    records.push_back(r);
  }
  TaskRecord* t = Mecha(records);
  const SpriteInstance* sp = SPR_Get(t->sprite->instance);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    t->technique->emitter[0] = 1;
    ASSERT_EQ(WAZA_Start(t, static_cast<int32_t>(i)), 1);
    for (size_t k = 0; k < c.times.size(); ++k)
      EXPECT_EQ(t->technique->frame_times[k], c.times[k]) << k;
    EXPECT_EQ(sp->timer, c.times[0]);
    EXPECT_EQ(sp->loop != 0, c.loops);
    if (c.end_kind == 2) {
      EXPECT_EQ(t->technique->entry_countdown, 7);
    }
  }
  // Kind 4 runs while the emitter has volleys left.
  EXPECT_EQ(WAZA_Tick(t), 0);
  t->technique->emitter[0] = 0;
  EXPECT_EQ(WAZA_Tick(t), 1);
}

TEST_F(WazaStepTest, LongAnimationsKeepTheirFirst128FrameTimes) {
  WazaRecord r = Chain(1);
  WazaStepEntry& e = r.steps[0].entries[0];
  e.end_kind = 1;
  e.duration[0] = e.duration[1] = 300;
  e.animation = 63;
  TaskRecord* t = Mecha({r});
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(t->technique->frame_times[0], 6);
  EXPECT_EQ(t->technique->frame_times[127], 6);
}

TEST_F(WazaStepTest, EndKind3GoesOnAtOnceOnTheGroundAndWaitsForTheLandingInTheAir) {
  WazaRecord r = Chain(2, 30);
  r.steps[0].entries[0].end_kind = 3;
  TaskRecord* t = Mecha({r});
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(t->technique->current_slot, 1);
  WAZA_Stop(t);
  TASK_Pos_Init(t->motion, 100, 200, 40);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(t->technique->current_slot, 0);
  EXPECT_EQ(WAZA_Tick(t), 0);
  EXPECT_EQ(t->technique->current_slot, 0);
  TASK_Pos_Init(t->motion, 100, 200, 0);
  EXPECT_EQ(WAZA_Tick(t), 0);
  EXPECT_EQ(t->technique->current_slot, 1);
}

TEST_F(WazaStepTest, TheFirstBranchConditionThatHoldsWins) {
  // Each case makes its condition and every later one hold.
  enum { kAction, kLand, kCharHits, kWeaponHits, kNear, kFar, kOrigin, kPending, kCount };
  const int32_t bytes[kCount] = {25, 15, 17, 18, 19, 20, 21, -1};
  WazaRecord r = Chain(1, 100);
  WazaStep& s = r.steps[0];
  s.hit.char_hits = 3;
  s.hit.weapon_hits = 3;
  s.conditions[(30 - 26) / 2] = 1;
  s.conditions[(32 - 26) / 2] = 1;
  s.conditions[(34 - 26) / 2] = 1000;
  s.conditions[(36 - 26) / 2] = 10;
  TaskRecord* t = Mecha({r});
  for (int32_t first = 0; first < kCount; ++first) {
    SCOPED_TRACE(first);
    WazaRecord* record = WAZA_Get(1, 0);
    record->action_counter = first == kAction ? 1 : 0;
    for (int32_t k = 0; k < kCount - 1; ++k) {
      record->steps[0].branches[bytes[k] - 10] =
          static_cast<int8_t>(k >= first ? 10 + k : WAZA_BRANCH_UNUSED);
    }
    ASSERT_EQ(WAZA_Start(t, 0), 1);
    WazaState* w = t->technique;
    w->landed = 1;
    w->char_hits_left = 2;
    w->weapon_hits_left = 2;
    w->targets[WAZA_TARGET_MOVE].x = 200;  // 100 pixels away
    w->targets[WAZA_TARGET_MOVE].y = 200;
    w->targets[WAZA_TARGET_ORIGIN].object = nullptr;
    w->pending_slot = 10 + kPending;
    EXPECT_EQ(WAZA_Branch_Check(t), 10 + first);
  }
}

TEST_F(WazaStepTest, ASuperStepCountsTheWorldStopOnceAndEndsIt) {
  WazaRecord r = Chain(2, 2);
  r.group = WAZA_GROUP_SUPER;
  r.steps[0].flags = 0x20;
  TaskRecord* t = Mecha({r, r});
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(SuperWazaCount, 1);
  EXPECT_EQ(MEKA_Actor(t)->super_used, 1);
  EXPECT_EQ(WAZA_Anim_In_Stop(t), 1);  // the super user animates through the freeze
  EXPECT_EQ(Slots(t), (Slots_{0, 1}));
  EXPECT_EQ(SuperWazaCount, 0);
  EXPECT_EQ(WAZA_Anim_In_Stop(t), 0);

  // Stopped from outside during its super step.
  ASSERT_EQ(WAZA_Start(t, 1), 1);
  EXPECT_EQ(SuperWazaCount, 1);
  WAZA_Stop(t);
  EXPECT_EQ(SuperWazaCount, 0);

  // A count that goes below 0 is reported and kept.
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  SuperWazaCount = 0;
  host::headless::ClearRecords();
  for (int32_t i = 0; i < 5 && t->technique->current_slot == 0; ++i) WAZA_Tick(t);
  EXPECT_EQ(SuperWazaCount, -1);
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  // "超技カウンタがマイナスなったよ！？"
  EXPECT_NE(host::headless::MessageBoxes()[0].text_sjis.find(
                "\x92\xb4\x8b\x5a\x83\x4a\x83\x45\x83\x93\x83\x5e\x82\xaa\x83\x7d\x83\x43\x83\x69"
                "\x83\x58\x82\xc8\x82\xc1\x82\xbd\x82\xe6\x81\x49\x81\x48"),
            std::string::npos);
}

TEST_F(WazaStepTest, AnEntryStartDrawsItsDurationThenTheVoiceRoll) {
  WazaRecord r = Chain(1);
  r.steps[0].entries[0].duration[0] = 3;
  r.steps[0].entries[0].duration[1] = 9;
  r.steps[0].entries.push_back(r.steps[0].entries[0]);
  TaskRecord* t = Mecha({r});
  // The entry draws its duration, its scale and the voice roll; then come
  // the default step's calculators: speed target and step, the jump's
  // vertical speed, start, target, step and floor, the heading's offset
  // and step, the facing's offset and step.
  GameSrand(5);
  const int32_t duration = GameRandRange(3, 9);
  for (int32_t i = 0; i < 3; ++i) GameRand();  // the scale's start, target and step
  GameRand();                                  // the voice roll
  for (int32_t i = 0; i < 11; ++i) GameRand();
  const uint32_t after_start = GameRandState();
  const int32_t second = GameRandRange(3, 9);
  for (int32_t i = 0; i < 4; ++i) GameRand();
  const uint32_t after_second = GameRandState();

  GameSrand(5);
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(t->technique->entry_countdown, duration);
  EXPECT_EQ(GameRandState(), after_start);
  t->technique->entry_countdown = 0;
  WAZA_Tick(t);
  EXPECT_EQ(t->technique->current_entry, 1);
  EXPECT_EQ(t->technique->entry_countdown, second);
  EXPECT_EQ(GameRandState(), after_second);
}

TEST_F(WazaStepTest, EntryValuesFromDataAreCheckedBeforeUse) {
  struct Case {
    int32_t index, mode;
  } cases[] = {{0, 0},          {1, DM_MIRROR_X},    {3, DM_HALF}, {5, DM_ADD_HALF}, {7, DM_SUB},
               {10, DM_DITHER}, {14, DM_BRIGHTNESS}, {15, 0},      {-1, 0},          {300, 0}};
  for (const Case& c : cases) EXPECT_EQ(WAZA_Draw_Mode(c.index), c.mode) << c.index;

  WazaRecord r = Chain(1, 5);
  WazaStepEntry& e = r.steps[0].entries[0];
  e.draw_mode = 99;
  e.level1 = 77;
  e.se = 500;
  e.se_stop = 181;
  e.voice_kind = 40;
  e.voice_chance = 100;
  TaskRecord* t = Mecha({r});
  ASSERT_EQ(WAZA_Start(t, 0), 1);
  const SpriteInstance* sp = SPR_Get(t->sprite->instance);
  EXPECT_EQ(sp->draw_mode, 0);
  EXPECT_EQ(sp->level1, 77);
  EXPECT_EQ(t->technique->saved_level1, 77);
}

TEST_F(WazaStepTest, EquippingATechniqueLoadsTheImagesItsEntriesShow) {
  WazaRecord r = Chain(1);
  r.steps[0].entries[0].animation = 61;  // image 3
  TaskRecord* t = Mecha({r});
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(ImageRefs("Img03"), 0);
  WAZA_Res_Load(1, 0);
  EXPECT_EQ(ImageRefs("Img03"), 1);
  WAZA_Res_Load(1, -1);
  EXPECT_EQ(ImageRefs("Img03"), 2);
  WAZA_Res_Free(1, -1);
  WAZA_Res_Free(1, 0);
  EXPECT_EQ(ImageRefs("Img03"), 0);
  WAZA_Res_Load(1, 7);  // no such technique
  EXPECT_EQ(ImageRefs("Img03"), 0);
}

// The mecha stands, then runs a technique: step 0 moves it right at 4
// pixels a frame through two entries (3 and 2 frames), step 1 brakes to a
// stop at 2 pixels a frame less each frame (one entry of 3 frames).
TEST_F(WazaStepTest, AMechaFromItsFilesStandsThenRunsATechniqueFrameByFrame) {
  WazaRecord r = Chain(2);
  WazaStep& run = r.steps[0];
  run.speed.start[0] = run.speed.start[1] = 4;
  run.speed.target[0] = run.speed.target[1] = 4;
  run.speed.speed_class = 0;
  run.move_direction.start[0] = run.move_direction.start[1] = 0;
  run.entries = {TimedEntry(2, 60), TimedEntry(1, 61)};
  WazaStep& brake = r.steps[1];
  brake.speed.start[0] = WAZA_KEEP;
  brake.speed.target[0] = brake.speed.target[1] = 0;
  brake.speed.step[0] = brake.speed.step[1] = 512;
  brake.speed.speed_class = 0;
  brake.entries = {TimedEntry(2, 62)};
  TaskRecord* t = Mecha({r});
  // Body boxes from the frame: height above the origin from box 4.
  EXPECT_EQ(WAZA_Body_Height(t), 40);
  EXPECT_EQ(t->technique->body_extents[1], 8);
  EXPECT_EQ(t->sprite->body[0].width, 12);
  for (int32_t i = 0; i < 3; ++i) Frame(t);
  EXPECT_EQ(t->motion->x, 100);
  EXPECT_EQ(t->motion->y, 200);
  EXPECT_EQ(t->motion->z, 0);
  EXPECT_EQ(t->motion->speed, 0);

  ASSERT_EQ(WAZA_Start(t, 0), 1);
  EXPECT_EQ(MEKA_Actor(t)->technique_running, 1);
  // The table cosine of 0 degrees is 65535/65536: 4 pixels a frame move
  // the 16.16 position by a hair less, and the whole pixel shows 3 after
  // the first frame.
  struct Row {
    int32_t x, speed, slot, entry;
  } rows[] = {
      {103, 4, 0, 0}, {107, 4, 0, 0}, {111, 4, 0, 1}, {115, 4, 0, 1},
      {117, 2, 1, 0}, {117, 0, 1, 0}, {117, 0, 1, 0},
  };
  int32_t frame = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(++frame);
    Frame(t);
    EXPECT_EQ(t->motion->x, row.x);
    EXPECT_EQ(t->motion->y, 200);
    EXPECT_EQ(t->motion->speed, row.speed);
    EXPECT_EQ(t->technique->current_slot, row.slot);
    EXPECT_EQ(t->technique->current_entry, row.entry);
  }
  Frame(t);
  EXPECT_EQ(t->technique->technique, nullptr);
  EXPECT_EQ(MEKA_Actor(t)->technique_running, 0);
  EXPECT_EQ(t->motion->layers[WAZA_LAYER]->active, 0);
}

// A bullet-like object plays its entries' animations itself: a kind-0
// entry of 6 frames on the 3-step animation ends when the animation does.
TEST_F(WazaStepTest, AnEntryOfKind0EndsWithItsAnimation) {
  WazaRecord r = Chain(1);
  WazaStepEntry& e = r.steps[0].entries[0];
  e.end_kind = 0;
  e.flags = 0;
  e.duration[0] = e.duration[1] = 12;  // 2, 4, 6 by the step times 0, 1, 2
  r.steps[0].entries.push_back(TimedEntry(5, 61));
  MEKA_Type_Load(1, 0);
  TaskRecord* b = TASK_Create(TASK_CAT_TAMA, TASK_GROUP_BATTLE, 0);
  TASK_Pos_Init(TASK_Motion_Create(b), 10, 10, 0);
  for (int32_t layer = 0; layer < VEC_LAYER_COUNT; ++layer) VEC_Alloc(b, layer);
  WazaState* w = TASK_Waza_Create(b);
  w->object_kind = 1;
  TaskSprite* sprite = TASK_Spr_Create(b);
  sprite->instance = SPR_Find_Free();
  ASSERT_EQ(
      SPR_Create_Frame(sprite->instance, b->tNo, 128, 10, 10, MEKA_Battle_Data(1)->sprite_set, 0),
      1);
  w->technique = &r;
  w->technique_index = 0;
  ASSERT_EQ(WAZA_Slot_Start(b, 0), 1);
  EXPECT_EQ(SPR_Get(sprite->instance)->sequence, 60);
  EXPECT_EQ(w->frame_times[0], 2);
  EXPECT_EQ(w->frame_times[2], 6);
  int32_t frames = 0;
  while (w->current_entry == 0 && frames < 40) {
    Frame(b);
    ++frames;
  }
  // 3 + 5 + 7 frames shown, and the entry changes on the frame after.
  EXPECT_EQ(frames, 16);
  EXPECT_EQ(SPR_Get(sprite->instance)->sequence, 61);
  w->technique = nullptr;
}

}  // namespace
