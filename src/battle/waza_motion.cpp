// Object paths, the box selector, and the calculators that move an object
// through motion layer 3 while a technique runs.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "battle/meka.h"
#include "battle/tama.h"
#include "battle/waza.h"
#include "battle/waza_motion.h"
#include "battle/waza_step.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/camera.h"
#include "stage/effect.h"
#include "stage/map.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

// Repeat counts come from data and link chains can cycle (a bullet's next
// sibling leads back to its firer): a walk takes at most this many links.
constexpr int32_t kMaxRepeat = 64;
// WAZA_Track_Heading keeps look_ahead within this limit. A failed sweep takes 100 off and a
// successful one gives 20 back, so from 300 three failures in a row reach 0.
constexpr int32_t kLookAhead = 300;
constexpr int32_t kMaxFall = 48;

// Values from scripts and data taken to 32 bits without overflow: a value
// saturated, and a magnitude (never negative).
int32_t Sat(int64_t v) {
  return SatInt32(v);
}
int32_t Mag(int64_t v) {
  return Sat(v < 0 ? -v : v);
}

// Null covers a missing task, motion record or layer and a layer number out of range, so a caller
// that gets a component may use task->motion without another test. The component index itself is
// not checked.
MoveComponent* Comp(TaskRecord* task, int32_t layer, int32_t component) {
  if (!task || !task->motion || layer < 0 || layer >= VEC_LAYER_COUNT) return nullptr;
  MoveVector* v = task->motion->layers[layer];
  return v ? &v->comp[component] : nullptr;
}

// A random value of a (minimum, maximum) range; an empty range gives the
// minimum without a draw.
int32_t Roll(const int16_t range[2]) {
  return GameRandRange(range[0], range[1]);
}
int32_t Roll(const int32_t range[2]) {
  return GameRandRange(range[0], range[1]);
}

// A range whose minimum is -32768 leaves the value it would set as it is;
// any other range sets it to a random value times `scale`. True when it
// set the value.
template <typename T>
bool RollInto(const T range[2], int32_t* value, int32_t scale = 1) {
  // Only the minimum is compared, and a kept range returns before Roll, so it uses up no random
  // number.
  if (range[0] == WAZA_KEEP) return false;
  *value = Sat(int64_t{Roll(range)} * scale);
  return true;
}

// A step's size from its range (the size it had when the range keeps
// it), pointing down when `down`.
template <typename T>
int32_t StepFrom(const T range[2], int32_t step, bool down) {
  // The old sign is dropped and chosen again, so a kept step still moves towards the new target: a
  // kept -40 becomes 40 when `down` is false.
  int32_t size = step;
  RollInto(range, &size);
  const int32_t s = Mag(size);
  return down ? -s : s;
}

// The C++ remainder keeps the sign of the value, so a negative one needs a full turn added: -256
// becomes VEC_FULL_TURN - 256.
int32_t WrapTurn(int32_t value) {
  value %= VEC_FULL_TURN;
  return value < 0 ? value + VEC_FULL_TURN : value;
}
// Whole degrees wrapped into -180..180.
int32_t Wrap180(int32_t degrees) {
  degrees = Wrap360(degrees);
  return degrees > 180 ? degrees - 360 : degrees;
}

int32_t AngleTo(const TaskRecord* task, const WazaTarget& t) {
  return AngleBetween(task->motion->x, task->motion->y, t.x, t.y);
}

TaskRecord* Link(TaskRecord* t, int32_t link) {
  return t->links[link - 1];
}

TaskRecord* TargetObject(TaskRecord* t, int32_t record) {
  return t->technique ? t->technique->targets[record].object : nullptr;
}

TaskRecord* Owner(TaskRecord* t) {
  if (!t->technique) return nullptr;
  const int32_t id = t->technique->mecha_id;
  return id >= 0 && id < MEKA_SLOT_COUNT ? MekaSlots[id] : nullptr;
}

