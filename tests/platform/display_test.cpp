// The display on the headless host, surfaces and their backups, and the
// blit clippers.
//
// The expected picture in data/ was made with ImageMagick 6.9:
//   convert -size 640x480 xc:black +antialias -fill '#FF0000'
//     -draw 'rectangle 10,10 109,59' -fill '#00FF00' -draw 'rectangle 120,10 219,59'
//     -fill '#0000FF' -draw 'rectangle 230,10 329,59' -fill white
//     -draw 'rectangle 0,470 639,479' -fill '#FFFF00' -draw 'rectangle 600,200 609,209'
//     present_expected.png    (one command line)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/display_control.h"
#include "host/headless/headless.h"
#include "lib/png_file.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "surface_fixture.h"

namespace {

using tvo_test::AllPixels;
using tvo_test::MakeSurface;
using tvo_test::PixelAt;
using tvo_test::Px;
using tvo_test::SurfacePtr;

// The path is built from the source directory given at compile time, so the picture is found
// whatever the working directory is during the test.
const std::string kData = std::string(TVO_SOURCE_DIR) + "/tests/platform/data/";

// Display and surface state is global, so the fixture resets the surface count before a test and
// releases the display after it, while the host is still there. The release also runs after tests
// that have already released the display themselves.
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
};

TEST_F(Display, InitDisplayMakesTheBackBufferAndWorkSurface) {
  // The wrong count and the zeroed table entry are planted so that the checks below prove
  // InitDisplay sets both, and do not pass on values left from earlier.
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
  // The back buffer and the work surface exist at this point, yet the count is 0: it covers
  // surfaces made afterwards, not these two.
  EXPECT_EQ(GetSurfaceCount(), 0);
  EXPECT_EQ(ScreenClipRect.right, 640);
  EXPECT_EQ(ScreenClipRect.bottom, 480);
  // The index is level * 1024 + one channel value * 32 + the other. Level 16 is half of 32, so 10
  // and 20 blend to (10 * 16 + 20 * 16) / 32 = 15.
  EXPECT_EQ(BlendTable[16 * 1024 + 10 * 32 + 20], 15);
  EXPECT_TRUE(DisplayHasSurfaces());
  EXPECT_TRUE(host::DisplayIsOpen());
  ReleaseDisplay();
  EXPECT_FALSE(DisplayHasSurfaces());
  EXPECT_FALSE(host::DisplayIsOpen());
}

TEST_F(Display, WindowedRequestOnADeeperDesktopBecomesFullScreen) {
  // The last value is the desktop depth. A 16-bit window cannot share a 32-bit desktop, so
  // InitDisplay switches to full screen and writes the choice back through the caller's flag.
  host::ScreenMetrics m{1024, 768, 3, 19, 32};
  host::headless::SetScreenMetrics(m);
  int32_t fullscreen = 0;
  ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
  EXPECT_EQ(fullscreen, 1);
  EXPECT_EQ(FullscreenFlag, 1);
  EXPECT_EQ(DesktopBpp, 32);
  // Recreating does not switch modes by itself: the windowed request is refused with 0, and the
  // caller has to ask for full screen, as the next line does.
  EXPECT_EQ(RecreateDisplay(640, 480, 16, 0, 0, 0), 0);
  EXPECT_EQ(RecreateDisplay(640, 480, 16, 1, 0, 0), 1);
}

TEST_F(Display, FailureShowsTheDisplayErrorBox) {
  host::headless::SetDisplayOpenFails(true);
  int32_t fullscreen = 0;
  EXPECT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 0);
  EXPECT_EQ(BackBuffer, nullptr);
  // A failed start leaves no back buffer and shows one box. The size is asserted because the
  // checks below index the first entry.
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  // "DirectDrawの初期化に失敗しました。\nプログラムを強制終了します。" / "エラー"
  EXPECT_EQ(host::headless::MessageBoxes()[0].text_sjis,
            "DirectDraw\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82"
            "\xb5\x82\xbd\x81\x42\x0a\x83v\x83\x8d\x83O\x83\x89\x83\x80\x82\xf0\x8b\xad\x90\xa7"
            "\x8fI\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x81\x42");
  EXPECT_EQ(host::headless::MessageBoxes()[0].caption_sjis, "\x83G\x83\x89\x81[");
  host::headless::SetDisplayOpenFails(false);
  // Opening works again here, so this refusal comes from the depth of 24 alone.
  EXPECT_EQ(InitDisplay(640, 480, 24, &fullscreen, 0, 0), 0);  // only 16 bits can be shown
}

