// The enemy AI's decisions: move timing, triggers and chances, the picks'
// rounds, the jump's pose, counters by distance band and height class, the debug switches,
// rows naming what does not exist, and a long AI-against-AI run that
// repeats itself from the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/cpu.h"
#include "battle/cpu_ai.h"
#include "battle/meka.h"
#include "battle/meka_control.h"
#include "battle/tama.h"
#include "battle/waza.h"
#include "battle/waza_step.h"
#include "host/files.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/random.h"
#include "stage/map.h"
#include "stage/map_fixture.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

using battle_test::CpuBuilder;
using battle_test::MekaSprite;
using battle_test::MekaWorldTest;
using battle_test::TimedEntry;

// A technique of one step of `frames` + 1 frames; `bullet` fires that
// bullet of the table once (none when negative).
WazaRecord Technique(int16_t frames, int16_t bullet = -1) {
  WazaRecord r;
  WAZA_Record_Init(&r);
  r.heat_cost = 0;
  r.steps[0].flags = 0;
  WazaStepEntry e = TimedEntry(frames, -1);
  if (bullet >= 0) e.flags = 8;
  r.steps[0].entries = {e};
  r.steps[0].emitter.bullet = bullet;
  r.steps[0].emitter.fire_se = -1;
  return r;
}

// A trigger that always holds and always passes its roll.
void Sure(CpuTrigger* t) {
  t->chance = 1000;
  t->own_mask = 0;
  t->target_mask = 0;
}

class CpuAiTest : public MekaWorldTest {
 protected:
  void SetUp() override {
    MekaWorldTest::SetUp();
    WriteSprite(1, MekaSprite(1, {0}, {{6, {0}}, {26, {0}}}));
    CpuDebug = {1, 1};
  }
  void TearDown() override {
    TASK_Del_Tama_Eft();
    TamaTable.clear();
    CpuDebug = {1, 1};
    MekaWorldTest::TearDown();
  }
  // Model 1 with these techniques and AI data.
  void Model(const std::vector<WazaRecord>& techniques, const CpuData& cpu) {
    WriteWaza(1, techniques);
    WriteCpu(1, cpu);
    MEKA_Type_Load(1, 0);
  }
  static TaskRecord* Mecha(int32_t id, int32_t kind, int32_t level, int32_t x, int32_t y) {
    TaskRecord* t = MEKA_Create(id & 1, id, 1, level, kind, x, y, 0, 0, kind);
    EXPECT_NE(t, nullptr);
    return t;
  }
  static void Aim(TaskRecord* from, TaskRecord* at) {
    WazaTarget& t = from->technique->targets[WAZA_TARGET_MOVE];
    t.object = at;
    t.x = at->motion->x;
    t.y = at->motion->y;
    t.z = at->motion->z;
  }
  static CpuState* Cpu(TaskRecord* t) { return MEKA_Actor(t)->cpu; }
};

TEST_F(CpuAiTest, AMoveStartsAfterItsGapAndRunsItsTimeThrough) {
  for (int16_t gap : {int16_t{0}, int16_t{5}}) {
    SCOPED_TRACE(gap);
    CpuData data = CpuBuilder(1, {}, 0, false);
    Sure(&data.moves[0].trigger);
    data.moves[0].pre_gap = gap;
    data.moves[0].move_time = 50;
    data.moves[0].end_mask = 0;
    Model({Technique(5)}, data);
    TaskRecord* t = Mecha(1, 4, 0, 100, 100);
    CpuState* s = Cpu(t);
    int32_t started = 0;
    int32_t running = 0;
    for (int32_t frame = 1; frame <= 200 && (started == 0 || s->move); ++frame) {
      CPU_Move_Step(t);
      if (s->move && started == 0) started = frame;
      if (s->move) ++running;
    }
    EXPECT_EQ(started, 1 + gap);
    EXPECT_EQ(running, 51);
    EXPECT_EQ(s->move_phase, 0);
    TASK_Delete(t);
    MEKA_Type_Unload(1);
  }
}

