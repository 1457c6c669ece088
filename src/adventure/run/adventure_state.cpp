/*
 * Puts the adventure globals back in two stages: AdvRelease deletes the objects and nulls their
 * pointers, then the plain values are overwritten one group at a time, with the battle state last.
 * AdvRelease is used instead of AdvShutdown so that the reset does not save the settings.
 */
#include "adventure/run/adventure_state.h"

#include <algorithm>

#include "adventure/base/adv_hooks.h"
#include "adventure/base/flow_state.h"
#include "adventure/base/wait_state.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/scene/transition.h"
#include "adventure/scene/transition_test_seams.h"
#include "adventure/script/script_commands.h"
#include "adventure/script/script_engine.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/text_layout.h"
#include "battle/battle_state.h"

void ResetAdventureState() {
  AdvRelease();
  ResetAdvFrameState();
  WaitKind = WAIT_IDLE;
  gWaitCounter = gWaitWindow = gWaitStandSlot = gConfirmAnswer = 0;
  gSkipToggle = gSkipHeld = gSkipActive = gSkipAllowed = gClickConsumed = 0;
  gFlowState = FLOW_MESSAGE;
  gAdvScreenHooks = AdvScreenHookTable{};
  gAdvModeHooks = AdvModeHookTable{};
  ResetTransitionTestSeams();
  std::fill(std::begin(ScriptGlobals), std::end(ScriptGlobals), 0);
  gChosenSlot = 0;
  gCommandCount = gLastCommand = gExecuteAll = 0;
  gHalfWidthToggle = 0;
  std::fill(std::begin(gSaveSummaries), std::end(gSaveSummaries), SaveSummary{});
  gSystemData = SystemData{};
  // Zeroed as at program start, so stage is 0 here; the -1 of an empty slot comes from
  // LoadReplaySummaries.
  std::fill(std::begin(gReplaySummaries), std::end(gReplaySummaries), ReplaySummary{});
  gCgCount = 174;
  gExtraPicture4 = gExtraPicture5 = 0;
  ResetBattleState();
}
