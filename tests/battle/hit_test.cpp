#include "battle/hit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle/actor_fixture.h"
#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "battle/waza_step.h"
#include "platform/raster/raster.h"
#include "platform/shell/random.h"
#include "stage/camera.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

class HitTest : public battle_test::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    WAZA_Record_Init(&waza_);
    WazaStep& s = waza_.steps[0];
    s.hit.power = 50;
    s.hit.min_power = 1;
    s.hit.combo_correction = 0;
    s.hit.char_hits = 255;
    s.hit.weapon_hits = 255;
    s.entries[0].hit_box_mask = 1u << 2;
    s.entries[0].armor_rate = 1;
    HitHooks = HitHookTable{};
    BattleStaged = 0;
  }
  void TearDown() override {
    HitHooks = HitHookTable{};
    ActorTest::TearDown();
  }

  // The fighter runs step 0 of the fixture's technique, on a sprite frame
  // whose attack box 2 covers 8 pixels either side of it.
  void Running(TaskRecord* t, WazaRecord* record = nullptr) {
    WazaState* w = t->technique;
    w->technique = record ? record : &waza_;
    w->current_step = 0;
    w->current_entry = 0;
    w->char_hits_left = w->weapon_hits_left = 255;
    MEKA_Actor(t)->technique_running = 1;
    // Facing down the screen: the sprite shows frame 0 itself.
    t->motion->layers[WAZA_LAYER]->comp[VEC_FACING].current = 90 * 256;
    if (t->sprite->instance < 0) {
      t->sprite->instance = SPR_Find_Free();
      ASSERT_EQ(
          SPR_Create_Frame(t->sprite->instance, t->tNo, 128, t->motion->x, t->motion->y, set_, 0),
          1);
    }
  }
  static void Stop(TaskRecord* t) {
    t->technique->technique = nullptr;
    MEKA_Actor(t)->technique_running = 0;
  }
  // One collision pass over the two.
  static void Pass(TaskRecord* a, TaskRecord* b) {
    TaskRecord* list[] = {a, b};
    HIT_Collision_Pass(nullptr, list, 2);
  }
  // The pair of slots 1 and 2 gone, for the next case of a table.
  static void Remove(TaskRecord* a, TaskRecord* t) {
    MekaSlots[1] = MekaSlots[2] = nullptr;
    TASK_Delete(a);
    TASK_Delete(t);
  }
  static int32_t Hp(TaskRecord* t) {
    const MekaActor* a = MEKA_Actor(t);
    return a->bars * MEKA_BAR_HP + a->bar_remainder;
  }

  WazaRecord waza_;
};

