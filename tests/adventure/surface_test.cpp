// The adventure Surface: clipping, the blend-mode table against the raster
// operations, the fills, outlines, image cells, the pixel effects and the
// picture cache, in both 16-bit layouts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "adv_surface_fixture.h"
#include "adventure/gfx/image_cell.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/surface.h"
#include "platform/raster/raster.h"
#include "platform/raster/raster_mask.h"
#include "platform/shell/random.h"

namespace {

// The bool parameter picks the pixel layout, true for 565 and false for 555, so a test that
// expects a packed value has to branch on GetParam() or build the value with Rgb5.
class SurfaceTest : public tvo_test::AdvDisplayTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    tvo_test::AdvDisplayTest::SetUp();
    StartDisplay(GetParam());
  }

  // A 6 x 4 keyed source with a transparent pixel and varied colours, and a
  // 6 x 4 target of other colours.
  std::vector<uint16_t> SourcePixels() const {
    // Index 7 is the point (1, 1) and the one pixel that is 0. The blue of the others is 31 - i,
    // which stays at 8 or more for i up to 23, so none of them can turn transparent by accident.
    // For i = 8 the channels are (8, 27, 23).
    std::vector<uint16_t> v;
    for (uint32_t i = 0; i < 24; ++i) {
      v.push_back(i == 7 ? 0 : Rgb5((i * 5) % 32, (i * 11 + 3) % 32, (31 - i) % 32));
    }
    return v;
  }
  // No pixel here is 0 and the channel steps differ from those of SourcePixels, so a draw that
  // changes nothing can be told from one that does.
  std::vector<uint16_t> TargetPixels() const {
    std::vector<uint16_t> v;
    for (uint32_t i = 0; i < 24; ++i)
      v.push_back(Rgb5((i * 7 + 9) % 32, (i * 3) % 32, (i * 13) % 32));
    return v;
  }
};

// Each TEST_P runs once per layout, and the lambda puts the layout into the test name so that a
// failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "565" : "555"; });

TEST_P(SurfaceTest, BlitRectClipsToTargetClipAndToTheSource) {
  // A pixel's value is 100 plus its source column, so a value read from the target tells which
  // column landed there.
  std::vector<uint16_t> cols;
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 20; ++x) cols.push_back(static_cast<uint16_t>(100 + x));
  }
  auto src = Make(20, 2, 0, cols);
  auto dst = Make(16, 2, 0);

  // Ten columns are cut on the left: source column 10 lands on target column 0 (110) and column 19
  // on 9 (119). The picture ends there, so target column 10 keeps its 0.
  src->Blit(dst.get(), -10, 0, BLEND_COPY, 256);
  EXPECT_EQ(Px(dst.get(), 0, 0), 110);
  EXPECT_EQ(Px(dst.get(), 9, 1), 119);
  EXPECT_EQ(Px(dst.get(), 10, 0), 0);

  // Rectangles that miss draw nothing.
  auto empty = Make(16, 2, 0);
  // The picture is 20 wide and the target 16, so -20 and 16 are the nearest positions that just
  // miss. The same holds for rows 2 and -2 below, with both surfaces 2 high.
  for (int32_t x : {-20, 16, 100}) src->Blit(empty.get(), x, 0, BLEND_COPY, 256);
  src->Blit(empty.get(), 0, 2, BLEND_COPY, 256);
  src->Blit(empty.get(), 0, -2, BLEND_COPY, 256);
  EXPECT_EQ(Pixels(empty.get()), std::vector<uint16_t>(32, 0));

  // A source rectangle reaching outside the picture (a bad .ani cell) is cut
  // to it; a cut on the left moves the target point along.
  auto small = Make(4, 2, 0, std::vector<uint16_t>(8, Rgb5(20, 20, 20)));
  // The cut must work in each of these modes. The rectangle starts two columns left of the
  // picture, so picture column 0 lands on target column 2, its four columns fill 2 to 5, and
  // columns 0 and 6 stay 0.
  for (int32_t mode : {0, 5, 8, 12, 16}) {
    auto t = Make(16, 2, 0);
    const Rect huge = {-2, 0, 1000, 1000};
    small->BlitRect(t.get(), 0, 0, &huge, mode, 256);
    EXPECT_EQ(Px(t.get(), 0, 0), 0) << mode;
    EXPECT_NE(Px(t.get(), 2, 0), 0) << mode;
    EXPECT_EQ(Px(t.get(), 6, 0), 0) << mode;
  }

  // The target's clip rectangle bounds the copy.
  auto clipped = Make(16, 2, 0);
  // Right and bottom are exclusive: this clip leaves columns 3 and 4 of row 1.
  clipped->SetClipRect(3, 1, 5, 2);
  src->Blit(clipped.get(), 0, 0, BLEND_COPY, 256);
  const std::vector<uint16_t> got = Pixels(clipped.get());
  for (int32_t i = 0; i < 32; ++i) {
    const int32_t x = i % 16, y = i / 16;
    EXPECT_EQ(got[i], (y == 1 && (x == 3 || x == 4)) ? 100 + x : 0) << x << "," << y;
  }
}

