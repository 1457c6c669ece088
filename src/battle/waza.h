// Techniques: the per-model technique records, loaded with a reference count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/formats/byte_io.h"
#include "stage/effect.h"

struct TaskRecord;
struct WazaProgress;

// A technique (and a bullet: the bullet table holds the same records) is a
// header with a 32-slot table of step indices and its steps; each step
// holds the motion, hit, knockback, emitter and effect settings of one
// stretch of the technique and its sprite-information entries.
//
// Files "Dat\Waza\%s.waz" and "Dat\Waza\Tama.dat" (little-endian, no
// header, checksum or padding): int16 record count N, then N blocks; a
// block is the record's 108 bytes, then for each step (the int8 at record
// offset 106) its 396 bytes followed at once by its entries (the int8 at
// step offset 392) x 48 bytes. The structs below mirror those bytes (the
// offsets are asserted); the counts are the vectors' sizes in memory.
// Bytes the layout does not name are kept as read, so a file loads and
// saves to the same bytes.
constexpr int32_t WAZA_RECORD_DISK_SIZE = 108;
constexpr int32_t WAZA_STEP_DISK_SIZE = 396;
constexpr int32_t WAZA_ENTRY_SIZE = 48;
constexpr int32_t WAZA_SLOTS = 32;
constexpr int32_t WAZA_LOOPS = 4;
constexpr int32_t WAZA_SLOT_EMPTY = 99;
constexpr int32_t WAZA_BRANCH_UNUSED = -99;
constexpr int32_t WAZA_NAME_SIZE = 40;
// In-memory sizes of the original record and step (with their pointer), as
// the load and release traces count them.
constexpr int32_t WAZA_RECORD_TRACE_SIZE = 112;
// Motion layer that techniques drive.
constexpr int32_t WAZA_LAYER = 3;
// A range minimum that keeps the value as it is.
constexpr int16_t WAZA_KEEP = -32768;

// Technique groups and types.
enum : uint8_t { WAZA_GROUP_NORMAL = 0, WAZA_GROUP_SUPER = 1, WAZA_GROUP_EVASION = 2 };
enum : uint8_t { WAZA_TYPE_STRIKE = 0, WAZA_TYPE_SHOT = 1, WAZA_TYPE_SPECIAL = 2 };

// A zoom (and, in entries, a scale) block; 256 = 1:1.
struct WazaZoomBlock {
  uint8_t zoom_switch;
  uint8_t byte1;
  int16_t start[2];
  int16_t target[2];
  int16_t speed[2];
};
static_assert(sizeof(WazaZoomBlock) == 14);

// Flags of a step entry. The editor's captions for bits 0 and 4 name a
// shadow; what the bits do is set the sprite's loop mode.
enum : uint8_t {
  WAZA_ENTRY_LOOP = 0x01,
  WAZA_ENTRY_GROUND_CLIP = 0x02,
  WAZA_ENTRY_AIM = 0x04,
  WAZA_ENTRY_FIRE = 0x08,
  WAZA_ENTRY_LOOP_MODE2 = 0x10,
  WAZA_ENTRY_ANY_HIT = 0x20,  // hits without a box test
};

// One sprite-information row of a step (48 bytes on disk as in memory).
struct WazaStepEntry {
  int16_t duration[2];  // minimum, maximum in frames; a negative minimum ends the list
  int16_t animation;    // negative keeps the running sequence
  int16_t dash_animation;
  uint8_t flags;          // WAZA_ENTRY_* bits
  uint8_t end_kind;       // 0-4
  uint8_t facing_sector;  // degrees; 0 shows facing index 0
  uint8_t spare11;
  uint32_t hit_box_mask;
  int8_t armor_rate;
  uint8_t spare17;
  int16_t draw_mode;  // index 0-14
  int16_t level1;
  int16_t se;       // -1 none
  uint8_t se_loop;  // non-zero: the sound loops until stopped, else it plays once
  uint8_t spare25;
  int16_t se_stop;       // -1 none
  int8_t voice_kind;     // -1 none
  int8_t voice_variant;  // -1 any
  uint8_t voice_chance;  // percent
  uint8_t spare31;
  WazaZoomBlock scale;  // start, target and step ranges
  uint8_t spare46[2];
};
static_assert(sizeof(WazaStepEntry) == WAZA_ENTRY_SIZE);
static_assert(offsetof(WazaStepEntry, hit_box_mask) == 12);
static_assert(offsetof(WazaStepEntry, se_loop) == 24);
static_assert(offsetof(WazaStepEntry, voice_kind) == 28);
static_assert(offsetof(WazaStepEntry, scale) == 32);

