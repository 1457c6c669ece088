// The mecha's motion states beyond standing and moving (appearing,
// vanishing, the walk's steps, the landing roll, the stagger in the air),
// the fixed-technique controller, the gauge hooks and what the AI reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/actor_fixture.h"
#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/meka_control.h"
#include "battle/progress.h"
#include "battle/waza.h"
#include "battle/waza_motion.h"
#include "battle/waza_step.h"
#include "host/files.h"
#include "platform/formats/wave_format.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "platform/sound/battle_sound.h"
#include "stage/effect.h"
#include "stage/map.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

class MekaMotionTest : public battle_test::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    std::vector<WazaRecord> techniques;
    for (int32_t i = 0; i < 4; ++i) {
      WazaRecord r = battle_test::WazaBuilder().HeatCost(0).Build();
      r.steps[0].entries[0] = battle_test::TimedEntry(30, 0);
      techniques.push_back(r);
    }
    WriteWaza(1, techniques);
    ASSERT_EQ(WAZA_Acquire(1), 1);
    // Eight one-frame steps for every animation the states use.
    SpriteSet* set = SPR_Set_Get(set_);
    ASSERT_NE(set, nullptr);
    for (int32_t anim : {1, 2, 6, 7, 8, 9, 10, 26, 27, 28, 29, 30, 31, 32, 33, 34}) {
      set->sequences[static_cast<size_t>(anim)].assign(8, AnimStep{0, 0, {}});
    }
    InitVirtualPad(&GamePad, nullptr, nullptr);
    MekaHooks = MekaHookTable{};
  }
  void TearDown() override {
    MekaHooks = MekaHookTable{};
    for (TaskRecord* t : MekaSlots) {
      if (MEKA_Actor(t)) WAZA_Stop(t);
    }
    WAZA_Release(1);
    InitVirtualPad(&GamePad, nullptr, nullptr);
    ActorTest::TearDown();
  }
  // A model-1 mecha on a sprite frame, with a target in slot 2.
  TaskRecord* Shown(int32_t id) {
    TaskRecord* t = Fighter(0, id, 100, 100);
    t->technique->mecha_type = 1;
    // The motion-state row of a created mecha.
    for (int32_t row = 0; row < 4; ++row) TASK_Exec_Create(t, row);
    for (int32_t step = 0; step <= 10; ++step) {
      TASK_Func_Set(t, 2, step, MEKA_Motion_Step, MEKA_Motion_Enter);
    }
    t->sprite->instance = SPR_Find_Free();
    EXPECT_EQ(SPR_Create_Frame(t->sprite->instance, t->tNo, 128, 100, 100, set_, 0), 1);
    TaskRecord* enemy = Fighter(1, 2, 200, 100);
    t->technique->targets[WAZA_TARGET_MOVE].object = enemy;
    return t;
  }
  static SpriteInstance* Sprite(TaskRecord* t) { return SPR_Get(t->sprite->instance); }
  // The running animation ends, as the sprite pass would end it.
  static void EndAnim(TaskRecord* t) { SPR_Anim_Stop(t->sprite->instance); }
  static const MoveComponent& Speed(TaskRecord* t) { return t->motion->layers[0]->comp[VEC_SPEED]; }
};

TEST_F(MekaMotionTest, TheAiReadsReactionHeatHoldAndSuperLock) {
  TaskRecord* t = Shown(0);
  MekaActor* a = MEKA_Actor(t);
  const WazaKnockbackBlock knockback{};
  EXPECT_EQ(MEKA_Hit_Reaction(t), 0);
  EXPECT_EQ(MEKA_Heat_Hold(t), 0);
  EXPECT_EQ(MEKA_Super_Lock(t), 0);
  t->technique->knockback = &knockback;
  a->chain_active = 1;
  a->super_used = 1;
  EXPECT_EQ(MEKA_Hit_Reaction(t), 1);
  EXPECT_EQ(MEKA_Heat_Hold(t), 1);
  EXPECT_EQ(MEKA_Super_Lock(t), 1);
  // No mecha: nothing to react, nothing held, and no super for it.
  EXPECT_EQ(MEKA_Hit_Reaction(nullptr), 0);
  EXPECT_EQ(MEKA_Heat_Hold(nullptr), 0);
  EXPECT_EQ(MEKA_Super_Lock(nullptr), 1);
}

