/*
 * Changes 16-bit screen pixels channel by channel, in integers, with shifts and maxima from
 * ScreenPixelFormat. LockedPixels keeps a surface locked for its own lifetime, and BlurInPlace
 * works through one, asking KernelAt for the weights of each pixel so that neighbouring rows or
 * blocks smear differently.
 */
#include "adventure/scene/pixel_passes.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "adventure/gfx/surface.h"
#include "platform/raster/display.h"

LockedPixels::LockedPixels(Surface* surface) : surface_(surface) {
  if (!surface_ || !surface_->Lock()) {
    // Cleared so that the destructor unlocks only what was locked; callers see the failure by
    // testing pixels.
    surface_ = nullptr;
    return;
  }
  const DisplaySurface* d = surface_->Display();
  pixels = surface_->pixels();
  pitch = surface_->pitch();
  width = std::min(surface_->Width(), d->width);
  height = std::min(surface_->Height(), d->height);
}

LockedPixels::~LockedPixels() {
  if (surface_) surface_->Unlock();
}

uint16_t ScaleToBlack(uint16_t pixel, int32_t b) {
  const PixelFormatInfo& f = ScreenPixelFormat;
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t v = (pixel >> f.shift[c]) & f.max[c];
    // b runs from 0, black, to 32, unchanged: 31 at b = 16 gives 496 >> 5 = 15. A larger b could
    // spill into the next channel.
    out |= (v * static_cast<uint32_t>(b) >> 5) << f.shift[c];
  }
  return static_cast<uint16_t>(out);
}

uint16_t BrightenToWhite(uint16_t pixel, int32_t t) {
  const PixelFormatInfo& f = ScreenPixelFormat;
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t v = (pixel >> f.shift[c]) & f.max[c];
    // A channel of 10 out of 31 at t = 16 becomes 10 + (21 * 16 >> 5) = 20.
    out |= (v + ((f.max[c] - v) * static_cast<uint32_t>(t) >> 5)) << f.shift[c];
  }
  return static_cast<uint16_t>(out);
}

namespace {

// Weights for centre, up, down, left and right, and the shift that divides their sum. kLeft8 sums
// to 8 of 8 and keeps a flat area's brightness; kLeft16 sums to 15 of 16 and darkens it a little
// each pass; kCross8 keeps only 5 of 8.
struct Taps {
  uint32_t c, u, d, l, r;
  uint32_t shift;
};

// Channel order as the pixel format keeps it: blue, green, red.
using Kernel = Taps[3];

constexpr Taps kCross8 = {1, 1, 1, 1, 1, 3};
constexpr Taps kLeft8 = {1, 1, 1, 4, 1, 3};
constexpr Taps kRight8 = {1, 1, 1, 1, 4, 3};
constexpr Taps kLeft16 = {1, 2, 2, 8, 2, 4};
constexpr Taps kRight16 = {1, 2, 2, 2, 8, 4};

constexpr Kernel kLogoutBand = {kLeft16, kLeft16, kLeft8};
constexpr Kernel kLogoutOther = {kRight16, kRight8, kRight16};
constexpr Kernel kAbortEven = {{2, 2, 2, 2, 2, 4}, {4, 1, 1, 1, 1, 3}, kCross8};
constexpr Kernel kAbortOdd = {{8, 2, 2, 2, 2, 4}, kCross8, {4, 1, 1, 1, 1, 3}};
constexpr Kernel kDiveOdd = {{2, 2, 2, 8, 2, 4}, kLeft16, kLeft8};
constexpr Kernel kDiveEven = {kRight16, kRight8, kRight16};

const Kernel& KernelAt(BlurPass pass, int32_t x, int32_t y) {
  switch (pass) {
    case BLUR_LOGOUT:
      // Bands of four rows alternate: a heavy left weight drags the picture right, a heavy right
      // weight drags it left.
      return (y & 4) ? kLogoutBand : kLogoutOther;
    case BLUR_ABORT:
      return (((x >> 4) + (y >> 4)) & 1) ? kAbortOdd : kAbortEven;
    default:
      return (y & 1) ? kDiveOdd : kDiveEven;
  }
}

}  // namespace

void BlurInPlace(Surface* surface, BlurPass pass) {
  LockedPixels px(surface);
  if (!px.pixels || px.width <= 0 || px.height <= 0) return;
  const int32_t w = px.width, h = px.height;
  const PixelFormatInfo& f = ScreenPixelFormat;
  // The row above as it was, and this row as it was; the row below is still
  // untouched in the surface.
  std::vector<uint16_t> above(static_cast<size_t>(w)), here(static_cast<size_t>(w));
  for (int32_t y = 0; y < h; ++y) {
    uint16_t* row = px.Row(y);
    std::copy_n(row, w, here.data());
    // A neighbour beyond the edge is replaced by the pixel itself, so the border is not darkened.
    const uint16_t* up = y > 0 ? above.data() : here.data();
    const uint16_t* down = y + 1 < h ? px.Row(y + 1) : here.data();
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p[5] = {here[x], up[x], down[x], x > 0 ? here[x - 1] : here[x],
                             x + 1 < w ? here[x + 1] : here[x]};
      const Kernel& k = KernelAt(pass, x, y);
      uint32_t out = 0;
      for (int c = 0; c < 3; ++c) {
        const uint32_t s = f.shift[c], m = f.max[c];
        const Taps& t = k[c];
        const uint32_t sum = t.c * ((p[0] >> s) & m) + t.u * ((p[1] >> s) & m) +
                             t.d * ((p[2] >> s) & m) + t.l * ((p[3] >> s) & m) +
                             t.r * ((p[4] >> s) & m);
        out |= std::min(sum >> t.shift, m) << s;
      }
      row[x] = static_cast<uint16_t>(out);
    }
    // Hands this row's unblurred pixels to the next row as above; the next copy overwrites here.
    std::swap(above, here);
  }
}
