// The abort: flashing grid squares and a blur, a burst of noise, then the
// picture collapses into a white line that fades, ending black.
#pragma once

#include <cstdint>

#include "adventure/scene/leaving_effect.h"

enum AbortState : int32_t {
  ABORT_GRID = 0,      // squares flash on the blurring capture (16 updates)
  ABORT_NOISE = 1,     // the capture through rising noise (16)
  ABORT_COLLAPSE = 2,  // the picture drawn out of an ever thinner band (8)
  ABORT_LINE = 3,      // a white line along the middle fades (16)
};

class AbortEffect : public LeavingEffect {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Update() override;
  void Draw() override;
};
