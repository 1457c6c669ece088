/*
 * Each component of a motion slot ramps toward its goal, the slots are folded into one heading,
 * speed, vertical value and facing, and that result moves the task. VEC_Update, VEC_Combine and
 * VEC_Move do these three parts and pass data only through the task's TaskMotion, so a frame's
 * ramps count in the same frame only when they are called in that order. Slot angles and speeds
 * carry 8 fraction bits, while the combined heading, facing and speed are whole numbers. A task
 * without a motion is ignored throughout.
 */
#include "stage/vec.h"

#include <cstdlib>

#include "platform/shell/fixed_math.h"
#include "platform/shell/util.h"
#include "stage/battle_view.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"

VecHookTable VecHooks = {};

namespace {

TaskMotion* Motion(TaskRecord* task) {
  return task ? task->motion : nullptr;
}

MoveComponent* LayerComponent(TaskRecord* task, int32_t layer, int32_t component) {
  TaskMotion* m = Motion(task);
  // Layers and components come from technique data too: refuse anything
  // outside the table rather than address beyond it.
  if (!m || layer < 0 || layer >= VEC_LAYER_COUNT || component < 0 || component > 3) {
    return nullptr;
  }
  MoveVector* v = m->layers[layer];
  return v ? &v->comp[component] : nullptr;
}

// True only when the mark lies strictly between the two values. Landing exactly on it needs no
// correction, and starting on it does not count as passing.
bool Passed(int32_t before, int32_t after, int32_t mark) {
  return (before < mark && after > mark) || (before > mark && after < mark);
}

// A step of 0 jumps to the goal at once. Otherwise the last step is cut short: from 10 with step 4
// and goal 13, the next value 14 has passed the goal and becomes 13.
void StepLinear(MoveComponent* c) {
  int32_t goal = c->target + c->offset;
  if (c->step == 0) {
    c->current = goal;
    return;
  }
  if (c->current == goal) return;
  int32_t next = c->current + c->step;
  c->current = Passed(c->current, next, goal) ? goal : next;
}

void StepAngle(MoveComponent* c) {
  int32_t goal = c->target + c->offset;
  if (c->step == 0) {
    c->current = goal;
  } else if (c->current != goal) {
    if (c->mode == VEC_MODE_SHORTEST) {
      // The difference is taken in whole degrees. From 350 to 10 it is -340, which is at or below
      // -180, so the step turns positive and the angle goes up through 0.
      int32_t d = (goal - c->current) >> 8;
      int32_t size = std::abs(c->step);
      c->step = ((d > 0 && d < 180) || d <= -180) ? size : -size;
    }
    int32_t next = c->current + c->step;
    // The next angle is not wrapped yet, so the goal is also looked for one turn lower and higher:
    // from 350 with a step of 30 to goal 10, 380 passes 370 and stops there, then wraps to 10. A
    // goal of a full turn or more is not looked for, so with a nonzero step the angle keeps
    // turning.
    if ((goal & ~0xFF) < VEC_FULL_TURN) {
      const int32_t marks[3] = {goal - VEC_FULL_TURN, goal, goal + VEC_FULL_TURN};
      for (int32_t mark : marks) {
        if (Passed(c->current, next, mark)) {
          next = mark;
          break;
        }
      }
    }
    c->current = next;
  }
  while (c->current < 0) c->current += VEC_FULL_TURN;
  while (c->current >= VEC_FULL_TURN) c->current -= VEC_FULL_TURN;
}

// The speed-class bytes of a mecha's running technique step; without a
// running step every slot uses class 0.
bool TechniqueSpeedClasses(TaskRecord* task, int32_t* first, int32_t* second) {
  return BattleViewHooks.speed_classes && BattleViewHooks.speed_classes(task, first, second) != 0;
}

// A bullet's direction limit and its reference task come from its technique
// state and bullet definition.
struct FollowTarget {
  TaskRecord* reference;  // null: nothing to follow
  bool first_passes;      // the first reference passes the live test
  int32_t limit;          // degrees
};
bool BulletFollowTarget(TaskRecord* bullet, FollowTarget* out) {
  TaskRecord* refs[2] = {nullptr, nullptr};
  int32_t limit = 0;
  if (!BattleViewHooks.bullet_follow || !BattleViewHooks.bullet_follow(bullet, refs, &limit))
    return false;
  auto passes = [](const TaskRecord* t) {
    return t && t->live && (t->category == TASK_CAT_MEKA || t->category == TASK_CAT_TAMA);
  };
  // Stored apart from the choice below, because VEC_Follow_Heading needs it even when the second
  // reference is the one followed.
  out->first_passes = passes(refs[0]);
  out->reference = passes(refs[1]) ? refs[1] : out->first_passes ? refs[0] : nullptr;
  out->limit = limit;
  return true;
}

// Corrects by one turn at most, so the input must lie between -360 and 719.
int32_t Wrap360(int32_t a) {
  if (a < 0) return a + 360;
  if (a >= 360) return a - 360;
  return a;
}

}  // namespace

