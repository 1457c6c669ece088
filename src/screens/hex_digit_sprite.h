// A hexadecimal digit sprite (word 1) over a tiled scroll (word 24).
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class HexDigitSprite : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
HexDigitSprite* NewHexDigitSprite();
