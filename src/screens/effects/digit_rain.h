// The network effects of script commands 129/2 and 129/3: a stream of
// hexadecimal digits blowing across the screen in a direction the script
// can turn (DigitRain with its HexDigit particles, effect slot 0), and
// bursts of binary digits shooting along lines (BinaryBurst with its
// BinaryDigit particles, slot 1).
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

// "Hex.ani"; speeds in 1/256 pixel a frame, directions in 1/256 turn, the
// spawn rate in 1/256 digit a frame.
class DigitRain : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;

  // Eases direction, speed and rate to the targets over `frames` frames,
  // turning the shorter way round.
  void SetMotion(int32_t direction, int32_t speed, int32_t rate, int32_t frames);

  int16_t cos_table[256] = {};
  int16_t sin_table[256] = {};
  int32_t direction = 0, speed = 0, rate = 0, accumulator = 0;
  // The motion change: start and target values, length and frames left.
  int32_t start[3] = {}, target[3] = {};
  int32_t length = 0, frames_left = 0;
};

enum DigitParamWord : int32_t {
  BINARY_DIGIT_PARAM_PLACE = SCREEN_PARAM_ID,
  DIGIT_PARAM_X = SCREEN_PARAM_X,  // a binary digit: the burst's centre
  DIGIT_PARAM_Y = SCREEN_PARAM_Y,
  HEX_DIGIT_PARAM_VX = 4,
  HEX_DIGIT_PARAM_VY = 5,
  BINARY_DIGIT_PARAM_DIRECTION = 8,
};

// One digit: words 2, 3 position and 4, 5 velocity in 1/256 pixel. It
// holds its own reference to "Hex.ani", so it keeps drawing after the rain
// that made it is gone.
class HexDigit : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t vx = 0, vy = 0;
  int32_t level = 256;
};

// "0101.ani"; a burst of 64 digits every 16 frames until Close, then 256
// frames more before it goes.
class BinaryBurst : public ScreenObject {
 public:
  enum : int32_t { STATE_RUNNING = 0, STATE_CLOSING = 1 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Close() override;
};

// One binary digit: word 1 its place on the burst's line (-32..31), word 8
// the line's direction (0..11), words 2, 3 the burst's centre. Like the hex
// digits it keeps "0101.ani" itself.
class BinaryDigit : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t dx = 0, dy = 0;
  int32_t level = 0;
};

DigitRain* NewDigitRain();
BinaryBurst* NewBinaryBurst();
