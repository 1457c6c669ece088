// Presentation of the game's picture in the game window. The game composes
// every frame itself in 16-bit memory surfaces; the host only shows the
// finished picture, scaled to the window (letterboxed in full screen).
#pragma once

#include <cstdint>

namespace host {

// The 16-bit layout the host shows without conversion: 565 (red bits 11-15,
// green 5-10, blue 0-4) or 555 (red 10-14, green 5-9, blue 0-4).
enum PixelLayout : int32_t {
  PIXEL_LAYOUT_565 = 0,
  PIXEL_LAYOUT_555 = 1,
};

// Gets the window ready to show pictures of width x height. False when
// nothing can be shown at all. Opening again re-creates the presentation.
bool DisplayOpen(int32_t width, int32_t height);
void DisplayClose();
bool DisplayIsOpen();
// The layout pictures should be made in.
PixelLayout DisplayPixelLayout();
// Shows one picture: height rows of width pixels, rows pitch_bytes apart.
// Does nothing when the display is not open.
void DisplayPresent(const uint16_t* pixels, int32_t pitch_bytes, int32_t width, int32_t height,
                    PixelLayout layout);

}  // namespace host