// Takes the first free slot and writes only its in_use and kind; active, countdown and the
// components keep their former values until the owner sets them. Slots 6 to 11 get no layer and
// are reached by the returned pointer. Null means no motion or no free slot.
MoveVector* VEC_Alloc(TaskRecord* task, int32_t kind) {
  TaskMotion* m = Motion(task);
  if (!m) return nullptr;
  for (int32_t i = 0; i < VEC_SLOT_COUNT; ++i) {
    MoveVector* v = &m->slots[i];
    if (v->in_use) continue;
    v->in_use = 1;
    v->kind = static_cast<uint8_t>(kind);
    // The slot becomes the layer of its own number, so owners can address
    // it by layer at once.
    if (i < VEC_LAYER_COUNT) m->layers[i] = v;
    return v;
  }
  // "ERROR!!!! : ベクトルデータがオーバーした"
  DebugTrace(
      "ERROR!!!! : \x83\x78\x83\x4e\x83\x67\x83\x8b\x83\x66\x81\x5b\x83\x5e\x82\xaa\x83\x49"
      "\x81\x5b\x83\x6f\x81\x5b\x82\xb5\x82\xbd");
  return nullptr;
}

// Start, goal and current value become equal, so the next step leaves the value alone. The mode is
// not changed: a component that is off stays out of the combination.
void VEC_Set(TaskRecord* task, int32_t layer, int32_t component, int32_t value) {
  MoveComponent* c = LayerComponent(task, layer, component);
  if (!c) return;
  c->start = c->target = c->current = value;
  c->offset = 0;
  c->step = 0;
}

void VEC_Ramp(TaskRecord* task, int32_t layer, int32_t component, int32_t start, int32_t target,
              int32_t offset, int32_t step) {
  MoveComponent* c = LayerComponent(task, layer, component);
  if (!c) return;
  c->target = target;
  c->offset = offset;
  c->start = c->current = start;
  // The sign of the given step is dropped and chosen from start and goal: start 1280, goal 256 and
  // step 64 store -64. StepLinear relies on this, since a step pointing away would never reach the
  // goal.
  c->step = std::abs(step);
  if (!(start < target + offset)) c->step = -c->step;
}

void VEC_Update(TaskRecord* task, int32_t slot) {
  if (slot == VEC_ALL_SLOTS) {
    for (int32_t i = 0; i < VEC_SLOT_COUNT; ++i) VEC_Step_Slot(task, i);
  } else {
    VEC_Step_Slot(task, slot);
  }
}

void VEC_Step_Slot(TaskRecord* task, int32_t slot) {
  TaskMotion* m = Motion(task);
  if (!m || slot < 0 || slot >= VEC_SLOT_COUNT) return;
  MoveVector* v = &m->slots[slot];
  if (!v->in_use) return;
  for (int32_t k = 0; k < 4; ++k) {
    MoveComponent* c = &v->comp[k];
    if (c->mode != VEC_MODE_OFF) {
      if (k == VEC_HEADING || k == VEC_FACING) {
        StepAngle(c);
      } else {
        StepLinear(c);
      }
    }
    // Runs after the ramp so that the limit has the last word. It is called for each stepped slot
    // in use, whatever the heading's mode, but changes only the heading of layer 3.
    if (k == VEC_HEADING && task->category == TASK_CAT_TAMA) VEC_Follow_Heading(task);
    // Arrival frees the whole slot and leaves its later components unstepped. A following
    // VEC_Combine skips the slot, so the arrived value itself is not combined.
    if (c->mode == VEC_MODE_FREE && c->current == c->target + c->offset) {
      v->in_use = 0;
      return;
    }
  }
}

