// The per-pixel work of the tile and story transitions on 16-bit pixels in
// the display's layout: scaling a pixel towards black, brightening it
// towards white, and the three blurs that smear a surface in place.
#pragma once

#include <cstdint>

class Surface;

// A locked surface's pixels, unlocked again when it goes; `pixels` is null
// when the surface is missing or refuses the lock.
class LockedPixels {
 public:
  explicit LockedPixels(Surface* surface);
  ~LockedPixels();
  LockedPixels(const LockedPixels&) = delete;
  LockedPixels& operator=(const LockedPixels&) = delete;

  uint16_t* Row(int32_t y) const { return pixels + static_cast<intptr_t>(y) * pitch; }

  uint16_t* pixels = nullptr;
  int32_t pitch = 0;  // in pixels
  int32_t width = 0, height = 0;

 private:
  Surface* surface_;
};

// Each channel times b / 32 (b 0..32), rounded down.
uint16_t ScaleToBlack(uint16_t pixel, int32_t b);
// Each channel moved t / 32 (t 0..32) of the way to its maximum, rounded
// down.
uint16_t BrightenToWhite(uint16_t pixel, int32_t t);

// The logout smears sideways in bands of four rows that alternate
// direction; the abort weighs the centre in a 16 x 16 checker of red and
// green; the dive texture smears sideways row by row.
enum BlurPass : int32_t {
  BLUR_LOGOUT,
  BLUR_ABORT,
  BLUR_DIVE,
};

// Every pixel computed from the picture as it was before the pass. On the
// border a missing neighbour's weight goes to the centre, so each channel's
// weights add up as inside.
void BlurInPlace(Surface* surface, BlurPass pass);
