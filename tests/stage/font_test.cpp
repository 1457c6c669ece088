/*
 * Checks text drawing pixel by pixel, with fonts and digit strips that the tests make themselves.
 * A font is built as bits in GlyphBuilder, written to a .fnt file, loaded into a slot, selected,
 * given colours and drawn on a small surface, which is then read back as text or as cell numbers.
 * The order matters, because drawing uses the slot, style, size and colours set last, and these
 * are global state. The fixture gives each test a fresh surface and puts the clip rectangle back
 * afterwards.
 */
#include "stage/font.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/lzss_stream.h"
#include "platform/raster/display.h"
#include "stage/stage_fixture.h"

namespace {

using stage_test::PixelAt;

constexpr uint16_t kBack = 0x4208;
constexpr uint16_t kTop = 0xFFE0;
constexpr uint16_t kShadow = 0x001F;

// Glyph data for a font of the given geometry with a few glyphs set; rows
// are lists of pixel columns.
class GlyphBuilder {
 public:
  GlyphBuilder(int32_t width, int32_t height)
      : width_(width), height_(height), data_(FontGlyphDataSize(width, height), 0) {}
  void Half(int32_t glyph, const std::vector<std::vector<int32_t>>& rows) {
    Put(glyph * HalfBytes(), (width_ / 2 + 7) / 8, rows);
  }
  // The 160 half-width glyphs come first in the data. In an 8 x 2 font each takes 2 bytes, so
  // full-width glyph 0 starts at byte 320.
  void Full(int32_t glyph, const std::vector<std::vector<int32_t>>& rows) {
    Put(160 * HalfBytes() + glyph * FullBytes(), (width_ + 7) / 8, rows);
  }
  const std::vector<uint8_t>& data() const { return data_; }

 private:
  // Rows are padded to whole bytes before the height is multiplied in. At 12 x 12 a half-width row
  // of 6 pixels takes (6 + 7) / 8 = 1 byte, so a glyph takes 12; multiplying first would give 19.
  int32_t HalfBytes() const { return (width_ / 2 + 7) / 8 * height_; }
  int32_t FullBytes() const { return (width_ + 7) / 8 * height_; }
  // The lowest bit of a byte is its leftmost pixel: column 9 sets bit 1 of the second byte. Rows
  // left out stay blank, and a column must fit in row_bytes, or it lands in the next row.
  void Put(int32_t at, int32_t row_bytes, const std::vector<std::vector<int32_t>>& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
      for (int32_t c : rows[r]) data_[at + r * row_bytes + c / 8] |= 1 << (c % 8);
    }
  }
  int32_t width_, height_;
  std::vector<uint8_t> data_;
};

class FontTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    host::CreateDirectory("Dat");
    target_ = CreateSurface(40, 12, SURFACE_CAPS_SYSTEM);
    FillSurfaceRect(target_, nullptr, kBack);
  }
  void TearDown() override {
    ReleaseSurface(target_);
    ScreenClipRect = Rect{0, 0, 640, 480};
    StageTest::TearDown();
  }
  // An 8 x 2 font: half-width glyphs 4 x 2, full-width 8 x 2.
  void LoadSmallFont(int32_t slot) {
    GlyphBuilder g(8, 2);
    g.Half('B' - 0x20, {{0}});
    g.Half('A' - 0x20, {{1, 2}, {0, 3}});
    g.Full(0, {{0, 7}, {}});  // the first full-width code, 0x8140
    g.Half('7' - 0x20, {{3}, {3}});
    ASSERT_TRUE(FontFileWrite("Dat\\Small.fnt", 8, 2, g.data()));
    ASSERT_EQ(FONT_Load(slot, "Dat\\Small.fnt"), 1);
    FONT_Set(slot, 0, 0);
    // Equal top and bottom colours make the text flat, so Picture meets one text colour whatever
    // the row.
    FONT_Set_Color(kTop, kTop, kShadow);
  }
  // The target as text: '.' background, 'T' top colour, 'S' shadow.
  std::vector<std::string> Picture(int32_t rows = 6, int32_t columns = 12) {
    std::vector<std::string> out;
    for (int32_t y = 0; y < rows; ++y) {
      std::string line;
      for (int32_t x = 0; x < columns; ++x) {
        uint16_t p = PixelAt(target_, x, y);
        line += p == kBack ? '.' : p == kTop ? 'T' : p == kShadow ? 'S' : '?';
      }
      out.push_back(line);
    }
    return out;
  }
  DisplaySurface* target_ = nullptr;
};