namespace {

// The values passed are the running results, not the slot's own, so what an earlier slot gave goes
// through the hooks again with each later slot that gets this far.
void ModifySlot(TaskRecord* task, int32_t slot, int32_t* speed, int32_t* vertical) {
  if (*speed != VEC_UNSET && VecHooks.mod_speed) VecHooks.mod_speed(task, slot, speed);
  if (*vertical != VEC_UNSET && VecHooks.mod_vertical) VecHooks.mod_vertical(task, slot, vertical);
}

}  // namespace

void VEC_Combine(TaskRecord* task) {
  TaskMotion* m = Motion(task);
  if (!m) return;
  int32_t classes[VEC_SLOT_COUNT] = {};
  if (task->category == TASK_CAT_MEKA) {
    int32_t first = 0, second = 0;
    if (TechniqueSpeedClasses(task, &first, &second)) {
      classes[0] = first;
      classes[2] = second;
    }
  }
  int32_t s = VEC_UNSET, h = VEC_UNSET, v = VEC_UNSET, f = VEC_UNSET;
  bool first = true;
  for (int32_t i = 0; i < VEC_SLOT_COUNT; ++i) {
    MoveVector* slot = &m->slots[i];
    if (!slot->in_use || !slot->active || slot->countdown < 0) continue;
    // The slot still counts in the frame its countdown runs out: with 1 it is combined now and
    // skipped from the next call on. It stays in use, only outside the combination.
    if (slot->countdown > 0 && --slot->countdown == 0) slot->countdown = -999;
    const MoveComponent* c = slot->comp;
    if (first) {
      first = false;
      if (c[VEC_SPEED].mode) s = VEC_Speed_Class(c[VEC_SPEED].current, classes[i]);
      if (c[VEC_HEADING].mode) h = c[VEC_HEADING].current >> 8;
      if (c[VEC_FACING].mode) f = c[VEC_FACING].current >> 8;
      if (c[VEC_VERTICAL].mode) v = c[VEC_VERTICAL].current;
      ModifySlot(task, i, &s, &v);
      continue;
    }
    if (c[VEC_FACING].mode) {
      int32_t value = c[VEC_FACING].current >> 8;
      // A running mean in which later slots weigh more: vertical values 100, 200 and 50 give 150,
      // then 100.
      f = f == VEC_UNSET ? value : (f + value) >> 1;
    }
    if (c[VEC_VERTICAL].mode) {
      int32_t value = c[VEC_VERTICAL].current;
      v = v == VEC_UNSET ? value : (v + value) >> 1;
    }
    if (!c[VEC_SPEED].mode) continue;
    int32_t slot_speed = VEC_Speed_Class(c[VEC_SPEED].current, classes[i]);
    int32_t slot_heading = c[VEC_HEADING].current >> 8;
    // A standing or unset result has no direction worth mixing, so this slot's speed and heading
    // replace it entirely.
    if (s == 0 || s == VEC_UNSET || h == VEC_UNSET) {
      s = slot_speed;
      h = slot_heading;
    } else if (slot_speed != 0) {
      // Both motions are added as vectors. Two speeds of 512 at right angles give about 724, which
      // ends as 2 pixels per frame.
      int64_t x = int64_t{CosDeg(h)} * s + int64_t{CosDeg(slot_heading)} * slot_speed;
      int64_t y = int64_t{SinDeg(h)} * s + int64_t{SinDeg(slot_heading)} * slot_speed;
      // The sums are taken in 64 bits; the direction needs only their
      // difference, which 32 bits hold for every speed in use.
      h = AngleBetween(0, 0, SatInt32(x), SatInt32(y));
      int64_t xs = x >> 16, ys = y >> 16;
      int64_t square = xs * xs + ys * ys;
      // The square root searches in 32 bits; keep its argument inside that.
      const int64_t kRootLimit = int64_t{46340} * 46340;
      s = IntSqrt(static_cast<int32_t>(square > kRootLimit ? kRootLimit : square));
    } else {
      continue;
    }
    ModifySlot(task, i, &s, &v);
  }
  m->prev_speed = m->speed;
  // Without any speed the task stops, while heading, facing and vertical value keep their last
  // state when no slot supplies them.
  m->speed = s == VEC_UNSET ? 0 : s >> 8;
  if (h != VEC_UNSET) m->heading = Wrap360(h);
  if (f != VEC_UNSET) m->facing = Wrap360(f);
  if (v != VEC_UNSET) m->vertical = v;
}