TEST_F(HitTest, DamageFollowsPowerStateAndSettings) {
  struct Case {
    const char* name;
    int32_t team, kind, battle, difficulty;
    int32_t heat, resist, grace, combo;
    int32_t ally_high, ally_low;
    int32_t damage;
  } cases[] = {
      {"team 1, no bonus", 1, 0, BKIND_STORY, 1, 0, 0, 0, 0, 0, 0, 50},
      {"target heat 130", 1, 0, BKIND_STORY, 1, 130, 0, 0, 0, 0, 0, 100},
      {"heat 130, resist 50", 1, 0, BKIND_STORY, 1, 130, 50, 0, 0, 0, 0, 50},
      {"grace", 1, 0, BKIND_STORY, 1, 0, 0, 5, 0, 0, 0, 3},
      {"combo correction 10 cuts the power", 1, 0, BKIND_STORY, 1, 0, 0, 0, 10, 0, 0, 40},
      {"story very easy", 0, 0, BKIND_STORY, -1, 0, 0, 0, 0, 0, 0, 75},
      {"story easy", 0, 0, BKIND_STORY, 0, 0, 0, 0, 0, 0, 0, 65},
      {"story normal", 0, 0, BKIND_STORY, 1, 0, 0, 0, 0, 0, 0, 60},
      {"story hard", 0, 0, BKIND_STORY, 2, 0, 0, 0, 0, 0, 0, 50},
      {"wave", 1, 0, BKIND_WAVE, 1, 0, 0, 0, 0, 0, 0, 60},
      {"practice", 0, 0, BKIND_PRACTICE, -1, 0, 0, 0, 0, 0, 0, 50},
      // An allied AI mecha (team 0 with the player) hits softer.
      {"ally halved", 0, 4, BKIND_STORY, 2, 0, 0, 0, 0, 0, 0, 25},
      {"ally high", 0, 4, BKIND_STORY, 2, 0, 0, 0, 0, 1, 0, 38},
      {"ally low", 0, 4, BKIND_STORY, 2, 0, 0, 0, 0, 0, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleKind = static_cast<uint8_t>(c.battle);
    static int32_t difficulty, high, low;
    difficulty = c.difficulty;
    high = c.ally_high;
    low = c.ally_low;
    HitHooks.difficulty = [] { return difficulty; };
    HitHooks.ally_damage_high = [] { return high; };
    HitHooks.ally_damage_low = [] { return low; };
    TaskRecord* player = Fighter(0, 0, 300, 100);
    TaskRecord* a = c.team == 0 && c.kind != 4 ? player : Fighter(c.team, 1, 100, 100);
    MEKA_Actor(a)->kind = static_cast<uint8_t>(c.kind);
    TaskRecord* t = Fighter(c.team == 0 ? 1 : 0, 2, 110, 100);
    MekaActor* at = MEKA_Actor(t);
    at->heat = static_cast<int16_t>(c.heat);
    at->resist_percent = static_cast<int16_t>(c.resist);
    at->grace = static_cast<int8_t>(c.grace);
    at->combo_correction = c.combo;
    Running(a);
    EXPECT_EQ(HIT_Damage_Calc(a, t), c.damage);
    for (TaskRecord*& slot : MekaSlots) {
      if (slot) TASK_Delete(slot);
      slot = nullptr;
    }
  }
}

// The cut grows the target's combo correction by the block's, by three
// quarters of it for targets outside team 0; a damage below 1 is 1.
TEST_F(HitTest, TheComboCorrectionGrowsAndDamageStaysPositive) {
  TaskRecord* a = Fighter(0, 1, 100, 100);
  TaskRecord* t = Fighter(1, 2, 110, 100);
  Running(a);
  waza_.steps[0].hit.combo_correction = 5;
  HIT_Damage_Calc(a, t);
  EXPECT_EQ(MEKA_Actor(t)->combo_correction, 3);
  waza_.steps[0].hit.power = 0;
  waza_.steps[0].hit.min_power = 0;
  EXPECT_EQ(HIT_Damage_Calc(a, t), 1);
}

TEST_F(HitTest, ArmorRates) {
  struct Case {
    int32_t rate, armor, damage;
    bool doubled;
    int32_t after;
  } cases[] = {
      {4, 100, 40, false, 90},         // armor -= d / r
      {-1, 100, 10, false, 200},       // armor -= r x d x d
      {-1, 100, 10, true, 300},        // doubled by flag 8
      {-98, 100, 1000, false, 32767},  // held at the top, not wrapped
      {-98, 32000, 30, true, 32767},  {0, 100, 50, false, 99},     {-99, 100, 50, false, 98},
      {-100, 100, 50, false, 100},    {-128, 100, 50, false, 100},
  };
  TaskRecord* a = Fighter(0, 1, 100, 100);
  TaskRecord* t = Fighter(1, 2, 110, 100);
  Running(a);
  WazaRecord own;
  WAZA_Record_Init(&own);
  Running(t, &own);
  for (const Case& c : cases) {
    own.steps[0].entries[0].armor_rate = static_cast<int8_t>(c.rate);
    waza_.steps[0].hit.flags = c.doubled ? 8 : 0;
    t->technique->armor = static_cast<int16_t>(c.armor);
    HIT_Armor(a, t, c.damage);
    EXPECT_EQ(t->technique->armor, c.after) << c.rate << " " << c.damage;
  }
  // Without a technique every hit takes one point.
  Stop(t);
  t->technique->armor = 5;
  HIT_Armor(a, t, 1000);
  EXPECT_EQ(t->technique->armor, 4);
}

// 5000 on a remainder of 100 with 3 bars leaves 0 bars and 1340; with 2
// bars it knocks out; a mecha already out gives 2.
TEST_F(HitTest, TheGaugeTakesBarsAndKnocksOut) {
  TaskRecord* a = Fighter(0, 1, 100, 100);
  TaskRecord* t = Fighter(1, 2, 110, 100);
  MekaActor* at = MEKA_Actor(t);
  struct Case {
    int32_t bars, remainder, damage, result, bars_after, remainder_after;
  } cases[] = {{3, 100, 5000, 0, 0, 1340},
               {2, 100, 5000, 1, -1, 0},
               {-1, 0, 10, 2, -1, 0},
               {0, 2080, 2079, 0, 0, 1},
               {0, 2080, 2080, 1, -1, 0}};
  for (const Case& c : cases) {
    at->bars = static_cast<int16_t>(c.bars);
    at->bar_remainder = static_cast<int16_t>(c.remainder);
    EXPECT_EQ(HIT_Damage_Gauge(a, t, c.damage), c.result) << c.damage << " on " << c.bars;
    EXPECT_EQ(at->bars, c.bars_after);
    EXPECT_EQ(at->bar_remainder, c.remainder_after);
  }
}

// Force: the attacker twice the damage (four times for an AI mecha), the
// target the damage; no gain for the attacker after its chain's super.
TEST_F(HitTest, HitsFillTheForceGauges) {
  TaskRecord* a = Fighter(0, 1, 100, 100);
  TaskRecord* t = Fighter(1, 2, 110, 100);
  HIT_Damage_Gauge(a, t, 100);
  EXPECT_EQ(MEKA_Actor(a)->force, 200);
  EXPECT_EQ(MEKA_Actor(t)->force, 100);
  MEKA_Actor(a)->super_used = 1;
  MEKA_Actor(t)->kind = 4;
  HIT_Damage_Gauge(a, t, 100);
  EXPECT_EQ(MEKA_Actor(a)->force, 200);
  EXPECT_EQ(MEKA_Actor(t)->force, 300);
  MEKA_Actor(t)->force = 9990;
  EXPECT_EQ(MEKA_Force_Add(t, 20), 1);
  EXPECT_EQ(MEKA_Actor(t)->force, 10000);
  EXPECT_EQ(MEKA_Force_Add(t, 20), 0);
}

// A hit in the pass: damage from the bars and a knockback; absorbed by
// armor it takes an eighth.
TEST_F(HitTest, APassHitTakesDamageAndPushesTheTarget) {
  TaskRecord* a = Fighter(1, 1, 100, 100);
  TaskRecord* t = Fighter(0, 2, 110, 100);
  WazaStep& s = waza_.steps[0];
  s.mecha_knockback.direction = 1;
  s.mecha_knockback.push_start = 8;
  s.mecha_knockback.push_end = 0;
  s.mecha_knockback.push_step = 256;
  s.mecha_knockback.stagger_frames = 12;
  Running(a);
  const int32_t before = Hp(t);
  Pass(a, t);
  EXPECT_EQ(Hp(t), before - 50);
  EXPECT_EQ(a->technique->hits_landed, 1);
  EXPECT_EQ(t->technique->knockback, &s.mecha_knockback);
  EXPECT_EQ(t->technique->stagger_timer, 12);
  const MoveVector* push = t->motion->layers[2];
  EXPECT_EQ(push->comp[VEC_SPEED].current, 8 * 256);
  EXPECT_EQ(push->comp[VEC_HEADING].current, 0);  // from the attacker to the right
  EXPECT_NE(t->technique->hit_flags & HIT_STAGGER, 0);
  EXPECT_EQ(MEKA_Actor(a)->chain_hits, 1);
  EXPECT_EQ(MEKA_Actor(a)->chain_damage, 50);

  // The target's technique holds armor: an eighth, and a light reaction.
  WazaRecord own;
  WAZA_Record_Init(&own);
  own.steps[0].entries[0].armor_rate = 1;
  t->technique->knockback = nullptr;
  Running(t, &own);
  t->technique->armor = 1000;
  a->technique->rehit_wait = 0;
  const int32_t now = Hp(t);
  Pass(a, t);
  EXPECT_EQ(Hp(t), now - 50 / 8);
  EXPECT_EQ(t->technique->armor, 950);
  EXPECT_NE(t->technique->hit_flags & HIT_ARMOR_HELD, 0);
  EXPECT_EQ(t->technique->knockback, nullptr);
}

// With a re-hit wait of 10 the attacker hits once every 11 frames.
TEST_F(HitTest, TheRehitWaitSpacesHits) {
  TaskRecord* a = Fighter(0, 1, 100, 100);
  TaskRecord* t = Fighter(1, 2, 110, 100);
  waza_.steps[0].hit.rehit_wait = 10;
  Running(a);
  std::vector<int32_t> frames;
  for (int32_t f = 0; f < 30; ++f) {
    const int16_t before = a->technique->hits_landed;
    Pass(a, t);
    if (a->technique->hits_landed != before) frames.push_back(f);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 11, 22}));
  EXPECT_EQ(a->technique->char_hits_left, 255);  // unlimited stays
}

