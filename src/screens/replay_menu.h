// The replay menu (word 8); it shares the save-menu slot.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class ReplayMenu : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
ReplayMenu* NewReplayMenu();
