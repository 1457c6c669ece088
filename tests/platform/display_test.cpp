// The display on the headless host, surfaces and their backups, the blit
// clippers, and the .grp and .bmp pictures.
//
// Fixtures in data/ were made with ImageMagick 6.9 from the two .ppm files
// beside them:
//   convert picture_pattern.ppm -type Palette -compress None BMP3:picture_pal8.bmp
//   convert picture_pattern.ppm -type TrueColor BMP3:picture_rgb24.bmp
//   convert picture_pattern.ppm -alpha on -type TrueColorAlpha BMP:picture_rgba32.bmp
//   convert picture_primaries.ppm -define bmp:subtype=RGB555 BMP:picture_rgb555.bmp
//   convert -size 640x480 xc:black +antialias -fill '#FF0000'
//     -draw 'rectangle 10,10 109,59' -fill '#00FF00' -draw 'rectangle 120,10 219,59'
//     -fill '#0000FF' -draw 'rectangle 230,10 329,59' -fill white
//     -draw 'rectangle 0,470 639,479' -fill '#FFFF00' -draw 'rectangle 600,200 609,209'
//     present_expected.png    (one command line)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/headless/display_control.h"
#include "host/headless/headless.h"
#include "host/lz_expand.h"
#include "lib/png_file.h"
#include "platform/display.h"
#include "platform/lzss_stream.h"
#include "platform/raster.h"
#include "surface_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tvo_test::AllPixels;
using tvo_test::MakeSurface;
using tvo_test::PixelAt;
using tvo_test::Px;
using tvo_test::SurfacePtr;

const std::string kData = std::string(TVO_SOURCE_DIR) + "/tests/platform/data/";