// Every blend mode against the raster operation it stands for.
TEST_P(SurfaceTest, BlendModesReachTheirRasterOperations) {
  using Op = std::function<void(DisplaySurface*, DisplaySurface*, const Rect*)>;
  // The same colour is kept packed and as separate channels, because the Surface modes take it
  // packed in the level argument while some of the raster operations take r, g and b.
  const uint16_t colour = Rgb5(31, 16, 8);
  const int32_t r = 31, g = 16, b = 8;
  // A case pairs what the caller passes to Surface (mode and level) with the direct raster call
  // that must give the same pixels.
  struct Case {
    int32_t mode;
    int32_t level;
    Op op;
  };
  // The direct calls carry the level already converted. Level 200 becomes 25 and 100 becomes 12
  // (an eighth), the dither's 160 becomes 10 (a sixteenth), and mode 6 turns 100 into 43, which is
  // 31 + 12. Noise takes its 64 unchanged, and the 77 given to mode 10 reaches no argument. A
  // change to a conversion in Surface has to be matched here.
  const Case cases[] = {
      {0, 256, [](auto d, auto s, auto rc) { BltClipped(d, 1, 0, s, rc, 1); }},
      {1, colour, [&](auto d, auto s, auto rc) { BltSilhouette(d, 1, 0, s, rc, colour, 0); }},
      {4, 160, [](auto d, auto s, auto rc) { BltDither(d, 1, 0, s, rc, 10, 0, 1); }},
      {5, 200, [](auto d, auto s, auto rc) { BltFadeLevel(d, 1, 0, s, rc, 25, 0, 1); }},
      {6, 100, [](auto d, auto s, auto rc) { BltBrightness(d, 1, 0, s, rc, 43, 0, 1); }},
      {8, 100, [](auto d, auto s, auto rc) { BltAlpha(d, 1, 0, s, rc, 12, 0, 1); }},
      {9, 100, [](auto d, auto s, auto rc) { BltAddLevel(d, 1, 0, s, rc, 12, 0, 1); }},
      {10, 77, [](auto d, auto s, auto rc) { BltSub(d, 1, 0, s, rc, 0, 1); }},
      {11, 64, [](auto d, auto s, auto rc) { BltNoise(d, 1, 0, s, rc, 64, 1); }},
      {13, colour, [&](auto d, auto s, auto rc) { BltTint(d, 1, 0, s, rc, r, g, b, 0, 1); }},
      {14, colour, [&](auto d, auto s, auto rc) { BltChannelAdd(d, 1, 0, s, rc, r, g, b, 0, 1); }},
      {15, colour,
       [&](auto d, auto s, auto rc) { BltChannelAlpha(d, 1, 0, s, rc, r, g, b, 0, 1); }},
  };
  auto src = Make(6, 4, 1, SourcePixels());
  // A part of the source, 5 wide and 3 high, goes to (1, 0), so a mode that ignores the rectangle
  // or the target point gives different pixels.
  const Rect part = {0, 1, 5, 4};
  for (const Case& c : cases) {
    auto want = Make(6, 4, 0, TargetPixels());
    auto got = Make(6, 4, 0, TargetPixels());
    // The generator is seeded again before each of the two draws. Without that, the noise mode
    // would use different random numbers for the expected and the tested picture.
    GameSrand(7);
    c.op(want->Display(), src->Display(), &part);
    GameSrand(7);
    src->BlitRect(got.get(), 1, 0, &part, c.mode, c.level);
    EXPECT_EQ(Pixels(got.get()), Pixels(want.get())) << "mode " << c.mode;
    // Guards against a comparison that passes because neither call drew anything.
    EXPECT_NE(Pixels(got.get()), TargetPixels()) << "mode " << c.mode;
  }

  // In the stretched table modes 5 and 6 share one raster operation and differ just in the
  // converted level, 25 against 43. The null source rectangle stands for the whole picture.
  const Case stretched[] = {
      {0, 256, [](auto d, auto s, auto rc) { BltStretched(d, rc, s, nullptr, 0, 1); }},
      {5, 200, [](auto d, auto s, auto rc) { BltFadeLevelStretched(d, rc, s, nullptr, 25, 0, 1); }},
      {6, 100, [](auto d, auto s, auto rc) { BltFadeLevelStretched(d, rc, s, nullptr, 43, 0, 1); }},
      {8, 100, [](auto d, auto s, auto rc) { BltAlphaStretched(d, rc, s, nullptr, 12, 0, 1); }},
      {9, 100, [](auto d, auto s, auto rc) { BltAddLevelStretched(d, rc, s, nullptr, 12, 0, 1); }},
  };
  // The 4 source rows are squeezed into 2, so rows really are scaled and the lower half of the
  // target stays as it was.
  const Rect into = {0, 0, 6, 2};
  for (const Case& c : stretched) {
    auto want = Make(6, 4, 0, TargetPixels());
    auto got = Make(6, 4, 0, TargetPixels());
    c.op(want->Display(), src->Display(), &into);
    src->BlitStretch(got.get(), &into, nullptr, c.mode, c.level);
    EXPECT_EQ(Pixels(got.get()), Pixels(want.get())) << "stretched mode " << c.mode;
    EXPECT_NE(Pixels(got.get()), TargetPixels()) << "stretched mode " << c.mode;
  }
}

