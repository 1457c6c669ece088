/*
 * Runs the stage challenge mode as two nested state machines and scales motion, heat and force
 * during its battles. Hell_Step calls the frame hooks and then TopHandler, which moves from stage
 * selection to battle to the power-up screen and back; its battle state drives BattleHandler
 * through Hell_Battle_Step. In both, returning 1 runs the next state in the same frame, 0 waits
 * for the next frame and 2 reports the end. HellCtrl holds the mode's state, HellState the current
 * battle's and HellSave what goes to the save file. Hell_Init goes before Hell_Enter, as it sets
 * the state to idle.
 */
#include "battle_modes/hell.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "adventure/records/game_context.h"
#include "adventure/run/music.h"
#include "battle/battle_script.h"
#include "battle/data_file.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/mscr.h"
#include "battle/secnt.h"
#include "battle/waza.h"
#include "battle_modes/hell_powerup.h"
#include "battle_modes/hell_select.h"
#include "battle_modes/hell_test_seams.h"
#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "stage/cursor.h"
#include "stage/draw.h"
#include "stage/map.h"
#include "stage/se.h"
#include "stage/task.h"

HellCtrlRecord HellCtrl = {};
HellStateRecord HellState = {};
HellSaveRecord HellSave = {};
HellHookTable HellHooks = {};
HellTestSeamTable HellTestSeams = {};