void Put16(Bytes* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes GrpBytes(char version, uint16_t bpp, uint32_t w, uint32_t h, const Bytes& data) {
  Bytes b = {'G', 'R', static_cast<uint8_t>(version)};
  Put16(&b, bpp);
  Put32(&b, w);
  Put32(&b, h);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes Le16s(std::initializer_list<uint16_t> values) {
  Bytes b;
  for (uint16_t v : values) Put16(&b, v);
  return b;
}

struct BmpSpec {
  uint16_t bpp = 24;
  int32_t width = 1, height = 1;  // height < 0: top-down
  uint32_t used = 0;
  uint32_t compression = 0;
  Bytes palette;         // RGBQUADs
  Bytes rows;            // rows as stored (padded by the caller), first row first
  int32_t bf_size = -1;  // -1: the true size
};

Bytes BmpBytes(const BmpSpec& s) {
  Bytes info;
  Put32(&info, 40);
  Put32(&info, static_cast<uint32_t>(s.width));
  Put32(&info, static_cast<uint32_t>(s.height));
  Put16(&info, 1);
  Put16(&info, s.bpp);
  Put32(&info, s.compression);
  Put32(&info, static_cast<uint32_t>(s.rows.size()));
  Put32(&info, 2835);
  Put32(&info, 2835);
  Put32(&info, s.used);
  Put32(&info, 0);
  if (s.compression == 3) {
    Put32(&info, 0x7C00);
    Put32(&info, 0x03E0);
    Put32(&info, 0x001F);
  }
  info.insert(info.end(), s.palette.begin(), s.palette.end());
  const size_t total = 14 + info.size() + s.rows.size();
  Bytes b = {'B', 'M'};
  Put32(&b, s.bf_size < 0 ? static_cast<uint32_t>(total) : static_cast<uint32_t>(s.bf_size));
  Put32(&b, 0);
  Put32(&b, static_cast<uint32_t>(14 + info.size()));
  b.insert(b.end(), info.begin(), info.end());
  b.insert(b.end(), s.rows.begin(), s.rows.end());
  return b;
}

class Display : public tvo_test::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    RememberWorkingDirectory();
    LiveSurfaceCount = 0;
  }
  void TearDown() override {
    ReleaseDisplay();
    RasterTest::TearDown();
  }
  void Write(const std::string& name, const Bytes& b) {
    ASSERT_TRUE(host::WriteFileAtomic(name, b.data(), b.size()));
  }
  void CopyFixture(const std::string& name) {
    std::filesystem::copy_file(kData + name, game_dir_ + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Loads a picture onto a surface of the layout; empty when it fails.
  std::vector<uint16_t> Load(const std::string& name, bool is565, int32_t* w = nullptr,
                             int32_t* h = nullptr) {
    host::headless::SetDisplayPixelLayout(is565 ? host::PIXEL_LAYOUT_565 : host::PIXEL_LAYOUT_555);
    int32_t size[2] = {-1, -1};
    const int32_t before = GetSurfaceCount();
    SurfacePtr s(LoadImageSurface(name.c_str(), 0, 0, 0, size));
    if (!s) {
      EXPECT_EQ(GetSurfaceCount(), before) << name;
      return {};
    }
    EXPECT_EQ(size[0], s->width);
    EXPECT_EQ(size[1], s->height);
    if (w) *w = s->width;
    if (h) *h = s->height;
    return AllPixels(s.get());
  }
};

TEST_F(Display, InitDisplayMakesTheBackBufferAndWorkSurface) {
  LiveSurfaceCount = 5;  // forgotten by the set-up
  BlendTable[16 * 1024 + 10 * 32 + 20] = 0;
  int32_t fullscreen = 0;
  ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
  EXPECT_EQ(fullscreen, 0);
  ASSERT_NE(BackBuffer, nullptr);
  ASSERT_NE(WorkSurface, nullptr);
  EXPECT_EQ(BackBuffer->width, 640);
  EXPECT_EQ(BackBuffer->height, 480);
  EXPECT_TRUE(WorkSurface->has_color_key);
  EXPECT_EQ(WorkSurface->color_key, 0);
  EXPECT_EQ(GetSurfaceCount(), 0);
  EXPECT_EQ(ScreenClipRect.right, 640);
  EXPECT_EQ(ScreenClipRect.bottom, 480);
  EXPECT_EQ(BlendTable[16 * 1024 + 10 * 32 + 20], 15);
  EXPECT_TRUE(DisplayHasSurfaces());
  EXPECT_TRUE(host::DisplayIsOpen());
  ReleaseDisplay();
  EXPECT_FALSE(DisplayHasSurfaces());
  EXPECT_FALSE(host::DisplayIsOpen());
}

TEST_F(Display, WindowedRequestOnADeeperDesktopBecomesFullScreen) {
  host::ScreenMetrics m{1024, 768, 3, 19, 32};
  host::headless::SetScreenMetrics(m);
  int32_t fullscreen = 0;
  ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
  EXPECT_EQ(fullscreen, 1);
  EXPECT_EQ(FullscreenFlag, 1);
  EXPECT_EQ(DesktopBpp, 32);
  EXPECT_EQ(RecreateDisplay(640, 480, 16, 0, 0, 0), 0);
  EXPECT_EQ(RecreateDisplay(640, 480, 16, 1, 0, 0), 1);
}

TEST_F(Display, FailureShowsTheDisplayErrorBox) {
  host::headless::SetDisplayOpenFails(true);
  int32_t fullscreen = 0;
  EXPECT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 0);
  EXPECT_EQ(BackBuffer, nullptr);
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  // "DirectDrawの初期化に失敗しました。\nプログラムを強制終了します。" / "エラー"
  EXPECT_EQ(host::headless::MessageBoxes()[0].text_sjis,
            "DirectDraw\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82"
            "\xb5\x82\xbd\x81\x42\x0a\x83v\x83\x8d\x83O\x83\x89\x83\x80\x82\xf0\x8b\xad\x90\xa7"
            "\x8fI\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x81\x42");
  EXPECT_EQ(host::headless::MessageBoxes()[0].caption_sjis, "\x83G\x83\x89\x81[");
  host::headless::SetDisplayOpenFails(false);
  EXPECT_EQ(InitDisplay(640, 480, 24, &fullscreen, 0, 0), 0);  // only 16 bits can be shown
}

TEST_F(Display, RecreatingKeepsTheSurfaceCountAndClip) {
  int32_t fullscreen = 0;
  ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
  SurfacePtr a(CreateSurface(8, 8, SURFACE_CAPS_SYSTEM));
  SurfacePtr b(CreateSurface(8, 8, SURFACE_CAPS_OFFSCREEN));
  SetScreenClipRect(10, 10, 100, 100);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(RecreateDisplay(640, 480, 16, i % 2, 0, 0), 1);
  EXPECT_EQ(GetSurfaceCount(), 2);
  EXPECT_EQ(ScreenClipRect.left, 10);
  EXPECT_EQ(ScreenClipRect.right, 110);
  a.reset();
  b.reset();
  EXPECT_EQ(GetSurfaceCount(), 0);
}

TEST_F(Display, PresentShowsTheBackBufferInItsLayout) {
  for (bool is565 : {true, false}) {
    host::headless::SetDisplayPixelLayout(is565 ? host::PIXEL_LAYOUT_565 : host::PIXEL_LAYOUT_555);
    int32_t fullscreen = 1;
    ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
    EXPECT_EQ(ScreenPixelFormat.green_mask, is565 ? 0x07E0 : 0x03E0);
    const uint32_t before = host::headless::PresentCount();
    *PixelAt(BackBuffer, 3, 2) = 0x1234;
    *PixelAt(BackBuffer, 639, 479) = 0x4321;
    PresentFrame();
    EXPECT_EQ(host::headless::PresentCount(), before + 1);
    const auto& f = host::headless::LastPresentedFrame();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    EXPECT_EQ(f.layout, is565 ? host::PIXEL_LAYOUT_565 : host::PIXEL_LAYOUT_555);
    EXPECT_EQ(f.pixels[2 * 640 + 3], 0x1234);
    EXPECT_EQ(f.pixels[479 * 640 + 639], 0x4321);
    EXPECT_EQ(f.pixels[0], 0);
  }
  ReleaseDisplay();
  PresentFrame();  // no display: nothing, no crash
}

TEST_F(Display, PresentedPatternMatchesTheExpectedPicture) {
  int32_t fullscreen = 0;
  ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
  const Rect red{10, 10, 110, 60}, green{120, 10, 220, 60}, blue{230, 10, 330, 60};
  const Rect white{0, 470, 640, 480};
  FillSurfaceRect(BackBuffer, &red, 0xF800);
  FillSurfaceRect(BackBuffer, &green, 0x07E0);
  FillSurfaceRect(BackBuffer, &blue, 0x001F);
  FillSurfaceRect(BackBuffer, &white, 0xFFFF);
  // A yellow sprite with a transparent border, copied keyed.
  SurfacePtr sprite = MakeSurface(12, 12, true, 0);
  const Rect inner{1, 1, 11, 11};
  FillSurfaceRect(sprite.get(), &inner, 0xFFE0);
  BltClipped(BackBuffer, 599, 199, sprite.get(), nullptr, 1);
  PresentFrame();
  const auto& f = host::headless::LastPresentedFrame();
  const std::string out = game_dir_ + "/frame.png";
  ASSERT_TRUE(WritePng16(out, f.pixels.data(), f.width, f.height, f.width * 2,
                         f.layout == host::PIXEL_LAYOUT_565));
  PngImage got, want;
  ASSERT_TRUE(ReadPng(out, &got));
  ASSERT_TRUE(ReadPng(kData + "present_expected.png", &want));
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  size_t differing = 0;
  for (size_t i = 0; i < got.rgba.size(); ++i) differing += got.rgba[i] != want.rgba[i];
  EXPECT_EQ(differing, 0u);
}

TEST_F(Display, PixelFormatOfBothLayouts) {
  struct Case {
    bool is565;
    PixelFormatInfo want;
  };
  const Case cases[] = {
      {true, {{31, 63, 31}, {3, 2, 3}, {0, 5, 11}, 0xF800, 0x07E0, 0x001F}},
      {false, {{31, 31, 31}, {3, 3, 3}, {0, 5, 10}, 0x7C00, 0x03E0, 0x001F}},
  };
  for (const Case& c : cases) {
    SurfacePtr s = MakeSurface(2, 2, c.is565);
    PixelFormatInfo info{};
    ASSERT_EQ(ReadPixelFormat(s.get(), &info), 1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(info.max[i], c.want.max[i]) << i;
      EXPECT_EQ(info.loss[i], c.want.loss[i]) << i;
      EXPECT_EQ(info.shift[i], c.want.shift[i]) << i;
    }
    EXPECT_EQ(info.red_mask, c.want.red_mask);
    EXPECT_EQ(info.green_mask, c.want.green_mask);
    EXPECT_EQ(info.blue_mask, c.want.blue_mask);
  }
  EXPECT_EQ(ReadPixelFormat(nullptr), 0);
}

TEST_F(Display, SurfacesStartBlankAndFillsAreCut) {
  SurfacePtr s(CreateSurface(5, 3, SURFACE_CAPS_SYSTEM));
  ASSERT_TRUE(s);
  EXPECT_EQ(AllPixels(s.get()), std::vector<uint16_t>(15, 0));
  const Rect r{-2, 1, 3, 9};
  EXPECT_EQ(FillSurfaceRect(s.get(), &r, 7), SURFACE_OK);
  EXPECT_EQ(AllPixels(s.get()),
            (std::vector<uint16_t>{0, 0, 0, 0, 0, 7, 7, 7, 0, 0, 7, 7, 7, 0, 0}));
  SurfaceDesc d;
  ASSERT_EQ(LockSurface(s.get(), &d), SURFACE_OK);
  EXPECT_EQ(d.width, 5);
  EXPECT_GE(d.pitch, 10);
  EXPECT_EQ(d.pixels[d.pitch / 2 + 1], 7);
  EXPECT_EQ(UnlockSurface(s.get()), SURFACE_OK);
  EXPECT_EQ(ReleaseSurface(nullptr), SURFACE_ERR_INVALID);
  EXPECT_EQ(CreateSurface(0, 4, SURFACE_CAPS_SYSTEM), nullptr);
  EXPECT_EQ(CreateSurface(100000, 4, SURFACE_CAPS_SYSTEM), nullptr);
}

TEST_F(Display, BackupAndRestoreCarryPixelsKeyAndCaps) {
  struct Case {
    uint32_t caps;
    int32_t key;  // -1 none
  };
  for (const Case& c : {Case{SURFACE_CAPS_SYSTEM, -1}, Case{SURFACE_CAPS_OFFSCREEN, 0},
                        Case{SURFACE_CAPS_SYSTEM, 5}}) {
    DisplaySurface* s = CreateSurface(3, 2, c.caps);
    for (int32_t i = 0; i < 6; ++i) *PixelAt(s, i % 3, i / 3) = static_cast<uint16_t>(i + 1);
    if (c.key >= 0) SetSurfaceColorKey(s, static_cast<uint16_t>(c.key));
    SurfaceBackup* b = SaveSurfaceBackup(s);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->color_key, c.key);
    EXPECT_EQ(b->system_memory, c.caps == SURFACE_CAPS_SYSTEM ? 1 : 0);
    ReleaseSurface(s);
    DisplaySurface* r = RestoreSurfaceBackup(&b);
    EXPECT_EQ(b, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->caps, c.caps);
    EXPECT_EQ(r->has_color_key, c.key >= 0);
    if (c.key >= 0) {
      EXPECT_EQ(r->color_key, c.key);
    }
    EXPECT_EQ(AllPixels(r), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(GetSurfaceCount(), 1);
    ReleaseSurface(r);
  }
  SurfaceBackup* none = nullptr;
  EXPECT_EQ(RestoreSurfaceBackup(&none), nullptr);
  EXPECT_EQ(SaveSurfaceBackup(nullptr), nullptr);
}

TEST_F(Display, ClipBlitCases) {
  struct Case {
    const char* name;
    int32_t x, y;
    Rect src;
    int32_t mirror;
    int32_t result;
    int32_t ox, oy;
    Rect osrc;
  };
  const Case cases[] = {
      {"inside", 5, 5, {0, 0, 10, 10}, 0, 1, 5, 5, {0, 0, 10, 10}},
      {"far left", -100, 0, {0, 0, 50, 10}, 0, 0, 0, 0, {}},
      {"left cut", -3, 0, {0, 0, 10, 10}, 0, 1, 0, 0, {3, 0, 10, 10}},
      {"left cut mirrored", -3, 0, {0, 0, 10, 10}, 1, 1, 0, 0, {0, 0, 7, 10}},
      {"right cut", 95, 0, {0, 0, 10, 10}, 0, 1, 95, 0, {0, 0, 5, 10}},
      {"right cut mirrored", 95, 0, {0, 0, 10, 10}, 1, 1, 95, 0, {5, 0, 10, 10}},
      {"top cut", 0, -4, {0, 0, 10, 10}, 0, 1, 0, 0, {0, 4, 10, 10}},
      {"top cut mirrored", 0, -4, {0, 0, 10, 10}, 2, 1, 0, 0, {0, 0, 10, 6}},
      {"bottom cut", 0, 48, {0, 0, 10, 10}, 0, 1, 0, 48, {0, 0, 10, 2}},
      {"bottom cut mirrored", 0, 48, {0, 0, 10, 10}, 2, 1, 0, 48, {0, 8, 10, 10}},
      {"at right edge", 100, 0, {0, 0, 10, 10}, 0, 0, 0, 0, {}},
      {"below", 0, 50, {0, 0, 10, 10}, 0, 0, 0, 0, {}},
      {"empty source", 0, 0, {4, 0, 4, 10}, 0, 0, 0, 0, {}},
  };
  SurfacePtr dst = MakeSurface(100, 50, true);
  SurfaceDesc d;
  ReadSurfaceDesc(dst.get(), &d);
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y;
    Rect s = c.src;
    ASSERT_EQ(ClipBlit(&d, nullptr, &x, &y, &s, c.mirror), c.result) << c.name;
    if (c.result) {
      EXPECT_EQ(x, c.ox) << c.name;
      EXPECT_EQ(y, c.oy) << c.name;
      EXPECT_EQ((std::vector<int32_t>{s.left, s.top, s.right, s.bottom}),
                (std::vector<int32_t>{c.osrc.left, c.osrc.top, c.osrc.right, c.osrc.bottom}))
          << c.name;
    }
  }
  // A clip rect narrower than the surface.
  const Rect clip{10, 10, 20, 20};
  int32_t x = 5, y = 5;
  Rect s{0, 0, 30, 30};
  ASSERT_EQ(ClipBlit(&d, &clip, &x, &y, &s, 0), 1);
  EXPECT_EQ((std::vector<int32_t>{x, y, s.left, s.top, s.right, s.bottom}),
            (std::vector<int32_t>{10, 10, 5, 5, 15, 15}));
}

