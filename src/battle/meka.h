// Live mecha: the 32 mecha slots and their actor records.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/cpu.h"
#include "battle/waza.h"
#include "platform/sound/sound_buffer.h"

enum : int32_t { MEKA_SLOT_COUNT = 32 };

struct PlayerProgress;
struct TaskRecord;

// The HP of one bar of a mecha's gauge.
constexpr int32_t MEKA_BAR_HP = 2080;

constexpr int32_t MEKA_TYPE_COUNT = 80;
// Story types 0-74 (each with an enemy record); 75-79 are guests.
constexpr int32_t MEKA_STORY_TYPES = 75;
constexpr int32_t MEKA_NAME_SIZE = 260;
constexpr int32_t VOICE_KINDS = 12;
constexpr int32_t VOICE_VARIANTS = 4;
constexpr int32_t VOICE_SLOTS = VOICE_KINDS * VOICE_VARIANTS;

// One mecha model of the static table.
struct MekaType {
  char name[MEKA_NAME_SIZE];  // shown in menus (Shift-JIS)
  // Stem of the model's files: "Bmp\Meka\%s.spr", "Dat\Waza\%s.waz",
  // "Dat\Cpu\%s.cpu", "Dat\BatVoice\%s.dat".
  char file_stem[MEKA_NAME_SIZE];
  int16_t owner_code;
  int16_t classification;
  int16_t strength;
  int16_t flight_height;
  uint8_t frame_kind;  // 0 ordinary, 1 light
  uint8_t preferred_range;
  uint8_t info_threshold;
};
extern MekaType MekaTypeTable[MEKA_TYPE_COUNT];

// The resources of a model, loaded once and shared by every mecha of it;
// each counts its users.
struct MekaBattleData {
  int32_t sprite_refs;
  int32_t sprite_set;
  int32_t waza_refs;
  std::vector<WazaRecord> waza;
  int32_t cpu_refs;
  std::unique_ptr<CpuData> cpu;
  int32_t voice_refs;
  // kind x 4 + variant; null: no voice.
  std::unique_ptr<SoundBuffer> voices[VOICE_SLOTS];
};
// The record of a model, or null outside 0-79.
MekaBattleData* MEKA_Battle_Data(int32_t type);
// Every model's resources freed and counts cleared (battle end, tests).
void MEKA_Battle_Data_Clear();
// The model's file stem, or null when it has none.
const char* MEKA_File_Stem(int32_t type);

// The per-type record of a mecha task.
struct MekaActor {
  int32_t team;
  int32_t sprite_set;
  uint8_t kind;  // MekaKind 0-4
  int8_t level;
  int32_t flight_height;
  int32_t gait_speed;
  int16_t strike_power;
  int16_t strike_heat_percent;
  int16_t shot_power;
  int16_t shot_heat_percent;
  int16_t bar_remainder;  // HP of the top bar, 0-2080
  int16_t bars;           // full bars left under the top bar; below 0 knocked out
  int16_t max_bars;
  int32_t pending_restore;
  int16_t heat;
  int16_t heat_max;
  int16_t resist_percent;
  int16_t armor_value;
  int16_t sounds[6];
  int8_t motion;
  uint8_t walk_style;
  uint8_t technique_running;
  int8_t level_choice;  // 0-2, -1 automatic
  uint8_t pose_class;
  int16_t force;
  uint8_t chain_active;
  uint8_t chain_end_countdown;
  uint8_t cancel_allowed;
  int8_t grace;
  uint8_t super_used;
  uint8_t slot_used[13];
  // Hits and damage of the current chain per slot.
  int16_t slot_chain_hits[13];
  int32_t slot_chain_damage[13];
  int32_t slot_damage[13];  // damage dealt this fight per slot
  int16_t slot_uses[13];    // uses this fight per slot
  int8_t last_slot;         // -1 none
  int16_t chain_hits;
  int32_t chain_damage;
  int32_t combo_correction;
  int16_t history[25];  // -999 empty
  int8_t chain_length;
  int32_t queued_slot;  // -1 none
  int16_t destroy_countdown;
  CpuState* cpu;  // kind 4 only
  TaskRecord* lock_on_site;
  TaskRecord* hit_counters[2];
  PlayerProgress* progress;  // none for kind 4
  // Set by the script: the panel shows the unknown name plate and the model
  // is not marked identified.
  uint8_t unknown_identity;
};

// What the mecha control needs of the battle modes above it: the technique
// the preparation menu chose for the fixed-technique controller (-1 none),
// the challenge mode's changes to heat and force gains, and the end of a
// wave run when its player's mecha is destroyed. Unset entries choose no
// technique, leave the amounts as they are and do nothing.
struct MekaHookTable {
  int32_t (*menu_technique)();
  void (*mod_heat)(TaskRecord* mecha, int32_t* amount);
  void (*mod_force)(TaskRecord* mecha, int32_t* amount);
  void (*wave_player_destroyed)();
};
extern MekaHookTable MekaHooks;

