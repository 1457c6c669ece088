// The stage challenge mode (main mode 8) and its battle modifiers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TaskRecord;

enum : int32_t { HELL_STAGE_COUNT = 35, HELL_PORTRAIT_COUNT = 6 };
enum : int32_t { HELL_GUEST_FIRST = 75, HELL_GUEST_COUNT = 5 };

enum HellTopState : int32_t {
  HELL_TOP_IDLE = 0,
  HELL_TOP_ENTER = 1,
  HELL_TOP_SELECT = 2,
  HELL_TOP_BATTLE = 3,
  HELL_TOP_POWERUP = 4,
  HELL_TOP_AFTER_POWERUP = 5,
};

enum HellBattleStep : int32_t {
  HELL_BT_START = 0,
  HELL_BT_SETUP = 1,
  HELL_BT_INTRO = 2,
  HELL_BT_FIGHT = 3,
  HELL_BT_END = 4,
};

// Indices of the four factor groups of the speed and vertical factors.
enum : int32_t {
  HELL_FACTOR_PLAYER_MEKA = 0,  // every mecha whose kind is not 4
  HELL_FACTOR_CPU_MEKA = 1,     // mecha kind 4
  HELL_FACTOR_TEAM0_TAMA = 2,
  HELL_FACTOR_OTHER_TAMA = 3,
};

struct HellCtrlRecord {
  int32_t top_state;  // a HellTopState
  int32_t frame_counter;
  int32_t selected_stage;  // 0-34, -1 when the player leaves the stage select
};

// The battle record: cleared at every battle start, the factors copied in
// from the stage table when the stage is set up.
struct HellStateRecord {
  int32_t step;  // a HellBattleStep
  uint8_t points;
  int32_t speed_factors[4];  // 8.8, indexed by HELL_FACTOR_*
  int32_t vertical_factors[4];
  int32_t heat_divisor;
  int32_t force_factor;
  int32_t guest_flags[HELL_GUEST_COUNT];  // 1 while guest type 75 + i is loaded
};

// Stage status bytes of the save file.
enum : uint8_t {
  HELL_STAGE_OPEN = 0,
  HELL_STAGE_LOCKED = 1,
  HELL_STAGE_NEW = 2,
  HELL_STAGE_CLEARED = 3,
  HELL_STAGE_JUST_CLEARED = 4,
};

// "Save\Hell.dat": 48 bytes, no header, little-endian.
struct HellSaveRecord {
  int32_t battle_count;
  uint8_t stage_status[HELL_STAGE_COUNT];
  int8_t gauges[HELL_PORTRAIT_COUNT];  // 0-100
  uint8_t reserved[3];
};
static_assert(sizeof(HellSaveRecord) == 48);
enum : size_t { HELL_SAVE_SIZE = 48 };

extern HellCtrlRecord HellCtrl;
extern HellStateRecord HellState;
extern HellSaveRecord HellSave;

enum : int32_t { HELL_STAGE_TYPES = 5, HELL_DESCRIPTION_LINES = 4, HELL_DESCRIPTION_LINE = 50 };

// One fixed challenge stage.
struct HellStage {
  char description[HELL_DESCRIPTION_LINES][HELL_DESCRIPTION_LINE];  // Shift-JIS
  char map[32];                                                     // "Bmp\Map\%s.map"
  int32_t unlock_count;  // opens once the battle count reaches it; 0 = open from the start
  int32_t rank;          // 0-5
  int32_t portrait;      // 0-5, negative: one at random
  int32_t music;
  int32_t speed_factors[4];  // 8.8, indexed by HELL_FACTOR_*
  int32_t vertical_factors[4];
  int32_t heat_divisor;
  int32_t force_factor;
  int32_t types[HELL_STAGE_TYPES];   // -1 none
  int32_t counts[HELL_STAGE_TYPES];  // entries of the type in the spawner list
};
// Fixed but for the descriptions, which Hell_Descriptions_Load fills.
extern HellStage HellStageTable[HELL_STAGE_COUNT];

// A stage's description file, "Dat\Hell\StageNN.txt" (NN the stage, two
// digits): Shift-JIS lines, LF or CR LF; the first four are the stage's
// lines, each cut to 49 bytes at a character's end.
std::string Hell_Description_Path(int32_t stage);
void Hell_Description_Parse(const uint8_t* data, size_t size,
                            char out[HELL_DESCRIPTION_LINES][HELL_DESCRIPTION_LINE]);