namespace {

const char kHellSavePath[] = "Save\\Hell.dat";

// The mecha kind of computer-controlled mecha.
constexpr int32_t kCpuMekaKind = 4;

// The stages unlocked after the last battle, for the power-up screen.
int32_t g_unlocked[HELL_STAGE_COUNT];
int32_t g_unlocked_count = 0;
// The last battle ended before it began: its map could not be read.
bool g_battle_refused = false;

// Which factor of a group of four applies to this task on this slot, or -1.
int32_t MotionFactorIndex(HellTaskClass task, int32_t slot) {
  // Slots outside these lists are not scaled: slot 5 of a kind 4 mecha gives factor 1, while slot
  // 5 of a bullet falls through to -1.
  if (task.subject == HELL_SUBJECT_MEKA && (slot == 0 || slot == 3 || slot == 5)) {
    return task.kind_or_team == kCpuMekaKind ? HELL_FACTOR_CPU_MEKA : HELL_FACTOR_PLAYER_MEKA;
  }
  if (task.subject == HELL_SUBJECT_TAMA && (slot == 0 || slot == 3)) {
    return task.kind_or_team == 0 ? HELL_FACTOR_TEAM0_TAMA : HELL_FACTOR_OTHER_TAMA;
  }
  return -1;
}

bool IsCpuMeka(HellTaskClass task) {
  return task.subject == HELL_SUBJECT_MEKA && task.kind_or_team == kCpuMekaKind;
}

// Products are taken in 64 bits so that no factor can overflow; the result
// is truncated back to 32 bits as the gauges and vectors hold it.
int32_t Scale(int32_t value, int32_t factor) {
  // Factors are 8.8 fixed point, so 256 leaves a value as it is: 300 at 384 gives 115200 >> 8 =
  // 450. Negative values round down, not towards zero: -3 at 128 gives -2.
  return static_cast<int32_t>((static_cast<int64_t>(value) * factor) >> 8);
}

// A null or dead task, a mecha without an actor and a bullet without a technique come out as
// HELL_SUBJECT_NONE, which the modifier rules pass through unchanged.
HellTaskClass ClassifyTask(TaskRecord* task) {
  if (!task || !task->live) return HellTaskClass{HELL_SUBJECT_NONE, 0};
  if (task->category == TASK_CAT_MEKA) {
    if (const MekaActor* a = MEKA_Actor(task)) return HellTaskClass{HELL_SUBJECT_MEKA, a->kind};
  } else if (task->category == TASK_CAT_TAMA && task->technique) {
    return HellTaskClass{HELL_SUBJECT_TAMA, task->technique->team};
  }
  return HellTaskClass{HELL_SUBJECT_NONE, 0};
}

// The player's mecha is still there at the end of the fight.
bool PlayerStands() {
  const MekaActor* player = MEKA_Live_Actor(0);
  // 0 bars still counts as standing; a negative value or no live actor means the fight was lost.
  return player && player->bars >= 0;
}

// Runs handlers while they ask for the next one in the same frame.
template <typename Handler>
int32_t RunHandlers(Handler handler) {
  int32_t result = 0;
  // A handler table cannot chain more than once round all its states in
  // one frame; the bound only keeps a broken state from hanging the frame.
  for (int32_t i = 0; i < 64; ++i) {
    result = handler();
    if (result != 1) break;
  }
  return result;
}

int32_t SelectStep() {
  return HellTestSeams.select_step ? HellTestSeams.select_step() : Hell_Select_Step();
}
int32_t BattleStep() {
  return HellTestSeams.battle_step ? HellTestSeams.battle_step() : Hell_Battle_Step();
}
int32_t PowerUpStep() {
  return HellTestSeams.power_up_step ? HellTestSeams.power_up_step() : Hell_PowerUp_Step();
}

int32_t TopHandler() {
  switch (HellCtrl.top_state) {
    case HELL_TOP_ENTER:
      HellCtrl.top_state = HELL_TOP_SELECT;
      return 1;
    case HELL_TOP_SELECT: {
      if (SelectStep() != 2) return 0;
      // Leaving the stage select ends the mode with 2. top_state stays at HELL_TOP_SELECT, so
      // another Hell_Step would run the selection step again; Hell_Enter starts a new visit.
      if (HellCtrl.selected_stage < 0) return 2;
      HellCtrl.top_state = HELL_TOP_BATTLE;
      return 1;
    }
    case HELL_TOP_BATTLE:
      if (BattleStep() != 2) return 0;
      // A battle whose map could not be read never started: it counts for
      // nothing and the player chooses again.
      if (g_battle_refused) {
        g_battle_refused = false;
        HellCtrl.top_state = HELL_TOP_SELECT;
        return 1;
      }
      // The count stops at the maximum because one more would overflow. It is raised before the
      // unlocks are settled, so a stage with unlock count 5 opens straight after the fifth battle.
      if (HellSave.battle_count < INT32_MAX) ++HellSave.battle_count;
      // Unlocks are settled after every battle, not only when the power-up
      // screen shows: once all gauges are full that screen never shows
      // again, and its stages would stay locked for good.
      Hell_Unlock_Apply();
      // With no power-up screen to follow, the save that HELL_TOP_POWERUP would make has to happen
      // here.
      if (Hell_Gauges_Full()) {
        WriteHellSave();
        HellCtrl.top_state = HELL_TOP_SELECT;
        return 1;
      }
      HellCtrl.top_state = HELL_TOP_POWERUP;
      return 1;
    case HELL_TOP_POWERUP:
      if (PowerUpStep() != 2) return 0;
      WriteHellSave();
      HellCtrl.top_state = HELL_TOP_AFTER_POWERUP;
      return 1;
    case HELL_TOP_AFTER_POWERUP:
      HellCtrl.top_state = HELL_TOP_SELECT;
      return 1;
    default:
      return 0;
  }
}

int32_t BattleHandler() {
  switch (HellState.step) {
    case HELL_BT_START:
      Hell_Battle_Start();
      // Set after the call, since Hell_Battle_Start clears HellState and the step with it.
      HellState.step = HELL_BT_SETUP;
      return 1;
    case HELL_BT_SETUP:
      g_battle_refused = !Hell_Battle_Prepare();
      if (g_battle_refused) {
        // A refused battle still goes through HELL_BT_END, so that Battle_End answers the
        // Battle_Begin already made; TopHandler then reads g_battle_refused.
        HellState.step = HELL_BT_END;
        return 1;
      }
      // Counting down from 50, HELL_BT_INTRO runs 50 times, the first in this same frame: the
      // opening is created on run 21, when the count is 30, and run 50 takes it to 0.
      BattleEndCount = 50;
      HellState.step = HELL_BT_INTRO;
      return 1;
    case HELL_BT_INTRO:
      if (BattleEndCount == 30) HUD_OpenCombat_Create(30);
      --BattleEndCount;
      if (BattleEndCount > 0) return 0;
      BattleFrameCount = 0;
      mSCR_Chr_Ctrl_On();
      HUD_Init(1, 0, 1, 1);
      Map_Scroll_Search(0, -1, 80);
      Map_Scroll_Speed(16, 32, 2);
      // From here the Hell_Mod hooks take effect; they return early under other battle kinds, so
      // they scale nothing during the intro.
      Battle_Kind_Set(BKIND_HELL);
      HellState.step = HELL_BT_FIGHT;
      return 0;
    case HELL_BT_FIGHT: {
      if (!Battle_Clock()) return 0;
      mSCR_Chr_Ctrl_Off();
      for (int32_t n = 0; n <= SE_COUNT; ++n) SE_Stop(n, 2);
      DRAW_Capture(10);
      Battle_Fight_Release();
      const bool won = PlayerStands();
      const HellStage* stage = Hell_Stage(HellCtrl.selected_stage);
      // The largest result, a win at rank 5, is 18 and fits the byte. An unknown stage counts as
      // rank 0.
      HellState.points = static_cast<uint8_t>(Hell_Battle_Points(stage ? stage->rank : 0, won));
      Hell_Stage_Result(HellCtrl.selected_stage, won);
      HellState.step = HELL_BT_END;
      return 1;
    }
    case HELL_BT_END:
      Battle_End();
      StopBgm();
      HellState.step = HELL_BT_START;
      return 2;
    default:
      return 0;
  }
}

bool GuestIndex(int32_t type, int32_t* index) {
  if (type < HELL_GUEST_FIRST || type >= HELL_GUEST_FIRST + HELL_GUEST_COUNT) return false;
  *index = type - HELL_GUEST_FIRST;
  return true;
}

}  // namespace