// A mecha put on the field without a heading walks where its move aims it:
// toward its target whichever side the target stands, and the first move
// turns it at once.
TEST_F(CpuAiTest, AWalkTowardTheTargetHeadsForItFromEitherSide) {
  for (int32_t target_x : {100, 500}) {
    SCOPED_TRACE(target_x);
    CpuData data = CpuBuilder(1, {}, 0, false);
    Sure(&data.moves[0].trigger);
    data.moves[0].gait = 1;
    data.moves[0].aim = 1;
    data.moves[0].speed = 4;
    data.moves[0].move_time = 100;
    data.moves[0].end_mask = 0;
    Model({Technique(5)}, data);
    TaskRecord* target = Mecha(0, 0, 0, target_x, 100);
    TaskRecord* t = Mecha(1, 4, 0, 300, 100);
    Aim(t, target);
    const int32_t before = std::abs(target_x - t->motion->x);
    for (int32_t frame = 0; frame < 20; ++frame) {
      CPU_Move_Step(t);
      Frame(t);
    }
    EXPECT_EQ(t->motion->heading, target_x < 300 ? 180 : 0);
    EXPECT_LT(std::abs(target_x - t->motion->x), before);
    TASK_Delete(t);
    TASK_Delete(target);
    MEKA_Type_Unload(1);
  }
}

TEST_F(CpuAiTest, TriggersNeedTheLevelAndChancesGrowWithIt) {
  CpuData data = CpuBuilder(1, {}, 0, false);
  Model({Technique(5)}, data);
  TaskRecord* low = Mecha(1, 4, 2, 100, 100);
  TaskRecord* high = Mecha(3, 4, 5, 100, 100);
  CpuTrigger t = data.moves[0].trigger;
  t.level = 3;
  EXPECT_EQ(CPU_Trigger_Check(low, &t, 999, 1), 0);
  EXPECT_EQ(CPU_Trigger_Check(high, &t, 999, 1), 1);
  // Priorities above the limit and HP at the limit do not hold.
  EXPECT_EQ(CPU_Trigger_Check(high, &t, t.priority - 1, 1), 0);
  t.hp_limit = MEKA_Actor(high)->bars;
  EXPECT_EQ(CPU_Trigger_Check(high, &t, 999, 1), 0);
  EXPECT_EQ(CPU_Chance(high, 500, 100, 3), 700);
  EXPECT_EQ(CPU_Chance(low, 500, 100, 3), 400);
}

// Rows that always pass would re-roll for ever among themselves: the pick
// halves them and ends, with the same draws from the same seed.
TEST_F(CpuAiTest, PicksAmongSureRowsEndAndRepeatFromTheSameSeed) {
  CpuData data = CpuBuilder(3, {1, 1, 1}, 0, false);
  for (CpuMove& m : data.moves) Sure(&m.trigger);
  for (CpuCombo& c : data.combos) {
    Sure(&c.attacks[0].trigger);
    c.attacks[0].technique = 0;
  }
  Model({Technique(5)}, data);
  TaskRecord* t = Mecha(1, 4, 0, 100, 100);
  for (int32_t repeat : {-1, 0, 1}) {
    SCOPED_TRACE(repeat);
    auto pick = [&] { return repeat < 0 ? CPU_Move_Pick(t) : CPU_Combo_Pick(t, repeat); };
    GameSrand(77);
    const int32_t first = pick();
    const uint32_t after = GameRandState();
    GameSrand(77);
    EXPECT_EQ(pick(), first);
    EXPECT_EQ(GameRandState(), after);
    if (repeat != 0) {
      EXPECT_GE(first, 0);
      EXPECT_LE(first, 2);
    }
  }
  // One candidate is taken without further rounds.
  data.moves.resize(1);
  *CPU_Data(1) = data;
  EXPECT_EQ(CPU_Move_Pick(t), 0);
}