TEST_F(Display, ClipStretchBlitCutsInProportion) {
  struct Case {
    const char* name;
    Rect dst, src;
    int32_t mirror, result;
    Rect odst, osrc;
  };
  const Case cases[] = {
      {"inside", {10, 10, 30, 30}, {0, 0, 10, 10}, 0, 1, {10, 10, 30, 30}, {0, 0, 10, 10}},
      {"left", {-10, 0, 30, 20}, {0, 0, 8, 4}, 0, 1, {0, 0, 30, 20}, {2, 0, 8, 4}},
      {"left mirrored", {-10, 0, 30, 20}, {0, 0, 8, 4}, 1, 1, {0, 0, 30, 20}, {0, 0, 6, 4}},
      {"right", {80, 0, 120, 20}, {0, 0, 8, 4}, 0, 1, {80, 0, 100, 20}, {0, 0, 4, 4}},
      {"right mirrored", {80, 0, 120, 20}, {0, 0, 8, 4}, 1, 1, {80, 0, 100, 20}, {4, 0, 8, 4}},
      {"uneven", {-3, 0, 7, 5}, {0, 0, 4, 4}, 0, 1, {0, 0, 7, 5}, {1, 0, 4, 4}},
      {"top", {0, -10, 10, 30}, {0, 0, 4, 8}, 0, 1, {0, 0, 10, 30}, {0, 2, 4, 8}},
      {"bottom mirrored", {0, 40, 10, 60}, {0, 0, 4, 8}, 2, 1, {0, 40, 10, 50}, {0, 4, 4, 8}},
      {"outside right", {101, 0, 120, 20}, {0, 0, 8, 4}, 0, 0, {}, {}},
      {"outside left", {-20, 0, 0, 20}, {0, 0, 8, 4}, 0, 0, {}, {}},
      {"zero width", {5, 0, 5, 20}, {0, 0, 8, 4}, 0, 0, {}, {}},
      {"far left cut", {-100, 0, 1, 20}, {0, 0, 2, 4}, 0, 1, {0, 0, 1, 20}, {1, 0, 2, 4}},
  };
  SurfacePtr dst = MakeSurface(100, 50, true);
  SurfaceDesc d;
  ReadSurfaceDesc(dst.get(), &d);
  for (const Case& c : cases) {
    Rect r = c.dst, s = c.src;
    ASSERT_EQ(ClipStretchBlit(&d, nullptr, &r, &s, c.mirror), c.result) << c.name;
    if (c.result) {
      EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom, s.left, s.top, s.right,
                                      s.bottom}),
                (std::vector<int32_t>{c.odst.left, c.odst.top, c.odst.right, c.odst.bottom,
                                      c.osrc.left, c.osrc.top, c.osrc.right, c.osrc.bottom}))
          << c.name;
    }
  }
}