// Random ranges are (minimum, maximum) pairs; a start minimum of -32768
// keeps the current value.
struct WazaSpeedBlock {
  int16_t start[2];
  int16_t target[2];
  int16_t step[2];
  int8_t speed_class;
  int8_t speed_class2;
  uint8_t byte14;
  uint8_t spare15;
};
static_assert(sizeof(WazaSpeedBlock) == 16);

// The move-direction and the facing blocks (for lasers the facing block
// holds the laser settings). The three bytes at 20 are not named.
struct WazaDirectionBlock {
  uint8_t source;
  uint8_t flags;
  int16_t start[2];
  int16_t offset[2];
  uint8_t spare10[2];
  int32_t step[2];
  uint8_t unnamed20[3];
  uint8_t spare23;
};
static_assert(sizeof(WazaDirectionBlock) == 24);

// The three bytes at 20 are not named.
struct WazaJumpBlock {
  uint8_t flags;  // 1 bounce, 2 absolute floor, 4 keep vertical speed, 0x10 no fall limit
  int8_t vertical_speed[2];
  uint8_t spare3;
  int16_t start[2];
  int16_t target[2];
  int16_t step[2];
  int16_t floor[2];
  uint8_t unnamed20[3];
  uint8_t spare23;
};
static_assert(sizeof(WazaJumpBlock) == 24);

struct WazaHitBlock {
  uint8_t flags;
  uint8_t flash_pattern;
  uint8_t byte2;
  uint8_t spare3;
  int16_t power;
  int16_t min_power;
  int16_t combo_correction;
  // Multiplies the frames of the hit-stop. The editor captions it "hit
  // wait", in the sense of the freeze a hit causes.
  uint8_t hit_stop_scale;
  // Frames before the same attacker may hit a mecha again, also the pause of
  // an armoured target and the destroy countdown of a finishing blow; the
  // editor's "hit amount", the value hit flag 0x10 gives every bullet.
  uint8_t rehit_wait;
  uint8_t char_hits;    // hits allowed on mecha: 254 never, 255 unlimited
  uint8_t weapon_hits;  // on bullets, the same codes
  int16_t shake_scale;  // the shake strength is multiplied by this + 1
  int16_t destroy_frames;
  int16_t se;  // -1 none
  int8_t voice_chance;
  uint8_t spare21;
  EffectSpec mecha_effect;
  EffectSpec bullet_effect;
  WazaZoomBlock zoom_pulse;
};
static_assert(sizeof(WazaHitBlock) == 48);
static_assert(offsetof(WazaHitBlock, hit_stop_scale) == 10);
static_assert(offsetof(WazaHitBlock, rehit_wait) == 11);
static_assert(offsetof(WazaHitBlock, shake_scale) == 14);

struct WazaKnockbackBlock {
  uint8_t flags;
  int8_t direction;
  int8_t down_value;
  int8_t stagger_frames;
  // Set in the editor as the target's movement hindrance rate; no battle
  // rule reads it.
  int8_t move_hindrance;
  uint8_t spare5;
  int16_t push_start;
  int16_t push_end;
  int16_t push_step;
  int8_t launch;
  int8_t launch_lying;
};
static_assert(sizeof(WazaKnockbackBlock) == 14);
static_assert(offsetof(WazaKnockbackBlock, move_hindrance) == 4);

// An object path: two codes walking task links from the technique's own
// object, and a sprite-box selector.
struct WazaPath {
  uint8_t flags;
  uint8_t code[2];
  uint8_t spare3;
  int32_t repeat[2];
  uint8_t selector_mode;
  uint8_t selector_sub_mode;
  uint16_t box_mask;
};
static_assert(sizeof(WazaPath) == 16);

