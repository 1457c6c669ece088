/*
 * Runs an endless series of fights as a state machine: Wave_Step carries a run through start,
 * setup, intro, fight, skill-up and next wave until a quit state hands back to the adventure. Each
 * setup buys its enemies from per-slot pools with a growing budget, and the purchase uses no
 * random numbers, so Wave_Skip_To can rebuild the pools, budget and map of a later wave by buying
 * all the earlier ones again. WaveCtrl holds the run's position and choices, WaveState what is
 * carried into the resume file. Wave_Run_Start must reset the pools before it skips, and EndMode
 * must put the story's progress back.
 */
#include "battle_modes/wave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/records/game_context.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/run/music.h"
#include "battle/bat_voice.h"
#include "battle/battle_script.h"
#include "battle/data_file.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/meka_control.h"
#include "battle/mscr.h"
#include "battle/replay.h"
#include "battle_modes/skill_up.h"
#include "battle_modes/skill_up_screen.h"
#include "battle_modes/wave_layout.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/message_box.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/field_io.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/cursor.h"
#include "stage/draw.h"
#include "stage/map.h"
#include "stage/se.h"
#include "stage/task.h"

WaveCtrlRecord WaveCtrl = {};
// What a resume needs besides the progress block: the wave, the player's bars and force, and the
// loadout's technique records. SkillUpWaveCaps points into it for the length of a run.
WaveStateRecord WaveState = {};
WavePoolRecord WavePool[WAVE_ENEMY_SLOTS] = {};
// What the next Wave_Make may spend: 60 at a run's start and 6 more after each wave, so wave 10
// has 120.
int32_t WaveBudget = 0;
// Set by Wave_Make on the last wave before a new map, and read by Wave_Setup to choose the music.
int32_t WaveMapChanged = 0;
WaveHookTable WaveHooks = {};

// The order matters: a row's place decides when its kind can appear. The pools begin with the
// first 22 rows, and slot 0 takes in the rows after them one at a time from wave 14 on. Rows, not
// kinds, are what the pools and chosen_rows store.
const int32_t WaveKindList[WAVE_KIND_COUNT] = {
    59, 51, 52, 49, 55, 50, 65, 54, 53, 56, 10, 58, 11, 61, 12, 14, 13, 15, 57,
    64, 16, 17, 46, 19, 18, 60, 20, 22, 41, 21, 40, 39, 23, 38, 62, 1,  24, 4,
    67, 5,  25, 63, 26, 66, 6,  27, 28, 29, 2,  42, 31, 30, 7,  43, 32, 45, 33,
    8,  44, 47, 34, 36, 48, 35, 68, 9,  69, 3,  37, 70, 71, 72, 73, 74,
};

const char* const WaveMapList[WAVE_MAP_COUNT] = {
    "00_00_00", "01_02_23", "12_01_02", "00_01_02", "07_00_00", "14_00_01", "05_01_01", "06_00_01",
    "01_00_00", "02_01_12", "03_00_00", "01_03_00", "13_00_02", "05_01_00", "11_00_00", "02_01_01",
    "06_00_00", "04_02_00", "04_00_08", "12_00_00", "13_01_02", "02_01_08", "03_00_06", "06_00_02",
    "14_00_00", "01_02_06", "00_03_00", "13_01_00", "03_00_02", "05_01_03", "12_01_00", "06_00_05",
    "04_00_09", "02_01_06", "00_02_00", "01_02_09", "04_01_00", "03_00_05", "13_01_04", "08_00_00",
    "04_00_10", "05_01_07", "06_01_00", "06_02_00", "05_03_00", "05_01_02", "02_00_01", "05_02_00",
    "15_00_00", "02_02_00", "04_00_06", "16_00_00", "10_00_00", "12_01_03", "09_01_00", "09_00_00",
    "01_01_00", "01_02_02", "02_01_00", "05_00_00", "01_02_03", "02_01_02", "06_00_04", "01_02_04",
    "02_01_03", "05_01_04", "01_02_05", "02_01_04", "05_01_06", "03_00_01", "01_02_07", "02_01_05",
    "13_00_00", "01_02_08", "02_01_07", "01_02_10", "02_01_09", "13_00_01", "01_02_11", "04_00_00",
    "02_01_11", "04_00_01", "01_02_12", "04_00_02", "13_01_01", "02_01_13", "04_00_03", "01_02_13",
    "04_00_04", "00_01_01", "01_02_14", "04_00_05", "06_00_03", "01_02_15", "04_00_07", "01_02_16",
    "04_00_11", "01_02_17", "05_01_05", "04_00_12", "13_01_03", "01_02_18", "04_00_13", "01_02_19",
    "04_00_14", "01_02_20", "04_03_00",
};

// Indexed by enemy count less one, then by slot. Three enemies use the third line: one straight
// ahead of the player and one 100 to either side in y.
const WaveOffset WaveFormation[WAVE_ENEMY_SLOTS][WAVE_ENEMY_SLOTS] = {
    {{0, 0}},
    {{0, -50}, {0, 50}},
    {{0, 0}, {0, -100}, {0, 100}},
    {{0, -50}, {0, 50}, {100, -50}, {100, 50}},
    {{0, -50}, {0, 50}, {100, 0}, {100, -100}, {100, 100}},
};

// The last position in the 172-wave music cycle that each of the first eight tracks covers; the
// ninth track takes what lies above 168.
const int32_t WaveMusicBounds[8] = {15, 39, 54, 81, 105, 126, 153, 168};