TEST_F(Display, GrpPixelsConvertIntoBothLayouts) {
  Bytes pal8 = {0, 1, 2, 255};
  Bytes palette(768, 0);
  // Index 0 black, 1 a colour, 2 one that converts to black, 255 white.
  palette[3] = 255, palette[4] = 128, palette[5] = 8;
  palette[6] = 3, palette[7] = 2, palette[8] = 5;
  palette[765] = palette[766] = palette[767] = 255;
  pal8.insert(pal8.end(), palette.begin(), palette.end());
  struct Case {
    const char* name;
    uint16_t bpp;
    Bytes data;
    std::vector<uint16_t> want565, want555;
  };
  const Case cases[] = {
      {"8 bpp", 8, pal8, {1, 0xFC01, 1, 0}, {1, 0x7E01, 1, 0}},
      {"15 bpp",
       15,
       Le16s({0, 0x7FFF, 0x8000, 0x0421}),
       {0, 0xFFDF, 1, 0x0841},
       {0, 0x7FFF, 1, 0x0421}},
      {"16 bpp",
       16,
       Le16s({0, 0xFFFF, 0x0020, 0x0841}),
       {0, 0xFFFF, 0x0020, 0x0841},
       {0, 0x7FFF, 1, 0x0421}},
      {"24 bpp",
       24,
       Bytes{0, 0, 0, 1, 2, 3, 0, 0, 5, 8, 4, 255},
       {0, 1, 1, 0xF821},
       {0, 1, 1, 0x7C01}},
  };
  for (const Case& c : cases) {
    Write("pic.grp", GrpBytes('1', c.bpp, 2, 2, c.data));
    EXPECT_EQ(Load("pic.grp", true), c.want565) << c.name;
    EXPECT_EQ(Load("pic.grp", false), c.want555) << c.name;
    // The same block as one LZSS stream.
    host::File* f = host::FileOpen("packed.grp", host::FILE_WRITE);
    ASSERT_NE(f, nullptr);
    Bytes head = GrpBytes('2', c.bpp, 2, 2, {});
    host::FileWrite(f, head.data(), head.size());
    ASSERT_TRUE(LzssWrite(f, c.data.data(), static_cast<uint32_t>(c.data.size())));
    host::FileClose(f);
    EXPECT_EQ(Load("packed.grp", true), c.want565) << c.name << " packed";
  }
}

