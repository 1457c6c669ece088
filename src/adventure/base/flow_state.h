// The state of the adventure flow machine, which the game menu, the load
// and replay menus, the script and the save loading set.
#pragma once

#include <cstdint>

enum FlowStateValue : int32_t {
  // States 1, 5 and 6 belong to the game menu, which sets and leaves them;
  // the machine does nothing in them.
  FLOW_MESSAGE = 0,
  FLOW_MENU_CLOSED = 2,
  FLOW_SHOW_WINDOWS = 3,
  FLOW_WINDOW_OPENING = 4,
  FLOW_RESTART = 7,
  FLOW_LOADED = 8,
  FLOW_REBUILD = 9,
  FLOW_TO_TITLE = 10,
  FLOW_PRACTICE = 11,
  FLOW_PRACTICE_LEFT = 12,
  FLOW_PRACTICE_ENTER = 13,
  FLOW_PREPARE_MENU = 14,
  FLOW_PRACTICE_INPUT = 15,
  FLOW_LEAVE_PREPARE = 16,
  FLOW_ENTER_PREPARE = 17,
  FLOW_RETURN_STORY = 18,
};

// The machine's state; 0 at start-up. The game menu, the load and replay
// menus, the script (command 12) and LoadSlot set states too.
extern int32_t gFlowState;
