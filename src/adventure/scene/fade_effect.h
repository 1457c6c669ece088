// Fades of the whole screen on the transition layer: from or to black
// through scanlines, from or to white, and in or out through noise. The
// "out" kinds leave the fill mode on in their colour when they end.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

enum FadeKind : int32_t {
  FADE_SCANLINE_IN = 0,
  FADE_SCANLINE_OUT = 1,
  FADE_WHITE_IN = 2,
  FADE_WHITE_OUT = 3,
  FADE_NOISE_IN = 4,
  FADE_NOISE_OUT = 5,
};

enum FadeParamWord : int32_t {
  FADE_PARAM_STEP = 6,  // level added per frame
  FADE_PARAM_KIND = 8,
};

class FadeEffect : public ScreenObject {
 public:
  // Word 6 the step (level added per frame), word 8 the kind.
  void Create(const ScreenObjectParams* params) override;
  // Deletes the capture.
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t kind = FADE_SCANLINE_IN;
  int32_t fade_step = 1;
};
