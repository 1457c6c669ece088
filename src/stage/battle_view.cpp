#include "stage/battle_view.h"

BattleViewTable BattleView = {};

bool SuperWazaRunning() {
  return BattleView.super_count && BattleView.super_count() > 0;
}

bool MekaKeepsFlash(TaskRecord* mecha) {
  return BattleView.meka_keeps_flash && BattleView.meka_keeps_flash(mecha);
}

bool FlashGet(TaskRecord* task, int32_t* pattern, int32_t* counter) {
  return BattleView.flash_get && BattleView.flash_get(task, pattern, counter);
}

void FlashPut(TaskRecord* task, int32_t pattern, int32_t counter) {
  if (BattleView.flash_put) BattleView.flash_put(task, pattern, counter);
}

void FlashRestore(TaskRecord* task) {
  if (BattleView.flash_restore) BattleView.flash_restore(task);
}

bool AnimatesDuringHitStop(TaskRecord* task) {
  return BattleView.animates_in_hit_stop && BattleView.animates_in_hit_stop(task);
}

int32_t BodyHeight(TaskRecord* task) {
  return BattleView.body_height ? BattleView.body_height(task) : 0;
}

void CameraAttach(TaskRecord* task, TaskRecord* camera) {
  if (BattleView.camera_attach) BattleView.camera_attach(task, camera);
}
