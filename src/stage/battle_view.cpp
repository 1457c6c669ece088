#include "stage/battle_view.h"

#include "stage/vec.h"

BattleViewHookTable BattleViewHooks = {};

bool SuperWazaRunning() {
  return BattleViewHooks.super_count && BattleViewHooks.super_count() > 0;
}

bool MekaKeepsFlash(TaskRecord* mecha) {
  return BattleViewHooks.meka_keeps_flash && BattleViewHooks.meka_keeps_flash(mecha);
}

bool FlashGet(TaskRecord* task, int32_t* pattern, int32_t* counter) {
  return BattleViewHooks.flash_get && BattleViewHooks.flash_get(task, pattern, counter);
}

void FlashPut(TaskRecord* task, int32_t pattern, int32_t counter) {
  if (BattleViewHooks.flash_put) BattleViewHooks.flash_put(task, pattern, counter);
}

void FlashRestore(TaskRecord* task) {
  if (BattleViewHooks.flash_restore) BattleViewHooks.flash_restore(task);
}

bool AnimatesDuringHitStop(TaskRecord* task) {
  return BattleViewHooks.animates_in_hit_stop && BattleViewHooks.animates_in_hit_stop(task);
}

int32_t BodyHeight(TaskRecord* task) {
  return BattleViewHooks.body_height ? BattleViewHooks.body_height(task) : 0;
}

void CameraAttach(TaskRecord* task, TaskRecord* camera) {
  if (BattleViewHooks.camera_attach) BattleViewHooks.camera_attach(task, camera);
}

bool ScriptBattle() {
  return BattleViewHooks.script_battle && BattleViewHooks.script_battle();
}

bool MapSeeThrough() {
  return BattleViewHooks.map_see_through && BattleViewHooks.map_see_through();
}

int32_t TechniqueVerticalSpeed(TaskRecord* task) {
  return BattleViewHooks.vertical_speed && task ? BattleViewHooks.vertical_speed(task) : 0;
}

bool TrailStep(TaskRecord* task) {
  return BattleViewHooks.trail_step && task && BattleViewHooks.trail_step(task);
}

void TrailClear(TaskRecord* bullet) {
  if (BattleViewHooks.trail_clear && bullet) BattleViewHooks.trail_clear(bullet);
}

void SetFaceAngle(TaskRecord* task, int32_t angle) {
  if (!task) return;
  if (BattleViewHooks.set_face_angle) {
    BattleViewHooks.set_face_angle(task, angle);
  } else if (task->motion) {
    task->motion->facing = angle;
  }
}

TaskRecord* MekaTask(int32_t id) {
  if (!BattleViewHooks.meka_task || id < 0 || id >= 32) return nullptr;
  TaskRecord* task = BattleViewHooks.meka_task(id);
  return task && task->live ? task : nullptr;
}
