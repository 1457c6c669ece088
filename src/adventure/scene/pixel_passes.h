// The per-pixel work of the transitions on 16-bit pixels in the display's
// layout.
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
