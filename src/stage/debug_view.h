// The debug switches that the stage's drawing shows, and how it asks for
// them: the debug tools above fill DebugViewHooks at start-up. Without them every
// switch reads off and nothing extra is drawn.
#pragma once

#include <cstdint>

struct DisplaySurface;

enum DebugSwitch : int32_t {
  DBG_SW_INFO_WINDOW = 0,
  DBG_SW_TASK_WINDOW = 1,
  DBG_SW_MEKA_WINDOW_0 = 2,
  DBG_SW_MEKA_WINDOW_1 = 3,
  DBG_SW_SPRITE_OUTLINES = 4,  // every drawn sprite part and image
  DBG_SW_HEIGHT_LINES = 5,     // each scene sprite's height at its position
  DBG_SW_ANCHOR_CIRCLES = 6,   // each scene frame sprite's anchor
  DBG_SW_MAP_GRID = 7,         // map grid, cell flags and the camera target
  DBG_SW_BOXES = 8,            // collision and attack boxes of scene sprites
  DBG_SW_MAP_OBJ_FRONT = 9,    // map-object parts drawn again in front
  DBG_SW_MAP_OBJ_RECT = 10,    // the whole rectangle of such a part
  DBG_SW_EVENT_RANGES = 11,    // every used event range
  DBG_SW_TASK_LINKS = 12,      // lines between following tasks
  DBG_SWITCH_COUNT = 13,
  // Switches 0-3 each show one of the debug windows.
  DBG_WINDOW_COUNT = 4,
};

struct DebugViewHookTable {
  // The switch's state byte, 0 when off.
  int32_t (*switch_get)(int32_t index);
  // The switch's outline colour in the screen's pixel format (low 16 bits).
  int32_t (*switch_color)(int32_t index);
  // The task link lines, drawn on the finished frame.
  void (*draw_links)(DisplaySurface* target);
};
extern DebugViewHookTable DebugViewHooks;

int32_t DebugSwitchOn(int32_t index);
uint16_t DebugSwitchColor(int32_t index);
void DebugDrawLinks(DisplaySurface* target);
