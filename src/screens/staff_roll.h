// The staff roll, in its first (0) or second (1) form.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class StaffRoll : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
StaffRoll* NewStaffRoll(int32_t form);
