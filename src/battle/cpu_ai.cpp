// The decisions of the enemy AI: movement rows picked by their triggers and
// chances, combos of technique attacks started while moving, and counters
// armed by the techniques aimed at the mecha.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "battle/bat_voice.h"
#include "battle/battle_script.h"
#include "battle/cpu.h"
#include "battle/cpu_ai.h"
#include "battle/meka.h"
#include "battle/meka_control.h"
#include "battle/waza.h"
#include "battle/waza_step.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/effect.h"
#include "stage/map.h"
#include "stage/task.h"
#include "stage/vec.h"

// Each frame CPU_Exec runs three small state machines over one CpuState: counters first, then
// movement, then combos. Movement and combo rows are filtered by CPU_Trigger_Check, and counter
// rows by attack kind, distance and height; what is left is rolled per mille, and Choose or Rounds
// settles a tie. Counters enter from the other side: CPU_Counter_Check is given the attacker, arms
// a row on its target, and the target's own CPU_Counter_Step fires it after a delay. The state
// keeps raw pointers into the vectors of CpuData, so CPU_Rows_Changed has to follow an edit of
// those rows before the next step.
CpuDebugFlags CpuDebug = {1, 1};

namespace {

// Row priorities are 8-bit, so this limit lets every one of them pass.
constexpr int32_t kNoLimit = 999;
constexpr int32_t kFullForce = 10000;
constexpr int32_t kHeatMax = 130;
// A random aim point circles the mecha at this distance.
constexpr int32_t kAimRadius = 100;
// WalkStep stops lengthening its wall probe once it has reached this.
constexpr int32_t kLookAhead = 300;

// Bits of CpuMove::flags. kPositionEachFrame has an effect only together with kAimEachFrame,
// because CPU_Move_Frame reads it inside that branch. kFullFloat changes both kinds of rise: a
// jump adds the aim's height, a float climbs at a fixed speed.
enum : uint16_t {
  kNoStiffness = 1,
  kAimEachFrame = 2,
  kPositionEachFrame = 4,
  kSpinRandom = 8,
  kFullFloat = 0x2000,
};

// The gate of nearly every function here: a non-null result also means that the actor, its
// technique state and its motion exist, so callers use those without testing again.
CpuState* State(TaskRecord* mecha) {
  MekaActor* a = MEKA_Actor(mecha);
  return a && a->kind == 4 && mecha->technique && mecha->motion ? a->cpu : nullptr;
}

// The mecha's live target (its lock point 1's object), or null.
TaskRecord* Target(TaskRecord* mecha) {
  TaskRecord* t = mecha->technique->targets[WAZA_TARGET_MOVE].object;
  return Live(t) && t->motion ? t : nullptr;
}

// Folds an angle to the shorter way round: 270 becomes -90, while 180 stays 180.
int32_t Wrap180(int64_t degrees) {
  const int32_t d = Wrap360(degrees);
  return d > 180 ? d - 360 : d;
}

int32_t WazaCount(TaskRecord* mecha) {
  const std::vector<WazaRecord>* table = WAZA_Table(mecha->technique->mecha_type);
  return table ? static_cast<int32_t>(table->size()) : 0;
}

// The technique a row names, when it is one of the model's.
const WazaRecord* Technique(TaskRecord* mecha, int32_t index) {
  return index >= 0 && index < WazaCount(mecha) ? WAZA_Get(mecha->technique->mecha_type, index)
                                                : nullptr;
}

// A chance of 1000 or more always passes. Each call takes one draw from the game's generator, so
// adding or reordering calls changes every later decision.
bool Rolls(int32_t chance) {
  return GameRand() % 1000 < chance;
}

// A row that has passed its first roll, with its chance already adjusted to the mecha's level.
struct Candidate {
  int32_t index;
  int32_t chance;
};

// Halves all chances together until at most one is still certain, which roughly keeps their
// proportions: 4000 and 1000 become 2000 and 500, and the loop stops there.
void Halve(std::vector<Candidate>* list) {
  auto sure = [list] {
    return std::count_if(list->begin(), list->end(),
                         [](const Candidate& c) { return c.chance >= 1000; });
  };
  while (sure() >= 2) {
    for (Candidate& c : *list) c.chance /= 2;
  }
}

// Several candidates: rounds until exactly one passes, however many that
// takes. Two rows that always pass would re-roll for ever: halving them
// first changes only such a loop. Any other loop ends by itself, and the
// one bound kept is exact: once the generator is back at the state the
// rounds began from, the same draws come round again and no round ever
// will have a single winner (the first candidate is then taken).
int32_t Rounds(std::vector<Candidate> list) {
  Halve(&list);
  const uint32_t start = GameRandState();
  // A round counts only when one row passes alone, which favours the likelier row more than its
  // plain chance does. With 500 and 250 the first wins a round at 0.5 x 0.75 = 0.375 and the
  // second at 0.5 x 0.25 = 0.125, so 3 to 1 instead of 2 to 1. The list must not be empty.
  do {
    int32_t passed = 0;
    int32_t winner = -1;
    for (const Candidate& c : list) {
      if (Rolls(c.chance)) {
        ++passed;
        winner = c.index;
      }
    }
    if (passed == 1) return winner;
  } while (GameRandState() != start);
  return list.front().index;
}

// A lone candidate has already passed its roll in the caller and is taken without another draw.
int32_t Choose(const std::vector<Candidate>& list) {
  if (list.empty()) return -1;
  if (list.size() == 1) return list.front().index;
  return Rounds(list);
}

// Ground distance only, height left out. The square is capped at INT32_MAX, so everything from
// 46341 units on counts as equally far.
int32_t Distance2(const TaskRecord* mecha, int32_t x, int32_t y) {
  const int64_t dx = int64_t{x} - mecha->motion->x;
  const int64_t dy = int64_t{y} - mecha->motion->y;
  return static_cast<int32_t>(std::min<int64_t>(dx * dx + dy * dy, INT32_MAX));
}

// Null when the mecha has no first motion layer; each caller has to test for it.
MoveComponent* Layer0(TaskRecord* mecha, int32_t component) {
  MoveVector* v = mecha->motion->layers[0];
  return v ? &v->comp[component] : nullptr;
}

// The aim point as a map position, and back to its offset from the mecha.
void AimAbsolute(TaskRecord* mecha, CpuState* s, int32_t* x, int32_t* y) {
  *x = mecha->motion->x + s->aim_x;
  *y = mecha->motion->y + s->aim_y;
}
void AimRelative(TaskRecord* mecha, CpuState* s, int32_t x, int32_t y) {
  s->aim_x = x - mecha->motion->x;
  s->aim_y = y - mecha->motion->y;
}

// Moves the aim point given in x and y. When the row aims at a target that is no longer live, the
// point is left as it came in, so the mecha keeps its last offset.
void AimStep(TaskRecord* mecha, CpuState* s, int32_t* x, int32_t* y) {
  const TaskMotion* m = mecha->motion;
  if (s->move->aim == 0) {
    RotatePoint(x, y, m->x, m->y, m->x + kAimRadius, m->y, s->aim_angle);
    s->aim_angle = Wrap360(int64_t{s->aim_angle} + s->aim_turn);
    // The turn drifts by -2 to 2 a step and is dropped to 0 outside -8..7. A move starts with a
    // turn of up to 16 either way, so a start of 12 swings the aim once by 12 degrees and then
    // falls to 0.
    s->aim_turn += 2 - GameRand() % 5;
    if (s->aim_turn < -8 || s->aim_turn > 7) s->aim_turn = 0;
    return;
  }
  if (Live(s->aim_target) && s->aim_target->motion) {
    *x = s->aim_target->motion->x;
    *y = s->aim_target->motion->y;
    s->aim_z = s->aim_target->motion->z - m->z;
  }
}

// Turns the aim point around the mecha, so an angle of 90 makes it move across the line to its
// target instead of along it. AimStep sets the point afresh beforehand for a random aim or a live
// target, so the angle does not add up from frame to frame there.
void PositionStep(TaskRecord* mecha, CpuState* s, int32_t* x, int32_t* y) {
  if (s->move->position != 1) return;
  const TaskMotion* m = mecha->motion;
  RotatePoint(x, y, m->x, m->y, *x, *y, s->spin_angle);
}

// The order matters: the stored offset becomes a map position, is aimed, then spun, then stored as
// an offset again. A row that does not aim each frame keeps that offset, so its aim point travels
// with the mecha and the straight heading stays the same.
void AimAndPosition(TaskRecord* mecha, CpuState* s, bool position) {
  int32_t x = 0;
  int32_t y = 0;
  AimAbsolute(mecha, s, &x, &y);
  AimStep(mecha, s, &x, &y);
  if (position) PositionStep(mecha, s, &x, &y);
  AimRelative(mecha, s, x, y);
}

// Inertia: the turn still to make slows the heading and eats the speed.
void SpeedStep(TaskRecord* mecha, CpuState* s) {
  if (s->move->speed_kind != 1) return;
  MoveComponent* h = Layer0(mecha, VEC_HEADING);
  MoveComponent* v = Layer0(mecha, VEC_SPEED);
  if (!h || !v) return;
  // Headings are held in 256ths of a degree; this is the turn still to make, as 0 to 180 whole
  // degrees.
  const int32_t a = std::abs(Wrap180((int64_t{h->target} + h->offset - h->current) / 256));
  // The added 1 keeps the step from becoming 0, which would turn the mecha at once.
  h->step = SatInt32(int64_t{a} * s->move->inertia + 1);
  // Takes off a share of the speed for the remaining turn: a target of 1800 with 90 degrees to go
  // gives 90 x -10 = -900, half speed, and 180 degrees cancels it. The division comes first, so a
  // target below 180 loses nothing.
  v->offset = static_cast<int32_t>(a * (v->target / -180));
  // Only the size of the old step is kept; its sign is chosen below by which side of the reduced
  // goal the speed is on. A zero step gets 256, or the speed could never change.
  int32_t step = std::abs(v->step);
  if (step == 0) step = 256;
  v->step = int64_t{v->current} <= int64_t{v->target} + v->offset ? step : -step;
}

// Sets only the goal; the component's step decides how fast the heading follows.
void HeadTo(TaskRecord* mecha, int32_t degrees) {
  if (MoveComponent* h = Layer0(mecha, VEC_HEADING)) h->target = degrees * 256;
}

// The point `distance` pixels from the mecha along a heading.
void Ahead(const TaskMotion* m, int32_t degrees, int32_t distance, int32_t* x, int32_t* y) {
  RotatePoint(x, y, m->x, m->y, m->x + distance, m->y, degrees);
}

void WalkStep(TaskRecord* mecha, CpuState* s) {
  const TaskMotion* m = mecha->motion;
  int32_t ax = 0;
  int32_t ay = 0;
  AimAbsolute(mecha, s, &ax, &ay);
  const int32_t straight = AngleBetween(m->x, m->y, ax, ay);
  // A row that does not avoid walls, or has a clear line to its aim point, heads straight for it.
  if (s->move->walk != 1 || Map_Line_Check(m->x, m->y, ax, ay, 0)) {
    HeadTo(mecha, straight);
    return;
  }
  WazaState* w = mecha->technique;
  // The line to the aim is blocked but the way ahead still passes the sweep: the heading is left
  // alone and the probe grows by 20 a frame.
  if (Map_Sweep_Check(mecha, 0, w->look_ahead, 0, nullptr)) {
    if (w->look_ahead < kLookAhead) w->look_ahead += 20;
    return;
  }
  const int32_t current = m->heading;
  // Fans out from the present heading in steps of 15 degrees, the negative side first: from 90 it
  // tries 75, 105, 60, 120 and so on. The first clear heading wins, which is the smallest turn
  // that works.
  for (int32_t turn = 15; turn <= 180; turn += 15) {
    bool found = false;
    for (int32_t side : {-1, 1}) {
      const int32_t heading = Wrap360(current + side * turn);
      int32_t x = 0;
      int32_t y = 0;
      Ahead(m, heading, w->look_ahead, &x, &y);
      if (Map_Line_Check(m->x, m->y, x, y, 0)) {
        HeadTo(mecha, heading);
        found = true;
        break;
      }
    }
    if (found) break;
  }
  // Each blocked frame shortens the probe by 100, so that nearer gaps count as clear the next
  // time. At 0 the mecha turns to its goal heading at once instead of following the step.
  w->look_ahead = std::max(w->look_ahead - 100, 0);
  if (w->look_ahead == 0) {
    if (MoveComponent* h = Layer0(mecha, VEC_HEADING)) h->current = h->target;
  }
}

void RiseStart(TaskRecord* mecha, CpuState* s) {
  const CpuMove* row = s->move;
  TaskMotion* m = mecha->motion;
  WazaState* w = mecha->technique;
  if (row->rise == 1) {
    // The jump height is a fixed value, or with kFullFloat the value above the aim target's height
    // relative to the mecha. Outside 16..rise_limit there is no jump at all; the height is not
    // clamped.
    int64_t h = row->rise_height;
    if (row->flags & kFullFloat) h += s->aim_z;
    if (h < 16 || h > row->rise_limit) return;
    // The speed follows the climb still to make: a jump to 64 from the ground gives 1024, and from
    // a height of 80 it gives -256, a descent.
    w->vertical_speed = SatInt32((h - m->z) * 16);
    if (m->z <= 0) {
      for (int32_t i = 0; i < 10; ++i) {
        const int32_t dx = GameRand() % 17 - 8;
        const int32_t dy = GameRand() % 17 - 8;
        EFT_Create(mecha, 2, m->x + dx, m->y + dy, m->z);
      }
      // The rising pose: the mecha takes off with a rising speed, which is
      // what the air request would show for it.
      MEKA_Anim_Request(mecha, 26, 1, 0);
    }
  } else if (row->rise == 2) {
    MEKA_Anim_Set(0, mecha, 48, 1, 1);
  }
}

void RiseStep(TaskRecord* mecha, CpuState* s) {
  const CpuMove* row = s->move;
  if (row->rise != 2) return;
  WazaState* w = mecha->technique;
  const WazaStep* step = WAZA_Current_Step(mecha);
  // During a technique the float goes on only in steps that carry flag 8; otherwise the vertical
  // speed is left to the technique.
  if (w->technique && !(step && (step->flags & 8))) return;
  const TaskMotion* m = mecha->motion;
  if (row->flags & kFullFloat) {
    w->vertical_speed = 128;
    return;
  }
  // A float height under 16 does not lift a mecha off the ground, but it still steers one that is
  // already in the air.
  if (m->z <= 0 && row->rise_height < 16) return;
  // The speed shrinks as the height is neared: from 40 towards 100 it is 60 x 8 = 480. The cap of
  // 1024 is reached 128 units away, in either direction.
  w->vertical_speed = static_cast<int32_t>(
      std::clamp<int64_t>((int64_t{row->rise_height} - m->z) * 8, -1024, 1024));
}

// Motion state for each gait. State 3 is missing because CPU_Move_End uses it after a dash; the
// short dash is state 4.
constexpr int32_t kGaitStates[4] = {0, 1, 2, 4};

int32_t CounterAction(TaskRecord* mecha, CpuState* s) {
  switch (s->counter->action) {
    case 1:
      return CPU_Counter_Move(mecha);
    case 2:
      return CPU_Counter_Waza(mecha);
    default:
      return 0;
  }
}

// Sets a debug switch: 0 off, 1 on, 2 toggle, anything else keeps it.
void Switch(uint8_t* flag, int32_t value) {
  if (value == 0 || value == 1) *flag = static_cast<uint8_t>(value);
  if (value == 2) *flag = *flag ? 0 : 1;
}

}  // namespace

