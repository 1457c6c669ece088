/*
 * Runs the bullets and laser segments that techniques fire, and keeps the table of records that
 * describe them. A setup call copies the emitter block of the firer's current step into the
 * firer's WazaState; the matching tick then counts down and spawns volleys from it. TAMA_Create
 * builds a task for each bullet, chains it under the firer, places it and starts its technique,
 * after which TAMA_Frame_Gate and TAMA_Move_Step carry it on. Laser segments read their neighbours
 * through that chain, so TAMA_Unlink has to mend it whenever a bullet is destroyed.
 */
#include "battle/tama.h"

#include <algorithm>

#include "battle/meka.h"
#include "battle/record_list.h"
#include "battle/waza_motion.h"
#include "battle/waza_step.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/camera.h"
#include "stage/effect.h"
#include "stage/map.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

// Live bullets keep pointers to their records in this vector, so it must not be reloaded, resized
// or reordered while bullets exist.
std::vector<TamaRecord> TamaTable;

namespace {

// Record indexes are stored as int16_t in a bullet's state, so the last index, 32766, still fits.
constexpr size_t kMaxRecords = 32767;

std::string TablePath() {
  return MakePath("%s", TAMA_FILE);
}

int32_t TraceSize() {
  return static_cast<int32_t>(TamaTable.size()) * WAZA_RECORD_TRACE_SIZE;
}

// The emitter state in the firer's WazaState.
enum : int32_t {
  // Shots count this down from the volleys to fire. Lasers count it up by one a volley, and a cut
  // sets it back to 0 unless the laser is a whole one.
  kVolleys = 0,  // lasers: the growth count
  kPerVolley = 1,
  kCountdown = 2,
  kAngle = 3,
  kSpread = 4,
  kPosSpread = 5,
  kHeightSpread = 6,
  // The accumulators from here to kSpreadAcc hold 256ths, so that steps smaller than one unit add
  // up. The position and height accumulators start in whole units and serve as the upper end of
  // the random spread.
  kPerVolleyAcc = 7,
  kIntervalAcc = 8,
  kAngleAcc = 9,
  kSpreadAcc = 10,
  kPosSpreadAcc = 11,
  kHeightSpreadAcc = 12,
  kSweepStart = 13,
  kSweepEnd = 14,
  kSweepStep = 15,
};

// Flags B of the emitter block.
enum : uint8_t {
  // A PerBullet flag moves its value after each bullet placed; without the flag the value moves
  // once a volley. TAMA_Emit_Step makes the choice.
  kSweepPerBullet = 1,
  kSpreadPerBullet = 2,
  kSweepBackAndForth = 4,
  kLaserWhole = 8,
  kMirrorNegates = 0x10,
  kPosSpreadPerBullet = 0x20,
  kHeightSpreadPerBullet = 0x40,
};

enum : int32_t {
  // A bullet uses the first three links for its own place under its firer, and the last two for
  // the bullets it fires itself.
  kLinkParent = 0,
  kLinkOlder = 1,
  kLinkNewer = 2,
  kLinkOldest = 3,
  kLinkNewest = 4
};

constexpr int32_t kNoOwnerTechnique = -999;
constexpr int32_t kEndSlot = WAZA_SLOT_EMPTY;

TamaData* Data(TaskRecord* bullet) {
  // The category is tested before the cast, because another kind of task keeps a different
  // structure in its data.
  return bullet && bullet->category == TASK_CAT_TAMA ? static_cast<TamaData*>(bullet->data)
                                                     : nullptr;
}

// A live bullet still chained under `firer`.
bool ChildOf(const TaskRecord* t, const TaskRecord* firer) {
  // A link may still point to a task record that has ended or been taken by a new task. The three
  // tests together show that it is a bullet of this firer, so a link is tested here before it is
  // followed.
  return Live(t) && t->category == TASK_CAT_TAMA && t->links[kLinkParent] == firer;
}

const WazaEmitterBlock* Emitter(const TaskRecord* firer) {
  const WazaStep* step = WAZA_Current_Step(firer);
  return step ? &step->emitter : nullptr;
}

const WazaStepEntry* Entry(const TaskRecord* task) {
  const WazaStep* step = WAZA_Current_Step(task);
  if (!step || task->technique->current_entry >= step->entries.size()) return nullptr;
  return &step->entries[task->technique->current_entry];
}

MoveComponent* Comp(TaskRecord* task, int32_t component) {
  MoveVector* v = task->motion ? task->motion->layers[WAZA_LAYER] : nullptr;
  return v ? &v->comp[component] : nullptr;
}

int32_t Sat(int64_t v) {
  return SatInt32(v);
}

// rand % m the way the game's integers take it: the sign of m does not
// matter, and a modulus of 0 gives 0 (the draw is made either way).
int64_t RandMod(int64_t m) {
  const int64_t r = GameRand();
  m = m < 0 ? -m : m;
  return m == 0 ? 0 : r % m;
}

void Setup(TaskRecord* firer, bool laser) {
  WazaState* w = firer ? firer->technique : nullptr;
  const WazaEmitterBlock* e = Emitter(firer);
  if (!w || !e) return;
  int32_t* s = w->emitter;
  s[kPerVolley] = e->per_volley[0];
  // A whole laser starts at 0, which makes its first tick spawn the full length. A growing one
  // starts at the per-volley number, so the growth count does not hold back its first volley.
  s[kVolleys] = laser ? ((e->flags_b & kLaserWhole) ? 0 : s[kPerVolley]) : e->volleys;
  // A countdown of 0 lets the first tick fire without a wait.
  s[kCountdown] = 0;
  s[kAngle] = e->angle[0];
  s[kSpread] = e->spread[0];
  s[kPosSpread] = e->position_spread[0];
  s[kHeightSpread] = e->height_spread[0];
  s[kPerVolleyAcc] = e->per_volley[0] * 256;
  s[kIntervalAcc] = e->interval[0] * 256;
  s[kAngleAcc] = e->angle[0] * 256;
  s[kSpreadAcc] = e->spread[0] * 256;
  s[kPosSpreadAcc] = e->position_spread[0];
  s[kHeightSpreadAcc] = e->height_spread[0];
  s[kSweepStart] = e->angle[0];
  s[kSweepEnd] = e->angle[1];
  s[kSweepStep] = e->angle_step;
}

// Steps 1-3 of both ticks: false while nothing fires this frame.
bool IntervalDue(TaskRecord* firer, const WazaEmitterBlock* e, bool laser) {
  WazaState* w = firer->technique;
  int32_t* s = w->emitter;
  if (!TAMA_Get(e->bullet)) return false;
  if (!laser && s[kVolleys] <= 0) return false;
  // A magnitude test on the flags byte, as the data has always been read:
  // entries with 0x10 or 0x20 fire as well.
  const WazaStepEntry* entry = Entry(firer);
  if (!entry || entry->flags < 8) return false;
  // The test comes before the decrement: a countdown of 3 skips three frames and passes on the
  // fourth, leaving -1.
  if (s[kCountdown]-- > 0) return false;
  // A laser held by a hit waits with its countdown run out, so the volley
  // comes on the first free frame.
  if (laser && (w->hit_flags & 0x70)) return false;
  StepToward(1, &s[kCountdown], &s[kIntervalAcc], e->interval[1], e->interval[2]);
  return true;
}

// Flag A 1: a free line from the firer to the lock point.
bool LineFree(TaskRecord* firer, const WazaEmitterBlock* e) {
  if (!(e->flags_a & 1)) return true;
  WazaState* w = firer->technique;
  const WazaTarget& t = w->targets[WAZA_TARGET_MOVE];
  // Below 0 means not yet tested. The answer is kept, so several emitter checks need only one map
  // test; TAMA_Frame_Gate sets a bullet's back to -1 at each run.
  if (w->line_of_sight < 0) {
    w->line_of_sight = Map_Line_Check(firer->motion->x, firer->motion->y, t.x, t.y, 0) ? 1 : 0;
  }
  return w->line_of_sight == 1;
}

void VolleyShake(TaskRecord* firer) {
  const WazaStep* step = WAZA_Current_Step(firer);
  // The step cannot be null here: both ticks have just found its emitter again.
  if (step->shake.kind != 3) return;
  CAM_Hit_Stop_Cam_At(firer->technique->camera, firer->motion->x, firer->motion->y,
                      step->shake.frames, step->shake.strength);
}

// Walks the firer's bullets from the newest toward the oldest.
template <typename Fn>
void EachChild(TaskRecord* firer, const Fn& fn) {
  // The older link is read before the callback runs, so the callback may end the bullet it is
  // given. The walk stops at the oldest bullet, whose older link is the firer itself, and the
  // count bounds it if the links ever form a ring.
  TaskRecord* t = firer->links[kLinkNewest];
  for (int32_t n = 0; n < TASK_MAX && ChildOf(t, firer); ++n) {
    TaskRecord* older = t->links[kLinkOlder];
    if (!fn(t)) return;
    t = older;
  }
}

void EndSegment(TaskRecord* bullet) {
  // Only marks the segment to end. It stays in the chain until its task is destroyed, so walks in
  // progress are not disturbed.
  if (bullet->technique) bullet->technique->pending_slot = static_cast<int8_t>(kEndSlot);
}

TamaLaser* Laser(TaskRecord* bullet) {
  TamaData* d = Data(bullet);
  return d ? d->laser : nullptr;
}

int32_t SwingStep(const WazaStep* step) {
  const WazaDirectionBlock& b = step->facing;
  // With steps -4 and 4, the flag gives one of the two values and nothing between them; without it
  // the step is drawn from the range.
  if (b.flags & 1) return b.step[GameRand() % 2];
  return GameRandRange(b.step[0], b.step[1]);
}

// The turn limit of a laser segment at step start.
void TurnLimit(TamaLaser* laser, const WazaStep* step) {
  laser->turn_limit =
      static_cast<int16_t>(GameRandRange(step->facing.start[0], step->facing.start[1]));
}

}  // namespace

