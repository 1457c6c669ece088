// An ending effect that pans a picture (word 17).
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class PicturePanEffect : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
PicturePanEffect* NewPicturePanEffect();
