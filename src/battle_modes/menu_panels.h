// The technique list and the command list of the battle preparation menu,
// built on the list-panel kit, and the glowing cursor frame all its panels
// share.
#pragma once

#include <cstdint>

#include "platform/shell/util.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"

struct DisplaySurface;

// The fields of the battle preparation menu these panels read and write.
struct BatMenuPanelState {
  TaskRecord* waza_panel;
  int32_t waza_state;   // BATMENU_PANEL_*
  int32_t waza_scroll;  // first visible technique
  TaskRecord* command_panel;
  int32_t command_state;
  int32_t last_command;
  int32_t selected_type;
  int32_t selected_waza;
  uint8_t menu_state;  // the menu's own state byte
};
extern BatMenuPanelState BatMenuPanels;
// The technique the menu chose (-1 none).
int32_t BatMenu_Selected_Waza();

// States of both panels.
enum : int32_t {
  BATMENU_PANEL_CLOSED = 0,
  BATMENU_PANEL_OPEN = 1,
  BATMENU_PANEL_ACTIVE = 2,
  BATMENU_PANEL_CLOSING = 3,
  BATMENU_PANEL_DONE = 4,
};

// Menu states the panels hand over to.
enum : uint8_t {
  BATMENU_STATE_WAZA_CANCEL = 13,
  BATMENU_STATE_WAZA_CHOSEN = 14,
};

enum : int32_t { BATMENU_COMMAND_COUNT = 7 };

// The cursor frame's record (MENU_CURSOR).
struct PanelCursor {
  int32_t vbar_surface;  // released with the task
  int32_t row;
  int32_t x, y;
  int32_t inset_x, inset_y;
};

// Null when the type has no techniques or no task is free.
TaskRecord* BatMenu_CreateWazaPanel(int32_t type, int32_t start_x, int32_t target_left,
                                    int32_t target_right, int32_t top, int32_t visible_max,
                                    int32_t priority);
TaskRecord* BatMenu_CreateCommandPanel(int32_t start_x, int32_t target_left, int32_t target_right,
                                       int32_t top, int32_t visible, int32_t priority);
TaskRecord* BatMenu_CreateCursor(int32_t row, int32_t inset_x, int32_t inset_y, TaskRecord* panel,
                                 int32_t priority);
// 0 moved, 1 on the top (bottom) sentinel, 2 on the first (last) visible row
// with scrolling allowed.
int32_t BatMenu_CursorUp(TaskRecord* panel, int32_t scroll_allowed);
int32_t BatMenu_CursorDown(TaskRecord* panel, int32_t scroll_allowed);
// The row the panel's cursor frame stands on, or -1.
int32_t BatMenu_CursorRow(TaskRecord* panel);
void BatMenu_CursorTo(TaskRecord* panel, int32_t row);

// The technique list's scroll by one and thumb application.
void BatMenu_WazaScrollForward(TaskRecord* panel);
void BatMenu_WazaScrollBack(TaskRecord* panel);
void BatMenu_WazaApplyThumb(TaskRecord* panel);

// Called by the menu once a frame: the technique panel's handler for its
// state (0 when there is none), and the command panel's handlers for as long
// as they return 1.
int32_t BatMenu_WazaPanel_Exec();
int32_t BatMenu_CommandPanel_Exec();
// Puts the technique list into its closing step (state 3).
void BatMenu_WazaPanel_Close();
// The menu state each command leads to.
uint8_t BatMenu_CommandMenuState(int32_t command);

// Building blocks of the menu's panels, shared with the mecha list.
// Copies a menu-sheet piece into a surface, clipped only to the surface.
void BatMenu_SheetCopy(DisplaySurface* dst, int32_t x, int32_t y, const Rect& piece);
// A widget's x and y anchors (jumping).
void BatMenu_WidgetAnchors(TaskRecord* widget, int32_t x_code, int32_t x_offset, int32_t y_code,
                           int32_t y_offset);
// A part with a fresh surface, a row strip, and a row's event range, added
// to the row.
TaskRecord* BatMenu_RowPart(TaskRecord* panel, int32_t row, SpriteDrawFunc draw, int32_t priority,
                            int32_t width, int32_t height, int32_t x_code, int32_t x_offset,
                            int32_t y_code, int32_t y_offset);
TaskRecord* BatMenu_RowStrip(TaskRecord* panel, int32_t row, int32_t speed, const Rect& piece,
                             int32_t priority, int32_t y_code, int32_t y_offset);
int32_t BatMenu_RowRange(TaskRecord* panel, int32_t row, int32_t group);
// The hover callback that moves the cursor to the row under the mouse.
int32_t BatMenu_RowHoverEntered(int32_t evr, TaskRecord* panel);
// The panels' edges eased toward targets (2 when the right edge arrived),
// the close step's enter work, and its convergence (true when done).
int32_t BatMenu_PanelEaseEdges(TaskRecord* panel, int32_t left_target, int32_t right_target);
int32_t BatMenu_PanelCloseEnter(TaskRecord* panel, int32_t row, int32_t step);
bool BatMenu_PanelCloseEdges(TaskRecord* panel, int32_t max_step, int32_t list_area);
// Cancel in the battle-side menus: PAD_BUTTON2 or PAD_BUTTON9 pressed, or
// the right button.
bool BatMenu_CancelPressed();