// Uses the heading and speed left by VEC_Combine. The vertical value and z are not applied here.
void VEC_Move(TaskRecord* task) {
  TaskMotion* m = Motion(task);
  if (!m) return;
  // A position pushed past the 16.16 range stops at its edge instead of
  // wrapping to the far side of the map.
  m->fix_x = SatInt32(int64_t{m->fix_x} + int64_t{CosDeg(m->heading)} * m->speed);
  m->fix_y = SatInt32(int64_t{m->fix_y} + int64_t{SinDeg(m->heading)} * m->speed);
  m->x = m->fix_x >> 16;
  m->y = m->fix_y >> 16;
  if (task->sprite) {
    if (SpriteInstance* sp = SPR_Get(task->sprite->instance)) {
      sp->x = static_cast<int16_t>(m->x);
      sp->y = static_cast<int16_t>(m->y);
    }
  }
}

int32_t VEC_Speed_Class(int32_t value, int32_t speed_class) {
  if (VecHooks.speed_classes_off && VecHooks.speed_classes_off()) return value;
  switch (speed_class) {
    case 0:
      return value;
    case 1:
      // The classes scale by fixed fractions; class 2, for example, turns 512 into 384, or 1.5
      // pixels.
      return value - value / 10;
    case 2:
      return value - (value >> 2);
    case 3:
      return value >> 1;
    case 4:
      return value >> 2;
    case 5:
      return value >> 3;
    case 6:
      return value * 2;
    case 7:
      return value + (value >> 1);
    case 8:
      return value + (value >> 2);
    case 9:
      return 0;
    default:
      return -999;
  }
}

// Tries h one turn lower and higher so the wrap does not matter: a 350, h 10, r 30 is inside 340
// to 400 and returned as it is. Outside, the nearer edge is taken: a 300 gives 10 - 30 = -20, so
// 340.
int32_t VEC_Limit_Heading(int32_t a, int32_t h, int32_t r) {
  for (int32_t centre : {h - 360, h, h + 360}) {
    if (a > centre - r && a < centre + r) return a;
  }
  int32_t d = a - h;
  int32_t limited = ((d > 0 && d < 180) || d <= -180) ? h + r : h - r;
  limited %= 360;
  if (limited < 0) limited += 360;
  return limited;
}

void VEC_Follow_Heading(TaskRecord* task) {
  TaskMotion* m = Motion(task);
  if (!m || !m->layers[3]) return;
  FollowTarget target{};
  if (!BulletFollowTarget(task, &target) || !target.reference || !target.reference->motion) return;
  MoveComponent* c = &m->layers[3]->comp[VEC_HEADING];
  int32_t a = c->current >> 8;
  int32_t h = target.reference->motion->heading;
  // A limit of 0 means no free play: the heading is copied outright, but only while the first
  // reference passes, even if the second supplies it.
  if (target.limit == 0) {
    if (!target.first_passes) return;
    a = h;
  } else {
    a = VEC_Limit_Heading(a, h, target.limit);
  }
  // Writing back whole degrees drops the fraction, even when the heading was within the limit.
  // Target and step are untouched, so the ramp goes on from here.
  c->current = a * 256;
}
