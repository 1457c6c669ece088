// What a mecha does outside its technique data: the pad's technique choice
// and dash detection, the heat gauge and chains, distances and targets,
// facing, animation requests and HP rewards.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "battle/bat_voice.h"
#include "battle/battle_script.h"
#include "battle/cpu.h"
#include "battle/cpu_ai.h"
#include "battle/hit.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/meka_control.h"
#include "battle/move.h"
#include "battle/mscr.h"
#include "battle/progress.h"
#include "battle/secnt.h"
#include "battle/waza.h"
#include "battle/waza_motion.h"
#include "battle/waza_step.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "stage/camera.h"
#include "stage/effect.h"
#include "stage/map.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

// Equal to the heat_max that MEKA_Param_Init sets; the heat checks in the control code compare
// with this constant and not with the field.
constexpr int32_t kHeatMax = 130;
constexpr int32_t kForceFull = 10000;
constexpr int32_t kNear = 10000;  // squared: 100 pixels
constexpr int32_t kChainEndFrames = 10;
constexpr int32_t kSuperSlot = 12;
constexpr uint16_t kAttackButtons = PAD_BUTTON1 | PAD_BUTTON2 | PAD_BUTTON3;
constexpr int32_t kFacingRow = 3;

// The movement target stands for the mecha's opponent throughout the control code. A target that
// is no longer live reads as none.
TaskRecord* Target(TaskRecord* t) {
  TaskRecord* o = t->technique->targets[WAZA_TARGET_MOVE].object;
  return Live(o) ? o : nullptr;
}
bool TargetAlive(TaskRecord* t) {
  TaskRecord* o = Target(t);
  const MekaActor* a = MEKA_Actor(o);
  // A target that is no mecha has no bars and counts as alive. Bars of 0 still leave the top bar;
  // below 0 the mecha is knocked out.
  return o && (!a || a->bars >= 0);
}

SpriteInstance* Instance(TaskRecord* t) {
  return t && t->sprite ? SPR_Get(t->sprite->instance) : nullptr;
}

bool InAir(const TaskRecord* t) {
  return t->motion && t->motion->z > 0;
}

// Whole degrees into 0-359.
}  // namespace

// ---------------------------------------------------------------------------
// Pad directions

int32_t MEKA_Pad_Heading(uint16_t held) {
  // The low four bits are the directions. Degrees run clockwise on the screen from right = 0,
  // since y grows downward; opposite or triple directions match no case and give -1.
  switch (held & 0xF) {
    case PAD_UP:
      return 270;
    case PAD_DOWN:
      return 90;
    case PAD_LEFT:
      return 180;
    case PAD_UP | PAD_LEFT:
      return 225;
    case PAD_DOWN | PAD_LEFT:
      return 135;
    case PAD_RIGHT:
      return 0;
    case PAD_UP | PAD_RIGHT:
      return 315;
    case PAD_DOWN | PAD_RIGHT:
      return 45;
    default:
      return -1;
  }
}

int32_t MEKA_Pad_Facing(uint16_t held) {
  // Facing indices also run clockwise but start at down. Index and heading are tied by heading =
  // (index + 2) x 45: left is 2, which gives 180.
  switch (held & 0xF) {
    case PAD_DOWN:
      return 0;
    case PAD_DOWN | PAD_LEFT:
      return 1;
    case PAD_LEFT:
      return 2;
    case PAD_UP | PAD_LEFT:
      return 3;
    case PAD_UP:
      return 4;
    case PAD_UP | PAD_RIGHT:
      return 5;
    case PAD_RIGHT:
      return 6;
    case PAD_DOWN | PAD_RIGHT:
      return 7;
    default:
      return -1;
  }
}

// ---------------------------------------------------------------------------
// Animations

void MEKA_Anim_Set(int32_t lock, TaskRecord* task, int32_t animation, int32_t restart,
                   int32_t loop) {
  MekaActor* a = MEKA_Actor(task);
  // A running technique owns the animation. A non-zero lock overrides that, which the stagger, the
  // landing roll and the down states use.
  if (!a || (!lock && a->technique_running)) return;
  // SPR_Anim_Start takes loop before restart, the reverse of the order used here and in
  // pending_anim.
  if (Instance(task)) SPR_Anim_Start(task->sprite->instance, animation, loop, restart);
  // The number is recorded even without a drawn sprite, because the landing roll, the walk and the
  // air poses decide their next step from it.
  if (task->sprite) task->sprite->anim = static_cast<int16_t>(animation);
}

// Stores animation, restart and loop in that order without playing them. The end of a stagger or
// of a landing roll plays what stands here.
void MEKA_Anim_Pending_Set(TaskRecord* task, int32_t animation, int32_t restart, int32_t loop) {
  if (!task || !task->technique) return;
  task->technique->pending_anim[0] = animation;
  task->technique->pending_anim[1] = restart;
  task->technique->pending_anim[2] = loop;
}

namespace {
// Three things hold the animation: a running technique, a stagger, and a landing roll, whose level
// is 0 or more while it lasts and -1 otherwise.
bool AnimBlocked(TaskRecord* task) {
  const MekaActor* a = MEKA_Actor(task);
  const WazaState* w = task->technique;
  return !a || a->technique_running || w->knockback || w->landing_roll >= 0;
}
}  // namespace

// The wish is stored even when it cannot be played now, so the pose that fits the latest motion
// state appears once the hold ends.
void MEKA_Anim_Request(TaskRecord* task, int32_t animation, int32_t restart, int32_t loop) {
  if (!MEKA_Actor(task)) return;
  MEKA_Anim_Pending_Set(task, animation, restart, loop);
  if (!AnimBlocked(task)) MEKA_Anim_Set(0, task, animation, restart, loop);
}

void MEKA_Anim_Request_Air(TaskRecord* task) {
  if (!MEKA_Actor(task)) return;
  const int32_t* p = task->technique->pending_anim;
  if (AnimBlocked(task)) return;
  int32_t anim = p[0];
  // In the air a rising or a falling pose stands in for it.
  if (InAir(task)) anim = task->technique->vertical_speed > 0 ? 26 : 27;
  MEKA_Anim_Set(0, task, anim, p[1], p[2]);
}

// ---------------------------------------------------------------------------
// Heat and chains

int32_t MEKA_Heat_Add(TaskRecord* task, int32_t amount) {
  // Returns -1 when nothing was changed, 0 for a gauge strictly between its ends, 1 for an empty
  // gauge and 2 for a full one.
  MekaActor* a = MEKA_Actor(task);
  if (!a) return -1;
  // An active chain refuses cooling, so the per-frame losses of the motion states have no effect
  // until MEKA_Chain_End. Gains still pass.
  if (a->chain_active && amount < 0) return -1;
  if (MekaHooks.mod_heat) MekaHooks.mod_heat(task, &amount);
  const int32_t before = a->heat;
  const int64_t heat = int64_t{before} + amount;
  if (heat > 0 && heat < kHeatMax) {
    a->heat = static_cast<int16_t>(heat);
    return 0;
  }
  if (heat >= kHeatMax) {
    a->heat = kHeatMax;
    return 2;
  }
  a->heat = 0;
  // Runs once as the gauge falls to 0. Later cooling calls at 0 find before at 0 and skip it, so
  // the chain record and the practice display are not cleared each frame.
  if (before > 0) {
    a->chain_length = 0;
    std::fill(std::begin(a->history), std::end(a->history), int16_t{-999});
    if (a->kind != 4) HUD_Practice_Clear_All();
    if (BattleKind == BKIND_PRACTICE) {
      // In practice, cooling down starts the next attempt: the force gauge is filled and mecha of
      // other teams get their full HP back.
      a->force = kForceFull;
      for (TaskRecord* other : MekaSlots) {
        MekaActor* o = MEKA_Actor(other);
        if (!o || other->technique->team == task->technique->team) continue;
        o->bar_remainder = MEKA_BAR_HP;
        o->bars = o->max_bars;
        o->combo_correction = 0;
        HUD_BatWnd_Clear(other);
      }
    }
  }
  return 1;
}

int32_t MEKA_Heat_Cost(TaskRecord* task, int32_t technique) {
  const MekaActor* a = MEKA_Actor(task);
  const WazaRecord* r =
      task && task->technique ? WAZA_Get(task->technique->mecha_type, technique) : nullptr;
  if (!a || !r) return 0;
  int64_t base = r->heat_cost;
  // Strikes and shots scale with the mecha's own percents; a technique of another type keeps its
  // listed cost.
  if (r->type == WAZA_TYPE_STRIKE) {
    base = base * a->strike_heat_percent / 100;
  } else if (r->type == WAZA_TYPE_SHOT) {
    base = base * a->shot_heat_percent / 100;
  }
  int64_t cost = base;
  if (a->kind != 4) {
    const WazaProgress* p =
        WazaProgressAt(a->progress, WAZA_Base_Index_Of(task->technique->mecha_type, technique));
    const int64_t reduced = base - (p ? p->cost_reduction : 0);
    // Practice with a technique lowers its cost to a third at the lowest. A cost of 30 at 80
    // percent is 24; a reduction of 20 would leave 4, so 24 / 3 = 8 is charged.
    cost = std::max(reduced, base / 3);
  }
  // The upper limit is a full gauge, so a single technique cannot ask for more heat than the gauge
  // holds.
  return static_cast<int32_t>(std::clamp<int64_t>(cost, INT32_MIN, kHeatMax));
}

