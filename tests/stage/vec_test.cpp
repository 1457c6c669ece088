/*
 * Follows a motion through the stages of the movement code on one task and its TaskMotion: slots
 * are taken, their components step toward goals, the slots are combined into one motion, and that
 * motion moves the position and its sprite. Components hold headings and speeds in 1/256 units,
 * while the combined motion holds whole degrees and pixels, so numbers change scale between
 * VEC_Set and the checks on motion_. The combine tests run no VEC_Update, so they see just what
 * they stored.
 */
#include "stage/vec.h"

#include <gtest/gtest.h>

#include <vector>

#include "stage/sprite_draw.h"
#include "stage/stage_fixture.h"
#include "stage/task.h"

namespace {

class VecTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    // VecHooks is a global and SpeedClasses puts a function in it; emptying it on both sides of a
    // test keeps that function out of the next one.
    VecHooks = VecHookTable{};
    task_ = TASK_Create(TASK_CAT_EFFECT, TASK_GROUP_BATTLE, 0);
    motion_ = TASK_Motion_Create(task_);
  }
  void TearDown() override {
    VecHooks = VecHookTable{};
    StageTest::TearDown();
  }
  // A slot taken as a layer, with its components switched on in `mode`.
  MoveVector* Layer(uint8_t mode = VEC_MODE_LINEAR) {
    // Slots are handed out from the lowest free index, so the first Layer() of a test is layer 0
    // and the second is layer 1. The 0 here is the kind, not the index.
    MoveVector* v = VEC_Alloc(task_, 0);
    for (MoveComponent& c : v->comp) c.mode = mode;
    v->active = 1;
    return v;
  }
  TaskRecord* task_ = nullptr;
  TaskMotion* motion_ = nullptr;
};

// A component that reaches its goal, target plus offset, is held there: from 100 toward 0 + 10 by
// 40 it goes 60, 20 and then 10, not -20. Repeated last values check that further updates leave it
// alone.
TEST_F(VecTest, ComponentsStepTowardTheirGoals) {
  struct Case {
    const char* name;
    int32_t component;
    uint8_t mode;
    int32_t start, target, offset, step;
    std::vector<int32_t> expected;  // current after each update
  };
  // One degree in component units; 355 degrees plus 5 wraps to 0.
  const int32_t deg = 256;
  const Case cases[] = {
      {"linear 0 to 1000 by 300",
       VEC_SPEED,
       VEC_MODE_LINEAR,
       0,
       1000,
       0,
       300,
       {300, 600, 900, 1000, 1000}},
      {"linear down with an offset",
       VEC_VERTICAL,
       VEC_MODE_LINEAR,
       100,
       0,
       10,
       40,
       {60, 20, 10, 10}},
      {"step 0 jumps to the goal", VEC_SPEED, VEC_MODE_LINEAR, 5, 70, 3, 0, {73, 73}},
      {"shortest turn from 350 to 10 through 0",
       VEC_HEADING,
       VEC_MODE_SHORTEST,
       350 * deg,
       10 * deg,
       0,
       5 * deg,
       {355 * deg, 0, 5 * deg, 10 * deg, 10 * deg}},
      {"shortest turn from 10 to 350 backwards",
       VEC_FACING,
       VEC_MODE_SHORTEST,
       10 * deg,
       350 * deg,
       0,
       7 * deg,
       {3 * deg, 356 * deg, 350 * deg, 350 * deg}},
      // Less than one degree reads as 0 degrees ahead, so the step turns back
      // and forth around a goal it cannot land on.
      {"a goal less than a degree ahead first steps the other way",
       VEC_HEADING,
       VEC_MODE_SHORTEST,
       0,
       128,
       0,
       deg,
       {359 * deg, 0, 359 * deg}},
      {"mode 1 angle keeps the sign of its ramp",
       VEC_HEADING,
       VEC_MODE_LINEAR,
       20 * deg,
       10 * deg,
       0,
       4 * deg,
       {16 * deg, 12 * deg, 10 * deg}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveVector* v = Layer(VEC_MODE_OFF);
    ASSERT_NE(v, nullptr);
    int32_t slot = static_cast<int32_t>(v - motion_->slots);
    v->comp[c.component].mode = c.mode;
    VEC_Ramp(task_, slot, c.component, c.start, c.target, c.offset, c.step);
    std::vector<int32_t> seen;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      VEC_Update(task_, slot);
      seen.push_back(v->comp[c.component].current);
    }
    EXPECT_EQ(seen, c.expected);
    // Gives the slot back, so the next case gets the same index and the cases do not use up the
    // pool.
    v->in_use = 0;
  }
}