TEST_P(SurfaceTest, ModeTableEdgeLevelsAndModesThatDrawNothing) {
  auto src = Make(6, 4, 1, SourcePixels());
  const std::vector<uint16_t> before = TargetPixels();
  // The source laid over the target where it is not 0.
  std::vector<uint16_t> copied = before;
  // Builds the result of a plain keyed copy: the target shows through at index 7, where the source
  // is 0.
  for (size_t i = 0; i < copied.size(); ++i) {
    if (SourcePixels()[i] != 0) copied[i] = SourcePixels()[i];
  }
  struct Case {
    int32_t mode, level;
    bool copies;  // else unchanged
  };
  // The copying cases sit where a mode has no effect of its own. With the conversions of the
  // previous test, mode 5 at 248 gives 31 and mode 6 at 0 gives 31 + 0, both full strength, and
  // white leaves the source as it is in modes 13 and 15. The last two modes, 18 and -1, check that
  // a number beyond the table is ignored.
  const Case cases[] = {
      {8, 0, false},
      {8, 256, true},
      {5, 248, true},
      {6, 0, true},
      {15, Rgb5(31, 31, 31), true},
      {13, Rgb5(31, 31, 31), true},
      {2, 256, false},
      {3, 256, false},
      {7, 256, false},
      {18, 256, false},
      {-1, 256, false},
  };
  for (const Case& c : cases) {
    // A fresh target for each case, so that one mode's drawing cannot hide another's.
    auto t = Make(6, 4, 0, before);
    src->Blit(t.get(), 0, 0, c.mode, c.level);
    EXPECT_EQ(Pixels(t.get()), c.copies ? copied : before) << c.mode << " at " << c.level;
  }
  // Mode 5 at 256 lightens a trace: no channel falls, some rise.
  auto t = Make(6, 4, 0, before);
  // 256 / 8 is 32, one step above the 31 that copied exactly in the table above, which is why the
  // result comes out slightly brighter than the source.
  src->Blit(t.get(), 0, 0, BLEND_FADE_BLACK, 256);
  const std::vector<uint16_t> lit = Pixels(t.get());
  bool rose = false;
  for (size_t i = 0; i < lit.size(); ++i) {
    // The keyed pixel still shows the target, so comparing it with the source would mean nothing.
    if (SourcePixels()[i] == 0) continue;
    EXPECT_GE(Red5(lit[i]), Red5(SourcePixels()[i]));
    EXPECT_GE(Blue5(lit[i]), Blue5(SourcePixels()[i]));
    rose = rose || lit[i] != SourcePixels()[i];
  }
  EXPECT_TRUE(rose);

  // Stretch and fill draw nothing in 1, 2, 3, 7 (and fills in the blit-only
  // modes).
  for (int32_t mode : {1, 2, 3, 7, 4, 10, 12}) {
    // The target is shared by the two checks: the fill starts from what the stretch left, which
    // the first comparison has just shown to be unchanged.
    auto s = Make(6, 4, 0, before);
    src->BlitStretch(s.get(), nullptr, nullptr, mode, 256);
    EXPECT_EQ(Pixels(s.get()), before) << "stretch " << mode;
    s->FillRect(0, 0, 6, 4, Rgb5(31, 31, 31), mode, 256);
    EXPECT_EQ(Pixels(s.get()), before) << "fill " << mode;
  }
}