void MEKA_Chain_End(TaskRecord* task) {
  MekaActor* a = MEKA_Actor(task);
  if (!a) return;
  // Clearing this flag lets MEKA_Heat_Add cool the mecha again and MEKA_Target_Update pick a new
  // target.
  a->chain_active = 0;
  a->chain_end_countdown = 0;
  a->cancel_allowed = 0;
  a->super_used = 0;
  // The marks allow each loadout slot one use per chain; clearing them opens the slots for the
  // next chain.
  if (a->kind != 4) std::fill(std::begin(a->slot_used), std::end(a->slot_used), uint8_t{0});
  // The combo is over: the target's panel drains what it took at once.
  if (TaskRecord* target = Target(task)) HUD_BatWnd_Delay_Set(target, 0);
}

void MEKA_Chain_Tick(TaskRecord* task) {
  MekaActor* a = MEKA_Actor(task);
  if (!a || !a->chain_active || a->heat <= 0) return;
  // Once armed, the count runs to its end without asking again whether the target is free. Set to
  // 10, it ends the chain on the tenth call after this one.
  if (a->chain_end_countdown > 0) {
    if (--a->chain_end_countdown == 0) MEKA_Chain_End(task);
    return;
  }
  TaskRecord* target = Target(task);
  const MekaActor* t = MEKA_Actor(target);
  // The chain is over when the mecha has finished its technique and the target is neither
  // staggered nor lying in motion state 6. A lost or knocked-out target ends it as well.
  const bool free =
      !a->technique_running && target && !target->technique->knockback && (!t || t->motion != 6);
  if (!TargetAlive(task) || free) a->chain_end_countdown = kChainEndFrames;
}

// ---------------------------------------------------------------------------
// Technique choice

void MEKA_Waza_Count(TaskRecord* task, int32_t slot, int32_t technique) {
  // Books one use of a slot. The mark and the fight's count are kept for any mecha; the lasting
  // statistics below need a progress block and are skipped in staged scenes and the hell battle.
  MekaActor* a = MEKA_Actor(task);
  if (!a || slot < 0 || slot >= WAZA_LOADOUT_SLOTS) return;
  a->slot_used[slot] = 1;
  a->slot_uses[slot] = static_cast<int16_t>(std::min(a->slot_uses[slot] + 1, 32767));
  if (BattleStaged == 1 || BattleKind == BKIND_HELL || !a->progress) return;
  const int32_t type = task->technique->mecha_type;
  // Progress is kept per level group, so the levels of one technique all book under its base
  // number.
  const int32_t base = WAZA_Base_Index(task, technique);
  const WazaRecord* r = WAZA_Get(type, technique);
  WazaProgress* p = WazaProgressAt(a->progress, base);
  if (!r || !p) return;
  // A super technique gains no experience, but its use is still booked. The gain takes the use
  // count just raised and the chain length, so the count must be updated first.
  const int32_t gain =
      r->group == WAZA_GROUP_SUPER ? 0 : WAZA_Exp_Gain(r->exp, a->slot_uses[slot], a->chain_length);
  WAZA_Use_Book(p, gain);
  PlayerProgress* pp = a->progress;
  if (base >= 0 && base < WAZA_PROGRESS_RECORDS) ++pp->waza_uses[base];
  ++(InAir(task) ? pp->air_starts : pp->ground_starts);
  TaskRecord* target = Target(task);
  const int32_t id = target && target->technique ? target->technique->mecha_id : -1;
  // Distances are squared pixels: 60 across and 70 down is 3600 + 4900 = 8500 and near. A target
  // without a mecha slot counts as far.
  const bool near = id >= 0 && id < MEKA_SLOT_COUNT && task->technique->distances[id] < kNear;
  ++(near ? pp->near_starts : pp->far_starts);
  ++(r->type == WAZA_TYPE_STRIKE ? pp->strike_starts : pp->shot_starts);
}

namespace {
// The technique a loadout slot starts: the base of its level group, for
// model 0 moved to the chosen or earned level. -1 when there is none.
int32_t SlotTechnique(TaskRecord* task, int32_t slot) {
  // Slots must be 0-12. A mecha without progress has no loadout and gets -1, as does a loadout
  // number out of range.
  const MekaActor* a = MEKA_Actor(task);
  const PlayerProgress* pp = a ? a->progress : nullptr;
  if (!pp || pp->current_loadout < 0 || pp->current_loadout >= WAZA_LOADOUTS) return -1;
  const int32_t type = task->technique->mecha_type;
  const int32_t entry = pp->loadouts[pp->current_loadout].slots[slot];
  // The super slot holds the technique itself and takes no part in the level choice.
  if (slot == kSuperSlot) return entry;
  int32_t technique = WAZA_Base_Index(task, entry);
  // The levels of a technique follow its base in the table, so base 12 at level 2 is technique 14.
  // A level_choice of -1 falls through to the earned level.
  if (type == 0 && technique >= 0) {
    int32_t level = a->level_choice;
    if (level < 0 || level > 2) {
      const WazaProgress* p = WazaProgressAt(const_cast<PlayerProgress*>(pp), technique);
      level = p ? std::clamp<int32_t>(p->level, 0, 2) : 0;
    }
    technique += level;
  }
  return technique;
}
}  // namespace

// Returns 0 when no attack was asked for or the mecha cannot act, -1 when one was refused, which
// callers answer with a beep, and 1 when it was accepted. With queue set, a normal attack is kept
// for MekaPadControl to start later.
int32_t MEKA_Waza_Select(TaskRecord* task, int32_t queue) {
  MekaActor* a = MEKA_Actor(task);
  if (!a) return 0;
  WazaState* w = task->technique;
  if (!TargetAlive(task) || w->knockback || a->pose_class == 3 || w->super_running) return 0;
  const VirtualPad& pad = GamePad;
  if (pad.pressed == 0 && pad.held == 0) return 0;
  // An attack needs a button pressed anew; holding one does not repeat it.
  if (!(pad.pressed & kAttackButtons)) return 0;
  // Outside a chain the gauge must have cooled to 0 before the next attack.
  if (!a->chain_active && a->heat > 0) return -1;
  // The last two history entries are joined in, so three buttons pressed a frame or two apart
  // still count as the three-button super.
  const uint16_t buttons = static_cast<uint16_t>(
      (pad.pressed | GetPadHistory(&pad, 1) | GetPadHistory(&pad, 2)) & kAttackButtons);
  int32_t slot = 0;
  int32_t technique = -1;
  if (buttons == kAttackButtons) {
    // A super needs a full force gauge and is allowed once per chain; super_used is cleared when
    // the chain ends.
    if (a->super_used || a->force < kForceFull) return -1;
    slot = kSuperSlot;
    technique = SlotTechnique(task, slot);
  } else {
    if (queue && a->queued_slot >= 0) return -1;
    // Inside a chain the next attack has to wait until the running one allows a cancel, and a full
    // heat gauge refuses it outright.
    if ((a->chain_active && !a->cancel_allowed) || a->heat >= kHeatMax) return -1;
    // The loadout has four rows of three slots: 0 near, 1 far, 2 during the lock-on move, 3 during
    // a dash.
    int32_t row = 0;
    if (a->motion == 4 && !a->technique_running) {
      row = 2;
    } else if (a->motion == 2) {
      row = 3;
    } else {
      // The target cannot be null here, because TargetAlive was tested at the top.
      TaskRecord* target = Target(task);
      const int32_t id = target->technique ? target->technique->mecha_id : -1;
      row = id >= 0 && id < MEKA_SLOT_COUNT && w->distances[id] > kNear ? 1 : 0;
    }
    // With two buttons down the lower-numbered one wins.
    const int32_t column = (buttons & PAD_BUTTON1) ? 0 : (buttons & PAD_BUTTON2) ? 1 : 2;
    // The marks say which slots the running chain used. A technique
    // without a heat cost opens no chain, so outside one they are left
    // over from such a technique and count for nothing.
    if (!a->chain_active) std::fill(std::begin(a->slot_used), std::end(a->slot_used), uint8_t{0});
    // A used slot passes the attack to the same column of the next row. Row 0 with button 2 starts
    // at slot 1 and tries 4, 7 and 10; when these are used too, 13 is past the normal slots and
    // the attack is refused.
    slot = row * 3 + column;
    while (slot < kSuperSlot && a->slot_used[slot]) slot += 3;
    if (slot >= kSuperSlot) return -1;
    technique = SlotTechnique(task, slot);
  }
  // The loadout comes from save files: a technique the model does not have
  // is refused like an empty slot.
  const std::vector<WazaRecord>* table = WAZA_Table(w->mecha_type);
  if (technique < 0 || !table || technique >= static_cast<int32_t>(table->size())) return -1;
  // Counted on acceptance, for queued attacks too, so MekaPadControl must not count them again
  // when it starts them.
  MEKA_Waza_Count(task, slot, technique);
  a->last_slot = static_cast<int8_t>(slot);
  // A super is not queued: it starts at once even while the gate holds the frame.
  if (queue && slot != kSuperSlot) {
    a->queued_slot = slot;
    return 1;
  }
  WAZA_Start(task, technique);
  w->slot = static_cast<int8_t>(slot);
  HUD_Practice_Light(slot, 0);
  a->queued_slot = -1;
  return 1;
}