TEST_F(Display, GrpWriterRoundTripsThroughTheReader) {
  GrpImage image;
  image.bpp = 16;
  image.width = 3;
  image.height = 2;
  image.data = Le16s({1, 2, 3, 0xF800, 0, 0x07E0});
  for (bool packed : {false, true}) {
    ASSERT_EQ(WriteGrp("out.grp", &image, packed), 1);
    GrpImage back;
    ASSERT_EQ(ReadGrp("OUT.GRP", &back), 1);
    EXPECT_EQ(back.bpp, 16);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.data, image.data);
  }
  image.data.pop_back();
  EXPECT_EQ(WriteGrp("bad.grp", &image, false), 0);
}

TEST_F(Display, DamagedGrpFilesAreRefused) {
  const Bytes px = Le16s({1, 2, 3, 4});
  Bytes hand_stream;  // S = 8 but the items give only 1 byte
  Put32(&hand_stream, 8);
  Put32(&hand_stream, 1);
  hand_stream.push_back(0);
  Put32(&hand_stream, 1);
  hand_stream.push_back(7);
  Bytes wrong_size;  // a sound stream of the wrong unpacked size
  Put32(&wrong_size, 4);
  Put32(&wrong_size, 4);
  wrong_size.push_back(0);
  Put32(&wrong_size, 4);
  wrong_size.insert(wrong_size.end(), {1, 2, 3, 4});
  struct Case {
    const char* name;
    const char* file;
    Bytes bytes;
  };
  Bytes truncated = GrpBytes('1', 16, 2, 2, px);
  truncated.pop_back();
  const Case cases[] = {
      {"bad magic", "a.grp",
       [&] {
         Bytes b = GrpBytes('1', 16, 2, 2, px);
         b[1] = 'X';
         return b;
       }()},
      {"depth 32", "a.grp", GrpBytes('1', 32, 2, 2, Bytes(16, 1))},
      {"short header", "a.grp", Bytes{'G', 'R', '1', 16, 0}},
      {"truncated data", "a.grp", truncated},
      {"huge size", "a.grp", GrpBytes('1', 24, 0xFFFFFFFF, 0xFFFFFFFF, px)},
      {"overflowing size", "a.grp", GrpBytes('1', 24, 0x10000, 0x10000, px)},
      {"zero width", "a.grp", GrpBytes('1', 16, 0, 2, px)},
      {"damaged stream", "a.grp", GrpBytes('2', 16, 2, 2, hand_stream)},
      {"stream of another size", "a.grp", GrpBytes('2', 16, 2, 2, wrong_size)},
      {"upper-case BMP name", "x.BMP", GrpBytes('1', 16, 2, 2, px)},
      {"other name", "x.pic", GrpBytes('1', 16, 2, 2, px)},
  };
  for (const Case& c : cases) {
    Write(c.file, c.bytes);
    EXPECT_TRUE(Load(c.file, true).empty()) << c.name;
    GrpImage image;
    EXPECT_EQ(ReadGrp(c.file, &image), 0) << c.name;
    EXPECT_TRUE(image.data.empty()) << c.name;
    EXPECT_EQ(image.width, 0) << c.name;
  }
  EXPECT_TRUE(Load("missing.grp", true).empty());
  // The .grp test itself ignores case.
  Write("UP.GRP", GrpBytes('1', 16, 2, 2, px));
  EXPECT_EQ(Load("UP.GRP", true), (std::vector<uint16_t>{1, 2, 3, 4}));
}