// One code of a path from `current`; false when the walk is over (a fixed
// point was set, or the code is invalid: *invalid then).
bool Step(TaskRecord* task, int32_t code, int32_t repeat, WazaTarget* target, TaskRecord** current,
          bool* invalid) {
  TaskRecord* c = *current;
  const int32_t n = std::clamp(repeat, 0, kMaxRepeat);
  // Follows a link n times, testing Live before each one, so a dead object's links are not read. A
  // repeat of 0 keeps the current object. The last object reached may be dead; the end of Step
  // turns it into null.
  auto walk = [&](auto next) {
    for (int32_t i = 0; i < n && Live(c); ++i) c = next(c);
  };
  switch (code) {
    case 0:
    case 12:
      break;
    case 1:
      c = task;
      break;
    case 2:
      walk([](TaskRecord* t) { return Link(t, 1); });
      break;
    case 3:
    case 4:
    case 5: {
      const int32_t record = code - 3;
      walk([record](TaskRecord* t) { return TargetObject(t, record); });
      break;
    }
    case 6:
    case 7:
    case 8:
    case 13: {
      const int32_t link = code == 13 ? 6 : code - 4;
      walk([link](TaskRecord* t) { return Link(t, link); });
      break;
    }
    case 9: {
      TaskRecord* start = c;
      walk([](TaskRecord* t) { return Link(t, 5); });
      // The link-5 walk has gone nowhere here, through a repeat of 0 or a chain leading back to
      // its start. Link 2 is taken when it is live, and the owning mecha otherwise.
      if (c == start && Live(start)) {
        TaskRecord* next = Link(start, 2);
        c = Live(next) ? next : Owner(start);
      }
      break;
    }
    case 10:
      if (Live(c)) c = Owner(c);
      break;
    case 11:
      // This point uses the offsets already stored in the record instead of measuring new ones: an
      // object at x 100 with dx 12 gives x 112. A dead object leaves the point unchanged.
      if (Live(c) && c->motion) {
        target->object = c;
        target->x = c->motion->x + target->dx;
        target->y = c->motion->y + target->dy;
        target->z = c->motion->z + target->dz;
      }
      *current = c;
      return false;
    case 14:
      if (Live(c) && c->technique) {
        const WazaTarget& aim = c->technique->targets[WAZA_TARGET_AIM];
        target->object = c;
        target->x = aim.x;
        target->y = aim.y;
        target->z = aim.z;
      }
      *current = c;
      return false;
    default:
      *invalid = true;
      return false;
  }
  *current = Live(c) ? c : nullptr;
  return *current != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Paths and boxes

int32_t WAZA_Path_Resolve(TaskRecord* task, const WazaPath* path, WazaTarget* target) {
  if (!task || !path || !target || !task->motion) return 0;
  // The walk starts from the object found last time, so code 0 keeps following the same object and
  // only refreshes its position.
  TaskRecord* current = target->object;
  bool invalid = false;
  // Step writes into a copy, so a path that turns out invalid at its second code still leaves the
  // caller's record untouched.
  WazaTarget work = *target;
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t code = path->code[i];
    if (code == 0 && i == 1) continue;
    if (!Step(task, code, path->repeat[i], &work, &current, &invalid)) {
      if (invalid) return 0;
      // A fixed point ends the walk with the record already set; a link
      // into nothing leaves no object.
      if (code == 11 || code == 14) {
        *target = work;
        return 1;
      }
      break;
    }
  }
  *target = work;
  // Only the object is cleared. The last x, y and z stay in the record, so code that reads the
  // point without testing the object, such as AngleTo, still gets the last known position.
  if (!Live(current) || !current->motion) {
    target->object = nullptr;
    return 1;
  }
  const TaskMotion* m = current->motion;
  target->object = current;
  target->x = m->x;
  target->y = m->y;
  target->z = m->z;
  target->dx = m->x - task->motion->x;
  target->dy = m->y - task->motion->y;
  target->dz = m->z - task->motion->z;
  return 1;
}

