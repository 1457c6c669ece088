// An ending effect: a picture (word 17) drifting by words 2-5.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class DriftingPicture : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
DriftingPicture* NewDriftingPicture();