TEST_F(Display, HandMadeBitmaps) {
  BmpSpec black24;
  black24.rows = {0, 0, 0, 0};  // one black pixel, padded
  BmpSpec pad24;                // width 3: 9 bytes padded to 12, two rows bottom-up
  pad24.width = 3;
  pad24.height = 2;
  pad24.rows = {0,   0,   255, 0, 255, 0, 255, 0, 0, 0, 0, 0,   // bottom: red green blue
                255, 255, 255, 8, 4,   8, 0,   0, 0, 0, 0, 0};  // top: white (8,4,8)? black
  BmpSpec pal_all;                                              // 8 bpp, biClrUsed 0: 256 entries
  pal_all.bpp = 8;
  pal_all.width = 4;
  pal_all.palette.assign(1024, 0);
  pal_all.palette[4 * 1 + 2] = 255;    // index 1 red
  pal_all.palette[4 * 255 + 1] = 255;  // index 255 green, still transparent
  pal_all.rows = {0, 1, 255, 2};
  BmpSpec pal_two = pal_all;  // biClrUsed 2: index 2 lies past the table
  pal_two.used = 2;
  pal_two.palette.resize(8);
  BmpSpec fields;  // biCompression 3: masks skipped, pixels read as 555
  fields.bpp = 16;
  fields.width = 2;
  fields.compression = 3;
  fields.rows = {0x00, 0x7C, 0xFF, 0xFF};  // 0x7C00 red, 0xFFFF (bit 15 ignored)
  BmpSpec top_down = pad24;
  top_down.height = -2;
  BmpSpec plain16 = fields;
  plain16.compression = 0;
  struct Case {
    const char* name;
    BmpSpec spec;
    std::vector<uint16_t> want565;
  };
  const Case cases[] = {
      {"24-bit black is transparent", black24, {0}},
      {"24-bit padding", pad24, {0xFFFF, 0x0821, 0, 0xF800, 0x07E0, 0x001F}},
      {"24-bit top-down", top_down, {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0821, 0}},
      {"8-bit full table", pal_all, {1, 0xF800, 0, 1}},
      {"8-bit two colours", pal_two, {1, 0xF800, 0, 1}},
      {"16-bit bitfields", fields, {0xF800, 0xFFDF}},
      {"16-bit plain", plain16, {0xF800, 0xFFDF}},
  };
  for (const Case& c : cases) {
    Write("pic.bmp", BmpBytes(c.spec));
    EXPECT_EQ(Load("pic.bmp", true), c.want565) << c.name;
  }
  Write("fields.bmp", BmpBytes(fields));
  EXPECT_EQ(Load("fields.bmp", false), (std::vector<uint16_t>{0x7C00, 0x7FFF}));
}