// The bullet emitter (84 bytes). Its named fields end at 82, with the fire
// effect; bytes 82-83 are not named.
struct WazaEmitterBlock {
  int16_t bullet;  // index in the bullet table, -1 none
  uint8_t fire_type;
  uint8_t range_type;
  int16_t fire_se;  // -1 none
  uint8_t flags_a;
  uint8_t flags_b;
  uint8_t spare8[4];
  uint8_t lock_type;
  uint8_t facing_mode;
  int16_t volleys;
  int16_t per_volley[3];  // start, end, step
  int16_t interval[3];    // start, end, step
  int16_t angle[2];       // sweep start, end
  int32_t angle_step;
  int16_t spread[2];
  int32_t spread_step;
  int16_t position_spread[2];
  int32_t position_spread_step;
  int16_t height_spread[2];
  int32_t height_spread_step;
  WazaPath fire_position;
  EffectSpec fire_effect;
  uint8_t unnamed82[2];
};
static_assert(sizeof(WazaEmitterBlock) == 84);
static_assert(offsetof(WazaEmitterBlock, angle_step) == 32);
static_assert(offsetof(WazaEmitterBlock, fire_position) == 60);

struct WazaShakeBlock {
  uint8_t kind;  // 0 none, 1 step start, 2 landing, 3 each volley
  uint8_t frames;
  uint8_t strength;
  uint8_t spare3;
};
static_assert(sizeof(WazaShakeBlock) == 4);

// Bytes 8-9 and 12-15 are not named.
struct WazaAfterimageBlock {
  uint8_t mode;
  uint8_t byte1;
  int16_t level1;
  int16_t level2;
  int16_t data;
  uint8_t unnamed8[2];
  int16_t data2;
  uint8_t unnamed12[4];
};
static_assert(sizeof(WazaAfterimageBlock) == 16);

// A step's 396 disk bytes but its entry count (offset 392) and the three
// bytes of padding after it.
struct WazaStepData {
  uint8_t flags;
  uint8_t switches[7];
  uint8_t flags2;
  uint8_t spare9;
  int8_t branches[16];    // slots of the step-end and branch conditions, -99 unused
  int16_t conditions[6];  // hit counts and distances the branches compare
  WazaSpeedBlock speed;   // 38
  uint8_t spare54[2];
  WazaDirectionBlock move_direction;    // 56
  WazaDirectionBlock facing;            // 80
  WazaJumpBlock jump;                   // 104
  WazaZoomBlock zoom;                   // 128
  uint8_t camera[8];                    // 142: [0] the camera mode
  WazaHitBlock hit;                     // 150
  WazaKnockbackBlock mecha_knockback;   // 198
  WazaKnockbackBlock bullet_knockback;  // 212
  EffectSpec effect;                    // 226
  EffectSpec landing_effect;            // 232
  uint8_t spare238[2];
  WazaEmitterBlock emitter;        // 240
  WazaShakeBlock shake;            // 324
  WazaAfterimageBlock afterimage;  // 328
  // Origin, move target, fire target (lock points 1-3). New data gives the
  // fire target's path the flags byte 4, a flag no path rule reads; it is
  // kept as any other flags byte.
  WazaPath paths[3];  // 344
};
static_assert(sizeof(WazaStepData) == 392);
static_assert(offsetof(WazaStepData, speed) == 38);
static_assert(offsetof(WazaStepData, move_direction) == 56);
static_assert(offsetof(WazaStepData, jump) == 104);
static_assert(offsetof(WazaStepData, camera) == 142);
static_assert(offsetof(WazaStepData, hit) == 150);
static_assert(offsetof(WazaStepData, effect) == 226);
static_assert(offsetof(WazaStepData, emitter) == 240);
static_assert(offsetof(WazaStepData, afterimage) == 328);
static_assert(offsetof(WazaStepData, paths) == 344);

struct WazaStep : WazaStepData {
  uint8_t spare393[3];
  std::vector<WazaStepEntry> entries;
};

