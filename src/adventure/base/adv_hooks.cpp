#include "adventure/base/adv_hooks.h"

AdvScreenTable gAdvScreens = {};
AdvModeTable gAdvModes = {};

void EnterPrepStage() {
  if (gAdvModes.stage_enter) gAdvModes.stage_enter();
}

void LeavePrepStage() {
  if (gAdvModes.stage_leave) gAdvModes.stage_leave();
}

void OpenPracticeStage() {
  if (gAdvModes.practice_open) gAdvModes.practice_open();
}

void ClosePracticeStage() {
  if (gAdvModes.practice_close) gAdvModes.practice_close();
}

int32_t PracticeStageLeft() {
  return gAdvModes.practice_input ? gAdvModes.practice_input() : 0;
}

int32_t CurrentWaveNumber() {
  return gAdvModes.wave_number ? gAdvModes.wave_number() : 0;
}

void SetWaveSlot(int32_t slot) {
  if (gAdvModes.wave_set_slot) gAdvModes.wave_set_slot(slot);
}

void EnterChallengeMode() {
  if (gAdvModes.hell_enter) gAdvModes.hell_enter();
}
