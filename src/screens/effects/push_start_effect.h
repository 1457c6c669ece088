// The blinking push-start prompt (script command 38, sub-codes 3 and 2): one
// cell at (320, 400) added in a 32-frame triangle between levels 0 and 256.
// It holds the push-start slot from Create to Destroy.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class PushStartEffect : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t level = 0;
  int32_t level_step = 16;
};

// A new, unregistered object for AddScreenObject.
PushStartEffect* NewPushStartEffect();
