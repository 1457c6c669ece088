/*
 * Puts the battle globals back to their start values in one call, then does the same for the
 * stage. Tasks go first, while the slots, model data and hook tables they may still use are
 * intact; the tables and counters are overwritten after that. The hook tables end up empty, so
 * they have to be filled again before a battle can rely on them.
 */
#include "battle/battle_state.h"

#include <algorithm>
#include <cstring>

#include "battle/bat_voice.h"
#include "battle/battle_script.h"
#include "battle/cpu.h"
#include "battle/cpu_ai.h"
#include "battle/hit.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/progress.h"
#include "battle/replay.h"
#include "battle/secnt.h"
#include "battle/tama.h"
#include "stage/stage_state.h"
#include "stage/task.h"

void ResetBattleState() {
  // Mecha, bullets and HUD parts are tasks: deleting them first lets their
  // destroy callbacks give back the model data they use.
  TASK_Release();
  std::fill(std::begin(MekaSlots), std::end(MekaSlots), nullptr);
  MEKA_Battle_Data_Clear();
  TamaTable.clear();
  std::fill(std::begin(MekaTypeTable), std::end(MekaTypeTable), MekaType{});
  std::memset(MekaAnimUse, 0, sizeof MekaAnimUse);
  std::memset(MekaImageUse, 0, sizeof MekaImageUse);
  // Emptied only after the tasks are gone, so destroy callbacks run with the hooks still set.
  MekaHooks = MekaHookTable{};
  *PlayerProgressBlock(0) = PlayerProgress{};
  *PlayerProgressBlock(1) = PlayerProgress{};
  Battle_Reset();
  BattleKind = BKIND_STORY;
  BattleStaged = 0;
  SuperWazaCount = 0;
  BattleEndCount = 0;
  BattleFrameCount = 0;
  BattleTotalFrames = 0;
  BattleScriptHooks = BattleScriptHookTable{};
  HitHooks = HitHookTable{};
  std::memset(BatWndStack, 0, sizeof BatWndStack);
  HudSheets = HudSheetSlots{-1, -1, -1, -1};
  CpuDebug = {1, 1};
  EncountTask = nullptr;
  BatVoiceVolume = 100;
  BatVoiceHooks = BatVoiceHookTable{};
  Replay_Clear();
  Replay_Set_Mode(REPLAY_OFF);
  ResetStageState();
}
