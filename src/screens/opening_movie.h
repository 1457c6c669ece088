// The opening movie; it holds the movie slot while it lives.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class OpeningMovie : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
OpeningMovie* NewOpeningMovie();