TEST_F(VecTest, SetAndRampFillTheComponentAndRefuseBadLayers) {
  MoveVector* v = Layer();
  VEC_Set(task_, 0, VEC_SPEED, 77);
  EXPECT_EQ(v->comp[1].start, 77);
  EXPECT_EQ(v->comp[1].target, 77);
  EXPECT_EQ(v->comp[1].current, 77);
  EXPECT_EQ(v->comp[1].step, 0);
  VEC_Ramp(task_, 0, VEC_SPEED, 50, 40, 5, 3);
  EXPECT_EQ(v->comp[1].step, -3);  // the start is not below the goal 45
  // The goal is 40 + 20 = 60, now above the start, so the given -3 turns into +3: the direction
  // comes from start and goal, only the size from the argument.
  VEC_Ramp(task_, 0, VEC_SPEED, 50, 40, 20, -3);
  EXPECT_EQ(v->comp[1].step, 3);

  const MoveVector before = *v;
  for (auto [layer, component] : {std::pair{-1, 0}, {6, 0}, {0, 4}, {0, -1}, {3, 0}}) {
    VEC_Set(task_, layer, component, 5);  // layer 3 was never taken
    VEC_Ramp(task_, layer, component, 1, 2, 3, 4);
  }
  EXPECT_EQ(v->comp[1].current, before.comp[1].current);
  EXPECT_EQ(v->comp[0].current, before.comp[0].current);
  // Valid slots are 0 to 11; these calls have only to return.
  VEC_Update(task_, 12);
  VEC_Update(task_, -1);
  VEC_Update(task_, 13);
}

TEST_F(VecTest, TwelveSlotsThenNullAndAFreedSlotIsReused) {
  std::vector<MoveVector*> slots;
  for (int32_t i = 0; i < VEC_SLOT_COUNT; ++i) {
    MoveVector* v = VEC_Alloc(task_, i);
    ASSERT_EQ(v, &motion_->slots[i]);
    EXPECT_EQ(v->kind, i);
    if (i < VEC_LAYER_COUNT) {
      EXPECT_EQ(motion_->layers[i], v);
    }
    slots.push_back(v);
  }
  EXPECT_EQ(VEC_Alloc(task_, 0), nullptr);
  // "ERROR!!!! : ベクトルデータがオーバーした"
  EXPECT_TRUE(stage_test::TraceContains(
      "ERROR!!!! : \x83\x78\x83\x4e\x83\x67\x83\x8b\x83\x66\x81\x5b\x83\x5e\x82\xaa\x83\x49\x81\x5b"
      "\x83\x6f\x81\x5b\x82\xb5\x82\xbd"));

  // A mode-3 component arriving frees its slot.
  MoveVector* v = slots[4];
  v->comp[VEC_SPEED].mode = VEC_MODE_FREE;
  // By 6 from 0 to 10: the first update reaches 6 and keeps the slot, the second arrives at 10 and
  // gives it up.
  VEC_Ramp(task_, 4, VEC_SPEED, 0, 10, 0, 6);
  VEC_Update(task_, 4);
  EXPECT_EQ(v->in_use, 1);
  VEC_Update(task_, 4);
  EXPECT_EQ(v->in_use, 0);
  // Slot 4 is the only free one, so it comes back, now with kind 9.
  EXPECT_EQ(VEC_Alloc(task_, 9), v);
  EXPECT_EQ(v->kind, 9);
}

