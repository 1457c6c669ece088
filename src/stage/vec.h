// Motion vectors: a moving task's 16.16 position with twelve vector slots
// whose components ramp toward targets and are combined every frame into
// one heading, speed, vertical value and facing.
#pragma once

#include <cstdint>

struct TaskRecord;

enum : int32_t {
  VEC_SLOT_COUNT = 12,
  VEC_LAYER_COUNT = 6,
  VEC_ALL_SLOTS = 12,     // VEC_Update: every slot
  VEC_FULL_TURN = 92160,  // 360 degrees in 1/256 degree
  VEC_UNSET = -99999,
};

// Components of a slot.
enum : int32_t { VEC_HEADING = 0, VEC_SPEED = 1, VEC_VERTICAL = 2, VEC_FACING = 3 };

// Component modes.
enum : uint8_t {
  VEC_MODE_OFF = 0,
  VEC_MODE_LINEAR = 1,
  VEC_MODE_SHORTEST = 2,  // an angle that turns the short way on each step
  VEC_MODE_FREE = 3,      // the slot is freed when this component arrives
};

struct MoveComponent {
  uint8_t mode;
  int32_t start;
  int32_t target;
  int32_t offset;  // the goal is target + offset
  int32_t step;
  int32_t current;
};

struct MoveVector {
  uint8_t in_use;
  uint8_t active;  // counted by the combination; set by the owner
  uint8_t kind;
  int32_t countdown;  // 0 no limit, N > 0 counts N more times, negative expired
  MoveComponent comp[4];
};

struct TaskMotion {
  int32_t fix_x, fix_y, fix_z;  // 16.16
  int32_t x, y, z;              // the 16.16 values >> 16
  int32_t copy_x, copy_y, copy_z;
  MoveVector slots[VEC_SLOT_COUNT];
  MoveVector* layers[VEC_LAYER_COUNT];
  int32_t heading;  // whole degrees 0-359
  int32_t speed;    // pixels per frame
  int32_t vertical;
  int32_t facing;  // whole degrees 0-359
  int32_t prev_speed;
};

MoveVector* VEC_Alloc(TaskRecord* task, int32_t kind);
void VEC_Set(TaskRecord* task, int32_t layer, int32_t component, int32_t value);
void VEC_Ramp(TaskRecord* task, int32_t layer, int32_t component, int32_t start, int32_t target,
              int32_t offset, int32_t step);
void VEC_Update(TaskRecord* task, int32_t slot);
void VEC_Step_Slot(TaskRecord* task, int32_t slot);
void VEC_Combine(TaskRecord* task);

// What the battle modes above change in the combined motion; filled at
// start-up. Without them speeds and vertical values stand as they are and
// the speed classes apply.
struct VecHookTable {
  // Each taken speed and vertical value of a slot, in place.
  void (*mod_speed)(TaskRecord* task, int32_t slot, int32_t* value);
  void (*mod_vertical)(TaskRecord* task, int32_t slot, int32_t* value);
  // 1 while the speed classes do not apply (scripted battles).
  int32_t (*speed_classes_off)();
};
extern VecHookTable VecHooks;
void VEC_Move(TaskRecord* task);
int32_t VEC_Speed_Class(int32_t value, int32_t speed_class);
void VEC_Follow_Heading(TaskRecord* task);
// The turn limit of VEC_Follow_Heading: heading a (degrees) kept within r
// of h, across the 0/360 wrap.
int32_t VEC_Limit_Heading(int32_t a, int32_t h, int32_t r);