// The live mecha by id (0 is the player's); empty slots are null.
extern TaskRecord* MekaSlots[MEKA_SLOT_COUNT];
TaskRecord* MEKA_Slot_Task(int32_t id);

// A mecha sprite set uses at most 48 images; the 55 basic animations are
// loaded with the model.
constexpr int32_t MEKA_SET_IMAGES = 48;
constexpr int32_t MEKA_BASE_ANIMS = 55;
constexpr int32_t MEKA_ANIMS = 512;
// Scratch counters of the image choice: users per animation and per image.
extern int32_t MekaAnimUse[MEKA_ANIMS];
extern int32_t MekaImageUse[MEKA_SET_IMAGES];
// MEKA_Spr_Waza_Images: every technique of the model, or every animation.
constexpr int32_t MEKA_WAZA_ALL = -1;
constexpr int32_t MEKA_ANIMS_ALL = -2;

void MEKA_Init();
// The actor of the live mecha in slot `id`, or null when the slot is empty
// or the id lies outside 0-31.
MekaActor* MEKA_Live_Actor(int32_t id);
// The actor of a live mecha task, or null.
MekaActor* MEKA_Actor(TaskRecord* task);

// One reference to every resource of a model (sprite set with the images of
// its basic animations, techniques, AI data, voices); the voice loader's
// result, 0 for a type outside 0-79. Unload drops them again.
int32_t MEKA_Type_Load(int32_t type, int32_t voice_selector);
void MEKA_Type_Unload(int32_t type);
// The model's sprite set ("Bmp\Meka\%s.spr" without images), loaded with
// the first reference: its index, or -1 when it cannot be loaded.
int32_t MEKA_Spr_Acquire(int32_t type);
// 1 when the last reference freed the set, else 0.
int32_t MEKA_Spr_Release(int32_t type);
// Loads (1) or releases (0) the images of the basic animations, or of the
// animations a technique's entries name (MEKA_WAZA_ALL: every technique,
// MEKA_ANIMS_ALL: all 512 animations). A technique past the model's count
// marks nothing.
void MEKA_Spr_Base_Images(int32_t type, int32_t load);
void MEKA_Spr_Waza_Images(int32_t type, int32_t technique, int32_t load);
// Loads the images of the set whose MekaImageUse count is non-zero, by the
// names the .spr file lists: "<name>.grp" beside it. 0 when the file cannot
// be read or is no sprite file.
int32_t MEKA_Spr_Load_Images(int32_t set, const char* path, int32_t video_memory);

// A level as the script gives it: 0 and above as it is, -n the battle's
// difficulty + n - 1, never below 0.
int32_t MEKA_Level_Resolve(int32_t level);
// A new mecha in slot `id`; null (with a notice) for a taken slot, and null
// for an id outside 0-31, a type outside 0-79 or a full task pool.
TaskRecord* MEKA_Create(int32_t team, int32_t id, int32_t type, int32_t level, int32_t kind,
                        int32_t x, int32_t y, int32_t z, int32_t angle, int32_t controller);
// Bars, armour, resist, powers, heat percents and sounds from the kind, the
// level, the model's AI header and the battle kind; HP only with the flag.
void MEKA_Param_Init(TaskRecord* mecha, int32_t hp_flag);
// A live mecha back in its starting state for a new round. 1.
int32_t MEKA_Reset(TaskRecord* mecha, int32_t hp_flag);
// The destroy callback of every mecha task.
int32_t MEKA_Destroy(TaskRecord* mecha);

// The enter function of the rows that rest: it does nothing.
int32_t MEKA_Enter_Idle(TaskRecord* task, int32_t row, int32_t step);
// The mecha's motion state, -1 for a task that is no mecha.
int32_t MEKA_Motion_State(TaskRecord* mecha);
// 1 when the mecha keeps its hit flash: a vanishing mecha (motion states 8
// and 9) does.
int32_t MEKA_Keeps_Flash(TaskRecord* mecha);

// What the AI reads of a mecha's control and hits: its hit-reaction value
// (0 none), whether its heat gauge is held, whether super techniques are
// locked for it.
int32_t MEKA_Hit_Reaction(TaskRecord* mecha);
int32_t MEKA_Heat_Hold(TaskRecord* mecha);
int32_t MEKA_Super_Lock(TaskRecord* mecha);
// Adds to the force gauge (at most 10000): 1 when it just became full.
int32_t MEKA_Force_Add(TaskRecord* mecha, int32_t amount);
// After a hit: a super technique's finishing blow arms the target's
// destruction. 2 for a model of classification 1, 1 when the countdown was
// armed, else 0.
int32_t MEKA_Finish_Check(TaskRecord* attacker, TaskRecord* target);