// Among rows that end their rounds by themselves the pick goes on until
// exactly one passes, however long that takes: two rows of 10 per mille
// whose rounds run past 64 are won by whichever the draws make alone,
// here the second. The draws are followed with the generator written out
// from its definition.
TEST_F(CpuAiTest, PickRoundsRunUntilOneRowPassesAlone) {
  struct Lcg {
    uint32_t state;
    int32_t Next() {
      state = state * 214013u + 2531011u;
      return static_cast<int32_t>((state >> 16) & 0x7FFF);
    }
  };
  uint32_t seed = 0;
  uint32_t after = 0;
  for (uint32_t s = 1; s < 50'000'000 && seed == 0; ++s) {
    Lcg g{s};
    // Both rows roll in as candidates.
    if (g.Next() % 1000 >= 10 || g.Next() % 1000 >= 10) continue;
    int32_t rounds = 0;
    bool first = false;
    bool second = false;
    do {
      ++rounds;
      first = g.Next() % 1000 < 10;
      second = g.Next() % 1000 < 10;
    } while (first == second);
    if (rounds > 64 && second) {
      seed = s;
      after = g.state;
    }
  }
  ASSERT_NE(seed, 0u);
  CpuData data = CpuBuilder(2, {}, 0, false);
  for (CpuMove& m : data.moves) {
    Sure(&m.trigger);
    m.trigger.chance = 10;
  }
  Model({Technique(5)}, data);
  TaskRecord* t = Mecha(1, 4, 0, 100, 100);
  GameSrand(seed);
  EXPECT_EQ(CPU_Move_Pick(t), 1);
  EXPECT_EQ(GameRandState(), after);
}

// A jump row takes off in the rising pose, whatever animation was waiting.
TEST_F(CpuAiTest, AJumpTakesOffInTheRisingPose) {
  CpuData data = CpuBuilder(1, {}, 0, false);
  data.moves[0].rise = 1;
  data.moves[0].rise_height = 100;
  data.moves[0].rise_limit = 200;
  Model({Technique(5)}, data);
  TaskRecord* t = Mecha(1, 4, 0, 100, 100);
  MEKA_Anim_Pending_Set(t, 6, 1, 1);
  CPU_Move_Start(t, 0);
  EXPECT_GT(t->technique->vertical_speed, 0);
  EXPECT_EQ(t->sprite->anim, 26);
  EXPECT_EQ(t->technique->pending_anim[0], 26);
}