namespace {

// The run's seed, kept in the replay's start_time as well, so that a resume or a playback draws
// the same random numbers as the recorded run.
uint32_t WaveSeed = 0;

constexpr int32_t kWaveMusicTracks[9] = {20, 10, 22, 12, 11, 24, 23, 18, 28};
// The waves at which the enemy limit rises and the pool of slot 1-4 opens.
constexpr int32_t kPoolOpenWaves[4] = {12, 29, 79, 119};
// Wave_Player_Create passes this for the player too, so a change here does not touch the enemies
// alone.
constexpr int32_t kEnemyLevel = 3;
constexpr int32_t kCpuKind = 4;
constexpr int32_t kIntroFrames = 50;
constexpr int32_t kSoundEffects = 182;
constexpr int32_t kMaxCostReduction = 130;
constexpr int32_t kMaxLevel = 2;

// The player's progress as it was before the run: a run plays with its own
// technique levels (every technique starts at level 0, and playback puts a
// replay's levels in), and the story's progress is put back when the mode
// ends, so that no later save writes the run's levels into the player's
// save.
PlayerProgress g_story_progress;
// Guards the copy above: while it is set, Wave_Run_Start must not take another copy, since the
// live block may already hold a run's levels.
bool g_story_progress_kept = false;

PlayerProgress* Player0Progress() {
  return PlayerProgressBlock(0);
}

bool IsPlayback() {
  return WaveCtrl.start_kind == WAVE_REPLAY;
}

// Only run slots 1-100 name files (a save slot + 1, or a kept replay).
bool RunSlotOk(int32_t slot) {
  return slot >= 1 && slot <= 100;
}

void RunFrameTasksHook() {
  if (WaveHooks.frame_tasks) WaveHooks.frame_tasks();
}

void StopAllSounds() {
  for (int32_t n = 0; n < kSoundEffects; ++n) SE_Stop(n, 2);
}

// Unfilled enemy slots hold row -1, so this test comes before a row is used to index the kinds.
bool RowInPlay(int32_t row) {
  return row >= 0 && row < WAVE_KIND_COUNT;
}

bool Contains(const int32_t rows[WAVE_ENEMY_SLOTS], int32_t row) {
  return std::find(rows, rows + WAVE_ENEMY_SLOTS, row) != rows + WAVE_ENEMY_SLOTS;
}

// Clears a technique's progress as a new run does; its status stays.
void ClearTechnique(WazaProgress* w) {
  w->level = 0;
  w->use_count = w->use_points = w->exp = w->exp_at_fight_start = 0;
  w->cost_reduction = 0;
}

// Without battle data for the player no technique is cleared, but the statistics still are. The
// count is held to the progress records, so a longer technique list cannot write past them.
void ClearRunProgress(PlayerProgress* block) {
  const MekaBattleData* data = MEKA_Battle_Data(0);
  const int32_t count =
      data ? std::min(static_cast<int32_t>(data->waza.size()), WAZA_PROGRESS_RECORDS) : 0;
  for (int32_t t = 0; t < count; ++t) ClearTechnique(&block->waza[t]);
  // The battle statistics: everything from the best chain to the spare tail.
  block->best_chain_hits = block->best_chain_damage = 0;
  std::memset(block->waza_uses, 0, sizeof block->waza_uses);
  block->ground_starts = block->air_starts = block->near_starts = block->far_starts = 0;
  block->strike_starts = block->shot_starts = block->damage_taken = 0;
  block->knockouts = block->knockouts_at_fight_start = block->finishing_blows = 0;
}

// Copies the loadout's records into WaveState, with a blank record for a slot that has no progress
// entry.
void SnapshotLoadout(PlayerProgress* block) {
  const WazaLoadout* loadout = CurrentLoadout(block);
  for (int32_t i = 0; i < WAZA_LOADOUT_SLOTS; ++i) {
    const WazaProgress* w = WazaProgressAt(block, loadout->slots[i]);
    WaveState.techniques[i] = w ? *w : WazaProgress{};
  }
}

void StartFull(MekaActor* player) {
  if (!player) return;
  player->bar_remainder = MEKA_BAR_HP;
  player->bars = player->max_bars;
}

// Playback: the replay's loadout, and from a later wave the player's state
// and technique levels at the end of the wave before.
void ApplyReplayStart(PlayerProgress* block, MekaActor* player) {
  std::memcpy(WaveState.techniques, Replay->technique_block, sizeof WaveState.techniques);
  WazaLoadout* loadout = CurrentLoadout(block);
  // To begin at wave s the player needs the state stored for the wave before: a start at wave 5
  // reads waves[4]. Wave 0 has no wave before it and starts full and cleared.
  const int32_t s = WaveCtrl.replay_start_wave;
  if (s <= 0) {
    StartFull(player);
    ClearRunProgress(block);
    for (int32_t i = 0; i < WAZA_LOADOUT_SLOTS; ++i) loadout->slots[i] = Replay->techniques[i];
    return;
  }
  const ReplayWave& rec = Replay->waves[s - 1];
  if (player) {
    // The replay's numbers are wider than the actor's fields and come from a file, so they are
    // clamped before the narrowing casts.
    player->bar_remainder = static_cast<int16_t>(std::clamp(rec.bar_remainder, 0, MEKA_BAR_HP));
    player->bars = static_cast<int16_t>(std::clamp(rec.bars, 0, int32_t{player->max_bars}));
    player->force = static_cast<int16_t>(std::clamp(rec.force, 0, 10000));
  }
  for (int32_t i = 0; i < WAZA_LOADOUT_SLOTS; ++i) {
    loadout->slots[i] = Replay->techniques[i];
    WazaProgress* w = WazaProgressAt(block, Replay->techniques[i]);
    if (!w) continue;
    // The level picks the technique's resources by index: a damaged file
    // must not reach past the three levels.
    w->cost_reduction =
        static_cast<int16_t>(std::clamp(rec.techniques[i][0], 0, kMaxCostReduction));
    w->level = static_cast<int8_t>(std::clamp(rec.techniques[i][1], 0, kMaxLevel));
    // Both experience fields get the same value, so the fight begins with no gain counted yet.
    w->exp = w->exp_at_fight_start = rec.techniques[i][2];
  }
}

// Called for the first setup of a run only; later waves keep the same actor and just move it,
// which is how damage carries over from wave to wave.
void Wave_Player_Create(int32_t x, int32_t y, int32_t z) {
  mSCR_Chr_Set(0, 0, 0, kEnemyLevel, 0, x, y, z);
  PlayerProgress* block = Player0Progress();
  MekaActor* player = MEKA_Live_Actor(0);
  switch (WaveCtrl.start_kind) {
    case WAVE_NEW:
      // The snapshot has to come before the clear. The other way round, WaveState would hold level
      // 0 for the whole loadout instead of the levels the player brought in.
      SnapshotLoadout(block);
      StartFull(player);
      ClearRunProgress(block);
      break;
    case WAVE_RESUME:
      if (player) {
        player->bars = static_cast<int16_t>(std::clamp(WaveState.bars, 0, 32767));
        player->bar_remainder = static_cast<int16_t>(std::clamp(WaveState.hp, 0, MEKA_BAR_HP));
        player->force = static_cast<int16_t>(std::clamp(WaveState.force, 0, 10000));
      }
      // The saved state is used up, so from here the run goes on as an ordinary recorded one.
      WaveCtrl.start_kind = WAVE_NEW;
      break;
    case WAVE_REPLAY:
      ApplyReplayStart(block, player);
      break;
    default:
      break;
  }
  mSCR_Wpn_Load(0, -3);
}

// Chooses the wave's enemies, swaps the loaded kinds and places the actors. Kinds present in both
// waves stay loaded: going from rows 4, 7, 7 to 7, 9, 9 deletes row 4, loads row 9 once and leaves
// row 7 alone.
void Wave_Enemy_Place(int32_t px, int32_t py) {
  int32_t previous[WAVE_ENEMY_SLOTS];
  for (int32_t k = 0; k < WAVE_ENEMY_SLOTS; ++k) {
    // Wave_Make overwrites chosen_rows, so the old rows are copied first. Before the first setup
    // they may be left over from Wave_Skip_To, whose enemies were never loaded, and must not be
    // deleted.
    previous[k] = WaveCtrl.setups > 0 ? WaveCtrl.chosen_rows[k] : -1;
  }
  Wave_Make();
  const int32_t* chosen = WaveCtrl.chosen_rows;
  for (int32_t k = 0; k < WAVE_ENEMY_SLOTS; ++k) {
    const int32_t row = previous[k];
    // The search through the earlier entries lets a row through at its first place only, so a kind
    // used by two enemies is deleted once.
    if (RowInPlay(row) && std::find(previous, previous + k, row) == previous + k &&
        !Contains(chosen, row)) {
      mSCR_Meka_Del(WaveCtrl.kinds[row], -1);
    }
  }
  for (int32_t k = 0; k < WAVE_ENEMY_SLOTS; ++k) {
    const int32_t row = chosen[k];
    if (RowInPlay(row) && std::find(chosen, chosen + k, row) == chosen + k &&
        !Contains(previous, row)) {
      mSCR_Meka_Load(WaveCtrl.kinds[row], -1, 1);
    }
  }
  // The lower bound of 1 keeps the formation index valid even if no enemy was chosen.
  const int32_t count = std::clamp(int32_t{WaveCtrl.enemies_chosen}, 1, int32_t{WAVE_ENEMY_SLOTS});
  for (int32_t k = 0; k < WAVE_ENEMY_SLOTS; ++k) {
    const int32_t row = chosen[k];
    if (!RowInPlay(row)) continue;
    const WaveOffset o = WaveFormation[count - 1][k];
    // Slot 0 is the player, so enemy k goes into slot k + 1. The 15 added here and the 15 taken
    // off the player's x leave a gap of 30 plus the formation's offset.
    mSCR_Chr_Set(1, k + 1, WaveCtrl.kinds[row], kEnemyLevel, kCpuKind, px + o.dx + 15, py + o.dy,
                 600);
    // The pad may not move the player before the fight begins.
    TASK_Func_Change(MekaSlots[0], 1, 6);
  }
}

// The map is loaded before Wave_Enemy_Place runs Wave_Make, so a map index raised during one
// wave's setup takes effect at the next. Waves 0 to 2 share map 0, wave 2 raises the index, and
// wave 3 loads map 1.
bool Wave_Setup() {
  Battle_Stat_Reset();
  if (WaveCtrl.map_index != WaveCtrl.previous_map_index) {
    if (WaveCtrl.previous_map_index >= 0) Map_Del();
    // Cleared before the load, so that a Map_Set that fails does not leave the deleted map noted
    // as the current one.
    WaveCtrl.previous_map_index = -1;
    if (!Map_Set(WaveMapList[WaveCtrl.map_index], 0)) return false;
    WaveCtrl.previous_map_index = WaveCtrl.map_index;
  }
  const int32_t px = BattleMap.spawn_points[0].x, py = BattleMap.spawn_points[0].y;
  if (WaveCtrl.setups == 0) {
    Wave_Player_Create(px - 15, py, 600);
  } else {
    mSCR_Chr_Pos_Set(0, px - 15, py, 600);
  }
  Wave_Enemy_Place(px, py);
  mSCR_Player_Entry();
  for (int32_t slot = 1; slot <= WaveCtrl.enemies_chosen; ++slot) {
    mSCR_Chr_Show(slot, 0);
    MEKA_Motion_Change(MekaSlots[slot], 8);
    mSCR_Chr_Speed_Set(slot, 8, 48);
    mSCR_Chr_Dir_Set(slot, 270);
    mSCR_Chr_Face_Set(slot, 2);
    // This draw comes from the generator that St_Setup seeds for the wave. Adding or dropping a
    // draw would shift the numbers that follow and part a playback from its recording.
    mSCR_Chr_Vspeed_Set(slot, 3, GameRand() % 32 - 64);
    mSCR_Chr_Target_Set(slot, 0);
  }
  Map_Zoom_Set(512, 256, 6, 16);
  Map_Scroll_Search(0, 1, 160);
  Map_Scroll_Set(-999, -999);
  // The scroll speed that the last fight's start left to ramp up on a map
  // kept from the wave before starts over, as on a map loaded afresh: a
  // playback from this wave then opens with the camera of the run.
  Map_Scroll_Speed(16, 32, 2);
  const int32_t first = WaveCtrl.chosen_rows[0];
  const int32_t track =
      Wave_Music(WaveCtrl.wave, WaveMapChanged, RowInPlay(first) ? WaveCtrl.kinds[first] : -1);
  // A negative track means the wave asks for no music of its own, and no new track is started.
  if (track >= 0) PlayBgm(track, 0);
  ++WaveCtrl.setups;
  if (gGameContext) gGameContext->fill_mode = 0;
  return true;
}

// The number goes up first, so the resume file names the wave to be fought next and not the one
// just won.
void Wave_Next() {
  ++WaveCtrl.wave;
  if (IsPlayback()) {
    Replay_Wave_Seek(WaveCtrl.wave);
    return;
  }
  // The resume file is written ahead of the replay; both take the player's state from slot 0,
  // before the next setup changes it.
  Wave_Reopen_Write(MekaSlots[0]);
  Wave_Replay_Finish();
}

void EndMode() {
  Replay_Set_Mode(REPLAY_OFF);
  SkillUpWaveCaps = nullptr;
  if (g_story_progress_kept) {
    *Player0Progress() = g_story_progress;
    g_story_progress_kept = false;
  }
}

// Per frame; in the fight the pad word comes from the devices (and is
// recorded) or from the replay.
int32_t Wave_Frame() {
  ReadMouse();
  GetMouseState(&MouseX, &MouseY, &MouseButtonState);
  if (WaveCtrl.state == WAVE_ST_BATTLE) {
    if (IsPlayback()) {
      TaskRecord* player = MekaSlots[0];
      if (player && player->live) Replay_Play();
    } else {
      UpdateVirtualPad(&GamePad, 1, kPadReadDevices);
      Replay_Rec();
    }
  }
  AdvFrameUpdate();
  RunFrameTasksHook();
  return 1;
}

// The St_ functions return 1 to have Wave_Step go straight on to the new state, and 0 to end the
// frame. A resume that fell back to a new run still goes on to setup.
int32_t St_Start() {
  WaveCtrl.state = Wave_Run_Start() == WAVE_RUN_REFUSED ? WAVE_ST_QUIT : WAVE_ST_SETUP;
  return 1;
}

// Also reached after a refused start, which has already begun the battle and kept the story's
// progress, so both are undone here.
int32_t St_Quit() {
  Battle_End();
  StopBgm();
  EndMode();
  WaveCtrl.state = WAVE_ST_START;
  return MODE_STEP_BACK_TO_ADVENTURE;
}

int32_t St_Setup() {
  // Seeding with the run's seed plus the wave number makes a wave's random numbers independent of
  // how long the earlier fights ran, so a resume or a playback can start at any wave.
  GameSrand(WaveSeed + static_cast<uint32_t>(WaveCtrl.wave));
  if (!Wave_Setup()) {
    // No map, no fight: the run ends as a lost one would, its resume file
    // kept, since the fault is the data's and not the player's.
    WaveCtrl.state = WAVE_ST_QUIT;
    return 1;
  }
  BattleEndCount = kIntroFrames;
  HUD_Stage_Create(WaveCtrl.wave + 1);
  WaveCtrl.state = WAVE_ST_INTRO;
  return 1;
}

// Plays 50 frames, with the count going from 50 down to 1. The voices come at 45, the opening
// banner at 30, and the frame that brings the count to 0 sets up the fight.
int32_t St_Intro() {
  Wave_Frame();
  if (BattleEndCount == 45) {
    for (TaskRecord* mecha : MekaSlots) {
      if (mecha && mecha->live) BatVoice_Play(mecha, 7, -1);
    }
  }
  if (BattleEndCount == 30) HUD_OpenCombat_Create(30);
  --BattleEndCount;
  if (BattleEndCount > 0) return 0;
  // The pad is set up anew just before the fight state, the first in which Wave_Frame reads or
  // records it.
  InitVirtualPad(&GamePad, gSystemData.key_map, gSystemData.pad_map);
  BattleFrameCount = 0;
  mSCR_Chr_Ctrl_On();
  HUD_Init(1, 0, 1, 1);
  if (IsPlayback()) Battle_Kind_Set(BKIND_REPLAY);
  Map_Scroll_Search(0, 1, 80);
  Map_Scroll_Speed(16, 32, 2);
  WaveCtrl.state = WAVE_ST_BATTLE;
  return 0;
}

// Abort input is looked at in playback only; in a played run the same keys belong to the player.
// While Battle_Clock returns 0 the fight goes on.
int32_t St_Battle() {
  Wave_Frame();
  if (IsPlayback() && Wave_Abort_Input(KeyboardState, MouseButtonState)) {
    WaveCtrl.state = WAVE_ST_ABORT;
    return 1;
  }
  if (!Battle_Clock()) return 0;
  mSCR_Chr_Ctrl_Off();
  StopAllSounds();
  // The picture is captured before the fight is released, while its actors are still there to be
  // seen.
  DRAW_Capture(10);
  Battle_Fight_Release();
  // An empty player slot means the player was destroyed, so the run ends without the skill-up
  // step.
  WaveCtrl.state = MekaSlots[0] ? WAVE_ST_SKILLUP : WAVE_ST_QUIT;
  return 1;
}

int32_t St_SkillUp() {
  SetMainMode(MAIN_MODE_SKILL_UP);
  // The next state is set before the mode hands over, so the first Wave_Step after the skill-up
  // screen goes on with St_Next.
  WaveCtrl.state = WAVE_ST_NEXT;
  return 0;
}

int32_t St_Next() {
  // Wave_Next runs even when the player quits, so the wave just won is saved and the run can be
  // resumed after it.
  const bool ended = SkillUpWaveQuit != 0;
  Wave_Next();
  WaveCtrl.state = ended ? WAVE_ST_QUIT : WAVE_ST_SETUP;
  return 0;
}

int32_t St_Abort() {
  mSCR_Chr_Ctrl_Off();
  StopAllSounds();
  Battle_Fight_Release();
  WaveCtrl.state = WAVE_ST_QUIT;
  return 0;
}

template <typename T>
bool InRange(T v, int32_t lo, int32_t hi) {
  return v >= lo && v <= hi;
}

bool TechniqueOk(const WazaProgress& w) {
  return InRange(w.level, 0, kMaxLevel) && InRange(w.cost_reduction, 0, kMaxCostReduction);
}

}  // namespace

