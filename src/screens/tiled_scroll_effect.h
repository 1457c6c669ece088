// A tiled picture (word 17) scrolling across the screen.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class TiledScrollEffect : public ScreenObject {
 public:
  void MoveBy(int32_t dx, int32_t dy);
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
TiledScrollEffect* NewTiledScrollEffect();