int32_t WAZA_Box_Select(const WazaPath* selector, WazaTarget* state) {
  if (!selector || !state) return -1;
  const uint32_t mask = selector->box_mask;
  int32_t out = -1;
  switch (selector->selector_mode) {
    case 1:
      return state->box_chosen;
    case 2: {
      // An empty mask has to leave here, since the loops of sub-mode 0 and of the random choice
      // stop only at a set bit.
      if (mask == 0) break;
      auto set = [mask](int32_t p) { return p >= 0 && p < 16 && ((mask >> p) & 1) != 0; };
      int32_t pos = state->box_position % 32;
      int32_t dir = state->box_direction;
      if (selector->selector_sub_mode == 0) {
        while (!set(pos)) pos = (pos + 1) % 32;
        dir = 1;
      } else if (selector->selector_sub_mode == 1) {
        if (dir == 0) dir = 1;
        // Runs back and forth, turning at positions 0 and 31 and not at the outermost set bit.
        // With bits 1 and 2 set, calls from position 0 give 1, 2, 2, 1, 1, 2. The 64 passes are
        // enough for a trip to one end and back.
        for (int32_t i = 0; i < 64; ++i) {
          if (pos < 1) dir = 1;
          if (pos > 30) dir = -1;
          if (set(pos)) break;
          pos += dir;
        }
      } else {
        do {
          pos = GameRand() % 31;
        } while (!set(pos));
      }
      out = pos;
      state->box_position = static_cast<uint8_t>(std::clamp(pos + dir, 0, 31));
      state->box_direction = static_cast<int8_t>(dir);
      break;
    }
    case 3:
      // Up to 254 from the mask's low byte; SPR_Get_Box refuses a box past
      // the frame's 32.
      if (mask != 0) out = static_cast<int32_t>(mask & 0xFF) - 1;
      break;
    default:
      break;
  }
  state->box_chosen = static_cast<int8_t>(std::clamp(out, -1, 127));
  return out;
}

int32_t WAZA_Path_Box(TaskRecord* task, const WazaPath* path, WazaTarget* target, int32_t box) {
  if (!task || !path || !target) return 0;
  if (!Live(target->object)) return 0;
  // Flag 2 leaves the point on the object itself; the selector is not consulted and does not
  // advance.
  if (path->flags & 2) return 1;
  if (box < 0) box = WAZA_Box_Select(path, target);
  Rect r{};
  const TaskSprite* sprite = target->object->sprite;
  if (box < 0 || !sprite || !SPR_Get_Box(sprite->instance, box, &r)) {
    target->box_x = target->box_y = target->box_height = 0;
    return 1;
  }
  target->box_x = r.left;
  target->box_y = r.bottom;
  target->box_height = r.bottom - r.top;
  // The box is added to the point and to the offsets alike. A box with left -8, top -40 and bottom
  // -10 moves x by -8, y by -10 and z by 30, its height.
  target->x += r.left;
  target->y += r.bottom;
  target->z += r.bottom - r.top;
  target->dx += r.left;
  target->dy += r.bottom;
  target->dz += r.bottom - r.top;
  return 1;
}

// ---------------------------------------------------------------------------
// Setters

void WAZA_Set_Heading(TaskRecord* task, int32_t layer, int32_t degrees) {
  MoveComponent* c = Comp(task, layer, VEC_HEADING);
  if (!c) return;
  if (c->mode == VEC_MODE_OFF) c->mode = VEC_MODE_SHORTEST;
  c->target = Sat(int64_t{degrees} * 256);
  task->motion->heading = degrees;
}

void WAZA_Set_Face_Angle(TaskRecord* task, int32_t layer, int32_t degrees) {
  MoveComponent* c = Comp(task, layer, VEC_FACING);
  if (!c) return;
  if (c->mode == VEC_MODE_OFF) c->mode = VEC_MODE_SHORTEST;
  c->current = c->target = Sat(int64_t{degrees} * 256);
  task->motion->facing = degrees;
}