// d is the attacker's squared distance, dz its height above the AI mecha.
TEST_F(CpuAiTest, CountersAnswerByDistanceBandAndHeightClass) {
  CpuData data = CpuBuilder(1, {}, 1, false);
  CpuCounter& c = data.counters[0];
  c.action = 1;
  c.target = 0;
  c.chance = 1000;
  c.delay = 2;
  c.delay_step = 0;
  c.attack_kinds = 0x3F;
  c.directions = 0x1FF;
  c.own_mask = 0;
  Model({Technique(5)}, data);
  TaskRecord* ai = Mecha(1, 4, 0, 100, 100);
  TaskRecord* attacker = Mecha(0, 0, 0, 200, 100);
  Aim(attacker, ai);
  WazaState* aw = attacker->technique;
  aw->technique = WAZA_Get(1, 0);
  struct Case {
    int32_t d, dz, band, height;
  } cases[] = {
      {9801, 0, 1, 2},  {10000, 0, 1, 2}, {62500, 0, 2, 2},  {63001, 0, 4, 2},
      {9801, 64, 1, 4}, {9801, 63, 1, 2}, {9801, -64, 1, 2}, {9801, -65, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.d * 1000 + k.dz);
    aw->distances[1] = k.d;
    attacker->motion->z = k.dz;
    for (uint8_t bits = 1; bits <= 4; bits <<= 1) {
      aw->technique->range_bits = bits;
      aw->technique->height_bits = 7;
      CPU_Counter_Clear(ai);
      EXPECT_EQ(CPU_Counter_Check(attacker), bits == k.band ? 1 : 0);
      EXPECT_EQ(Cpu(ai)->counter_phase, bits == k.band ? 1 : 0);
      aw->technique->range_bits = 7;
      aw->technique->height_bits = bits;
      EXPECT_EQ(CPU_Counter_Check(attacker), bits == k.height ? 1 : 0);
    }
  }
  attacker->motion->z = 0;
  aw->technique->height_bits = 7;
  aw->technique->range_bits = 7;
  // A counter that answers only far attacks from the side ignores a near
  // one; the armed counter acts after its delay and clears a frame later.
  CPU_Counter_Clear(ai);
  CpuData* live = CPU_Data(1);
  live->counters[0].directions = 1u << 6;
  aw->distances[1] = 9801;
  EXPECT_EQ(CPU_Counter_Check(attacker), 1);
  EXPECT_EQ(Cpu(ai)->counter_phase, 0);
  aw->distances[1] = 90000;
  EXPECT_EQ(CPU_Counter_Check(attacker), 1);
  ASSERT_EQ(Cpu(ai)->counter_phase, 1);
  std::vector<int32_t> phases;
  for (int32_t i = 0; i < 5; ++i) {
    CPU_Counter_Step(ai);
    phases.push_back(Cpu(ai)->counter_phase);
  }
  EXPECT_EQ(phases, (std::vector<int32_t>{1, 1, 2, 0, 0}));
  EXPECT_EQ(Cpu(ai)->move, &live->moves[0]);
  // A non-AI target arms nothing.
  Aim(ai, attacker);
  ai->technique->technique = WAZA_Get(1, 0);
  EXPECT_EQ(CPU_Counter_Check(ai), 0);
}

TEST_F(CpuAiTest, ThinkingOffStopsTheMovesWhileCombosGoOn) {
  CpuData data = CpuBuilder(1, {1}, 0, false);
  Sure(&data.moves[0].trigger);
  data.moves[0].attack_chance = 1000;
  data.moves[0].move_time = 100;
  Sure(&data.combos[0].attacks[0].trigger);
  data.combos[0].attacks[0].technique = 0;
  data.combos[0].attacks[0].time = 3;
  Model({Technique(20)}, data);
  TaskRecord* ai = Mecha(1, 4, 0, 100, 100);
  TaskRecord* other = Mecha(2, 0, 0, 150, 100);
  Aim(ai, other);
  CpuDebug.combos = 0;
  CPU_Exec(ai);
  CpuState* s = Cpu(ai);
  ASSERT_NE(s->move, nullptr);
  const int32_t countdown = s->move_countdown;
  CPU_Debug_Set(0, 1);
  EXPECT_EQ(CpuDebug.thinking, 0);
  EXPECT_EQ(CpuDebug.combos, 1);
  CPU_Exec(ai);
  EXPECT_EQ(s->move_countdown, countdown);
  EXPECT_EQ(s->combo_phase, 1);
  EXPECT_EQ(ai->technique->technique_index, 0);
  CPU_Debug_Set(2, -999);
  EXPECT_EQ(CpuDebug.thinking, 1);
  EXPECT_EQ(CpuDebug.combos, 1);
}

