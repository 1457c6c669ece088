// The list-panel kit of the battle preparation menu: a panel task owning up
// to 32 anchored rows that ease toward their anchors each frame, scroll by
// one row through a ring with a spare row, and carry picture, strip and
// scroll-bar widgets of their own. Also the do-nothing handler that tasks and
// the map gimmick tables use program-wide.
#pragma once

#include <cstdint>

#include "platform/shell/fixed_math.h"
#include "platform/shell/util.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"

// Does nothing and reports done: a destroy callback with nothing to release,
// or a gimmick part that finishes on its first frame.
int32_t Handler_True(TaskRecord* task);

enum EaseMode : int32_t {
  EASE_HALF = 0,
  EASE_TWO_THIRDS = 1,
  EASE_FINE = 2,
  EASE_PIXEL = 3,
  EASE_JUMP = -1,  // any mode not listed jumps
};
// A step bound of Panel_EaseStep that is not applied.
constexpr int32_t EASE_NO_BOUND = -999;

enum PanelAnchorCode : int32_t {
  ANCHOR_ABSOLUTE = -1,
  ANCHOR_OWN_LEFT = 0,
  ANCHOR_OWN_RIGHT = 1,
  ANCHOR_OWN_TOP = 2,
  ANCHOR_OWN_BOTTOM = 3,
  ANCHOR_OWN_CENTRE_X = 4,
  ANCHOR_OWN_CENTRE_Y = 5,
  ANCHOR_PANEL_LEFT = 10,
  ANCHOR_PANEL_RIGHT = 11,
  ANCHOR_PANEL_TOP = 12,
  ANCHOR_PANEL_BOTTOM = 13,
  ANCHOR_PREV_LEFT = 20,
  ANCHOR_NEXT_LEFT = 30,
  ANCHOR_ROW_LEFT = 40,  // of the row in the reference field
};

enum : int32_t {
  PANEL_ROW_COUNT = 32,
  PANEL_ROW_WIDGETS = 8,
  // Two sentinels, the spare and one extra row leave this many for the
  // visible rows.
  PANEL_VISIBLE_MAX = PANEL_ROW_COUNT - 4,
  PANEL_SAVED_TARGETS = 8,
};

// Edges of a row's anchors and rectangle.
enum : int32_t {
  PANEL_EDGE_LEFT = 0,
  PANEL_EDGE_TOP = 1,
  PANEL_EDGE_RIGHT = 2,
  PANEL_EDGE_BOTTOM = 3
};

// Clip index of a row: the panel rectangle, the list area, or its own.
enum : int32_t { PANEL_CLIP_PANEL = 0, PANEL_CLIP_LIST = 1, PANEL_CLIP_OWN = 2 };

struct PanelAnchor {
  int32_t code;   // PanelAnchorCode
  int32_t value;  // resolved, written by the owner
  int32_t offset;
  int32_t ref_row;  // codes 40-43
  int32_t mode;     // EaseMode
};

struct PanelRow {
  uint8_t used;
  int32_t entry;  // the data index the row shows
  int32_t clip;   // PANEL_CLIP_*
  Rect rect;      // current, eased toward the anchors
  TaskRecord* widgets[PANEL_ROW_WIDGETS];
  int32_t evr;  // event range, -1 none
  int32_t prev, next;
  PanelAnchor anchors[4];  // PANEL_EDGE_*
  PanelAnchor saved[2];    // top and bottom while the information page is up
};

struct MenuPanelData {
  uint8_t slot;
  int32_t priority;
  int32_t left, top, right, bottom;
  int32_t target_left, target_right;
  int32_t saved_targets[PANEL_SAVED_TARGETS][2];
  uint8_t saved_depth;
  int32_t visible, total;
  TaskRecord* left_border;
  TaskRecord* right_border;
  TaskRecord* cursor;
  TaskRecord* scroll_bar;
  int32_t top_sentinel, first, last, spare, bottom_sentinel;
  Rect clip[2];
  int32_t rows_used;
  PanelRow rows[PANEL_ROW_COUNT];
};

// Widget records; each starts with its x and y anchors.
struct PanelPart {
  PanelAnchor x, y;
  int32_t row;
  int32_t second_surface;  // -1 none; released with the task
};

struct PanelBorderLine {
  PanelAnchor x, y;
  uint8_t index;
  int32_t width;
  int32_t offset, period, speed;
};

struct PanelRowLine {
  PanelAnchor x, y;
  int32_t row;
  int32_t offset, period, speed;
};

// Turns the thumb back into a scroll position and refills the panel's rows.
using PanelApplyFunc = void (*)(TaskRecord* panel);

struct PanelScrollBar {
  PanelAnchor x, y;
  int32_t current_x;
  int32_t track_top;
  int32_t thumb_top;
  int32_t thumb_surface;
  int32_t evr;
  int32_t track_height;
  int32_t thumb_height;
  int32_t clip;  // -1 none
  int32_t press_x, press_y;
  int32_t last_x, last_y;
  int32_t grab;  // mouse y - thumb top at the press
  uint8_t hovered;
  uint8_t pulse_direction;
  IntervalTimer pulse;
  PanelApplyFunc apply;  // the owner's, after a press or a drag step
};