void WAZA_Set_Vertical(TaskRecord* task, int32_t layer, int32_t speed, int32_t value) {
  MoveComponent* c = Comp(task, layer, VEC_VERTICAL);
  if (!c || !task->technique) return;
  // `speed` is stored times 256, while `value` goes unscaled into motion->vertical, which
  // WAZA_Vertical_Step adds to the speed on each move. A speed of 5 with a value of -64 starts at
  // 1280 and is 1216 at the first move.
  task->technique->vertical_speed = Sat(int64_t{speed} * 256);
  c->mode = VEC_MODE_LINEAR;
  c->current = c->target = value;
  task->motion->vertical = value;
}

void WAZA_Set_Speed(TaskRecord* task, int32_t layer, int32_t start, int32_t target, int32_t step) {
  MoveComponent* c = Comp(task, layer, VEC_SPEED);
  if (!c) return;
  c->mode = VEC_MODE_LINEAR;
  c->current = Sat(int64_t{start} * 256);
  c->target = Sat(int64_t{target} * 256);
  const int32_t rate = Mag(step);
  c->step = int64_t{c->current} < int64_t{c->target} + c->offset ? rate : -rate;
  task->motion->speed = start;
}

// ---------------------------------------------------------------------------
// Step start

void WAZA_Calc_Speed(TaskRecord* task, const WazaStep* step) {
  MoveComponent* c = Comp(task, WAZA_LAYER, VEC_SPEED);
  if (!c || !step) return;
  const WazaSpeedBlock& b = step->speed;
  c->mode = VEC_MODE_LINEAR;
  if (RollInto(b.start, &c->start, 256)) c->current = c->start;
  RollInto(b.target, &c->target, 256);
  // Removes the braking that WAZA_Turn_Brake may have built up in the previous step.
  c->offset = 0;
  // The comparison uses `current`, since `start` can be an old value when its range was kept.
  c->step = StepFrom(b.step, c->step, c->current >= c->target);
}

void WAZA_Calc_Jump(TaskRecord* task, const WazaStep* step) {
  MoveComponent* c = Comp(task, WAZA_LAYER, VEC_VERTICAL);
  WazaState* w = task ? task->technique : nullptr;
  if (!c || !w || !step) return;
  const WazaJumpBlock& b = step->jump;
  if (!(b.flags & 4)) {
    const int8_t* v = b.vertical_speed;
    w->vertical_speed = GameRandRange(v[0], v[1]) * 256;
  }
  c->mode = VEC_MODE_LINEAR;
  if (RollInto(b.start, &c->start)) c->current = c->start;
  RollInto(b.target, &c->target);
  c->step = StepFrom(b.step, c->step, c->start >= c->target);
  int32_t floor = 0;
  if (!RollInto(b.floor, &floor)) return;
  // Without flag 2 the floor is counted from the present height: a roll of 10 at height 40 gives
  // 50.
  if (!(b.flags & 2)) floor += task->motion->z;
  w->floor_height = static_cast<int16_t>(std::clamp(floor, -32768, 32767));
}

void WAZA_Calc_Heading(TaskRecord* task, const WazaStep* step) {
  MoveComponent* c = Comp(task, WAZA_LAYER, VEC_HEADING);
  WazaState* w = task ? task->technique : nullptr;
  if (!c || !w || !step) return;
  const WazaDirectionBlock& b = step->move_direction;
  c->mode = (b.flags & 1) ? VEC_MODE_SHORTEST : VEC_MODE_LINEAR;
  if (RollInto(b.start, &c->start, 256)) c->current = c->start;
  // Sources not listed keep the previous target here; 3, 4 and 6 get theirs in WAZA_Track_Heading,
  // provided flag 4 is set.
  switch (b.source) {
    case 1:
      c->target = task->motion->heading * 256;
      break;
    case 2:
      c->target = AngleTo(task, w->targets[WAZA_TARGET_MOVE]) * 256;
      break;
    case 5:
      c->target = c->current;
      break;
    default:
      break;
  }
  if (b.flags & 0x10) {
    // Picks one of the two values and nothing between: {-30, 30} aims 30 degrees to one side or
    // the other.
    c->offset = b.offset[GameRand() % 2] * 256;
  } else {
    RollInto(b.offset, &c->offset, 256);
  }
  c->step = StepFrom(b.step, c->step, int64_t{c->start} >= int64_t{c->target} + c->offset);
}

