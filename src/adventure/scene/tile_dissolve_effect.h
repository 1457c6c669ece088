// The tile dissolve: 825 small diamonds that fade the picture to or from black
// in a sweep from left to right.
#pragma once

#include "adventure/gfx/screen_object.h"

// A new, unregistered TileDissolveEffect; null until the effect is written, so its
// starter registers nothing and the script does not wait on it.
ScreenObject* NewTileDissolveEffect();
