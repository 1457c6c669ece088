// The heartbeat line; the script does not wait for it.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class HeartbeatLine : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
HeartbeatLine* NewHeartbeatLine();