TEST_P(SurfaceTest, PixelBlitsOfTheClassItself) {
  // Scanlines at 256: rows 0, 3 green 31/32 and red, blue 29/32; other rows
  // 31/32 and 30/32; keyed pixels written too, the target never read.
  std::vector<uint16_t> white(4 * 5, Rgb5(31, 31, 31));
  // Index 5 is the point (1, 1) of the 4-wide picture. The source is keyed, yet this mode must
  // write the 0 over the target's grey, which the check after the loop confirms.
  white[5] = 0;
  auto src = Make(4, 5, 1, white);
  auto t = Make(4, 5, 0, std::vector<uint16_t>(20, Rgb5(9, 9, 9)));
  src->Blit(t.get(), 0, 0, BLEND_SCANLINE, 256);
  for (int32_t y = 0; y < 5; ++y) {
    const uint16_t p = Px(t.get(), 2, y);
    // Rows repeat in threes. With integer division 31 x 29 / 32 is 28 and 31 x 30 / 32 is 29,
    // while green is 31 x 31 / 32 = 30 in every row.
    const bool dim = y % 3 == 0;
    EXPECT_EQ(Green5(p), 31u * 31 / 32) << y;
    EXPECT_EQ(Red5(p), 31u * (dim ? 29 : 30) / 32) << y;
    EXPECT_EQ(Blue5(p), 31u * (dim ? 29 : 30) / 32) << y;
  }
  EXPECT_EQ(Px(t.get(), 1, 1), 0);

  // Mono tint: mean of the 8-bit channels, blue x 200/256.
  if (GetParam()) {
    // Pure blue is 248 in 8 bits and the mean is 248 / 3 = 82. Red packs to 82 >> 3 = 10, green to
    // 82 >> 2 = 20, and blue to (82 x 200 / 256) >> 3 = 8, which together make 0x5288. The
    // expected value is a packed 565 pixel, so the check is limited to that layout.
    auto blue = Make(1, 1, 0, {0x001F});
    auto out = Make(1, 1, 0);
    blue->Blit(out.get(), 0, 0, BLEND_MONO_TINT, 0);
    EXPECT_EQ(Px(out.get(), 0, 0), 0x5288);
  }
  // Results of 0: keyed (8, 8, 8), unkeyed 1; source 0 skipped when keyed.
  const uint16_t dark = Rgb5(0, 0, 1);  // mean 2 in 8-bit terms: packs to 0
  // The value 8 shifted down to each field's width: 8 >> 3 is 1 for a 5-bit field and 8 >> 2 is 2
  // for the 6-bit green of 565.
  const uint16_t grey8 = GetParam() ? static_cast<uint16_t>((1 << 11) | (2 << 5) | 1)
                                    : static_cast<uint16_t>((1 << 10) | (1 << 5) | 1);
  struct Case {
    int32_t mode, keyed;
    uint16_t source, expected;
  };
  const uint16_t old = Rgb5(5, 5, 5);
  // A drawn pixel that would pack to 0 is moved off 0, since 0 means transparent. Mono tint uses
  // the grey when keyed and 1 when not, while colour shift uses 1 in both cases. A source that is
  // itself 0 is handled apart: keyed it leaves the old pixel, unkeyed it is written as 0.
  const Case cases[] = {
      {BLEND_MONO_TINT, 1, dark, grey8}, {BLEND_MONO_TINT, 0, dark, 1},
      {BLEND_MONO_TINT, 1, 0, old},      {BLEND_MONO_TINT, 0, 0, 0},
      {BLEND_COLOUR_SHIFT, 1, dark, 1},  {BLEND_COLOUR_SHIFT, 0, dark, 1},
      {BLEND_COLOUR_SHIFT, 1, 0, old},   {BLEND_COLOUR_SHIFT, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto s = Make(1, 1, c.keyed, {c.source});
    // The target starts with a known colour, so a skipped pixel can be told from a written 0.
    auto out = Make(1, 1, 0, {old});
    s->Blit(out.get(), 0, 0, c.mode, 0);
    EXPECT_EQ(Px(out.get(), 0, 0), c.expected)
        << c.mode << " keyed " << c.keyed << " source " << c.source;
  }
  // Colour shift: red = green = red8 / 2, blue x 160/256.
  auto s = Make(1, 1, 0, {Rgb5(20, 3, 16)});
  auto out = Make(1, 1, 0);
  s->Blit(out.get(), 0, 0, BLEND_COLOUR_SHIFT, 0);
  const uint16_t p = Px(out.get(), 0, 0);
  EXPECT_EQ(Red5(p), 10u);
  EXPECT_EQ(Green5(p), 10u);
  EXPECT_EQ(Blue5(p), (16u * 8 * 160 / 256) >> 3);
}

TEST_P(SurfaceTest, FillModesAndTheirFormulas) {
  const uint16_t c = Rgb5(31, 31, 31);
  const uint16_t d = Rgb5(10, 20, 5);
  auto t = Make(4, 2, 0, std::vector<uint16_t>(8, d));
  // At level 256 the fill replaces the target entirely.
  t->FillRect(0, 0, 4, 1, c, BLEND_ALPHA, 256);
  EXPECT_EQ(Px(t.get(), 3, 0), c);
  // Level 128: floor(c / 2) + floor(d / 2) per channel at full width.
  t->FillRect(0, 1, 4, 2, Rgb5(30, 30, 30), BLEND_ALPHA, 128);
  // Red is 15 + 5 = 20 and blue is 15 + 2 = 17, the odd 5 losing its half.
  const uint16_t half = Px(t.get(), 0, 1);
  EXPECT_EQ(Red5(half), 15u + 5);
  EXPECT_EQ(Blue5(half), 15u + 2);
  // Green is halved in the field the layout stores, so 565 is checked on its six bits, which would
  // lose their lowest bit if read through Green5.
  if (GetParam()) {
    EXPECT_EQ((half >> 5) & 63, 30u + 20);  // 6-bit green 60 and 40
  } else {
    EXPECT_EQ(Green5(half), 15u + 10);
  }
  // Level 0 draws nothing; so do empty and inverted rectangles.
  auto u = Make(4, 2, 0, std::vector<uint16_t>(8, d));
  u->FillRect(0, 0, 4, 2, c, BLEND_ALPHA, 0);
  // Left beyond right, then top beyond bottom, then zero width: none may be swapped round or
  // painted as one column.
  u->FillRect(3, 0, 1, 2, c, BLEND_COPY, 0);
  u->FillRect(0, 2, 4, 0, c, BLEND_COPY, 0);
  u->FillRect(2, 0, 2, 2, c, BLEND_COPY, 0);
  EXPECT_EQ(Pixels(u.get()), std::vector<uint16_t>(8, d));

  // Additive: the colour's 8-bit channels x level / 256, saturating.
  auto a = Make(2, 1, 0, {Rgb5(30, 2, 0), Rgb5(30, 2, 0)});
  // 8 in five bits is 64 in eight, and 64 x 128 / 256 = 32 packs to 4. Green becomes 2 + 4 = 6 and
  // blue 4, while red would be 34 and stops at 31.
  a->FillRect(0, 0, 1, 1, Rgb5(8, 8, 8), BLEND_ADD, 128);
  // With this level the product 64 x 2^30 does not fit in 32 bits, and the expected pixel is still
  // full white instead of a wrapped value.
  a->FillRect(1, 0, 2, 1, Rgb5(8, 8, 8), BLEND_ADD, 1 << 30);
  EXPECT_EQ(Red5(Px(a.get(), 0, 0)), 31u);
  EXPECT_EQ(Green5(Px(a.get(), 0, 0)), 6u);
  EXPECT_EQ(Blue5(Px(a.get(), 0, 0)), 4u);
  EXPECT_EQ(Px(a.get(), 1, 0), GetParam() ? 0xFFFF : 0x7FFF);

  // Noise: e = rand % 128, red e, green 2e, blue e; the colour ignored.
  auto n = Make(3, 1, 0);
  GameSrand(99);
  n->FillRect(0, 0, 3, 1, c, BLEND_NOISE, 1);
  // Seeding again lets the loop below replay the numbers the fill used. That works because the
  // fill takes one number per pixel, from left to right, and a change to that order breaks the
  // check.
  GameSrand(99);
  for (int32_t x = 0; x < 3; ++x) {
    // For e = 100, red and blue are 12 and green is 200, stored as 50 in six bits or 25 in five.
    const uint32_t e = static_cast<uint32_t>(GameRand() % 128);
    const uint16_t p = Px(n.get(), x, 0);
    EXPECT_EQ(Red5(p), e >> 3);
    EXPECT_EQ(Blue5(p), e >> 3);
    if (GetParam()) {
      EXPECT_EQ((p >> 5) & 63, (2 * e) >> 2);
    } else {
      EXPECT_EQ(Green5(p), (2 * e) >> 3);
    }
  }
}

TEST_P(SurfaceTest, StripedFillStartsWithTheFirstColourAtAnOddClipTop) {
  const uint16_t a = Rgb5(31, 0, 0), b = Rgb5(0, 0, 31);
  auto t = Make(2, 6, 0);
  // The clip cuts off three rows, so the first drawn row is 3 and must get colour a. Stripes
  // counted from the rectangle's top, or by odd and even rows of the surface, would start with b
  // here.
  t->SetClipRect(0, 3, 2, 6);
  t->FillRectStriped(0, 0, 2, 6, a, b, BLEND_ALPHA, 256);
  const uint16_t expected[6] = {0, 0, 0, a, b, a};
  for (int32_t y = 0; y < 6; ++y) EXPECT_EQ(Px(t.get(), 1, y), expected[y]) << y;
  // Only mode 8 draws.
  auto u = Make(2, 2, 0);
  u->FillRectStriped(0, 0, 2, 2, a, b, BLEND_COPY, 256);
  EXPECT_EQ(Pixels(u.get()), std::vector<uint16_t>(4, 0));
}

TEST_P(SurfaceTest, FrameRectColoursTheBorderOnce) {
  auto t = Make(12, 7, 0);
  // Colour 1 is the lowest blue step, and adding it to a black target makes the number of times a
  // pixel was painted readable from its value. The corners, where the sides meet, are the likely
  // places for a second coat.
  t->FrameRect(0, 0, 10, 5, 1, BLEND_ADD, 256);
  int32_t coloured = 0;
  for (int32_t y = 0; y < 7; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      const uint16_t p = Px(t.get(), x, y);
      const bool border = x < 10 && y < 5 && (x == 0 || x == 9 || y == 0 || y == 4);
      EXPECT_EQ(p != 0, border) << x << "," << y;
      // Additive: a pixel painted twice would have twice the blue.
      if (border) {
        EXPECT_EQ(p, 1) << x << "," << y;
      }
      coloured += p != 0;
    }
  }
  // Two rows of 10 and two columns of 3 between them: 20 + 6 = 26.
  EXPECT_EQ(coloured, 26);
}