// ---------------------------------------------------------------------------
// Purchase

int32_t Wave_Cost(int32_t row) {
  if (!RowInPlay(row)) return 0;
  const int32_t type = WaveCtrl.kinds[row];
  return type >= 0 && type < MEKA_TYPE_COUNT ? MekaTypeTable[type].strength : 0;
}

void Wave_Seed_Clear() {
  WaveSeed = 0;
}

// Slot 0 starts with its first ten rows marked as used, so the first wave takes row 10. The marks
// go when the pool is used up and refilled.
void Wave_Pool_Reset() {
  WaveBudget = 60;
  for (WavePoolRecord& p : WavePool) {
    p.rows = 22;
    p.refills = 0;
    std::fill(std::begin(p.used), std::end(p.used), 0);
  }
  std::fill(WavePool[0].used, WavePool[0].used + 10, 1);
}

// Marks some rows of a refilled pool as used, so that successive passes offer different kinds.
// After slot 0's first refill, with 22 rows, the first ten and the even rows are marked, leaving
// 11, 13, 15, 17, 19 and 21; the second refill leaves the even rows from 10 to 20.
void Wave_Pool_Reblock(int32_t a) {
  WavePoolRecord& p = WavePool[a];
  const int32_t rows = std::clamp(p.rows, 0, int32_t{WAVE_KIND_COUNT});
  // Slots 1 to 4 skip this block on every refill count divisible by a + 2, so slot 1 gets its low
  // rows back on refills 0, 3, 6 and so on.
  if (a == 0 || p.refills % (a + 2) != 0) {
    std::fill(p.used, p.used + std::min(2 * a + 10, rows), 1);
  }
  for (int32_t r = 0; r < rows; ++r) {
    const bool odd = (r & 1) != 0;
    if ((a == 0 && odd == (p.refills % 2 == 0)) || (a == 2 && !odd) ||
        (a == 3 && odd && p.rows > 1)) {
      p.used[r] = 1;
    }
  }
}