// The fixed-technique controller starts the menu's technique on a fresh
// press of button 1 only.
TEST_F(MekaMotionTest, TheFixedControllerStartsTheMenuTechnique) {
  static int32_t chosen = 0;
  struct Case {
    const char* name;
    std::vector<uint16_t> pad;
    int32_t technique;
    bool hook;
    int32_t heat;
    bool staggered;
    int32_t started;  // technique index, -1 none
  } cases[] = {
      {"fresh press", {0, PAD_BUTTON1}, 3, true, 0, false, 3},
      {"held from before", {PAD_BUTTON1, PAD_BUTTON1}, 3, true, 0, false, -1},
      {"other button", {0, PAD_BUTTON2}, 3, true, 0, false, -1},
      {"nothing chosen", {0, PAD_BUTTON1}, -1, true, 0, false, -1},
      {"no menu above", {0, PAD_BUTTON1}, 3, false, 0, false, -1},
      {"heat left", {0, PAD_BUTTON1}, 3, true, 5, false, -1},
      {"staggered", {0, PAD_BUTTON1}, 3, true, 0, true, -1},
      {"beyond the model", {0, PAD_BUTTON1}, 4, true, 0, false, -1},
  };
  const WazaKnockbackBlock knockback{};
  for (const Case& c : cases) {
    TaskRecord* t = Shown(0);
    MekaActor* a = MEKA_Actor(t);
    a->heat = static_cast<int16_t>(c.heat);
    if (c.staggered) {
      t->technique->knockback = &knockback;
      t->technique->stagger_timer = 50;
    }
    chosen = c.technique;
    MekaHooks.menu_technique = c.hook ? +[] { return chosen; } : nullptr;
    InitVirtualPad(&GamePad, nullptr, nullptr);
    for (uint16_t w : c.pad) UpdateVirtualPad(&GamePad, 0, w);
    EXPECT_EQ(MEKA_Pad_Fixed_Control(t, 1), t->live_next) << c.name;
    EXPECT_EQ(a->technique_running ? t->technique->technique_index : -1, c.started) << c.name;
    WAZA_Stop(t);
    t->technique->knockback = nullptr;
    MekaSlots[0] = MekaSlots[2] = nullptr;
  }
}

// The challenge mode changes heat and force gains through the hooks,
// before they are added.
TEST_F(MekaMotionTest, GaugeGainsPassTheHooksBeforeTheyAdd) {
  TaskRecord* t = Shown(0);
  MekaActor* a = MEKA_Actor(t);
  EXPECT_EQ(MEKA_Heat_Add(t, 10), 0);
  EXPECT_EQ(a->heat, 10);
  MekaHooks.mod_heat = [](TaskRecord*, int32_t* amount) { *amount /= 2; };
  MekaHooks.mod_force = [](TaskRecord*, int32_t* amount) { *amount *= 3; };
  EXPECT_EQ(MEKA_Heat_Add(t, 10), 0);
  EXPECT_EQ(a->heat, 15);
  a->force = 9000;
  // 400 tripled fills the gauge.
  EXPECT_EQ(MEKA_Force_Add(t, 400), 1);
  EXPECT_EQ(a->force, 10000);
}