TEST_P(SurfaceTest, ImageCellRectsAndScaledRectsRoundTowardMinusInfinity) {
  ImageCell cell;
  // The arguments after the picture are source x and y, width and height, and the hot spot.
  // Rectangles need no pixels, so the picture may be null here.
  cell.Set(nullptr, 0, 0, 20, 10, 10, 10);
  Rect r;
  // 512 is a scale of two in 256ths. The left edge is 100 - 10 x 2 = 80 and the right 100 + (20 -
  // 10) x 2 = 120. The bottom stays at 100 because the hot spot lies on the cell's lower edge.
  cell.GetScaledRect(&r, 100, 100, 512, 512);
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int32_t>{80, 80, 120, 100}));
  cell.GetRect(&r, 100, 100);
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int32_t>{90, 90, 110, 100}));
  // (1 - 3) x 128 >> 8 is -1, not 0.
  ImageCell odd;
  // The hot spot lies outside this one-pixel cell. At half scale the four edges fall on -1, so the
  // rectangle is empty.
  odd.Set(nullptr, 0, 0, 1, 1, 3, 3);
  odd.GetScaledRect(&r, 0, 0, 128, 128);
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int32_t>{-1, -1, -1, -1}));

  // Drawing puts the hot spot on the point.
  auto pic = Make(4, 4, 1);
  pic->PutPixel(2, 1, 77);
  ImageCell c2;
  // The cell starts at the marked pixel and its hot spot is (1, 1). Drawn at (5, 5), its top left
  // corner, and with it the 77, lands on (4, 4).
  c2.Set(pic.get(), 2, 1, 2, 2, 1, 1);
  auto t = Make(8, 8, 0);
  c2.Draw(t.get(), 5, 5, BLEND_COPY, 256);
  EXPECT_EQ(Px(t.get(), 4, 4), 77);
}

