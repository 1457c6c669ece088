// The title screen; the script rests until its Destroy sets the run wait.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class TitleScreen : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
TitleScreen* NewTitleScreen();