TEST_F(Display, RecreatingKeepsTheSurfaceCountAndClip) {
  int32_t fullscreen = 0;
  ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
  SurfacePtr a(CreateSurface(8, 8, SURFACE_CAPS_SYSTEM));
  SurfacePtr b(CreateSurface(8, 8, SURFACE_CAPS_OFFSCREEN));
  // The last two arguments are a width and a height, not a corner, so the right edge becomes 10 +
  // 100 = 110.
  SetScreenClipRect(10, 10, 100, 100);
  // The passes go windowed, full screen, windowed, so both changes of mode are covered. Surfaces
  // and the clip rectangle set by the game must outlive each of them.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(RecreateDisplay(640, 480, 16, i % 2, 0, 0), 1);
  EXPECT_EQ(GetSurfaceCount(), 2);
  EXPECT_EQ(ScreenClipRect.left, 10);
  EXPECT_EQ(ScreenClipRect.right, 110);
  // Releasing after the display was recreated must still bring the count down, so the old surfaces
  // remain valid to free.
  a.reset();
  b.reset();
  EXPECT_EQ(GetSurfaceCount(), 0);
}

TEST_F(Display, PresentShowsTheBackBufferInItsLayout) {
  for (bool is565 : {true, false}) {
    // The layout is chosen before InitDisplay, which takes over the host's pixel format. The
    // second pass starts the display again while the first is still open.
    host::headless::SetDisplayPixelLayout(is565 ? host::PIXEL_LAYOUT_565 : host::PIXEL_LAYOUT_555);
    int32_t fullscreen = 1;
    ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
    EXPECT_EQ(ScreenPixelFormat.green_mask, is565 ? 0x07E0 : 0x03E0);
    // The present counter is compared with its value just before the call, because it keeps
    // running across both passes.
    const uint32_t before = host::headless::PresentCount();
    *PixelAt(BackBuffer, 3, 2) = 0x1234;
    *PixelAt(BackBuffer, 639, 479) = 0x4321;
    PresentFrame();
    EXPECT_EQ(host::headless::PresentCount(), before + 1);
    const auto& f = host::headless::LastPresentedFrame();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    EXPECT_EQ(f.layout, is565 ? host::PIXEL_LAYOUT_565 : host::PIXEL_LAYOUT_555);
    // The presented frame has no padding between rows, so pixel (3, 2) is at 2 * 640 + 3 = 1283
    // and the last pixel is at 307199. The values arrive unconverted, in the layout of the back
    // buffer.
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
  // Right and bottom edges are exclusive here and inclusive in the drawing command of the picture,
  // so columns 10 to 110 match its 10 to 109.
  const Rect red{10, 10, 110, 60}, green{120, 10, 220, 60}, blue{230, 10, 330, 60};
  const Rect white{0, 470, 640, 480};
  FillSurfaceRect(BackBuffer, &red, 0xF800);
  FillSurfaceRect(BackBuffer, &green, 0x07E0);
  FillSurfaceRect(BackBuffer, &blue, 0x001F);
  FillSurfaceRect(BackBuffer, &white, 0xFFFF);
  // A yellow sprite with a transparent border, copied keyed.
  SurfacePtr sprite = MakeSurface(12, 12, true, 0);
  // The inner square covers columns 1 to 10 of the sprite. Drawn at 599 it lands on 600 to 609,
  // which is where the picture has its yellow square.
  const Rect inner{1, 1, 11, 11};
  FillSurfaceRect(sprite.get(), &inner, 0xFFE0);
  BltClipped(BackBuffer, 599, 199, sprite.get(), nullptr, 1);
  PresentFrame();
  const auto& f = host::headless::LastPresentedFrame();
  const std::string out = game_dir_ + "/frame.png";
  // The pitch argument is in bytes, two for each pixel.
  ASSERT_TRUE(WritePng16(out, f.pixels.data(), f.width, f.height, f.width * 2,
                         f.layout == host::PIXEL_LAYOUT_565));
  PngImage got, want;
  ASSERT_TRUE(ReadPng(out, &got));
  ASSERT_TRUE(ReadPng(kData + "present_expected.png", &want));
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  size_t differing = 0;
  // Differences are counted and checked once, so a wrong picture gives one failure with a total
  // instead of one per byte. The loop relies on the equal sizes asserted above.
  for (size_t i = 0; i < got.rgba.size(); ++i) differing += got.rgba[i] != want.rgba[i];
  EXPECT_EQ(differing, 0u);
}

TEST_F(Display, PixelFormatOfBothLayouts) {
  struct Case {
    bool is565;
    PixelFormatInfo want;
  };
  // The arrays run blue, green, red, as the shifts 0, 5, 11 show, while the masks are listed red
  // first. Loss is the number of bits dropped from an 8-bit channel: 6-bit green loses 2 and
  // reaches 63, 5-bit green loses 3 and reaches 31.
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
  // Cut to the 5 by 3 surface, this rectangle leaves columns 0 to 2 of rows 1 and 2, which gives
  // the six sevens expected below.
  const Rect r{-2, 1, 3, 9};
  EXPECT_EQ(FillSurfaceRect(s.get(), &r, 7), SURFACE_OK);
  EXPECT_EQ(AllPixels(s.get()),
            (std::vector<uint16_t>{0, 0, 0, 0, 0, 7, 7, 7, 0, 0, 7, 7, 7, 0, 0}));
  SurfaceDesc d;
  ASSERT_EQ(LockSurface(s.get(), &d), SURFACE_OK);
  EXPECT_EQ(d.width, 5);
  // A row needs at least 5 * 2 = 10 bytes but may be padded, so the pitch is checked as a lower
  // bound.
  EXPECT_GE(d.pitch, 10);
  // The pitch counts bytes and the pointer steps by 16-bit pixels, so half the pitch moves down
  // one row. This reads pixel (1, 1).
  EXPECT_EQ(d.pixels[d.pitch / 2 + 1], 7);
  EXPECT_EQ(UnlockSurface(s.get()), SURFACE_OK);
  EXPECT_EQ(ReleaseSurface(nullptr), SURFACE_ERR_INVALID);
  // A zero width and a far too large one both give null instead of a surface.
  EXPECT_EQ(CreateSurface(0, 4, SURFACE_CAPS_SYSTEM), nullptr);
  EXPECT_EQ(CreateSurface(100000, 4, SURFACE_CAPS_SYSTEM), nullptr);
}

TEST_F(Display, BackupAndRestoreCarryPixelsKeyAndCaps) {
  struct Case {
    uint32_t caps;
    int32_t key;  // -1 none
  };
  // Key 0 is a real colour key and must not be confused with -1, which stands for no key. The
  // cases also cover both kinds of memory.
  for (const Case& c : {Case{SURFACE_CAPS_SYSTEM, -1}, Case{SURFACE_CAPS_OFFSCREEN, 0},
                        Case{SURFACE_CAPS_SYSTEM, 5}}) {
    DisplaySurface* s = CreateSurface(3, 2, c.caps);
    for (int32_t i = 0; i < 6; ++i) *PixelAt(s, i % 3, i / 3) = static_cast<uint16_t>(i + 1);
    if (c.key >= 0) SetSurfaceColorKey(s, static_cast<uint16_t>(c.key));
    SurfaceBackup* b = SaveSurfaceBackup(s);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->color_key, c.key);
    EXPECT_EQ(b->system_memory, c.caps == SURFACE_CAPS_SYSTEM ? 1 : 0);
    // The original is gone before the restore, so the new surface can get its pixels, key and caps
    // from the backup alone.
    ReleaseSurface(s);
    // Restoring uses up the backup and sets the caller's pointer to null, so it cannot be restored
    // twice through that pointer.
    DisplaySurface* r = RestoreSurfaceBackup(&b);
    EXPECT_EQ(b, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->caps, c.caps);
    EXPECT_EQ(r->has_color_key, c.key >= 0);
    if (c.key >= 0) {
      EXPECT_EQ(r->color_key, c.key);
    }
    EXPECT_EQ(AllPixels(r), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
    // A count of 1 shows that the release took the original off and the restore added the new
    // surface.
    EXPECT_EQ(GetSurfaceCount(), 1);
    ReleaseSurface(r);
  }
  SurfaceBackup* none = nullptr;
  EXPECT_EQ(RestoreSurfaceBackup(&none), nullptr);
  EXPECT_EQ(SaveSurfaceBackup(nullptr), nullptr);
}

// ClipBlit moves the target position and trims the source in place. Mirror 1 flips left to right
// and 2 flips top to bottom, and a mirrored cut comes off the opposite side of the source. At x =
// -3 three columns are hidden: a plain copy keeps source columns 3 to 10, while a mirrored one
// keeps 0 to 7, since its right end is what would have been drawn off the left.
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
    // The outputs are compared on success alone; after a result of 0 the test expects nothing of
    // them.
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
  // The source would cover 5 to 35 and the clip allows 10 to 20. Five pixels come off the left and
  // fifteen off the right, leaving source 5 to 15 drawn at 10.
  int32_t x = 5, y = 5;
  Rect s{0, 0, 30, 30};
  ASSERT_EQ(ClipBlit(&d, &clip, &x, &y, &s, 0), 1);
  EXPECT_EQ((std::vector<int32_t>{x, y, s.left, s.top, s.right, s.bottom}),
            (std::vector<int32_t>{10, 10, 5, 5, 15, 15}));
}

// Both rectangles are trimmed by the same share, so the scale is kept. In the "left" case 10 of 40
// target columns are hidden, which takes 8 * 10 / 40 = 2 source columns. The share is rounded
// down: "uneven" gives 4 * 3 / 10 = 1, and "far left cut" gives 2 * 100 / 101 = 1, which still
// leaves one source column to stretch.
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
    // As with ClipBlit, the rectangles are compared when something is left to draw.
    if (c.result) {
      EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom, s.left, s.top, s.right,
                                      s.bottom}),
                (std::vector<int32_t>{c.odst.left, c.odst.top, c.odst.right, c.odst.bottom,
                                      c.osrc.left, c.osrc.top, c.osrc.right, c.osrc.bottom}))
          << c.name;
    }
  }
}

}  // namespace
