// Small surfaces for the picture, raster and drawing tests: made in a chosen
// layout, filled from pixel lists, read back pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "host/headless/display_control.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "support/test_support.h"

namespace tvo_test {

struct SurfaceReleaser {
  void operator()(DisplaySurface* s) const { ReleaseSurface(s); }
};
using SurfacePtr = std::unique_ptr<DisplaySurface, SurfaceReleaser>;

inline uint16_t* PixelAt(DisplaySurface* s, int32_t x, int32_t y) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(s->storage.data()) +
                                     static_cast<size_t>(y) * s->pitch) +
         x;
}
inline uint16_t Px(DisplaySurface* s, int32_t x, int32_t y) {
  return *PixelAt(s, x, y);
}

// A width x height surface in the layout, every pixel `fill`.
inline SurfacePtr MakeSurface(int32_t width, int32_t height, bool is565, uint16_t fill = 0) {
  host::headless::SetDisplayPixelLayout(is565 ? host::PIXEL_LAYOUT_565 : host::PIXEL_LAYOUT_555);
  SurfacePtr s(CreateSurface(width, height, SURFACE_CAPS_SYSTEM));
  if (s) FillSurfaceRect(s.get(), nullptr, fill);
  return s;
}

// Rows top-down.
inline SurfacePtr MakeSurface(int32_t width, int32_t height, bool is565,
                              std::initializer_list<uint16_t> pixels) {
  SurfacePtr s = MakeSurface(width, height, is565);
  int32_t i = 0;
  for (uint16_t p : pixels) {
    *PixelAt(s.get(), i % width, i / width) = p;
    ++i;
  }
  return s;
}

inline std::vector<uint16_t> AllPixels(DisplaySurface* s) {
  std::vector<uint16_t> out;
  for (int32_t y = 0; y < s->height; ++y) {
    for (int32_t x = 0; x < s->width; ++x) out.push_back(Px(s, x, y));
  }
  return out;
}

// A clean host, blend tables built, a wide clip rect, and the screen's
// pixel format in the layout of the test.
class RasterTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    BuildBlendTables();
    SetScreenClipRect(0, 0, 640, 480);
  }
  void UseLayout(bool is565) {
    SurfacePtr s = MakeSurface(1, 1, is565);
    ReadPixelFormat(s.get());
  }
  void TearDown() override {
    SetScreenClipRect(0, 0, 640, 480);
    UseLayout(true);
    HostTest::TearDown();
  }
};

}  // namespace tvo_test
