// A one-line caption (word 17).
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class CaptionBox : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
CaptionBox* NewCaptionBox();