// Books a purchase without checking the budget. Raising enemies_chosen also moves Wave_Make on to
// the next slot, so a must be the slot now being filled.
void Wave_Pick(int32_t a, int32_t row, int32_t* budget) {
  WavePoolRecord& p = WavePool[a];
  WaveCtrl.chosen_rows[a] = row;
  *budget -= Wave_Cost(row);
  p.used[row] = 1;
  const int32_t rows = std::clamp(p.rows, 0, int32_t{WAVE_KIND_COUNT});
  if (std::all_of(p.used, p.used + rows, [](int32_t u) { return u != 0; })) {
    ++p.refills;
    std::fill(std::begin(p.used), std::end(p.used), 0);
    if (a > 0) {
      // A later slot's pool widens on each refill but stays below slot 0's. Slot 2 with 25 rows
      // would go to 31; with slot 0 at 28 it stops at 27.
      p.rows += 3 * a;
      if (p.rows >= WavePool[0].rows) p.rows = WavePool[0].rows - 1;
      p.rows = std::min(p.rows, int32_t{WAVE_KIND_COUNT} - 1);
    }
    Wave_Pool_Reblock(a);
  }
  ++WaveCtrl.enemies_chosen;
}

int32_t Wave_Try_Pick(int32_t a, int32_t row, int32_t* budget) {
  if (WavePool[a].used[row]) return 0;
  // Slot 0 buys whatever its scan meets, even beyond the budget, so a wave does not come up empty
  // for lack of money.
  if (a > 0 && *budget < Wave_Cost(row)) return 0;
  Wave_Pick(a, row, budget);
  return 1;
}