// Resets a state block that must already be attached to the actor. The row data is borrowed, so it
// has to be loaded for this model before the call, or the pickers find nothing.
void CPU_State_Init(TaskRecord* mecha) {
  MekaActor* a = MEKA_Actor(mecha);
  if (!a || !a->cpu || !mecha->technique) return;
  *a->cpu = CpuState{};
  CpuState* s = a->cpu;
  s->ready = 1;
  // Zero would name the first row, so the indices need -1 to mean none.
  s->move_index = -1;
  s->attack_index = -1;
  s->combo_index = -1;
  s->counter_index = -1;
  s->data = CPU_Data(mecha->technique->mecha_type);
}

int32_t CPU_Exec(TaskRecord* mecha) {
  CpuState* s = State(mecha);
  if (!s) return 1;
  const int32_t motion = MEKA_Motion_State(mecha);
  // During a hit reaction or in motion states 6 and 7 nothing is stepped, so the move, attack and
  // counter countdowns all stand still.
  if (MEKA_Hit_Reaction(mecha) || motion == 6 || motion == 7) return 1;
  if (CpuDebug.thinking) {
    // Counters go first so that a move started by one is already steered by CPU_Move_Frame in the
    // same frame.
    CPU_Counter_Step(mecha);
    CPU_Move_Step(mecha);
    CPU_Move_Frame(mecha);
  }
  if (WazaCount(mecha) > 0 && Target(mecha) && CpuDebug.combos) CPU_Combo_Step(mecha);
  return 1;
}

