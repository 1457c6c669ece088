/*
 * Shows the mouse pointer as a sprite owned by a system task whose number is kept in
 * MouseCursorTaskNo. Creation loads the sprite set, starts animation 0 and stores the number,
 * through which the visibility and animation setters find the task; they do nothing when it is
 * gone. Each run of the task function reads the pointer, records movement in MouseMoved, and
 * places or hides the sprite. Destruction releases the sprite and its set and brings the system
 * cursor back.
 */
#include "stage/cursor.h"

#include "host/input.h"
#include "host/window.h"
#include "platform/shell/util.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"

int32_t MouseCursorTaskNo = -1;
uint8_t MouseMoved = 0;

namespace {

// Null unless the record is live and has data, so callers may use Data on the result unchecked.
TaskRecord* CursorTask() {
  TaskRecord* task = TASK_Get(MouseCursorTaskNo);
  return task && task->live && task->data ? task : nullptr;
}

MouseCursorData* Data(TaskRecord* task) {
  return static_cast<MouseCursorData*>(task->data);
}

SpriteInstance* Instance(TaskRecord* task) {
  return task->sprite ? SPR_Get(task->sprite->instance) : nullptr;
}

int32_t DestroyCursor(TaskRecord* task) {
  // If a newer cursor has taken over the number, destroying the older one leaves it alone.
  if (task->tNo == MouseCursorTaskNo) MouseCursorTaskNo = -1;
  if (task->sprite) SPR_Delete(&task->sprite->instance);
  SPR_Set_Free(Data(task)->set);
  // Without the sprite the system's own cursor is needed again.
  host::WindowShowSystemCursor(true);
  return 1;
}

}  // namespace

TaskRecord* CreateMouseCursor(const char* spr_path) {
  TaskRecord* task = TASK_Create(TASK_CAT_MOUSECURSOR, TASK_GROUP_SYSTEM,
                                 static_cast<int32_t>(sizeof(MouseCursorData)));
  if (!task) return nullptr;
  task->layer = 4;
  TaskSprite* sprite = TASK_Spr_Create(task);
  task->on_destroy = DestroyCursor;
  MouseCursorData* data = Data(task);
  // -1 means no set was loaded; DestroyCursor passes on whatever stands here.
  data->set = -1;
  int32_t set = SPR_Set_Find_Free();
  // A null path, no free set or a failed load still yields a task, just without a sprite.
  if (spr_path && set >= 0 && SPR_Set_Load(set, MakePath("%s", spr_path).c_str(), 0)) {
    data->set = set;
    int32_t index = SPR_Find_Free();
    if (index >= 0 && SPR_Create_Frame(index, task->tNo, 0, 320, 240, set, 0)) {
      sprite->instance = index;
      SPR_Anim_Start(index, 0, 1, 1);
    }
  }
  data->anim = 0;
  MouseCursorTaskNo = task->tNo;
  ShowMouseCursor(1);
  return task;
}

TaskRecord* CreateMouseCursorTask(const char* spr_path) {
  TaskRecord* cursor = CreateMouseCursor(spr_path);
  if (!cursor) return nullptr;
  TASK_Exec_Create(cursor, 0);
  TASK_Func_Set(cursor, 0, 0, MouseCursorTask, nullptr);
  TASK_Func_Set(cursor, 0, 1, TASK_Func_Nop, nullptr);
  TASK_Func_Change(cursor, 0, 0);
  SetMouseCursorAnim(0);
  return cursor;
}

void ShowMouseCursor(int32_t flag) {
  TaskRecord* task = CursorTask();
  SpriteInstance* sp = task ? Instance(task) : nullptr;
  if (!sp) return;
  sp->visible = static_cast<uint8_t>(flag);
  // The ground-clip byte means nothing to a front sprite: it keeps the
  // wished visibility while the mouse is off the screen.
  sp->ground_clip = static_cast<uint8_t>(flag);
}

void SetMouseCursorAnim(int32_t n) {
  TaskRecord* task = CursorTask();
  // -1 hides the sprite and 0 to 4 pick an animation; other values change nothing.
  if (!task || n < -1 || n > 4) return;
  MouseCursorData* data = Data(task);
  // Repeating the current number does not restart the animation.
  if (n == data->anim) return;
  if (SpriteInstance* sp = Instance(task)) {
    if (n == -1) {
      sp->visible = 0;
    } else {
      sp->visible = 1;
      SPR_Anim_Start(task->sprite->instance, n, 1, 1);
    }
  }
  data->anim = n;
}

int32_t MouseCursorTask(TaskRecord* task, int32_t) {
  MouseCursorData* data = Data(task);
  int32_t x = 0, y = 0;
  // The host gives the pointer in picture coordinates, windowed or not.
  host::ReadMousePosition(&x, &y);
  // Compared before the bounds test, so movement off the screen counts too.
  MouseMoved = x != data->last_x || y != data->last_y ? 1 : 0;
  data->last_x = x;
  data->last_y = y;
  SpriteInstance* sp = Instance(task);
  // x 639 is still inside, 640 hides the sprite.
  if (x >= 0 && x < 640 && y >= 0 && y < 480) {
    // Without a cursor sprite (its set failed to load) the system's cursor
    // stays, so the player is never left without one.
    if (sp) {
      host::WindowShowSystemCursor(false);
      // Brings back the visibility last wished for after the mouse returns, except while animation
      // -1 is set.
      if (data->anim != -1) sp->visible = sp->ground_clip;
      sp->x = static_cast<int16_t>(x);
      sp->y = static_cast<int16_t>(y);
    }
  } else if (sp) {
    sp->visible = 0;
  }
  return task->live_next;
}
