// An ending animation (words 1, 8 and 2-5).
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class EndingAnimation : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
EndingAnimation* NewEndingAnimation();
