// The held dimming behind menus: the screen darkens to a quarter, stays so
// until the menu ends it, then brightens again.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

enum DimmerState : int32_t {
  DIMMER_DARKENING = 0,
  DIMMER_HOLDING = 1,
  DIMMER_BRIGHTENING = 2,
};

class DimmerEffect : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  // Deletes the capture and the cached picture.
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Kill() override;

  // The dimmed screen of the hold, made by its first draw.
  Surface* cache = nullptr;
};