bool Hell_Save_Decode(const uint8_t* data, size_t size, HellSaveRecord* out) {
  if (!data || size < HELL_SAVE_SIZE) return false;
  HellSaveRecord save = {};
  // The offsets follow from the field sizes: count at 0, 35 status bytes from 4, six gauges from
  // 39, reserved bytes from 45. Hell_Save_Encode must match them.
  save.battle_count = GetLeS32(data);
  std::memcpy(save.stage_status, data + 4, HELL_STAGE_COUNT);
  for (int32_t i = 0; i < HELL_PORTRAIT_COUNT; ++i) {
    save.gauges[i] = static_cast<int8_t>(data[39 + i]);
  }
  std::memcpy(save.reserved, data + 45, 3);
  *out = save;
  return true;
}

void Hell_Save_Encode(const HellSaveRecord& save, uint8_t out[HELL_SAVE_SIZE]) {
  PutLe32(out, static_cast<uint32_t>(save.battle_count));
  std::memcpy(out + 4, save.stage_status, HELL_STAGE_COUNT);
  for (int32_t i = 0; i < HELL_PORTRAIT_COUNT; ++i) {
    out[39 + i] = static_cast<uint8_t>(save.gauges[i]);
  }
  std::memcpy(out + 45, save.reserved, 3);
}

bool Hell_Save_Read() {
  host::File* file = host::FileOpen(kHellSavePath, host::FILE_READ);
  if (!file) return false;
  uint8_t bytes[HELL_SAVE_SIZE];
  size_t got = 0;
  while (got < sizeof bytes) {
    size_t n = host::FileRead(file, bytes + got, sizeof bytes - got);
    if (n == 0) break;
    got += n;
  }
  host::FileClose(file);
  if (got == 0) return false;
  // A short file keeps the bytes it has; the rest of the record is zero.
  std::memset(bytes + got, 0, sizeof bytes - got);
  // Values are taken over as stored; the caller has to run Hell_Save_Sanitize before they are
  // used.
  return Hell_Save_Decode(bytes, sizeof bytes, &HellSave);
}

bool WriteHellSave() {
  uint8_t bytes[HELL_SAVE_SIZE];
  Hell_Save_Encode(HellSave, bytes);
  return SaveDataFile(kHellSavePath, std::vector<uint8_t>(bytes, bytes + sizeof bytes)) != 0;
}

void Hell_Save_Sanitize(HellSaveRecord* save) {
  for (int32_t i = 0; i < HELL_STAGE_COUNT; ++i) {
    if (save->stage_status[i] > HELL_STAGE_JUST_CLEARED) {
      save->stage_status[i] =
          HellStageTable[i].unlock_count != 0 ? HELL_STAGE_LOCKED : HELL_STAGE_OPEN;
    }
  }
  // Gauge bytes are signed: a stored 200 decodes as -56 and becomes 0, while 120 becomes 100.
  for (int8_t& gauge : save->gauges) gauge = std::clamp<int8_t>(gauge, 0, 100);
  save->battle_count = std::max(save->battle_count, 0);
  std::memset(save->reserved, 0, sizeof save->reserved);
}

