// The rest-time display (word 1 the rest-time selector); its Close ends it.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class RestTimeDisplay : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
RestTimeDisplay* NewRestTimeDisplay();
