// The pop-up game menu controller; the one instance lives in the game-menu
// slot.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class GameMenu : public ScreenObject {
 public:
  // Rebuilds the buttons for menu kind 0-5.
  void BuildButtons(int32_t kind);
  // Opens the menu fully (adventure flow state 2).
  void Open();

  // Set by BuildButtons; 2 is the menu of a replay script.
  int32_t kind = 0;
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
GameMenu* NewGameMenu();