// A combo's next attack follows once the attack's time has run out and the
// mecha may act again (here: when the technique has ended); a cancel
// timing of 2 holds the time while the mecha is in the air.
TEST_F(CpuAiTest, ComboAttacksFollowTheirTimeAndTheEndOfTheTechnique) {
  CpuData data = CpuBuilder(1, {2}, 0, false);
  Sure(&data.moves[0].trigger);
  data.moves[0].attack_chance = 1000;
  data.moves[0].move_time = 1000;
  for (CpuAttack& a : data.combos[0].attacks) {
    Sure(&a.trigger);
    a.time = 2;
    a.interrupt_chance = 0;
  }
  data.combos[0].attacks[1].technique = 1;
  WazaRecord first = Technique(5);
  first.steps[0].flags = 0x80;  // no acting while it runs
  Model({first, Technique(3)}, data);
  TaskRecord* ai = Mecha(1, 4, 0, 100, 100);
  TaskRecord* other = Mecha(2, 0, 0, 150, 100);
  Aim(ai, other);
  CpuState* s = Cpu(ai);
  std::vector<int32_t> techniques;
  for (int32_t frame = 0; frame < 14; ++frame) {
    CPU_Exec(ai);
    Frame(ai);
    techniques.push_back(ai->technique->technique_index);
  }
  // Technique 0 runs 6 frames, technique 1 starts the frame after and runs
  // 4 (its own time is out in its last frame: the combo ends there); the
  // combo rests a frame once nothing runs, and picks again the next.
  EXPECT_EQ(techniques, (std::vector<int32_t>{0, 0, 0, 0, 0, -1, 1, 1, 1, -1, -1, 0, 0, 0}));

  // In the air with cancel timing 2 the attack's time stands.
  CPU_Data(1)->combos[0].attacks[0].cancel = 2;
  WAZA_Stop(ai);
  CPU_Combo_Attack_Start(ai, 0, 0);
  s->combo_phase = 1;
  ai->motion->z = 30;
  for (int32_t i = 0; i < 3; ++i) CPU_Combo_Step(ai);
  EXPECT_EQ(s->attack_countdown, 2);
  ai->motion->z = 0;
  CPU_Combo_Step(ai);
  EXPECT_EQ(s->attack_countdown, 1);
}

// Walking around walls: with the line to the aim point blocked and the
// body's way ahead blocked, the first free heading of 15, 30, 45 ...
// degrees off (the minus side first) is taken and the look-ahead shrinks;
// a free line is walked straight.
TEST_F(CpuAiTest, AWallAheadTurnsTheWalkToTheFirstFreeHeading) {
  ASSERT_TRUE(host::CreateDirectory("Bmp\\Map"));
  std::vector<uint16_t> attr(40 * 30, 0);
  for (int32_t cy = 10; cy <= 20; ++cy) attr[static_cast<size_t>(cy) * 40 + 20] = 1;
  map_test::WriteMap("Wall", map_test::MakeMap(40, 30, {}, attr, {}, false));
  Map_Init();
  ASSERT_EQ(Map_Load("Wall"), 1);
  ASSERT_EQ(Map_Area_Select(0), 1);
  CpuData data = CpuBuilder(2, {}, 0, false);
  data.moves[0].aim = 1;
  data.moves[0].walk = 1;
  data.moves[1] = data.moves[0];
  Model({Technique(5)}, data);
  TaskRecord* ai = Mecha(1, 4, 0, 200, 240);
  TaskRecord* other = Mecha(2, 0, 0, 400, 240);
  Aim(ai, other);
  // The headings tried, 300 pixels out: the first free one is 30 degrees.
  std::vector<int32_t> free_lines;
  for (int32_t heading : {345, 15, 330, 30}) {
    int32_t x = 0;
    int32_t y = 0;
    RotatePoint(&x, &y, 200, 240, 500, 240, heading);
    free_lines.push_back(Map_Line_Check(200, 240, x, y, 0));
  }
  ASSERT_EQ(free_lines, (std::vector<int32_t>{0, 0, 0, 1}));
  CPU_Move_Start(ai, 0);
  const MoveComponent& h = ai->motion->layers[0]->comp[VEC_HEADING];
  EXPECT_EQ(h.target, 30 * 256);
  EXPECT_EQ(ai->technique->look_ahead, 200);
  EXPECT_EQ(Cpu(ai)->aim_x, 200);
  EXPECT_EQ(Cpu(ai)->aim_y, 0);
  // Over the wall's top the line is free: straight at the aim point.
  other->motion->y = 100;
  CPU_Move_Start(ai, 1);
  EXPECT_EQ(h.target, AngleBetween(200, 240, 400, 100) * 256);
  TASK_Delete(ai);
  TASK_Delete(other);
  Map_Free();
}