void WAZA_Calc_Facing(TaskRecord* task, const WazaStep* step) {
  MoveComponent* c = Comp(task, WAZA_LAYER, VEC_FACING);
  WazaState* w = task ? task->technique : nullptr;
  if (!c || !w || !step) return;
  // Lasers read the block as their own settings.
  if (w->fire_type == 1) {
    TAMA_Laser_Calc(task);
    return;
  }
  if (w->fire_type == 2) {
    TAMA_Wave_Calc(task);
    return;
  }
  const WazaDirectionBlock& b = step->facing;
  c->mode = (b.flags & 1) ? VEC_MODE_SHORTEST : VEC_MODE_LINEAR;
  if (RollInto(b.start, &c->start, 256)) c->current = c->start;
  if (b.source == 0) c->target = task->motion->facing * 256;
  if (b.source == 1) c->target = AngleTo(task, w->targets[WAZA_TARGET_MOVE]) * 256;
  RollInto(b.offset, &c->offset, 256);
  // Stored with the sign the data gives it; StepFrom is not used, so the direction is not worked
  // out here as it is for the heading.
  RollInto(b.step, &c->step);
}

// ---------------------------------------------------------------------------
// Each frame

void WAZA_Track_Heading(TaskRecord* task, const WazaStep* step) {
  MoveComponent* c = Comp(task, WAZA_LAYER, VEC_HEADING);
  WazaState* w = task ? task->technique : nullptr;
  if (!c || !w || !step || !(step->move_direction.flags & 4)) return;
  const TaskMotion* m = task->motion;
  const WazaTarget& t1 = w->targets[WAZA_TARGET_MOVE];
  switch (step->move_direction.source) {
    case 1:
      c->target = m->heading * 256;
      return;
    case 2:
      c->target = AngleTo(task, t1) * 256;
      return;
    case 6:
      c->target = AngleTo(task, w->targets[WAZA_TARGET_FIRE]) * 256;
      return;
    case 3:
    case 4:
      break;
    default:
      return;
  }
  // The map check runs once a frame at most: -1 means not checked yet, and WAZA_Tick puts the
  // field back to -1 before tracking.
  if (w->line_of_sight < 0) w->line_of_sight = Map_Line_Check(m->x, m->y, t1.x, t1.y, 0) ? 1 : 0;
  if (w->line_of_sight == 1) {
    c->target = AngleTo(task, t1) * 256;
    return;
  }
  int32_t steps = 0;
  if (Map_Sweep_Check(task, WAZA_LAYER, w->look_ahead, 0, &steps)) {
    w->look_ahead = std::min(w->look_ahead + 20, kLookAhead);
    return;
  }
  const int32_t heading = c->current >> 8;
  bool found = false;
  // Tries headings in widening pairs around the current one and takes the first whose line check
  // passes. From 90 degrees the order is 75, 105, 60, 120 and so on, up to 180 away; if none
  // passes, the target stays.
  for (int32_t e = 15; e <= 180 && !found; e += 15) {
    for (int32_t sign : {-1, 1}) {
      const int32_t h = Wrap360(heading + sign * e);
      const int32_t ex = m->x + CosDeg(h) * w->look_ahead / 65536;
      const int32_t ey = m->y + SinDeg(h) * w->look_ahead / 65536;
      if (Map_Line_Check(m->x, m->y, ex, ey, 0)) {
        c->target = h * 256;
        found = true;
        break;
      }
    }
  }
  c->target = WrapTurn(c->target);
  // A failed sweep shortens the look-ahead whether or not a heading was found. Once it is down to
  // 0, the object takes the target heading at once instead of turning to it.
  w->look_ahead = std::max(w->look_ahead - 100, 0);
  if (w->look_ahead == 0) c->current = c->target;
}

