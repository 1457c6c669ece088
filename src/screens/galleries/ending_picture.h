// The tiled ending picture (script command 129/5): animation k of
// "ENDING2_01.ANI" (k = word 1 mod 4, never negative) tiled along x (kinds
// 0, 1) or y (2, 3) at words 2, 3 moving by words 4, 5; it fades in, holds
// pictures 0 to 3 for 64 frames each with cross-fades between them and
// fades out: 336 frames in all.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

enum EndingPictureParamWord : int32_t {
  ENDING_PICTURE_PARAM_KIND = SCREEN_PARAM_ID,
  ENDING_PICTURE_PARAM_X = SCREEN_PARAM_X,
  ENDING_PICTURE_PARAM_Y = SCREEN_PARAM_Y,
  ENDING_PICTURE_PARAM_VX = 4,
  ENDING_PICTURE_PARAM_VY = 5,
  ENDING_PICTURE_PARAM_SPARE = 8,  // written by the script, not read
};

class EndingPicture : public ScreenObject {
 public:
  enum : int32_t {
    STATE_HOLD = 0,
    STATE_CROSS_FADE = 1,
    STATE_FADING_OUT = 2,
    STATE_FADING_IN = 3
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t kind = 0;
  int32_t vx = 0, vy = 0;
  int32_t previous = 0;  // the picture a cross-fade starts from; `tick` is the current one
  int32_t holds = 0;
  int32_t level = 0;  // also the hold counter

 private:
  void DrawTiled(int32_t picture, int32_t mode, int32_t level) const;
};

EndingPicture* NewEndingPicture();
