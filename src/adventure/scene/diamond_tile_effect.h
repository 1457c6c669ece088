// The diamond tiles: 81 large diamonds of the captured screen that appear
// through noise or vanish in an additive flash, each at its own moment.
#pragma once

#include "adventure/gfx/screen_object.h"

// A new, unregistered DiamondTileEffect; null until the effect is written, so its
// starter registers nothing and the script does not wait on it.
ScreenObject* NewDiamondTileEffect();