void Hell_Init() {
  HellCtrl.top_state = HELL_TOP_IDLE;
  HellCtrl.frame_counter = 0;
  HellCtrl.selected_stage = 0;
  g_unlocked_count = 0;
  Hell_Select_Reset();
  HellPowerUp = HellPowerUpRecord{};
  Hell_Descriptions_Load();
  if (Hell_Save_Read()) {
    Hell_Save_Sanitize(&HellSave);
    return;
  }
  // A zeroed status is HELL_STAGE_OPEN, so just the stages with an unlock count need marking.
  HellSave = HellSaveRecord{};
  for (int32_t i = 0; i < HELL_STAGE_COUNT; ++i) {
    if (HellStageTable[i].unlock_count != 0) HellSave.stage_status[i] = HELL_STAGE_LOCKED;
  }
}

void Hell_Enter() {
  Battle_Script_Suspend();
  HellCtrl.top_state = HELL_TOP_ENTER;
}

int32_t Hell_Step() {
  // Hooks come before the handlers, so the states work with this frame's input; null ones are
  // skipped.
  if (HellHooks.update_input) HellHooks.update_input();
  if (HellHooks.adv_frame_update) HellHooks.adv_frame_update();
  if (HellHooks.frame_tasks) HellHooks.frame_tasks();
  ++HellCtrl.frame_counter;
  return RunHandlers(TopHandler);
}

int32_t Hell_Battle_Step() {
  return RunHandlers(BattleHandler);
}

bool Hell_Stage_Set(int32_t stage_number) {
  const HellStage* stage = Hell_Stage(stage_number);
  if (!stage) return false;
  std::copy_n(stage->speed_factors, 4, HellState.speed_factors);
  std::copy_n(stage->vertical_factors, 4, HellState.vertical_factors);
  HellState.heat_divisor = stage->heat_divisor;
  HellState.force_factor = stage->force_factor;
  // On failure the factors are already copied, but the battle kind is still BKIND_SCRIPT, so the
  // modifiers do not use them.
  if (!Map_Set(stage->map, 0)) return false;
  const MapSpawnPoint p = BattleMap.spawn_points[0];
  mSCR_Chr_Set(0, 0, 0, 3, 0, p.x - 15, p.y, 600);
  sECNT_Start(0);
  PlayBgm(stage->music, 0);
  for (int32_t i = 0; i < HELL_STAGE_TYPES; ++i) {
    // The first empty type or count ends the list, so entries after a gap are not loaded.
    if (stage->types[i] < 0 || stage->counts[i] < 1) break;
    mSCR_Meka_Load(stage->types[i], -1, 1);
  }
  int32_t count = 0;
  const HellSpawn* spawns = Hell_Stage_Spawns(stage_number, &count);
  for (int32_t i = 0; i < count; ++i) {
    const HellSpawn& e = spawns[i];
    sECNT_SetEnm(e.time, HELL_SPAWN_MOST_ALIVE, HELL_SPAWN_TEAM, e.type, HELL_SPAWN_HEIGHT, e.level,
                 e.bars);
  }
  return true;
}

void Hell_Battle_Start() {
  // The factors stay 0 until the stage is set up; the battle kind is not
  // the challenge's before then, so the modifiers do not run on them.
  HellState = HellStateRecord{};
  Battle_Begin();
  ShowMouseCursor(0);
  mSCR_Meka_Load(0, -3, 1);
  Battle_Kind_Set(BKIND_SCRIPT);
}

bool Hell_Battle_Prepare() {
  Battle_Stat_Reset();
  if (!Hell_Stage_Set(HellCtrl.selected_stage)) return false;
  mSCR_Player_Entry();
  Map_Zoom_Set(512, 256, 6, 16);
  Map_Scroll_Search(0, -1, 0);
  Map_Scroll_Set(-999, -999);
  if (gGameContext) gGameContext->fill_mode = 0;
  return true;
}

// Rank 0 gives 3 points for a win and 1 for a loss, rank 5 gives 18 and 6.
int32_t Hell_Battle_Points(int32_t rank, bool won) {
  return won ? (rank + 1) * 3 : rank + 1;
}

void Hell_Stage_Result(int32_t stage, bool won) {
  if (!won || stage < 0 || stage >= HELL_STAGE_COUNT) return;
  if (HellSave.stage_status[stage] != HELL_STAGE_CLEARED) {
    HellSave.stage_status[stage] = HELL_STAGE_JUST_CLEARED;
  }
}

