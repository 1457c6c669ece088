// What the stage reads and asks of the battle rules above it: the
// super-technique freeze, the mecha and technique state of a task, the hit
// flash, the camera a task shakes, the kind of battle and the see-through
// option. The battle layer fills BattleViewHooks at start-up; without it no super
// technique runs, no flash shows, bodies have no height, nothing keeps a
// camera, no mecha is found, no technique falls or draws a trail, and map
// objects are drawn opaque.
#pragma once

#include <cstdint>

#include "stage/task.h"

struct BattleViewHookTable {
  // Super techniques running; the world stands still while above 0.
  int32_t (*super_count)();
  // 1 when the mecha keeps its hit flash (its vanishing states).
  int32_t (*meka_keeps_flash)(TaskRecord* mecha);
  // The flash pattern (negative = none) and counter of the task's technique
  // state: 1, or 0 when the task has none.
  int32_t (*flash_get)(TaskRecord* task, int32_t* pattern, int32_t* counter);
  void (*flash_put)(TaskRecord* task, int32_t pattern, int32_t counter);
  // The task's normal drawing back after a flash.
  void (*flash_restore)(TaskRecord* task);
  // 1 when the task's technique keeps its animation running in a hit-stop.
  int32_t (*animates_in_hit_stop)(TaskRecord* task);
  // The body height of a task's technique state (0 without one).
  int32_t (*body_height)(TaskRecord* task);
  // Keeps the camera in the task's technique state, so that hits on it shake
  // that camera.
  void (*camera_attach)(TaskRecord* task, TaskRecord* camera);
  // The enter function of a camera's rows.
  TaskEnterFunc camera_row_enter;
  // A new technique state for a mecha or bullet task, and its release.
  WazaState* (*state_alloc)();
  void (*state_free)(WazaState* state);
  // The animation of the task's running entry has ended.
  void (*anim_ended)(TaskRecord* task);
  // The time of animation step `step` while a technique drives the
  // animation: 1 with *time set, else 0.
  int32_t (*step_time)(TaskRecord* task, int32_t step, int32_t* time);
  // The speed classes of the running technique step: 1 with both set.
  int32_t (*speed_classes)(TaskRecord* task, int32_t* first, int32_t* second);
  // 1 in a battle that the script stages (BKIND_SCRIPT).
  int32_t (*script_battle)();
  // 1 while the map see-through switch of the options is on.
  int32_t (*map_see_through)();
  // The vertical speed (x 256) of the task's technique state, 0 without one.
  int32_t (*vertical_speed)(TaskRecord* task);
  // 1 while the task's current technique step draws a trail (flag bit 1).
  int32_t (*trail_step)(TaskRecord* task);
  // The bullet's trail is gone: its technique may start a new one.
  void (*trail_clear)(TaskRecord* bullet);
  // Turns the task to face the angle (degrees).
  void (*set_face_angle)(TaskRecord* task, int32_t angle);
  // The live mecha task of mecha id `id`, null when there is none.
  TaskRecord* (*meka_task)(int32_t id);
  // The direction limit of a bullet: 1 with its turn limit in degrees and
  // its two reference tasks (the second only while it may be followed),
  // 0 when the bullet has none.
  int32_t (*bullet_follow)(TaskRecord* bullet, TaskRecord* refs[2], int32_t* limit);
};
extern BattleViewHookTable BattleViewHooks;

bool SuperWazaRunning();
bool MekaKeepsFlash(TaskRecord* mecha);
bool FlashGet(TaskRecord* task, int32_t* pattern, int32_t* counter);
void FlashPut(TaskRecord* task, int32_t pattern, int32_t counter);
void FlashRestore(TaskRecord* task);
bool AnimatesDuringHitStop(TaskRecord* task);
int32_t BodyHeight(TaskRecord* task);
void CameraAttach(TaskRecord* task, TaskRecord* camera);
bool ScriptBattle();
bool MapSeeThrough();
int32_t TechniqueVerticalSpeed(TaskRecord* task);
bool TrailStep(TaskRecord* task);
void TrailClear(TaskRecord* bullet);
// Without the battle rules the facing of the task's motion is set.
void SetFaceAngle(TaskRecord* task, int32_t angle);
// Null for an id outside 0-31 as well.
TaskRecord* MekaTask(int32_t id);