const TamaRecord* TAMA_Get(int32_t bullet) {
  return ListHas(TamaTable, bullet) ? &TamaTable[static_cast<size_t>(bullet)] : nullptr;
}

int32_t TAMA_Load(int32_t spare) {
  if (!WAZA_Table_Load(TablePath(), spare, &TamaTable)) return 0;
  // "弾DATA LOAD（%8d Byte）"
  DebugTrace("\x92\x65\x44\x41TA LOAD\x81i%8d Byte\x81j", TraceSize());
  return 1;
}

int32_t TAMA_Save() {
  return WAZA_Table_Save(TablePath(), TamaTable);
}

int32_t TAMA_Release() {
  // "弾DATA DEL（%8d Byte）"
  DebugTrace("\x92\x65\x44\x41TA DEL\x81i%8d Byte\x81j", TraceSize());
  // Cleared after the trace, which takes its size from the table.
  TamaTable.clear();
  return 1;
}

int32_t TAMA_Insert(int32_t index) {
  return ListInsert(&TamaTable, index, kMaxRecords, [] {
    TamaRecord record;
    WAZA_Record_Init(&record);
    return record;
  });
}

int32_t TAMA_Remove(int32_t index) {
  return ListDelete(&TamaTable, index);
}

int32_t TAMA_Copy(int32_t from, int32_t to) {
  return ListCopy(&TamaTable, from, to);
}