TEST_F(VecTest, CombineAddsTwoMotionsAsVectors) {
  MoveVector* a = Layer();
  MoveVector* b = Layer();
  VEC_Set(task_, 0, VEC_HEADING, 0);
  VEC_Set(task_, 0, VEC_SPEED, 256);
  VEC_Set(task_, 1, VEC_HEADING, 90 * 256);
  VEC_Set(task_, 1, VEC_SPEED, 256);
  a->comp[VEC_VERTICAL].mode = b->comp[VEC_VERTICAL].mode = VEC_MODE_OFF;
  VEC_Set(task_, 0, VEC_FACING, 100 * 256);
  VEC_Set(task_, 1, VEC_FACING, 200 * 256);
  motion_->speed = 7;
  // Equal motions at right angles: one pixel each at 0 and 90 degrees gives 45 degrees, and the
  // length of about 1.41 pixels is cut to 1.
  VEC_Combine(task_);
  EXPECT_EQ(motion_->heading, 45);
  EXPECT_EQ(motion_->speed, 1);  // S = 361 in 1/256 pixel
  EXPECT_EQ(motion_->prev_speed, 7);
  EXPECT_EQ(motion_->facing, 150);
}

TEST_F(VecTest, CombineTakesTheFirstSlotAloneAndLeavesUnsetValues) {
  MoveVector* a = Layer();
  VEC_Set(task_, 0, VEC_HEADING, 300 * 256);
  VEC_Set(task_, 0, VEC_SPEED, 3 * 256);
  VEC_Set(task_, 0, VEC_VERTICAL, -40);
  a->comp[VEC_FACING].mode = VEC_MODE_OFF;
  motion_->facing = 123;
  VEC_Combine(task_);
  EXPECT_EQ(motion_->heading, 300);
  EXPECT_EQ(motion_->speed, 3);
  // Vertical is taken over unscaled, while heading and speed are divided by 256.
  EXPECT_EQ(motion_->vertical, -40);
  EXPECT_EQ(motion_->facing, 123);

  // A second slot whose speed is 0 leaves the motion; one with a speed
  // while the first has none takes over heading and speed.
  MoveVector* b = Layer();
  VEC_Set(task_, 1, VEC_HEADING, 10 * 256);
  VEC_Set(task_, 1, VEC_SPEED, 0);
  VEC_Set(task_, 1, VEC_VERTICAL, -20);
  b->comp[VEC_FACING].mode = VEC_MODE_OFF;
  VEC_Combine(task_);
  EXPECT_EQ(motion_->heading, 300);
  EXPECT_EQ(motion_->speed, 3);
  // Vertical is averaged over both slots, though only one gives the speed: (-40 + -20) / 2 = -30.
  EXPECT_EQ(motion_->vertical, -30);
  VEC_Set(task_, 0, VEC_SPEED, 0);
  VEC_Set(task_, 1, VEC_SPEED, 2 * 256);
  VEC_Combine(task_);
  EXPECT_EQ(motion_->heading, 10);
  EXPECT_EQ(motion_->speed, 2);

  // With no slot counted the speed becomes 0 and the rest stays.
  a->active = b->active = 0;
  VEC_Combine(task_);
  EXPECT_EQ(motion_->speed, 0);
  EXPECT_EQ(motion_->prev_speed, 2);
  EXPECT_EQ(motion_->heading, 10);
}

TEST_F(VecTest, SlotWithACountdownCountsThatManyTimes) {
  MoveVector* v = Layer();
  VEC_Set(task_, 0, VEC_HEADING, 0);
  VEC_Set(task_, 0, VEC_SPEED, 512);
  // Combines use up the countdown, not updates: three of them see 512 / 256 = 2 pixels, then the
  // slot drops out and the speed is 0.
  v->countdown = 3;
  std::vector<int32_t> speeds;
  for (int32_t i = 0; i < 5; ++i) {
    VEC_Combine(task_);
    speeds.push_back(motion_->speed);
  }
  EXPECT_EQ(speeds, (std::vector<int32_t>{2, 2, 2, 0, 0}));
  EXPECT_EQ(v->countdown, -999);
}