TEST_F(FontTest, GlyphNumbersOfHalfAndFullWidthCodes) {
  struct Case {
    uint16_t code;  // one byte below 0x100
    int32_t glyph;
    bool traced;
  };
  // Half-width codes 0x20 to 0x7F are glyphs 0 to 95, and 0xA0 to 0xDF follow as 96 to 159. Other
  // single bytes fall back to glyph 10, which is '*' (0x2A - 0x20), and unregistered double-byte
  // codes to 97; both leave a trace. Full-width numbers do not follow code order: 0x83BF comes
  // right after 0xEAA2.
  const Case cases[] = {
      {0x20, 0, false},      {0x7F, 95, false},     {0xA0, 96, false},     {0xDF, 159, false},
      {0x80, 10, true},      {0x1F, 10, true},      {0xE0, 10, true},      {0x8140, 0, false},
      {0x81FC, 188, false},  {0x824F, 189, false},  {0x82A0, 270, false},  {0x82F1, 351, false},
      {0x8340, 352, false},  {0x8740, 439, false},  {0x889F, 532, false},  {0x989F, 4584, false},
      {0xE040, 6470, false}, {0xEAA2, 9128, false}, {0x83BF, 9129, false}, {0x83D6, 9152, false},
      {0x8240, 97, true},    {0x8397, 97, true},    {0xEAA3, 97, true},
  };
  for (const Case& c : cases) {
    host::headless::ClearRecords();
    int32_t glyph =
        c.code < 0x100 ? FONT_Half_Glyph(static_cast<uint8_t>(c.code)) : FONT_Sjis_Glyph(c.code);
    EXPECT_EQ(glyph, c.glyph) << std::hex << c.code;
    EXPECT_EQ(!stage_test::Traces().empty(), c.traced) << std::hex << c.code;
  }
  host::headless::ClearRecords();
  FONT_Half_Glyph(0x80);
  // "未登録フォント(0x%x)"
  EXPECT_TRUE(
      stage_test::TraceContains("\x96\xa2\x93\x6f\x98\x5e\x83\x74\x83\x48\x83\x93\x83\x67(0x80)"));
  FONT_Sjis_Glyph(0x8240);
  // "未登録フォント(%c%c:0x%x)"
  EXPECT_TRUE(stage_test::TraceContains(
      "\x96\xa2\x93\x6f\x98\x5e\x83\x74\x83\x48\x83\x93\x83\x67(\x82\x40:0x8240)"));
}

TEST_F(FontTest, TwelveByTwelveGeometryAndAdvances) {
  GlyphBuilder g(12, 12);
  g.Half('A' - 0x20, {{0}});
  g.Full(0, {{0}});
  ASSERT_TRUE(FontFileWrite("Dat\\Fnt12x12.fnt", 12, 12, g.data()));
  ASSERT_EQ(FONT_Load(2, "Dat\\Fnt12x12.fnt"), 1);
  const FontSlot& font = FontSlots[2];
  EXPECT_EQ(font.half_row_bytes, 1);
  EXPECT_EQ(font.full_row_bytes, 2);
  EXPECT_EQ(font.half_glyph_bytes, 12);
  EXPECT_EQ(font.full_glyph_bytes, 24);
  FONT_Set(2, 0, 0);
  FONT_Set_Color(kTop, kTop, -1);

  struct Case {
    int32_t size;
    std::vector<int32_t> columns;  // where the three glyphs of "A\x81\x40A" start
  };
  DisplaySurface* wide = CreateSurface(80, 30, SURFACE_CAPS_SYSTEM);
  // Widths of 6, 12 and 6 put the glyphs at 0, 6 and 18; size 1 doubles the advances.
  for (const Case& c : {Case{0, {0, 6, 18}}, Case{1, {0, 12, 36}}}) {
    SCOPED_TRACE(c.size);
    FillSurfaceRect(wide, nullptr, kBack);
    FONT_Set(-1, -1, c.size);
    // The literal is split because \x40A would be read as one escape, with the A taken as a hex
    // digit.
    ASSERT_EQ(FONT_Printf(wide, 0, 0,
                          "A\x81\x40"
                          "A"),
              1);
    std::vector<int32_t> drawn;
    for (int32_t x = 0; x < 80; ++x) {
      if (PixelAt(wide, x, 0) == kTop && (x == 0 || PixelAt(wide, x - 1, 0) != kTop)) {
        drawn.push_back(x);
      }
    }
    EXPECT_EQ(drawn, c.columns);
  }
  ReleaseSurface(wide);
}