// ---------------------------------------------------------------------------
// Motion

int32_t MEKA_Motion_Change(TaskRecord* task, int32_t state) {
  MekaActor* a = MEKA_Actor(task);
  if (!a || state < 0 || state > 10) return state;
  // Re-entering the current state is refused, so that counters, sounds and the down state's
  // gravity factor are not applied twice.
  if (a->motion == state) return state;
  // This is the default dash loop, sounds[2] of the player kinds; it was started as a loop and has
  // to be stopped when the dash is left.
  if (SE_Is_Playing(122)) SE_Stop(122, 1);
  // In script battles, and for AI mecha, the gait speed set elsewhere stays. Otherwise walking is
  // 8, dashing 16 and the lock-on move 32.
  if (BattleKind != BKIND_SCRIPT && a->kind != 4) {
    a->gait_speed = state == 1 ? 8 : state == 2 ? 16 : state == 4 ? 32 : 0;
  }
  // Pose classes: 0 upright, 1 dashing, 2 lock-on move, 3 lying, 4 appearing
  // or vanishing.
  static constexpr uint8_t kPoseClass[11] = {0, 0, 1, 0, 2, 0, 3, 3, 4, 4, 4};
  // The down state's heavy gravity ends with it.
  if (a->motion == 6) Map_Gravity_Init(task);
  a->pose_class = kPoseClass[state];
  a->motion = static_cast<int8_t>(state);
  return TASK_Func_Change(task, 2, state);
}