// Counted character hits: reaching 0 ends the hitting and drops the armor,
// unless the block keeps it.
TEST_F(HitTest, CharacterHitsRunOutAndDropTheArmor) {
  for (bool keep : {false, true}) {
    TaskRecord* a = Fighter(0, 1, 100, 100);
    TaskRecord* t = Fighter(1, 2, 110, 100);
    Running(a);
    waza_.steps[0].hit.flags = keep ? 0x40 : 0;
    a->technique->char_hits_left = 2;
    a->technique->armor = 300;
    for (int32_t f = 0; f < 4; ++f) Pass(a, t);
    EXPECT_EQ(a->technique->char_hits_left, 0);
    EXPECT_EQ(a->technique->hits_landed, 2);
    EXPECT_EQ(a->technique->armor, keep ? 300 : 0) << keep;
    Remove(a, t);
  }
}

// The band of box 4 lies about the attacker's body top; a target lying down
// counts an eighth of its height and is missed, and a never-hit step or a
// target getting up are not hit at all.
TEST_F(HitTest, BandsAndRefusals) {
  TaskRecord* a = Fighter(0, 1, 100, 100);
  TaskRecord* t = Fighter(1, 2, 110, 100);
  Running(a);
  waza_.steps[0].entries[0].hit_box_mask = 1u << 4;
  int32_t x = 0, y = 0, z = 0;
  EXPECT_EQ(HIT_Check(nullptr, a, t, &x, &y, &z), 1);
  EXPECT_EQ(z, 35);  // the overlap 30..40 of the bands 30..50 and 0..40
  MEKA_Actor(t)->motion = 6;
  EXPECT_EQ(HIT_Check(nullptr, a, t, &x, &y, &z), 0);
  waza_.steps[0].entries[0].hit_box_mask = (1u << 4) | (1u << 1);
  EXPECT_EQ(HIT_Check(nullptr, a, t, &x, &y, &z), 1);
  MEKA_Actor(t)->motion = 7;
  EXPECT_EQ(HIT_Check(nullptr, a, t, &x, &y, &z), 0);
  MEKA_Actor(t)->motion = 0;
  waza_.steps[0].hit.char_hits = 254;
  EXPECT_EQ(HIT_Check(nullptr, a, t, &x, &y, &z), 0);
  waza_.steps[0].hit.char_hits = 255;
  Stop(a);
  EXPECT_EQ(HIT_Check(nullptr, a, t, &x, &y, &z), 0);
}