void WAZA_Turn_Brake(TaskRecord* task, const WazaStep* step) {
  MoveComponent* h = Comp(task, WAZA_LAYER, VEC_HEADING);
  MoveComponent* s = Comp(task, WAZA_LAYER, VEC_SPEED);
  if (!h || !s || !step || !(step->move_direction.flags & 8)) return;
  const int32_t d = Wrap180((h->current - h->offset - h->target) / 256);
  const int32_t rate = Mag(s->step);
  // More than 45 degrees off course, the speed target is pulled down by `rate` a frame, at most to
  // zero; nearer the course it is given back the same way. A target of 1024 with a rate of 128 is
  // gone after 8 frames.
  if (std::abs(d) > 45) {
    s->offset = Sat(std::max(int64_t{s->offset} - rate, -int64_t{s->target}));
  } else {
    s->offset = Sat(std::min(int64_t{s->offset} + rate, int64_t{0}));
  }
  s->step = int64_t{s->current} < int64_t{s->target} + s->offset ? rate : -rate;
}

void WAZA_Track_Facing(TaskRecord* task, const WazaStep* step) {
  MoveComponent* c = Comp(task, WAZA_LAYER, VEC_FACING);
  WazaState* w = task ? task->technique : nullptr;
  if (!c || !w || !step || w->object_kind != 0 || !(step->facing.flags & 2)) return;
  if (step->facing.source == 0) c->target = task->motion->facing * 256;
  if (step->facing.source == 1) c->target = AngleTo(task, w->targets[WAZA_TARGET_MOVE]) * 256;
}

// Rounding down makes falls faster than rises: 600 gives 2 * 2 = 4 pixels up, while -600 rounds to
// -3 and gives 9 down. The square is taken in 64 bits and then saturated.
int32_t WAZA_Fall_Pixels(int32_t vertical_speed) {
  // Rounding down: -128 / 256 is -1, so a fall starts at once.
  const int64_t v = vertical_speed;
  const int64_t q = v >= 0 ? v / 256 : -((-v + 255) / 256);
  return Sat(v < 0 ? -q * q : q * q);
}

void WAZA_Vertical_Step(TaskRecord* task) {
  WazaState* w = task ? task->technique : nullptr;
  TaskMotion* m = task ? task->motion : nullptr;
  if (!w || !m) return;
  SpriteInstance* sp = task->sprite ? SPR_Get(task->sprite->instance) : nullptr;
  if (task->sprite && task->sprite->instance >= 0 && sp && !sp->visible) return;
  w->landed = 0;
  const bool was_up = m->z > 0;
  // On the ground without upward speed nothing moves, and the speed is cleared so that no fall
  // builds up while standing.
  if (!was_up && w->vertical_speed <= 0) {
    w->vertical_speed = 0;
    return;
  }
  w->vertical_speed = Sat(int64_t{w->vertical_speed} + m->vertical);
  int32_t d = WAZA_Fall_Pixels(w->vertical_speed);
  const WazaStep* step = WAZA_Current_Step(task);
  if (step && !(step->jump.flags & 0x10)) d = std::clamp(d, -kMaxFall, kMaxFall);
  // The 16.16 height holds 16 bits of whole pixels.
  const int64_t raised = std::clamp<int64_t>(int64_t{m->z} + d, -32768, 32767);
  // A floor_height above 0 holds the object in the air: the fall stops there, but it is no
  // landing, as `landed` is set only when height 0 is reached from above.
  int32_t z = std::max(static_cast<int32_t>(raised), static_cast<int32_t>(w->floor_height));
  if (z <= 0) {
    z = 0;
    w->down_value = 0;
    if (was_up) w->landed = 1;
    // The bounce turns the speed upwards at full size, so -512 becomes 512 and the next frame
    // starts from an upward speed.
    if (step && (step->jump.flags & 1) && d < 0) {
      w->vertical_speed = Mag(w->vertical_speed);
      w->down_value = 100;
    }
    if (was_up && w->object_kind != 0 && step && (step->flags & 1)) {
      EFT_Impact(task, m->x, m->y, -1);
    }
  } else if (!was_up && w->object_kind == 0) {
    EFT_Impact(task, m->x, m->y, 1);
  }
  m->z = z;
  m->fix_z = z * 65536;
  if (sp) sp->z = z;
}