// Gives 1 when none of the mecha's present states is in the mask, and also when the mecha lacks
// the parts to judge. The present states are gathered as bits and tested once at the end.
int32_t CPU_State_Check(TaskRecord* mecha, uint32_t mask, int32_t flag) {
  MekaActor* a = MEKA_Actor(mecha);
  if (!a || !mecha->technique || !mecha->motion) return 1;
  const WazaState* w = mecha->technique;
  const int32_t motion = a->motion;
  const bool air = mecha->motion->z != 0;
  const bool reaction = MEKA_Hit_Reaction(mecha) != 0;
  uint32_t state = 0;
  if (!reaction) {
    int32_t bit = -1;
    if (motion == 0) bit = 0;
    if (motion == 1) bit = 1;
    if (motion == 2 || motion == 3) bit = 2;
    if (motion == 4) bit = 3;
    // Ground states take bits 0-3 and the same states in the air bits 4-7: motion 2 sets bit 2 on
    // the ground and bit 6 in the air. A hit reaction sets bit 8 or 9 instead of these.
    if (bit >= 0) state |= 1u << (bit + (air ? 4 : 0));
  } else {
    state |= air ? 1u << 9 : 1u << 8;
  }
  if (motion == 6) state |= 1u << 10;
  if (motion == 7) state |= 1u << 11;
  const int32_t heat = a->heat;
  const bool hold = MEKA_Heat_Hold(mecha) != 0;
  // The heat bits can overlap: at 130 or more without the hold, bits 20 and 21 are both set.
  if (heat == 0) state |= 1u << 16;
  if (a->technique_running) state |= 1u << 17;
  if (w->technique && w->technique->group == WAZA_GROUP_SUPER) state |= 1u << 18;
  if (hold && heat >= 1 && heat < kHeatMax) state |= 1u << 19;
  if (heat >= kHeatMax) state |= 1u << 20;
  if (!hold && heat != 0) state |= 1u << 21;
  // The sight test is made only for a mask that asks about it.
  if (mask & (3u << 24)) state |= MEKA_Target_In_Sight(mecha) ? 1u << 25 : 1u << 24;
  const int32_t countdown = a->cpu ? a->cpu->move_countdown : 0;
  // A mask with all eight low bits would forbid every ordinary motion. With flag 0 they are
  // dropped once no countdown is running, so such a row can be chosen between moves but cannot
  // break into one that still has time left.
  if (flag == 0 && countdown <= 0 && (mask & 0xFF) == 0xFF) mask &= ~0xFFu;
  return (mask & state) ? 0 : 1;
}