// A knock-out: the last bar gone, the target launched and its queued slot
// dropped; a hit on it afterwards takes nothing more.
TEST_F(HitTest, AKnockOut) {
  TaskRecord* a = Fighter(0, 1, 100, 100);
  TaskRecord* t = Fighter(1, 2, 110, 100);
  MekaActor* at = MEKA_Actor(t);
  at->bars = 0;
  at->bar_remainder = 30;
  at->queued_slot = 4;
  waza_.steps[0].mecha_knockback.launch = 6;
  Running(a);
  Pass(a, t);
  EXPECT_EQ(at->bars, -1);
  EXPECT_EQ(at->bar_remainder, 0);
  EXPECT_EQ(at->queued_slot, -1);
  EXPECT_EQ(t->technique->down_value, 100);
  EXPECT_EQ(t->technique->vertical_speed, 6 * 256);
  EXPECT_EQ(t->technique->stagger_timer, 127);
  a->technique->rehit_wait = 0;
  EXPECT_EQ(HIT_Damage_Gauge(a, t, 500), 2);
}

// The lying-down and knocked-out branches: a mecha sent flying leaves the
// down state (and its heavy gravity) rather than rising while lying; one
// that is not launched stays down.
TEST_F(HitTest, ALaunchedMechaLeavesTheDownState) {
  struct Case {
    const char* name;
    int32_t bars, motion, launch, launch_lying;
    int32_t motion_after, vertical_after, stagger_after, gravity_after;
  } cases[] = {
      {"lying, launched again", 1, 6, 0, 2, 0, 2 * 256, 12, -128},
      {"lying, not launched", 1, 6, 0, 0, 6, 0, 0, -512},
      {"knocked out lying, launched", -1, 6, 0, 3, 0, 3 * 256, 127, -128},
      {"knocked out lying, too weak", -1, 6, 0, 1, 6, 0, 0, -512},
      {"knocked out walking", -1, 1, 0, 0, 0, 2 * 256, 127, -128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskRecord* a = Fighter(0, 1, 100, 100);
    TaskRecord* t = Fighter(1, 2, 110, 100);
    Running(a);
    WazaStep& s = waza_.steps[0];
    s.mecha_knockback.direction = 1;
    s.mecha_knockback.stagger_frames = 12;
    s.mecha_knockback.launch = static_cast<int8_t>(c.launch);
    s.mecha_knockback.launch_lying = static_cast<int8_t>(c.launch_lying);
    MekaActor* at = MEKA_Actor(t);
    at->bars = static_cast<int16_t>(c.bars);
    at->motion = static_cast<int8_t>(c.motion);
    // A lying mecha falls four times as hard.
    VEC_Set(t, 1, VEC_VERTICAL, c.motion == 6 ? -512 : -128);
    t->technique->motion_counters[0] = 9;
    HIT_Reaction_Mecha(a, t);
    EXPECT_EQ(at->motion, c.motion_after);
    EXPECT_EQ(t->technique->vertical_speed, c.vertical_after);
    EXPECT_EQ(t->technique->stagger_timer, c.stagger_after);
    EXPECT_EQ(t->motion->layers[1]->comp[VEC_VERTICAL].current, c.gravity_after);
    if (c.motion == 6) {
      EXPECT_EQ(t->technique->motion_counters[0], c.bars < 0 ? 9 : 0);
    }
    Remove(a, t);
  }
}

// Camera setting 2 (the step's camera byte) sends the attacker's camera to
// each hit point; other settings and the bytes after it do not.
TEST_F(HitTest, CameraSetting2JumpsToTheHitPoint) {
  MakeMap({});
  struct Case {
    uint8_t camera[3];
    bool jumps;
  } cases[] = {{{2, 0, 0}, true}, {{1, 0, 0}, false}, {{0, 0, 2}, false}, {{0, 0, 1}, false}};
  for (const Case& c : cases) {
    TaskRecord* cam = CAM_Create(0, 0, 0, 640, 480, 0);
    ASSERT_NE(cam, nullptr);
    TaskRecord* a = Fighter(0, 1, 100, 100);
    TaskRecord* t = Fighter(1, 2, 110, 100);
    a->technique->camera = cam;
    std::copy(std::begin(c.camera), std::end(c.camera), waza_.steps[0].camera);
    Running(a);
    int32_t x = 0, y = 0, z = 0;
    ASSERT_EQ(HIT_Check(nullptr, a, t, &x, &y, &z), 1);
    Pass(a, t);
    const CameraState* st = CAM_State(cam);
    EXPECT_EQ(st->follow_mode == 1, c.jumps) << int{c.camera[0]} << int{c.camera[2]};
    if (c.jumps) {
      EXPECT_EQ(st->point_x, x);
      EXPECT_EQ(st->point_y, y - z);
    }
    Remove(a, t);
    TASK_Delete(cam);
  }
}

// A hit books the chain's hits and damage for the slot that chose the
// technique, beside the fight's damage of that slot.
TEST_F(HitTest, AHitBooksTheChainPerSlot) {
  TaskRecord* a = Fighter(0, 1, 100, 100);
  TaskRecord* t = Fighter(1, 2, 110, 100);
  Running(a);
  a->technique->slot = 4;
  MekaActor* oa = MEKA_Actor(a);
  oa->slot_damage[4] = 7;
  Pass(a, t);
  a->technique->rehit_wait = 0;
  Pass(a, t);
  EXPECT_EQ(oa->slot_chain_hits[4], 2);
  EXPECT_GT(oa->chain_damage, 0);
  EXPECT_EQ(oa->slot_chain_damage[4], oa->chain_damage);
  EXPECT_EQ(oa->slot_damage[4], 7 + oa->chain_damage);
  EXPECT_EQ(oa->slot_chain_hits[3], 0);
}

// While the target's armour holds on a step that freezes, its sprite stands
// still for the attacker's hit wait plus one or two frames, then runs on;
// a technique stopped during the pause lets it run at once.
TEST_F(HitTest, AHitOnFreezingArmourPausesTheTargetsAnimation) {
  for (bool stop : {false, true}) {
    TaskRecord* a = Fighter(0, 1, 100, 100);
    TaskRecord* t = Fighter(1, 2, 110, 100);
    Running(a);
    waza_.steps[0].hit.rehit_wait = 5;
    WazaRecord own;
    WAZA_Record_Init(&own);
    own.steps[0].flags = 4;
    own.steps[0].entries[0].armor_rate = 1;
    Running(t, &own);
    t->technique->armor = 1000;
    SpriteInstance* sp = SPR_Get(t->sprite->instance);
    sp->running = 1;
    Pass(a, t);
    const int32_t pause = t->technique->anim_pause;
    EXPECT_GE(pause, 6);
    EXPECT_LE(pause, 7);
    EXPECT_EQ(sp->running, 0);
    if (stop) {
      WAZA_Stop(t);
      EXPECT_EQ(sp->running, 1);
    } else {
      for (int32_t f = 1; f < pause; ++f) WAZA_Tick(t);
      EXPECT_EQ(sp->running, 0);
      WAZA_Tick(t);
      EXPECT_EQ(sp->running, 1);
    }
    Remove(a, t);
  }
}

TEST_F(HitTest, LoopingSoundsTakeFourSlots) {
  TaskRecord* t = Fighter(0, 1, 100, 100);
  for (int32_t se = 10; se < 15; ++se) WAZA_Se_Start(t, se, 1);
  EXPECT_EQ(std::vector<int16_t>(t->technique->loop_sounds, t->technique->loop_sounds + 4),
            (std::vector<int16_t>{10, 11, 12, 13}));
  EXPECT_EQ(TraceCount("ERROR !!! \x8b\x5a\x8c\xf8\x89\xca\x89\xb9\x83\x8b\x81\x5b\x83\x76\x8e\x77"
                       "\x92\xe8\x82\xb5\x82\xb7\x82\xac"),
            1);
  WAZA_Se_Stop(t, 11);
  EXPECT_EQ(t->technique->loop_sounds[1], -1);
  WAZA_Se_Stop(t, 11);
  EXPECT_EQ(TraceCount("\x8c\x78\x8d\x90\x81\x46\x8e\x67\x82\xed\x82\xea\x82\xc4\x82\xa2\x82\xc8"
                       "\x82\xa2\x8b\x5a\x8c\xf8\x89\xca\x89\xb9\x82\xf0\x92\xe2\x8e\x7e\x82\xb5"
                       "\x82\xe6\x82\xa4\x82\xc6\x82\xb5\x82\xbd"),
            1);
  WAZA_Se_Start(t, 20, 1);
  EXPECT_EQ(t->technique->loop_sounds[1], 20);
  WAZA_Se_Stop_All(t);
  for (int16_t s : t->technique->loop_sounds) EXPECT_EQ(s, -1);
}

// The pass task: one at a time, and it moves and tests the live objects
// every frame.
TEST_F(HitTest, ThePassTaskRunsEachFrame) {
  TaskRecord* pass = HIT_Pass_Create();
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(HIT_Pass_Create(), nullptr);
  TaskRecord* a = Fighter(1, 1, 100, 100);
  // Within reach of the attack box, the bodies only touching: overlapping
  // mecha would push each other apart first.
  TaskRecord* t = Fighter(0, 2, 116, 100);
  Running(a);
  const int32_t before = Hp(t);
  TASK_Run_All();
  EXPECT_EQ(Hp(t), before - 50);
  HIT_Pass_Delete();
  EXPECT_FALSE(pass->live);
  EXPECT_NE(HIT_Pass_Create(), nullptr);
  HIT_Pass_Delete();
}

// A flash sets the sprite's draw mode and levels from the pattern, each
// random level its own draw of the game's generator; the pattern already
// shown, or -1, gives the saved drawing back.
TEST_F(HitTest, FlashPatternsAndTheirRestore) {
  TaskRecord* t = Fighter(1, 1, 100, 100);
  t->sprite->instance = SPR_Find_Free();
  ASSERT_EQ(SPR_Create_Frame(t->sprite->instance, t->tNo, 128, 100, 100, set_, 0), 1);
  SpriteInstance* sp = SPR_Get(t->sprite->instance);
  WazaState* w = t->technique;
  w->saved_draw_mode = DM_ADD;
  w->saved_level1 = 9;
  const struct {
    int32_t pattern;
    int32_t mode, level1, level2;
    int32_t draws;
  } cases[] = {
      {0, DM_TINT, 15, 0, 1},      {1, DM_TINT, 0x0A0F, 0, 1},  {2, DM_TINT, 0, 30, 0},
      {3, DM_TINT, 0x0A0A, 15, 1}, {4, DM_TINT, 0x0A0F, 15, 2}, {5, DM_BRIGHTNESS, 48, 77, 1},
  };
  for (const auto& c : cases) {
    GameSrand(42);
    const int32_t r1 = GameRand(), r2 = GameRand();
    GameSrand(42);
    sp->level2 = 77;
    HIT_Flash_Set(t, c.pattern);
    EXPECT_EQ(w->flash_pattern, c.pattern);
    EXPECT_EQ(sp->draw_mode, c.mode) << c.pattern;
    // The first draw goes to the first level word that takes one.
    const int32_t first = c.pattern == 5 ? r1 % 8 : r1 % 16;
    const bool level1_random = c.pattern == 0 || c.pattern == 1 || c.pattern == 4 || c.pattern == 5;
    EXPECT_EQ(sp->level1, c.level1 + (level1_random ? first : 0)) << c.pattern;
    const int32_t second = c.pattern == 3 ? r1 % 16 : c.pattern == 4 ? r2 % 16 : 0;
    EXPECT_EQ(sp->level2, c.level2 + second) << c.pattern;
    GameSrand(42);
    for (int32_t i = 0; i < c.draws; ++i) GameRand();
    const uint32_t after = GameRandState();
    GameSrand(42);
    HIT_Flash_Set(t, -1);
    EXPECT_EQ(GameRandState(), 42u);
    GameSrand(42);
    HIT_Flash_Set(t, c.pattern);
    EXPECT_EQ(GameRandState(), after) << c.pattern;
    // Asked again for the pattern it shows, the flash ends.
    HIT_Flash_Set(t, c.pattern);
    EXPECT_EQ(w->flash_pattern, -1);
    EXPECT_EQ(sp->draw_mode, DM_ADD);
    EXPECT_EQ(sp->level1, 9);
  }
  HIT_Flash_Set(nullptr, 3);
}

}  // namespace