namespace {

// One purchase for slot a in the slot's scan order; false when no row of
// its pool can be bought.
bool BuyForSlot(int32_t a, int32_t* budget) {
  const int32_t rows = std::clamp(WavePool[a].rows, 0, int32_t{WAVE_KIND_COUNT});
  if (a == 0) {
    for (int32_t r = 0; r < rows; ++r) {
      if (Wave_Try_Pick(a, r, budget)) return true;
    }
  } else if (a == 2) {
    for (int32_t r = rows - 1; r >= 0; --r) {
      if (Wave_Try_Pick(a, r, budget)) return true;
    }
  } else {
    for (int32_t start = 0; start < 2; ++start) {
      for (int32_t r = start; r < rows; r += 2) {
        if (Wave_Try_Pick(a, r, budget)) return true;
      }
    }
  }
  return false;
}

}  // namespace

// Works on a copy of the budget, so money left over is not carried into the next wave. The result
// must depend on the wave and the pools alone, or Wave_Skip_To would rebuild a different run.
void Wave_Make() {
  int32_t budget = WaveBudget;
  WaveCtrl.enemies_chosen = 0;
  WaveMapChanged = 0;
  const int32_t w = WaveCtrl.wave;
  if ((w + 1) % 3 == 0) {
    const int32_t n = WavePool[0].rows;
    // From wave 14 every third wave brings slot 0 the next row of the list. At wave 14 that is row
    // 22, kind 46, after which the pool has 23 rows.
    if (n < WAVE_KIND_COUNT && w > 12) {
      Wave_Pick(0, n, &budget);
      WavePool[0].rows = n + 1;
      // Twice the cost of the row still to come is also taken off, which leaves less for the
      // enemies beside the newcomer.
      if (n + 1 < WAVE_KIND_COUNT) budget -= 2 * Wave_Cost(n + 1);
    }
    WaveMapChanged = 1;
    WaveCtrl.map_index = static_cast<int8_t>((WaveCtrl.map_index + 1) % WAVE_MAP_COUNT);
  }
  for (int32_t i = 0; i < 4; ++i) {
    if (w != kPoolOpenWaves[i]) continue;
    ++WaveCtrl.enemy_limit;
    // Slot 0's pool has already grown for this wave. At wave 29 it has 28 rows, so slot 2 opens
    // with 25.
    WavePool[i + 1].rows = WavePool[0].rows - 3;
    WavePool[i + 1].refills = 0;
    Wave_Pool_Reblock(i + 1);
  }
  while (budget > 0 && WaveCtrl.enemies_chosen < WaveCtrl.enemy_limit) {
    // When a slot can afford nothing the buying stops; the slots after it are not tried.
    if (!BuyForSlot(WaveCtrl.enemies_chosen, &budget)) break;
  }
  for (int32_t k = WaveCtrl.enemies_chosen; k < WAVE_ENEMY_SLOTS; ++k) {
    WaveCtrl.chosen_rows[k] = -1;
  }
  WaveBudget += 6;
}