TEST_F(VecTest, SpeedClasses) {
  struct Case {
    int32_t value, speed_class, expected;
  };
  // Fractions round down, not toward zero: 90 percent of -25 is -22.5 and gives -23, half of -7
  // gives -4, and an eighth of 100 gives 12. Classes outside 0 to 9 give -999.
  const Case cases[] = {
      {-25, 1, -23}, {100, 0, 100}, {100, 1, 90}, {100, 2, 75},    {-100, 2, -75},
      {100, 3, 50},  {-7, 3, -4},   {100, 4, 25}, {100, 5, 12},    {100, 6, 200},
      {100, 7, 150}, {100, 8, 125}, {100, 9, 0},  {100, 10, -999}, {100, -1, -999},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VEC_Speed_Class(c.value, c.speed_class), c.expected)
        << c.value << " class " << c.speed_class;
  }
  // A scripted battle turns the classes off.
  VecHooks.speed_classes_off = [] { return int32_t{1}; };
  // The hook overrides the range check too: classes 10 and -1 now return the value, not -999.
  for (const Case& c : cases) EXPECT_EQ(VEC_Speed_Class(c.value, c.speed_class), c.value);
}

TEST_F(VecTest, MoveAdvancesByHeadingAndSpeedAndPlacesTheSprite) {
  TASK_Pos_Init(motion_, 10, 20, 3);
  EXPECT_EQ(motion_->fix_x, 10 << 16);
  EXPECT_EQ(motion_->copy_z, 3);
  TaskSprite* sprite = TASK_Spr_Create(task_);
  sprite->instance = SPR_Find_Free();
  SPR_Create_Func(sprite->instance, task_->tNo, 10, nullptr);
  motion_->heading = 90;
  motion_->speed = 4;
  // The step is 4 * 65535 / 65536, a little under 4, so y goes from 20 to just under 24 and its
  // whole part is 23.
  VEC_Move(task_);
  EXPECT_EQ(motion_->x, 10);
  EXPECT_EQ(motion_->y, 23);  // sin 90 is 65535 / 65536
  EXPECT_EQ(motion_->z, 3);
  EXPECT_EQ(SPR_Get(sprite->instance)->y, 23);

  // The sprite takes the low 16 bits of the position, sign-extended.
  TASK_Pos_Init(motion_, 0x12345, -70000, 0);
  motion_->speed = 0;
  VEC_Move(task_);
  EXPECT_EQ(SPR_Get(sprite->instance)->x, 0x2345);
  // The low half of -70000 is 61072, which read as a signed 16-bit number is -4464.
  EXPECT_EQ(SPR_Get(sprite->instance)->y, static_cast<int16_t>(-70000));
}

TEST_F(VecTest, HeadingLimitKeepsWithinTheTurnAcrossTheWrap) {
  struct Case {
    int32_t a, h, r, expected;
  };
  const Case cases[] = {
      {100, 90, 20, 100},                       // inside
      {130, 90, 20, 110},                       // beyond on the positive side
      {40, 90, 20, 70},                         // beyond on the negative side
      {5, 350, 20, 5},                          // inside across 0
      {20, 350, 20, 10},                        // clamped across 0
      {300, 350, 20, 330}, {350, 10, 15, 355},  // clamped below 0, wrapped
      {110, 90, 20, 110},                       // on the edge counts as outside: stays on the edge
      {270, 90, 10, 80},                        // opposite: the negative side
  };
  // The distance is measured the short way round: 20 is 30 degrees ahead of 350, more than the 20
  // allowed, so the result is 350 + 20 - 360 = 10.
  for (const Case& c : cases) {
    EXPECT_EQ(VEC_Limit_Heading(c.a, c.h, c.r), c.expected)
        << c.a << " around " << c.h << " within " << c.r;
  }
}

}  // namespace
