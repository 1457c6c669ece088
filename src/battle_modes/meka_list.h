// The mecha list window of the battle preparation menu (panel slot 0 of
// BatMenuState): the 75 models met so far, and the enemy information page
// of one of them.
#pragma once

#include <cstdint>

// Slot states of the mecha list.
enum : int32_t {
  MEKA_LIST_CLOSED = 0,
  MEKA_LIST_OPEN = 1,
  MEKA_LIST_ACTIVE = 2,
  MEKA_LIST_PAGE = 3,
  MEKA_LIST_CLOSING = 4,
  MEKA_LIST_GONE = 5,
};

// The slot's dispatcher: the handler of its current state, once; 0 for a
// state without one. 1 in the frame the list has gone.
int32_t BatMenu_MekaPanel_Dispatch();
// For the game menu's host: 0 while the list's panel is still alive, else
// the list is asked to open (1).
int32_t BatMenu_MekaPanel_Open();
// One frame of the list under the game menu's host: event ranges, then the
// dispatcher. 1 in the frame the list has gone.
int32_t BatMenu_MekaPanel_Input();