TEST_F(FontTest, LeadByteBeforeTheEndStopsTheText) {
  LoadSmallFont(0);
  // The text ends at a lead byte that has no second byte. B is still drawn, nothing appears for
  // the rest, and the call succeeds.
  ASSERT_EQ(FONT_Printf(target_, 0, 0, "B\x81"), 1);
  EXPECT_EQ(Picture(2, 12), (std::vector<std::string>{"T...........", "............"}));
}

TEST_F(FontTest, StylesOnAKnownGlyph) {
  LoadSmallFont(0);
  struct Case {
    const char* name;
    int32_t style, size;
    std::vector<std::string> expected;  // the glyph "B" drawn at (2, 1)
  };
  // The glyph is one pixel, so each picture shows what a style does to a pixel. Bold adds the
  // pixel to the right, but bold shadow starts one column further left, at 1, with the shadow
  // still at (3, 2). The outline takes the four direct neighbours and not the corners.
  const Case cases[] = {
      {"plain", FONT_STYLE_PLAIN, 0, {"......", "..T...", "......", "......"}},
      {"bold is one pixel wider", FONT_STYLE_BOLD, 0, {"......", "..TT..", "......", "......"}},
      {"shadow at +1,+1", FONT_STYLE_SHADOW, 0, {"......", "..T...", "...S..", "......"}},
      {"bold shadow", FONT_STYLE_BOLD_SHADOW, 0, {"......", ".TT...", "...S..", "......"}},
      {"outline ring", FONT_STYLE_OUTLINE, 0, {"..S...", ".STS..", "..S...", "......"}},
      {"double size", FONT_STYLE_PLAIN, 1, {"......", "..TT..", "..TT..", "......"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillSurfaceRect(target_, nullptr, kBack);
    FONT_Set(-1, c.style, c.size);
    ASSERT_EQ(FONT_Printf(target_, 2, 1, "B"), 1);
    EXPECT_EQ(Picture(4, 6), c.expected);
  }
}

TEST_F(FontTest, PixelsAreClippedAtTheClipRectangleAndTheSurface) {
  LoadSmallFont(0);
  // The left edge is inside and the right edge outside: columns 1 and 2 of A's first row remain,
  // while columns 0 and 3 of its second row are both cut.
  ScreenClipRect = Rect{1, 0, 3, 6};
  FONT_Printf(target_, 0, 0, "A");
  EXPECT_EQ(Picture(2, 5), (std::vector<std::string>{".TT..", "....."}));
  // Text running off the surface's edges writes nothing outside it.
  ScreenClipRect = Rect{-50, -50, 640, 480};
  // The clip rectangle is now larger than the surface, so the surface's own bounds must stop the
  // pixels. Text that runs off it still counts as drawn and gives 1.
  FillSurfaceRect(target_, nullptr, kBack);
  FONT_Set(-1, FONT_STYLE_OUTLINE, 1);
  EXPECT_EQ(FONT_Printf(target_, -3, -3, "AAAAAAAA\x81\x40"), 1);
  EXPECT_EQ(FONT_Printf(target_, 20, 10, "AAAA"), 1);
  EXPECT_EQ(FONT_Printf(nullptr, 0, 0, "A"), 0);
}

TEST_F(FontTest, FormatsWithPrintfRules) {
  LoadSmallFont(0);
  ASSERT_EQ(FONT_Printf(target_, 0, 0, "%d%s", 7, "B"), 1);
  EXPECT_EQ(Picture(2, 8), (std::vector<std::string>{"...TT...", "...T...."}));
}

TEST_F(FontTest, GradientRunsFromTopToBottomColourOverTheRows) {
  GlyphBuilder g(8, 10);
  std::vector<std::vector<int32_t>> column(10, std::vector<int32_t>{0});
  g.Half('I' - 0x20, column);
  ASSERT_TRUE(FontFileWrite("Dat\\Tall.fnt", 8, 10, g.data()));
  ASSERT_EQ(FONT_Load(1, "Dat\\Tall.fnt"), 1);
  FONT_Set(1, 0, 0);
  FONT_Set_Color(0xF800, 0x001F, -1);  // red to blue
  EXPECT_EQ(FontCurrent.ramp[0], 0xF800);
  EXPECT_EQ(FontCurrent.ramp[9], 0x001F);
  // Entry k: 248 + (0 - 248) k / 9 red and 248 k / 9 blue, in 8 bits.
  EXPECT_EQ(FontCurrent.ramp[1], (27 << 11) | 3);
  // Entry 8 has red 248 - 220 = 28 and blue 220; dropping the lower 3 bits gives 3 and 27, the
  // mirror of entry 1.
  EXPECT_EQ(FontCurrent.ramp[8], (3 << 11) | 27);
  FONT_Printf(target_, 0, 0, "I");
  for (int32_t r = 0; r < 10; ++r) EXPECT_EQ(PixelAt(target_, 0, r), FontCurrent.ramp[r]) << r;

  // Equal colours: flat text; colour 0 is taken as 1.
  FONT_Set_Color(0, 0, -1);
  EXPECT_EQ(FontCurrent.top, 1);
  EXPECT_EQ(FontCurrent.bottom, 1);
  FillSurfaceRect(target_, nullptr, kBack);
  FONT_Printf(target_, 0, 0, "I");
  for (int32_t r = 0; r < 10; ++r) EXPECT_EQ(PixelAt(target_, 0, r), 1) << r;
}

TEST_F(FontTest, ResetGivesWhiteToColourOneAndSelectRebuildsTheRamp) {
  FONT_Reset();
  EXPECT_EQ(FontCurrent.slot, 0);
  EXPECT_EQ(FontCurrent.style, 0);
  EXPECT_EQ(FontCurrent.top, 0xFFFF);
  EXPECT_EQ(FontCurrent.bottom, 1);
  EXPECT_EQ(FontCurrent.shadow, 1);
  EXPECT_EQ(FontCurrent.ramp[0], 0xFFFF);
  EXPECT_EQ(FontCurrent.ramp[31], 1);  // no font loaded: 32 rows
  EXPECT_EQ(FONT_Select(3), 0);
  EXPECT_EQ(FONT_Select(16), 0);

  GlyphBuilder g(8, 4);
  ASSERT_TRUE(FontFileWrite("Dat\\Four.fnt", 8, 4, g.data()));
  ASSERT_EQ(FONT_Load(3, "Dat\\Four.fnt"), 1);
  // Selecting another font rebuilds the ramp, as its length is the font's height: the run from
  // white to 1 now ends at entry 3 and not at 31.
  EXPECT_EQ(FONT_Set(3, 2, 1), 1);
  EXPECT_EQ(FontCurrent.slot, 3);
  EXPECT_EQ(FontCurrent.ramp[3], 1);  // rebuilt for 4 rows
  EXPECT_EQ(FONT_Set(-1, -1, -1), 1);
  EXPECT_EQ(FontCurrent.style, 2);
  EXPECT_EQ(FontCurrent.size, 1);
  EXPECT_EQ(FONT_Free(3), 1);
  EXPECT_EQ(FONT_Free(3), 0);
}

TEST_F(FontTest, LoadErrorsLeaveTheSlotFree) {
  GlyphBuilder g(8, 2);
  std::vector<uint8_t> short_data(g.data().begin(), g.data().end() - 1);
  std::vector<uint8_t> long_data = g.data();
  long_data.push_back(0);
  ASSERT_TRUE(FontFileWrite("Dat\\Short.fnt", 8, 2, short_data));
  ASSERT_TRUE(FontFileWrite("Dat\\Long.fnt", 8, 2, long_data));
  // Here and in the 33-row font the data has the right length for the geometry, so only the width
  // or the height can be the reason for the refusal.
  ASSERT_TRUE(
      FontFileWrite("Dat\\Huge.fnt", 64, 2, std::vector<uint8_t>(FontGlyphDataSize(64, 2), 0)));
  ASSERT_TRUE(
      FontFileWrite("Dat\\Tall.fnt", 8, 33, std::vector<uint8_t>(FontGlyphDataSize(8, 33), 0)));
  {
    std::vector<uint8_t> file;
    ASSERT_TRUE(FontFileWrite("Dat\\Good.fnt", 8, 2, g.data()));
    ASSERT_TRUE(host::ReadWholeFile("Dat\\Good.fnt", &file));
    // Copied before the file is shortened below, so that each of the two files is broken in one
    // way only: a changed byte near the start, or 5 bytes missing at the end.
    std::vector<uint8_t> magic = file;
    magic[2] = 'X';
    ASSERT_TRUE(host::WriteFileAtomic("Dat\\Magic.fnt", magic.data(), magic.size()));
    file.resize(file.size() - 5);
    ASSERT_TRUE(host::WriteFileAtomic("Dat\\Cut.fnt", file.data(), file.size()));
  }
  for (const char* path : {"Dat\\Short.fnt", "Dat\\Long.fnt", "Dat\\Huge.fnt", "Dat\\Tall.fnt",
                           "Dat\\Magic.fnt", "Dat\\Cut.fnt", "Dat\\None.fnt"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FONT_Load(5, path), 0);
    EXPECT_EQ(FontSlots[5].loaded, 0);
    EXPECT_TRUE(FontSlots[5].glyphs.empty());
  }
  // The same slot takes a good file after seven failures, so none of them left it blocked.
  EXPECT_EQ(FONT_Load(5, "Dat\\Good.fnt"), 1);
  EXPECT_EQ(FONT_Load(16, "Dat\\Good.fnt"), 0);
  EXPECT_EQ(FONT_Load(-1, "Dat\\Good.fnt"), 0);
}

// ---------------------------------------------------------------------------
// Digit strips

class DigitTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    // 30 cells of 2 x 2 pixels; cell c has colour c + 1.
    strip_ = CreateSurface(60, 2, SURFACE_CAPS_SYSTEM);
    // Colours 1 to 30 differ from the background, so a pixel minus 1 is the cell number that Cells
    // reports.
    for (int32_t c = 0; c < 30; ++c) {
      Rect cell{2 * c, 0, 2 * c + 2, 2};
      FillSurfaceRect(strip_, &cell, static_cast<uint16_t>(c + 1));
    }
    // Both digit fonts use the same strip, with cells 2 wide and an advance of 3. They differ in
    // the third argument: font 0 has the variant cells and font 1 does not.
    FONT_Digit_Set(0, &strip_, 1, 0, 0, 2, 2, 3);
    FONT_Digit_Set(1, &strip_, 0, 0, 0, 2, 2, 3);
  }
  void TearDown() override {
    ReleaseSurface(strip_);
    FontTest::TearDown();
  }
  // The cells drawn along row 0 from x 0, one entry per advance of 3: the
  // cell number, or -1 for nothing.
  std::vector<int32_t> Cells(int32_t count) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < count; ++i) {
      uint16_t p = PixelAt(target_, 3 * i, 0);
      out.push_back(p == kBack ? -1 : p - 1);
    }
    return out;
  }
  DisplaySurface* strip_ = nullptr;
};