int32_t TAMA_Append() {
  if (TamaTable.size() >= kMaxRecords) return 0;
  // The save runs before the new record is added, so the file holds the table as it was. The
  // result is that of the save; a full table gives 0 without saving.
  const int32_t saved = TAMA_Save();
  TamaRecord record;
  WAZA_Record_Init(&record);
  TamaTable.push_back(std::move(record));
  return saved;
}

// ---------------------------------------------------------------------------
// Emitters

void TAMA_Fire_Setup(TaskRecord* firer) {
  Setup(firer, false);
}

void TAMA_Laser_Setup(TaskRecord* firer) {
  Setup(firer, true);
}

void TAMA_Fire_Tick(TaskRecord* firer) {
  const WazaEmitterBlock* e = Emitter(firer);
  if (!e || !firer->motion || !IntervalDue(firer, e, false)) return;
  int32_t* s = firer->technique->emitter;
  // A blocked line skips the bullets and the sound, but the volley still counts and the emitter
  // still moves on.
  if (LineFree(firer, e)) {
    const int32_t count = s[kPerVolley];
    for (int32_t i = 0; i < count; ++i) TAMA_Spawn(firer, i);
    // With flag 2 the sound plays on about half of the volleys. The random number is drawn only
    // when that flag is set and the sound is valid, so reordering these tests would shift the
    // random sequence for everything after them.
    if (e->fire_se >= 0 && e->fire_se < SE_COUNT && (!(e->flags_a & 2) || (GameRand() & 1))) {
      SE_Play(e->fire_se, 0);
    }
  }
  // The bullets' placement can end the firer's technique (a bullet's own
  // hits, a step change): its emitter is gone then.
  if (Emitter(firer) != e) return;
  VolleyShake(firer);
  // The last volley returns here, since no later one would use the stepped values.
  if (--s[kVolleys] <= 0) return;
  StepToward(1, &s[kPerVolley], &s[kPerVolleyAcc], e->per_volley[1], e->per_volley[2]);
  TAMA_Emit_Step(firer, 0);
}

void TAMA_Laser_Tick(TaskRecord* firer) {
  const WazaEmitterBlock* e = Emitter(firer);
  if (!e || !firer->motion || !IntervalDue(firer, e, true)) return;
  int32_t* s = firer->technique->emitter;
  if (LineFree(firer, e)) {
    if (!(e->flags_b & kLaserWhole)) {
      // The smallest of the length still open, the volley size and the growth count. With 10
      // volleys, 7 live segments, a volley size of 2 and a growth count of 5, it is min(3, 2, 5) =
      // 2. After a cut the growth count is 0, so the next volley adds nothing and the one after it
      // at most one segment.
      const int32_t count =
          std::min({e->volleys - TAMA_Child_Count(firer), s[kPerVolley], s[kVolleys]});
      for (int32_t i = 0; i < count; ++i) TAMA_Spawn(firer, i);
    } else if (s[kVolleys] == 0) {
      for (int32_t i = 0; i < e->volleys; ++i) TAMA_Spawn(firer, i);
    } else {
      // After its first volley a whole laser only shrinks: each volley marks up to this many
      // segments, from the newest end.
      int32_t left = s[kPerVolley];
      EachChild(firer, [&left](TaskRecord* t) {
        if (left-- <= 0) return false;
        EndSegment(t);
        return true;
      });
    }
  }
  if (Emitter(firer) != e) return;
  VolleyShake(firer);
  // The count stops at the largest value, so a laser that runs on cannot overflow it back to a
  // value that restarts it.
  if (s[kVolleys] < INT32_MAX) ++s[kVolleys];
  StepToward(1, &s[kPerVolley], &s[kPerVolleyAcc], e->per_volley[1], e->per_volley[2]);
  TAMA_Emit_Step(firer, 0);
}

