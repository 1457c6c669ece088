/*
 * Puts the battle modes' shared globals back by assigning empty records over them, then resets the
 * adventure engine. The assignments delete no tasks and release no sheets, so anything the old
 * records pointed to is simply forgotten.
 */
#include "battle_modes/battle_modes_state.h"

#include <algorithm>

#include "adventure/run/adventure_state.h"
#include "battle_modes/bat_menu.h"
#include "battle_modes/hell.h"
#include "battle_modes/hell_powerup.h"
#include "battle_modes/hell_select.h"
#include "battle_modes/hell_test_seams.h"
#include "battle_modes/meka_list.h"
#include "battle_modes/menu_panels.h"
#include "battle_modes/panel.h"
#include "battle_modes/skill_up.h"
#include "battle_modes/skill_up_screen.h"
#include "battle_modes/wave.h"

void ResetBattleModesState() {
  BatMenuState = BatMenuStateRecord{};
  BatMenuPanels = BatMenuPanelState{};
  PanelMenuSheet = -1;
  MekaListHooks = MekaListHookTable{};
  std::fill(std::begin(SkillUpLines), std::end(SkillUpLines), SkillUpLine{});
  SkillUpStepIndex = 0;
  SkillUpWaveCaps = nullptr;
  SkillUpWaveQuit = 0;
  WaveCtrl = WaveCtrlRecord{};
  WaveState = WaveStateRecord{};
  std::fill(std::begin(WavePool), std::end(WavePool), WavePoolRecord{});
  WaveBudget = WaveMapChanged = 0;
  Wave_Seed_Clear();
  WaveHooks = WaveHookTable{};
  HellCtrl = HellCtrlRecord{};
  HellState = HellStateRecord{};
  HellSave = HellSaveRecord{};
  // Hell_Step skips null hooks, so they must be filled in again before the mode can read input.
  HellHooks = HellHookTable{};
  // Empty seams put the real step functions back in charge.
  HellTestSeams = HellTestSeamTable{};
  HellPowerUp = HellPowerUpRecord{};
  HellStageSelect = HellStageSelectRecord{};
  ResetAdventureState();
}
