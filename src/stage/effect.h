// Visual effects and emitters.
#pragma once

#include <cstdint>

struct TaskRecord;

// An effect named by technique and bullet data: 6 bytes in their files, of
// which the layout names five (int16 type, a byte, the count code, the
// sprite box). The sixth is taken to be the last: 0 in new data, kept as
// read.
struct EffectSpec {
  int16_t type;  // negative: none
  uint8_t byte2;
  uint8_t count_code;
  int8_t sprite_box;  // negative: at the point itself
  uint8_t spare5;
};
static_assert(sizeof(EffectSpec) == 6);

int32_t EFT_Init();
void EFT_Release();
// Sets the animation-ended flag in the effect's data; the effect ends at
// its next step.
void EFT_Anim_Ended(TaskRecord* effect);
// One more user of an effect animation (its images loaded with the first);
// a negative number does nothing. The count.
int32_t EFT_Spr_Add(int32_t animation);
// One user fewer; the last releases the images.
void EFT_Spr_Del(int32_t animation);

// A new effect of the type at the point, its init handler run with the
// owner (or null). Null when the effect cannot be made.
TaskRecord* EFT_Create(TaskRecord* owner, int32_t type, int32_t x, int32_t y, int32_t z);
// The effects a technique or bullet names, at the task's sprite box when
// the spec names one, as many as its count code gives.
void EFT_Create_Spec(TaskRecord* task, const EffectSpec* spec, int32_t x, int32_t y, int32_t z);
// The number of effects a count code asks for (drawing random numbers for
// the codes that vary).
int32_t EFT_Count_Decode(int32_t code);
// Landing effects by the ground kind under the point; heavy 1, 0, or -1 to
// decide by the task.
void EFT_Impact(TaskRecord* task, int32_t x, int32_t y, int32_t heavy);
void EFT_Foot_Impact(TaskRecord* task, int32_t spread);

// The eight emitters.
TaskRecord* EFT_Emit_Start(int32_t slot, int32_t type, int32_t count, int32_t interval);
void EFT_Emit_Stop(int32_t slot);  // -1: all
void EFT_Emit_Pos(int32_t slot, int32_t x, int32_t y, int32_t z);
void EFT_Emit_Attach(int32_t slot, int32_t mecha);
void EFT_Emit_Spread(int32_t slot, int32_t spread);
