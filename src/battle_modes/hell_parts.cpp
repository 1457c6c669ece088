/*
 * Hands out handles to parts tasks that notice when their task is gone. Hell_Part_Adopt stamps a
 * fresh serial into the task's data and keeps it in the handle beside the pointer. The other
 * functions go through Hell_Part_Task, which yields the task just while both serials match, so a
 * stale handle does nothing even if its record has been reused.
 */
#include "battle_modes/hell_parts.h"

#include "battle/hud.h"
#include "platform/raster/raster.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"

namespace {

// Never 0, which every parts task starts with.
int32_t g_next_serial = 1;

PartsData* Data(TaskRecord* task) {
  if (!task || !task->live || task->category != TASK_CAT_PARTS || !task->data) return nullptr;
  return static_cast<PartsData*>(task->data);
}

}  // namespace

HellPart Hell_Part_Adopt(TaskRecord* task, bool centred) {
  PartsData* data = Data(task);
  if (!data) return HellPart{};
  if (g_next_serial <= 0) g_next_serial = 1;
  // Adopting the same task again gives it a new serial, so handles made before stop working.
  data->spare = g_next_serial++;
  HellPart part{task, data->spare};
  if (centred) {
    if (SpriteInstance* sp = Hell_Part_Sprite(part)) sp->centring = 1;
  }
  return part;
}

TaskRecord* Hell_Part_Task(const HellPart& part) {
  const PartsData* data = Data(part.task);
  return data && part.serial != 0 && data->spare == part.serial ? part.task : nullptr;
}

SpriteInstance* Hell_Part_Sprite(const HellPart& part) {
  TaskRecord* task = Hell_Part_Task(part);
  if (!task || !task->sprite) return nullptr;
  return SPR_Get(task->sprite->instance);
}

void Hell_Part_Remove(HellPart* part) {
  if (TaskRecord* task = Hell_Part_Task(*part)) TASK_Delete(task);
  *part = HellPart{};
}

void Hell_Part_Restart(const HellPart& part, int32_t row) {
  if (TaskRecord* task = Hell_Part_Task(part)) TASK_Seq_Reset(task, row);
}

int32_t Hell_Part_Surface(const HellPart& part) {
  const SpriteInstance* sp = Hell_Part_Sprite(part);
  if (!sp || sp->kind != SPR_KIND_IMAGE) return -1;
  return sp->surface_slot;
}

void Hell_Part_Plain(const HellPart& part, int32_t row) {
  if (TaskRecord* task = Hell_Part_Task(part)) TASK_Seq_Fade(task, row, 0, 31, 31, 0);
}

void Hell_Part_End_After(const HellPart& part, int32_t frames) {
  TaskRecord* task = Hell_Part_Task(part);
  if (!task) return;
  // No frames to wait means deletion now, within this call.
  if (frames <= 0) {
    TASK_Delete(task);
    return;
  }
  TASK_Seq_Wait(task, 0, frames);
  TASK_Seq_End(task, 0);
}

void Hell_Part_Leave(HellPart* part, int32_t zoom, int32_t frames) {
  if (TaskRecord* t = Hell_Part_Task(*part)) {
    // Rows 0 and 1 are reset and refilled so that zoom and fade take the same number of frames;
    // row 0 then ends the task. The caller's handle is emptied without waiting for that.
    TASK_Seq_Reset(t, 0);
    TASK_Seq_Reset(t, 1);
    TASK_Seq_Zoom(t, 0, -999, zoom, frames);
    TASK_Seq_End(t, 0);
    TASK_Seq_Fade(t, 1, DM_ALPHA, -999, 0, frames);
  }
  *part = HellPart{};
}