int32_t MEKA_Dash_Check(TaskRecord* task) {
  MekaActor* a = MEKA_Actor(task);
  if (!a) return 0;
  WazaState* w = task->technique;
  if (w->knockback || a->pose_class == 3 || w->super_running) return 0;
  const VirtualPad& pad = GamePad;
  // Button 4 starts the lock-on move. In a chain it works as a cancel and needs the same
  // permission as an attack.
  if ((!a->chain_active || a->cancel_allowed) && (pad.pressed & PAD_BUTTON4) && a->motion != 4) {
    // The state changes while the technique still runs, so its entry leaves the contacts alone and
    // just stores its pose as pending; after that the technique is stopped.
    MEKA_Motion_Change(task, 4);
    if (a->technique_running) WAZA_Stop(task);
    return 1;
  }
  const uint16_t now = pad.held & 0xF;
  // A double tap needs a direction now and none in the entry before; a direction that is simply
  // held fails here.
  if (now == 0 || (GetPadHistory(&pad, 1) & 0xF) != 0) return 0;
  // The first direction found going back decides. Right now, nothing in entries 1-4 and right in
  // entry 5 starts a dash; finding up in entry 3 gives up at once.
  for (int32_t back = 2; back <= 7; ++back) {
    const uint16_t then = GetPadHistory(&pad, back) & 0xF;
    if (then == 0) continue;
    if (then != now) return 0;
    MEKA_Motion_Change(task, 2);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Distances and targets

void MEKA_Dist_Update() {
  for (int32_t i = 0; i < MEKA_SLOT_COUNT; ++i) {
    TaskRecord* t = MekaSlots[i];
    if (!MEKA_Actor(t) || !t->motion) continue;
    WazaState* w = t->technique;
    int64_t best = INT64_MAX;
    int32_t nearest = -1;
    for (int32_t j = 0; j < MEKA_SLOT_COUNT; ++j) {
      TaskRecord* o = MekaSlots[j];
      if (j == i) {
        // The mecha's own entry is a negative mark, which a squared distance cannot be.
        w->distances[j] = -999;
        continue;
      }
      // An empty slot keeps the last value written for it, so an entry is meaningful while that id
      // is live.
      if (!MEKA_Actor(o) || !o->motion) continue;
      const int64_t dx = int64_t{o->motion->x} - t->motion->x;
      const int64_t dy = int64_t{o->motion->y} - t->motion->y;
      const int64_t d = dx * dx + dy * dy;
      // The stored value is capped for its 32-bit field; the search for the nearest enemy compares
      // the full 64-bit distance. On a tie the lower slot stays.
      w->distances[j] = static_cast<int32_t>(std::min<int64_t>(d, INT32_MAX));
      if (o->technique->team != w->team && d < best) {
        best = d;
        nearest = j;
      }
    }
    w->nearest_enemy = static_cast<int8_t>(nearest);
  }
}

void MEKA_Target_Update(TaskRecord* task) {
  MekaActor* a = MEKA_Actor(task);
  // The target is held for the length of a chain, even if another enemy comes nearer.
  if (!a || a->chain_active) return;
  WazaState* w = task->technique;
  // Uses the choice of the last MEKA_Dist_Update. If that slot has since been emptied, the target
  // becomes none.
  TaskRecord* target = w->nearest_enemy >= 0 ? MekaSlots[w->nearest_enemy] : nullptr;
  for (int32_t r = WAZA_TARGET_MOVE; r <= WAZA_TARGET_AIM; ++r) w->targets[r].object = target;
  if (BattleStaged == 1 || !target) return;
  if (const CameraState* c = CAM_State(w->camera)) {
    // The camera frames the mecha together with its target; its current follow_extra is passed
    // back unchanged.
    CAM_Set_Follow(w->camera, 3, task->tNo, target->tNo, c->follow_extra);
  }
}

void MEKA_Target_Track(TaskRecord* task) {
  WazaState* w = task && task->technique ? task->technique : nullptr;
  if (!w || !task->motion) return;
  TaskRecord* target = Target(task);
  if (!target || !target->motion) return;
  const TaskMotion* m = task->motion;
  const TaskMotion* tm = target->motion;
  MoveVector* v = m->layers[0];
  if (v && v->comp[VEC_FACING].mode != VEC_MODE_OFF) {
    // Vector angles are in 1/256 degree, so 90 degrees is stored as 23040. This sets where the
    // facing turns to, not the facing itself.
    v->comp[VEC_FACING].target = AngleBetween(m->x, m->y, tm->x, tm->y) * 256;
  }
  for (int32_t r = WAZA_TARGET_MOVE; r <= WAZA_TARGET_AIM; ++r) {
    // Position and offset are refreshed for each target role; dx, dy and dz point from the mecha
    // to the target.
    WazaTarget& t = w->targets[r];
    t.x = tm->x;
    t.y = tm->y;
    t.z = tm->z;
    t.dx = tm->x - m->x;
    t.dy = tm->y - m->y;
    t.dz = tm->z - m->z;
  }
}

void MEKA_Target_Lost(int32_t id) {
  // The mecha is found through its slot, so this has to be called before the slot is emptied.
  TaskRecord* gone = id >= 0 && id < MEKA_SLOT_COUNT ? MekaSlots[id] : nullptr;
  if (!gone) return;
  for (TaskRecord* t : MekaSlots) {
    if (!MEKA_Actor(t) || t == gone || t->technique->targets[WAZA_TARGET_MOVE].object != gone) {
      continue;
    }
    for (WazaTarget& r : t->technique->targets) r.object = nullptr;
    // Facing step 4 looks at the target, so the row goes back to step 1, which follows the mecha's
    // own facing.
    TASK_Func_Change(t, kFacingRow, 1);
  }
}

// Tells where the mecha moves seen from its drawn facing: 0 forward, 3 backward, 1 and 2 to the
// sides. Dash and brake poses add three animations per value.
int32_t MEKA_Relative_Dir(TaskRecord* task) {
  const SpriteInstance* sp = Instance(task);
  if (!sp || !task->motion) return 0;
  const int32_t a = Wrap360((sp->frame_offset + 2) * 45);
  const int32_t heading = task->motion->heading;
  // Facing index 0 is 90 degrees; moving at 270 differs by 180 and gives 3, moving at 0 differs by
  // 90 and gives 2. Differences from 226 up have passed the 0-degree seam, so there the two sides
  // swap.
  const int32_t d = std::abs(a - heading);
  if (d >= 46 && d <= 135) return a > heading ? 2 : 1;
  if (d >= 136 && d <= 225) return 3;
  if (d >= 226 && d <= 315) return a > heading ? 1 : 2;
  return 0;
}

// The facing index a row-3 step gives, -1 to leave the facing.
int32_t MEKA_Facing_Index(TaskRecord* task, int32_t step) {
  const TaskMotion* m = task->motion;
  switch (step) {
    case 1:
      // Taking off 68 centres each 45-degree sector on its direction: 68 to 112 give index 0,
      // down, while 0 degrees wraps to 292 and gives 6, right.
      return Wrap360(m->facing - 68) / 45;
    case 2:
      return Wrap360(m->heading - 68) / 45;
    case 3:
      return MEKA_Pad_Facing(GamePad.held);
    case 4: {
      TaskRecord* target = Target(task);
      if (!target || !target->motion) return -1;
      return DirectionBetween(45, m->x, m->y, target->motion->x, target->motion->y);
    }
    case 5: {
      const MoveVector* v = m->layers[WAZA_LAYER];
      if (!v) return -1;
      // The layer's heading is in 1/256 degree. For 0 degrees this is -90 / 45 = -2, and adding 8
      // gives 6, right.
      const int32_t i = (v->comp[VEC_HEADING].current / 256 - 90) / 45;
      return i < 0 ? i + 8 : i;
    }
    default:
      return -1;
  }
}

int32_t MEKA_Facing_Step(TaskRecord* task, int32_t row) {
  const MekaActor* a = MEKA_Actor(task);
  const TaskExec* exec = TASK_Exec_Get(task, row);
  if (!a || !exec || !task->motion) return task->live_next;
  const int32_t step = exec->current;
  // While a technique runs, the facing no longer follows the mecha's facing or heading; the steps
  // for pad, target and technique layer still apply.
  if (a->technique_running && (step == 1 || step == 2)) return task->live_next;
  const int32_t index = MEKA_Facing_Index(task, step);
  // Index -1 leaves the drawn facing as it was, for instance with no direction held on the pad.
  if (SpriteInstance* sp = Instance(task); sp && index >= 0 && index < 8) {
    sp->frame_offset = static_cast<uint8_t>(index);
  }
  return task->live_next;
}

// ---------------------------------------------------------------------------
// Rewards and the camera

void MEKA_Hp_Reward(TaskRecord* task, int32_t amount, int32_t percent) {
  if (!task || !task->technique) return;
  // Worked out in 64 bits before the division: 160 at 45 percent is 72.
  const int64_t reward = int64_t{amount} * percent / 100;
  for (TaskRecord* t : MekaSlots) {
    MekaActor* a = MEKA_Actor(t);
    // Mecha on the side of the given task and those knocked out get nothing. The HP goes into
    // pending_restore and not straight into the bars.
    if (!a || t->technique->team == task->technique->team || a->bars < 0) continue;
    a->pending_restore =
        static_cast<int32_t>(std::clamp<int64_t>(a->pending_restore + reward, 0, INT32_MAX));
  }
}

void MEKA_Cam_Follow_Reset(TaskRecord* task) {
  MekaActor* a = MEKA_Actor(task);
  if (!a) return;
  WazaState* w = task->technique;
  w->down_value = 0;
  const CameraState* c = CAM_State(w->camera);
  TaskRecord* target = Target(task);
  if (!c) return;
  // Without a target the camera follows the mecha alone, with -1 for the second task.
  CAM_Set_Follow(w->camera, 3, task->tNo, target ? target->tNo : -1, c->follow_extra);
}

// ---------------------------------------------------------------------------
// Destruction

void MEKA_Destroy_Arm(TaskRecord* task, int32_t frames) {
  MekaActor* a = MEKA_Actor(task);
  if (!a || frames <= 0) return;
  // The story decides over a mecha whose going down it waits for.
  if (Battle_Event_Check(BEVENT_DOWN, task->technique->mecha_id, 0) == 1) return;
  a->destroy_countdown = static_cast<int16_t>(std::min(frames, 32767));
}

// Returns 1 on the frame the mecha explodes; the controller must then return TASK_KILL without
// doing anything further for it. A count of 3 explodes on the third call.
int32_t MEKA_Destroy_Count(TaskRecord* task) {
  MekaActor* a = MEKA_Actor(task);
  if (!a || a->destroy_countdown <= 0) return 0;
  if (--a->destroy_countdown > 0) return 0;
  if (a->team == 1) sECNT_Enemy_Down();
  MekaDestroyed(task, 1);
  return 1;
}

// Plays out the explosion, then the camera, the rewards and the team count. It does not remove the
// task; its callers answer with TASK_KILL. The finishing flag is 1 from the countdown and 0 for a
// mecha that explodes while lying.
void MekaDestroyed(TaskRecord* task, int32_t finishing) {
  MekaActor* a = MEKA_Actor(task);
  if (!a || !task->motion) return;
  const TaskMotion* m = task->motion;
  const int32_t type = task->technique->mecha_type;
  const bool light = type >= 0 && type < MEKA_TYPE_COUNT && MekaTypeTable[type].frame_kind == 1;
  EFT_Create(nullptr, light ? 37 : (finishing ? 36 : 24), m->x, m->y, m->z);
  SE_Play(light ? 46 : 49, 0);
  const int32_t team = task->technique->team;
  // In a script battle the explosion and the team count are all that happens; there are no rewards
  // and no end of battle from here.
  if (BattleKind == BKIND_SCRIPT) {
    mSCR_Team_Count_Down(task);
    return;
  }
  TaskRecord* player = MekaSlots[0];
  TaskRecord* camera = Live(player) && player->technique ? player->technique->camera : nullptr;
  const bool classified =
      type >= 0 && type < MEKA_TYPE_COUNT && MekaTypeTable[type].classification == 1;
  if (CAM_State(camera)) {
    if (finishing && !classified) {
      CAM_Hit_Stop(camera, 20, 64);
      CAM_Set_Shake_Decay(camera, 2048);
      CAM_Set_Zoom(camera, 512, 460, 8, 16);
      SE_Play(47, 0);
    } else {
      // Height moves a point up the screen, so y - z is where the explosion is seen.
      CAM_Hit_Stop_Cam_At(camera, m->x, m->y - m->z, 1, 64);
      CAM_Set_Shake_Decay(camera, 1536);
      CAM_Set_Zoom(camera, 384, 256, 4, 4);
    }
  }
  // For the player's own mecha these settings replace the ones just made. The camera stops
  // following and is fixed on the explosion, since the task it followed is about to go.
  if (task == player) {
    if (BattleKind == BKIND_WAVE && MekaHooks.wave_player_destroyed) {
      MekaHooks.wave_player_destroyed();
    }
    if (CAM_State(camera)) {
      CAM_Hit_Stop_Cam_At(camera, m->x, m->y - m->z, 8, 64);
      CAM_Set_Shake_Decay(camera, 2048);
      CAM_Set_Follow(camera, 0, -1, -1, 0);
      CAM_Set_Point(camera, m->x, m->y - m->z);
      CAM_Set_Speed(camera, 999, 999, 0);
      CAM_Set_Zoom(camera, 512, 460, 1, 8);
    }
  } else if (!Live(player) || !player->technique || player->technique->team != team) {
    // The story pays 45 percent and other battles 15, with 25 more for a finishing blow. Strength
    // 5 in the story with a finishing blow gives 80 x 70 / 100 = 56 HP.
    const int32_t strength = type >= 0 && type < MEKA_TYPE_COUNT ? MekaTypeTable[type].strength : 0;
    MEKA_Hp_Reward(task, strength * 16,
                   (BattleKind == BKIND_STORY ? 45 : 15) + (finishing ? 25 : 0));
  }
  Battle_Event_Check(BEVENT_DESTROY, task->technique->mecha_id, 1);
  // The team count has to drop before the enemies left are asked for below, or the last enemy
  // would still be counted and the battle would go on.
  mSCR_Team_Count_Down(task);
  if (task == player || (Live(player) && mSCR_Enemy_Count(player) == 0)) {
    // The side left standing, whichever it is, gets its HP back.
    HUD_HitCnt_Clear();
    MEKA_Hp_Reward(task, 1200, 100);
    BattleEndCount = 40;
  }
}

// ---------------------------------------------------------------------------
// Landing, stagger and the landing roll

namespace {

// These rows are copied into the technique state on entering a motion state. The copy takes seven
// values, so each row needs that many.
constexpr uint8_t kContactStand[CONTACT_KINDS] = {2, 2, 0, 1, 2, 2, 2};
constexpr uint8_t kContactDash[CONTACT_KINDS] = {1, 1, 0, 1, 2, 2, 2};
constexpr uint8_t kContactDown[CONTACT_KINDS] = {1, 1, 0, 1, 1, 1, 1};
constexpr uint8_t kContactNone[CONTACT_KINDS] = {0, 0, 0, 0, 0, 0, 0};

const uint8_t* ContactsOf(int32_t state) {
  switch (state) {
    case 0:
    case 1:
    case 5:
      return kContactStand;
    case 2:
    case 3:
    case 4:
      return kContactDash;
    case 6:
    case 7:
      return kContactDown;
    default:
      // The jump shares the standing row above; the appearing and vanishing states 8 to 10 end up
      // here with all contacts at 0.
      return kContactNone;
  }
}

// Null when the task has no motion or the layer is not allocated, so callers test the result
// before use. The layer and component numbers themselves are not checked.
MoveComponent* Comp(TaskRecord* t, int32_t layer, int32_t component) {
  MoveVector* v = t->motion ? t->motion->layers[layer] : nullptr;
  return v ? &v->comp[component] : nullptr;
}

void LayerActive(TaskRecord* t, int32_t layer, bool on) {
  if (MoveVector* v = t->motion ? t->motion->layers[layer] : nullptr) v->active = on ? 1 : 0;
}

// A layer's vertical term set to `value`, and switched off or on again
// with the value it keeps.
void VerticalTerm(TaskRecord* t, int32_t layer, int32_t value) {
  VEC_Set(t, layer, VEC_VERTICAL, value);
  if (MoveComponent* c = Comp(t, layer, VEC_VERTICAL)) c->mode = VEC_MODE_LINEAR;
}
void VerticalOn(TaskRecord* t, int32_t layer, bool on) {
  if (MoveComponent* c = Comp(t, layer, VEC_VERTICAL)) {
    c->mode = on ? VEC_MODE_LINEAR : VEC_MODE_OFF;
  }
}

// Layer 0's speed ramps toward `target` (x 256) by `step` a frame.
void SpeedTo(TaskRecord* t, int32_t layer, int32_t target, int32_t step) {
  MoveComponent* c = Comp(t, layer, VEC_SPEED);
  if (!c) return;
  c->mode = VEC_MODE_LINEAR;
  c->target = target;
  c->offset = 0;
  // The sign follows the direction to go: from 4096 down to 2048 a step of 3840 is stored as
  // -3840.
  c->step = c->current <= target ? std::abs(step) : -std::abs(step);
}

}  // namespace

void MEKA_Landing(TaskRecord* task) {
  MekaActor* a = MEKA_Actor(task);
  if (!a || !task->motion) return;
  WazaState* w = task->technique;
  const TaskMotion* m = task->motion;
  // The touchdown frame is the one where the earlier height was above the ground, the present one
  // is not, and the mecha is not rising. Other frames leave at once.
  if (!(m->copy_z > 0 && m->z <= 0 && w->vertical_speed <= 0)) return;
  // Kept positive and taken now, because the branches below set the vertical speed to 0.
  const int32_t fall = -w->vertical_speed;
  if (MoveComponent* c = Comp(task, 2, VEC_VERTICAL)) c->mode = VEC_MODE_OFF;
  SE_Play(w->knockback ? a->sounds[5] : fall >= 1500 ? 41 : 40, 0);
  // A harder fall shakes longer: 1536 gives 1 x 2 + 4 = 6 and 3000 gives 2 x 2 + 4 = 8.
  CAM_Hit_Stop_At(m->x, m->y, 0, (fall / 1024) * 2 + 4);
  // Heavy or light by the fall speed, which is still the task's.
  EFT_Impact(task, m->x, m->y, -1);
  if (w->knockback) {
    // A staggered mecha does not roll but goes down; entering state 6 clears the stagger and the
    // vertical speed.
    MEKA_Motion_Change(task, 6);
    return;
  }
  a->combo_correction = 0;
  // A technique that is still running carries on through the landing, so no roll starts and its
  // animation stays.
  if (a->technique_running) {
    w->vertical_speed = 0;
    return;
  }
  // The roll ends any turn the mecha was making.
  if (MoveComponent* c = Comp(task, 0, VEC_FACING)) c->current = c->target;
  // A fall of 2500 gives 2500 / 1024 = 2. The roll level stops at 3, and level 0 is still a roll,
  // just the shortest one.
  w->bounce = static_cast<int8_t>(std::clamp(fall / 1024, 0, 127));
  w->landing_roll = static_cast<int8_t>(std::min<int32_t>(w->bounce, 3));
  w->vertical_speed = 0;
  MEKA_Anim_Set(0, task, 28, 1, 0);
}

// 1 while a stagger holds the mecha. In the air the pose is a frame of the
// launch animation chosen by how the height changes; when the timer has
// run out the frames run back to the first (frames 1-2) or on to the last
// (frame 3 and up) before the mecha is free.
int32_t MEKA_Stagger_Step(TaskRecord* task) {
  MekaActor* a = MEKA_Actor(task);
  WazaState* w = a ? task->technique : nullptr;
  if (!w || !w->knockback) return 0;
  // The mecha's own movement rests while it is staggered, so the blow alone carries it.
  LayerActive(task, 0, false);
  SpriteInstance* sp = Instance(task);
  const int32_t instance = sp ? task->sprite->instance : -1;
  if (w->stagger_timer > 0) {
    --w->stagger_timer;
    // On the ground the stagger is animation 1 and cools the mecha; in the air it heats up by 1 a
    // frame instead.
    if (!InAir(task)) {
      if (task->sprite && task->sprite->anim != 1) MEKA_Anim_Set(1, task, 1, 1, 0);
      MEKA_Heat_Add(task, -6);
      return 1;
    }
    const int32_t d = task->motion->z - task->motion->copy_z;
    // Rising by more than 16 shows frame 0 and by 5 to 16 frame 1. From there on it follows the
    // fall: a drop of 20 gives 20 / 16 + 2 = 3, and from 32 on it stays at 4.
    const int32_t frame = d > 16 ? 0 : d > 4 ? 1 : std::min(std::abs(d) / 16 + 2, 4);
    w->stagger_stage = static_cast<int8_t>(frame);
    if (sp) SPR_Anim_Set_Step(instance, sp->sequence, frame);
    MEKA_Heat_Add(task, 1);
    return 1;
  }
  const int32_t frame = w->stagger_stage;
  // One frame is stepped per call: stage 2 runs 1, 0 and then ends, stage 4 runs 5, 6, 7 and then
  // ends. Any other stage gives -1 and frees the mecha.
  const int32_t next = frame >= 1 && frame <= 2  ? frame - 1
                       : frame >= 3 && frame < 7 ? frame + 1
                                                 : -1;
  if (next >= 0) {
    w->stagger_stage = static_cast<int8_t>(next);
    if (sp) SPR_Anim_Set_Step(instance, sp->sequence, next);
    return 1;
  }
  w->stagger_stage = 0;
  // Cleared before the animation is asked for, since a set stagger blocks other requests. Facing
  // then returns to step 4, toward the target.
  w->knockback = nullptr;
  MEKA_Anim_Set(0, task, w->pending_anim[0], w->pending_anim[1], w->pending_anim[2]);
  TASK_Func_Change(task, kFacingRow, 4);
  return 1;
}

// 1 while a landing roll holds the mecha: animations 28 up to 28 + level,
// then 32 (levels 2 and 3), 33 (level 1) or 34 (level 0) and on through 34,
// each waiting for the one before to end.
int32_t MEKA_Bounce_Step(TaskRecord* task) {
  WazaState* w = task->technique;
  if (w->landing_roll < 0) return 0;
  if (!task->sprite) {
    w->landing_roll = -1;
    return 0;
  }
  if (Instance(task) && SPR_Anim_Is_Playing(task->sprite->instance)) return 1;
  const int32_t level = w->landing_roll;
  const int32_t anim = task->sprite->anim;
  // Level 0 plays 28, 34; level 1 plays 28, 29, 33, 34; level 2 plays 28, 29, 30, 32, 33, 34;
  // level 3 adds 31. After 34 no case matches and the roll ends.
  int32_t next = -1;
  if (anim >= 28 && anim < 28 + level) {
    next = anim + 1;
  } else if (anim == 28 + level && anim < 32) {
    next = level >= 2 ? 32 : level == 1 ? 33 : 34;
  } else if (anim >= 32 && anim < 34) {
    next = anim + 1;
  }
  if (next >= 0) {
    MEKA_Anim_Set(1, task, next, 1, 0);
    return 1;
  }
  // The level is cleared first, so later requests are no longer blocked, and the stored pose is
  // played. The frame still counts as held.
  w->landing_roll = -1;
  MEKA_Anim_Set(0, task, w->pending_anim[0], w->pending_anim[1], w->pending_anim[2]);
  return 1;
}

// ---------------------------------------------------------------------------
// Motion states (row 2)

int32_t MEKA_Motion_Enter(TaskRecord* task, int32_t, int32_t step) {
  MekaActor* a = MEKA_Actor(task);
  if (!a || !task->motion) return 0;
  WazaState* w = task->technique;
  // A running technique keeps the contacts it has; otherwise they follow the new motion state.
  if (!a->technique_running) std::copy(ContactsOf(step), ContactsOf(step) + 7, w->contact);
  // Layer speeds are in 1/256 pixel units, so the walking gait of 8 becomes 2048.
  const int32_t gait = a->gait_speed * 256;
  const bool script = BattleKind == BKIND_SCRIPT;
  switch (step) {
    case 0: {
      LayerActive(task, 0, true);
      // Setting both the current and the target speed stops the mecha at once, without a ramp.
      if (MoveComponent* c = Comp(task, 0, VEC_SPEED)) c->current = c->target = 0;
      // Turning goes by 7680 / 256 = 30 degrees a step.
      if (MoveComponent* c = Comp(task, 0, VEC_FACING)) c->step = 7680;
      LayerActive(task, 5, false);
      // In the air the standing pose waits for the landing; the air pose
      // stays.
      if (InAir(task)) {
        MEKA_Anim_Pending_Set(task, 6, 1, 1);
      } else {
        MEKA_Anim_Request(task, 6, 1, 1);
      }
      break;
    }
    case 1:
      // In script battles the walk begins at a drawn phase of its cycle, otherwise at phase 0.
      w->motion_counters[1] = script ? GameRandRange(0, 3) : 0;
      LayerActive(task, 0, true);
      SpeedTo(task, 0, gait, 3840);
      // Played once: each end of it steps the walk on.
      MEKA_Anim_Request(task, 7, 1, 0);
      break;
    case 2: {
      const TaskExec* control = TASK_Exec_Get(task, 1);
      // Controllers 5 and 6 are the script's. A scripted dash skips the five opening frames and
      // their pose, and plays no starting sound.
      const bool scripted = control && control->current >= 5;
      w->motion_counters[0] = scripted ? 0 : 5;
      LayerActive(task, 0, true);
      if (InAir(task)) {
        // A dash begun in the air starts at twice its speed and slows down to it: with gait 16,
        // from 8192 to 4096.
        if (MoveComponent* c = Comp(task, 0, VEC_SPEED)) c->current = 2 * gait;
        SpeedTo(task, 0, gait, 512);
      } else {
        SpeedTo(task, 0, gait, 3840);
        if (!a->technique_running) {
          // The hop is a lifting term of the dash's own layer.
          VerticalTerm(task, 0, 112);
          // For these 20 frames a dash that is off the ground does not cool the heat gauge.
          w->motion_counters[1] = 20;
        }
      }
      // Three animations belong to each direction: opening, loop and brake. On the ground,
      // direction 2 opens with 11 + 6 = 17 and loops with 18; its brake is 13 + 6 = 19. In the air
      // the groups start at 35.
      MEKA_Anim_Request(task,
                        (InAir(task) ? 35 : 11) + MEKA_Relative_Dir(task) * 3 +
                            (w->motion_counters[0] <= 0 ? 1 : 0),
                        1, 1);
      if (!scripted && a->sounds[1] > 0) SE_Play(a->sounds[1], 0);
      break;
    }
    case 3:
      // The ramp is what ends the state: MotionTransitions goes back to standing once the speed
      // has reached 0.
      SpeedTo(task, 0, 0, 2048);
      MEKA_Anim_Request(task, (InAir(task) ? 37 : 13) + MEKA_Relative_Dir(task) * 3, 1, 1);
      if (a->sounds[3] > 0) SE_Play(a->sounds[3], 0);
      break;
    case 4: {
      // The lock-on move runs on layer 5 of its own, and layer 0 is stopped below so that the two
      // do not add up.
      LayerActive(task, 5, true);
      VerticalOn(task, 5, false);
      TaskRecord* target = Target(task);
      if (a->kind == 4) {
        // The AI steers the move itself and ends it: no stop count.
        SpeedTo(task, 5, gait, 1024);
        w->motion_counters[0] = -1;
      } else if (!InAir(task)) {
        const TaskMotion* m = task->motion;
        // The move heads for the target, or without one for the direction the mecha was turning
        // to.
        const int32_t heading = target && target->motion
                                    ? AngleBetween(m->x, m->y, target->motion->x, target->motion->y)
                                : Comp(task, 0, VEC_FACING)
                                    ? Comp(task, 0, VEC_FACING)->target / 256
                                    : 0;
        WAZA_Set_Heading(task, 5, heading);
        SpeedTo(task, 5, gait, 1024);
      } else {
        SpeedTo(task, 5, 0, 4096);
      }
      if (a->technique_running || !InAir(task)) {
        MEKA_Anim_Request(task, 24, 1, 0);
      } else {
        // In the air the move drives the mecha down to the ground.
        VerticalTerm(task, 5, -1024);
      }
      // After six frames on the ground MEKA_Motion_Step stops the move, and the speed of 0 then
      // leads into the brake.
      if (a->kind != 4) w->motion_counters[0] = 6;
      if (MoveComponent* c = Comp(task, 0, VEC_SPEED)) c->current = c->target = 0;
      if (a->sounds[4] > 0) SE_Play(a->sounds[4], 0);
      break;
    }
    case 5:
      w->vertical_speed = 1536;
      if (!InAir(task)) MEKA_Ground_Smoke(task);
      MEKA_Anim_Request(task, 26, 1, 0);
      break;
    case 6:
      w->motion_counters[0] = 0;
      // Once down, the mecha is no longer staggered; left set, MEKA_Stagger_Step would go on
      // holding it.
      w->knockback = nullptr;
      w->vertical_speed = 0;
      LayerActive(task, 0, false);
      TASK_Func_Change(task, kFacingRow, 0);
      // A lying mecha falls four times as hard.
      if (const MoveComponent* g = Comp(task, 1, VEC_VERTICAL)) {
        // Multiplies the value in place, so it has to be entered once per fall; MEKA_Motion_Change
        // sets gravity back on leaving the state.
        VEC_Set(task, 1, VEC_VERTICAL, g->current * 4);
      }
      MEKA_Anim_Set(1, task, 4, 1, 0);
      if (a->team == 1 && a->bars < 0) sECNT_Enemy_Down();
      break;
    case 7:
      LayerActive(task, 0, false);
      LayerActive(task, 2, false);
      MEKA_Anim_Set(1, task, 5, 1, 0);
      if (GameRand() % 3 == 0) BatVoice_Play(task, 6, -1);
      a->combo_correction = 0;
      break;
    case 8:
    case 9:
    case 10: {
      // Animation 2 held on its first frame while the sprite grows in or
      // shrinks away.
      if (task->sprite) task->sprite->anim = 2;
      if (SpriteInstance* sp = Instance(task)) {
        SPR_Anim_Set_Step(task->sprite->instance, 2, 0);
        sp->draw_mode = DM_ADD_LEVEL;
        // An appearing sprite starts dark, narrow and tall, 64 by 512 where 256 is the usual size;
        // a vanishing one starts at the level where the appearing ends.
        sp->level1 = step == 8 ? 0 : 32;
        if (step == 8) {
          sp->scale_x = 64;
          sp->scale_y = 512;
        }
      }
      // In wave and replay battles the mecha first waits at stage 0 for a drawn number of frames;
      // elsewhere it starts at stage 1.
      const bool delayed = step == 8 && (BattleKind == BKIND_WAVE || BattleKind == BKIND_REPLAY);
      w->motion_counters[0] = step == 8 && !delayed ? 1 : 0;
      w->motion_counters[1] = 0;
      break;
    }
    default:
      break;
  }
  return 0;
}

void MEKA_Ground_Smoke(TaskRecord* task) {
  const TaskMotion* m = task ? task->motion : nullptr;
  if (!m) return;
  for (int32_t i = 0; i < 10; ++i) {
    // Each puff's x offset is drawn before its y.
    const int32_t dx = GameRand() % 17 - 8;
    const int32_t dy = GameRand() % 17 - 8;
    EFT_Create(task, 2, m->x + dx, m->y + dy, m->z);
  }
}

int32_t MEKA_Hover(TaskRecord* task) {
  MekaActor* a = MEKA_Actor(task);
  // Hovering exists in script battles, for models with a flight height, and pauses while a
  // technique runs.
  if (!a || BattleKind != BKIND_SCRIPT || a->flight_height <= 0 || a->technique_running) return 0;
  WazaState* w = task->technique;
  // The climb slows as the height is approached: 100 below gives 800, 200 below would give 1600
  // and is held at 1024. Above the height the speed turns negative.
  w->vertical_speed =
      std::clamp((a->flight_height - task->motion->z) * 8, int32_t{-1024}, int32_t{1024});
  MEKA_Anim_Pending_Set(task, 48, 1, 0);
  MEKA_Anim_Request_Air(task);
  return 1;
}

namespace {

// The walk's steps: each end of a walk animation steps the phase 0-3; the
// feet come down on entering phases 1 and 3, and with walk style 0 the
// mecha stops there for the length of the step.
void WalkStep(TaskRecord* task) {
  MekaActor* a = MEKA_Actor(task);
  WazaState* w = task->technique;
  if (a->technique_running || !task->sprite) return;
  // The walk animations do not loop, so the end of one is the signal for the next step.
  if (Instance(task) && SPR_Anim_Is_Playing(task->sprite->instance)) return;
  const int32_t gait = a->gait_speed * 256;
  const TaskMotion* m = task->motion;
  if (a->walk_style == 0) {
    // The phases run 1, 2, 3, 0 and play animations 8, 9, 10, 7. Phases 1 and 3 brake to 0 and
    // have the footfall; 2 and 0 speed up again.
    const int32_t phase = (w->motion_counters[1] + 1) & 3;
    w->motion_counters[1] = phase;
    MEKA_Anim_Request(task, 7 + phase, 1, 0);
    const bool foot_down = phase == 1 || phase == 3;
    SpeedTo(task, 0, foot_down ? 0 : gait, 3840);
    if (!foot_down) return;
    EFT_Foot_Impact(task, 0);
    CAM_Hit_Stop_At(m->x, m->y, 0, 4);
  } else {
    // Other walk styles repeat animation 7 without stopping; each end of it is a footfall with a
    // shorter shake.
    MEKA_Anim_Request(task, 7, 1, 0);
    EFT_Foot_Impact(task, 0);
    CAM_Hit_Stop_At(m->x, m->y, 0, 2);
  }
  if (a->sounds[0] > 0) SE_Play(a->sounds[0], 0);
}

// The dash and brake poses follow where the mecha moves seen from its
// facing.
void FollowDirection(TaskRecord* task, int32_t ground, int32_t air, int32_t extra) {
  const MekaActor* a = MEKA_Actor(task);
  if (a->technique_running || !task->sprite) return;
  const int32_t anim = (InAir(task) ? air : ground) + MEKA_Relative_Dir(task) * 3 + extra;
  // Requested just when the number changes. A request restarts the animation, so asking each frame
  // would hold it on its first picture.
  if (task->sprite->anim != anim) MEKA_Anim_Request(task, anim, 1, 1);
}

// State 8: the mecha grows in out of a flash of light.
void AppearStep(TaskRecord* task) {
  WazaState* w = task->technique;
  SpriteInstance* sp = Instance(task);
  const TaskMotion* m = task->motion;
  int32_t& stage = w->motion_counters[0];
  switch (stage) {
    case 0:
      // One draw a frame, also on the frame the count runs out.
      if (GameRand() % 4 == 0 || ++w->motion_counters[1] >= 13) stage = 1;
      break;
    case 1:
      mSCR_Chr_Show(w->mecha_id, 1);
      SE_Play(77, 0);
      stage = 2;
      break;
    case 2:
      // Without a drawn sprite there is nothing to grow, so the state goes straight to its end.
      if (!sp) {
        stage = 4;
        break;
      }
      // From 64 by 512 the width gains 48 and the height loses 64 a frame, so both reach 256 on
      // the fourth frame, with level1 at 32.
      sp->scale_x = static_cast<uint16_t>(std::min(sp->scale_x + 48, 256));
      sp->scale_y = static_cast<uint16_t>(std::max(sp->scale_y - 64, 0));
      sp->level1 = static_cast<int16_t>(sp->level1 + 8);
      if (sp->scale_x >= 256) {
        SE_Play(85, 0);
        sp->draw_mode = DM_BRIGHTNESS;
        sp->level1 = 61;
        for (int32_t i = 0; i < 8; ++i) EFT_Create(task, 21, m->x, m->y + 32, m->z + 32);
        CAM_Hit_Stop_At(m->x, m->y, 0, 8);
        stage = 3;
      }
      break;
    case 3:
      if (sp) sp->level1 = static_cast<int16_t>(sp->level1 - 6);
      // From 61 the brightness drops 55, 49, 43, 37, 31, so the flash is over on the fifth frame.
      if (!sp || sp->level1 < 32) {
        MEKA_Anim_Request(task, 6, 1, 1);
        stage = 4;
      }
      break;
    default:
      // A mecha that appears above the ground stays in this state until it has come down.
      if (!InAir(task)) MEKA_Motion_Change(task, 0);
      break;
  }
}

// States 9 and 10: the mecha shrinks away in sparks and is hidden.
void VanishStep(TaskRecord* task) {
  WazaState* w = task->technique;
  SpriteInstance* sp = Instance(task);
  const TaskMotion* m = task->motion;
  // The first frame just gives the sound and the shake; shrinking begins on the next.
  if (w->motion_counters[0] == 0) {
    SE_Play(77, 0);
    CAM_Hit_Stop_At(m->x, m->y, 1, 8);
    w->motion_counters[0] = 1;
    return;
  }
  EFT_Create(task, 21, m->x, m->y + 32, m->z + 32);
  if (sp) {
    sp->scale_x = static_cast<uint16_t>(std::max(sp->scale_x - 48, 0));
    sp->scale_y = static_cast<uint16_t>(std::min(sp->scale_y + 64, 0xFFFF));
    sp->level1 = static_cast<int16_t>(sp->level1 - 8);
  }
  // From level 32, losing 8 a frame, the mecha is gone after four frames: the growing in run
  // backwards.
  if (!sp || sp->level1 <= 0) {
    SE_Play(85, 0);
    MEKA_Motion_Change(task, 0);
    mSCR_Chr_Show(w->mecha_id, 0);
  }
}

// Standing or walking in the air, the pose is the rising and then the
// falling one.
void AirPose(TaskRecord* task) {
  if (!task->sprite || MEKA_Actor(task)->technique_running) return;
  // Pose 6 turns to 26 at once, and 26 to 27 when the mecha begins to fall. Any other animation is
  // left as it is.
  const int32_t anim = task->sprite->anim;
  if (anim == 6) {
    MEKA_Anim_Request(task, 26, 1, 0);
  } else if (anim == 26 && task->technique->vertical_speed < 0) {
    MEKA_Anim_Request(task, 27, 1, 0);
  }
}

}  // namespace

int32_t MEKA_Motion_Step(TaskRecord* task, int32_t) {
  MekaActor* a = MEKA_Actor(task);
  if (!a || !task->motion) return task ? task->live_next : -1;
  // Stagger, landing roll and hover are asked in this order, and the first that holds the mecha
  // takes the whole frame. The state's own step and its cooling are then skipped.
  if (MEKA_Stagger_Step(task) || MEKA_Bounce_Step(task)) return task->live_next;
  if (a->motion <= 4 && MEKA_Hover(task)) return task->live_next;
  WazaState* w = task->technique;
  const bool air = InAir(task);
  switch (a->motion) {
    case 0:
      if (air) AirPose(task);
      // Standing on the ground cools fastest of the free states: a full gauge of 130 is empty
      // after 17 frames. In the air it takes twice the time or a little less.
      MEKA_Heat_Add(task, air ? -4 : -8);
      break;
    case 1:
      if (air) {
        AirPose(task);
      } else {
        WalkStep(task);
      }
      MEKA_Heat_Add(task, air ? -4 : -6);
      break;
    case 2:
      // When the opening frames of a dash run out in the air, its lift is switched on; a technique
      // used in the air switches it off again below.
      if (w->motion_counters[0] > 0 && --w->motion_counters[0] == 0 && air) {
        VerticalOn(task, 0, true);
      }
      if (w->motion_counters[1] > 0) --w->motion_counters[1];
      if (air && a->technique_running) VerticalOn(task, 0, false);
      if (!air) {
        MEKA_Heat_Add(task, -4);
      } else if (w->motion_counters[1] <= 0) {
        MEKA_Heat_Add(task, -2);
      }
      FollowDirection(task, 11, 35, w->motion_counters[0] <= 0 ? 1 : 0);
      // The dash loop keeps quiet under the sounds that stand for it, and
      // takes one loop user only while it plays: a loop started every frame
      // would never be let go.
      if (a->sounds[2] > 0 && !SE_Is_Playing(a->sounds[2]) && !SE_Is_Playing(121) &&
          !SE_Is_Playing(122)) {
        SE_Play(a->sounds[2], 1);
      }
      break;
    case 3:
      MEKA_Heat_Add(task, air ? -4 : -8);
      FollowDirection(task, 13, 37, 0);
      break;
    case 4:
      if (air) {
        if (!a->technique_running && task->sprite && task->sprite->anim != 26 &&
            task->sprite->anim != 27) {
          MEKA_Anim_Request(task, 26, 1, 0);
        }
      } else if (a->technique_running) {
        // The move goes on at the speed the technique's step asks for.
        const MoveComponent* from = Comp(task, WAZA_LAYER, VEC_SPEED);
        if (MoveComponent* c = Comp(task, 5, VEC_SPEED); c && from) {
          c->mode = VEC_MODE_LINEAR;
          c->target = from->target;
          c->offset = from->offset;
          c->step = from->step;
        }
      } else if (w->motion_counters[0] > 0 && --w->motion_counters[0] == 0) {
        MEKA_Anim_Request(task, 25, 1, 0);
        if (MoveComponent* c = Comp(task, 5, VEC_SPEED)) c->current = c->target = 0;
      }
      MEKA_Heat_Add(task, -4);
      EFT_Create(task, 0, task->motion->x, task->motion->y - 32, task->motion->z - 32);
      break;
    case 6:
    case 7:
      // Lying down cools quickest, 20 a frame.
      MEKA_Heat_Add(task, -20);
      break;
    case 8:
      AppearStep(task);
      break;
    case 9:
    case 10:
      VanishStep(task);
      break;
    default:
      break;
  }
  return task->live_next;
}

// The transitions the pad (or the AI) asks for each frame: TASK_KILL when
// the mecha exploded.
namespace {
// The transitions of a frame; the AI steers states 0-2, 4 and 5 itself and
// takes only the brake, down and getting-up transitions.
int32_t MotionTransitions(TaskRecord* task, int32_t heading, bool pad) {
  MekaActor* a = MEKA_Actor(task);
  WazaState* w = task->technique;
  if (!pad && a->motion != 3 && a->motion != 6 && a->motion != 7) return 0;
  switch (a->motion) {
    case 0:
      if (heading >= 0) MEKA_Motion_Change(task, 1);
      break;
    case 1:
      if (heading < 0) MEKA_Motion_Change(task, 0);
      break;
    case 2:
      if (heading < 0) MEKA_Motion_Change(task, 3);
      break;
    case 3: {
      const MoveComponent* c = Comp(task, 0, VEC_SPEED);
      // A missing layer counts as stopped, so the brake cannot last for ever.
      if (!c || c->current <= 0) MEKA_Motion_Change(task, 0);
      break;
    }
    case 4: {
      const MoveComponent* c = Comp(task, 5, VEC_SPEED);
      // For the pad the move lasts while button 4 is held. If it has come to rest on the ground
      // first, it passes into the brake.
      if (!(GamePad.held & PAD_BUTTON4)) {
        MEKA_Motion_Change(task, 0);
      } else if (!InAir(task) && !a->technique_running && (!c || c->current == 0)) {
        MEKA_Motion_Change(task, 3);
      }
      break;
    }
    case 6:
      // Counts the frames in which the speed did not change; they need not follow one another.
      // Twenty of them end the time on the ground.
      if (task->motion->speed == task->motion->prev_speed) ++w->motion_counters[0];
      if (w->motion_counters[0] >= 20) {
        // A mecha with HP left, or one in a staged scene, gets up. Otherwise the story is asked
        // first, and a result above 0 keeps the mecha from exploding here.
        if (BattleStaged == 1 || a->bars >= 0) {
          MEKA_Motion_Change(task, 7);
        } else if (Battle_Event_Check(BEVENT_DOWN, w->mecha_id, 1) <= 0) {
          MekaDestroyed(task, 0);
          return TASK_KILL;
        }
      }
      break;
    case 7:
      // Getting up lasts as long as its animation. Then the facing returns to the target, the
      // camera is reset, and the mecha has 32 frames of grace, which the controllers count down.
      if (!task->sprite || !SPR_Anim_Is_Playing(task->sprite->instance)) {
        TASK_Func_Change(task, kFacingRow, 4);
        MEKA_Motion_Change(task, 0);
        MEKA_Cam_Follow_Reset(task);
        a->grace = 32;
      }
      break;
    default:
      break;
  }
  return 0;
}
}  // namespace

int32_t MEKA_Pad_Motion(TaskRecord* task, int32_t heading) {
  if (!MEKA_Actor(task)) return 0;
  // Landing comes first, since it can put the mecha into the down state, which the transitions
  // then have to see.
  MEKA_Landing(task);
  return MotionTransitions(task, heading, true);
}

// ---------------------------------------------------------------------------
// Rows 0 and 1

int32_t MEKA_Frame_Gate(TaskRecord* task, int32_t) {
  MekaActor* a = MEKA_Actor(task);
  if (!a) return task ? task->live_next : -1;
  WazaState* w = task->technique;
  // Marked as unknown at the start of each frame, also when the frame is stopped.
  w->line_of_sight = -1;
  const int32_t stop = CAM_Get_Stop_State();
  if (stop == 0) return task->live_next;
  const TaskExec* control = TASK_Exec_Get(task, 1);
  const int32_t controller = control ? control->current : 0;
  // Pad input is still read while the picture stands still, so a press in a hit stop is not lost:
  // the attack is queued and MekaPadControl starts it once the rows run again.
  if ((controller == 1 || controller == 3) && a->kind != 4) {
    MEKA_Dash_Check(task);
    if (MEKA_Waza_Select(task, 1) == -1) SE_Play(5, 0);  // "Beep"
  }
  // In stop state 2 a super technique is stepped from here, because the control row that would
  // step it is held back.
  if (stop == 2 && w->super_running) WAZA_Tick(task);
  task->stop_rows = 1;
  return task->live_next;
}

namespace {
// The target taken, then the running technique stepped or, without one, the
// target followed: false when that left the mecha dead.
bool TargetAndTechnique(TaskRecord* task, const MekaActor* a) {
  // The target is settled before the technique runs, so that the technique works with this frame's
  // opponent.
  MEKA_Target_Update(task);
  if (a->technique_running) {
    WAZA_Tick(task);
  } else {
    MEKA_Target_Track(task);
  }
  return task->live;
}

// Steps 2, 4 and 5 of the pad controller, which the passive controller
// shares: 0, or TASK_KILL when the mecha exploded.
int32_t TrackAndMove(TaskRecord* task, int32_t heading) {
  MekaActor* a = MEKA_Actor(task);
  // A technique can end the mecha's own task, so nothing after this may touch it when it is no
  // longer live.
  if (!TargetAndTechnique(task, a)) return TASK_KILL;
  MEKA_Dash_Check(task);
  if (MEKA_Pad_Motion(task, heading) == TASK_KILL) return TASK_KILL;
  MEKA_Chain_Tick(task);
  if (a->grace > 0) --a->grace;
  return 0;
}
}  // namespace

namespace {
// Steps 1-5 of the pad controller, which the fixed-technique controller
// shares: 0, or TASK_KILL when the mecha exploded.
int32_t PadSteer(TaskRecord* task) {
  // The countdown comes before any input, so an exploding mecha does not act once more.
  if (MEKA_Destroy_Count(task)) return TASK_KILL;
  const int32_t heading = MEKA_Pad_Heading(GamePad.held);
  if (heading >= 0) {
    if (MoveComponent* c = Comp(task, 0, VEC_HEADING)) {
      // A layer that never steered turns at once the first time.
      if (c->mode == VEC_MODE_OFF) {
        c->mode = VEC_MODE_SHORTEST;
        c->current = heading * 256;
        c->step = 7680;
      }
      // Just the target is set while a direction is held; with none held the layer keeps its last
      // heading.
      c->target = heading * 256;
    }
  }
  // The heading target is set before the technique or the tracking runs.
  return TrackAndMove(task, heading >= 0 ? heading * 256 : -1);
}
}  // namespace

int32_t MekaPadControl(TaskRecord* task, int32_t) {
  MekaActor* a = MEKA_Actor(task);
  if (!a) return task ? task->live_next : -1;
  if (PadSteer(task) == TASK_KILL) return TASK_KILL;
  // A queued attack goes before a new choice. It was counted when it was accepted, so it is
  // started here without MEKA_Waza_Count.
  if (a->queued_slot >= 0) {
    const int32_t slot = a->queued_slot;
    const int32_t technique = SlotTechnique(task, slot);
    // Cleared even if the slot turns out to have no technique, or the queue would stay blocked.
    a->queued_slot = -1;
    if (technique >= 0) {
      WAZA_Start(task, technique);
      task->technique->slot = static_cast<int8_t>(slot);
      HUD_Practice_Light(slot, 0);
    }
  } else if (MEKA_Waza_Select(task, 0) == -1) {
    SE_Play(5, 0);  // "Beep"
  }
  // Starting a technique may have ended the task, so its live flag decides the result.
  return task->live ? task->live_next : TASK_KILL;
}

int32_t MEKA_Pad_Fixed_Control(TaskRecord* task, int32_t) {
  MekaActor* a = MEKA_Actor(task);
  if (!a) return task ? task->live_next : -1;
  if (PadSteer(task) == TASK_KILL) return TASK_KILL;
  const int32_t technique = MekaHooks.menu_technique ? MekaHooks.menu_technique() : -1;
  // This controller does not chain: the gauge must be empty, and the mecha neither lying nor
  // staggered. The start bypasses the loadout, so no slot is marked or counted here.
  if ((GamePad.pressed & PAD_BUTTON1) && technique >= 0 && a->heat == 0 && a->pose_class != 3 &&
      !task->technique->knockback) {
    WAZA_Start(task, technique);
  }
  return task->live ? task->live_next : TASK_KILL;
}

int32_t MEKA_Passive_Control(TaskRecord* task, int32_t) {
  if (!MEKA_Actor(task)) return task ? task->live_next : -1;
  // A heading of -1 means no direction, so a walk falls back to standing and a dash to its brake.
  if (TrackAndMove(task, -1) == TASK_KILL) return TASK_KILL;
  return task->live_next;
}

int32_t MEKA_Cpu_Control(TaskRecord* task, int32_t) {
  MekaActor* a = MEKA_Actor(task);
  if (!a) return task ? task->live_next : -1;
  if (MEKA_Destroy_Count(task)) return TASK_KILL;
  if (!TargetAndTechnique(task, a)) return TASK_KILL;
  MEKA_Landing(task);
  // With no heading and the pad flag off, just the brake, down and getting-up states are handled;
  // the others are left to CPU_Exec.
  if (MotionTransitions(task, -1, false) == TASK_KILL) return TASK_KILL;
  MEKA_Chain_Tick(task);
  if (a->grace > 0) --a->grace;
  // The AI decides last, when target, landing and chain are settled for this frame.
  CPU_Exec(task);
  return task->live ? task->live_next : TASK_KILL;
}

// Levels 0-2 are taken as they are and any other number steps the choice round. SlotTechnique
// reads it for model 0 when the next technique is chosen, so one already running is not changed.
void MEKA_Set_Waza_Level(TaskRecord* task, int32_t level) {
  MekaActor* a = MEKA_Actor(task);
  if (!a) return;
  if (level >= 0 && level <= 2) {
    a->level_choice = static_cast<int8_t>(level);
  } else {
    // 0 -> 1 -> 2 -> automatic -> 0.
    a->level_choice =
        static_cast<int8_t>(a->level_choice >= 0 && a->level_choice < 2 ? a->level_choice + 1
                            : a->level_choice == 2                      ? -1
                                                                        : 0);
  }
}
