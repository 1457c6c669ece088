// The script's choice menu: word 1 is the context variable that receives the
// choice, words 17-21 up to five texts.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class ChoiceMenu : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
ChoiceMenu* NewChoiceMenu();
