// Visual effects and emitters: the short-lived pictures of a battle (dust,
// stones, splashes, hit marks, sparks, lightning, after-images, bullet
// trails), the landing effects by ground kind, the reference-counted images
// of the effect sprite set and the eight emitters of the battle script.
#pragma once

#include <cstdint>

struct TaskRecord;

enum : int32_t {
  EFT_TYPE_COUNT = 43,
  EFT_EMITTER_COUNT = 8,
  EFT_EMIT_ENDLESS = 999,
  EFT_EMIT_FREE = -999,  // the type field of a free emitter record
  EFT_IMAGE_PATH_SIZE = 260,
  // Live lightning segments at most: beyond it a segment spawns nothing.
  EFT_LIGHTNING_MAX = 64,
};

enum EffectType : int32_t {
  EFT_AFTERIMAGE = 0,
  EFT_AFTERIMAGE_2 = 1,
  EFT_SMOKE_GROUND = 2,
  EFT_MEKA_FALL_SMOKE = 3,
  EFT_TRAIL = 4,
  EFT_SHOTGUN_SMOKE = 5,
  EFT_DIRT = 6,
  EFT_ROCK = 7,
  EFT_DROPLET = 8,
  EFT_WATER_SPLASH = 9,
  EFT_HIT_S = 10,
  EFT_HIT_M = 11,
  EFT_HIT_L = 12,
  EFT_HIT_XL = 13,
  EFT_MUZZLE_1 = 14,
  EFT_MUZZLE_2 = 15,
  EFT_MUZZLE_3 = 16,
  EFT_HIT_MG = 17,
  EFT_HIT_LASER_1 = 18,
  EFT_HIT_LASER_2 = 19,
  EFT_HIT_SHELL = 20,
  EFT_SHOCK_BLUE = 21,
  EFT_SHOCK_GREEN = 22,
  EFT_TRAIL_ANCHOR = 23,
  EFT_MEKA_EXPLODE = 24,
  EFT_CLASH_1 = 25,
  EFT_CLASH_2 = 26,
  EFT_SHOCKWAVE = 27,
  EFT_SPARK_1 = 28,
  EFT_SPARK_2 = 29,
  EFT_SUPER_LINES = 30,
  EFT_DEBRIS_1 = 31,
  EFT_DEBRIS_2 = 32,
  EFT_TRAIL_2 = 33,
  EFT_SMOKE_AIR = 34,
  EFT_SMOKE_AIR_L = 35,
  EFT_SMOKE_RING = 36,
  EFT_SPARK_BURST = 37,
  EFT_ANIM_41 = 38,
  EFT_ANIM_174 = 39,
  EFT_ANIM_194 = 40,
  EFT_ANIM_195 = 41,
  EFT_ANIM_196 = 42,
};

// What some types keep between their updates.
struct EffectPrivate {
  int32_t counter;   // dirt: the rise; lightning, clash: updates so far
  int32_t vertical;  // rock: vertical speed x 256
  uint8_t landed;    // dirt, rock: the animation has started
  uint8_t spawned;   // trail pieces: the next piece is made
  uint8_t hidden;    // trail pieces made for the bullet itself
  uint32_t link_serial;
  // After-images: the bytes the technique's after-image block hands them.
  uint8_t spec_data[4];
};

// The per-type data of an effect task. The private block lives inside it,
// so an effect costs no allocation beyond its task.
struct EffectState {
  int32_t type;
  uint8_t anim_ended;
  uint32_t serial;  // tells a reused task from the effect that was linked
  EffectPrivate priv;
};

// The per-type data of an emitter task, ten int32 in the order the battle
// snapshot stores them.
struct EffectEmitter {
  int32_t slot;
  int32_t type;
  int32_t x, y, z;
  int32_t spread;
  int32_t count;     // 999 endless
  int32_t interval;  // negative: a random 0..-interval each time
  int32_t mecha;     // followed mecha id, -1 none
  int32_t countdown;
};
static_assert(sizeof(EffectEmitter) == 40);

extern int32_t EffectSpriteSet;
extern int32_t EffectCount;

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
// Every emitter slot empty (the tasks themselves are left alone).
void EFT_Emitter_Table_Clear();
// The image names of the .spr at the path, as paths of ".grp" pictures in
// its folder. 0 for a missing file, a wrong signature or a bad body.
int32_t EFT_Image_List_Read(const char* path);
// The reference count of an effect animation (0 outside 0-511).
int32_t EFT_Spr_Count(int32_t animation);
// The image path of image i of the effect set ("" when none).
const char* EFT_Image_Path(int32_t image);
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
// The task, instance, motion and rows of a new effect, before its init.
TaskRecord* EFT_Setup(TaskRecord* owner, int32_t type, int32_t x, int32_t y, int32_t z);
// Row 0 of every effect.
int32_t EFT_Step(TaskRecord* effect, int32_t row);
int32_t EFT_Destroy(TaskRecord* effect);
// The effect's data, or null for anything but a live effect task.
EffectState* EFT_State(TaskRecord* task);
// Live lightning segments (types 21 and 22).
int32_t EFT_Lightning_Count();
// The effects a technique or bullet names, at the task's sprite box when
// its effect record names one, as many as the record's count code gives.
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
int32_t EFT_Emit_Step(TaskRecord* emitter, int32_t row);
// The emitter of the slot, or null when free or outside 0-7.
EffectEmitter* EFT_Emit_Get(int32_t slot);
// The eight records of the battle snapshot: a live emitter's fields, or a
// type of -999 for a free slot; and back, a saved record replacing the
// slot's emitter. Records whose slot, type or mecha are out of range are
// not restored.
void EFT_Emit_Save(EffectEmitter records[EFT_EMITTER_COUNT]);
void EFT_Emit_Load(const EffectEmitter records[EFT_EMITTER_COUNT]);