// Moves the emitter's values on after a volley (phase 0) or after a bullet (phase 1). Each value
// answers to just one of the two phases, chosen by its flag, so it never moves twice for the same
// event.
void TAMA_Emit_Step(TaskRecord* firer, int32_t phase) {
  const WazaEmitterBlock* e = Emitter(firer);
  if (!e) return;
  int32_t* s = firer->technique->emitter;
  const uint8_t b = e->flags_b;
  auto names = [b, phase](uint8_t flag) { return ((b & flag) ? 1 : 0) == phase; };
  if (names(kSweepPerBullet) && s[kSweepStep] != 0) {
    const int32_t step = s[kSweepStep];
    const int64_t acc = int64_t{s[kAngleAcc]} + step;
    const int64_t end = int64_t{s[kSweepEnd]} * 256;
    // From -30 to 30 with a step of 2560, ten degrees in 256ths, the angle runs -30, -20 and so on
    // to 30. It is set to the end exactly, so an uneven step cannot pass it. Going back and forth,
    // the ends swap and the next angle is 20; otherwise it stays at 30.
    if ((step > 0 && acc >= end) || (step < 0 && acc <= end)) {
      s[kAngleAcc] = Sat(end);
      s[kAngle] = s[kSweepEnd];
      if (b & kSweepBackAndForth) {
        std::swap(s[kSweepStart], s[kSweepEnd]);
        // The smallest int32_t has no positive counterpart, so it becomes the largest value
        // instead.
        s[kSweepStep] = step == INT32_MIN ? INT32_MAX : -step;
      }
    } else {
      s[kAngleAcc] = Sat(acc);
      s[kAngle] = s[kAngleAcc] / 256;
    }
  }
  if (names(kSpreadPerBullet)) {
    StepToward(1, &s[kSpread], &s[kSpreadAcc], e->spread[1], e->spread_step);
  }
  if (names(kPosSpreadPerBullet)) {
    StepToward(0, &s[kPosSpread], &s[kPosSpreadAcc], e->position_spread[1],
               e->position_spread_step);
  }
  if (names(kHeightSpreadPerBullet)) {
    StepToward(0, &s[kHeightSpread], &s[kHeightSpreadAcc], e->height_spread[1],
               e->height_spread_step);
  }
}

// ---------------------------------------------------------------------------
// Bullets

TaskRecord* TAMA_Spawn(TaskRecord* firer, int32_t) {
  const WazaEmitterBlock* e = Emitter(firer);
  // A new bullet only sets its emitter up; it fires from its own ticks, so
  // a bullet that fires itself makes no chain of calls, only tasks, and
  // the pool bounds those.
  if (!e || !TAMA_Get(e->bullet)) return nullptr;
  return TAMA_Create(firer, e->bullet);
}

TaskRecord* TAMA_Create(TaskRecord* firer, int32_t index) {
  const WazaEmitterBlock* e = Emitter(firer);
  TamaRecord* record = ListHas(TamaTable, index) ? &TamaTable[static_cast<size_t>(index)] : nullptr;
  WazaState* fw = firer ? firer->technique : nullptr;
  if (!e || !record || !fw || !firer->motion) return nullptr;
  TaskRecord* t = TASK_Create(TASK_CAT_TAMA, TASK_GROUP_BATTLE, sizeof(TamaData));
  if (!t) return nullptr;
  TaskSprite* sprite = TASK_Spr_Create(t);
  TaskMotion* m = TASK_Motion_Create(t);
  WazaState* w = TASK_Waza_Create(t);
  TASK_Exec_Create(t, 0);
  TASK_Exec_Create(t, 1);
  // Nothing is chained yet and no destroy hook is set, so an incomplete task can be deleted
  // without touching the firer.
  if (!sprite || !m || !w || !t->data || !TASK_Exec_Get(t, 0) || !TASK_Exec_Get(t, 1)) {
    TASK_Delete(t);
    return nullptr;
  }
  // Chained under the firer as its newest bullet.
  TaskRecord* newest = firer->links[kLinkNewest];
  // The firer's link may be left over from an earlier bullet; then the new one starts a fresh
  // chain with the firer as its older link.
  if (!ChildOf(newest, firer)) newest = nullptr;
  t->links[kLinkParent] = firer;
  t->links[kLinkOlder] = newest ? newest : firer;
  if (newest) newest->links[kLinkNewer] = t;
  if (!ChildOf(firer->links[kLinkOldest], firer)) firer->links[kLinkOldest] = t;
  firer->links[kLinkNewest] = t;
  // Set once the links are complete: from here on, destroying the task takes it out of the chain
  // and frees its laser data.
  t->on_destroy = TAMA_Unlink;

  const TaskMotion* fm = firer->motion;
  // Without a free sprite or an effect set the instance is -1, and the bullet runs without a
  // picture.
  sprite->instance = EffectSpriteSet >= 0 ? SPR_Find_Free() : -1;
  if (sprite->instance >= 0 &&
      !SPR_Create_Frame(sprite->instance, t->tNo, 128, fm->x, fm->y, EffectSpriteSet, 0)) {
    sprite->instance = -1;
  }

  TamaData* d = static_cast<TamaData*>(t->data);
  // The mecha number passes from firer to bullet, so a bullet fired by another bullet still finds
  // the mecha that began it. If that mecha is gone, the technique index becomes -999 and the
  // damage bonus 0.
  TaskRecord* owner =
      fw->mecha_id >= 0 && fw->mecha_id < MEKA_SLOT_COUNT ? MekaSlots[fw->mecha_id] : nullptr;
  const WazaState* ow = Live(owner) ? owner->technique : nullptr;
  d->owner_technique = static_cast<int16_t>(ow ? ow->technique_index : kNoOwnerTechnique);
  d->step = static_cast<uint8_t>(fw->current_step);
  d->entry = fw->current_entry;
  WAZA_State_Init(w);
  // Kind 1 marks a bullet. A mecha has kind 0, which the cancel step further down relies on.
  w->object_kind = 1;
  w->team = fw->team;
  w->camera = fw->camera;
  w->mecha_id = fw->mecha_id;
  w->mecha_type = fw->mecha_type;
  w->fire_type = e->fire_type;
  w->slot = fw->slot;
  w->technique_group = fw->technique_group;
  w->technique = record;
  w->technique_index = static_cast<int16_t>(index);
  w->action_counter = record->action_counter;
  w->armor = 0;
  w->damage_bonus = ow ? ow->damage_bonus : 0;
  w->super_running = fw->super_running;
  w->fired_technique = d->owner_technique;
  w->fired_step = fw->current_step;
  w->fired_entry = static_cast<int8_t>(fw->current_entry);
  // A bullet's state starts zeroed, so its first voice is measured against
  // kind 0, variant 0 of its firer's set.
  w->last_voice_kind = 0;
  w->last_voice_variant = 0;

  for (int32_t layer = 0; layer < 4; ++layer) VEC_Alloc(t, layer);
  Map_Gravity_Init(t);
  TASK_Pos_Init(m, fm->x, fm->y, fm->z);
  // Allocated before the placement and the technique start, so that laser code called from them
  // finds it. Shots have none, which is how Laser tells them apart.
  if (e->fire_type != 0) d->laser = new TamaLaser{};

  const uint8_t lock = e->lock_type;
  // Lock types 1 and 2 steer by the firer's aim target, the others by its fire target.
  w->targets[WAZA_TARGET_MOVE] =
      fw->targets[lock == 1 || lock == 2 ? WAZA_TARGET_AIM : WAZA_TARGET_FIRE];
  const int32_t first = record->slots[0];
  if (first < static_cast<int32_t>(record->steps.size()) &&
      record->steps[static_cast<size_t>(first)].paths[WAZA_TARGET_FIRE].repeat[0] == 0) {
    w->targets[WAZA_TARGET_FIRE] = fw->targets[WAZA_TARGET_FIRE];
  }
  w->targets[WAZA_TARGET_AIM] = fw->targets[WAZA_TARGET_AIM];

  if (e->fire_type == 0) {
    TAMA_Place_Shot(t, firer);
  } else {
    TAMA_Place_Laser(t, firer);
  }
  TASK_Func_Set(t, 0, 0, TAMA_Frame_Gate, nullptr);
  TASK_Func_Set(t, 1, 0, TAMA_Move_Step, nullptr);
  TASK_Func_Change(t, 0, 0);
  TASK_Func_Change(t, 1, 0);
  WAZA_Slot_Start(t, 0);
  WAZA_Body_Init(t);

  // Only a mecha running a shot technique may cancel after firing; a bullet that fires has no
  // actor to allow it.
  if (MekaActor* a = fw->object_kind == 0 ? MEKA_Actor(firer) : nullptr) {
    if (fw->technique && fw->technique->type == WAZA_TYPE_SHOT) a->cancel_allowed = 1;
  }
  // Combined before the sprite takes its position and direction, so the first frame drawn already
  // matches the placement.
  VEC_Combine(t);
  if (SpriteInstance* sp = SPR_Get(sprite->instance)) {
    sp->x = m->x;
    sp->y = m->y;
    sp->z = m->z;
    const WazaStepEntry* entry = Entry(t);
    if (entry && entry->facing_sector) {
      sp->frame_offset = static_cast<uint8_t>(AngleToSector(m->facing, entry->facing_sector));
    }
  }
  if (e->fire_effect.type >= 0) EFT_Create_Spec(t, &e->fire_effect, m->x, m->y, m->z);
  return t;
}