TEST_P(SurfaceTest, AnEmptyOrFailedSurfaceDrawsNothing) {
  Surface empty;
  // A default-constructed surface has no pixels to lock. The calls that follow must notice that
  // and return, whether the surface is drawn on, read from or used as the target.
  EXPECT_EQ(empty.Lock(), 0);
  empty.FillRect(0, 0, 10, 10, 5, BLEND_ALPHA, 100);
  empty.PutPixel(0, 0, 1);
  auto t = Make(2, 2, 0);
  empty.Blit(t.get(), 0, 0, BLEND_COPY, 256);
  t->Blit(&empty, 0, 0, BLEND_SCANLINE, 256);
  EXPECT_EQ(Pixels(t.get()), std::vector<uint16_t>(4, 0));
  // A surface of zero size counts as empty and does not claim to hold pixels.
  Surface none(0, 0, 1);
  EXPECT_TRUE(none.IsEmpty());
  // Release gives the slot back.
  auto s = std::make_unique<Surface>(3, 3, 0);
  // The slot number is copied out first, because the surface is gone when its reference count is
  // checked the second time.
  const int32_t slot = s->Slot();
  // A negative slot would index outside SurfaceTable, so the test has to stop here.
  ASSERT_GE(slot, 0);
  EXPECT_EQ(SurfaceTable[slot].refs, 1);
  s.reset();
  EXPECT_EQ(SurfaceTable[slot].refs, 0);
}

TEST_P(SurfaceTest, BackBufferWrapperFollowsTheDisplay) {
  Surface bb(Surface::BackBufferTag{});
  EXPECT_EQ(bb.Width(), 640);
  EXPECT_EQ(bb.Height(), 480);
  // Written through the wrapper and then read straight from the locked BackBuffer below, which
  // shows that both reach the same memory.
  bb.PutPixel(3, 4, 0x1234);
  uint16_t row[8];
  bb.ReadPixels(row, 8, 1);
  SurfaceDesc d;
  ASSERT_EQ(LockSurface(BackBuffer, &d), SURFACE_OK);
  // The pitch counts bytes, so the row offset is added to a byte pointer before the result is
  // indexed in 16-bit pixels.
  EXPECT_EQ(reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) + 4 * d.pitch)[3],
            0x1234);
  UnlockSurface(BackBuffer);
  // The wrapper does not own the display's surface: releasing it must leave BackBuffer in place.
  bb.Release();
  EXPECT_NE(BackBuffer, nullptr);
}

// --- Edge-alpha map ----------------------------------------------------------

