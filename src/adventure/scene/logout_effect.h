// The logout: sparks over a whitened capture that melts in a smearing blur,
// ending black.
#pragma once

#include "adventure/gfx/screen_object.h"

// A new, unregistered LogoutEffect; null until the effect is written, so its
// starter registers nothing and the script does not wait on it.
ScreenObject* NewLogoutEffect();
