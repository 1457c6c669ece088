// The save and load menu: word 8 is 1 for saving; loading stores the chosen
// slot in gChosenSlot.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class SaveMenu : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
SaveMenu* NewSaveMenu();
