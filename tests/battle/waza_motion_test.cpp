/*
 * Checks how a technique moves its object: height under gravity, path codes that resolve to a
 * target point, the choice of a sprite box, the calculators that draw a step's values, the turn
 * brake and the heading search round walls. The tests edit step 0 of one shared record, point an
 * object at it and call the motion functions directly, without a task pass. Results land in the
 * object's technique state, its motion record and the components of its motion layers. Ranges come
 * from the game's random stream, so some tests seed it and compare its state to prove which draws
 * were made.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "battle/waza_motion.h"
#include "host/files.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/random.h"
#include "stage/map.h"
#include "stage/map_fixture.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

using battle_test::MekaWorldTest;

// Holds the one technique record that the objects of a test run. An edit made through Step() is
// seen by each object already running it, so a flag set for one object has to be cleared before
// the next.
class WazaMotionTest : public MekaWorldTest {
 protected:
  void SetUp() override {
    MekaWorldTest::SetUp();
    WAZA_Record_Init(&record_);
    record_.steps[0].entries[0].duration[0] = 10;
  }
  void TearDown() override {
    Map_Free();
    MekaWorldTest::TearDown();
  }
  // A bullet-like object with a technique state and six motion layers.
  static TaskRecord* Object(int32_t x, int32_t y, int32_t z) {
    TaskRecord* t = TASK_Create(TASK_CAT_TAMA, TASK_GROUP_BATTLE, 0);
    TASK_Pos_Init(TASK_Motion_Create(t), x, y, z);
    TASK_Waza_Create(t);
    // The tests go through the layer pointers without a check, so the layers have to exist before
    // an object is handed out.
    for (int32_t layer = 0; layer < VEC_LAYER_COUNT; ++layer) VEC_Alloc(t, layer);
    return t;
  }
  // Moves the object on the map and passes its present height back in, so only x and y change.
  static void Place(TaskRecord* t, int32_t x, int32_t y) {
    TASK_Pos_Init(t->motion, x, y, t->motion->z);
  }
  // The object runs step 0 of the fixture's technique.
  void Running(TaskRecord* t) {
    // The state holds a pointer to the fixture's record, so edits made through Step() after this
    // call still reach the object.
    t->technique->technique = &record_;
    t->technique->current_step = 0;
  }
  WazaStep& Step() { return record_.steps[0]; }
  // Returns a reference into the technique's own layer, so a test can preset a component before a
  // call and read it afterwards.
  static MoveComponent& Layer3(TaskRecord* t, int32_t component) {
    return t->motion->layers[WAZA_LAYER]->comp[component];
  }

  WazaRecord record_;
};

// ---------------------------------------------------------------------------
// Height

TEST_F(WazaMotionTest, FallPixelsSquareTheSpeedRoundingDown) {
  // Speeds are in 256ths: the speed is rounded down to a whole number, squared and given its sign
  // back. 767 rounds down to 2 and gives 4; -257 rounds down to -2 and gives -4. Rounding down
  // also means that the slightest downward speed, -1, already falls one pixel, while 255 upward
  // does not move.
  struct Case {
    int32_t speed, pixels;
  } cases[] = {{0, 0},
               {255, 0},
               {256, 1},
               {767, 4},
               {1024, 16},
               {-1, -1},
               {-128, -1},
               {-256, -1},
               {-257, -4},
               {-512, -4},
               {-513, -9},
               {-2560, -100},
               // Speeds past any fall saturate instead of overflowing.
               {INT32_MAX, INT32_MAX},
               {INT32_MIN, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(WAZA_Fall_Pixels(c.speed), c.pixels) << c.speed;
}

TEST_F(WazaMotionTest, AJumpUnderGravityRisesAndFallsByTheSquaredProfile) {
  TaskRecord* t = Object(0, 0, 100);
  t->technique->vertical_speed = 1024;
  t->motion->vertical = -128;
  std::vector<int32_t> moves;
  for (int32_t i = 0; i < 14; ++i) {
    const int32_t before = t->motion->z;
    WAZA_Vertical_Step(t);
    moves.push_back(t->motion->z - before);
  }
  // Gravity acts before the move: 1024 - 128 = 896 rounds down to 3, so the first frame rises 9
  // pixels, and the 16 of the full starting speed is never seen. Speeds 128 and 0 give the two
  // still frames. Rise and fall are 28 pixels each, so the object ends at height 100 again.
  EXPECT_EQ(moves, (std::vector<int32_t>{9, 9, 4, 4, 1, 1, 0, 0, -1, -1, -4, -4, -9, -9}));
}

TEST_F(WazaMotionTest, FallsAreLimitedOnlyDuringATechniqueWithoutTheNoLimitFlag) {
  struct Case {
    const char* what;
    bool technique;
    uint8_t jump_flags;
    int32_t fall;
  } cases[] = {
      {"no technique", false, 0, -400},
      {"technique", true, 0, -48},
      {"technique without a fall limit", true, 0x10, -400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // From 1000 even the unlimited fall of 400 stays far above the floor, so a landing cannot hide
    // the difference between the cases.
    TaskRecord* t = Object(0, 0, 1000);
    if (c.technique) Running(t);
    Step().jump.flags = c.jump_flags;
    // 20 squared is 400 pixels in one frame; a running technique without flag 0x10 cuts that to
    // 48.
    t->technique->vertical_speed = -20 * 256;
    // With no gravity the speed set above is used as it stands.
    t->motion->vertical = 0;
    WAZA_Vertical_Step(t);
    EXPECT_EQ(t->motion->z, 1000 + c.fall);
  }
}

TEST_F(WazaMotionTest, LandingStopsAtTheFloorOrBounces) {
  TaskRecord* t = Object(0, 0, 5);
  Running(t);
  // Five squared is 25 pixels, more than the 5 that are left, so the step has to stop at the floor
  // instead of making the full move.
  t->technique->vertical_speed = -5 * 256;
  t->technique->down_value = 40;
  WAZA_Vertical_Step(t);
  EXPECT_EQ(t->motion->z, 0);
  EXPECT_EQ(t->technique->landed, 1);
  EXPECT_EQ(t->technique->down_value, 0);
  // The landing mark lasts one frame: the next step on the floor clears it.
  WAZA_Vertical_Step(t);
  EXPECT_EQ(t->technique->landed, 0);
  EXPECT_EQ(t->technique->vertical_speed, 0);

  TaskRecord* b = Object(0, 0, 5);
  Running(b);
  // Jump flag 1 turns the speed over on the floor without loss, -1280 to 1280. down_value reads
  // 100 afterwards, where the plain landing left 0.
  Step().jump.flags = 1;
  b->technique->vertical_speed = -5 * 256;
  WAZA_Vertical_Step(b);
  EXPECT_EQ(b->motion->z, 0);
  EXPECT_EQ(b->technique->vertical_speed, 5 * 256);
  EXPECT_EQ(b->technique->down_value, 100);

  TaskRecord* f = Object(0, 0, 50);
  Running(f);
  // The record is shared, so the flag set for the bouncing object has to be cleared, or this one
  // would bounce too.
  Step().jump.flags = 0;
  // The fall of 25 pixels from 50 would reach 25, below this raised floor, so the object stops at
  // 40.
  f->technique->floor_height = 40;
  f->technique->vertical_speed = -5 * 256;
  WAZA_Vertical_Step(f);
  EXPECT_EQ(f->motion->z, 40);
}

// ---------------------------------------------------------------------------
// Paths

WazaPath Path(uint8_t first, int32_t repeat1, uint8_t second, int32_t repeat2) {
  // Zeroing leaves the selector mode at 0, which chooses no box, so these paths resolve to an
  // object's own point unless a test sets a selector.
  WazaPath p{};
  p.code[0] = first;
  p.code[1] = second;
  p.repeat[0] = repeat1;
  p.repeat[1] = repeat2;
  return p;
}

TEST_F(WazaMotionTest, PathCodesWalkToTheObjectsTheyName) {
  TaskRecord* self = Object(100, 100, 0);
  TaskRecord* enemy = Object(300, 150, 20);
  TaskRecord* shot = Object(200, 120, 10);  // the enemy's bullet
  TaskRecord* child = Object(50, 60, 0);
  // A bullet's owner is found through its mecha_id, used as an index into MekaSlots: the shot
  // carries 1, so code 10 leads to the enemy in slot 1.
  MekaSlots[1] = enemy;
  shot->technique->mecha_id = 1;
  self->technique->mecha_id = 0;
  MekaSlots[0] = self;
  self->technique->targets[WAZA_TARGET_MOVE].object = shot;
  // One task serves as both parent and first child, so codes 2 and 8 reach it through different
  // links.
  self->links[0] = child;  // parent
  self->links[3] = child;  // first child
  child->links[1] = nullptr;
  struct Case {
    const char* what;
    WazaPath path;
    TaskRecord* object;
  } cases[] = {
      {"the owner of the target", Path(4, 1, 10, 0), enemy},
      {"the target", Path(4, 1, 0, 0), shot},
      {"self", Path(1, 0, 12, 0), self},
      {"parent", Path(2, 1, 0, 0), child},
      {"first child", Path(8, 1, 0, 0), child},
      {"parent of a task without one", Path(2, 2, 0, 0), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WazaTarget t{};
    t.object = self;
    // A walk that runs off the end of a chain still returns 1 and leaves a null object, as the
    // last case shows. The return value alone therefore does not say that there is an object to
    // read.
    ASSERT_EQ(WAZA_Path_Resolve(self, &c.path, &t), 1);
    EXPECT_EQ(t.object, c.object);
    if (c.object) {
      EXPECT_EQ(t.x, c.object->motion->x);
      EXPECT_EQ(t.y, c.object->motion->y);
      EXPECT_EQ(t.z, c.object->motion->z);
      // The differences are taken from self at (100, 100): the enemy at (300, 150) gives 200 and
      // 50.
      EXPECT_EQ(t.dx, c.object->motion->x - 100);
      EXPECT_EQ(t.dy, c.object->motion->y - 100);
    }
  }
}

TEST_F(WazaMotionTest, AFixedPointFollowsItsObjectAndAnInvalidCodeChangesNothing) {
  TaskRecord* self = Object(100, 100, 0);
  WazaTarget t{};
  t.dx = 30;
  t.dy = -10;
  t.dz = 5;
  // With code 11 the stored dx, dy and dz are input: they are added to the object's position on
  // each call and stay as they were, so the point moves along with the object.
  const WazaPath fixed = Path(1, 0, 11, 0);
  ASSERT_EQ(WAZA_Path_Resolve(self, &fixed, &t), 1);
  EXPECT_EQ(t.object, self);
  EXPECT_EQ(t.x, 130);
  EXPECT_EQ(t.y, 90);
  EXPECT_EQ(t.z, 5);
  Place(self, 200, 50);
  ASSERT_EQ(WAZA_Path_Resolve(self, &fixed, &t), 1);
  EXPECT_EQ(t.x, 230);
  EXPECT_EQ(t.y, 40);
  EXPECT_EQ(t.dx, 30);

  const WazaTarget before = t;
  const WazaPath invalid = Path(15, 0, 1, 0);
  EXPECT_EQ(WAZA_Path_Resolve(self, &invalid, &t), 0);
  // The bad code now follows a valid one. The whole path is refused all the same, and nothing the
  // first code found may show in the target.
  const WazaPath late = Path(1, 0, 15, 0);
  EXPECT_EQ(WAZA_Path_Resolve(self, &late, &t), 0);
  EXPECT_EQ(t.x, before.x);
  EXPECT_EQ(t.object, before.object);
}

TEST_F(WazaMotionTest, CyclicLinksAndHugeRepeatCountsEndTheWalk) {
  TaskRecord* firer = Object(0, 0, 0);
  TaskRecord* bullet = Object(10, 0, 0);
  // The bullet's next sibling leads back to its firer, and the firer's
  // next sibling to the bullet.
  bullet->links[1] = firer;
  firer->links[1] = bullet;
  WazaTarget t{};
  t.object = firer;
  // Each code asks for two billion steps round a ring of two tasks, so the walk has to be cut
  // short by a limit. The test does not fix where it stops and accepts either task.
  const WazaPath walk = Path(6, 2000000000, 6, 2000000000);
  ASSERT_EQ(WAZA_Path_Resolve(firer, &walk, &t), 1);
  EXPECT_TRUE(t.object == firer || t.object == bullet);
  // The last child that leads back to the object itself: its next sibling.
  firer->links[4] = firer;
  t.object = firer;
  const WazaPath last_child = Path(9, 1, 0, 0);
  ASSERT_EQ(WAZA_Path_Resolve(firer, &last_child, &t), 1);
  EXPECT_EQ(t.object, bullet);
}

TEST_F(WazaMotionTest, BoxSelectorModesChooseBoxesInTheirOrder) {
  auto sequence = [](uint8_t mode, uint8_t sub, uint16_t mask, int32_t n) {
    WazaPath p{};
    p.selector_mode = mode;
    p.selector_sub_mode = sub;
    p.box_mask = mask;
    WazaTarget state{};
    // -1 stands for no box chosen so far; the state is kept between calls because some modes go on
    // from the last choice.
    state.box_chosen = -1;
    std::vector<int32_t> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(WAZA_Box_Select(&p, &state));
    return out;
  };
  using V = std::vector<int32_t>;
  // Mode 0 chooses nothing whatever the mask holds. Mode 1 repeats the last choice, here still the
  // -1 it began with.
  EXPECT_EQ(sequence(0, 0, 0xFFFF, 2), (V{-1, -1}));
  EXPECT_EQ(sequence(1, 0, 0xFFFF, 2), (V{-1, -1}));
  // Mode 3 reads the mask as a box number plus one, not as bits: 5 gives box 4, 0xFF gives 254 and
  // 0 gives none.
  EXPECT_EQ(sequence(3, 0, 5, 2), (V{4, 4}));
  EXPECT_EQ(sequence(3, 0, 0xFF, 1), (V{254}));
  EXPECT_EQ(sequence(3, 0, 0, 1), (V{-1}));
  EXPECT_EQ(sequence(2, 0, 0, 1), (V{-1}));
  // Mode 2 reads the mask as bits. The search goes up from the last choice, finds 1 and then 4,
  // and past the top starts again at 1.
  EXPECT_EQ(sequence(2, 0, (1 << 1) | (1 << 4), 5), (V{1, 4, 1, 4, 1}));
  // Back and forth turns round only below 1 and above 30.
  EXPECT_EQ(sequence(2, 1, (1 << 2) | (1 << 5), 6), (V{2, 5, 5, 2, 2, 5}));
  // Sub mode 2 draws at random among the set bits, so the test only requires that no other box
  // comes up.
  GameSrand(7);
  for (int32_t box : sequence(2, 2, (1 << 3) | (1 << 9), 20)) EXPECT_TRUE(box == 3 || box == 9);

  // Mode 1 keeps the last choice.
  WazaPath p{};
  p.selector_mode = 3;
  p.box_mask = 8;
  WazaTarget state{};
  // Stores 8 - 1 = 7 in the state, which mode 1 then gives back although the mask is still 8.
  WAZA_Box_Select(&p, &state);
  p.selector_mode = 1;
  EXPECT_EQ(WAZA_Box_Select(&p, &state), 7);
}

TEST_F(WazaMotionTest, APathPointMovesOntoTheChosenSpriteBox) {
  WriteSprite(1, battle_test::MekaSprite(1, {0}, {{0, {0}}}));
  MEKA_Type_Load(1, 0);
  TaskRecord* mecha = MEKA_Create(0, 1, 1, 0, 0, 100, 100, 0, 90, 0);
  ASSERT_NE(mecha, nullptr);
  WazaPath p = Path(1, 0, 0, 0);
  p.selector_mode = 3;
  p.box_mask = 5;  // box 4: (-8, -40) to (8, 8)
  WazaTarget t{};
  ASSERT_EQ(WAZA_Path_Resolve(mecha, &p, &t), 1);
  ASSERT_EQ(WAZA_Path_Box(mecha, &p, &t, -1), 1);
  // The point takes the box's left edge, 100 - 8, and its lower edge, 100 + 8. The box is 8 -
  // (-40) = 48 high, and that becomes both z and box_height; y less z is 60, the box's upper edge.
  EXPECT_EQ(t.x, 92);
  EXPECT_EQ(t.y, 108);
  EXPECT_EQ(t.z, 48);
  EXPECT_EQ(t.box_height, 48);
  // A box past the frame's 32 leaves the point on the object.
  p.box_mask = 0xFF;
  // Resolving again puts the point back on the mecha, so the 100 below shows that box 254 did not
  // move it.
  ASSERT_EQ(WAZA_Path_Resolve(mecha, &p, &t), 1);
  ASSERT_EQ(WAZA_Path_Box(mecha, &p, &t, -1), 1);
  EXPECT_EQ(t.x, 100);
  EXPECT_EQ(t.box_height, 0);
  // Without an object there is no frame to take a box from, and the call reports failure.
  t.object = nullptr;
  EXPECT_EQ(WAZA_Path_Box(mecha, &p, &t, -1), 0);
}

// ---------------------------------------------------------------------------
// Calculators

TEST_F(WazaMotionTest, StepStartCalculatorsDrawTheirRangesInOrder) {
  TaskRecord* t = Object(0, 0, 30);
  Running(t);
  t->technique->targets[WAZA_TARGET_MOVE].x = 0;
  t->technique->targets[WAZA_TARGET_MOVE].y = 100;  // straight down: 90 degrees
  WazaStep& s = Step();
  s.speed.start[0] = 2;
  s.speed.start[1] = 6;
  s.speed.target[0] = 10;
  s.speed.target[1] = 20;
  s.speed.step[0] = 30;
  s.speed.step[1] = 40;
  s.jump.flags = 0;
  s.jump.vertical_speed[0] = 1;
  s.jump.vertical_speed[1] = 4;
  // Both ends are the same, yet the range still uses up one random number, which the replay below
  // has to count.
  s.jump.floor[0] = s.jump.floor[1] = 12;
  s.move_direction.source = 2;
  s.move_direction.flags = 1;
  s.move_direction.start[0] = 0;
  s.move_direction.start[1] = 0;
  s.move_direction.offset[0] = -5;
  s.move_direction.offset[1] = 5;
  // Steps are taken over as they stand, while starts, targets and offsets are multiplied by 256.
  s.move_direction.step[0] = s.move_direction.step[1] = 512;
  // Source 0 aims at the facing the object already has, so the 45 set below comes back as the
  // target.
  s.facing.source = 0;
  s.facing.start[0] = WAZA_KEEP;
  t->motion->facing = 45;

  // Every range is drawn, a single value too; only a start of -32768
  // (the facing here) draws nothing.
  GameSrand(99);
  // Replays the draws from the same seed. Declarators are evaluated from left to right, so the
  // start is drawn before the target; changing their order here would change the expected values.
  const int32_t start = GameRandRange(2, 6), target = GameRandRange(10, 20);
  const int32_t step = GameRandRange(30, 40), vs = GameRandRange(1, 4);
  for (int32_t i = 0; i < 5; ++i) GameRand();  // jump start, target, step, floor; heading start
  const int32_t offset = GameRandRange(-5, 5);
  for (int32_t i = 0; i < 3; ++i) GameRand();  // heading step; facing offset and step
  // The state after 13 draws. If a calculator drew once more or once less, or the calculators ran
  // in another order, the comparison or the values below would fail.
  const uint32_t after = GameRandState();
  GameSrand(99);
  WAZA_Calc_Speed(t, &s);
  WAZA_Calc_Jump(t, &s);
  WAZA_Calc_Heading(t, &s);
  WAZA_Calc_Facing(t, &s);
  EXPECT_EQ(GameRandState(), after);

  const MoveComponent& speed = Layer3(t, VEC_SPEED);
  EXPECT_EQ(speed.mode, VEC_MODE_LINEAR);
  EXPECT_EQ(speed.current, start * 256);
  EXPECT_EQ(speed.target, target * 256);
  EXPECT_EQ(speed.step, step);
  EXPECT_EQ(t->technique->vertical_speed, vs * 256);
  EXPECT_EQ(t->technique->floor_height, 42);  // 12 above the height at the start
  const MoveComponent& heading = Layer3(t, VEC_HEADING);
  EXPECT_EQ(heading.mode, VEC_MODE_SHORTEST);
  EXPECT_EQ(heading.current, 0);
  EXPECT_EQ(heading.target, 90 * 256);
  EXPECT_EQ(heading.offset, offset * 256);
  EXPECT_EQ(heading.step, 512);
  const MoveComponent& facing = Layer3(t, VEC_FACING);
  EXPECT_EQ(facing.mode, VEC_MODE_LINEAR);
  EXPECT_EQ(facing.target, 45 * 256);

  // A speed start range of -32768 keeps the speed; a target below it makes
  // the step negative; a kept vertical speed and an absolute floor.
  // Empty ranges (maximum below minimum) give the minimum and draw nothing.
  s.speed.start[0] = WAZA_KEEP;
  s.speed.target[0] = 1;
  s.speed.target[1] = 0;
  s.speed.step[0] = 30;
  s.speed.step[1] = 20;
  // Flag 4 keeps the vertical speed. Flag 2 takes the floor as an absolute height, so it becomes
  // 12 instead of 30 + 12 = 42.
  s.jump.flags = 4 | 2;
  // Flag 0x10 makes the offset one of the two ends of its range, -5 or 5, with nothing in between.
  // Flag 1 is now clear, which is why the mode checked below is linear.
  s.move_direction.flags = 0x10;
  // Only the speed calculator is held to drawing nothing; the jump and heading calls that follow
  // still have proper ranges.
  const uint32_t before_speed = GameRandState();
  WAZA_Calc_Speed(t, &s);
  EXPECT_EQ(GameRandState(), before_speed);
  EXPECT_EQ(Layer3(t, VEC_SPEED).target, 256);
  // The kept speed is at least 2 * 256, above the new target of 256, so the step of 30 is turned
  // to -30.
  EXPECT_EQ(Layer3(t, VEC_SPEED).step, -30);
  WAZA_Calc_Jump(t, &s);
  WAZA_Calc_Heading(t, &s);
  EXPECT_EQ(Layer3(t, VEC_SPEED).current, start * 256);
  EXPECT_LT(Layer3(t, VEC_SPEED).step, 0);
  EXPECT_EQ(t->technique->vertical_speed, vs * 256);
  EXPECT_EQ(t->technique->floor_height, 12);
  EXPECT_TRUE(Layer3(t, VEC_HEADING).offset == -5 * 256 ||
              Layer3(t, VEC_HEADING).offset == 5 * 256);
  EXPECT_EQ(Layer3(t, VEC_HEADING).mode, VEC_MODE_LINEAR);
}

// A range whose minimum is -32768 keeps the value it would set, for every
// range of the step and of the entry's scale; a kept step size still
// points toward its target.
TEST_F(WazaMotionTest, AMinimumOfMinus32768KeepsEveryValueItWouldSet) {
  TaskRecord* t = Object(0, 0, 30);
  Running(t);
  WazaStep& s = Step();
  for (int16_t* range : {s.speed.start, s.speed.target, s.speed.step, s.jump.start, s.jump.target,
                         s.jump.step, s.jump.floor, s.move_direction.start, s.move_direction.offset,
                         s.facing.start, s.facing.offset}) {
    range[0] = WAZA_KEEP;
    // With 100 as its maximum the range would be a proper one, so a calculator that missed the
    // marker would draw and change the random state.
    range[1] = 100;
  }
  s.move_direction.step[0] = s.facing.step[0] = WAZA_KEEP;
  s.move_direction.source = 0;
  s.facing.source = 3;
  s.jump.flags = 4;  // the vertical speed is kept by its flag
  MoveComponent& speed = Layer3(t, VEC_SPEED);
  speed.start = speed.current = 5 * 256;
  speed.target = 9 * 256;
  // This kept step points the wrong way: the speed has to rise from 5 to 9, so -77 must become 77.
  // In the same way the jump's 6 becomes -6 on the way from 3 down to -4, and the scale's -5
  // becomes 5 on the way from 100 up to 200.
  speed.step = -77;
  MoveComponent& jump = Layer3(t, VEC_VERTICAL);
  jump.start = jump.current = 3;
  jump.target = -4;
  jump.step = 6;
  t->technique->floor_height = 17;
  MoveComponent& heading = Layer3(t, VEC_HEADING);
  heading.start = heading.current = 10 * 256;
  heading.target = 20 * 256;
  heading.offset = 7 * 256;
  heading.step = -300;
  MoveComponent& facing = Layer3(t, VEC_FACING);
  facing.start = facing.current = 40 * 256;
  facing.offset = 3 * 256;
  facing.step = 44;
  // A copy of the entry, so the markers written to its scale do not reach the shared record.
  WazaStepEntry e = s.entries[0];
  for (int16_t* range : {e.scale.start, e.scale.target, e.scale.speed}) range[0] = WAZA_KEEP;
  t->technique->scale[0] = 100;
  t->technique->scale[1] = 200;
  t->technique->scale[2] = -5;

  GameSrand(5);
  WAZA_Calc_Speed(t, &s);
  WAZA_Calc_Jump(t, &s);
  WAZA_Calc_Heading(t, &s);
  WAZA_Calc_Facing(t, &s);
  WAZA_Scale_Calc(t, &e);
  EXPECT_EQ(GameRandState(), 5u);  // nothing drawn

  EXPECT_EQ(speed.current, 5 * 256);
  EXPECT_EQ(speed.target, 9 * 256);
  EXPECT_EQ(speed.step, 77);
  EXPECT_EQ(jump.current, 3);
  EXPECT_EQ(jump.target, -4);
  EXPECT_EQ(jump.step, -6);
  EXPECT_EQ(t->technique->floor_height, 17);
  EXPECT_EQ(heading.current, 10 * 256);
  EXPECT_EQ(heading.offset, 7 * 256);
  EXPECT_EQ(heading.step, 300);
  EXPECT_EQ(facing.current, 40 * 256);
  EXPECT_EQ(facing.offset, 3 * 256);
  EXPECT_EQ(facing.step, 44);
  EXPECT_EQ(t->technique->scale[0], 100);
  EXPECT_EQ(t->technique->scale[1], 200);
  EXPECT_EQ(t->technique->scale[2], 5);
}

TEST_F(WazaMotionTest, TurnBrakeSlowsWhileFarOffTheHeadingAndRecoversWhenAligned) {
  TaskRecord* t = Object(0, 0, 0);
  Step().move_direction.flags = 8;
  MoveComponent& h = Layer3(t, VEC_HEADING);
  MoveComponent& s = Layer3(t, VEC_SPEED);
  h.current = 0;
  h.target = 90 * 256;
  s.target = 1000;
  s.current = 1000;
  s.step = 300;
  std::vector<int32_t> offsets;
  for (int32_t i = 0; i < 5; ++i) {
    WAZA_Turn_Brake(t, &Step());
    offsets.push_back(s.offset);
  }
  // Each call takes another 300 off the offset while the heading is 90 degrees from its target.
  // The fourth would reach -1200 but is held at -1000, which just cancels the speed of 1000.
  EXPECT_EQ(offsets, (std::vector<int32_t>{-300, -600, -900, -1000, -1000}));
  EXPECT_LT(s.step, 0);
  // Ten degrees from the target counts as aligned, so the offset comes back by 300 a call: -700,
  // then -400.
  h.current = 80 * 256;
  WAZA_Turn_Brake(t, &Step());
  WAZA_Turn_Brake(t, &Step());
  EXPECT_EQ(s.offset, -400);
  // The offset goes to -100 and then stops at 0 instead of passing it, so the recovery never adds
  // speed.
  for (int32_t i = 0; i < 3; ++i) WAZA_Turn_Brake(t, &Step());
  EXPECT_EQ(s.offset, 0);
}

TEST_F(WazaMotionTest, SettersFillALayerAndTheMotionRecord) {
  TaskRecord* t = Object(0, 0, 0);
  WAZA_Set_Speed(t, 2, 4, 10, -3);
  // A reference into the layer, so the checks after the later calls see the new values.
  const MoveComponent& s = t->motion->layers[2]->comp[VEC_SPEED];
  EXPECT_EQ(s.current, 1024);
  EXPECT_EQ(s.target, 2560);
  // The sign given is ignored: the target 10 lies above the start 4, so -3 is stored as 3.
  EXPECT_EQ(s.step, 3);
  // The motion record takes whole units, while the layer holds 256ths.
  EXPECT_EQ(t->motion->speed, 4);
  WAZA_Set_Face_Angle(t, 2, 135);
  EXPECT_EQ(t->motion->layers[2]->comp[VEC_FACING].mode, VEC_MODE_SHORTEST);
  EXPECT_EQ(t->motion->layers[2]->comp[VEC_FACING].current, 135 * 256);
  EXPECT_EQ(t->motion->facing, 135);
  WAZA_Set_Vertical(t, 2, 6, -64);
  EXPECT_EQ(t->technique->vertical_speed, 6 * 256);
  // The vertical speed is multiplied by 256, but the gravity is stored as given.
  EXPECT_EQ(t->motion->vertical, -64);
  // Script values that do not fit saturate.
  WAZA_Set_Speed(t, 2, INT32_MAX, INT32_MIN, INT32_MIN);
  EXPECT_EQ(s.current, INT32_MAX);
  EXPECT_EQ(s.target, INT32_MIN);
  // The target is below the start, so the step must be negative. INT32_MIN has no positive
  // counterpart, so the size of the step is held at INT32_MAX before the sign is put on.
  EXPECT_EQ(s.step, -INT32_MAX);
  WAZA_Set_Heading(t, 2, 270);
  EXPECT_EQ(t->motion->layers[2]->comp[VEC_HEADING].target, 270 * 256);
  EXPECT_EQ(t->motion->heading, 270);
}

// A 60 x 60 map of 16-pixel cells whose attribute 1 blocks the cells given.
void LoadWalls(const std::vector<std::pair<int32_t, int32_t>>& walls) {
  ASSERT_TRUE(host::CreateDirectory("Bmp\\Map"));
  std::vector<uint16_t> attr(60 * 60, 0);
  // Attributes lie row by row, 60 cells to a row.
  for (auto [cx, cy] : walls) attr[static_cast<size_t>(cy * 60 + cx)] = 1;
  map_test::WriteMap("Walls", map_test::MakeMap(60, 60, {}, attr, {}, false));
  ASSERT_EQ(Map_Load("Walls"), 1);
  ASSERT_EQ(Map_Area_Select(0), 1);
}

TEST_F(WazaMotionTest, TheHeadingSearchTurnsByTheSmallestFreeAngle) {
  // Headings grow clockwise on the screen, with 90 straight down, so 345 is 15 degrees up and 330
  // is 30 degrees up. The third case expects 30 because neither turn of 15 degrees counts as free.
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> walls;
    int32_t heading;
  } cases[] = {
      {"a cell ahead: 15 degrees up", {{32, 30}}, 345},
      {"ahead and above: 15 degrees down", {{32, 29}, {32, 30}}, 15},
      {"above, ahead and below: 30 degrees up", {{32, 29}, {32, 30}, {32, 31}}, 330},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Map_Free();
    LoadWalls(c.walls);
    // 480 / 16 = 30, so the object stands at the corner of cell (30, 30), and the wall cell (32,
    // 30) starts 32 pixels to the right, on the line to the target at (700, 480).
    TaskRecord* t = Object(480, 480, 0);
    TaskSprite* sprite = TASK_Spr_Create(t);
    sprite->body[0] = TaskBodyBox{0, 0, 16, 16};
    Running(t);
    Step().move_direction.flags = 4;
    Step().move_direction.source = 3;
    t->technique->targets[WAZA_TARGET_MOVE].x = 700;
    t->technique->targets[WAZA_TARGET_MOVE].y = 480;
    t->technique->look_ahead = 300;
    Layer3(t, VEC_HEADING).current = 0;
    WAZA_Track_Heading(t, &Step());
    EXPECT_EQ(t->technique->line_of_sight, 0);
    EXPECT_EQ(Layer3(t, VEC_HEADING).target, c.heading * 256);
    // A blocked line shortens the look-ahead, here by 100 in one call.
    EXPECT_EQ(t->technique->look_ahead, 200);
  }
  // With the way ahead free the look-ahead grows back.
  Map_Free();
  // This wall starts at (800, 800), well off the line straight down from the object, so the map is
  // loaded but the way is free.
  LoadWalls({{50, 50}});
  TaskRecord* t = Object(480, 480, 0);
  TASK_Spr_Create(t)->body[0] = TaskBodyBox{0, 0, 16, 16};
  Running(t);
  Step().move_direction.flags = 4;
  Step().move_direction.source = 3;
  t->technique->targets[WAZA_TARGET_MOVE].x = 480;
  t->technique->targets[WAZA_TARGET_MOVE].y = 900;  // below the wall: line free
  WAZA_Track_Heading(t, &Step());
  EXPECT_EQ(Layer3(t, VEC_HEADING).target, 90 * 256);
  // Sets the state of an object that was blocked before. With the line free again, one call
  // lengthens the look-ahead by 20, from 100 to 120, a slower change than the cut of 100.
  t->technique->line_of_sight = 0;
  t->technique->look_ahead = 100;
  WAZA_Track_Heading(t, &Step());
  EXPECT_EQ(t->technique->look_ahead, 120);
}

}  // namespace