int32_t CPU_Trigger_Check(TaskRecord* mecha, const CpuTrigger* t, int32_t limit, int32_t flag) {
  const MekaActor* a = MEKA_Actor(mecha);
  if (!a || !t || !mecha->technique || !mecha->motion) return 0;
  // A smaller number is the stronger priority, and an equal one still passes. The HP bars must be
  // strictly below the limit.
  if (t->priority > limit || a->level < t->level || a->bars >= t->hp_limit) return 0;
  const WazaState* w = mecha->technique;
  const WazaTarget& tr = w->targets[WAZA_TARGET_MOVE];
  const int64_t d2 = Distance2(mecha, tr.x, tr.y);
  const int64_t lo = t->distance[0];
  const int64_t hi = t->distance[1];
  // Both ends of the band are inclusive. The position is the one stored in the target slot, so
  // this test applies even without a live target.
  if (d2 < lo * lo || d2 > hi * hi) return 0;
  TaskRecord* target = Target(mecha);
  if (target) {
    // The height band is measured from half the body height. With an own middle of 20,
    // body_extents[1] of 20, and a target at 100 that is 40 tall, the row passes when height[0] is
    // at most 120 and height[1] at least 60.
    const int64_t c = int64_t{mecha->motion->z} + w->body_extents[0] / 2;
    const int64_t tz = tr.z;
    if (c + t->height[0] > tz + WAZA_Body_Height(target)) return 0;
    if (c + t->height[1] < tz - w->body_extents[1]) return 0;
  }
  if (!CPU_State_Check(mecha, t->own_mask, flag)) return 0;
  // Without a live target neither the height band nor the target's mask can reject the row.
  if (target && !CPU_State_Check(target, t->target_mask, flag)) return 0;
  return 1;
}

