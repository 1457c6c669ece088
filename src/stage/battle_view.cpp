#include "stage/battle_view.h"

#include "stage/vec.h"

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

bool ScriptBattle() {
  return BattleView.script_battle && BattleView.script_battle();
}

bool MapSeeThrough() {
  return BattleView.map_see_through && BattleView.map_see_through();
}

int32_t TechniqueVerticalSpeed(TaskRecord* task) {
  return BattleView.vertical_speed && task ? BattleView.vertical_speed(task) : 0;
}

bool TrailStep(TaskRecord* task) {
  return BattleView.trail_step && task && BattleView.trail_step(task);
}

void TrailClear(TaskRecord* bullet) {
  if (BattleView.trail_clear && bullet) BattleView.trail_clear(bullet);
}

void SetFaceAngle(TaskRecord* task, int32_t angle) {
  if (!task) return;
  if (BattleView.set_face_angle) {
    BattleView.set_face_angle(task, angle);
  } else if (task->motion) {
    task->motion->facing = angle;
  }
}

TaskRecord* MekaTask(int32_t id) {
  if (!BattleView.meka_task || id < 0 || id >= 32) return nullptr;
  TaskRecord* task = BattleView.meka_task(id);
  return task && task->live ? task : nullptr;
}