// The order matters: the heading is measured from the placed position, and the facing starts from
// the heading. The emitter moves last, so this bullet uses the current values and the next one the
// new values.
void TAMA_Place_Shot(TaskRecord* bullet, TaskRecord* firer) {
  TAMA_Fire_Position(bullet, firer);
  TAMA_Fire_Heading(bullet, firer);
  TAMA_Fire_Facing(bullet, firer);
  TAMA_Emit_Step(firer, 1);
}

void TAMA_Place_Laser(TaskRecord* bullet, TaskRecord* firer) {
  TAMA_Fire_Position(bullet, firer);
  TAMA_Fire_Heading(bullet, firer);
  if (MoveComponent* c = Comp(bullet, VEC_FACING)) {
    const MoveComponent* h = Comp(bullet, VEC_HEADING);
    // A laser segment faces along its heading. The heading component comes from the same motion
    // layer as the facing, so it exists whenever the facing does.
    c->start = c->current = h->current;
    bullet->motion->facing = bullet->motion->heading;
  }
  TAMA_Emit_Step(firer, 1);
}

void TAMA_Fire_Position(TaskRecord* bullet, TaskRecord* firer) {
  const WazaEmitterBlock* e = Emitter(firer);
  if (!e || !bullet->motion) return;
  WazaState* fw = firer->technique;
  WazaTarget& selector = fw->targets[WAZA_TARGET_ORIGIN];
  WazaTarget t{};
  t.box_position = selector.box_position;
  t.box_direction = selector.box_direction;
  t.box_chosen = selector.box_chosen;
  // The firer's own position stands when the fire path gives no point.
  t.x = firer->motion->x;
  t.y = firer->motion->y;
  t.z = firer->motion->z;
  if (WAZA_Path_Resolve(firer, &e->fire_position, &t)) {
    WAZA_Path_Box(firer, &e->fire_position, &t, -1);
  }
  // Only the box choice goes back to the firer, so that the next bullet continues from it; the
  // resolved point belongs to this bullet.
  selector.box_position = t.box_position;
  selector.box_direction = t.box_direction;
  selector.box_chosen = t.box_chosen;
  bullet->technique->targets[WAZA_TARGET_ORIGIN] = t;

  const int32_t* s = fw->emitter;
  int64_t x = t.x;
  int64_t y = t.y;
  int64_t z = t.z;
  // The spread drawn between its value and its accumulator, at least the
  // value.
  auto spread = [](int64_t value, int64_t acc) {
    // A value of 4 with an accumulator of 10 gives 4 to 10. When the accumulator is not above the
    // value, the value is used and no random number is drawn.
    return acc > value ? value + RandMod(acc - value + 1) : value;
  };
  if (s[kPosSpread] != 0 || s[kPosSpreadAcc] != 0) {
    for (int64_t* axis : {&x, &y}) {
      // Each axis draws its own radius, then a point within it: a radius of 8 gives 8 minus 0 to
      // 16, that is -8 to 8.
      const int64_t r = spread(s[kPosSpread], s[kPosSpreadAcc]);
      *axis += r - RandMod(2 * r + 1);
    }
  }
  if (s[kHeightSpread] != 0 || s[kHeightSpreadAcc] != 0) {
    z += spread(s[kHeightSpread], s[kHeightSpreadAcc]);
    if (z < 0) z = 0;
  }
  // The 16.16 position holds 15 bits of whole pixels either way.
  TaskMotion* m = bullet->motion;
  m->x = static_cast<int32_t>(std::clamp<int64_t>(x, -32768, 32767));
  m->y = static_cast<int32_t>(std::clamp<int64_t>(y, -32768, 32767));
  m->z = static_cast<int32_t>(std::clamp<int64_t>(z, 0, 32767));
  m->fix_x = m->x * 65536;
  m->fix_y = m->y * 65536;
  m->fix_z = m->z * 65536;
  if (SpriteInstance* sp = bullet->sprite ? SPR_Get(bullet->sprite->instance) : nullptr) {
    sp->x = m->x;
    sp->y = m->y;
    sp->z = m->z;
  }
}