// A chance of 200 with a step of 50 and a required level of 2 gives 350 at level 5. A mecha below
// the required level gets a lower chance, possibly negative.
int32_t CPU_Chance(TaskRecord* mecha, int32_t chance, int32_t chance_step, int32_t level) {
  const MekaActor* a = MEKA_Actor(mecha);
  const int64_t c = int64_t{chance} + int64_t{a ? a->level - level : 0} * chance_step;
  return SatInt32(c);
}

// ---------------------------------------------------------------------------
// Moves

int32_t CPU_Move_Pick(TaskRecord* mecha) {
  CpuState* s = State(mecha);
  if (!s || !s->data) return -1;
  // While a move runs, only rows of equal or stronger priority may break into it.
  const int32_t limit = s->move ? s->move->trigger.priority : kNoLimit;
  std::vector<Candidate> list;
  for (size_t i = 0; i < s->data->moves.size(); ++i) {
    const CpuMove& row = s->data->moves[i];
    // The running row is recognised by its address, so it cannot replace itself.
    if (&row == s->move || !CPU_Trigger_Check(mecha, &row.trigger, limit, 0)) continue;
    const int32_t chance =
        CPU_Chance(mecha, row.trigger.chance, row.trigger.chance_step, row.trigger.level);
    if (Rolls(chance)) list.push_back({static_cast<int32_t>(i), chance});
  }
  return Choose(list);
}

// A bad index returns before move_phase is touched; CPU_Move_Step relies on that to notice that
// nothing started.
void CPU_Move_Start(TaskRecord* mecha, int32_t index) {
  CpuState* s = State(mecha);
  if (!s || !s->data || index < 0 || index >= static_cast<int32_t>(s->data->moves.size())) return;
  const CpuMove* row = &s->data->moves[static_cast<size_t>(index)];
  // Points into the vector, so it is good only until the rows are changed.
  s->move = row;
  s->move_index = static_cast<int8_t>(std::min(index, 127));
  s->move_counter = 0;
  s->move_countdown = row->move_time;
  s->move_value = 0;
  if (row->aim == 0) {
    s->aim_target = nullptr;
    s->aim_angle = GameRand() % 360;
    s->aim_turn = 16 - GameRand() % 33;
  } else {
    s->aim_target = Target(mecha);
  }
  if (row->position == 1) {
    s->spin_angle = row->spin_angle;
    // With kSpinRandom half of the starts circle the other way round.
    if ((row->flags & kSpinRandom) && (GameRand() & 1)) s->spin_angle = -s->spin_angle;
  }
  // This has to come before WalkStep and RiseStart, which read the aim offset and its height.
  AimAndPosition(mecha, s, true);
  MekaActor* a = MEKA_Actor(mecha);
  a->gait_speed = row->speed;
  WalkStep(mecha, s);
  RiseStart(mecha, s);
  if (row->gait < 4) MEKA_Motion_Change(mecha, kGaitStates[row->gait]);
  if (MoveComponent* h = Layer0(mecha, VEC_HEADING)) {
    // A mecha that never steered has its heading off, so the walk would
    // keep the heading it was made with, whatever the aim: the first move
    // switches it on (as the pad does), and step 0 turns it at once.
    if (h->mode == VEC_MODE_OFF) h->mode = VEC_MODE_SHORTEST;
    h->step = 0;
  }
  // Set here as well as in CPU_Move_Step, because a counter calls this directly and its move skips
  // the pre-move gap.
  s->move_phase = 2;
}

// Leaves move_phase alone; the caller decides what comes next. A dash ends in motion state 3
// unless the row has kNoStiffness, other moves in state 0.
void CPU_Move_End(TaskRecord* mecha) {
  CpuState* s = State(mecha);
  if (!s) return;
  const bool dashed =
      s->move && (s->move->gait == 2 || s->move->gait == 3) && !(s->move->flags & kNoStiffness);
  MEKA_Motion_Change(mecha, dashed ? 3 : 0);
  s->move = nullptr;
  s->move_index = -1;
}

int32_t CPU_Move_Continue(TaskRecord* mecha) {
  CpuState* s = State(mecha);
  if (!s || !s->move) return 0;
  // Testing also counts down, so this may be called once a frame only. The value before the
  // decrement is tested: a move_time of 10 passes eleven times, the start frame included.
  const bool time_left = s->move_countdown-- >= 0;
  return time_left && CPU_State_Check(mecha, s->move->end_mask, 1) ? 1 : 0;
}