TEST_F(Display, DamagedBitmapsAreRefused) {
  BmpSpec good;
  good.rows = {8, 16, 24, 0};
  BmpSpec wide = good;
  wide.width = 100000;
  BmpSpec zero = good;
  zero.height = 0;
  BmpSpec many = good;
  many.bpp = 8;
  many.used = 300;
  BmpSpec short_rows = good;
  short_rows.width = 2;
  short_rows.height = 2;
  BmpSpec small_bf = good;
  small_bf.bf_size = 10;
  BmpSpec cut_bf = good;
  cut_bf.bf_size = 20;
  const Bytes good_bytes = BmpBytes(good);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"huge width", BmpBytes(wide)},
      {"zero height", BmpBytes(zero)},
      {"table too long", BmpBytes(many)},
      {"pixels missing", BmpBytes(short_rows)},
      {"bfSize below the header", BmpBytes(small_bf)},
      {"bfSize cuts the bitmap", BmpBytes(cut_bf)},
      {"only a file header", Bytes(good_bytes.begin(), good_bytes.begin() + 14)},
      {"empty", Bytes{}},
  };
  for (const Case& c : cases) {
    Write("bad.bmp", c.bytes);
    EXPECT_TRUE(Load("bad.bmp", true).empty()) << c.name;
    std::vector<uint8_t> block = {1};
    EXPECT_EQ(LoadBmpLz("bad.bmp", &block), 0) << c.name;
    EXPECT_TRUE(block.empty()) << c.name;
  }
  // The ".bmp" test is case-sensitive: ".BMP" goes the .grp way and fails.
  Write("GOOD.BMP", BmpBytes(good));
  EXPECT_TRUE(Load("GOOD.BMP", true).empty());
  Write("good.bmp", BmpBytes(good));
  EXPECT_EQ(Load("good.bmp", true), (std::vector<uint16_t>{0x1881}));
}

