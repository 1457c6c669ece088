// Test controls of the headless display: the presented pictures are kept as
// pixels so a test can read back exactly what the game showed.
#pragma once

#include <cstdint>
#include <vector>

#include "host/display.h"

namespace host::headless {

struct PresentedFrame {
  int32_t width = 0;
  int32_t height = 0;
  PixelLayout layout = PIXEL_LAYOUT_565;
  std::vector<uint16_t> pixels;  // width x height, rows top-down, no padding
};

// The last presented picture (empty before the first present).
const PresentedFrame& LastPresentedFrame();
uint32_t PresentCount();
// The layout the display reports from now on (565 after a reset).
void SetDisplayPixelLayout(PixelLayout layout);
// Makes the next DisplayOpen calls fail (to exercise the failure path).
void SetDisplayOpenFails(bool fails);
// Back to no display, no frames, 565, opening succeeds.
void ResetDisplay();

}  // namespace host::headless
