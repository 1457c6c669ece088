// The battle side of the scenario script: battle kinds, the clock, waits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/meka.h"

// The battle events the script arms; the first that fires ends the fight.
struct BattleEvent {
  uint8_t armed;
  int8_t kind;  // BattleEventKind, -1 free
  uint8_t spare2[2];
  int32_t value;
  int32_t value2;
};
static_assert(sizeof(BattleEvent) == 12);

enum BattleEventKind : int8_t {
  BEVENT_TIME = 0,
  BEVENT_HP = 1,
  BEVENT_KO = 2,
  BEVENT_DOWN = 3,
  BEVENT_DESTROY = 4,
};

enum BattleWaitKind : int8_t {
  BWAIT_NONE = 0,
  BWAIT_MOVES = 1,
  BWAIT_LAND = 2,
  BWAIT_ZOOM = 3,
  BWAIT_CAMERA = 4,
  BWAIT_ANIOBJ = 5,
  BWAIT_OPEN = 6,
  BWAIT_WAZA = 7,
};

constexpr int32_t BATTLE_EVENTS = 8;
constexpr int32_t MEKA_LOAD_WEAPONS = 128;

// What the script loaded of a story type: the type, its voice selector and
// the weapons in load order (-999 empty).
struct MekaLoadEntry {
  int32_t loaded;
  int32_t voice_selector;
  int32_t weapons[MEKA_LOAD_WEAPONS];
};
static_assert(sizeof(MekaLoadEntry) == 520);

// Everything the script has set up of a battle, copied whole into the
// battle snapshot of a save (the offsets are the snapshot's).
struct BattleScriptState {
  uint8_t active;
  int8_t wait_kind;  // BattleWaitKind
  uint8_t spare2[2];
  int32_t wait_arg1;
  int32_t wait_arg2;
  uint8_t unused12[28];
  uint8_t team_counts[4];
  int32_t running_queues;
  int8_t fired_slot;  // -1 none
  uint8_t spare49[3];
  BattleEvent events[BATTLE_EVENTS];
  MekaLoadEntry load_table[MEKA_STORY_TYPES];
};
static_assert(sizeof(BattleScriptState) == 39148);
static_assert(offsetof(BattleScriptState, team_counts) == 40);
static_assert(offsetof(BattleScriptState, events) == 52);
static_assert(offsetof(BattleScriptState, load_table) == 148);

enum BattleKindValue : uint8_t {
  BKIND_STORY = 0,
  BKIND_SCRIPT = 1,
  BKIND_STAGE = 2,
  BKIND_PRACTICE = 3,
  BKIND_WAVE = 5,
  BKIND_REPLAY = 6,
  BKIND_HELL = 7,
};

extern uint8_t BattleKind;
// 1 in the kinds that the script or a menu stages (every kind but story,
// wave, replay and challenge).
extern uint8_t BattleStaged;
// Frames until the fight ends, 0 none pending.
extern int8_t BattleEndCount;
// Frames of the current fight, and summed over fights until the script
// zeroes them.
extern int32_t BattleFrameCount;
extern int32_t BattleTotalFrames;
extern BattleScriptState BattleScript;

// What the battle script asks of the adventure and the modes above it; the
// game fills these at start-up. Without them the script is never parked,
// the difficulty and the chapter are 0, the wave mode is not told its start
// and no guest model can be claimed.
struct BattleScriptHookTable {
  void (*set_wait_kind)(int32_t kind);
  int32_t (*difficulty)();
  int32_t (*chapter)();
  void (*wave_start_kind)(int32_t kind);
  // 1 when the guest model was free (claim) or claimed (release).
  int32_t (*guest_claim)(int32_t type);
  int32_t (*guest_release)(int32_t type);
};
extern BattleScriptHookTable BattleScriptHooks;