namespace {

// The point a bullet aims at, by the emitter's lock type.
void LockPoint(TaskRecord* bullet, TaskRecord* firer, int32_t lock, int32_t* x, int32_t* y) {
  const WazaTarget& r1 = bullet->technique->targets[WAZA_TARGET_MOVE];
  const TaskMotion* m = bullet->motion;
  // Type 3 copies the offset of the bullet fired just before. The first bullet has none to copy
  // and falls back to type 1.
  if (lock == 3) {
    TaskRecord* previous = bullet->links[kLinkOlder];
    if (ChildOf(previous, firer) && previous->technique) {
      const WazaTarget& p = previous->technique->targets[WAZA_TARGET_MOVE];
      *x = m->x + p.dx;
      *y = m->y + p.dy;
      return;
    }
    lock = 1;
  }
  // Type 1 aims by an offset from the bullet itself, so bullets with the same offset fly parallel
  // even when their starting points are scattered. The remaining types aim at one fixed point and
  // converge on it.
  if (lock == 1) {
    *x = m->x + r1.dx;
    *y = m->y + r1.dy;
    return;
  }
  *x = r1.x;
  *y = r1.y;
}

bool ShowsMirroredFrame(const TaskRecord* task) {
  const SpriteInstance* sp = task->sprite ? SPR_Get(task->sprite->instance) : nullptr;
  if (!sp || sp->kind != SPR_KIND_FRAME) return false;
  const SpriteFrame* frame = SPR_Set_Frame(sp->set, sp->frame + sp->frame_offset);
  return frame && (frame->mirror & 1);
}

}  // namespace

void TAMA_Fire_Heading(TaskRecord* bullet, TaskRecord* firer) {
  const WazaEmitterBlock* e = Emitter(firer);
  MoveComponent* c = Comp(bullet, VEC_HEADING);
  if (!e || !c) return;
  const int32_t* s = firer->technique->emitter;
  int32_t lx = 0;
  int32_t ly = 0;
  LockPoint(bullet, firer, e->lock_type, &lx, &ly);
  const TaskMotion* bm = bullet->motion;
  const TaskMotion* fm = firer->motion;
  // When the lock point is no farther from the firer than the bullet is, the angle is taken from
  // the firer. A bullet placed 40 pixels ahead with the point at 20 would otherwise turn back.
  const bool from_bullet =
      DistanceSquared(fm->x, fm->y, lx, ly) > DistanceSquared(fm->x, fm->y, bm->x, bm->y);
  const int32_t angle =
      from_bullet ? AngleBetween(bm->x, bm->y, lx, ly) : AngleBetween(fm->x, fm->y, lx, ly);
  int32_t offset = s[kAngle];
  // A mecha faces left through the left-right mirrored frames of its set,
  // not through its instance's draw word.
  if ((e->flags_b & kMirrorNegates) && ShowsMirroredFrame(firer)) offset = -offset;
  const int32_t spread = s[kSpread];
  // Summed in 64 bits and then wrapped: 350 + 20 + 5 = 375 becomes 15 degrees, stored as 3840 in
  // the component.
  const int64_t heading = int64_t{angle} + offset + GameRandRange(-spread, spread);
  const int32_t degrees = Wrap360(heading);
  c->start = c->target = c->current = degrees * 256;
  bullet->motion->heading = degrees;
}