void CPU_Move_Step(TaskRecord* mecha) {
  CpuState* s = State(mecha);
  if (!s) return;
  const MekaActor* a = MEKA_Actor(mecha);
  // A stand-still attack cleared this flag; no new move is chosen until its technique has run out.
  if (!s->ready) {
    if (a->technique_running) return;
    s->ready = 1;
  }
  if (s->move_phase == 0) {
    s->move_countdown = 0;
    const int32_t pick = CPU_Move_Pick(mecha);
    if (pick < 0) return;
    s->move_index = static_cast<int8_t>(std::min(pick, 127));
    s->move_countdown = s->data->moves[static_cast<size_t>(pick)].pre_gap;
    s->move_phase = 1;
  }
  if (s->move_phase == 1) {
    // A gap of 0 starts the move in the frame that chose it when coming from phase 0; a gap of 5
    // waits five frames and starts on the sixth.
    if (--s->move_countdown >= 0) return;
    CPU_Move_Start(mecha, s->move_index);
    // A row that is gone from the data (edited under a running AI) starts
    // nothing: choose again.
    if (s->move_phase != 2) {
      s->move_phase = 0;
      return;
    }
    s->move_phase = 2;
  }
  // The frame of the start goes through the continue test too.
  if (s->move_phase == 2) {
    // A running move is challenged every frame, before its own time is tested.
    const int32_t pick = CPU_Move_Pick(mecha);
    if (pick < 0) {
      if (!CPU_Move_Continue(mecha)) {
        CPU_Move_End(mecha);
        s->move_phase = 0;
      }
      return;
    }
    // The pick above needed the old move as its priority limit, so the move is ended only now.
    // During the new row's gap there is no current move: steering pauses and no combo can begin.
    CPU_Move_End(mecha);
    s->move_index = static_cast<int8_t>(std::min(pick, 127));
    s->move_countdown = s->data->moves[static_cast<size_t>(pick)].pre_gap;
    s->move_phase = 1;
  }
}

void CPU_Move_Frame(TaskRecord* mecha) {
  CpuState* s = State(mecha);
  if (!s || !s->move) return;
  if (s->move->flags & kAimEachFrame) {
    AimAndPosition(mecha, s, (s->move->flags & kPositionEachFrame) != 0);
  }
  SpeedStep(mecha, s);
  WalkStep(mecha, s);
  RiseStep(mecha, s);
}

// ---------------------------------------------------------------------------
// Combos

int32_t CPU_Combo_Pick(TaskRecord* mecha, int32_t repeat) {
  CpuState* s = State(mecha);
  if (!s || !s->data) return -1;
  const MekaActor* a = MEKA_Actor(mecha);
  const int32_t limit = s->attack ? s->attack->trigger.priority : kNoLimit;
  // Super techniques need full force and no lock; without both, combos that open with one are
  // passed over.
  const bool super_ok = a->force >= kFullForce && !MEKA_Super_Lock(mecha);
  std::vector<Candidate> list;
  for (size_t i = 0; i < s->data->combos.size(); ++i) {
    const CpuCombo& combo = s->data->combos[i];
    // The running combo cannot follow itself, and an empty one has no first attack to judge. Only
    // that first attack decides whether the combo is eligible.
    if (static_cast<int32_t>(i) == s->combo_index || combo.attacks.empty()) continue;
    const CpuAttack& first = combo.attacks[0];
    // An attack naming no technique of the model is never chosen.
    const WazaRecord* technique = Technique(mecha, first.technique);
    if (!technique || (technique->group == WAZA_GROUP_SUPER && !super_ok)) continue;
    if (!CPU_Trigger_Check(mecha, &first.trigger, limit, 1)) continue;
    const int32_t chance =
        CPU_Chance(mecha, first.trigger.chance, first.trigger.chance_step, first.trigger.level);
    if (Rolls(chance)) list.push_back({static_cast<int32_t>(i), chance});
  }
  if (list.size() < 2) return Choose(list);
  if (repeat) return Rounds(list);
  // A single pass without repeats: the last row to pass wins, and there may be none. Two rows at
  // 500 give the first a quarter, the second a half, and nothing the remaining quarter.
  Halve(&list);
  int32_t last = -1;
  for (const Candidate& c : list) {
    if (Rolls(c.chance)) last = c.index;
  }
  return last;
}

void CPU_Combo_Attack_Start(TaskRecord* mecha, int32_t combo, int32_t attack) {
  CpuState* s = State(mecha);
  if (!s || !s->data || combo < 0 || combo >= static_cast<int32_t>(s->data->combos.size())) return;
  const CpuCombo& c = s->data->combos[static_cast<size_t>(combo)];
  if (attack < 0 || attack >= static_cast<int32_t>(c.attacks.size())) return;
  const CpuAttack* a = &c.attacks[static_cast<size_t>(attack)];
  s->attack = a;
  s->attack_index = static_cast<int8_t>(std::min(attack, 127));
  s->combo_index = static_cast<int8_t>(std::min(combo, 127));
  s->attack_countdown = a->time;
  // A stand-still attack ends the move and holds back the next one through the ready flag. Other
  // attacks let the mecha go on moving.
  if (a->flags & 1) {
    CPU_Move_End(mecha);
    s->ready = 0;
    s->move_phase = 0;
  } else {
    s->ready = 1;
  }
  if (Technique(mecha, a->technique)) WAZA_Start(mecha, a->technique);
}

