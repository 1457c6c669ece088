// The debug overlay: the 8 x 8 debug font, the four live windows, the
// switches that the stage's drawing reads, the task link lines and the
// hot keys.
#pragma once

#include <cstdint>

#include "platform/shell/fixed_math.h"
#include "stage/debug_view.h"

struct TaskRecord;

// Switch state bytes, 0 = off; never saved.
extern uint8_t DebugSwitches[DBG_SWITCH_COUNT];
// The cycling colour intensity of each switch.
extern int32_t DebugSwitchLevels[DBG_SWITCH_COUNT];
// The window tasks 0-3 (info, task counts, mecha of side 0 and of side 1);
// null while a window does not exist.
extern TaskRecord* DebugWindowTasks[DBG_WINDOW_COUNT];
// Throttles the hot keys: they act at most once every 300 ms.
extern IntervalTimer DebugKeyTimer;
// Surface slot of the debug font sheet, -1 when not loaded.
extern int32_t DebugFontSlot;

// The per-task data of a debug window.
struct DebugWindow {
  int32_t width, height;  // of the window's surface
  int32_t name_width;     // values start at this x
  int32_t x, y;           // on the screen
  int32_t side;           // 0 or 1 for the mecha tables, -999 for the others
};
static_assert(sizeof(DebugWindow) == 24);

// Character c of the font is the 8 x 8 cell at x = (c - 33) x 8 of the
// sheet; characters are 7 pixels apart.
constexpr int32_t DBG_FONT_CELL = 8;
constexpr int32_t DBG_FONT_ADVANCE = 7;

void DBG_Init();
int32_t DBG_Release();
void DBG_Release_Sheet();

// Formats (at most 255 characters) and draws the text in the debug font
// into the surface of the slot from (x, y). A character without a cell on
// the sheet draws nothing and still advances; nothing is drawn without the
// sheet or the surface.
void DBG_Print(int32_t surface_slot, int32_t x, int32_t y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The same for a text as it is.
void DBG_Print_Text(int32_t surface_slot, int32_t x, int32_t y, const char* text);

// The windows: Create builds the task with its surface and item names,
// Open also gives it its step and keeps it in DebugWindowTasks. Null when
// the task, its surface or its sprite instance cannot be made.
TaskRecord* DBG_Win_Create(int32_t index, int32_t x, int32_t y, int32_t side);
TaskRecord* DBG_Win_Open(int32_t index, int32_t x, int32_t y, int32_t side);

// The hot keys, once a frame; acts only in debug mode and never while a
// replay records or plays.
int32_t DBG_Keys();
// The same over a given held-key test (DirectInput key codes); DBG_Keys
// passes the keyboard's.
int32_t DBG_Keys_Poll(int32_t (*key_down)(int32_t dik));

// The state byte of a switch (DebugSwitch); 0 when off or out of range.
int32_t DBG_Switch_Get(int32_t index);
// 0 switches off, 1 on, any other value toggles; switches 0-3 show or hide
// their window.
void DBG_Switch_Set(int32_t index, int32_t value);
// Advances every switch's intensity by 16; 256 or more wraps to 128.
void DBG_Switch_Cycle();
// The switch's outline colour in the screen's 16-bit pixel format (switches
// 4-12); 0 for the others.
int32_t DBG_Switch_Color(int32_t index);

struct DisplaySurface;
// While switch 12 is on: a line from each followed task's sprite to its
// follower's (the render root's present row).
void DBG_Draw_Links(DisplaySurface* target);