void TAMA_Fire_Facing(TaskRecord* bullet, TaskRecord* firer) {
  const WazaEmitterBlock* e = Emitter(firer);
  MoveComponent* c = Comp(bullet, VEC_FACING);
  if (!e || !c) return;
  const TaskMotion* bm = bullet->motion;
  // The heading is the default. Mode 1 faces the lock point and mode 2 looks back at the firer.
  int32_t facing = bm->heading;
  if (e->facing_mode == 1) {
    int32_t lx = 0;
    int32_t ly = 0;
    LockPoint(bullet, firer, e->lock_type, &lx, &ly);
    facing = AngleBetween(bm->x, bm->y, lx, ly);
  } else if (e->facing_mode == 2) {
    facing = AngleBetween(bm->x, bm->y, firer->motion->x, firer->motion->y);
  }
  c->start = c->current = facing * 256;
  bullet->motion->facing = facing;
  const WazaStepEntry* entry = Entry(bullet);
  const WazaStep* step = WAZA_Current_Step(bullet);
  SpriteInstance* sp = bullet->sprite ? SPR_Get(bullet->sprite->instance) : nullptr;
  if (sp && entry && step && entry->facing_sector && step->facing.source != 2) {
    sp->frame_offset = static_cast<uint8_t>(AngleToSector(facing, entry->facing_sector));
  }
}

int32_t TAMA_Frame_Gate(TaskRecord* bullet, int32_t) {
  WazaState* w = bullet->technique;
  if (!w) return TASK_KILL;
  w->line_of_sight = -1;
  const int32_t stop = CAM_Get_Stop_State();
  // During stop state 2 only bullets of a running super technique go on; any other stop holds them
  // all.
  const bool runs = stop == 0 || (stop == 2 && w->super_running);
  if (!runs) {
    // Holds back the row after this one, so a stopped bullet does not move either.
    bullet->stop_rows = 1;
    return bullet->live_next;
  }
  if (WAZA_Tick(bullet)) return TASK_KILL;
  return bullet->live_next;
}

int32_t TAMA_Move_Step(TaskRecord* bullet, int32_t) {
  TaskMotion* m = bullet->motion;
  if (!m) return bullet->live_next;
  // The components are updated before they are combined, and combined before the move uses them.
  // The sprite takes the height after the vertical step, so it shows this frame's value.
  VEC_Update(bullet, VEC_ALL_SLOTS);
  VEC_Combine(bullet);
  VEC_Move(bullet);
  WAZA_Vertical_Step(bullet);
  if (SpriteInstance* sp = bullet->sprite ? SPR_Get(bullet->sprite->instance) : nullptr) {
    sp->z = m->z;
  }
  return bullet->live_next;
}

void TAMA_End(TaskRecord* bullet) {
  const WazaState* w = Data(bullet) ? bullet->technique : nullptr;
  if (!w || w->fire_type == 0) return;
  TaskRecord* firer = bullet->links[kLinkParent];
  TaskRecord* t = bullet->links[kLinkNewer];
  // Ends the segments fired after this one, not the segment itself. If the firer was a bullet that
  // is gone, its segments all have a null parent, and the test still matches them because null
  // equals null.
  for (int32_t n = 0; n < TASK_MAX && ChildOf(t, firer); ++n) {
    EndSegment(t);
    t = t->links[kLinkNewer];
  }
}

void TAMA_Hit_Notice(TaskRecord* bullet, int32_t cut) {
  const WazaState* w = Data(bullet) ? bullet->technique : nullptr;
  if (!w || w->fire_type == 0) return;
  TaskRecord* firer = bullet->links[kLinkParent];
  // A firer that has let its bullets go (its technique stopped, or its task
  // record taken by a new task) counts as gone.
  bool owned = false;
  if (Live(firer)) {
    // Looks for the bullet in the firer's own chain, because its parent link alone does not prove
    // that the firer still holds it.
    EachChild(firer, [bullet, &owned](TaskRecord* t) {
      owned = t == bullet;
      return !owned;
    });
  }
  WazaState* fw = owned ? firer->technique : nullptr;
  const WazaStep* step = WAZA_Current_Step(bullet);
  if (!fw) {
    if (cut) TAMA_End(bullet);
    return;
  }
  // Gives every segment the same wait, so the laser hits as one body instead of once for each
  // segment.
  if (step && (step->hit.flags & 0x10)) {
    const uint8_t wait = step->hit.rehit_wait;
    EachChild(firer, [wait](TaskRecord* t) {
      if (t->technique) t->technique->rehit_wait = wait;
      return true;
    });
  }
  if (!fw->technique) {
    if (cut) TAMA_End(bullet);
    return;
  }
  if (!cut) return;
  const WazaEmitterBlock* e = Emitter(firer);
  // Makes a growing laser build up again from nothing. A whole laser keeps its count, since 0
  // would make it spawn its full length again.
  if (!e || !(e->flags_b & kLaserWhole)) fw->emitter[kVolleys] = 0;
  TAMA_End(bullet);
}

