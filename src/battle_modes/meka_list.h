// The mecha list window of the battle preparation menu (panel slot 0 of
// BatMenuState): the 75 models, each shown once met, named once identified
// and with its pilot once known, and the enemy information page of a met
// model, which the widened panel reveals.
#pragma once

#include <cstdint>
#include <string>

struct TaskRecord;
struct CpuParam;

// Slot states of the mecha list.
enum : int32_t {
  MEKA_LIST_CLOSED = 0,
  MEKA_LIST_OPEN = 1,
  MEKA_LIST_ACTIVE = 2,
  MEKA_LIST_PAGE = 3,
  MEKA_LIST_CLOSING = 4,
  MEKA_LIST_GONE = 5,
};

constexpr int32_t MEKA_LIST_TYPES = 75;
constexpr int32_t MEKA_PAGE_WIDTH = 284;
constexpr int32_t MEKA_PAGE_HEIGHT = 448;
constexpr int32_t MEKA_DESCRIPTION_LINES = 5;

// What the page needs of the debug tools above: the 8 x 8 debug font. The
// game fills it at start-up; without it those texts are not drawn.
struct MekaListHookTable {
  void (*debug_print)(int32_t surface_slot, int32_t x, int32_t y, const char* text);
};
extern MekaListHookTable MekaListHooks;

// The information page's per-task data.
struct MekaInfoPage {
  int32_t x, y;
  uint8_t mode;   // 0 opaque, 1 blended at the level, 2 hidden
  int32_t level;  // 0..32
};

// The list's panel: (0, 132, 16, 248, 0, 7, 10) from the menu.
TaskRecord* BatMenu_List_Create(int32_t slot, int32_t start_x, int32_t target_left,
                                int32_t target_right, int32_t top, int32_t visible,
                                int32_t priority);
// The page of the selected mecha type.
TaskRecord* BatMenu_Info_Build(int32_t x, int32_t y, TaskRecord* parent, int32_t priority);
// The page's sections drawn into a 284 x 448 surface for type t with the
// model's AI parameters.
void BatMenu_Info_Paint(int32_t surface_slot, int32_t type, const CpuParam& param);

// The slot's dispatcher: the handler of its current state, once; 0 for a
// state without one. 1 in the frame the list has gone, or was cancelled.
int32_t BatMenu_MekaPanel_Dispatch();
// For the game menu's host: 0 while the list's panel is still alive, else
// the list is asked to open (1).
int32_t BatMenu_MekaPanel_Open();
// One frame of the list under the game menu's host: event ranges, then the
// dispatcher. 1 in the frame the player cancels the list.
int32_t BatMenu_MekaPanel_Input();

// The description line k (0-4) of a type; empty past its last line.
const char* BatMenu_Meka_Description(int32_t type, int32_t line);
