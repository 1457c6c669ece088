/*
 * Gives both hook tables zeroed storage and forwards the battle-mode entries through
 * gAdvModeHooks. Each forwarder tests its pointer first, so a call made before the table is filled
 * does nothing or answers 0.
 */
#include "adventure/base/adv_hooks.h"

AdvScreenHookTable gAdvScreenHooks = {};
AdvModeHookTable gAdvModeHooks = {};

void EnterPrepStage() {
  // The hook's int32_t result is dropped here.
  if (gAdvModeHooks.stage_enter) gAdvModeHooks.stage_enter();
}

void LeavePrepStage() {
  if (gAdvModeHooks.stage_leave) gAdvModeHooks.stage_leave();
}

void OpenPracticeStage() {
  if (gAdvModeHooks.practice_open) gAdvModeHooks.practice_open();
}

void ClosePracticeStage() {
  if (gAdvModeHooks.practice_close) gAdvModeHooks.practice_close();
}

int32_t PracticeStageLeft() {
  return gAdvModeHooks.practice_input ? gAdvModeHooks.practice_input() : 0;
}

int32_t CurrentWaveNumber() {
  return gAdvModeHooks.wave_number ? gAdvModeHooks.wave_number() : 0;
}

void SetWaveSlot(int32_t slot) {
  if (gAdvModeHooks.wave_set_slot) gAdvModeHooks.wave_set_slot(slot);
}

void EnterChallengeMode() {
  if (gAdvModeHooks.hell_enter) gAdvModeHooks.hell_enter();
}
