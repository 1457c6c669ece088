// Event ranges: the clickable screen rectangles of the battle-side menus,
// fixed or following a task's sprite, with hover states and hover and input
// callbacks. Each frame the owning screen runs EVR_Hit_Test, EVR_Update and
// EVR_Input in that order.
#pragma once

#include <cstdint>

#include "platform/shell/input.h"
#include "platform/shell/util.h"

struct TaskRecord;
struct DisplaySurface;

enum : int32_t { EVR_COUNT = 64, EVR_GROUP_COUNT = 8 };

enum EventRangeKind : int32_t {
  EVR_KIND_FREE = 0,
  EVR_KIND_RECT = 1,         // a fixed screen rectangle
  EVR_KIND_SPRITE_RECT = 2,  // the task sprite's rectangle plus the stored offsets
  EVR_KIND_SPRITE_POS = 3,   // the task sprite's position plus the stored offsets
};

// Input event kinds and buttons.
enum : int32_t { EVENT_PRESSED = 0, EVENT_REPEAT = 1, EVENT_HELD = 2, EVENT_RELEASED = 3 };
enum : int32_t {
  EVR_BUTTON_MOUSE_LEFT = 0,
  EVR_BUTTON_MOUSE_RIGHT = 1,
  EVR_BUTTON_PAD1 = 2,
  EVR_BUTTON_PAD2 = 3,
  EVR_BUTTON_PAD3 = 4,
  EVR_BUTTON_COUNT = 5,
};

// Hover and input callbacks get the range's index and its task (null for a
// fixed rectangle); the result is not used.
using EventRangeFunc = int32_t (*)(int32_t index, TaskRecord* task);

struct EventRangeEntry {
  uint8_t disabled;
  int32_t kind;  // EventRangeKind
  TaskRecord* task;
  int32_t group;                  // 0-7, lower groups are tested first
  int32_t hover;                  // HoverState
  Rect rect;                      // kind 1: the rectangle; kinds 2 and 3: edge offsets
  EventRangeFunc hover_funcs[4];  // entered, staying, left, idle
  EventRangeFunc input_funcs[4][EVR_BUTTON_COUNT];  // [EVENT_*][EVR_BUTTON_*]
};

// Every operation refuses a range number outside 0-63: the ones that give
// the number back give -999, the others do nothing (or report 0).
void EVR_Init();
int32_t EVR_Find_Free();
// kind, task number or -1, group, rectangle or null -> index, or -999 when
// the table is full.
int32_t EVR_Add(int32_t kind, int32_t task_no, int32_t group, const Rect* rect);
void EVR_Delete(int32_t n);
// -999 keeps a value.
int32_t EVR_Set_Rect(int32_t n, int32_t left, int32_t top, int32_t right, int32_t bottom);
void EVR_Get_Rect(int32_t n, Rect* out);
int32_t EVR_Set_Disable(int32_t n, int32_t flag);
// The disabled byte; a number outside the table counts as disabled (1).
int32_t EVR_Is_Disabled(int32_t n);
int32_t EVR_Set_Hover_Func(int32_t n, EventRangeFunc entered, EventRangeFunc staying,
                           EventRangeFunc left, EventRangeFunc idle);
int32_t EVR_Set_Input_Func(int32_t n, int32_t button, EventRangeFunc pressed, EventRangeFunc repeat,
                           EventRangeFunc held, EventRangeFunc released);
// 1 and the range on the screen; 0 when its task or sprite has gone.
int32_t EVR_Get_Screen_Rect(int32_t n, Rect* out);
// The hovered range, or -1; moves every range's hover state on.
int32_t EVR_Hit_Test(int32_t mouse_x, int32_t mouse_y);
// Calls each used, enabled range's callback for its hover state.
void EVR_Update();
// The first event of the frame goes to the hovered range that has a callback
// for it: the range's index, or -1.
int32_t EVR_Input(VirtualPad pad, uint32_t mouse_buttons);
// Range outlines while debug switch 11 is on.
void EVR_Debug_Draw(DisplaySurface* surface);
// The entry, or null outside 0-63.
const EventRangeEntry* EVR_Get(int32_t n);
