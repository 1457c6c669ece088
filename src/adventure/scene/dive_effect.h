// The dive: an accelerating tunnel with a gate of two lines opening in the
// middle, then a white-out.
#pragma once

#include "adventure/gfx/screen_object.h"

// A new, unregistered DiveEffect; null until the effect is written, so its
// starter registers nothing and the script does not wait on it.
ScreenObject* NewDiveEffect();