// Needs the pools, budget, map index and enemy limit as Wave_Run_Start resets them. n is taken by
// value, because callers pass WaveCtrl.wave itself, which is set to 0 here and counted up again.
void Wave_Skip_To(int32_t n) {
  WaveCtrl.wave = 0;
  while (WaveCtrl.wave < n) {
    Wave_Make();
    ++WaveCtrl.wave;
  }
}

// On ordinary waves the track follows the wave: wave 13 gives position 14 and track 20, wave 15
// gives 16 and track 10, and wave 171 wraps to 0 and track 20. On a map's last wave the first
// enemy's kind decides: kind 46 gives 21, and a kind not listed gives -1.
int32_t Wave_Music(int32_t wave, int32_t map_changed, int32_t type) {
  if (!map_changed) {
    const int32_t x = (wave + 1) % 172;
    int32_t j = 0;
    while (j < 8 && WaveMusicBounds[j] < x) ++j;
    return kWaveMusicTracks[j];
  }
  if (type >= 68 && type <= 72) return 25;
  if (type == 73 || type == 74) return 26;
  static constexpr int32_t kBossTypes[] = {1, 2, 3, 6, 7, 8, 9, 37, 46, 47, 48};
  if (std::find(std::begin(kBossTypes), std::end(kBossTypes), type) != std::end(kBossTypes)) {
    return 21;
  }
  return -1;
}