TEST_F(DigitTest, DigitsByAdvanceZeroAndVariantModes) {
  struct Case {
    const char* name;
    int32_t font, value, digits, variant, zero_mode, advance_mode;
    std::vector<int32_t> cells;
    int32_t end_x;
  };
  // Variants add 10 to a digit's cell for a positive value and 20 for a negative one: 305 gives
  // 13, 10, 15 and -42 gives 24, 22. Right alignment advances over the three missing digits of 42,
  // so drawing starts at x 9 and ends at 15. In mode 2 both digits land at x 0 and the last one
  // drawn, 2, stays. INT_MIN has a magnitude one above INT_MAX, so it cannot be negated as a
  // 32-bit int.
  const Case cases[] = {
      {"right-aligned keeps the space of leading zeros",
       0,
       42,
       5,
       0,
       -1,
       1,
       {-1, -1, -1, 4, 2, -1},
       15},
      {"left-aligned draws at once", 0, 42, 5, 0, -1, 0, {4, 2, -1}, 6},
      {"other modes never advance", 0, 42, 5, 0, -1, 2, {2, -1}, 0},
      {"zero mode draws cell 19 first", 0, 0, 3, 0, 0, 0, {19, 0, -1}, 6},
      {"zero without zero mode", 0, 0, 3, 0, -1, 0, {0, -1}, 3},
      {"positive variants", 0, 305, 3, 1, -1, 0, {13, 10, 15, -1}, 9},
      {"negative variants", 0, -42, 2, 1, -1, 0, {24, 22, -1}, 6},
      {"variants asked of a font without them", 1, -42, 2, 1, -1, 0, {4, 2, -1}, 6},
      {"more digits than asked shows the last ones", 0, 12345, 3, 0, -1, 0, {3, 4, 5, -1}, 9},
      {"the smallest value", 0, INT_MIN, 10, 0, -1, 0, {2, 1, 4, 7, 4, 8, 3, 6, 4, 8}, 30},
      {"digits above ten count as ten",
       0,
       7,
       40,
       0,
       -1,
       1,
       {-1, -1, -1, -1, -1, -1, -1, -1, -1, 7},
       30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplaySurface* wide = target_;
    FillSurfaceRect(wide, nullptr, kBack);
    int32_t x = FONT_Digit_Draw(wide, 0, 0, c.font, c.value, c.digits, c.variant, c.zero_mode,
                                c.advance_mode, 1);
    EXPECT_EQ(x, c.end_x);
    EXPECT_EQ(Cells(static_cast<int32_t>(c.cells.size())), c.cells);
  }
  EXPECT_EQ(FONT_Digit_Draw(target_, 5, 0, 9, 42, 2, 0, -1, 0, 1), 5);
  EXPECT_EQ(FONT_Digit_Draw(target_, 5, 0, -1, 42, 2, 0, -1, 0, 1), 5);
}

}  // namespace
