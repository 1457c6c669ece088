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