// A record's 108 disk bytes but its step count (offset 106) and the byte
// of padding after it.
struct WazaRecordData {
  char name[WAZA_NAME_SIZE];  // Shift-JIS
  uint8_t group;
  uint8_t type;
  int16_t heat_cost;
  int16_t max_hits;
  int16_t action_counter;
  int16_t exp;     // experience of one use
  int16_t word50;  // not set for a new record
  int32_t distance;
  int32_t height;
  uint8_t range_bits;            // 1 near, 2 middle, 4 far
  uint8_t height_bits;           // 1 upper, 2 middle, 4 lower
  uint8_t slots[WAZA_SLOTS];     // step index of each slot, 99 empty
  uint8_t loops[WAZA_LOOPS][3];  // end slot, start slot, count
};
static_assert(offsetof(WazaRecordData, distance) == 52);
static_assert(offsetof(WazaRecordData, slots) == 62);
static_assert(offsetof(WazaRecordData, loops) + sizeof(WazaRecordData::loops) == 106);

struct WazaRecord : WazaRecordData {
  uint8_t spare107;
  std::vector<WazaStep> steps;
};

// A point a technique locks on to (origin, target, fire target, aim).
struct WazaTarget {
  TaskRecord* object;
  int32_t x, y, z;
  int32_t dx, dy, dz;  // from the technique's own object
  int32_t box_x, box_y, box_height;
  uint8_t box_position;
  int8_t box_direction;
  uint8_t flag;
  int8_t box_chosen;  // the selector's last output, -1 none
};

enum : int32_t { WAZA_TARGET_ORIGIN, WAZA_TARGET_MOVE, WAZA_TARGET_FIRE, WAZA_TARGET_AIM };

// The technique state of a mecha or bullet task: the running technique
// and its step, entry timing, lock points, emitter, hits, knockback and
// the last voice.
struct WazaState {
  uint8_t object_kind;  // 0 mecha, 1 bullet
  uint8_t fire_type;    // bullets: 0 shot, 1 laser, 2 wavy laser
  uint8_t technique_group;
  int8_t team;
  int32_t mecha_id;    // a bullet's: its owner's
  int32_t mecha_type;  // a bullet's: its firer's
  TaskRecord* camera;
  TaskRecord* trail_anchor;
  TaskRecord* trail;
  uint8_t flame_made;
  int8_t current_step;  // -1 none
  int8_t pending_slot;  // -99 none
  uint8_t current_slot;
  uint8_t loop_counters[WAZA_LOOPS];
  uint8_t current_entry;
  uint8_t entry_ended;
  int16_t frame_times[128];
  int32_t entry_countdown;
  int16_t body_extents[2];  // above and below the origin
  int16_t cell_offsets[2];
  int32_t distances[32];  // squared, to each mecha id; -999 itself
  int8_t nearest_enemy;   // -1 none
  int32_t action_counter;
  uint8_t super_running;
  int16_t damage_bonus;  // 1/130 of the damage
  int8_t line_of_sight;  // 1 free, 0 blocked, -1 not computed this frame
  WazaTarget targets[4];
  int16_t technique_index;  // -1 none
  WazaRecord* technique;    // null none
  int8_t slot;              // pad slot 0-12
  // Volleys left (lasers: growth count), bullets per volley, interval
  // countdown, angle offset, spread, position and height spread, their
  // accumulators, sweep start, end and step.
  int32_t emitter[16];
  int16_t hits_landed;
  int16_t char_hits_left;
  int16_t weapon_hits_left;
  uint8_t rehit_wait;
  int16_t armor;  // -1 none, -2 special
  int16_t anim_pause;
  int32_t pending_anim[3];  // animation, restart, loop
  int32_t motion_counters[2];
  uint8_t search_flags;
  int32_t look_ahead;
  int32_t search_heading;
  uint8_t first_search;
  uint8_t pause_released;
  // The default collision switches (MoveContactKind order) that the motion
  // states write while no technique runs.
  uint8_t contact[7];
  // Set once the movement has handled the object this frame.
  uint8_t moved;
  // Non-zero: every collision switch of a mecha is solid.
  int32_t full_collision;
  // The last move direction in x and y, -1 or +1 (0 before any move).
  int16_t last_dir[2];
  // Contact bits and hit flags in one byte: the movement sets bit k when
  // the object touched or sat inside a contact of kind k (MoveContactKind);
  // the hit pass clears the low four bits each frame and ORs in its
  // reaction flags.
  uint8_t hit_flags;
  int8_t landing_roll;  // -1 none
  int8_t bounce;
  int32_t vertical_speed;  // x 256
  int16_t floor_height;
  int16_t down_value;
  int16_t stagger_timer;
  int8_t air_stagger;
  int8_t stagger_stage;
  const WazaKnockbackBlock* knockback;  // null: not staggered
  int16_t scale[3];                     // current, target, step
  int8_t flash_pattern;                 // -1 none
  int8_t flash_counter;
  int32_t saved_draw_mode;
  int16_t saved_level1;
  int16_t loop_sounds[4];  // -1 free
  int8_t last_voice_kind;
  int8_t last_voice_variant;
  // Set by the vertical step on the frame the object lands.
  uint8_t landed;
  // Bullets: the firer's entry, step and technique at firing, -1 none.
  int8_t fired_entry;
  int8_t fired_step;
  int16_t fired_technique;
};

