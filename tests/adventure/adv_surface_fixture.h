// Shared pieces of the adventure drawing tests: a headless display in a
// chosen layout, small Surfaces filled from pixel lists, channel packing,
// and BMP and .ani members written into a folder file system with the
// game's own writers.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/dib.h"
#include "adventure/gfx/surface.h"
#include "adventure/run/adv_kernel.h"
#include "host/files.h"
#include "host/headless/display_control.h"
#include "platform/formats/archive.h"
#include "platform/raster/display.h"
#include "stage/sprite.h"
#include "support/test_support.h"

namespace tvo_test {

class AdvDisplayTest : public HostTest {
 protected:
  void StartDisplay(bool is565) {
    is565_ = is565;
    host::headless::SetDisplayPixelLayout(is565 ? host::PIXEL_LAYOUT_565 : host::PIXEL_LAYOUT_555);
    int32_t fullscreen = 0;
    ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
  }
  void SetUp() override {
    HostTest::SetUp();
    StartDisplay(true);
  }
  void TearDown() override {
    AdvKernelDestroy();
    // Slots a failing test left behind.
    for (int32_t i = 0; i < SURFACE_SLOT_COUNT; ++i) {
      while (SurfaceTable[i].refs > 0) {
        int32_t slot = i;
        SPR_Surf_Release(&slot);
      }
    }
    ReleaseDisplay();
    HostTest::TearDown();
  }

  // 5-bit channels packed in the display's layout (green doubled in 565).
  uint16_t Rgb5(uint32_t r, uint32_t g, uint32_t b) const {
    return is565_ ? static_cast<uint16_t>((r << 11) | ((g << 1) << 5) | b)
                  : static_cast<uint16_t>((r << 10) | (g << 5) | b);
  }
  uint32_t Red5(uint16_t p) const { return is565_ ? p >> 11 : (p >> 10) & 31; }
  uint32_t Green5(uint16_t p) const { return is565_ ? (p >> 6) & 31 : (p >> 5) & 31; }
  uint32_t Blue5(uint16_t p) const { return p & 31; }

  // A w x h Surface with rows top-down from the list (missing pixels 0).
  std::unique_ptr<Surface> Make(int32_t w, int32_t h, int32_t keyed,
                                std::initializer_list<uint16_t> pixels = {}) {
    std::vector<uint16_t> v(pixels);
    v.resize(static_cast<size_t>(w) * h, 0);
    return Make(w, h, keyed, v);
  }
  std::unique_ptr<Surface> Make(int32_t w, int32_t h, int32_t keyed,
                                const std::vector<uint16_t>& pixels) {
    auto s = std::make_unique<Surface>(w, h, keyed);
    EXPECT_FALSE(s->IsEmpty());
    std::vector<uint16_t> v(pixels);
    v.resize(static_cast<size_t>(w) * h, 0);
    s->WritePixels(v.data(), w, h);
    return s;
  }
  static std::vector<uint16_t> Pixels(Surface* s) {
    std::vector<uint16_t> v(static_cast<size_t>(s->Width()) * s->Height());
    s->ReadPixels(v.data(), s->Width(), s->Height());
    return v;
  }
  static uint16_t Px(Surface* s, int32_t x, int32_t y) {
    return Pixels(s)[static_cast<size_t>(y) * s->Width() + x];
  }

  // Game-folder members and a file system over their folder.
  void WriteMember(const std::string& name, const std::vector<uint8_t>& bytes,
                   const std::string& folder = "Data") {
    host::CreateDirectory(folder);
    ASSERT_TRUE(host::WriteFileAtomic(folder + "\\" + name, bytes.data(), bytes.size()));
  }
  // A 24-bit BMP whose rows (top-down) are 0xRRGGBB colours.
  static std::vector<uint8_t> Bmp24(int32_t w, int32_t h, const std::vector<uint32_t>& rgb) {
    Dib dib;
    EXPECT_EQ(dib.Create(w, h, 24), 1);
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = dib.Row(y);
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = rgb[static_cast<size_t>(y) * w + x];
        row[3 * x] = c & 0xFF;
        row[3 * x + 1] = (c >> 8) & 0xFF;
        row[3 * x + 2] = (c >> 16) & 0xFF;
      }
    }
    return dib.EncodeBmp();
  }
  std::unique_ptr<ArchiveFileSystem> Mount(const std::string& folder = "Data") {
    auto fs = std::make_unique<ArchiveFileSystem>();
    EXPECT_TRUE(fs->AddDirectory(folder));
    return fs;
  }

  bool is565_ = true;
};

}  // namespace tvo_test