// The list is rebuilt on each call, and stages turned new are no longer locked. A second call at
// the same battle count would therefore return 0 and empty the list the power-up screen needs, so
// call it once per battle.
int32_t Hell_Unlock_Apply() {
  g_unlocked_count = 0;
  for (int32_t i = 0; i < HELL_STAGE_COUNT; ++i) {
    const int32_t needed = HellStageTable[i].unlock_count;
    if (needed == 0 || needed > HellSave.battle_count) continue;
    if (HellSave.stage_status[i] != HELL_STAGE_LOCKED) continue;
    HellSave.stage_status[i] = HELL_STAGE_NEW;
    g_unlocked[g_unlocked_count++] = i;
  }
  return g_unlocked_count;
}

int32_t Hell_Unlocked(int32_t out[HELL_STAGE_COUNT]) {
  std::copy_n(g_unlocked, g_unlocked_count, out);
  return g_unlocked_count;
}

int32_t Hell_Gauges_Full() {
  for (int8_t gauge : HellSave.gauges) {
    if (gauge < 100) return 0;
  }
  return 1;
}

// Returns 1 just on the change from free to claimed: type 77 sets flag 2 once, and a repeat or a
// type outside 75-79 gives 0. Hell_Battle_Start frees all five flags.
int32_t Hell_Guest_Claim(int32_t type) {
  int32_t i = 0;
  if (!GuestIndex(type, &i) || HellState.guest_flags[i]) return 0;
  HellState.guest_flags[i] = 1;
  return 1;
}

int32_t Hell_Guest_Release(int32_t type) {
  int32_t i = 0;
  if (!GuestIndex(type, &i) || !HellState.guest_flags[i]) return 0;
  HellState.guest_flags[i] = 0;
  return 1;
}

int32_t Hell_Apply_Motion(uint8_t battle_kind, HellTaskClass task, int32_t slot,
                          const int32_t factors[4], int32_t value) {
  if (battle_kind != BKIND_HELL) return value;
  int32_t index = MotionFactorIndex(task, slot);
  if (index < 0) return value;
  return Scale(value, factors[index]);
}

// Zero and negative amounts pass unchanged. The division drops the remainder: 10 at divisor 4
// becomes 2, and 3 becomes 0.
int32_t Hell_Apply_Heat(uint8_t battle_kind, HellTaskClass task, int32_t divisor, int32_t amount) {
  if (battle_kind != BKIND_HELL || !IsCpuMeka(task) || amount <= 0) return amount;
  // The record is zero from the battle start until the stage set-up copies
  // the divisor in; a divisor of 0 or less leaves the amount as it is.
  if (divisor <= 0) return amount;
  return amount / divisor;
}

// Here the factor is a whole multiplier, unlike the 8.8 motion factors: 2 doubles the amount and 0
// removes it. The product is cut back to 32 bits.
int32_t Hell_Apply_Force(uint8_t battle_kind, HellTaskClass task, int32_t factor, int32_t amount) {
  if (battle_kind != BKIND_HELL || !IsCpuMeka(task)) return amount;
  return static_cast<int32_t>(static_cast<int64_t>(amount) * factor);
}

void Hell_Mod_Speed(TaskRecord* task, int32_t slot, int32_t* value) {
  if (!value || BattleKind != BKIND_HELL) return;
  *value = Hell_Apply_Motion(BattleKind, ClassifyTask(task), slot, HellState.speed_factors, *value);
}

void Hell_Mod_Vertical(TaskRecord* task, int32_t slot, int32_t* value) {
  if (!value || BattleKind != BKIND_HELL) return;
  *value =
      Hell_Apply_Motion(BattleKind, ClassifyTask(task), slot, HellState.vertical_factors, *value);
}

void Hell_Mod_Heat(TaskRecord* task, int32_t* amount) {
  if (!amount || BattleKind != BKIND_HELL) return;
  *amount = Hell_Apply_Heat(BattleKind, ClassifyTask(task), HellState.heat_divisor, *amount);
}

// Reads the current battle's force_factor, which stays 0 until Hell_Stage_Set fills it; the battle
// kind test keeps that 0 from wiping out forces before then.
void Hell_Mod_Force(TaskRecord* task, int32_t* amount) {
  if (!amount || BattleKind != BKIND_HELL) return;
  *amount = Hell_Apply_Force(BattleKind, ClassifyTask(task), HellState.force_factor, *amount);
}