// State 8 grows the sprite in: shown with its sound, four frames of
// growth to full size, the flash fading by 6 a frame, then standing.
TEST_F(MekaMotionTest, TheAppearanceGrowsInAndStands) {
  TaskRecord* t = Shown(0);
  SpriteInstance* sp = Sprite(t);
  sp->visible = 0;
  MEKA_Motion_Change(t, 8);
  EXPECT_EQ(sp->draw_mode, DM_ADD_LEVEL);
  EXPECT_EQ(sp->sequence, 2);
  EXPECT_EQ(sp->running, 0);
  struct Frame {
    int32_t scale_x, scale_y, level, mode, visible, state;
  };
  std::vector<Frame> seen;
  for (int32_t f = 0; f < 12; ++f) {
    MEKA_Motion_Step(t, 2);
    seen.push_back(
        {sp->scale_x, sp->scale_y, sp->level1, sp->draw_mode, sp->visible, MEKA_Motion_State(t)});
  }
  const std::vector<Frame> expected = {
      {64, 512, 0, DM_ADD_LEVEL, 1, 8},    {112, 448, 8, DM_ADD_LEVEL, 1, 8},
      {160, 384, 16, DM_ADD_LEVEL, 1, 8},  {208, 320, 24, DM_ADD_LEVEL, 1, 8},
      {256, 256, 61, DM_BRIGHTNESS, 1, 8}, {256, 256, 55, DM_BRIGHTNESS, 1, 8},
      {256, 256, 49, DM_BRIGHTNESS, 1, 8}, {256, 256, 43, DM_BRIGHTNESS, 1, 8},
      {256, 256, 37, DM_BRIGHTNESS, 1, 8}, {256, 256, 31, DM_BRIGHTNESS, 1, 8},
      {256, 256, 31, DM_BRIGHTNESS, 1, 0}, {256, 256, 31, DM_BRIGHTNESS, 1, 0},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].scale_x, expected[i].scale_x) << i;
    EXPECT_EQ(seen[i].scale_y, expected[i].scale_y) << i;
    EXPECT_EQ(seen[i].level, expected[i].level) << i;
    EXPECT_EQ(seen[i].mode, expected[i].mode) << i;
    EXPECT_EQ(seen[i].visible, expected[i].visible) << i;
    EXPECT_EQ(seen[i].state, expected[i].state) << i;
  }
  EXPECT_EQ(t->sprite->anim, 6);
}

// In waves and replays the appearance waits first: one draw a frame, a
// chance in four to go on, and never more than 13 frames.
TEST_F(MekaMotionTest, InWavesTheAppearanceWaitsOneDrawAFrame) {
  for (uint32_t seed : {1u, 7u, 12345u, 99u}) {
    // The frame the wait ends on: the first 0 of rand % 4, at most the
    // 13th.
    GameSrand(seed);
    int32_t frames = 0;
    do {
      ++frames;
    } while (GameRand() % 4 != 0 && frames < 13);
    const uint32_t after = GameRandState();
    GameSrand(seed);
    BattleKind = BKIND_WAVE;
    TaskRecord* t = Shown(0);
    Sprite(t)->visible = 0;
    MEKA_Motion_Change(t, 8);
    int32_t shown_at = 0;
    for (int32_t f = 1; f <= 20 && !shown_at; ++f) {
      MEKA_Motion_Step(t, 2);
      if (Sprite(t)->visible) shown_at = f;
    }
    // The frame after the wait shows the sprite, and no frame drew twice.
    EXPECT_EQ(shown_at, frames + 1) << seed;
    EXPECT_EQ(GameRandState(), after) << seed;
    MekaSlots[0] = MekaSlots[2] = nullptr;
  }
}

// States 9 and 10 shrink the sprite away: a first frame of sound and
// hit-stop, then 8 less of the level a frame until it is gone.
TEST_F(MekaMotionTest, TheVanishingShrinksAwayAndHides) {
  for (int32_t state : {9, 10}) {
    TaskRecord* t = Shown(0);
    SpriteInstance* sp = Sprite(t);
    sp->visible = 1;
    MEKA_Motion_Change(t, state);
    EXPECT_EQ(sp->level1, 32);
    std::vector<int32_t> levels;
    for (int32_t f = 0; f < 8 && MEKA_Motion_State(t) == state; ++f) {
      MEKA_Motion_Step(t, 2);
      levels.push_back(sp->level1);
    }
    EXPECT_EQ(levels, (std::vector<int32_t>{32, 24, 16, 8, 0})) << state;
    EXPECT_EQ(MEKA_Motion_State(t), 0) << state;
    EXPECT_EQ(sp->visible, 0) << state;
    EXPECT_EQ(sp->scale_x, 256 - 4 * 48) << state;
    MekaSlots[0] = MekaSlots[2] = nullptr;
  }
}