void Battle_Kind_Set(int32_t kind);
// 1 in a battle that the script stages (BKIND_SCRIPT).
int32_t Battle_Kind_Is_Script();
void Battle_World_Init();
void Battle_World_Release();
void Battle_Fight_Init();
void Battle_Fight_Release();
void Battle_Stat_Reset();
void Battle_Script_Hold();
void Battle_Script_Suspend();
// Marks the model of the mecha identified unless its identity is hidden.
void Battle_Enemy_Identify(TaskRecord* mecha);
// 1 when an armed event of the kind holds (raised when `raise` is set), 0
// when none does or the fight is no story fight, -1 once an event has
// fired or the player's mecha is gone or knocked out.
int32_t Battle_Event_Check(int32_t kind, int32_t argument, int32_t raise);
void Battle_Event_Raise(int32_t slot, int32_t frames);
// 1 when no wall cell (attribute bit 0) lies on the line from the mecha to
// the target position its technique state keeps; stepped at most once a
// frame (the state caches it until the frame gate clears it).
int32_t MEKA_Target_In_Sight(TaskRecord* mecha);

void Battle_Reset();
void Battle_End();
// 1 when the fight has ended this frame.
int32_t Battle_Clock();
void Battle_Stop();
void Battle_Wait_Poll();
void Battle_Script_Resume();

// The battle snapshot that a save slot carries: the running fight's mecha,
// map, camera, spawner and emitters.
constexpr int32_t BATTLE_SNAPSHOT_SIZE = 48844;
// Fills the live snapshot from the running battle.
void Battle_Save();
// Rebuilds the battle stage from the live snapshot.
void Battle_Load();
// The live snapshot in its save layout (BATTLE_SNAPSHOT_SIZE bytes), and
// back. False when there is no snapshot to give or take.
bool Battle_Snapshot_Encode(uint8_t* out);
bool Battle_Snapshot_Decode(const uint8_t* bytes, size_t size);

// The battle side of the scenario script's commands: life cycle, mode
// switches, effects, time, kills, waits and events. Results go back to the
// script; Battle_Event_Get answers -1 without a fired event and
// Battle_Rest_Time -999 without a time event.
int32_t Battle_Begin();
int32_t Battle_Set_Active(int32_t flag);
int32_t Battle_Start();
int32_t Battle_Get_Difficulty();
int32_t Battle_Enemy_Reveal(int32_t type);
int32_t Battle_Goto_Prepare();
int32_t Battle_Goto_SkillUp();
int32_t Battle_Goto_Wave(int32_t start_kind);
int32_t Battle_Eft_Create(int32_t effect, int32_t x, int32_t y, int32_t z);
int32_t Battle_Eft_Emit_Start(int32_t slot, int32_t effect, int32_t count, int32_t interval);
int32_t Battle_Eft_Emit_Stop(int32_t slot);
int32_t Battle_Eft_Emit_Pos(int32_t slot, int32_t x, int32_t y, int32_t z);
int32_t Battle_Eft_Emit_Attach(int32_t slot, int32_t meka);
int32_t Battle_Eft_Emit_Spread(int32_t slot, int32_t spread);
int32_t Battle_Time_Reset();
int32_t Battle_Get_Time(int32_t flag);
int32_t Battle_Get_Kills();
int32_t Battle_Item_Develop(int32_t item);
int32_t Battle_Wait_Moves();
// 1 when no scripted move queue is running, else 0; reads only.
int32_t Battle_Wait_Moves_Done();
int32_t Battle_Wait_Land(int32_t meka);
int32_t Battle_Wait_Zoom(int32_t zoom);
int32_t Battle_Wait_Camera();
int32_t Battle_Wait_Anime(int32_t object);
int32_t Battle_Wait_Open(int32_t before, int32_t after);
int32_t Battle_Wait_Waza(int32_t meka);
int32_t Battle_Event_Clear();
int32_t Battle_Event_Set(int32_t slot, int32_t kind, int32_t value, int32_t value2);
int32_t Battle_Event_Get();
int32_t Battle_Rest_Time(int32_t flag);

// Super techniques running; the clock, the actors and the map stand still
// while it is above 0.
extern int8_t SuperWazaCount;
int32_t Battle_Super_Count();