// Leaves combo_phase to the caller. Clearing the index makes this combo eligible again.
void CPU_Combo_End(TaskRecord* mecha) {
  CpuState* s = State(mecha);
  if (!s) return;
  s->attack = nullptr;
  s->attack_index = -1;
  s->combo_index = -1;
}

void CPU_Combo_Step(TaskRecord* mecha) {
  CpuState* s = State(mecha);
  if (!s || !s->data) return;
  MekaActor* a = MEKA_Actor(mecha);
  switch (s->combo_phase) {
    case 0: {
      // A combo begins only during a move, and the move's own attack chance is rolled each frame
      // before any combo is looked at.
      if (!s->move || !Rolls(s->move->attack_chance)) return;
      const int32_t pick = CPU_Combo_Pick(mecha, 0);
      if (pick < 0) return;
      CPU_Combo_Attack_Start(mecha, pick, 0);
      s->combo_phase = 1;
      return;
    }
    case 1: {
      if (!s->attack) {
        s->combo_phase = 2;
        return;
      }
      const TaskRecord* target = Target(mecha);
      // The countdown stands still while the target (cancel 1) or the mecha itself (cancel 2) is
      // in the air, so the next attack waits for the landing.
      const bool hold = (s->attack->cancel == 1 && target && target->motion->z > 0) ||
                        (s->attack->cancel == 2 && mecha->motion->z > 0);
      if (!hold) --s->attack_countdown;
      // The time being up is not enough: the running technique must also allow a cancel.
      if (s->attack_countdown >= 0 || !a->cancel_allowed) return;
      if (Rolls(s->attack->interrupt_chance)) {
        // Another combo may cut in, limited by the present attack's priority. If none is found,
        // the present combo goes on as usual.
        const int32_t pick = CPU_Combo_Pick(mecha, 1);
        if (pick >= 0) {
          CPU_Combo_Attack_Start(mecha, pick, 0);
          return;
        }
      }
      const int32_t next = s->attack_index + 1;
      const CpuCombo& combo = s->data->combos[static_cast<size_t>(s->combo_index)];
      // The follow-up is held to its trigger's conditions but not to its priority or chance. If it
      // fails, the combo ends here; later attacks are not tried.
      if (next < static_cast<int32_t>(combo.attacks.size()) &&
          CPU_Trigger_Check(mecha, &combo.attacks[static_cast<size_t>(next)].trigger, kNoLimit,
                            1)) {
        CPU_Combo_Attack_Start(mecha, s->combo_index, next);
        return;
      }
      CPU_Combo_End(mecha);
      s->combo_phase = 2;
      return;
    }
    default:
      // Waits for the last technique to finish. CPU_Counter_Waza enters this phase too, so a
      // countering technique also runs out before a new combo.
      if (!a->technique_running) s->combo_phase = 0;
      return;
  }
}

// ---------------------------------------------------------------------------
// Counters

int32_t CPU_Counter_Check(TaskRecord* attacker) {
  // Gives 1 when the technique's range and height suit the target, even if no counter row was
  // picked.
  const WazaState* aw = attacker && attacker->motion ? attacker->technique : nullptr;
  if (!aw || !aw->technique) return 0;
  TaskRecord* target = aw->targets[WAZA_TARGET_MOVE].object;
  if (!Live(target) || target->category != TASK_CAT_MEKA || !State(target)) return 0;
  const int32_t id = target->technique->mecha_id;
  if (id < 0 || id >= MEKA_SLOT_COUNT) return 0;
  int32_t d = aw->distances[id];
  // An attacker in motion state 4 counts as a quarter nearer: 12000 becomes 9000 and falls in band
  // 1 instead of band 2.
  if (MEKA_Motion_State(attacker) == 4) d -= d / 4;
  const int32_t band = d <= 10000 ? 1 : d > 62500 ? 4 : 2;
  if (!(aw->technique->range_bits & band)) return 0;
  const int32_t dz = attacker->motion->z - target->motion->z;
  // Seen from the target: 1 is an attacker more than 64 below, 4 one at least 64 above, 2 anything
  // between.
  const int32_t height = dz < -64 ? 1 : dz >= 64 ? 4 : 2;
  if (!(aw->technique->height_bits & height)) return 0;
  const int32_t row = CPU_Counter_Pick(target, aw->technique->type, band, height);
  if (row >= 0) CPU_Counter_Arm(target, row);
  return 1;
}

int32_t CPU_Counter_Pick(TaskRecord* mecha, int32_t kind, int32_t band, int32_t height) {
  CpuState* s = State(mecha);
  if (!s || !s->data) return -1;
  const uint32_t kinds = kind == 1 || kind == 2 ? 0x38u : 0x07u;
  // The nine direction bits are three groups of three, one group per distance band: bits 0-2, 3-5
  // and 6-8.
  const int32_t band_shift = band == 1 ? 0 : band == 2 ? 3 : 6;
  const uint32_t band_bits = 7u << band_shift;
  // One bit from each group: height 1 takes bits 2, 5 and 8, height 2 takes 0, 3 and 6, height 4
  // takes 1, 4 and 7.
  const uint32_t height_bits = height == 1 ? 0x124u : height == 2 ? 0x049u : 0x092u;
  std::vector<Candidate> list;
  for (size_t i = 0; i < s->data->counters.size(); ++i) {
    const CpuCounter& row = s->data->counters[i];
    if (!(row.attack_kinds & kinds) || !(row.directions & band_bits) ||
        !(row.directions & height_bits)) {
      continue;
    }
    // The required level is not tested here and only shifts the chance; the counter is refused for
    // it when it fires.
    const int32_t chance = CPU_Chance(mecha, row.chance, row.chance_step, row.level);
    if (Rolls(chance)) list.push_back({static_cast<int32_t>(i), chance});
  }
  return Choose(list);
}