// Walk style 0: each end of a walk animation steps the phase; phases 1
// and 3 stop the mecha, 0 and 2 walk at the gait. Other styles keep
// walking and restart animation 7.
TEST_F(MekaMotionTest, TheWalkStepsItsPhasesAtEachAnimationEnd) {
  TaskRecord* t = Shown(0);
  MEKA_Motion_Change(t, 1);
  ASSERT_EQ(MEKA_Actor(t)->gait_speed, 8);
  EXPECT_EQ(t->sprite->anim, 7);
  MEKA_Motion_Step(t, 2);
  EXPECT_EQ(t->sprite->anim, 7);  // still playing
  struct Phase {
    int32_t anim, speed_target;
  } phases[] = {{8, 0}, {9, 8 * 256}, {10, 0}, {7, 8 * 256}, {8, 0}};
  for (const Phase& p : phases) {
    EndAnim(t);
    MEKA_Motion_Step(t, 2);
    EXPECT_EQ(t->sprite->anim, p.anim);
    EXPECT_EQ(Speed(t).target, p.speed_target) << p.anim;
  }
  MEKA_Actor(t)->walk_style = 1;
  for (int32_t i = 0; i < 2; ++i) {
    EndAnim(t);
    MEKA_Motion_Step(t, 2);
    EXPECT_EQ(t->sprite->anim, 7);
    EXPECT_EQ(Speed(t).target, 0);  // the last style-0 phase's stop is kept
  }
}

