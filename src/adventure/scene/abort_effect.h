// The abort: flashing grid squares and a blur, a burst of noise, then the
// picture collapses into a white line that fades, ending black.
#pragma once

#include "adventure/gfx/screen_object.h"

// A new, unregistered AbortEffect; null until the effect is written, so its
// starter registers nothing and the script does not wait on it.
ScreenObject* NewAbortEffect();
