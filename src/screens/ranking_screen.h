// The ranking; parameter word 8 is 0 or the wave number + 1.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class RankingScreen : public ScreenObject {};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
RankingScreen* NewRankingScreen();
