// Raster frame (clipping, mirroring, key), copies and stretches, the blend
// table and every operation that works through it, and the dither.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/raster/raster.h"
#include "surface_fixture.h"

namespace {

using tvo_test::AllPixels;
using tvo_test::MakeSurface;
using tvo_test::PixelAt;
using tvo_test::Px;
using tvo_test::SurfacePtr;

// Groups tests that work on shared tables and settings: BlendTable is read, StretchStepTable is
// overwritten by one test, and the screen clip rectangle is moved by several. A test that needs a
// certain clip sets it itself before it draws.
class Raster : public tvo_test::RasterTest {};

// A w x h source whose pixel (k, r) is 100 + r * 16 + k (never 0).
SurfacePtr Numbered(int32_t w, int32_t h, bool is565 = true) {
  // Values are distinct as long as w is at most 16, because rows are 16 apart: pixel (2, 1) is
  // 118. A wrong row or column therefore shows up as a wrong number.
  SurfacePtr s = MakeSurface(w, h, is565);
  for (int32_t r = 0; r < h; ++r) {
    for (int32_t k = 0; k < w; ++k)
      *PixelAt(s.get(), k, r) = static_cast<uint16_t>(100 + r * 16 + k);
  }
  return s;
}

// The table is indexed by level, then destination, then source, with 5 bits for each channel
// value. Rows up to 31 cross-fade: level 16 of 10 and 20 gives 15. Rows from 32 add the source
// scaled by (level - 32) / 32: row 48 gives 10 + 31 * 16 / 32 = 25, and row 95 saturates at 31.
// Two entries break the plain formula: level 1 raises source 1 over 0 to 1, and level 0 gives 0
// for source 0 but keeps 9 for source 3.
TEST_F(Raster, BlendTableSpotValues) {
  struct Spot {
    int32_t level, d, s, value;
  };
  const Spot spots[] = {{16, 10, 20, 15}, {16, 31, 0, 15},  {1, 0, 1, 1},    {0, 9, 0, 0},
                        {0, 9, 3, 9},     {95, 20, 31, 31}, {31, 7, 12, 12}, {3, 5, 0, 4},
                        {48, 10, 31, 25}, {32, 10, 31, 10}};
  for (const Spot& p : spots) {
    EXPECT_EQ(BlendTable[p.level * 1024 + p.d * 32 + p.s], p.value)
        << p.level << " " << p.d << " " << p.s;
  }
}

// The second argument is the number of pixels written, the third the number read. An entry is the
// source advance made after its pixel, so at 8 to 8 the leading 0 makes the second pixel read the
// first source pixel again.
TEST_F(Raster, StretchStepsAdvanceAfterThePixel) {
  int32_t steps[16];
  BuildStretchSteps(steps, 8, 8);
  EXPECT_EQ(std::vector<int32_t>(steps, steps + 8), (std::vector<int32_t>{0, 1, 1, 1, 1, 1, 1, 1}));
  BuildStretchSteps(steps, 4, 8);
  EXPECT_EQ(std::vector<int32_t>(steps, steps + 4), (std::vector<int32_t>{1, 2, 2, 2}));
}

// Follows from the step table: steps 0, 1, 1, ... read source columns 0, 0, 1, 2 and so on, so at
// 1:1 the last column, 8, does not appear. Stretched to twice the width, the first column shows
// three times and the last once.
TEST_F(Raster, StretchedCopyShowsTheFirstColumnOnceMore) {
  SurfacePtr src = MakeSurface(8, 1, true, {1, 2, 3, 4, 5, 6, 7, 8});
  SurfacePtr same = MakeSurface(8, 1, true);
  SurfacePtr twice = MakeSurface(16, 1, true);
  BltStretched(same.get(), nullptr, src.get(), nullptr, 0, 0);
  BltStretched(twice.get(), nullptr, src.get(), nullptr, 0, 0);
  EXPECT_EQ(AllPixels(same.get()), (std::vector<uint16_t>{1, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(AllPixels(twice.get()),
            (std::vector<uint16_t>{1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8}));
  // Rows step the same way; mirrored, the writing order runs backwards.
  SurfacePtr column = MakeSurface(1, 4, true, {1, 2, 3, 4});
  SurfacePtr tall = MakeSurface(1, 4, true);
  // Written in order the rows would be 1, 1, 2, 3; mirrored, they fill the destination from the
  // bottom up.
  BltStretched(tall.get(), nullptr, column.get(), nullptr, DM_MIRROR_Y, 0);
  EXPECT_EQ(AllPixels(tall.get()), (std::vector<uint16_t>{3, 2, 1, 1}));
}

TEST_F(Raster, EmptyStretchLeavesTheStepTableAlone) {
  // 77 is a marker. The rectangle below starts at column 20 of an 8 wide surface, so both blits
  // must return before they build any steps.
  for (int32_t& e : StretchStepTable) e = 77;
  SurfacePtr src = Numbered(8, 8);
  SurfacePtr dst = MakeSurface(8, 8, true);
  const Rect off{20, 0, 30, 8};
  BltAlphaStretched(dst.get(), &off, src.get(), nullptr, 16, 0, 1);
  BltStretched(dst.get(), &off, src.get(), nullptr, 0, 1);
  for (int32_t e : StretchStepTable) ASSERT_EQ(e, 77);
}

TEST_F(Raster, StretchWiderThanTheStepTableIsCut) {
  // Opens the clip to the full 3000 columns, so that the length of the step table is the only
  // thing left to cut the draw.
  SetScreenClipRect(0, 0, 3000, 2);
  SurfacePtr src = MakeSurface(2, 1, true, {5, 6});
  SurfacePtr dst = MakeSurface(3000, 1, true, 9);
  const Rect wide{0, 0, 3000, 1};
  BltStretched(dst.get(), &wide, src.get(), nullptr, 0, 0);
  EXPECT_EQ(Px(dst.get(), 0, 0), 5);
  // The last column with a step still gets the second source pixel, so the scale comes from the
  // requested width. The columns after it keep the fill of 9.
  EXPECT_EQ(Px(dst.get(), STRETCH_STEP_MAX - 1, 0), 6);
  EXPECT_EQ(Px(dst.get(), STRETCH_STEP_MAX, 0), 9);
  EXPECT_EQ(Px(dst.get(), 2999, 0), 9);
}

// Where a plain copy must land: a per-pixel reference of the frame.
std::vector<uint16_t> CopyReference(DisplaySurface* dst, DisplaySurface* src, int32_t x, int32_t y,
                                    Rect sr, int32_t mirror, const Rect& clip) {
  // Begins with the destination's present pixels, so it has to be called before the blit under
  // test draws.
  std::vector<uint16_t> out = AllPixels(dst);
  const int32_t w = sr.right - sr.left, h = sr.bottom - sr.top;
  for (int32_t r = 0; r < h; ++r) {
    for (int32_t k = 0; k < w; ++k) {
      const int32_t sx = sr.left + k, sy = sr.top + r;
      // Parts of the source rectangle outside the surface are skipped but still count in w and h,
      // so they shift where the mirrored rest lands.
      if (sx < 0 || sy < 0 || sx >= src->width || sy >= src->height) continue;
      // Mirroring turns around the whole rectangle, not its visible part. With x = -2 and w = 4,
      // source column 0 lands in column 1 and column 1 in column 0, while columns 2 and 3 fall off
      // the left edge.
      const int32_t dx = (mirror & DM_MIRROR_X) ? x + w - 1 - k : x + k;
      const int32_t dy = (mirror & DM_MIRROR_Y) ? y + h - 1 - r : y + r;
      // The limits are the overlap of the destination surface and the clip rectangle, with right
      // and bottom exclusive.
      if (dx < std::max(0, clip.left) || dy < std::max(0, clip.top) ||
          dx >= std::min(dst->width, clip.right) || dy >= std::min(dst->height, clip.bottom)) {
        continue;
      }
      const uint16_t p = Px(src, sx, sy);
      // Source 0 is treated as the key without a flag, so this reference fits keyed copies only.
      if (p != 0) out[static_cast<size_t>(dy) * dst->width + dx] = p;
    }
  }
  return out;
}

TEST_F(Raster, CopiesClipAtEveryEdgeWithAndWithoutMirroring) {
  struct Case {
    int32_t x, y;
    Rect src;
    Rect clip;
  };
  // Larger than the 8 x 8 destination, so in these cases the surface's own edges do the cutting.
  const Rect all{0, 0, 640, 480};
  const Case cases[] = {
      {-2, 1, {0, 0, 4, 4}, all},         {6, 1, {0, 0, 4, 4}, all},
      {1, -2, {0, 0, 4, 4}, all},         {1, 6, {0, 0, 4, 4}, all},
      {-3, -3, {0, 0, 4, 4}, all},        {7, 7, {0, 0, 4, 4}, all},
      {-100, 0, {0, 0, 4, 4}, all},       {8, 0, {0, 0, 4, 4}, all},
      {2, 2, {1, 1, 3, 4}, all},          {2, 2, {-2, -1, 6, 5}, all},
      {0, 0, {0, 0, 4, 4}, {1, 2, 3, 7}}, {3, 3, {0, 0, 4, 4}, {2, 2, 5, 5}},
  };
  for (const Case& c : cases) {
    // Runs through no mirroring, each axis alone and both together, given that the mirror flags
    // are the two lowest bits.
    for (int32_t mirror = 0; mirror < 4; ++mirror) {
      SurfacePtr src = Numbered(4, 4);
      *PixelAt(src.get(), 1, 2) = 0;  // one keyed hole
      SurfacePtr dst = MakeSurface(8, 8, true, 1);
      SetScreenClipRect(c.clip.left, c.clip.top, c.clip.right - c.clip.left,
                        c.clip.bottom - c.clip.top);
      const std::vector<uint16_t> expected =
          CopyReference(dst.get(), src.get(), c.x, c.y, c.src, mirror, c.clip);
      BltMirrored(dst.get(), c.x, c.y, src.get(), &c.src, mirror, 1);
      EXPECT_EQ(AllPixels(dst.get()), expected)
          << "at " << c.x << "," << c.y << " mirror " << mirror;
      if (mirror == 0) {
        // Needs a fresh surface, as dst has already been drawn on. BltClipped takes no mirror
        // argument, so it is compared in the unmirrored pass only.
        SurfacePtr plain = MakeSurface(8, 8, true, 1);
        BltClipped(plain.get(), c.x, c.y, src.get(), &c.src, 1);
        EXPECT_EQ(AllPixels(plain.get()), expected);
      }
    }
  }
}

TEST_F(Raster, UnkeyedCopyDrawsSourceZero) {
  SurfacePtr src = MakeSurface(2, 1, true, {0, 5});
  SurfacePtr dst = MakeSurface(2, 1, true, 9);
  BltClipped(dst.get(), 0, 0, src.get(), nullptr, 0);
  EXPECT_EQ(AllPixels(dst.get()), (std::vector<uint16_t>{0, 5}));
  SurfacePtr keyed = MakeSurface(2, 1, true, 9);
  BltClipped(keyed.get(), 0, 0, src.get(), nullptr, 1);
  EXPECT_EQ(AllPixels(keyed.get()), (std::vector<uint16_t>{9, 5}));
}

using Op = std::function<void(DisplaySurface* d, DisplaySurface* s, int32_t keyed)>;
// One pixel case for the table operations. The levels sit inside op, since some operations take
// one and others one for each channel.
struct TableCase {
  const char* name;
  bool is565;
  uint16_t src, dst;
  int32_t keyed;
  Op op;
  uint16_t expected;
};

// Each helper binds its levels and returns a blit with the common three-argument signature. The
// levels are captured by value because the returned function outlives the helper's parameters.
TEST_F(Raster, TableOperationsPerPixel) {
  auto alpha = [](int32_t l) {
    return [l](DisplaySurface* d, DisplaySurface* s, int32_t k) {
      BltAlpha(d, 0, 0, s, nullptr, l, 0, k);
    };
  };
  auto add_level = [](int32_t l) {
    return [l](DisplaySurface* d, DisplaySurface* s, int32_t k) {
      BltAddLevel(d, 0, 0, s, nullptr, l, 0, k);
    };
  };
  auto channel_alpha = [](int32_t r, int32_t g, int32_t b) {
    return [=](DisplaySurface* d, DisplaySurface* s, int32_t k) {
      BltChannelAlpha(d, 0, 0, s, nullptr, r, g, b, 0, k);
    };
  };
  auto channel_add = [](int32_t r, int32_t g, int32_t b) {
    return [=](DisplaySurface* d, DisplaySurface* s, int32_t k) {
      BltChannelAdd(d, 0, 0, s, nullptr, r, g, b, 0, k);
    };
  };
  auto fade = [](int32_t l) {
    return [l](DisplaySurface* d, DisplaySurface* s, int32_t k) {
      BltFadeLevel(d, 0, 0, s, nullptr, l, 0, k);
    };
  };
  auto tint = [](int32_t r, int32_t g, int32_t b) {
    return [=](DisplaySurface* d, DisplaySurface* s, int32_t k) {
      BltTint(d, 0, 0, s, nullptr, r, g, b, 0, k);
    };
  };
  auto alpha_stretched = [](int32_t l) {
    return [l](DisplaySurface* d, DisplaySurface* s, int32_t k) {
      const Rect r{0, 0, 1, 1};
      BltAlphaStretched(d, &r, s, nullptr, l, 0, k);
    };
  };
  auto tint_stretched = [](int32_t r, int32_t g, int32_t b) {
    return [=](DisplaySurface* d, DisplaySurface* s, int32_t k) {
      const Rect rect{0, 0, 1, 1};
      BltTintStretched(d, &rect, s, nullptr, r, g, b, 0, k);
    };
  };
  // In 565, green goes through the table as its upper 5 bits. Alpha 16 of 0xA50A over 0x529E mixes
  // 20, 20, 10 with 10, 10, 30 into 15, 15, 20; green 15 is stored as 30, giving 0x7BD4. Add level
  // n uses table row n + 32, so 99 stops at row 95. The 565 tint identity uses 0x1254 because its
  // green is even; 0x1234 has an odd green and would lose that bit.
  const TableCase cases[] = {
      {"alpha 16", true, 0xA50A, 0x529E, 1, alpha(16), 0x7BD4},
      {"alpha 16", false, 0x528A, 0x295E, 1, alpha(16), 0x3DF4},
      {"alpha 3 floors and raises", true, 0x0041, 0x2800, 1, alpha(3), 0x2041},
      {"alpha keyed zero", true, 0x0000, 0x529E, 1, alpha(16), 0x529E},
      {"alpha unkeyed zero", true, 0x0000, 0x529E, 0, alpha(16), 0x294F},
      {"alpha 0", true, 0xA50A, 0x529E, 1, alpha(0), 0x529E},
      {"alpha 31 copies", true, 0xA50B, 0x529E, 1, alpha(31), 0xA50B},
      {"alpha stretched 16", true, 0xA50A, 0x529E, 1, alpha_stretched(16), 0x7BD4},
      {"add level 16", true, 0xFFFF, 0x529E, 1, add_level(16), 0xCE5F},
      {"add level 99 is row 95", true, 0x0001, 0x0000, 1, add_level(99), 0x0001},
      {"add level 0", true, 0xFFFF, 0x529E, 1, add_level(0), 0x529E},
      {"channel alpha", true, 0xA50A, 0x529E, 1, channel_alpha(31, 0, 16), 0xA294},
      {"channel alpha 0 zeroes", true, 0xA00A, 0x529E, 1, channel_alpha(16, 0, 16), 0x7814},
      {"channel add", true, 0xFFFF, 0x529E, 1, channel_add(0, 63, 99), 0x57DF},
      {"fade 31", true, 0x1235, 0x0000, 1, fade(31), 0x1235},
      {"fade 32 raises black", true, 0xF800, 0x0000, 1, fade(32), 0xF841},
      {"fade 16", true, 0xFFFF, 0x0000, 1, fade(16), 0x7BCF},
      {"fade 0", true, 0x1234, 0x5555, 1, fade(0), 0x0000},
      {"fade 62", true, 0x1234, 0x5555, 1, fade(62), 0xFFFF},
      {"fade 0 keyed", true, 0x0000, 0x5555, 1, fade(0), 0x5555},
      {"tint identity", true, 0x1254, 0x0000, 1, tint(31, 31, 31), 0x1254},
      {"tint identity", false, 0x1234, 0x0000, 1, tint(31, 31, 31), 0x1234},
      {"tint removes red", true, 0xFFFF, 0x0000, 1, tint(0, 31, 31), 0x07DF},
      {"tint removes red", false, 0x7FFF, 0x0000, 1, tint(0, 31, 31), 0x03FF},
      {"tint clamps", true, 0x0841, 0x0000, 1, tint(300, 31, 31), 0xF841},
      {"tint clamps below", true, 0xFFFF, 0x0000, 1, tint(-5, 31, 31), 0x07DF},
      {"tint stretched", true, 0xFFFF, 0x0000, 1, tint_stretched(0, 31, 31), 0x07DF},
  };
  for (const TableCase& c : cases) {
    SurfacePtr src = MakeSurface(1, 1, c.is565, c.src);
    SurfacePtr dst = MakeSurface(1, 1, c.is565, c.dst);
    c.op(dst.get(), src.get(), c.keyed);
    EXPECT_EQ(Px(dst.get(), 0, 0), c.expected)
        << c.name << (c.is565 ? " 565" : " 555") << std::hex << " got " << Px(dst.get(), 0, 0);
  }
}

TEST_F(Raster, TableOperationsClearTheLowestGreenBitIn565) {
  SurfacePtr src = MakeSurface(64, 1, true);
  // Green runs through all 64 values, and blue 1 keeps the pixel with green 0 from being taken for
  // the key.
  for (int32_t i = 0; i < 64; ++i) *PixelAt(src.get(), i, 0) = static_cast<uint16_t>((i << 5) | 1);
  // Stays below 31, where alpha becomes a plain copy and would keep an odd green.
  for (int32_t level : {1, 7, 16, 30}) {
    SurfacePtr dst = MakeSurface(64, 1, true, 0x07FF);
    BltAlpha(dst.get(), 0, 0, src.get(), nullptr, level, 0, 1);
    BltAddLevel(dst.get(), 0, 0, src.get(), nullptr, level, 0, 1);
    for (uint16_t p : AllPixels(dst.get())) ASSERT_EQ(p & 0x20, 0) << level;
  }
}

// The hole at (2, 2) and the offset (2, 1) make the two calls agree on the key and on the position
// too, not just on the colours.
TEST_F(Raster, AlphaAboveThirtyIsTheKeyedCopy) {
  SurfacePtr src = Numbered(5, 4);
  *PixelAt(src.get(), 2, 2) = 0;
  SurfacePtr a = MakeSurface(8, 8, true, 3);
  SurfacePtr b = MakeSurface(8, 8, true, 3);
  BltAlpha(a.get(), 2, 1, src.get(), nullptr, 31, 0, 1);
  BltClipped(b.get(), 2, 1, src.get(), nullptr, 1);
  EXPECT_EQ(AllPixels(a.get()), AllPixels(b.get()));
}

// The parity is that of the destination coordinates, not of the offset inside the source. Moving
// the start by one pixel therefore leaves the pattern in place, so neighbouring dithered pictures
// line up.
TEST_F(Raster, DitherHalfDrawsWherePositionSumIsOdd) {
  for (int32_t x = 0; x < 3; ++x) {
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t w = 1; w <= 5; w += 2) {
        for (int32_t h : {1, 2, 4}) {
          SurfacePtr src = MakeSurface(w, h, true, 7);
          SurfacePtr dst = MakeSurface(10, 10, true, 0);
          BltDither(dst.get(), x, y, src.get(), nullptr, 8, 0, 1);
          for (int32_t py = 0; py < 10; ++py) {
            for (int32_t px = 0; px < 10; ++px) {
              const bool inside = px >= x && px < x + w && py >= y && py < y + h;
              const bool drawn = inside && ((px + py) & 1) == 1;
              ASSERT_EQ(Px(dst.get(), px, py), drawn ? 7 : 0)
                  << "at " << x << "," << y << " size " << w << "x" << h << " pixel " << px << ","
                  << py;
            }
          }
        }
      }
    }
  }
}

TEST_F(Raster, DitherLevelFourteenSkipsOnlyTheEERows) {
  // An 8 x 8 source at (0, 0): parity (8 + 8) & 1 = 0, row r uses pattern
  // row (8 - r) & 7 and pixel k bit (8 - k) & 7.
  SurfacePtr src = MakeSurface(8, 8, true, 7);
  SurfacePtr dst = MakeSurface(8, 8, true, 0);
  BltDither(dst.get(), 0, 0, src.get(), nullptr, 14, 0, 1);
  int32_t undrawn = 0;
  for (int32_t r = 0; r < 8; ++r) {
    const int32_t pattern_row = (8 - r) & 7;
    for (int32_t k = 0; k < 8; ++k) {
      const int32_t bit = (8 - k) & 7;
      // True for source columns and rows 0 and 4 alone, which makes the four undrawn pixels
      // counted at the end.
      const bool skip = (pattern_row == 0 || pattern_row == 4) && (bit == 0 || bit == 4);
      EXPECT_EQ(Px(dst.get(), k, r), skip ? 0 : 7) << k << "," << r;
      undrawn += skip;
    }
  }
  EXPECT_EQ(undrawn, 4);
}

// The pattern has to follow the source pixel rather than the screen position. Turned on both axes,
// pixel (x, y) must then reappear at (4 - x, 2 - y), whether it was drawn or left out.
TEST_F(Raster, MirroredDitherReadsTheSameSourcePixels) {
  SurfacePtr src = Numbered(5, 3);
  for (int32_t level : {3, 8, 11}) {
    SurfacePtr plain = MakeSurface(5, 3, true);
    SurfacePtr mirrored = MakeSurface(5, 3, true);
    BltDither(plain.get(), 0, 0, src.get(), nullptr, level, 0, 1);
    BltDither(mirrored.get(), 0, 0, src.get(), nullptr, level, DM_MIRROR_X | DM_MIRROR_Y, 1);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 5; ++x) {
        EXPECT_EQ(Px(plain.get(), x, y), Px(mirrored.get(), 4 - x, 2 - y)) << level;
      }
    }
  }
}

