// The mouse cursor: a system task whose front sprite follows the mouse.
#pragma once

#include <cstdint>

#include "stage/task.h"

// The cursor task's data.
struct MouseCursorData {
  int32_t anim;            // 0-4, -1 hidden
  int32_t last_x, last_y;  // the mouse position of the last frame
  int32_t set;             // the cursor's sprite set
};

// The cursor task's number, -1 when there is none.
extern int32_t MouseCursorTaskNo;
// 1 in a frame in which the mouse position changed.
extern uint8_t MouseMoved;

// The cursor task over the sprite set at the path (under the game folder),
// or null when no task is free. A set that cannot be loaded leaves the task
// without a sprite.
TaskRecord* CreateMouseCursor(const char* spr_path);
// The cursor as the game runs it: CreateMouseCursor with its one row on the
// following step, showing sequence 0.
TaskRecord* CreateMouseCursorTask(const char* spr_path);
void ShowMouseCursor(int32_t flag);
// -1 hides the cursor, 0-4 show it playing that sequence; others are ignored.
void SetMouseCursorAnim(int32_t n);
int32_t MouseCursorTask(TaskRecord* task, int32_t row);
