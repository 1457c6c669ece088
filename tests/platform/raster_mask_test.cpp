// Masked raster operations: the pixel rules in both layouts, silhouettes,
// brightness, darken and noise.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/raster/raster.h"
#include "platform/raster/raster_mask.h"
#include "platform/shell/random.h"
#include "surface_fixture.h"

namespace {

using tvo_test::MakeSurface;
using tvo_test::Px;
using tvo_test::SurfacePtr;

using PlainOp = std::function<void(DisplaySurface* dst, DisplaySurface* src, int32_t level,
                                   int32_t mirror, int32_t keyed)>;

// Pairs a blit with the name that is printed when one of its cases fails. The blits differ in
// their parameters, so each is wrapped in one common signature and a single table can drive them
// all. A wrapper leaves out the arguments its blit has no use for: a level given to kAdd, for
// instance, changes nothing.
struct NamedOp {
  const char* name;
  // Takes destination, source, level, mirror flags and key flag, in that order. The wrappers draw
  // at (0, 0) or into a 1 x 1 rectangle and pass a null source rectangle.
  PlainOp plain;
};

const NamedOp kHalf{"half", [](auto d, auto s, int32_t, int32_t m, int32_t k) {
                      BltHalfBlend(d, 0, 0, s, nullptr, m, k);
                    }};
const NamedOp kAdd{"add", [](auto d, auto s, int32_t, int32_t m, int32_t k) {
                     BltAdd(d, 0, 0, s, nullptr, m, k);
                   }};
const NamedOp kAddHalf{"add half", [](auto d, auto s, int32_t, int32_t m, int32_t k) {
                         BltAddHalf(d, 0, 0, s, nullptr, m, k);
                       }};
const NamedOp kAddQuarter{"add quarter", [](auto d, auto s, int32_t, int32_t m, int32_t k) {
                            BltAddQuarter(d, 0, 0, s, nullptr, m, k);
                          }};
const NamedOp kSub{"sub", [](auto d, auto s, int32_t, int32_t m, int32_t k) {
                     BltSub(d, 0, 0, s, nullptr, m, k);
                   }};
const NamedOp kSubHalf{"sub half", [](auto d, auto s, int32_t, int32_t m, int32_t k) {
                         BltSubHalf(d, 0, 0, s, nullptr, m, k);
                       }};
const NamedOp kSubQuarter{"sub quarter", [](auto d, auto s, int32_t, int32_t m, int32_t k) {
                            BltSubQuarter(d, 0, 0, s, nullptr, m, k);
                          }};
const NamedOp kBright{"brightness", [](auto d, auto s, int32_t l, int32_t m, int32_t k) {
                        BltBrightness(d, 0, 0, s, nullptr, l, m, k);
                      }};
const NamedOp kDarken{"darken", [](auto d, auto s, int32_t l, int32_t m, int32_t k) {
                        BltDarken(d, 0, 0, s, nullptr, l, m, k);
                      }};
// The level argument carries the silhouette's colour here, cut to 16 bits. The key flag is dropped
// because the blit takes none.
const NamedOp kSilhouette{"silhouette", [](auto d, auto s, int32_t l, int32_t m, int32_t) {
                            BltSilhouette(d, 0, 0, s, nullptr, static_cast<uint16_t>(l), m);
                          }};
const NamedOp kSilhouetteHalf{"silhouette half", [](auto d, auto s, int32_t l, int32_t m, int32_t) {
                                BltSilhouetteHalf(d, 0, 0, s, nullptr, static_cast<uint16_t>(l), m);
                              }};
// The stretched forms at 1:1 over a single pixel give the same pixel rule.
const NamedOp kAddStretched{"add stretched", [](auto d, auto s, int32_t, int32_t m, int32_t k) {
                              const Rect r{0, 0, 1, 1};
                              BltAddStretched(d, &r, s, nullptr, m, k);
                            }};
const NamedOp kSubStretched{"sub stretched", [](auto d, auto s, int32_t, int32_t m, int32_t k) {
                              const Rect r{0, 0, 1, 1};
                              BltSubStretched(d, &r, s, nullptr, m, k);
                            }};
const NamedOp kBrightStretched{"brightness stretched",
                               [](auto d, auto s, int32_t l, int32_t m, int32_t k) {
                                 const Rect r{0, 0, 1, 1};
                                 BltBrightnessStretched(d, &r, s, nullptr, l, m, k);
                               }};
const NamedOp kDarkenStretched{"darken stretched",
                               [](auto d, auto s, int32_t l, int32_t m, int32_t k) {
                                 const Rect r{0, 0, 1, 1};
                                 BltDarkenStretched(d, &r, s, nullptr, l, m, k);
                               }};

// One source pixel drawn once over one destination pixel. is565 sets the layout of both surfaces,
// so src, dst and expected have to be read in that layout too.
struct PixelCase {
  const NamedOp* op;
  bool is565;
  uint16_t src, dst;
  // A strength for brightness and darken, the colour for the silhouettes, and unused by the other
  // operations.
  int32_t level;
  int32_t keyed;
  uint16_t expected;
};

class MaskOps : public tvo_test::RasterTest {};

// The brightness and darken cases start from 0x1111, which no drawn result equals, so a pixel that
// was skipped can be told from one that was written. Darken weighs by level / 32: at 31, white
// gives red and blue 31 * 31 / 32 = 30 and green 63 * 31 / 32 = 61, which is 0xF7BE.
TEST_F(MaskOps, PixelRulesInBothLayouts) {
  // Worked values in 565: half of white is 0xFFFF & 0xF7DE, shifted right once, 0x7BEF. Adding
  // 0x8410 to itself overflows each channel and gives 30, 62, 30, which is 0xF7DE. Subtracting
  // 0x0841 from white takes away only 0x0040, as red 1 and blue 1 vanish with their lowest bits,
  // leaving 0xFFBF. Brightness 31 keeps the colour, 0 gives black, and 99 gives the same as 62.
  const PixelCase cases[] = {
      {&kHalf, true, 0xFFFF, 0x0000, 0, 1, 0x7BEF},
      {&kHalf, false, 0x7FFF, 0x0000, 0, 1, 0x3DEF},
      {&kAdd, true, 0x8410, 0x8410, 0, 1, 0xF7DE},
      {&kAdd, true, 0x0000, 0x1234, 0, 0, 0x1214},  // unkeyed: lowest bits cleared
      {&kAdd, true, 0x0000, 0x1234, 0, 1, 0x1234},  // keyed: untouched
      {&kAdd, false, 0x4210, 0x4210, 0, 1, 0x7BDE},
      {&kAddHalf, true, 0xFFFF, 0x0000, 0, 1, 0x73CE},
      {&kAddQuarter, true, 0xFFFF, 0x0000, 0, 1, 0x31C6},
      {&kSub, true, 0x0841, 0xFFFF, 0, 1, 0xFFBF},
      {&kSub, true, 0xFFFF, 0x0000, 0, 1, 0x0000},
      {&kSub, true, 0x0841, 0x8410, 0, 1, 0x8BF0},
      {&kSub, false, 0x0421, 0x7FFF, 0, 1, 0xFFFF},  // bit 15 set by the guard
      {&kSubHalf, true, 0xFFFF, 0xFFFF, 0, 1, 0x8C31},
      {&kSubQuarter, true, 0xFFFF, 0xFFFF, 0, 1, 0xCE39},
      {&kBright, true, 0xFFFF, 0x1111, 30, 1, 0xFFBF},
      {&kBright, true, 0x0000, 0x1111, 30, 0, 0x0020},
      {&kBright, true, 0x0000, 0x1111, 62, 0, 0xF7DE},
      {&kBright, true, 0x0000, 0x1111, 99, 0, 0xF7DE},
      {&kBright, true, 0x1234, 0x1111, 31, 1, 0x1234},
      {&kBright, true, 0x1234, 0x1111, 0, 1, 0x0000},
      {&kBright, false, 0x7FFF, 0x1111, 20, 1, 0xD6B5},
      {&kBrightStretched, true, 0x1234, 0x1111, 62, 1, 0xFFFF},
      {&kBrightStretched, true, 0xFFFF, 0x1111, 30, 1, 0xFFBF},
      {&kDarken, true, 0xFFFF, 0x1111, 16, 1, 0x7BEF},
      {&kDarken, false, 0x7FFF, 0x1111, 16, 1, 0x3DEF},
      {&kDarken, true, 0xFFFF, 0x1111, 99, 1, 0xF7BE},  // clamped to 31
      {&kDarken, true, 0x0000, 0x1111, 16, 1, 0x1111},
      {&kDarken, true, 0x0000, 0x1111, 16, 0, 0x0000},
      {&kDarkenStretched, true, 0xFFFF, 0x1111, 16, 1, 0x7BEF},
      {&kDarkenStretched, true, 0x0000, 0x1111, 16, 1, 0x1111},  // keyed, not black
      {&kSilhouette, true, 0x0001, 0x1111, 0x4321, 0, 0x4321},
      {&kSilhouette, true, 0x0000, 0x1111, 0x4321, 0, 0x1111},  // always keyed
      {&kSilhouetteHalf, true, 0x0001, 0x0000, 0xFFFF, 0, 0x7BEF},
      {&kSilhouetteHalf, false, 0x0001, 0x0000, 0x7FFF, 0, 0x3DEF},
      {&kAddStretched, true, 0x8410, 0x8410, 0, 1, 0xF7DE},
      {&kSubStretched, false, 0x0421, 0x7FFF, 0, 1, 0xFFFF},
  };
  for (const PixelCase& c : cases) {
    UseLayout(c.is565);
    SurfacePtr src = MakeSurface(1, 1, c.is565, c.src);
    SurfacePtr dst = MakeSurface(1, 1, c.is565, c.dst);
    c.op->plain(dst.get(), src.get(), c.level, 0, c.keyed);
    EXPECT_EQ(Px(dst.get(), 0, 0), c.expected)
        << c.op->name << (c.is565 ? " 565" : " 555") << " src " << std::hex << c.src << " dst "
        << c.dst << " level " << std::dec << c.level << " keyed " << c.keyed;
  }
}

TEST_F(MaskOps, SaturationNeverLeavesTheChannelsLowestBitsSet) {
  // Every sum of two pixels of a coarse grid, both layouts.
  for (bool is565 : {true, false}) {
    const uint32_t m = is565 ? MASK_M_565 : MASK_M_555;
    // 0x0F0F fits into 0xFFFF exactly 17 times, so a takes 18 values from black to white, while b
    // takes 14, up to 0xF7F7. That makes 252 pairs per layout.
    for (uint32_t a = 0; a < 0x10000; a += 0x0F0F) {
      for (uint32_t b = 0; b < 0x10000; b += 0x1313) {
        // Setting bit 0 keeps the source from being 0. A keyed 0 would leave the destination as it
        // was, and with b = 0x1313, whose bit 0 is set, the check would fail on a pixel that was
        // not drawn at all.
        SurfacePtr src = MakeSurface(1, 1, is565, static_cast<uint16_t>(a | 1));
        SurfacePtr dst = MakeSurface(1, 1, is565, static_cast<uint16_t>(b));
        BltAdd(dst.get(), 0, 0, src.get(), nullptr, 0, 1);
        ASSERT_EQ(Px(dst.get(), 0, 0) & ~m, 0u) << std::hex << a << " " << b;
      }
    }
  }
}

TEST_F(MaskOps, MirroredHalfSilhouetteDrawsTheSamePixelsMirrored) {
  for (bool is565 : {true, false}) {
    // A 3 x 2 shape with holes onto a striped destination.
    SurfacePtr src = MakeSurface(3, 2, is565, {5, 0, 7, 0, 9, 9});
    SurfacePtr plain = MakeSurface(3, 2, is565, {0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000});
    // Each row of the destination is reversed as well. The half silhouette mixes its colour with
    // what is already there, so column 2 - x can only match column x if both started from the same
    // value.
    SurfacePtr mirrored =
        MakeSurface(3, 2, is565, {0x3000, 0x2000, 0x1000, 0x6000, 0x5000, 0x4000});
    BltSilhouetteHalf(plain.get(), 0, 0, src.get(), nullptr, 0x7FFF, 0);
    BltSilhouetteHalf(mirrored.get(), 0, 0, src.get(), nullptr, 0x7FFF, DM_MIRROR_X);
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 3; ++x) {
        EXPECT_EQ(Px(plain.get(), x, y), Px(mirrored.get(), 2 - x, y)) << x << "," << y;
      }
    }
    // Looks at a hole directly, because two draws that both filled it would still agree with each
    // other above.
    EXPECT_EQ(Px(plain.get(), 1, 0), 0x2000);  // the hole keeps its pixel
  }
}