// The variants of the per-frame row pass.
enum PanelListArea : int32_t {
  PANEL_AREA_BETWEEN_SENTINELS = 0,  // the list area lies between the sentinels
  PANEL_AREA_FULL_HEIGHT = 1,        // the panel's columns over 0..480
};

// The menu sheet every panel picture is cut from, -1 while it is not loaded.
// The battle preparation menu sets it when it loads its sheets.
extern int32_t PanelMenuSheet;

// 0: nothing to do, 1: moved, 2: arrived.
int32_t Panel_EaseStep(int32_t mode, int32_t* value, int32_t target, int32_t min_step,
                       int32_t max_step);

void Panel_SetAnchor(PanelAnchor* anchor, int32_t code, int32_t offset, int32_t ref_row,
                     int32_t mode);
int32_t Panel_ResolveAnchor(const PanelAnchor* anchor, TaskRecord* panel, int32_t row);

// The panel's data, or null for a task that is not a live panel.
MenuPanelData* Panel_Data(TaskRecord* panel);
// A MENU_BRAIN task with its rows cleared, on Exec row 0 with no step yet.
TaskRecord* Panel_Create(int32_t priority);
// The row at the index, or null outside the table.
PanelRow* Panel_Row(TaskRecord* panel, int32_t row);
// The row whose event range is `evr`, or -1.
int32_t Panel_RowOfRange(TaskRecord* panel, int32_t evr);
// Marks the row used and sets its four anchors (codes with their offsets,
// each eased with `mode`).
void Panel_SetRow(TaskRecord* panel, int32_t row, int32_t entry, int32_t clip,
                  const int32_t codes[4], const int32_t offsets[4], int32_t mode);
// Links the rows first..last in index order.
void Panel_LinkRows(TaskRecord* panel, int32_t first, int32_t last);
void Panel_InitRowRect(TaskRecord* panel, int32_t row);
void Panel_UpdateRows(TaskRecord* panel, int32_t max_step, int32_t list_area);
void Panel_ScrollRing(TaskRecord* panel);
void Panel_ScrollRingBack(TaskRecord* panel);

TaskRecord* Panel_CreatePart(int32_t row, TaskRecord* panel, SpriteDrawFunc draw, int32_t priority);
TaskRecord* Panel_CreateRowLine(int32_t row, int32_t speed, const Rect* piece, TaskRecord* panel,
                                int32_t priority);
TaskRecord* Panel_CreateBorderLine(int32_t index, int32_t speed, const Rect* piece,
                                   TaskRecord* panel, int32_t priority);
// The track and thumb built from the sheet column pieces at `piece_y`
// (y, y + 8, y + 16 of x 264 and 280) for a track of `track_height`.
TaskRecord* Panel_CreateScrollBar(int32_t priority, TaskRecord* panel, int32_t track_height,
                                  int32_t piece_y, PanelApplyFunc apply);
// The widget record of a widget task (each begins with its anchors).
template <typename T>
T* Panel_Widget(TaskRecord* widget) {
  return widget && widget->live ? static_cast<T*>(widget->data) : nullptr;
}

// The panel a widget or cursor belongs to (its parent link).
TaskRecord* Panel_Owner(TaskRecord* widget);
// The row widget at slot `slot` of the row, or null.
TaskRecord* Panel_RowWidget(TaskRecord* panel, int32_t row, int32_t slot);
void Panel_AddRowWidget(TaskRecord* panel, int32_t row, TaskRecord* widget);

void Panel_SetThumb(TaskRecord* panel, int32_t first_entry);
// The scroll position the thumb stands for.
int32_t Panel_ThumbPosition(TaskRecord* panel);
void Panel_SetArrow(TaskRecord* panel, int32_t down, int32_t shown);

// Scroll-bar input (the mouse position is the program's MouseX, MouseY).
void Panel_PressBar(TaskRecord* bar);
void Panel_DragThumb(TaskRecord* bar);
int32_t Panel_BarHoverEnter(int32_t evr, TaskRecord* bar);
int32_t Panel_BarHoverStay(int32_t evr, TaskRecord* bar);
int32_t Panel_BarHoverLeave(int32_t evr, TaskRecord* bar);

// The close step's enter work: the cursor frame, the scroll bar and every
// row's event range go.
void Panel_DeleteInputs(TaskRecord* panel);
// The closing code's work: the border strips and every row widget go.
void Panel_DeleteWidgets(TaskRecord* panel);

// The draw callbacks and steps of the widgets, for owners that build their
// own parts around them.
void Panel_DrawPart(int32_t instance);
int32_t Panel_PartStep(TaskRecord* part, int32_t row);
// The widget task drawn by a callback sprite instance, or null.
TaskRecord* Panel_InstanceTask(int32_t instance);
// The clip rectangle for a row clip index (the panel rectangle for an index
// outside 0..1).
Rect Panel_ClipRect(TaskRecord* panel, int32_t clip);