void WAZA_Scale_Calc(TaskRecord* task, const WazaStepEntry* entry) {
  WazaState* w = task ? task->technique : nullptr;
  if (!w || !entry) return;
  const WazaZoomBlock& b = entry->scale;
  int32_t current = w->scale[0];
  int32_t target = w->scale[1];
  RollInto(b.start, &current);
  RollInto(b.target, &target);
  int32_t s = Mag(w->scale[2]);
  RollInto(b.speed, &s);
  s = Mag(s);
  w->scale[0] = static_cast<int16_t>(current);
  w->scale[1] = static_cast<int16_t>(target);
  w->scale[2] = static_cast<int16_t>(current >= target ? -s : s);
  if (SpriteInstance* sp = task->sprite ? SPR_Get(task->sprite->instance) : nullptr) {
    // The sprite's scale is unsigned; a negative value would wrap to a huge one, so it is shown as
    // 0.
    sp->scale_x = sp->scale_y = static_cast<uint16_t>(std::max(current, 0));
  }
}

void WAZA_Scale_Step(TaskRecord* task) {
  WazaState* w = task ? task->technique : nullptr;
  if (!w || w->scale[2] == 0 || w->scale[0] == w->scale[1]) return;
  int32_t next = w->scale[0] + w->scale[2];
  if ((w->scale[2] > 0 && next > w->scale[1]) || (w->scale[2] < 0 && next < w->scale[1])) {
    next = w->scale[1];
  }
  w->scale[0] = static_cast<int16_t>(next);
  if (SpriteInstance* sp = task->sprite ? SPR_Get(task->sprite->instance) : nullptr) {
    sp->scale_x = sp->scale_y = static_cast<uint16_t>(std::max(next, 0));
  }
}

void WAZA_Land_Shake(TaskRecord* task, const WazaStep* step) {
  WazaState* w = task ? task->technique : nullptr;
  if (!w || !step || step->shake.kind != 2 || !w->landed) return;
  CAM_Hit_Stop_Cam_At(w->camera, task->motion->x, task->motion->y, step->shake.frames,
                      step->shake.strength);
}

void WAZA_Afterimage(TaskRecord* task, const WazaStep* step) {
  if (!task || !task->motion || !step) return;
  const WazaAfterimageBlock& b = step->afterimage;
  if (b.mode != 1 && b.mode != 2) return;
  const TaskMotion* m = task->motion;
  TaskRecord* e = EFT_Create(task, b.mode == 1 ? 0 : 1, m->x, m->y - 32, m->z - 32);
  SpriteInstance* sp = e && e->sprite ? SPR_Get(e->sprite->instance) : nullptr;
  if (!sp) return;
  sp->level1 = b.level1;
  if (b.mode == 2) sp->level2 = b.level2;
  const auto low = static_cast<uint8_t>(b.data & 0xFF);
  const auto high = static_cast<uint8_t>((b.data >> 8) & 0xFF);
  const auto size = static_cast<uint8_t>(std::abs(int32_t{b.data2}));
  EffectState* st = EFT_State(e);
  if (!st) return;
  uint8_t* bytes = st->priv.spec_data;
  // The two modes lay out the bytes differently. With data 0x0503 and data2 -4, mode 1 writes 3, 4
  // and mode 2 writes 3, 5, 3, 4.
  if (b.mode == 1) {
    bytes[0] = low;
    bytes[1] = size;
  } else {
    bytes[0] = low;
    bytes[1] = high;
    bytes[2] = low;
    bytes[3] = size;
  }
}