// If pixels are worked two at a time, the third column has no partner, so a width of 3 shows
// whether the remainder is drawn. Level 16 halves white to 0x7BEF.
TEST_F(MaskOps, DarkenDarkensEveryColumnOfAnOddWidth) {
  UseLayout(true);
  SurfacePtr src = MakeSurface(3, 1, true, {0xFFFF, 0xFFFF, 0xFFFF});
  SurfacePtr dst = MakeSurface(3, 1, true, 0x1111);
  BltDarken(dst.get(), 0, 0, src.get(), nullptr, 16, 0, 1);
  EXPECT_EQ(tvo_test::AllPixels(dst.get()), (std::vector<uint16_t>{0x7BEF, 0x7BEF, 0x7BEF}));
}

// Taken in pairs, columns 0-1 and 2-3 each hold one keyed and one drawn pixel, so a pair may be
// neither written nor skipped as a whole. Level 0 turns the drawn ones black.
TEST_F(MaskOps, DarkenWritesSinglePixelsNextToKeyedOnes) {
  UseLayout(true);
  SurfacePtr src = MakeSurface(4, 1, true, {0, 0xFFFF, 0xFFFF, 0});
  SurfacePtr dst = MakeSurface(4, 1, true, 0x1111);
  BltDarken(dst.get(), 0, 0, src.get(), nullptr, 0, 0, 1);
  EXPECT_EQ(tvo_test::AllPixels(dst.get()), (std::vector<uint16_t>{0x1111, 0, 0, 0x1111}));
}

