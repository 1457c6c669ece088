// The endless wave mode (main mode 7): waves of enemies bought from a budget
// that grows with every wave, a map change every third wave, the resume file
// after each won wave, and the playback of kept replays from any wave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/progress.h"

struct TaskRecord;

// Result of a mode step that hands the frame back to the adventure.
enum : int32_t { MODE_STEP_BACK_TO_ADVENTURE = 2 };

enum : int32_t {
  WAVE_KIND_COUNT = 74,
  WAVE_MAP_COUNT = 107,
  WAVE_ENEMY_SLOTS = 5,
  // The highest wave a resume file or a replay can start from: the replay
  // record keeps the player's state of waves 0-998.
  WAVE_LAST = 998,
};

enum WaveStartKind : int32_t { WAVE_NEW = 0, WAVE_RESUME = 1, WAVE_REPLAY = 2 };

enum WaveModeState : int32_t {
  WAVE_ST_START = 0,
  WAVE_ST_QUIT = 1,
  WAVE_ST_SETUP = 2,
  WAVE_ST_INTRO = 3,
  WAVE_ST_BATTLE = 4,
  WAVE_ST_SKILLUP = 5,
  WAVE_ST_NEXT = 6,
  WAVE_ST_ABORT = 7,
};

struct WaveCtrlRecord {
  int8_t state;       // a WaveModeState
  int8_t start_kind;  // a WaveStartKind
  int32_t setups;     // waves set up since the mode was entered; 0: no player yet
  int32_t wave;       // counted from 0; the banner shows wave + 1
  int32_t run_slot;   // resume and running replay number, or the kept replay's
  int32_t replay_start_wave;
  int32_t kinds[WAVE_KIND_COUNT];         // mecha type of each kind row
  int32_t chosen_rows[WAVE_ENEMY_SLOTS];  // kind row per enemy slot, -1 empty
  int8_t enemy_limit;                     // 1-5
  int8_t enemies_chosen;
  int8_t map_index;           // into WaveMapList
  int8_t previous_map_index;  // the map loaded, -1 none
};

// The wave record; also the tail of the resume file.
struct WaveStateRecord {
  int32_t wave;
  int32_t hp;  // within the current bar, 0-2080
  int32_t bars;
  int32_t force;  // 0-10000
  WazaProgress techniques[WAZA_LOADOUT_SLOTS];
};
static_assert(sizeof(WaveStateRecord) == 328);

struct WavePoolRecord {
  int32_t rows;  // the pool covers kind rows 0..rows-1
  int32_t refills;
  int32_t used[WAVE_KIND_COUNT];  // 1: blocked or bought in this cycle
};

extern WaveCtrlRecord WaveCtrl;
extern WaveStateRecord WaveState;
extern WavePoolRecord WavePool[WAVE_ENEMY_SLOTS];
extern int32_t WaveBudget;
extern int32_t WaveMapChanged;  // 1: the wave just made is the last on its map

extern const int32_t WaveKindList[WAVE_KIND_COUNT];
extern const char* const WaveMapList[WAVE_MAP_COUNT];
struct WaveOffset {
  int32_t dx, dy;
};
// [enemies chosen - 1][enemy slot]
extern const WaveOffset WaveFormation[WAVE_ENEMY_SLOTS][WAVE_ENEMY_SLOTS];
extern const int32_t WaveMusicBounds[8];

// What the mode needs of the game above it: the frame's tasks, and the
// summaries that show the resumable wave. Unset entries do nothing.
struct WaveHookTable {
  void (*frame_tasks)();
  // The player's mecha was destroyed: the run cannot be resumed.
  void (*run_lost)(int32_t run_slot);
};
extern WaveHookTable WaveHooks;

int32_t Wave_Step();
void Wave_Set_StartKind(int32_t start_kind);
void Wave_Set_Slot(int32_t slot);
// Kept within 0..999: playback reads the player's state of the wave before.
int32_t Wave_Set_StartWave(int32_t wave);
// The wave number of the control record: the waves completed in the run.
int32_t Wave_Get_Number();
void Wave_Reopen_Delete(int32_t slot);
void Wave_Replay_Finish();
// The battle rules' call when the player's mecha is destroyed in a wave.
void Wave_Player_Destroyed();

// The seed of the run's waves back to 0.
void Wave_Seed_Clear();

// Purchase state, public for the tests and the benchmark.
void Wave_Pool_Reset();
void Wave_Make();
int32_t Wave_Try_Pick(int32_t slot, int32_t row, int32_t* budget);
void Wave_Pick(int32_t slot, int32_t row, int32_t* budget);
void Wave_Pool_Reblock(int32_t slot);
void Wave_Skip_To(int32_t n);
// The enemy cost of a kind row (its mecha type's strength).
int32_t Wave_Cost(int32_t row);
// The music track of a wave set-up, or -1 to keep what is playing.
int32_t Wave_Music(int32_t wave, int32_t map_changed, int32_t first_enemy_type);
// 1 when a key other than the Kanji key is down or a mouse button is in use.
int32_t Wave_Abort_Input(const uint8_t keyboard[256], uint32_t mouse_buttons);

// "Save\Reopen%02d.dat": the first progress block, then the wave record;
// 10,876 bytes. The game writes the block's stale address as 0.
enum : size_t { WAVE_REOPEN_SIZE = PLAYER_PROGRESS_SIZE + sizeof(WaveStateRecord) };
std::string Wave_Reopen_Path(int32_t slot);
bool Wave_Reopen_Encode(const PlayerProgress& progress, const WaveStateRecord& state,
                        uint8_t out[WAVE_REOPEN_SIZE]);
// False (both outputs untouched) unless the bytes are one whole resume
// file whose wave, loadout index, levels, cost reductions and technique ids
// are in range.
bool Wave_Reopen_Decode(const uint8_t* bytes, size_t size, PlayerProgress* progress,
                        WaveStateRecord* state);
int32_t Wave_Reopen_Write(TaskRecord* player);
// 1 when the resume file of run slot `slot` is there and would be read;
// a damaged one is not offered.
int32_t Wave_Reopen_Check(int32_t slot);
int32_t Wave_Reopen_Read(int32_t slot);
// 1, or 0 when a resume file could not be read (a new run starts); with
// WAVE_RUN_REFUSED a resume or replay whose replay file cannot be loaded is
// refused (a box says which file) and the mode ends.
enum : int32_t { WAVE_RUN_REFUSED = -1 };
int32_t Wave_Run_Start();