// Rows that name a technique or move row the model does not have choose
// and start nothing.
TEST_F(CpuAiTest, RowsNamingNothingOfTheModelDoNothing) {
  CpuData data = CpuBuilder(1, {1, 1}, 2, false);
  data.combos[0].attacks[0].technique = -999;
  data.combos[1].attacks[0].technique = 5;
  for (CpuCombo& c : data.combos) Sure(&c.attacks[0].trigger);
  data.counters[0].action = 1;
  data.counters[0].target = 40;
  data.counters[1].action = 2;
  data.counters[1].target = -999;
  Model({Technique(5)}, data);
  TaskRecord* ai = Mecha(1, 4, 0, 100, 100);
  EXPECT_EQ(CPU_Combo_Pick(ai, 0), -1);
  EXPECT_EQ(CPU_Combo_Pick(ai, 1), -1);
  CPU_Combo_Attack_Start(ai, 0, 0);
  EXPECT_EQ(ai->technique->technique, nullptr);
  CPU_Combo_Attack_Start(ai, 7, 0);
  for (int32_t row = 0; row < 2; ++row) {
    CPU_Counter_Arm(ai, row);
    EXPECT_EQ(row == 0 ? CPU_Counter_Move(ai) : CPU_Counter_Waza(ai), 0);
  }
  EXPECT_EQ(Cpu(ai)->move, nullptr);
  EXPECT_EQ(ai->technique->technique, nullptr);
  CPU_Counter_Arm(ai, 9);
  EXPECT_EQ(Cpu(ai)->counter_index, 1);
}