// Only the destination's edges cut it: a smaller ScreenClipRect, which stops
// the other blits, does not.
TEST_F(MaskOps, DarkenIsCutAtTheDestinationsEdgesOnly) {
  UseLayout(true);
  SurfacePtr src = MakeSurface(4, 4, true, 0xFFFF);
  SurfacePtr dst = MakeSurface(6, 6, true, 0x1111);
  // The arguments are left, top, width and height, so this covers columns and rows 2 to 3. A blit
  // that obeyed it would change the single pixel (3, 2).
  SetScreenClipRect(2, 2, 2, 2);
  BltDarken(dst.get(), 3, -1, src.get(), nullptr, 16, 0, 1);
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      // Placed at (3, -1), the 4 x 4 source spans columns 3 to 6 and rows -1 to 2, of which the 6
      // x 6 destination holds columns 3 to 5 and rows 0 to 2.
      const bool inside = x >= 3 && y < 3;
      EXPECT_EQ(Px(dst.get(), x, y), inside ? 0x7BEF : 0x1111) << x << "," << y;
    }
  }
}

TEST_F(MaskOps, ClipToSurfaceBoundsMovesTheSourceWithALeftOrTopCut) {
  struct Case {
    int32_t x, y, w, h;
    // The expected return value, then position, size and source offset after clipping. With a
    // result of 0 the rest is not compared.
    int32_t result, ox, oy, ow, oh, osx, osy;
  };
  // Against 10 x 10: x = -2 with width 5 loses two columns, leaving x 0, width 3 and source x 2.
  // At x = 6 the right edge cuts the width to 4 and the source stays put. x = 10 and x = -5 only
  // touch an edge, so nothing is left.
  const Case cases[] = {
      {-2, -3, 5, 5, 1, 0, 0, 3, 2, 2, 3},
      {6, 7, 5, 5, 1, 6, 7, 4, 3, 0, 0},
      {10, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0},
      {-5, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y, w = c.w, h = c.h, sx = 0, sy = 0;
    ASSERT_EQ(ClipToSurfaceBounds(&x, &y, &w, &h, &sx, &sy, 10, 10, nullptr), c.result)
        << c.x << "," << c.y;
    if (c.result) {
      EXPECT_EQ((std::vector<int32_t>{x, y, w, h, sx, sy}),
                (std::vector<int32_t>{c.ox, c.oy, c.ow, c.oh, c.osx, c.osy}));
    }
  }
}

// The noise rule written out once more, drawing from the same generator.
std::vector<uint16_t> NoiseReference(const std::vector<uint16_t>& src, int32_t level, bool keyed) {
  std::vector<uint16_t> out;
  int32_t counter = 0, n = 0;
  for (uint16_t p : src) {
    if (keyed && p == 0) {
      // Stands for a pixel left alone, so it must equal the destination's fill in the calling
      // test. A keyed pixel neither draws a number nor counts the run down.
      out.push_back(0xAAAA);
      continue;
    }
    if (counter == 0) {
      // At level 40 this is a draw of 0 to 5 less 2, so n lies between -2 and 3.
      n = GameRand() % ((level >> 3) + 1) - (level >> 4);
      // About one draw in 256 freezes n for the next 16 to 23 drawn pixels, during which the
      // generator is not called.
      if (GameRand() % 256 == 0) counter = 16 + GameRand() % 8;
    } else {
      --counter;
    }
    // Green is lifted by nn / 32 of its distance to full, red and blue by 8 steps less. Level 40
    // with n = 3 gives nn = 8 and m = 0: green 0 becomes 63 * 8 / 32 = 15 while red and blue stay.
    const int32_t nn = std::min(n + (level >> 3), 31);
    const int32_t m = std::max(0, nn - 8);
    int32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    g += (63 - g) * nn / 32;
    r += (31 - r) * m / 32;
    b += (31 - b) * m / 32;
    out.push_back(static_cast<uint16_t>((r << 11) | (g << 5) | b));
  }
  return out;
}

TEST_F(MaskOps, NoiseFollowsTheSeededGeneratorInDrawOrder) {
  UseLayout(true);
  std::vector<uint16_t> pixels;
  for (int32_t i = 0; i < 64 * 40; ++i) {
    // Every seventh pixel is 0, which gives the keyed runs gaps to skip. The others cannot wrap to
    // 0, since 37 is odd and i stays below 65536.
    pixels.push_back(i % 7 == 0 ? 0 : static_cast<uint16_t>(i * 37));
  }
  for (int32_t level : {0, 8, 40, 200}) {
    for (bool keyed : {true, false}) {
      SurfacePtr src = MakeSurface(64, 40, true);
      for (int32_t i = 0; i < 64 * 40; ++i)
        *tvo_test::PixelAt(src.get(), i % 64, i / 64) = pixels[i];
      SurfacePtr dst = MakeSurface(64, 40, true, 0xAAAA);
      GameSrand(1234);
      BltNoise(dst.get(), 0, 0, src.get(), nullptr, level, keyed);
      // Saved before reseeding. The reference must end in the same state, which also catches a
      // surplus draw after the last pixel that no pixel would show.
      const uint32_t after = GameRandState();
      GameSrand(1234);
      std::vector<uint16_t> expected = NoiseReference(pixels, level, keyed);
      EXPECT_EQ(tvo_test::AllPixels(dst.get()), expected) << "level " << level;
      EXPECT_EQ(GameRandState(), after);
      // At level 0 n and nn are 0, so colours pass unchanged although numbers are still drawn.
      // This checks the reference itself.
      if (level == 0) {
        for (size_t i = 0; i < pixels.size(); ++i) {
          if (!keyed || pixels[i] != 0) {
            ASSERT_EQ(expected[i], pixels[i]);
          }
        }
      }
    }
  }
}

TEST_F(MaskOps, NoiseIsClippedToTheDestination) {
  UseLayout(true);
  SurfacePtr src = MakeSurface(8, 8, true, 0x1234);
  SurfacePtr dst = MakeSurface(4, 4, true, 0);
  GameSrand(1);
  // Level 0 keeps the colour exact, so only the clipping shows: 2 x 2 of the 8 x 8 source fit.
  BltNoise(dst.get(), 2, 2, src.get(), nullptr, 0, 1);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(Px(dst.get(), x, y), x >= 2 && y >= 2 ? 0x1234 : 0) << x << "," << y;
    }
  }
}

}  // namespace