TEST_F(Display, LzExpansionPackedBitmapsLoadLikePlainOnes) {
  BmpSpec s;
  s.width = 40;
  s.height = 3;
  for (int32_t i = 0; i < 40 * 3; ++i) {
    s.rows.insert(s.rows.end(), {static_cast<uint8_t>(i % 5 * 40), 32, 32});  // runs repeat
  }
  const Bytes plain = BmpBytes(s);
  Write("plain.bmp", plain);
  const Bytes packed = host::LzCompress(plain.data(), plain.size(), 'p');
  EXPECT_LT(packed.size(), plain.size());
  Write("packed.bmp", packed);
  const std::vector<uint16_t> want = Load("plain.bmp", true);
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(Load("packed.bmp", true), want);
  // A packed file cut short, or with a bad mode byte, fails cleanly.
  Write("cut.bmp", Bytes(packed.begin(), packed.end() - 5));
  EXPECT_TRUE(Load("cut.bmp", true).empty());
  Bytes bad_mode = packed;
  bad_mode[8] = 'B';
  Write("mode.bmp", bad_mode);
  EXPECT_TRUE(Load("mode.bmp", true).empty());
}

TEST_F(Display, LzExpansionRoundTripsAnyBytes) {
  // Runs, the ring's initial spaces and copies that overlap what they write.
  std::vector<Bytes> inputs = {{}, {'a'}, Bytes(5000, ' '), Bytes(300, 'x')};
  Bytes mixed;
  for (int i = 0; i < 9000; ++i) mixed.push_back(static_cast<uint8_t>((i * i) % 7 + (i / 100)));
  inputs.push_back(mixed);
  for (const Bytes& in : inputs) {
    const Bytes packed = host::LzCompress(in.data(), in.size(), 'x');
    Bytes out;
    ASSERT_TRUE(host::LzExpand(packed.data(), packed.size(), &out)) << in.size();
    EXPECT_EQ(out, in);
  }
  Bytes huge = host::LzCompress(nullptr, 0, 'x');
  huge[13] = 0x7F;  // declares 2 GB
  Bytes out;
  EXPECT_FALSE(host::LzExpand(huge.data(), huge.size(), &out));
}

std::vector<std::vector<int>> ReadPpm(const std::string& path) {
  std::ifstream f(path);
  std::string magic;
  int w, h, max;
  f >> magic >> w >> h >> max;
  std::vector<std::vector<int>> px;
  for (int i = 0; i < w * h; ++i) {
    int r, g, b;
    f >> r >> g >> b;
    px.push_back({r, g, b});
  }
  return px;
}

TEST_F(Display, BitmapsMadeByAnOutsideTool) {
  const auto pattern = ReadPpm(kData + "picture_pattern.ppm");
  ASSERT_EQ(pattern.size(), 20u);
  std::vector<uint16_t> want8, want24;
  for (const auto& c : pattern) {
    const uint16_t v =
        static_cast<uint16_t>(((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3));
    want24.push_back(v);
    want8.push_back(v == 0 ? 1 : v);
  }
  for (const char* name :
       {"picture_pal8.bmp", "picture_rgb24.bmp", "picture_rgba32.bmp", "picture_rgb555.bmp"}) {
    CopyFixture(name);
  }
  int32_t w = 0, h = 0;
  EXPECT_EQ(Load("picture_pal8.bmp", true, &w, &h), want8);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(Load("picture_rgb24.bmp", true), want24);
  // 32 bits is not a depth the game draws: the picture loads blank.
  EXPECT_EQ(Load("picture_rgba32.bmp", true), std::vector<uint16_t>(20, 0));
  EXPECT_EQ(Load("picture_rgb555.bmp", true),
            (std::vector<uint16_t>{0xF800, 0x07C0, 0x001F, 0xFFDF, 0, 0xFFC0}));
  EXPECT_EQ(Load("picture_rgb555.bmp", false),
            (std::vector<uint16_t>{0x7C00, 0x03E0, 0x001F, 0x7FFF, 0, 0x7FE0}));
}

TEST_F(Display, DrawingPartOfAPictureAtAPoint) {
  GrpImage image;
  image.bpp = 16;
  image.width = 3;
  image.height = 3;
  image.data = Le16s({1, 2, 3, 4, 5, 6, 7, 8, 9});
  SurfacePtr s = MakeSurface(4, 3, true, 0xAAAA);
  const Rect part{1, 1, 3, 3};
  EXPECT_EQ(DrawGrpToSurface(s.get(), 3, -1, &image, &part), SURFACE_OK);
  EXPECT_EQ(AllPixels(s.get()),
            (std::vector<uint16_t>{0xAAAA, 0xAAAA, 0xAAAA, 8, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA,
                                   0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA}));
  GrpImage broken = image;
  broken.data.resize(4);
  EXPECT_EQ(DrawGrpToSurface(s.get(), 0, 0, &broken, nullptr), SURFACE_ERR_INVALID);
}

}  // namespace