int32_t Wave_Abort_Input(const uint8_t keyboard[256], uint32_t mouse_buttons) {
  if (mouse_buttons != 0) return 1;
  for (int32_t k = 0; k < 256; ++k) {
    // The high bit of a DirectInput key byte means the key is down. DIK_KANJI is left out, so its
    // state cannot end a playback.
    if (k != DIK_KANJI && (keyboard[k] & 0x80)) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The resume file

std::string Wave_Reopen_Path(int32_t slot) {
  char path[32];
  std::snprintf(path, sizeof path, "Save\\Reopen%02d.dat", slot);
  return path;
}

// Lays out the progress block first and the wave record behind it. On false the buffer may be
// partly filled and must not be saved.
bool Wave_Reopen_Encode(const PlayerProgress& progress, const WaveStateRecord& state,
                        uint8_t out[WAVE_REOPEN_SIZE]) {
  if (!EncodePlayerProgress(&progress, out)) return false;
  std::vector<uint8_t> tail;
  RecordWriter writer(&tail);
  FieldWriter io{writer};
  WalkWaveState(io, state);
  // The field walk has to yield exactly the record's size, since the reader counts on that length.
  if (tail.size() != sizeof(WaveStateRecord)) return false;
  std::memcpy(out + PLAYER_PROGRESS_SIZE, tail.data(), tail.size());
  return true;
}

// Decodes into locals and writes the outputs only after every check has passed, so a rejected file
// leaves the caller's data as it was.
bool Wave_Reopen_Decode(const uint8_t* bytes, size_t size, PlayerProgress* progress,
                        WaveStateRecord* state) {
  if (!bytes || size != WAVE_REOPEN_SIZE || !progress || !state) return false;
  PlayerProgress block;
  if (!DecodePlayerProgress(bytes, PLAYER_PROGRESS_SIZE, &block)) return false;
  WaveStateRecord s;
  RecordReader reader(bytes + PLAYER_PROGRESS_SIZE, sizeof(WaveStateRecord));
  FieldReader io{reader};
  WalkWaveState(io, s);
  if (!reader.ok()) return false;
  // The wave drives the purchase replay and the technique fields index the
  // techniques' tables.
  if (!InRange(s.wave, 0, WAVE_LAST)) return false;
  if (!std::all_of(std::begin(s.techniques), std::end(s.techniques), TechniqueOk)) return false;
  if (!std::all_of(std::begin(block.waza), std::end(block.waza), TechniqueOk)) return false;
  for (const WazaLoadout& l : block.loadouts) {
    for (int16_t id : l.slots) {
      if (id >= WAZA_PROGRESS_RECORDS) return false;
    }
  }
  *progress = block;
  *state = s;
  return true;
}

// Returns 0 only when the player has no actor; 1 does not say that a file was written. In playback
// WaveState is still updated, but no file is touched.
int32_t Wave_Reopen_Write(TaskRecord* player) {
  MekaActor* a = MEKA_Actor(player);
  if (!a) return 0;
  WaveState.wave = WaveCtrl.wave;
  WaveState.bars = a->bars;
  WaveState.hp = a->bar_remainder;
  WaveState.force = a->force;
  if (IsPlayback() || !RunSlotOk(WaveCtrl.run_slot)) return 1;
  // The address of the loadout in memory means nothing on disk.
  auto block = std::make_unique<PlayerProgress>(*Player0Progress());
  std::memset(block->stale_address, 0, sizeof block->stale_address);
  std::vector<uint8_t> bytes(WAVE_REOPEN_SIZE);
  if (Wave_Reopen_Encode(*block, WaveState, bytes.data())) {
    SaveDataFile(Wave_Reopen_Path(WaveCtrl.run_slot), bytes);
  }
  return 1;
}

namespace {

bool ReadReopenFile(int32_t slot, PlayerProgress* block, WaveStateRecord* state) {
  if (!RunSlotOk(slot)) return false;
  std::vector<uint8_t> bytes;
  return host::ReadWholeFile(Wave_Reopen_Path(slot), &bytes) &&
         Wave_Reopen_Decode(bytes.data(), bytes.size(), block, state);
}

}  // namespace

// Decodes the whole file and drops the result, so a slot is reported usable by the same checks a
// resume applies.
int32_t Wave_Reopen_Check(int32_t slot) {
  auto block = std::make_unique<PlayerProgress>();
  WaveStateRecord state;
  return ReadReopenFile(slot, block.get(), &state) ? 1 : 0;
}

// Overwrites the live progress block, so the story's progress must have been kept before this is
// called.
int32_t Wave_Reopen_Read(int32_t slot) {
  auto block = std::make_unique<PlayerProgress>();
  WaveStateRecord state;
  if (!ReadReopenFile(slot, block.get(), &state)) return 0;
  *Player0Progress() = *block;
  WaveState = state;
  WaveCtrl.wave = state.wave;
  return 1;
}

// A negative n stands for the current run's slot; an explicit slot is deleted even during
// playback.
void Wave_Reopen_Delete(int32_t n) {
  if (n < 0) {
    // A playback's run slot is a kept replay's number, not a save's.
    if (IsPlayback()) return;
    n = WaveCtrl.run_slot;
  }
  if (RunSlotOk(n)) host::DeleteFile(Wave_Reopen_Path(n));
}

void Wave_Replay_Finish() {
  if (IsPlayback()) return;
  Replay_Wave_End();
  Replay_Wave_Store(MekaSlots[0], WaveCtrl.wave, WaveState.techniques);
  if (RunSlotOk(WaveCtrl.run_slot)) Replay_Save(WaveCtrl.run_slot, 0);
}

// A lost run keeps its replay but loses its resume file, so it cannot be taken up again. The hook
// comes last, when both files are settled.
void Wave_Player_Destroyed() {
  if (BattleKind != BKIND_WAVE || IsPlayback()) return;
  Wave_Replay_Finish();
  Wave_Reopen_Delete(-1);
  if (WaveHooks.run_lost) WaveHooks.run_lost(WaveCtrl.run_slot);
}

// ---------------------------------------------------------------------------
// Run start and the mode's step

namespace {

// A resume or a replay whose replay cannot be loaded would run on from an
// empty record seeded 0: a different run from the one asked for, and a
// replay of nothing. It is refused with a box naming the file.
int32_t RefuseRun(int32_t kept) {
  // "リプレイファイル %s を読み込めません。"
  const std::string text =
      "\x83\x8a\x83v\x83\x8c\x83"
      "C\x83t\x83@\x83"
      "C\x83\x8b " +
      ReplayPath(WaveCtrl.run_slot, kept) +
      " \x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81"
      "B";
  // The literal is split before C and B because a hex escape takes in all the hex digits after it,
  // and those letters would be read as part of the byte.
  DebugTrace("%s", text.c_str());
  host::ShowMessageBox(text, "\x83G\x83\x89\x81[" /* エラー */);
  return WAVE_RUN_REFUSED;
}

}  // namespace

// Returns 1 for a normal start, 0 when a resume fell back to a new run, and WAVE_RUN_REFUSED when
// the replay cannot be loaded. The start kind, slot and start wave must be set beforehand.
int32_t Wave_Run_Start() {
  // The skill-up screen's quit ends the run it was given in; a new run
  // starts without it.
  SkillUpWaveQuit = 0;
  if (!g_story_progress_kept) {
    g_story_progress = *Player0Progress();
    g_story_progress_kept = true;
  }
  Wave_Pool_Reset();
  WaveCtrl.wave = 0;
  WaveCtrl.setups = 0;
  WaveCtrl.enemy_limit = 1;
  WaveCtrl.map_index = 0;
  WaveCtrl.previous_map_index = -1;
  std::copy(std::begin(WaveKindList), std::end(WaveKindList), WaveCtrl.kinds);
  std::fill(std::begin(WaveCtrl.chosen_rows), std::end(WaveCtrl.chosen_rows), -1);
  WaveState.wave = 0;
  Battle_Begin();
  ShowMouseCursor(0);
  mSCR_Meka_Load(0, -4, 1);
  Battle_Kind_Set(BKIND_WAVE);
  Replay_Clear();
  int32_t ok = 1;
  switch (WaveCtrl.start_kind) {
    case WAVE_RESUME:
      // A resume file that cannot be read starts a new run: the wave record
      // would otherwise hand the player whatever it last held.
      if (Wave_Reopen_Read(WaveCtrl.run_slot)) {
        // The resumed run goes on recording into its old replay, which also supplies the seed.
        if (!Replay_Load(WaveCtrl.run_slot, 0)) return RefuseRun(0);
        Wave_Skip_To(WaveCtrl.wave);
        WaveSeed = static_cast<uint32_t>(Replay->start_time);
        break;
      }
      WaveCtrl.start_kind = WAVE_NEW;
      ok = 0;
      [[fallthrough]];
    case WAVE_NEW:
      WaveSeed = host::ClockNowMs();
      // The cast to signed and back keeps all 32 bits, so a later load gets the same seed.
      Replay->start_time = static_cast<int32_t>(WaveSeed);
      break;
    case WAVE_REPLAY: {
      if (!Replay_Load(WaveCtrl.run_slot, 1)) return RefuseRun(1);
      const int32_t s = std::clamp(WaveCtrl.replay_start_wave, 0, int32_t{WAVE_LAST} + 1);
      WaveCtrl.replay_start_wave = s;
      Wave_Skip_To(s);
      // Skipping rebuilds the purchases and the seek moves the recorded input; both must use the
      // same wave, or the pad data would meet the wrong enemies.
      Replay_Wave_Seek(s);
      WaveSeed = static_cast<uint32_t>(Replay->start_time);
      break;
    }
    default:
      break;
  }
  Replay_Set_Mode(IsPlayback() ? REPLAY_PLAYING : REPLAY_RECORDING);
  SkillUpWaveCaps = WaveState.techniques;
  GameSrand(WaveSeed);
  return ok;
}

// Runs states until one ends the frame. From the start state a single call passes through start
// and setup and plays the first intro frame. Quit returns at once with the code for the adventure.
int32_t Wave_Step() {
  int32_t result = 0;
  do {
    switch (WaveCtrl.state) {
      case WAVE_ST_START:
        result = St_Start();
        break;
      case WAVE_ST_QUIT:
        return St_Quit();
      case WAVE_ST_SETUP:
        result = St_Setup();
        break;
      case WAVE_ST_INTRO:
        result = St_Intro();
        break;
      case WAVE_ST_BATTLE:
        result = St_Battle();
        break;
      case WAVE_ST_SKILLUP:
        result = St_SkillUp();
        break;
      case WAVE_ST_NEXT:
        result = St_Next();
        break;
      case WAVE_ST_ABORT:
        result = St_Abort();
        break;
      default:
        WaveCtrl.state = WAVE_ST_START;
        return 0;
    }
  } while (result == 1);
  return result;
}

void Wave_Set_StartKind(int32_t kind) {
  WaveCtrl.start_kind = static_cast<int8_t>(kind);
}

void Wave_Set_Slot(int32_t slot) {
  WaveCtrl.run_slot = slot;
}

// Returns the wave really set, so a caller can show the clamped value.
int32_t Wave_Set_StartWave(int32_t wave) {
  WaveCtrl.replay_start_wave = std::clamp(wave, 0, int32_t{WAVE_LAST} + 1);
  return WaveCtrl.replay_start_wave;
}

// Counts from 0, while the stage banner shows this number plus one.
int32_t Wave_Get_Number() {
  return WaveCtrl.wave;
}