// The defaults of a new technique (one default step of one default entry),
// step and entry.
void WAZA_Record_Init(WazaRecord* record);
void WAZA_Step_Init(WazaStep* step);
void WAZA_Entry_Init(WazaStepEntry* entry);

// One block of a technique file, and back. False for short data or a
// negative count (the record then partly filled).
bool WAZA_Record_Read(RecordReader& reader, WazaRecord* record);
void WAZA_Record_Write(RecordWriter& writer, const WazaRecord& record);
// A technique file (also the bullet table's) read as far as it goes: the
// whole blocks from the start up to the first damaged or short one (or the
// count's end). `whole` when that was every block the count names and
// nothing follows the last; else the bytes from `used` on were dropped.
struct WazaFileRead {
  std::vector<WazaRecord> records;
  int32_t count = -1;  // the count word; -1 when the file is too short for it
  size_t used = 0;     // bytes of the count and the records kept
  bool whole = false;
};
WazaFileRead ReadWazaFile(const uint8_t* bytes, size_t size);
// A whole technique file: false (out untouched) unless the read is whole.
bool DecodeWazaFile(const uint8_t* bytes, size_t size, std::vector<WazaRecord>* out);
std::vector<uint8_t> EncodeWazaFile(const std::vector<WazaRecord>& records);

// A table of the file form (a model's techniques, the bullets) read from
// `path`, with `spare` zeroed records after the file's. A damaged or short
// file gives the records before the fault (the rest traced, the file left
// alone). 0 with the table empty when the file is missing (the table as it
// stood is then written, if the folder lets it: empty for techniques),
// cannot be read, or gives no record and no spare is asked for.
int32_t WAZA_Table_Load(const std::string& path, int32_t spare, std::vector<WazaRecord>* table);
// Writes a table to `path`. 1, or 0 (reported) when it could not be
// written; the old file then stays as it was.
int32_t WAZA_Table_Save(const std::string& path, const std::vector<WazaRecord>& table);

// "Dat\Waza\%s.waz" of a model, from its file stem; empty without one.
std::string WAZA_File_Path(int32_t type);

// The loaded technique array of a model (null when its techniques are not
// loaded or the type is outside 0-79).
std::vector<WazaRecord>* WAZA_Table(int32_t type);
// Technique n of a loaded model, or null.
WazaRecord* WAZA_Get(int32_t type, int32_t technique);

// Reads the model's file into its technique array, with `spare` zeroed
// records after those of the file. 0 with no array when the file is
// missing (an empty file is then written, if the folder lets it), damaged,
// or holds no record and no spare is asked for.
int32_t WAZA_File_Load(int32_t type, int32_t spare);
// Writes the model's technique array to its file. 1, or 0 (reported) when
// the file could not be written; the old file then stays as it was.
int32_t WAZA_Save(int32_t type);

// Editing of a model's techniques (the technique editor). Each gives 1, or
// 0 when it changed nothing (the techniques not loaded, an index outside
// the list). An insert past the end appends; a negative delete empties the
// list; copies and pastes are deep (steps and entries duplicated).
int32_t WAZA_Insert(int32_t type, int32_t index);
int32_t WAZA_Delete(int32_t type, int32_t index);
int32_t WAZA_Paste(int32_t type, const WazaRecord* source, int32_t index);
// Saves, then counts one default technique more; 0 (the technique still
// added) when the save failed.
int32_t WAZA_Append(int32_t type);
// The same on one technique's steps and on one step's entries (shared with
// the bullet table's records).
int32_t WAZA_Step_Insert(WazaRecord* record, int32_t index);
int32_t WAZA_Step_Delete(WazaRecord* record, int32_t index);
int32_t WAZA_Step_Copy(WazaRecord* record, int32_t from, int32_t to);
int32_t WAZA_Entry_Insert(WazaStep* step, int32_t index);
int32_t WAZA_Entry_Delete(WazaStep* step, int32_t index);