// Two AI mecha fight each other for 10,000 frames, their techniques firing
// bullets; the same seed gives the same state every frame.
TEST_F(CpuAiTest, AnAiFightRepeatsItselfFrameByFrame) {
  CpuData data = CpuBuilder(3, {2, 1}, 1, false);
  data.moves[0].aim = 0;
  data.moves[1].aim = 1;
  data.moves[1].gait = 2;
  data.moves[1].speed_kind = 1;
  data.moves[2].position = 1;
  data.moves[2].spin_angle = 30;
  data.moves[2].flags = 8 | 2 | 4;
  data.moves[2].aim = 1;
  for (CpuMove& m : data.moves) {
    m.trigger.own_mask = 0;
    m.trigger.chance = 300;
    m.move_time = 40;
    m.pre_gap = 3;
    m.attack_chance = 50;
  }
  for (CpuCombo& c : data.combos) {
    for (CpuAttack& a : c.attacks) {
      a.trigger.own_mask = 0;
      a.trigger.chance = 600;
      a.time = 10;
      a.interrupt_chance = 200;
    }
  }
  data.combos[1].attacks[0].technique = 1;
  data.counters[0].action = 2;
  data.counters[0].target = 1;
  data.counters[0].chance = 800;
  data.counters[0].attack_kinds = 0x3F;
  data.counters[0].directions = 0x1FF;
  data.counters[0].own_mask = 0;
  WazaRecord shot = Technique(12, 0);
  shot.type = WAZA_TYPE_SHOT;
  shot.steps[0].emitter.volleys = 2;
  shot.steps[0].emitter.per_volley[0] = 2;
  shot.steps[0].emitter.interval[0] = 3;
  shot.steps[0].emitter.spread[0] = shot.steps[0].emitter.spread[1] = 10;
  shot.steps[0].entries[0].end_kind = 2;
  WazaRecord laser = Technique(15, 1);
  laser.steps[0].emitter.fire_type = 2;
  laser.steps[0].emitter.volleys = 6;
  laser.steps[0].emitter.per_volley[0] = 2;
  laser.steps[0].entries[0].end_kind = 2;
  laser.steps[0].facing.offset[0] = -30;
  laser.steps[0].facing.offset[1] = 30;
  laser.steps[0].facing.step[0] = 2;
  laser.steps[0].facing.step[1] = 6;
  Model({shot, laser, Technique(8)}, data);

  struct Seen {
    int32_t gaps, combos, counters, shots, lasers;
  } seen{};
  auto run = [&] {
    TaskRecord* a = Mecha(1, 4, 3, 100, 100);
    TaskRecord* b = Mecha(2, 4, 5, 300, 140);
    TamaRecord bullet;
    WAZA_Record_Init(&bullet);
    bullet.steps[0].flags = 0;
    bullet.steps[0].entries = {TimedEntry(8, -1)};
    bullet.steps[0].speed.start[0] = bullet.steps[0].speed.start[1] = 4;
    bullet.steps[0].speed.target[0] = bullet.steps[0].speed.target[1] = 4;
    TamaTable = {bullet, bullet};
    GameSrand(20261219);
    std::vector<uint64_t> hashes;
    int32_t most_bullets = 0;
    for (int32_t frame = 0; frame < 10000; ++frame) {
      Aim(a, b);
      Aim(b, a);
      for (TaskRecord* t : {a, b}) {
        t->technique->distances[t == a ? 2 : 1] =
            DistanceSquared(a->motion->x, a->motion->y, b->motion->x, b->motion->y);
        CPU_Exec(t);
        Frame(t);
      }
      // The bullets run as the tasks they are.
      for (int32_t n = TASK_Live_Head(); n >= 0;) {
        TaskRecord* t = TASK_Get(n);
        n = t->category == TASK_CAT_TAMA ? TASK_Run(t) : t->live_next;
      }
      most_bullets = std::max<int32_t>(most_bullets, TaskCounts[TASK_CAT_TAMA]);
      for (TaskRecord* t : {a, b}) {
        const CpuState* s = Cpu(t);
        if (s->move_phase == 1) ++seen.gaps;
        if (s->combo_phase == 1) ++seen.combos;
        if (s->counter_phase == 1) ++seen.counters;
        if (t->technique->technique_index == 1) ++seen.lasers;
        if (t->technique->technique_index == 0) ++seen.shots;
      }
      uint64_t h = GameRandState();
      for (TaskRecord* t : {a, b}) {
        const CpuState* s = Cpu(t);
        for (int64_t v :
             {int64_t{t->motion->fix_x}, int64_t{t->motion->fix_y}, int64_t{t->motion->fix_z},
              int64_t{s->move_phase}, int64_t{s->move_countdown}, int64_t{s->combo_phase},
              int64_t{s->counter_phase}, int64_t{s->aim_x}, int64_t{s->aim_y},
              int64_t{t->technique->technique_index}, int64_t{t->technique->emitter[0]}}) {
          h = h * 1099511628211ull ^ static_cast<uint64_t>(v);
        }
      }
      h = h * 1099511628211ull ^ TaskCounts[TASK_CAT_TAMA];
      hashes.push_back(h);
    }
    EXPECT_GT(most_bullets, 0);
    // Every part of the AI ran: moves waited out their gaps, combos and
    // counters ran, and both the shot and the wavy laser were fired.
    for (int32_t n : {seen.gaps, seen.combos, seen.counters, seen.shots, seen.lasers}) {
      EXPECT_GT(n, 0);
    }
    seen = Seen{};
    TASK_Del_Tama_Eft();
    TASK_Delete(a);
    TASK_Delete(b);
    return hashes;
  };
  const std::vector<uint64_t> first = run();
  const std::vector<uint64_t> second = run();
  ASSERT_EQ(first.size(), 10000u);
  EXPECT_EQ(first, second);
}

}  // namespace
