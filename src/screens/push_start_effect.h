// The push-start effect; it holds its slot.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class PushStartEffect : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
PushStartEffect* NewPushStartEffect();
