// A drifting picture of the ending (script command 129/4): a script-named
// bitmap (word 17) at words 2, 3 moving by words 4, 5 pixels a frame; it
// fades in, shows for 96 frames and fades out.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

enum DriftParamWord : int32_t {
  DRIFT_PARAM_X = SCREEN_PARAM_X,
  DRIFT_PARAM_Y = SCREEN_PARAM_Y,
  DRIFT_PARAM_VX = 4,
  DRIFT_PARAM_VY = 5,
  DRIFT_PARAM_PICTURE = SCREEN_PARAM_TEXT,
};

class PictureDrift : public ScreenObject {
 public:
  enum : int32_t { STATE_FADING_IN = 0, STATE_SHOWN = 1, STATE_FADING_OUT = 2 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t vx = 0, vy = 0;
  int32_t mode = 0;
  int32_t level = 0;
};

PictureDrift* NewPictureDrift();