TEST_P(SurfaceTest, EdgeAlphaMapOfSmallPictures) {
  const uint16_t o = Rgb5(20, 20, 20);
  struct Case {
    const char* name;
    int32_t w, h;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> map;
  };
  // Index 12 is the middle of the 5 x 5 picture. A single pixel gets 16, half of the 32 that the
  // blits divide by.
  std::vector<uint16_t> isolated(25, 0);
  isolated[12] = o;
  std::vector<uint8_t> isolated_map(25, 0);
  isolated_map[12] = 16;
  // Row 0 opaque from x = 4, row 1 from x = 1, rows 2-3 whole: a step of
  // three pixels cornering at (1, 1).
  std::vector<uint16_t> stair(32, o);
  for (int32_t x = 0; x < 4; ++x) stair[x] = 0;
  stair[8] = 0;
  std::vector<uint8_t> stair_map(32, 0);
  // Indexes 9 to 11 are x = 1 to 3 of row 1, the exposed tops of the step. Coverage rises by 8 per
  // pixel away from the corner, from 8 through 16 to 24, and x = 4, which has an opaque pixel
  // above it, is no edge and holds 0.
  stair_map[9] = 8;
  stair_map[10] = 16;
  stair_map[11] = 24;
  // 0 stands for both transparent and inner pixels, so the map alone cannot tell them apart. The
  // solid case also shows that the border of the picture does not count as an edge.
  const Case cases[] = {
      {"isolated", 5, 5, isolated, isolated_map},
      {"solid", 4, 3, std::vector<uint16_t>(12, o), std::vector<uint8_t>(12, 0)},
      {"staircase", 8, 4, stair, stair_map},
  };
  for (const Case& c : cases) {
    auto s = Make(c.w, c.h, 1, c.pixels);
    s->BuildEdgeAlpha();
    // The next line does pointer arithmetic on the map, so a null must end the test here. The map
    // holds one byte per pixel, row after row, with no padding.
    ASSERT_NE(s->EdgeAlpha(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(s->EdgeAlpha(), s->EdgeAlpha() + c.w * c.h), c.map) << c.name;
  }
}

TEST_P(SurfaceTest, EdgeAlphaBlitsBlendEdgesAndSkipKeyedPixels) {
  const uint16_t o = Rgb5(31, 31, 31);
  std::vector<uint16_t> pic(25, 0);
  pic[12] = o;
  pic[13] = o;
  auto s = Make(5, 5, 1, pic);
  // The map has to be built before the blits, because it is what makes a plain copy blend its
  // edges.
  s->BuildEdgeAlpha();
  const uint16_t under = Rgb5(0, 0, 0);
  auto copy = Make(5, 5, 0, std::vector<uint16_t>(25, under));
  s->Blit(copy.get(), 0, 0, BLEND_COPY, 256);
  auto alpha = Make(5, 5, 0, std::vector<uint16_t>(25, under));
  // At full level the alpha blit must match the copy, since both then blend by the map alone.
  s->Blit(alpha.get(), 0, 0, BLEND_ALPHA, 256);
  EXPECT_EQ(Pixels(alpha.get()), Pixels(copy.get()));
  // Edge pixels are blended, not copied; transparent ones untouched.
  const uint16_t e = Px(copy.get(), 2, 2);
  EXPECT_NE(e, o);
  EXPECT_GT(Red5(e), 0u);
  EXPECT_EQ(Px(copy.get(), 0, 0), under);
  // Level 0 draws nothing.
  auto none = Make(5, 5, 0, std::vector<uint16_t>(25, 9));
  s->Blit(none.get(), 0, 0, BLEND_ALPHA, 0);
  EXPECT_EQ(Pixels(none.get()), std::vector<uint16_t>(25, 9));
  // Half level: map t scaled by the level.
  auto half = Make(5, 5, 0, std::vector<uint16_t>(25, under));
  s->Blit(half.get(), 0, 0, BLEND_ALPHA, 128);
  // The level 128 counts as 16 of 32 and is scaled by the map: a map value of 16 gives 16 x 16 >>
  // 5 = 8. The target is black, so just the source's share remains, 31 x 8 / 32 = 7 in that case.
  const uint32_t t = 16 * s->EdgeAlpha()[12] >> 5;
  EXPECT_EQ(Red5(Px(half.get(), 2, 2)), 31 * t / 32);
}

// --- Polygon fill ------------------------------------------------------------

TEST_P(SurfaceTest, PolygonFillClipsRowsAndDrawsInclusiveSpans) {
  auto t = Make(10, 10, 0);
  t->SetClipRect(0, 0, 10, 6);
  // The lowest point lies below both the clip and the ten rows of the surface, so an unclipped
  // fill would write past the pixels.
  const Point tri[] = {{2, 2}, {8, 2}, {5, 12}};
  t->FillPolygon(tri, 3, 7);
  for (int32_t y = 6; y < 10; ++y) {
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(Px(t.get(), x, y), 0) << x << "," << y;
  }
  // On the flat top row both ends of the span, x = 2 and x = 8, are painted and 9 is not.
  EXPECT_EQ(Px(t.get(), 2, 2), 7);
  EXPECT_EQ(Px(t.get(), 8, 2), 7);
  EXPECT_EQ(Px(t.get(), 9, 2), 0);
  EXPECT_EQ(Px(t.get(), 5, 5), 7);

  // Two points fill the line between them.
  auto line = Make(6, 6, 0);
  // With two points the left and right edges coincide, which leaves one pixel per row on this
  // diagonal.
  const Point two[] = {{0, 0}, {5, 5}};
  line->FillPolygon(two, 2, 3);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Px(line.get(), i, i), 3) << i;
  EXPECT_EQ(Px(line.get(), 1, 0), 0);

  // Nothing for no points, and nothing at the clip edge for a polygon that
  // lies wholly beside the clip.
  auto side = Make(10, 4, 0);
  // Simply clamping both ends of a span to columns 4 to 7 would leave a stray pixel at the clip's
  // edge for these shapes, so spans that miss it have to be dropped.
  side->SetClipRect(4, 0, 8, 4);
  const Point left[] = {{0, 0}, {2, 0}, {1, 3}};
  side->FillPolygon(left, 3, 5);
  const Point right[] = {{9, 0}, {12, 0}, {10, 3}};
  side->FillPolygon(right, 3, 5);
  // A count of 0 must return before a point is read.
  side->FillPolygon(left, 0, 5);
  EXPECT_EQ(Pixels(side.get()), std::vector<uint16_t>(40, 0));
}