// The dash loop plays its sound looped while neither sound 121 nor 122
// plays, with one loop user however long the dash lasts; leaving the
// dash lets go of a playing 122.
TEST_F(MekaMotionTest, TheDashLoopHoldsOneUserAndKeepsQuietUnderItsStandIns) {
  for (int32_t n : {121, 122}) {
    WaveFormat f{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
    const std::vector<uint8_t> pcm(22050, 0xC0);  // a second
    const std::vector<uint8_t> file = BuildPcmWav(f, pcm.data(), pcm.size());
    const std::string path = std::string("Se\\") + SE_Entry(n)->name + ".WAV";
    ASSERT_TRUE(host::WriteFileAtomic(path, file.data(), file.size()));
  }
  ASSERT_EQ(InitSound(), 1);
  ASSERT_EQ(SE_Load(121), 1);
  ASSERT_EQ(SE_Load(122), 1);
  TaskRecord* t = Shown(0);
  MekaActor* a = MEKA_Actor(t);
  a->sounds[2] = 122;
  MEKA_Motion_Change(t, 2);
  for (int32_t f = 0; f < 4; ++f) MEKA_Motion_Step(t, 2);
  EXPECT_EQ(SE_Is_Playing(122), 1);
  EXPECT_EQ(SE_Entry(122)->loop_users, 1);
  MEKA_Motion_Change(t, 3);
  EXPECT_EQ(SE_Entry(122)->loop_users, 0);
  EXPECT_EQ(SE_Is_Playing(122), 0);
  // Under sound 121 the loop does not start.
  SE_Play(121, 0);
  MEKA_Motion_Change(t, 2);
  MEKA_Motion_Step(t, 2);
  EXPECT_EQ(SE_Is_Playing(122), 0);
  SE_Release_All();
  ReleaseSound();
}

// The landing roll runs 28 up to 28 + level, then 32, 33 or 34 by the
// level, then on through 34, and gives the remembered animation back.
TEST_F(MekaMotionTest, TheLandingRollRunsItsAnimationsByLevel) {
  const struct {
    int32_t level;
    std::vector<int32_t> anims;
  } cases[] = {
      {0, {28, 34}},
      {1, {28, 29, 33, 34}},
      {2, {28, 29, 30, 32, 33, 34}},
      {3, {28, 29, 30, 31, 32, 33, 34}},
  };
  for (const auto& c : cases) {
    TaskRecord* t = Shown(0);
    WazaState* w = t->technique;
    MEKA_Anim_Pending_Set(t, 6, 1, 1);
    w->landing_roll = static_cast<int8_t>(c.level);
    MEKA_Anim_Set(0, t, 28, 1, 0);
    std::vector<int32_t> anims{t->sprite->anim};
    EXPECT_EQ(MEKA_Bounce_Step(t), 1);  // waits for the animation's end
    for (int32_t f = 0; f < 10 && w->landing_roll >= 0; ++f) {
      EndAnim(t);
      EXPECT_EQ(MEKA_Bounce_Step(t), 1);
      if (w->landing_roll >= 0) anims.push_back(t->sprite->anim);
    }
    EXPECT_EQ(anims, c.anims) << c.level;
    EXPECT_EQ(w->landing_roll, -1);
    EXPECT_EQ(t->sprite->anim, 6);
    EXPECT_EQ(MEKA_Bounce_Step(t), 0);
    MekaSlots[0] = MekaSlots[2] = nullptr;
  }
}

// Staggered in the air the pose follows the change of height; when the
// timer runs out, frames 1-2 run back to 0 and frames 3 on run up to 7.
TEST_F(MekaMotionTest, AnAirStaggerPoseFollowsTheHeightAndRunsOut) {
  const struct {
    int32_t rise;  // height change over the frame
    int32_t frame;
    std::vector<int32_t> run_out;
  } cases[] = {
      {20, 0, {}},          {17, 0, {}},    {10, 1, {0}},           {5, 1, {0}},
      {4, 2, {1, 0}},       {0, 2, {1, 0}}, {-20, 3, {4, 5, 6, 7}}, {-47, 4, {5, 6, 7}},
      {-200, 4, {5, 6, 7}},
  };
  const WazaKnockbackBlock knockback{};
  for (const auto& c : cases) {
    TaskRecord* t = Shown(0);
    WazaState* w = t->technique;
    MEKA_Anim_Pending_Set(t, 6, 1, 1);
    MEKA_Anim_Set(1, t, 2, 1, 0);
    w->knockback = &knockback;
    w->stagger_timer = 1;
    t->motion->z = 100;
    t->motion->copy_z = 100 - c.rise;
    EXPECT_EQ(MEKA_Stagger_Step(t), 1);
    EXPECT_EQ(Sprite(t)->step, c.frame) << c.rise;
    std::vector<int32_t> run_out;
    for (int32_t f = 0; f < 10 && w->knockback; ++f) {
      EXPECT_EQ(MEKA_Stagger_Step(t), 1);
      if (w->knockback) run_out.push_back(Sprite(t)->step);
    }
    EXPECT_EQ(run_out, c.run_out) << c.rise;
    EXPECT_EQ(w->knockback, nullptr);
    EXPECT_EQ(t->sprite->anim, 6);
    EXPECT_EQ(MEKA_Stagger_Step(t), 0);
    MekaSlots[0] = MekaSlots[2] = nullptr;
  }
}

// A down event the story waits for keeps a finishing blow from arming the
// mecha's destruction.
TEST_F(MekaMotionTest, AnArmedDownEventKeepsTheDestructionUnarmed) {
  TaskRecord* t = Shown(0);
  MekaActor* a = MEKA_Actor(t);
  Battle_Event_Clear();
  MEKA_Destroy_Arm(t, 30);
  EXPECT_EQ(a->destroy_countdown, 30);
  a->destroy_countdown = 0;
  Battle_Event_Set(0, BEVENT_DOWN, 0, 0);
  MEKA_Destroy_Arm(t, 30);
  EXPECT_EQ(a->destroy_countdown, 0);
  // Another mecha's down event does not hold this one.
  Battle_Event_Clear();
  Battle_Event_Set(0, BEVENT_DOWN, 5, 0);
  MEKA_Destroy_Arm(t, 30);
  EXPECT_EQ(a->destroy_countdown, 30);
  Battle_Event_Clear();
}

// Lying down the mecha falls four times as hard; getting up gives the
// falling term back its -128.
TEST_F(MekaMotionTest, TheDownStateFallsFourTimesAsHard) {
  TaskRecord* t = Shown(0);
  Map_Gravity_Init(t);
  const MoveComponent& gravity = t->motion->layers[1]->comp[VEC_VERTICAL];
  ASSERT_EQ(gravity.current, -128);
  MEKA_Motion_Change(t, 6);
  EXPECT_EQ(gravity.current, -512);
  MEKA_Motion_Change(t, 7);
  EXPECT_EQ(gravity.current, -128);
  MEKA_Motion_Change(t, 0);
  EXPECT_EQ(gravity.current, -128);
}

// The dash's hop is a lifting term of 112 in the dash's own layer; in the
// air a technique switches it off and the dash's count running out on
// again.
TEST_F(MekaMotionTest, TheDashHopIsAVerticalTermOfItsLayer) {
  TaskRecord* t = Shown(0);
  MekaActor* a = MEKA_Actor(t);
  const MoveComponent& lift = t->motion->layers[0]->comp[VEC_VERTICAL];
  MEKA_Motion_Change(t, 2);
  EXPECT_EQ(lift.mode, VEC_MODE_LINEAR);
  EXPECT_EQ(lift.current, 112);
  EXPECT_EQ(t->technique->vertical_speed, 0);
  EXPECT_EQ(t->technique->motion_counters[0], 5);
  t->motion->z = 40;
  t->motion->fix_z = 40 * 65536;
  a->technique_running = 1;
  MEKA_Motion_Step(t, 2);
  EXPECT_EQ(lift.mode, VEC_MODE_OFF);
  a->technique_running = 0;
  for (int32_t f = 0; f < 3; ++f) MEKA_Motion_Step(t, 2);
  EXPECT_EQ(lift.mode, VEC_MODE_OFF);
  MEKA_Motion_Step(t, 2);  // the count reaches 0
  EXPECT_EQ(lift.mode, VEC_MODE_LINEAR);
  EXPECT_EQ(lift.current, 112);
}

// The lock-on move: on the ground toward the target at the gait, slowing
// to a stop after 6 frames; in the air a downward term and the falling
// pose; an AI mecha's move has no stop count; during a technique the move
// takes the technique's speed.
TEST_F(MekaMotionTest, TheLockOnMoveOnTheGroundInTheAirAndForTheAi) {
  struct Case {
    const char* name;
    int32_t kind, z;
    int32_t counter, speed_target, vertical_mode, vertical;
  } cases[] = {
      {"pad, ground", 0, 0, 6, 32 * 256, VEC_MODE_OFF, 0},
      {"pad, air", 0, 40, 6, 0, VEC_MODE_LINEAR, -1024},
      {"ai, ground", 4, 0, -1, 20 * 256, VEC_MODE_OFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskRecord* t = Shown(0);
    MekaActor* a = MEKA_Actor(t);
    a->kind = static_cast<uint8_t>(c.kind);
    a->gait_speed = 20;  // the AI's own gait; the pad's is set by the state
    t->motion->z = c.z;
    t->motion->fix_z = c.z * 65536;
    MEKA_Motion_Change(t, 4);
    const MoveVector* v = t->motion->layers[5];
    EXPECT_EQ(v->active, 1);
    EXPECT_EQ(t->technique->motion_counters[0], c.counter);
    EXPECT_EQ(v->comp[VEC_SPEED].target, c.speed_target);
    EXPECT_EQ(v->comp[VEC_VERTICAL].mode, c.vertical_mode);
    if (c.vertical_mode) {
      EXPECT_EQ(v->comp[VEC_VERTICAL].current, c.vertical);
    }
    MEKA_Motion_Step(t, 2);
    if (c.z > 0) {
      EXPECT_EQ(t->sprite->anim, 26);
    }
    if (c.kind == 0 && c.z == 0) {
      EXPECT_EQ(v->comp[VEC_HEADING].target, 0);  // toward the target on the right
      for (int32_t f = 1; f < 6; ++f) MEKA_Motion_Step(t, 2);
      EXPECT_EQ(t->sprite->anim, 25);
      EXPECT_EQ(v->comp[VEC_SPEED].target, 0);
      // A technique's speed carries the move on.
      MoveComponent& own = t->motion->layers[WAZA_LAYER]->comp[VEC_SPEED];
      own.target = 12 * 256;
      own.step = 512;
      a->technique_running = 1;
      MEKA_Motion_Step(t, 2);
      EXPECT_EQ(v->comp[VEC_SPEED].target, 12 * 256);
      EXPECT_EQ(v->comp[VEC_SPEED].step, 512);
      a->technique_running = 0;
    }
    if (c.kind == 4) {
      for (int32_t f = 0; f < 10; ++f) MEKA_Motion_Step(t, 2);
      EXPECT_EQ(v->comp[VEC_SPEED].target, c.speed_target);
    }
    MekaSlots[0] = MekaSlots[2] = nullptr;
  }
}

// A jump from the ground raises ten puffs of ground smoke around the
// mecha's point; one already in the air raises none.
TEST_F(MekaMotionTest, AJumpFromTheGroundRaisesTenPuffsOfSmoke) {
  const int32_t effect_set = EffectSpriteSet;
  EffectSpriteSet = set_;
  for (int32_t z : {0, 30}) {
    TaskRecord* t = Shown(0);
    t->motion->z = z;
    t->motion->fix_z = z * 65536;
    MEKA_Motion_Change(t, 5);
    int32_t puffs = 0;
    for (int32_t n = 0; n < TASK_MAX; ++n) {
      TaskRecord* e = TASK_Get(n);
      if (!e || !e->live || e->category != TASK_CAT_EFFECT || EFT_State(e)->type != 2) continue;
      ++puffs;
      EXPECT_LE(std::abs(e->motion->x - 100), 8);
      EXPECT_LE(std::abs(e->motion->y - 100), 8);
      TASK_Delete(e);
    }
    EXPECT_EQ(puffs, z == 0 ? 10 : 0) << z;
    EXPECT_EQ(t->technique->vertical_speed, 1536);
    MekaSlots[0] = MekaSlots[2] = nullptr;
  }
  EffectSpriteSet = effect_set;
}

// Landing into a roll ends the turn the mecha was making.
TEST_F(MekaMotionTest, TheLandingRollSettlesTheFacing) {
  TaskRecord* t = Shown(0);
  MoveComponent& facing = t->motion->layers[0]->comp[VEC_FACING];
  facing.mode = VEC_MODE_SHORTEST;
  facing.current = 30 * 256;
  facing.target = 180 * 256;
  t->motion->copy_z = 10;
  t->motion->z = 0;
  t->technique->vertical_speed = -2048;
  MEKA_Landing(t);
  EXPECT_EQ(t->technique->landing_roll, 2);
  EXPECT_EQ(facing.current, 180 * 256);
}

// The after-image block hands its effect a level or two and the bytes of
// its data: mode 1 the low byte of its value and the size of the second,
// mode 2 the value's low, high and low byte and the size.
TEST_F(MekaMotionTest, AfterImagesTakeTheirBlocksBytes) {
  const int32_t effect_set = EffectSpriteSet;
  EffectSpriteSet = set_;
  struct Case {
    uint8_t mode;
    int32_t type;
    std::vector<uint8_t> bytes;
  } cases[] = {{1, 0, {0x34, 7, 0, 0}}, {2, 1, {0x34, 0x12, 0x34, 7}}};
  for (const Case& c : cases) {
    TaskRecord* t = Shown(0);
    WazaStep step;
    WAZA_Step_Init(&step);
    step.afterimage.mode = c.mode;
    step.afterimage.level1 = 20;
    step.afterimage.level2 = 9;
    step.afterimage.data = 0x1234;
    step.afterimage.data2 = -7;
    WAZA_Afterimage(t, &step);
    TaskRecord* image = nullptr;
    for (int32_t n = 0; n < TASK_MAX; ++n) {
      TaskRecord* e = TASK_Get(n);
      if (e && e->live && e->category == TASK_CAT_EFFECT && EFT_State(e)->type == c.type) image = e;
    }
    ASSERT_NE(image, nullptr) << int{c.mode};
    const uint8_t* b = EFT_State(image)->priv.spec_data;
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), c.bytes) << int{c.mode};
    const SpriteInstance* sp = SPR_Get(image->sprite->instance);
    EXPECT_EQ(sp->level1, 20);
    if (c.mode == 2) {
      EXPECT_EQ(sp->level2, 9);
    }
    TASK_Delete(image);
    MekaSlots[0] = MekaSlots[2] = nullptr;
  }
  EffectSpriteSet = effect_set;
}

}  // namespace