TEST_F(Raster, DitherLevelsOutsideTheRange) {
  SurfacePtr src = Numbered(4, 4);
  SurfacePtr none = MakeSurface(4, 4, true, 1);
  BltDither(none.get(), 0, 0, src.get(), nullptr, 0, 0, 1);
  EXPECT_EQ(AllPixels(none.get()), std::vector<uint16_t>(16, 1));
  SurfacePtr full = MakeSurface(4, 4, true, 1);
  // Level 15, one above the last pattern tested, draws in full: the top left pixel shows source
  // column 3 because of the mirroring.
  BltDither(full.get(), 0, 0, src.get(), nullptr, 15, DM_MIRROR_X, 1);
  EXPECT_EQ(Px(full.get(), 0, 0), Px(src.get(), 3, 0));
  // Stretched at 1:1 with level 8: rows and columns counted in writing order.
  SurfacePtr s = MakeSurface(4, 4, true, 7);
  SurfacePtr st = MakeSurface(4, 4, true, 0);
  const Rect r{0, 0, 4, 4};
  BltDitherStretched(st.get(), &r, s.get(), nullptr, 8, 0, 1);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      // Row y uses pattern row (4 - y) & 7, column x bit (4 - x) & 7.
      const bool even_row = ((4 - y) & 1) == 0;  // 0xAA: odd bits
      const bool odd_bit = ((4 - x) & 1) == 1;
      // Even pattern rows draw the odd bits and odd rows the even ones. Pixel (0, 0) has row 4 and
      // bit 4 and stays 0, while (1, 0) has bit 3 and is drawn.
      EXPECT_EQ(Px(st.get(), x, y), even_row == odd_bit ? 7 : 0) << x << "," << y;
    }
  }
}

}  // namespace
