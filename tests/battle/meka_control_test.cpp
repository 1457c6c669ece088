#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/actor_fixture.h"
#include "battle/battle_script.h"
#include "battle/hit.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/meka_control.h"
#include "battle/progress.h"
#include "battle/waza.h"
#include "battle/waza_step.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"

namespace {

constexpr uint16_t B1 = PAD_BUTTON1, B2 = PAD_BUTTON2, B3 = PAD_BUTTON3;
constexpr uint16_t R = PAD_RIGHT, U = PAD_UP;

class MekaControlTest : public battle_test::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    // Model 1 with 13 techniques of one default step each, heat cost 0.
    std::vector<WazaRecord> techniques;
    for (int32_t i = 0; i < 13; ++i) {
      WazaRecord r = battle_test::WazaBuilder().HeatCost(0).Build();
      r.steps[0].entries[0] = battle_test::TimedEntry(30, 0);
      techniques.push_back(r);
    }
    WriteWaza(1, techniques);
    ASSERT_EQ(WAZA_Acquire(1), 1);
    ResetPlayerProgress(PlayerProgressBlock(0));
    PlayerProgress* p = PlayerProgressBlock(0);
    p->current_loadout = 0;
    for (int16_t k = 0; k < WAZA_LOADOUT_SLOTS; ++k) p->loadouts[0].slots[k] = k;
    InitVirtualPad(&GamePad, nullptr, nullptr);
  }
  void TearDown() override {
    for (TaskRecord* t : MekaSlots) {
      if (MEKA_Actor(t)) WAZA_Stop(t);
    }
    WAZA_Release(1);
    InitVirtualPad(&GamePad, nullptr, nullptr);
    ActorTest::TearDown();
  }
  // The player's model-1 mecha and a target in slot 2 at a squared
  // distance.
  TaskRecord* Player(int32_t squared_distance) {
    TaskRecord* t = Fighter(0, 0, 100, 100);
    t->technique->mecha_type = 1;
    MEKA_Actor(t)->progress = PlayerProgressBlock(0);
    MEKA_Actor(t)->level_choice = -1;
    TaskRecord* enemy = Fighter(1, 2, 200, 100);
    t->technique->targets[WAZA_TARGET_MOVE].object = enemy;
    t->technique->distances[2] = squared_distance;
    return t;
  }
  // The pad's held words, oldest first; the last is this frame's.
  static void Feed(const std::vector<uint16_t>& words) {
    InitVirtualPad(&GamePad, nullptr, nullptr);
    for (uint16_t w : words) UpdateVirtualPad(&GamePad, 0, w);
  }
  // The mecha gets a sprite instance on the fixture's frame.
  void Frame(TaskRecord* t) {
    if (t->sprite->instance >= 0) return;
    t->sprite->instance = SPR_Find_Free();
    SPR_Create_Frame(t->sprite->instance, t->tNo, 128, t->motion->x, t->motion->y, set_, 0);
  }
};

