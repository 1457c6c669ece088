// A picture band of the ending (script command 129/1): a script-named
// bitmap (word 17) scrolling one pixel a frame inside a straight or slanted
// window framed by two grey traced lines; it fades in, shows for 96 frames
// and fades out (144 frames in all). Word 1 is the type (0..11), word 8 the
// window's position along the screen. Type 11 takes its band from words 9
// (top) and 10 (height), which the command leaves 0.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"
#include "platform/shell/util.h"

class LineTrace;

enum PictureBandParamWord : int32_t {
  PICTURE_BAND_PARAM_TYPE = SCREEN_PARAM_ID,
  PICTURE_BAND_PARAM_PLACE = 8,
  PICTURE_BAND_PARAM_BAND_A = 9,   // type 11
  PICTURE_BAND_PARAM_BAND_B = 10,  // type 11
  PICTURE_BAND_PARAM_PICTURE = SCREEN_PARAM_TEXT,
};

class PictureBand : public ScreenObject {
 public:
  enum : int32_t { STATE_FADING_IN = 0, STATE_SHOWN = 1, STATE_FADING_OUT = 2 };
  enum : int32_t { DRAW_PLAIN, DRAW_SLANT_RIGHT, DRAW_SLANT_LEFT, DRAW_SLANT_DOWN, DRAW_SLANT_UP };
  static constexpr int32_t kTypes = 12;

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t type = 0;
  Rect source = {0, 0, 0, 0};
  int32_t vx = 0, vy = 0;
  int32_t drawing = DRAW_PLAIN;
  int32_t mode = 0;
  int32_t level = 0;
  LineTrace* traces[2] = {nullptr, nullptr};
};

PictureBand* NewPictureBand();