int32_t TAMA_Unlink(TaskRecord* bullet) {
  TamaData* d = Data(bullet);
  if (!d) return 0;
  TaskRecord* firer = bullet->links[kLinkParent];
  TaskRecord* older = bullet->links[kLinkOlder];
  TaskRecord* newer = bullet->links[kLinkNewer];
  const bool older_bullet = ChildOf(older, firer);
  const bool newer_bullet = ChildOf(newer, firer);
  // A neighbour is changed only while it still points back at this bullet, so a link that has been
  // reused is left alone.
  if (older_bullet && older->links[kLinkNewer] == bullet) older->links[kLinkNewer] = newer;
  if (newer_bullet && newer->links[kLinkOlder] == bullet) newer->links[kLinkOlder] = older;
  if (firer) {
    if (firer->links[kLinkOldest] == bullet)
      firer->links[kLinkOldest] = newer_bullet ? newer : nullptr;
    if (firer->links[kLinkNewest] == bullet)
      firer->links[kLinkNewest] = older_bullet ? older : nullptr;
  }
  // Its own bullets stay, chained to a task that is gone.
  TaskRecord* child = bullet->links[kLinkNewest];
  for (int32_t n = 0; n < TASK_MAX && ChildOf(child, bullet); ++n) {
    child->links[kLinkParent] = nullptr;
    child = child->links[kLinkOlder];
  }
  // The only place here that frees the laser data; the null makes a second call harmless.
  delete d->laser;
  d->laser = nullptr;
  return 1;
}

// Segments already marked to end are counted until their tasks are destroyed.
int32_t TAMA_Child_Count(TaskRecord* firer) {
  int32_t n = 0;
  if (firer) {
    EachChild(firer, [&n](TaskRecord*) {
      ++n;
      return true;
    });
  }
  return n;
}

// ---------------------------------------------------------------------------
// Lasers

int32_t TAMA_Follow_Refs(TaskRecord* bullet, TaskRecord* refs[2], int32_t* limit) {
  // Gives a laser segment what it follows: the firer, and the next older segment if that one still
  // runs a technique, otherwise null. Shots return 0 and leave the outputs unchanged.
  const TamaLaser* laser = Laser(bullet);
  if (!laser || !refs || !limit) return 0;
  TaskRecord* firer = bullet->links[kLinkParent];
  TaskRecord* ahead = bullet->links[kLinkOlder];
  refs[0] = firer;
  refs[1] =
      ChildOf(ahead, firer) && ahead->technique && ahead->technique->technique ? ahead : nullptr;
  *limit = laser->turn_limit;
  return 1;
}

void TAMA_Laser_Calc(TaskRecord* bullet) {
  TamaLaser* laser = Laser(bullet);
  const WazaStep* step = WAZA_Current_Step(bullet);
  if (laser && step) TurnLimit(laser, step);
}

void TAMA_Wave_Calc(TaskRecord* bullet) {
  TamaLaser* laser = Laser(bullet);
  const WazaStep* step = WAZA_Current_Step(bullet);
  if (!laser || !step) return;
  TurnLimit(laser, step);
  const WazaDirectionBlock& b = step->facing;
  // A bound marked WAZA_KEEP carries over from the step before. The swing itself restarts at angle
  // 0 in the positive direction.
  if (b.offset[0] != WAZA_KEEP) laser->swing_min = b.offset[0];
  if (b.offset[1] != WAZA_KEEP) laser->swing_max = b.offset[1];
  laser->step_range[0] = b.step[0];
  laser->step_range[1] = b.step[1];
  laser->swing_step = static_cast<int16_t>(std::clamp(SwingStep(step), -32768, 32767));
  laser->swing_angle = 0;
  laser->swing_direction = 1;
}

void WAZA_Wave_Step(TaskRecord* bullet) {
  TamaLaser* laser = Laser(bullet);
  const WazaStep* step = WAZA_Current_Step(bullet);
  MoveComponent* c = Comp(bullet, VEC_HEADING);
  if (!laser || !step || !c) return;
  if (step->facing.flags & 4) {
    laser->swing_step = static_cast<int16_t>(std::clamp(SwingStep(step), -32768, 32767));
  }
  int32_t angle = 0;
  TaskRecord* ahead = bullet->links[kLinkOlder];
  const TamaLaser* lead = ChildOf(ahead, bullet->links[kLinkParent]) && ahead->technique &&
                                  ahead->technique->fire_type == 2
                              ? Laser(ahead)
                              : nullptr;
  // A segment behind another takes its direction and continues from its angle: a lead at 10 with
  // an own step of 3 gives 13. The wave thus runs along the laser, while the copied target keeps
  // the segments on a common heading. The first segment swings from its own last angle.
  if (lead) {
    laser->swing_direction = lead->swing_direction;
    angle = laser->swing_step * laser->swing_direction + lead->swing_angle;
    if (const MoveComponent* h = Comp(ahead, VEC_HEADING)) c->target = h->target;
  } else {
    angle = laser->swing_angle + laser->swing_step * laser->swing_direction;
  }
  const int32_t lo = laser->swing_min;
  const int32_t hi = laser->swing_max;
  // A range of a full circle or more turns on without end. A smaller one bounces: with an upper
  // bound of 20 and a step of 3, 22 becomes 20 and the next angle is 17.
  if (hi - lo >= 360) {
    angle = Wrap360(angle);
  } else if (angle > hi) {
    angle = hi;
    laser->swing_direction = -1;
  } else if (angle < lo) {
    angle = lo;
    laser->swing_direction = 1;
  }
  laser->swing_angle = static_cast<int16_t>(std::clamp(angle, -32768, 32767));
  c->offset = laser->swing_angle * 256;
}
