// The battle preparation menu (main mode 3): its state block and table of
// state handlers, the two shared menu sheets, and the small battle stage
// behind it on which the player's mecha and the opponent are put up. The
// preview stage (preview.h) and the panels reuse the block and the sheets.
// The menu's state byte, the selected mecha type and technique and the
// technique and command lists live in the panels' block (BatMenuPanels),
// the rest here.
#pragma once

#include <cstdint>

#include "battle_modes/menu_panels.h"

struct TaskRecord;

// A list panel's slot in the block: its task (null while closed) and its
// state.
struct BatMenuPanelSlot {
  TaskRecord* panel;
  int32_t state;
};

struct BatMenuStateRecord {
  // The mecha list's pictures, "Bmp\BatParts\MekaPnl.grp" and
  // "Bmp\BatParts\PilotPnl.grp", with their one reference count.
  int32_t meka_sheet;
  int32_t pilot_sheet;
  uint8_t picture_refs;
  int32_t meka_scroll;  // first visible entry; kept while the list is closed
  TaskRecord* list_background;
  TaskRecord* info_page;
  BatMenuPanelSlot meka_list;
  // "Bmp\Menu\Menu.grp" and "Bmp\BatParts\Parts.grp", with their count.
  uint8_t sheet_refs;
  int32_t menu_sheet;
  int32_t parts_sheet;
  int32_t opponent_type;
  // The preview stage's.
  TaskRecord* practice_notice;
  uint8_t view_flag;  // 0 normal view, 1 compact view
  int32_t demo_waza;
  int32_t demo_timer;
};
extern BatMenuStateRecord BatMenuState;

enum : int32_t {
  BATMENU_STATES = 25,
  BATMENU_OPPONENT_TYPE = 14,
};
// The stage map and the menu background (render-root picture slot 8).
inline constexpr char kBatMenuMap[] = "09_01_00";
constexpr int32_t BATMENU_BACK_PICTURE = 8;

// One frame of main mode 3: the handler of the current state, again for as
// long as it returns 1.
void BatMenu_Exec();
// Start-up: both blocks cleared (sheet and picture slots -1, no technique
// chosen).
void BatMenu_Reset();
// The handler of a state: 1 to run the (possibly new) state's handler again
// this frame, anything else to end the frame's menu work. Null for a state
// without one.
using BatMenuHandler = int32_t (*)();
BatMenuHandler BatMenu_Handler(int32_t state);

// The reference-counted menu sheets.
void BatMenu_Sheets_Load();
void BatMenu_Sheets_Release();
// 1: the battle stage on screen (scene rows drawing, the battle tasks
// running); 0: the menu background instead.
void BatMenu_Stage_Show(int32_t on);
// The player's mecha and the opponent put up facing each other.
void BatMenu_Stage_Pair();
// The menu background back, and the two mecha gone.
void BatMenu_Stage_Clear();

// Every sound effect (0-181) stopped at once.
void BatMenu_Se_Stop_All();