// Every stage's description from its file; a missing file leaves it blank.
void Hell_Descriptions_Load();

// One entry of a stage's spawner list; the other spawner fields are the
// same for every challenge enemy.
struct HellSpawn {
  int32_t time;
  int32_t type;
  int32_t level;
  int32_t bars;
};
enum : int32_t { HELL_SPAWN_MOST_ALIVE = 10, HELL_SPAWN_TEAM = 1, HELL_SPAWN_HEIGHT = 300 };
// The stage's spawner list in order; *count entries (0 for a stage out of
// range, with null).
const HellSpawn* Hell_Stage_Spawns(int32_t stage, int32_t* count);
// The stage's record, or null out of range.
const HellStage* Hell_Stage(int32_t stage);

// What main mode 8 needs of the game around it: the frame's input, the
// adventure's update and the task pass. The game fills them at start-up.
struct HellHookTable {
  void (*update_input)();
  void (*adv_frame_update)();
  void (*frame_tasks)();
};
extern HellHookTable HellHooks;

// The one reader and writer of the save file's layout. Decoding needs the
// whole 48 bytes (false otherwise, *out untouched); bytes past them are
// ignored. The reserved bytes are written as the record holds them (the
// game keeps them zero).
bool Hell_Save_Decode(const uint8_t* data, size_t size, HellSaveRecord* out);
void Hell_Save_Encode(const HellSaveRecord& save, uint8_t out[HELL_SAVE_SIZE]);
// Reads "Save\Hell.dat" into HellSave; false when it is missing or empty. A
// file shorter than the record fills its start, the rest zero.
bool Hell_Save_Read();
// Writes HellSave to "Save\Hell.dat"; false when it cannot be written (the
// player is told as of every save, the old file stays).
bool WriteHellSave();

void Hell_Init();
void Hell_Enter();
int32_t Hell_Step();
int32_t Hell_Battle_Step();
// False when the stage's map cannot be read (the player has been told): the
// battle must not start.
bool Hell_Stage_Set(int32_t stage);
void Hell_Battle_Start();
bool Hell_Battle_Prepare();

// A stored record brought into range: a status outside 0-4 becomes locked
// for a stage with an unlock count, else open; gauges are clamped to 0-100,
// a negative battle count becomes 0.
void Hell_Save_Sanitize(HellSaveRecord* save);
// The points of a finished battle.
int32_t Hell_Battle_Points(int32_t rank, bool won);
// A finished battle's mark on its stage: a first win sets "cleared by the
// last battle"; a loss and a stage already cleared are left as they are.
void Hell_Stage_Result(int32_t stage, bool won);
// After the battle count has grown: every locked stage whose unlock count
// is reached becomes new. These are the stages the power-up screen lists.
// Returns how many were unlocked.
int32_t Hell_Unlock_Apply();
// The stages unlocked after the last battle, in stage order.
int32_t Hell_Unlocked(int32_t out[HELL_STAGE_COUNT]);
// 1 when every portrait gauge is full.
int32_t Hell_Gauges_Full();

int32_t Hell_Guest_Claim(int32_t type);
int32_t Hell_Guest_Release(int32_t type);

// What the modifiers need to know of a task.
enum HellSubject : int32_t {
  HELL_SUBJECT_NONE = 0,  // neither a mecha nor a bullet
  HELL_SUBJECT_MEKA = 1,
  HELL_SUBJECT_TAMA = 2,
};
struct HellTaskClass {
  int32_t subject;       // a HellSubject
  int32_t kind_or_team;  // the mecha's kind, or the bullet's team
};

// The modifier rules over a classified task, for the battle kind given.
int32_t Hell_Apply_Motion(uint8_t battle_kind, HellTaskClass task, int32_t slot,
                          const int32_t factors[4], int32_t value);
int32_t Hell_Apply_Heat(uint8_t battle_kind, HellTaskClass task, int32_t divisor, int32_t amount);
int32_t Hell_Apply_Force(uint8_t battle_kind, HellTaskClass task, int32_t factor, int32_t amount);

// Hooks of the battle rules; they leave the value unchanged outside the
// challenge mode's battles.
void Hell_Mod_Speed(TaskRecord* task, int32_t slot, int32_t* value);
void Hell_Mod_Vertical(TaskRecord* task, int32_t slot, int32_t* value);
void Hell_Mod_Heat(TaskRecord* task, int32_t* amount);
void Hell_Mod_Force(TaskRecord* task, int32_t* amount);