// The sound effects (each step's fire and hit sounds, each entry's sound)
// and the effect animations (each entry's animation) a technique needs,
// loaded or released; both walks go on into the bullets its steps fire,
// each bullet once per walk.
void WAZA_Se_Load(const WazaRecord* record);
void WAZA_Se_Free(const WazaRecord* record);
void WAZA_Eft_Load(const WazaRecord* record);
void WAZA_Eft_Free(const WazaRecord* record);

// Normal and evasion techniques come in level groups of three consecutive
// records; the base is the group's first. A super technique, a technique
// that is not loaded and a negative index keep their index.
int32_t WAZA_Base_Index_Of(int32_t type, int32_t technique);
// The same for a mecha or bullet task; mecha types other than 0 keep the
// index.
int32_t WAZA_Base_Index(TaskRecord* task, int32_t technique);

// Experience of one use from the slot it was chosen from: (experience
// value / uses of the slot this fight) x (chain length + 9) x 10 / 100,
// each division truncated, at least 1.
int32_t WAZA_Exp_Gain(int32_t exp_value, int32_t slot_uses, int32_t chain_length);
// Books one use on a progress record: the experience gain, use points
// max(10 - uses so far, 1), and the use.
void WAZA_Use_Book(WazaProgress* progress, int32_t exp_gain);

// Loadouts of the first progress block: the current one (0-9; another
// number is refused), and a technique put into slot 0-12 of it (another
// slot is refused). 1/0.
int32_t WAZA_Loadout_Select(int32_t loadout);
int32_t WAZA_Loadout_Put(int32_t slot, int32_t technique);

// A technique of the player's model as the menus show it: the base
// record's name (at least 40 bytes of room), the level, the experience
// (10,000 from level 2 on), the heat cost and the cost after the
// reduction (never below a third). 1, or 0 (nothing written) when model
// 0's techniques are not loaded or the index is outside them.
int32_t WAZA_Get_Info(int32_t technique, char* name, int32_t* level, int32_t* points, int32_t* cost,
                      int32_t* effective_cost);

// Takes one reference to the model's technique data, loading it first. 1/0.
int32_t WAZA_Acquire(int32_t type);
// Takes the first reference to a model whose technique file held no
// technique, with an empty table, so that the technique editor can add the
// first. 1, or 0 (nothing changed) for an unknown model or techniques that
// are already held.
int32_t WAZA_Adopt_Empty(int32_t type);
// Drops one reference; the last frees the techniques. 1.
int32_t WAZA_Release(int32_t type);
// The name of technique `technique` of a loaded model; null when the model's
// techniques are not loaded or the index is outside them.
const char* WAZA_Name(int32_t type, int32_t technique);

// What the technique state of a task holds for the stage: its hit flash
// (pattern, negative none, and counter; 1, or 0 without a technique state),
// whether its animation runs through a hit-stop, its body height, and the
// camera its hits shake.
int32_t WAZA_Flash_Get(TaskRecord* task, int32_t* pattern, int32_t* counter);
void WAZA_Flash_Put(TaskRecord* task, int32_t pattern, int32_t counter);
int32_t WAZA_Anim_In_Stop(TaskRecord* task);
int32_t WAZA_Body_Height(TaskRecord* task);
void WAZA_Camera_Set(TaskRecord* task, TaskRecord* camera);
// The vertical speed (x 256) of the task's technique state, 0 without one.
int32_t WAZA_Vertical_Speed(TaskRecord* task);
// 1 while the task's current technique step draws a trail: flag bit 1 of
// the step asks for the missile trail.
int32_t WAZA_Trail_Step(TaskRecord* task);
// The bullet's trail is gone: its technique may start a new one.
void WAZA_Trail_Clear(TaskRecord* bullet);
// Turns the task to face the angle (degrees) on motion layer 0: effects turn
// on their own first layer.
void WAZA_Turn_Face(TaskRecord* task, int32_t degrees);