TEST_F(MekaControlTest, PadDirectionsToHeadingsAndFacings) {
  struct Case {
    uint16_t bits;
    int32_t heading, facing;
  } cases[] = {{0, -1, -1},
               {U, 270, 4},
               {PAD_DOWN, 90, 0},
               {PAD_LEFT, 180, 2},
               {U | PAD_LEFT, 225, 3},
               {PAD_DOWN | PAD_LEFT, 135, 1},
               {R, 0, 6},
               {U | R, 315, 5},
               {PAD_DOWN | R, 45, 7},
               {U | PAD_DOWN, -1, -1},
               {PAD_LEFT | R, -1, -1},
               {U | PAD_DOWN | R, -1, -1},
               {R | B1, 0, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(MEKA_Pad_Heading(c.bits), c.heading) << c.bits;
    EXPECT_EQ(MEKA_Pad_Facing(c.bits), c.facing) << c.bits;
  }
}

// The pad's choice: buttons x distance x state x the slots the chain used.
TEST_F(MekaControlTest, TechniqueChoiceTable) {
  struct Case {
    const char* name;
    std::vector<uint16_t> pad;
    int32_t distance, motion;
    std::vector<int32_t> used;
    int32_t force, queue;
    int32_t result, slot;
  } cases[] = {
      {"button 1 near", {0, B1}, 100, 0, {}, 0, 0, 1, 0},
      {"button 2 near", {0, B2}, 100, 0, {}, 0, 0, 1, 1},
      {"button 3 near", {0, B3}, 100, 0, {}, 0, 0, 1, 2},
      {"at 100 pixels still near", {0, B1}, 10000, 0, {}, 0, 0, 1, 0},
      {"far", {0, B1}, 10001, 0, {}, 0, 0, 1, 3},
      {"lock-on move", {0, B2}, 100, 4, {}, 0, 0, 1, 7},
      {"dashing", {0, B3}, 100, 2, {}, 0, 0, 1, 11},
      {"slot 0 used", {0, B1}, 100, 0, {0}, 0, 0, 1, 3},
      {"0 and 3 used", {0, B1}, 100, 0, {0, 3}, 0, 0, 1, 6},
      {"0, 3, 6 used", {0, B1}, 100, 0, {0, 3, 6}, 0, 0, 1, 9},
      {"all four used", {0, B1}, 100, 0, {0, 3, 6, 9}, 0, 0, -1, -1},
      {"held, not pressed", {B1, B1}, 100, 0, {}, 0, 0, 0, -1},
      {"no button", {0, R}, 100, 0, {}, 0, 0, 0, -1},
      {"super within 3 frames", {B1, B2, B3}, 100, 0, {}, 10000, 0, 1, 12},
      {"super short of force", {B1, B2, B3}, 100, 0, {}, 9999, 0, -1, -1},
      {"super spread over 4 frames", {B1, B2, 0, B3}, 100, 0, {}, 10000, 0, 1, 1},
      {"queued", {0, B2}, 100, 0, {}, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskRecord* t = Player(c.distance);
    MekaActor* a = MEKA_Actor(t);
    a->motion = static_cast<int8_t>(c.motion);
    for (int32_t s : c.used) a->slot_used[s] = 1;
    a->chain_active = c.used.empty() ? 0 : 1;
    a->cancel_allowed = 1;
    a->force = static_cast<int16_t>(c.force);
    Feed(c.pad);
    EXPECT_EQ(MEKA_Waza_Select(t, c.queue), c.result);
    if (c.result == 1) {
      EXPECT_EQ(a->last_slot, c.slot);
      if (c.queue) {
        EXPECT_EQ(a->queued_slot, c.slot);
        EXPECT_EQ(a->technique_running, 0);
      } else {
        EXPECT_EQ(t->technique->slot, c.slot);
        EXPECT_EQ(t->technique->technique_index, c.slot);
        EXPECT_EQ(a->slot_uses[c.slot], 1);
      }
    }
    WAZA_Stop(t);
    for (TaskRecord*& s : MekaSlots) {
      if (s) TASK_Delete(s);
      s = nullptr;
    }
  }
}

TEST_F(MekaControlTest, TechniqueChoiceRefusals) {
  TaskRecord* t = Player(100);
  MekaActor* a = MEKA_Actor(t);
  Feed({0, B1});
  a->heat = 1;  // outside a chain a technique needs the heat at 0
  EXPECT_EQ(MEKA_Waza_Select(t, 0), -1);
  a->heat = 130;
  a->chain_active = 1;
  a->cancel_allowed = 1;
  EXPECT_EQ(MEKA_Waza_Select(t, 0), -1);
  a->heat = 50;
  a->cancel_allowed = 0;
  EXPECT_EQ(MEKA_Waza_Select(t, 0), -1);
  a->heat = 0;
  a->chain_active = 0;
  // A loadout naming a technique past the model's: refused.
  PlayerProgressBlock(0)->loadouts[0].slots[0] = 40;
  EXPECT_EQ(MEKA_Waza_Select(t, 0), -1);
  PlayerProgressBlock(0)->loadouts[0].slots[0] = 0;
  // Nothing asked without a living target.
  MEKA_Actor(MekaSlots[2])->bars = -1;
  EXPECT_EQ(MEKA_Waza_Select(t, 0), 0);
  MEKA_Actor(MekaSlots[2])->bars = 0;
  const WazaKnockbackBlock knockback{};
  t->technique->knockback = &knockback;
  EXPECT_EQ(MEKA_Waza_Select(t, 0), 0);
}

// Right, release, right within 7 frames dashes; with another direction
// between, or longer ago, it does not. Button 4 starts the lock-on move.
TEST_F(MekaControlTest, DashFromThePadHistory) {
  struct Case {
    std::vector<uint16_t> pad;
    int32_t result, motion;
  } cases[] = {
      {{R, 0, R}, 1, 2},
      {{R, 0, 0, 0, 0, 0, 0, R}, 1, 2},     // 7 frames back
      {{R, 0, 0, 0, 0, 0, 0, 0, R}, 0, 0},  // 8 frames back
      {{R, U, R}, 0, 0},
      {{R, 0, U, 0, R}, 0, 0},
      {{PAD_LEFT, 0, R}, 0, 0},
      {{R, R}, 0, 0},
      {{0, PAD_BUTTON4}, 1, 4},
  };
  for (const Case& c : cases) {
    TaskRecord* t = Player(100);
    Feed(c.pad);
    EXPECT_EQ(MEKA_Dash_Check(t), c.result) << c.pad.size();
    EXPECT_EQ(MEKA_Actor(t)->motion, c.motion);
    EXPECT_EQ(MEKA_Actor(t)->gait_speed, c.motion == 2 ? 16 : c.motion == 4 ? 32 : 0);
    for (TaskRecord*& s : MekaSlots) {
      if (s) TASK_Delete(s);
      s = nullptr;
    }
  }
}

TEST_F(MekaControlTest, HeatGauge) {
  TaskRecord* t = Player(100);
  MekaActor* a = MEKA_Actor(t);
  EXPECT_EQ(MEKA_Heat_Add(t, 10), 0);
  EXPECT_EQ(a->heat, 10);
  EXPECT_EQ(MEKA_Heat_Add(t, 200), 2);
  EXPECT_EQ(a->heat, 130);
  // The chain blocks cooling.
  a->chain_active = 1;
  EXPECT_EQ(MEKA_Heat_Add(t, -8), -1);
  EXPECT_EQ(a->heat, 130);
  a->chain_active = 0;
  a->chain_length = 3;
  a->history[0] = 5;
  EXPECT_EQ(MEKA_Heat_Add(t, -200), 1);
  EXPECT_EQ(a->heat, 0);
  EXPECT_EQ(a->chain_length, 0);
  EXPECT_EQ(a->history[0], -999);
  // In practice reaching 0 refills the force and the opponents.
  BattleKind = BKIND_PRACTICE;
  a->heat = 4;
  MEKA_Actor(MekaSlots[2])->bars = 0;
  EXPECT_EQ(MEKA_Heat_Add(t, -8), 1);
  EXPECT_EQ(a->force, 10000);
  EXPECT_EQ(MEKA_Actor(MekaSlots[2])->bars, 2);
}

TEST_F(MekaControlTest, HeatCostReductionFloorAndCap) {
  TaskRecord* t = Player(100);
  MekaActor* a = MEKA_Actor(t);
  std::vector<WazaRecord>& table = *WAZA_Table(1);
  WazaProgress* p = WazaProgressAt(PlayerProgressBlock(0), 0);
  struct Case {
    int16_t cost;
    uint8_t type;
    int16_t strike_percent, reduction;
    uint8_t kind;
    int32_t result;
  } cases[] = {
      {99, WAZA_TYPE_STRIKE, 100, 10, 0, 89},   {99, WAZA_TYPE_STRIKE, 100, 90, 0, 33},
      {99, WAZA_TYPE_STRIKE, 50, 0, 0, 49},     {99, WAZA_TYPE_SPECIAL, 50, 0, 0, 99},
      {200, WAZA_TYPE_SPECIAL, 100, 0, 0, 130}, {99, WAZA_TYPE_STRIKE, 100, 90, 4, 99},
  };
  for (const Case& c : cases) {
    table[0].heat_cost = c.cost;
    table[0].type = c.type;
    a->strike_heat_percent = c.strike_percent;
    a->kind = c.kind;
    p->cost_reduction = c.reduction;
    EXPECT_EQ(MEKA_Heat_Cost(t, 0), c.result) << c.cost << " " << c.reduction;
  }
}

// With the target gone the chain ends 10 frames later.
TEST_F(MekaControlTest, AChainEndsTenFramesAfterItsTarget) {
  TaskRecord* t = Player(100);
  MekaActor* a = MEKA_Actor(t);
  a->chain_active = 1;
  a->heat = 40;
  a->slot_used[3] = 1;
  a->super_used = 1;
  MEKA_Actor(MekaSlots[2])->bars = -1;
  for (int32_t f = 0; f < 10; ++f) {
    MEKA_Chain_Tick(t);
    EXPECT_EQ(a->chain_active, 1) << f;
  }
  MEKA_Chain_Tick(t);
  EXPECT_EQ(a->chain_active, 0);
  EXPECT_EQ(a->slot_used[3], 0);
  EXPECT_EQ(a->super_used, 0);
}

// The end of a chain lets the target's panel drain what it took at once.
TEST_F(MekaControlTest, AChainsEndStartsTheTargetsPanelDraining) {
  TaskRecord* t = Player(100);
  TaskRecord* enemy = MekaSlots[2];
  TaskRecord* panel = HUD_BatWnd_Create(enemy);
  ASSERT_NE(panel, nullptr);
  HUD_BatWnd_Hit(enemy, 2080, 2, 300);
  auto* d = static_cast<BatWndData*>(panel->data);
  EXPECT_EQ(d->drain_delay, 10);
  MEKA_Actor(t)->chain_active = 1;
  MEKA_Chain_End(t);
  EXPECT_EQ(d->drain_delay, 0);
  HUD_BatWnd_Delete(enemy);
}

// A chain of techniques with a heat cost: the first press marks its slot,
// and the start of the chain's first technique leaves the mark (clearing
// only the chain's per-slot hits and damage), so the second press moves a
// row down. Techniques without a heat cost open no chain and keep taking
// their slot.
TEST_F(MekaControlTest, AChainWithAHeatCostMovesOnFromTheSlotItUsed) {
  for (int32_t k : {0, 3}) (*WAZA_Table(1))[static_cast<size_t>(k)].heat_cost = 20;
  TaskRecord* t = Player(100);
  MekaActor* a = MEKA_Actor(t);
  a->strike_heat_percent = a->shot_heat_percent = 100;
  // Without a heat cost no chain opens: the same slot again.
  for (int32_t press = 0; press < 2; ++press) {
    Feed({0, B2});
    ASSERT_EQ(MEKA_Waza_Select(t, 0), 1);
    EXPECT_EQ(a->last_slot, 1) << press;
    EXPECT_EQ(a->chain_active, 0);
  }
  a->slot_chain_hits[5] = 3;
  a->slot_chain_damage[5] = 300;
  Feed({0, B1});
  ASSERT_EQ(MEKA_Waza_Select(t, 0), 1);
  EXPECT_EQ(a->last_slot, 0);
  EXPECT_EQ(a->chain_active, 1);
  EXPECT_EQ(a->heat, 20);
  EXPECT_EQ(a->slot_used[0], 1);
  EXPECT_EQ(a->slot_chain_hits[5], 0);
  EXPECT_EQ(a->slot_chain_damage[5], 0);
  a->slot_chain_hits[0] = 2;
  a->cancel_allowed = 1;
  Feed({0, B1});
  ASSERT_EQ(MEKA_Waza_Select(t, 0), 1);
  EXPECT_EQ(a->last_slot, 3);
  EXPECT_EQ(t->technique->technique_index, 3);
  EXPECT_EQ(a->heat, 40);
  EXPECT_EQ(a->chain_length, 2);
  EXPECT_EQ(a->slot_chain_hits[0], 2);  // a running chain keeps its counts
}

// Whichever side falls last, the fight ends and the side left standing
// gets 1200 HP back (the player also the destroyed model's reward).
TEST_F(MekaControlTest, WhenASideFallsTheSurvivorsGetTheirHpBack) {
  for (bool player_falls : {true, false}) {
    SCOPED_TRACE(player_falls ? "the player falls" : "the last enemy falls");
    TaskRecord* player = Player(100);
    TaskRecord* enemy = MekaSlots[2];
    enemy->technique->mecha_type = 1;
    BattleEndCount = 0;
    MekaDestroyed(player_falls ? player : enemy, 0);
    const int32_t reward = MekaTypeTable[1].strength * 16 * 45 / 100;
    EXPECT_EQ(MEKA_Actor(enemy)->pending_restore, player_falls ? 1200 : 0);
    EXPECT_EQ(MEKA_Actor(player)->pending_restore, player_falls ? 0 : reward + 1200);
    EXPECT_EQ(BattleEndCount, 40);
    for (TaskRecord*& s : MekaSlots) {
      if (s) TASK_Delete(s);
      s = nullptr;
    }
  }
  BattleEndCount = 0;
}

TEST_F(MekaControlTest, DistancesAndNearestEnemies) {
  TaskRecord* a = Fighter(0, 0, 0, 0);
  TaskRecord* b = Fighter(1, 3, 30, 40);
  TaskRecord* c = Fighter(1, 5, -40, 30);  // as near as b: the lower id wins
  TaskRecord* d = Fighter(0, 6, 3, 4);
  MEKA_Dist_Update();
  EXPECT_EQ(a->technique->distances[0], -999);
  EXPECT_EQ(a->technique->distances[3], 2500);
  EXPECT_EQ(a->technique->distances[6], 25);
  EXPECT_EQ(a->technique->nearest_enemy, 3);
  EXPECT_EQ(d->technique->nearest_enemy, 3);
  EXPECT_EQ(b->technique->nearest_enemy, 6);
  EXPECT_EQ(c->technique->nearest_enemy, 0);
  MEKA_Target_Update(a);
  EXPECT_EQ(a->technique->targets[WAZA_TARGET_MOVE].object, b);
  MEKA_Target_Track(a);
  EXPECT_EQ(a->technique->targets[WAZA_TARGET_MOVE].dx, 30);
  MEKA_Target_Lost(3);
  EXPECT_EQ(a->technique->targets[WAZA_TARGET_MOVE].object, nullptr);
}

TEST_F(MekaControlTest, RelativeDirectionAndFacingIndices) {
  TaskRecord* t = Player(100);
  Frame(t);
  SpriteInstance* sp = SPR_Get(t->sprite->instance);
  ASSERT_NE(sp, nullptr);
  struct Case {
    uint8_t facing;
    int32_t heading, dir;
  } cases[] = {{0, 90, 0},  {0, 45, 0},  {0, 44, 2},  {0, 136, 1}, {0, 135, 0},
               {0, 225, 1}, {0, 226, 3}, {0, 270, 3}, {0, 0, 2},   {6, 300, 2},
               {6, 315, 2}, {6, 316, 0}, {6, 45, 0},  {6, 46, 1}};
  for (const Case& c : cases) {
    sp->frame_offset = c.facing;
    t->motion->heading = c.heading;
    EXPECT_EQ(MEKA_Relative_Dir(t), c.dir) << int{c.facing} << " " << c.heading;
  }
  struct Index {
    int32_t step, angle, index;
  } indices[] = {{1, 90, 0}, {1, 67, 7}, {1, 68, 0}, {1, 112, 0}, {1, 113, 1}, {2, 270, 4},
                 {5, 90, 0}, {5, 89, 0}, {5, 45, 7}, {5, 270, 4}, {5, 0, 6}};
  for (const Index& c : indices) {
    t->motion->facing = t->motion->heading = c.angle;
    t->motion->layers[WAZA_LAYER]->comp[VEC_HEADING].current = c.angle * 256;
    EXPECT_EQ(MEKA_Facing_Index(t, c.step), c.index) << c.step << " " << c.angle;
  }
}

TEST_F(MekaControlTest, HpRewardsGoToLivingOpponents) {
  TaskRecord* a = Fighter(0, 0, 0, 0);
  TaskRecord* b = Fighter(1, 1, 0, 0);
  TaskRecord* c = Fighter(1, 2, 0, 0);
  TaskRecord* d = Fighter(0, 3, 0, 0);
  MEKA_Actor(c)->bars = -1;
  MEKA_Hp_Reward(a, 1000, 45);
  MEKA_Hp_Reward(a, 33, 15);
  EXPECT_EQ(MEKA_Actor(b)->pending_restore, 454);
  EXPECT_EQ(MEKA_Actor(c)->pending_restore, 0);
  EXPECT_EQ(MEKA_Actor(d)->pending_restore, 0);
}

// Headless frames of two mecha made by the game: the player's walks at its
// gait of 8 pixels a frame while right is held, dashes at 16 after right,
// release, right, brakes when let go, and stops at the area's right wall.
TEST_F(MekaControlTest, PadInputWalksDashesAndStopsAtTheWall) {
  MakeMap({}, 20, 20);
  ASSERT_EQ(MEKA_Type_Load(1, 0), 1);
  TaskRecord* player = MEKA_Create(0, 0, 1, 0, 0, 100, 200, 0, 90, 1);
  TaskRecord* enemy = MEKA_Create(1, 1, 1, 0, 1, 100, 100, 0, 90, 2);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(HIT_Pass_Create(), nullptr);
  MEKA_Actor(player)->progress = PlayerProgressBlock(0);
  InitVirtualPad(&GamePad, nullptr, nullptr);
  auto frame = [&](uint16_t held) {
    UpdateVirtualPad(&GamePad, 0, held);
    MEKA_Dist_Update();
    TASK_Run_All();
  };
  std::vector<int32_t> xs;
  for (int32_t f = 0; f < 4; ++f) {
    frame(R);
    xs.push_back(player->motion->x);
  }
  // 8 x 65535 / 65536 a frame: the first whole pixel is lost to the table.
  EXPECT_EQ(xs, (std::vector<int32_t>{107, 115, 123, 131}));
  EXPECT_EQ(MEKA_Motion_State(player), 1);
  frame(0);
  EXPECT_EQ(MEKA_Motion_State(player), 0);
  const int32_t stand = player->motion->x;
  frame(R);
  EXPECT_EQ(MEKA_Motion_State(player), 2);
  const int32_t dash_start = player->motion->x;
  frame(R);
  EXPECT_EQ(player->motion->x - dash_start, 16);
  EXPECT_GT(dash_start, stand);
  frame(0);
  EXPECT_EQ(MEKA_Motion_State(player), 3);
  for (int32_t f = 0; f < 4; ++f) frame(0);
  EXPECT_EQ(MEKA_Motion_State(player), 0);
  // Held right, it walks until its body meets the right wall of the area.
  for (int32_t f = 0; f < 40; ++f) frame(R);
  const int32_t half = player->sprite->body[0].width / 2;
  EXPECT_EQ(player->motion->x + player->sprite->body[0].x + player->sprite->body[0].width,
            320 - half);
  EXPECT_NE(player->technique->hit_flags & (1u << CONTACT_EDGE), 0);
  EXPECT_EQ(enemy->motion->x, 100);
  HIT_Pass_Delete();
}

// A button starts a technique whose step jumps: vertical speed 4 x 256
// under a gravity term of -128, so the mecha rises 9, 9, 4, 4, 1, 1 and 0
// pixels, falls back by the same profile and lands where it left.
TEST_F(MekaControlTest, AButtonStartsAJumpThatRisesAndFallsFrameByFrame) {
  MakeMap({}, 20, 20);
  ASSERT_EQ(MEKA_Type_Load(1, 0), 1);
  for (WazaRecord& r : MEKA_Battle_Data(1)->waza) {
    WazaStep& s = r.steps[0];
    s.entries[0] = battle_test::TimedEntry(40, -1);
    s.jump.flags = 0;
    s.jump.vertical_speed[0] = s.jump.vertical_speed[1] = 4;
    s.jump.start[0] = s.jump.start[1] = -128;
    s.jump.target[0] = s.jump.target[1] = -128;
    s.jump.step[0] = s.jump.step[1] = 0;
  }
  TaskRecord* player = MEKA_Create(0, 0, 1, 0, 0, 100, 200, 0, 90, 1);
  TaskRecord* enemy = MEKA_Create(1, 1, 1, 0, 1, 100, 100, 0, 90, 2);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(HIT_Pass_Create(), nullptr);
  MEKA_Actor(player)->progress = PlayerProgressBlock(0);
  InitVirtualPad(&GamePad, nullptr, nullptr);
  std::vector<int32_t> heights;
  for (int32_t f = 0; f < 16; ++f) {
    UpdateVirtualPad(&GamePad, 0, f == 0 ? B1 : 0);
    MEKA_Dist_Update();
    TASK_Run_All();
    if (f == 0) {
      EXPECT_EQ(MEKA_Actor(player)->technique_running, 1);
    }
    heights.push_back(player->motion->z);
  }
  EXPECT_EQ(heights,
            (std::vector<int32_t>{9, 18, 22, 26, 27, 28, 28, 28, 27, 26, 22, 18, 9, 0, 0, 0}));
  EXPECT_EQ(player->motion->x, 100);
  EXPECT_EQ(player->motion->y, 200);
  HIT_Pass_Delete();
}

// A knocked-out mecha falling while staggered lands into the down state and,
// 20 frames later with no bars and no staged battle, explodes: its task
// goes and the other side gets its HP reward.
TEST_F(MekaControlTest, AKnockedOutMechaGoesDownAndExplodes) {
  MakeMap({}, 20, 20);
  ASSERT_EQ(MEKA_Type_Load(1, 0), 1);
  const int16_t strength = MekaTypeTable[1].strength;
  MekaTypeTable[1].strength = 100;
  TaskRecord* player = MEKA_Create(0, 0, 1, 0, 0, 100, 200, 0, 90, 2);
  TaskRecord* enemy = MEKA_Create(1, 1, 1, 0, 1, 200, 200, 0, 90, 2);
  ASSERT_NE(HIT_Pass_Create(), nullptr);
  const WazaKnockbackBlock knockback{};
  WazaState* w = enemy->technique;
  MEKA_Actor(enemy)->bars = -1;
  w->knockback = &knockback;
  w->stagger_timer = 100;
  enemy->motion->z = 12;
  enemy->motion->fix_z = 12 * 65536;
  w->vertical_speed = -600;
  InitVirtualPad(&GamePad, nullptr, nullptr);
  int32_t down_at = -1;
  for (int32_t f = 0; f < 40 && enemy->live; ++f) {
    UpdateVirtualPad(&GamePad, 0, 0);
    MEKA_Dist_Update();
    TASK_Run_All();
    if (down_at < 0 && enemy->live && MEKA_Motion_State(enemy) == 6) down_at = f;
  }
  ASSERT_GE(down_at, 0);
  EXPECT_FALSE(enemy->live);
  EXPECT_EQ(MekaSlots[1], nullptr);
  // The strength reward, and the last enemy's 1200 on top.
  EXPECT_EQ(MEKA_Actor(player)->pending_restore, 100 * 16 * 45 / 100 + 1200);
  HIT_Pass_Delete();
  MekaTypeTable[1].strength = strength;
}

TEST_F(MekaControlTest, TheLevelChoiceStepsThroughAutomatic) {
  TaskRecord* t = Player(100);
  const int8_t& level = MEKA_Actor(t)->level_choice;
  std::vector<int32_t> seen;
  for (int32_t i = 0; i < 5; ++i) {
    MEKA_Set_Waza_Level(t, 99);
    seen.push_back(level);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, -1, 0}));
  MEKA_Set_Waza_Level(t, 2);
  EXPECT_EQ(level, 2);
  MEKA_Set_Waza_Level(nullptr, 1);
}

// In a script battle a flying mecha climbs toward its flight height at 8
// times the distance, at most 1024.
TEST_F(MekaControlTest, ScriptBattlesHoldTheFlightHeight) {
  TaskRecord* t = Player(100);
  MekaActor* a = MEKA_Actor(t);
  a->flight_height = 64;
  EXPECT_EQ(MEKA_Hover(t), 0);  // story battle
  BattleKind = BKIND_SCRIPT;
  struct Case {
    int32_t z, speed;
  } cases[] = {{0, 512}, {60, 32}, {64, 0}, {200, -1024}};
  for (const Case& c : cases) {
    t->motion->z = c.z;
    EXPECT_EQ(MEKA_Hover(t), 1);
    EXPECT_EQ(t->technique->vertical_speed, c.speed) << c.z;
  }
  a->technique_running = 1;
  EXPECT_EQ(MEKA_Hover(t), 0);
}

}  // namespace