// --- Picture cache -----------------------------------------------------------

TEST_P(SurfaceTest, PictureCacheSharesByFileSystemAndNameAndFreesWithTheLastRelease) {
  // A 2 x 2 24-bit BMP: black, a very dark blue, red, white.
  WriteMember("Pic.bmp", Bmp24(2, 2, {0x000000, 0x000001, 0xFF0000, 0xF8F8F8}));
  auto fs = Mount();
  // A second file system over the same files, used to show that the cache tells the two apart.
  auto other = Mount();
  PictureCache cache;
  // The first request loads the file and fixes the keyed flag for those that share the surface
  // later.
  Surface* a = cache.Get(fs.get(), "Pic.bmp", 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Keyed(), 0);
  // Black and a dark colour that packs to 0 both become the key.
  EXPECT_EQ(Px(a, 0, 0), 0);
  EXPECT_EQ(Px(a, 1, 0), 0);
  EXPECT_EQ(Px(a, 0, 1), Rgb5(31, 0, 0));
  EXPECT_EQ(Px(a, 1, 1), Rgb5(31, 31, 31));

  // Another case and another keyed flag: the same unkeyed surface.
  Surface* b = cache.Get(fs.get(), "PIC.BMP", 1);
  EXPECT_EQ(b, a);
  EXPECT_EQ(b->Keyed(), 0);
  EXPECT_EQ(cache.RefCount(a), 2);
  // The name is the same but the file system differs, so this is a second entry with its own
  // surface.
  Surface* c = cache.Get(other.get(), "Pic.bmp", 1);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, a);
  EXPECT_EQ(cache.Count(), 2);

  // Taken while the surface is alive, since the table entry is looked at after the last release.
  const int32_t slot = a->Slot();
  cache.Release(a);
  EXPECT_EQ(SurfaceTable[slot].refs, 1);
  cache.Release(b);
  EXPECT_EQ(SurfaceTable[slot].refs, 0);
  EXPECT_EQ(cache.Count(), 1);
  // a and b are the same pointer and both references are spent, so this extra release must not
  // touch the entry of the other file system.
  cache.Release(a);  // no longer held: ignored
  EXPECT_EQ(cache.Count(), 1);

  // A missing picture keeps nothing.
  EXPECT_EQ(cache.Get(fs.get(), "Missing.bmp", 0), nullptr);
  EXPECT_EQ(cache.Count(), 1);
  // Drops the entry for c although it was never released.
  cache.FreeAll();
  EXPECT_EQ(cache.Count(), 0);
}

TEST_P(SurfaceTest, LongPictureNamesAreKeptWhole) {
  const std::string name(40, 'a');
  WriteMember(name + ".bmp", Bmp24(1, 1, {0x808080}));
  // The two names share their first 32 characters. A cache that compared names cut to that length
  // would hand out the first picture for both.
  WriteMember(std::string(32, 'a') + "b.bmp", Bmp24(1, 1, {0x404040}));
  auto fs = Mount();
  PictureCache cache;
  Surface* a = cache.Get(fs.get(), name + ".bmp", 0);
  Surface* b = cache.Get(fs.get(), std::string(32, 'a') + "b.bmp", 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
}

}  // namespace