// Arming replaces a counter that is still waiting.
void CPU_Counter_Arm(TaskRecord* mecha, int32_t row) {
  CpuState* s = State(mecha);
  if (!s || !s->data || row < 0 || row >= static_cast<int32_t>(s->data->counters.size())) return;
  const CpuCounter* c = &s->data->counters[static_cast<size_t>(row)];
  s->counter = c;
  s->counter_index = static_cast<int8_t>(std::min(row, 127));
  s->counter_phase = 1;
  // The step counts the mecha's whole level, not the levels above the row's: a delay of 20 with a
  // step of -2 gives 10 at level 5.
  const int64_t delay = int64_t{c->delay} + int64_t{MEKA_Actor(mecha)->level} * c->delay_step;
  s->counter_delay = SatInt32(delay);
}

int32_t CPU_Counter_Move(TaskRecord* mecha) {
  CpuState* s = State(mecha);
  if (!s || !s->counter || !s->data) return 0;
  const CpuCounter* c = s->counter;
  if (MEKA_Actor(mecha)->level < c->level) return 0;
  // The counter must be at least as strong as the move it would replace; a smaller number is
  // stronger.
  if (s->move && s->move->trigger.priority < c->priority) return 0;
  if (!CPU_State_Check(mecha, c->own_mask, 0)) return 0;
  // The row names a move of the data, or nothing.
  if (c->target < 0 || c->target >= static_cast<int32_t>(s->data->moves.size())) return 0;
  CPU_Move_Start(mecha, c->target);
  return 1;
}

int32_t CPU_Counter_Waza(TaskRecord* mecha) {
  CpuState* s = State(mecha);
  if (!s || !s->counter) return 0;
  const CpuCounter* c = s->counter;
  const MekaActor* a = MEKA_Actor(mecha);
  if (!a->cancel_allowed || a->level < c->level) return 0;
  if (s->attack && s->attack->trigger.priority < c->priority) return 0;
  if (!CPU_State_Check(mecha, c->own_mask, 1)) return 0;
  const WazaRecord* technique = Technique(mecha, c->target);
  if (!technique) return 0;
  // Returns -1 for a super technique that lacks the force, apart from the 0 of the other refusals.
  if (technique->group == WAZA_GROUP_SUPER && a->force < kFullForce) return -1;
  WAZA_Start(mecha, c->target);
  s->combo_phase = 2;
  return 1;
}

void CPU_Counter_Step(TaskRecord* mecha) {
  CpuState* s = State(mecha);
  if (!s) return;
  if (s->counter_phase == 1) {
    if (--s->counter_delay >= 0) return;
    const int32_t action = s->counter ? s->counter->action : 0;
    // The voice is drawn for only when the action gave something other than 0, and then plays in
    // 30 of 100 cases.
    if (s->counter && CounterAction(mecha, s) != 0 && GameRand() % 100 < 30) {
      BatVoice_Play(mecha, action == 1 ? 1 : 2, -1);
    }
    // There is one attempt: a refused counter is not tried again, and the next step clears it.
    s->counter_phase = 2;
  } else if (s->counter_phase == 2) {
    CPU_Counter_Clear(mecha);
  }
}

void CPU_Counter_Clear(TaskRecord* mecha) {
  CpuState* s = State(mecha);
  if (!s) return;
  s->counter = nullptr;
  s->counter_index = -1;
  s->counter_phase = 0;
}

void CPU_Debug_Set(int32_t thinking, int32_t combos) {
  const uint8_t was = CpuDebug.thinking;
  Switch(&CpuDebug.thinking, thinking);
  Switch(&CpuDebug.combos, combos);
  // Goes on only when thinking was just switched from on to off. The mechas are then put in motion
  // state 0, since no move step runs any more to end their last motion.
  if (!was || CpuDebug.thinking) return;
  for (TaskRecord* t : MekaSlots) {
    if (State(t)) MEKA_Motion_Change(t, 0);
  }
}

// Resets every mecha that uses this data, since all of them may hold pointers to rows that have
// moved or gone. Other models are left alone.
void CPU_Rows_Changed(const CpuData* data) {
  if (!data) return;
  for (TaskRecord* t : MekaSlots) {
    CpuState* s = State(t);
    if (!s || s->data != data) continue;
    s->move = nullptr;
    s->move_index = -1;
    s->move_phase = 0;
    s->attack = nullptr;
    s->attack_index = -1;
    s->combo_index = -1;
    // A technique already started runs out before the next combo.
    if (s->combo_phase != 0) s->combo_phase = 2;
    s->counter = nullptr;
    s->counter_index = -1;
    s->counter_phase = 0;
  }
}
