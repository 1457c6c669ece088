// Glyph fonts: the byte walk over Shift-JIS text, the nine painting modes in
// both pixel layouts, odd widths, vertical and horizontal clipping, the
// shades, damaged files, and text drawn from a font the FreeType writer
// made.
#include "adventure/text/glyph_font.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "adventure/text/glyph_font_writer.h"
#include "host/files.h"
#include "host/missing.h"
#include "platform/formats/archive.h"
#include "platform/formats/byte_io.h"
#include "platform/raster/display.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The layout is global and stays set after a test ends, so each test sets it before it draws or
// makes shades. The rows differ in green: 565 gives it six bits (maximum 63, shift 2 from eight
// bits), 555 only five, which also moves red from bit 11 down to bit 10.
void SetFormat(bool is565) {
  ScreenPixelFormat =
      is565 ? PixelFormatInfo{{31, 63, 31}, {3, 2, 3}, {0, 5, 11}, 0xF800, 0x07E0, 0x001F}
            : PixelFormatInfo{{31, 31, 31}, {3, 3, 3}, {0, 5, 10}, 0x7C00, 0x03E0, 0x001F};
}

// A pixel buffer with a guard band all round, to catch writes outside it.
struct Canvas {
  // Width of the band in pixels on each side. Coordinates passed to at() may run from -kGuard to
  // kGuard - 1 past the width or height; beyond that they reach another row or leave the store.
  static constexpr int32_t kGuard = 8;
  int32_t width, height;
  std::vector<uint16_t> store;
  explicit Canvas(int32_t w, int32_t h, uint16_t fill = 0x7777)
      : width(w), height(h), store(static_cast<size_t>(w + 2 * kGuard) * (h + 2 * kGuard), fill) {}
  // Counted in pixels, not bytes. A 4 by 4 canvas has a pitch of 20, so its origin is element 8 *
  // 20 + 8 = 168 of 400.
  int32_t pitch() const { return width + 2 * kGuard; }
  uint16_t* origin() { return store.data() + kGuard * pitch() + kGuard; }
  uint16_t& at(int32_t x, int32_t y) { return origin()[y * pitch() + x]; }
  // The target points into store, so it must not outlive the canvas. The clip rectangle starts as
  // the whole canvas, with right and bottom exclusive; tests that need a smaller one change the
  // fields of the returned copy.
  GlyphTarget Target() { return {origin(), pitch(), width, height, 0, 0, width, height}; }
  // The argument must be the fill the canvas was built with. A stray write of that same value goes
  // unnoticed, so the painting colours have to differ from it.
  bool GuardIntact(uint16_t fill = 0x7777) {
    for (int32_t y = -kGuard; y < height + kGuard; ++y) {
      for (int32_t x = -kGuard; x < width + kGuard; ++x) {
        bool inside = x >= 0 && y >= 0 && x < width && y < height;
        if (!inside && at(x, y) != fill) return false;
      }
    }
    return true;
  }
};

// EXPECT is used because ASSERT can only return from a void function. After a failed parse the
// caller therefore carries on with an unloaded font, which draws nothing.
GlyphFont MakeFont(const GlyphFontWriter& writer) {
  GlyphFont font;
  Bytes bytes = writer.Build();
  EXPECT_EQ(font.ParseBytes(bytes.data(), bytes.size()), 1);
  return font;
}

// The three characters take 4 + 8 + 4 = 16 pixels. As every glyph is solid, a wrong advance leaves
// a gap before column 16 or paints column 16 itself.
TEST(GlyphFont, SingleAndDoubleBytesAdvanceByWAndTwoW) {
  SetFormat(true);
  GlyphFontWriter w(4, 4);
  std::vector<uint8_t> solid4(16, 3), solid8(32, 3);
  ASSERT_TRUE(w.AddGlyph(0x41, solid4));
  ASSERT_TRUE(w.AddGlyph(0x82A0, solid8));
  ASSERT_TRUE(w.AddGlyph(0xB1, solid4));  // half-width katakana: one byte
  GlyphFont font = MakeFont(w);
  Canvas c(32, 4, 0);
  font.DrawRaw(c.Target(), "\x41\x82\xa0\xb1", 0, 0, 0xAAAA, 0, 0, 0);
  for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(c.at(x, 0), 0xAAAA) << x;
  EXPECT_EQ(c.at(16, 0), 0);
  EXPECT_TRUE(c.GuardIntact(0));
}

// The same byte 0xA0 serves as trail of two leads and as a character of its own, so a lookup that
// ignored the lead would show the wrong pattern. Cells are 4, 4 and 2 wide, which puts the painted
// pixels at 0, 4 + 1 = 5 and 8 + 1 = 9.
TEST(GlyphFont, DoubleByteGlyphsComeFromTheirLeadTable) {
  SetFormat(true);
  GlyphFontWriter w(2, 1);
  // Distinct single-pixel patterns: which table served the glyph shows.
  ASSERT_TRUE(w.AddGlyph(0x82A0, {3, 0, 0, 0}));
  ASSERT_TRUE(w.AddGlyph(0xE0A0, {0, 3, 0, 0}));
  ASSERT_TRUE(w.AddGlyph(0xA0, {0, 3}));
  Bytes bytes = w.Build();
  // The first lead table entry of 0x82 0xA0 sits at 1072 + 4 * (2 * 256 + 0xA0).
  size_t entry = 1072 + 4 * (2 * 256 + 0xA0);
  int32_t offset = GetLeS32(&bytes[entry]);
  EXPECT_GT(offset, 0);
  GlyphFont font;
  ASSERT_EQ(font.ParseBytes(bytes.data(), bytes.size()), 1);
  Canvas c(16, 1, 0);
  font.DrawRaw(c.Target(), "\x82\xa0\xe0\xa0\xa0", 0, 0, 1, 0, 0, 0);
  std::vector<uint16_t> row(c.origin(), c.origin() + 10);
  EXPECT_EQ(row, (std::vector<uint16_t>{1, 0, 0, 0, 0, 1, 0, 0, 0, 1}));
}

// The glyph holds value x at column x, so one row tests all four values. Within each group of
// three modes the first paints value 3 only, the second adds value 2 and the third adds value 1;
// modes 1 and 2 use B for these, modes 4, 5, 7 and 8 the edge colour.
TEST(GlyphFont, EachModePaintsItsCells) {
  // Expected painting of values 3, 2, 1 (0 = left alone) in row i of n.
  for (bool is565 : {true, false}) {
    SetFormat(is565);
    const uint16_t a = is565 ? 0x4208 : 0x2108, b = is565 ? 0x8410 : 0x4210, edge = 0x0101;
    GlyphFontWriter w(4, 1);
    ASSERT_TRUE(w.AddGlyph('x', {0, 1, 2, 3}));
    GlyphFont font = MakeFont(w);
    // p1 and p2 say whether values 1 and 2 are painted at all, one and two in which colour. Where
    // the flag is false the colour is ignored and the canvas fill must still be there.
    struct {
      int32_t mode;
      bool p1, p2;
      uint16_t one, two;
    } modes[] = {{0, false, false, 0, 0}, {1, false, true, 0, b},    {2, true, true, b, b},
                 {3, false, false, 0, 0}, {4, false, true, 0, edge}, {5, true, true, edge, edge},
                 {6, false, false, 0, 0}, {7, false, true, 0, edge}, {8, true, true, edge, edge}};
    for (const auto& m : modes) {
      SCOPED_TRACE(std::string(is565 ? "565 mode " : "555 mode ") + std::to_string(m.mode));
      Canvas c(4, 1, 0x7777);
      font.DrawRaw(c.Target(), "x", 0, 0, a, b, edge, m.mode);
      EXPECT_EQ(c.at(0, 0), 0x7777);  // value 0
      EXPECT_EQ(c.at(1, 0), m.p1 ? m.one : 0x7777);
      EXPECT_EQ(c.at(2, 0), m.p2 ? m.two : 0x7777);
      // Value 3 with one row: the gradient and the band are at their start, A.
      EXPECT_EQ(c.at(3, 0), a);
    }
  }
}

TEST(GlyphFont, GradientsRunDarkFootToBrightHeadAndBandsPeakMidway) {
  SetFormat(true);
  GlyphFontWriter w(4, 4);
  ASSERT_TRUE(w.AddGlyph('g', std::vector<uint8_t>(16, 3)));
  GlyphFont font = MakeFont(w);
  // Pure red channel steps: A = 0, B = 248 (31 << 3).
  const uint16_t a = 0, b = 31 << 11;
  // Widens the five red bits back to eight. The low three bits are lost in the pixel, so the
  // expected values are rounded down in the same way: row 1 gives 248 * 1 / 4 = 62, which reads
  // back as 56.
  auto red = [](uint16_t p) { return (p >> 11) << 3; };
  Canvas c(4, 4);
  font.DrawRaw(c.Target(), "g", 0, 0, a, b, 0, 3);
  // n = 4 rows, row i from the foot: 248 * i / 4.
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(red(c.at(0, 3 - i)), (248 * i / 4) >> 3 << 3) << i;
  Canvas band(4, 4);
  font.DrawRaw(band.Target(), "g", 0, 0, a, b, 0, 6);
  // The band rows come out as 0, 124, 248 and 124 before rounding; the last is 2 * 4 - 2 * 3 = 2
  // quarters of 248.
  const int32_t m[4] = {0, 2, 4, 2};  // 2i up to n/2, then 2n - 2i
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(red(band.at(0, 3 - i)), (248 * m[i] / 4) >> 3 << 3) << i;
}

// Six pixels of two bits fill 12 of a row's 16 bits. The garbage would read as two more pixels of
// value 3 at columns 6 and 7, and the canvas is 8 wide so that they would show rather than be
// clipped.
TEST(GlyphFont, PaddingBitsOfAnOddWidthAreNotPainted) {
  SetFormat(true);
  GlyphFontWriter w(3, 2);  // double-byte glyphs 6 wide: 2 bytes a row
  ASSERT_TRUE(w.AddGlyph(0x8140, std::vector<uint8_t>(12, 3)));
  Bytes bytes = w.Build();
  // Garbage in the unused top four bits of each row's second byte.
  size_t data = GLYPH_FONT_DATA_OFFSET;
  size_t entry = 1072 + 4 * (1 * 256 + 0x40);
  // The table entry is relative to the start of the glyph data, so GLYPH_FONT_DATA_OFFSET has to
  // be added to reach the bytes. With two bytes a row, the second bytes are at +1 and +3.
  int32_t offset = GetLeS32(&bytes[entry]);
  bytes[data + offset + 1] |= 0xF0;
  bytes[data + offset + 3] |= 0xF0;
  GlyphFont font;
  ASSERT_EQ(font.ParseBytes(bytes.data(), bytes.size()), 1);
  Canvas c(8, 2, 0);
  font.DrawRaw(c.Target(), "\x81\x40", 0, 0, 9, 0, 0, 0);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(c.at(x, y), x < 6 ? 9 : 0) << x << "," << y;
  }
}

// The gradient is spread over the rows that remain after clipping, not over the whole glyph. Row 1
// from the new foot gives 248 * 1 / 5 = 49, red 6; spread over all eight rows, row 3 of the full
// glyph would sit there at the new foot with 93, red 11, instead of 0.
TEST(GlyphFont, ClippingAtTheBottomSkipsTheFootAndRespreadsTheGradient) {
  SetFormat(true);
  GlyphFontWriter w(4, 8);
  ASSERT_TRUE(w.AddGlyph('g', std::vector<uint8_t>(32, 3)));
  GlyphFont font = MakeFont(w);
  const uint16_t a = 0, b = 31 << 11;
  Canvas c(4, 8);
  GlyphTarget t = c.Target();
  t.clip_bottom = 5;  // 3 rows above the glyph's foot
  font.DrawRaw(t, "g", 0, 0, a, b, 0, 3);
  for (int32_t y = 5; y < 8; ++y) EXPECT_EQ(c.at(0, y), 0x7777) << y;
  // n = 5 rows painted: row 4 is i = 0 (dark), row 0 is i = 4.
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(c.at(0, 4 - i) >> 11, (248 * i / 5) >> 3) << i;

  Canvas none(4, 8);
  GlyphTarget shut = none.Target();
  // Top now equals bottom, which makes the clip rectangle empty, and nothing at all may be
  // painted.
  shut.clip_top = 8;
  font.DrawRaw(shut, "g", 0, 0, 1, 2, 3, 5);
  EXPECT_TRUE(none.GuardIntact());
  for (uint16_t p : none.store) EXPECT_EQ(p, 0x7777);
}

TEST(GlyphFont, TextPastAnyEdgeIsCutThere) {
  SetFormat(true);
  GlyphFontWriter w(4, 4);
  ASSERT_TRUE(w.AddGlyph('A', std::vector<uint8_t>(16, 3)));
  ASSERT_TRUE(w.AddGlyph(0x82A0, std::vector<uint8_t>(32, 3)));
  GlyphFont font = MakeFont(w);
  // The text is 4 + 8 + 4 + 4 = 20 pixels wide on a 16 by 6 canvas, so even x = 0 runs over the
  // right edge. The last two places lie wholly outside.
  struct {
    int32_t x, y;
  } places[] = {{-3, 0}, {10, 0}, {0, -2}, {0, 3}, {14, 3}, {-20, -20}, {30, 30}};
  for (const auto& p : places) {
    Canvas c(16, 6);
    // The literal is split because a hex escape takes in every hex digit that follows; joined, the
    // A after \xa0 would become part of the escape.
    font.DrawRaw(c.Target(),
                 "A\x82\xa0"
                 "AA",
                 p.x, p.y, 1, 2, 3, 8);
    EXPECT_TRUE(c.GuardIntact()) << p.x << "," << p.y;
  }
  // Inside a clip rectangle smaller than the buffer nothing lands outside it.
  Canvas c(16, 6);
  GlyphTarget t = c.Target();
  // The bounds are half-open: the first A loses columns 0 and 1, and the third, at 8 to 11, keeps
  // only column 8.
  t.clip_left = 2;
  t.clip_right = 9;
  font.DrawRaw(t, "AAAA", 0, 0, 1, 2, 3, 0);
  for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(c.at(x, 1) == 1, x >= 2 && x < 9) << x;
}

// A walk that always took two bytes after a lead would step over the terminator and draw the
// second A at 4 + 8 = 12. The array holds bytes beyond the first terminator so that such a walk
// shows up in the picture.
TEST(GlyphFont, ALoneLeadByteEndsTheText) {
  SetFormat(true);
  GlyphFontWriter w(4, 4);
  ASSERT_TRUE(w.AddGlyph('A', std::vector<uint8_t>(16, 3)));
  GlyphFont font = MakeFont(w);
  Canvas c(16, 4, 0);
  char text[] = {'A', '\x82', '\0', 'A', '\0'};
  font.DrawRaw(c.Target(), text, 0, 0, 5, 0, 0, 0);
  EXPECT_EQ(c.at(0, 0), 5);
  EXPECT_EQ(c.at(4, 0), 0);
  EXPECT_EQ(c.at(12, 0), 0);
}

// Each widened channel moves by 64 and is held within 0 to 255: 248 - 64 = 184 for the dark shade,
// 248 + 64 stops at 255 for the bright one. Black tests the other end, where dark stays 0 and
// bright becomes 64.
TEST(GlyphFont, ShadesOfWhiteArePackedFromTheWidenedChannels) {
  SetFormat(true);
  uint16_t dark, bright;
  GlyphFont::MakeShades(0xFFFF, &dark, &bright);
  // 565 white widens to (248, 252, 248): dark (184, 188, 184), bright 255.
  EXPECT_EQ(dark, (184 >> 3) << 11 | (188 >> 2) << 5 | (184 >> 3));
  EXPECT_EQ(bright, 0xFFFF);
  SetFormat(false);
  GlyphFont::MakeShades(0x7FFF, &dark, &bright);
  EXPECT_EQ(dark, (184 >> 3) << 10 | (184 >> 3) << 5 | (184 >> 3));
  EXPECT_EQ(bright, 0x7FFF);
  GlyphFont::MakeShades(0, &dark, &bright);
  EXPECT_EQ(dark, 0);
  EXPECT_EQ(bright, (64 >> 3) << 10 | (64 >> 3) << 5 | (64 >> 3));
}

// DrawText takes one body colour and an edge colour and derives the gradient's two ends with
// MakeShades, while DrawRaw is given both ends directly.
TEST(GlyphFont, DrawTextUsesShadesForTheGradientModes) {
  SetFormat(true);
  GlyphFontWriter w(4, 1);
  ASSERT_TRUE(w.AddGlyph('x', {2, 3, 0, 0}));
  GlyphFont font = MakeFont(w);
  Canvas c(4, 1, 0);
  font.DrawText(c.Target(), "x", 0, 0, 0xFFFF, 0x0841, 4);
  uint16_t dark, bright;
  GlyphFont::MakeShades(0xFFFF, &dark, &bright);
  EXPECT_EQ(c.at(0, 0), 0x0841);  // value 2 in the edge colour
  EXPECT_EQ(c.at(1, 0), dark);    // one row: the foot's shade
}

TEST(GlyphFont, DamagedFilesAreRefusedAndPaintNothing) {
  SetFormat(true);
  GlyphFontWriter w(4, 4);
  ASSERT_TRUE(w.AddGlyph('A', std::vector<uint8_t>(16, 3)));
  Bytes good = w.Build();
  // Copies the sound file and overwrites one little-endian 32-bit field, so each case has a single
  // defect. Width, height and data size are at 36, 40 and 44.
  auto with = [&](size_t at, int32_t v) {
    Bytes b = good;
    PutLe32(&b[at], static_cast<uint32_t>(v));
    return b;
  };
  Bytes bad_magic = good;
  bad_magic[0] = 'G';
  struct {
    const char* name;
    Bytes file;
  } cases[] = {{"magic", bad_magic},
               {"cut in the tables", Bytes(good.begin(), good.begin() + 5000)},
               {"cut in the glyph data", Bytes(good.begin(), good.end() - 1)},
               {"data size past the end", with(44, static_cast<int32_t>(good.size()))},
               {"negative data size", with(44, -4)},
               {"zero width", with(36, 0)},
               {"huge height", with(40, 1 << 20)},
               {"header only", Bytes(good.begin(), good.begin() + 48)}};
  for (const auto& c : cases) {
    GlyphFont font;
    EXPECT_EQ(font.ParseBytes(c.file.data(), c.file.size()), 0) << c.name;
    EXPECT_FALSE(font.Loaded());
    Canvas canvas(8, 8);
    font.DrawRaw(canvas.Target(), "AAA", 0, 0, 1, 1, 1, 0);
    // The loop covers the guard band too. ASSERT stops at the first wrong pixel instead of
    // reporting up to 576 of them.
    for (uint16_t p : canvas.store) ASSERT_EQ(p, 0x7777) << c.name;
  }
}

// A bad offset does not make the file unreadable: parsing succeeds and only the glyph concerned is
// left out when drawing. A 4 by 4 glyph needs four bytes, so the last offset, three bytes before
// the end, is too far by one byte.
TEST(GlyphFont, GlyphOffsetsOutsideTheDataAreSkipped) {
  SetFormat(true);
  GlyphFontWriter w(4, 4);
  ASSERT_TRUE(w.AddGlyph('A', std::vector<uint8_t>(16, 3)));
  ASSERT_TRUE(w.AddGlyph('B', std::vector<uint8_t>(16, 3)));
  Bytes bytes = w.Build();
  // 'A' points far outside the data, then just past its end.
  for (int32_t offset :
       {1 << 30, -8, static_cast<int32_t>(bytes.size() - GLYPH_FONT_DATA_OFFSET - 3)}) {
    Bytes b = bytes;
    PutLe32(&b[48 + 4 * 'A'], static_cast<uint32_t>(offset));
    GlyphFont font;
    ASSERT_EQ(font.ParseBytes(b.data(), b.size()), 1);
    Canvas c(16, 4, 0);
    font.DrawRaw(c.Target(), "AB", 0, 0, 7, 0, 0, 0);
    EXPECT_EQ(c.at(0, 0), 0);  // skipped, but its advance kept
    EXPECT_EQ(c.at(4, 0), 7);
    EXPECT_TRUE(c.GuardIntact(0));
  }
}

// A character the font has no glyph for is told to the missing-glyph
// recorder with the font's name, each time it is drawn (a blank is not);
// its advance is kept.
class GlyphFontMissing : public tvo_test::HostTest {};

TEST_F(GlyphFontMissing, ACharacterWithoutAGlyphIsToldWithTheFontsName) {
  SetFormat(true);
  GlyphFontWriter w(4, 4);
  ASSERT_TRUE(w.AddGlyph('A', std::vector<uint8_t>(16, 3)));
  const Bytes bytes = w.Build();
  ASSERT_TRUE(host::WriteFileAtomic("Tiny.fnt", bytes.data(), bytes.size()));
  ArchiveFileSystem fs;
  ASSERT_TRUE(fs.AddFile("Tiny.fnt"));
  GlyphFont font;
  ASSERT_EQ(font.Load(&fs, "Tiny.fnt"), 1);
  std::vector<std::string> told;
  // The recorder holds a reference to the local list, so it has to be cleared again before the
  // test returns.
  host::SetMissingRecorder([&told](host::MissingKind kind, const std::string& what) {
    EXPECT_EQ(kind, host::MISSING_GLYPH);
    told.push_back(what);
  });
  Canvas c(24, 4, 0);
  font.DrawRaw(c.Target(),
               "AB\x82\xa0"
               "A",
               0, 0, 7, 0, 0, 0);
  // The blank has no glyph either but is not told, while B is told a second time. Neither paints,
  // so the picture from the first call stays as it was.
  font.DrawRaw(c.Target(), " B", 0, 0, 7, 0, 0, 0);
  host::SetMissingRecorder({});
  EXPECT_EQ(told, (std::vector<std::string>{"Tiny.fnt B", "Tiny.fnt \x82\xa0", "Tiny.fnt B"}));
  EXPECT_EQ(c.at(16, 0), 7) << "the last A after one single and one double advance";
}

// A font rasterised by tvo-glyphfont from a Japanese system font.
class GlyphFontFreeType : public tvo_test::HostTest {
 protected:
  // The first path that exists wins. An empty result makes the test skip itself, since the fonts
  // depend on the machine.
  static std::string SystemFont() {
    for (const char* p : {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                          "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
                          "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                          "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"}) {
      if (host::FileExists(p)) return p;
    }
    return "";
  }
};

TEST_F(GlyphFontFreeType, TextFromARasterisedFontIsDrawnAndClippedAtTheEdge) {
  std::string ttf = SystemFont();
  std::string tool = std::string(TVO_BINARY_DIR) + "/tvo-glyphfont";
  if (ttf.empty() || !host::FileExists(tool)) GTEST_SKIP() << "no Japanese font or tool";
  std::string chars = game_dir_ + "/chars.txt";
  // The letter A is not in this list although the test draws it, so the tool is expected to supply
  // it unasked.
  std::string text_utf8 = "あ漢";
  ASSERT_TRUE(host::WriteFileAtomic(chars, text_utf8.data(), text_utf8.size()));
  std::string out = game_dir_ + "/g0816.fnt";
  std::string command =
      tool + " --font " + ttf + " --size 8x16 --chars " + chars + " -o " + out + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Bytes bytes;
  ASSERT_TRUE(host::ReadWholeFile(out, &bytes));
  SetFormat(true);
  GlyphFont font;
  ASSERT_EQ(font.ParseBytes(bytes.data(), bytes.size()), 1);
  EXPECT_EQ(font.half_width, 8);
  EXPECT_EQ(font.height, 16);

  // "Aあ漢" in mode 8: body, edge and untouched pixels all occur in each glyph.
  const char* text = "A\x82\xa0\x8a\xbf";
  Canvas c(40, 16, 0);
  font.DrawText(c.Target(), text, 0, 0, 0xFFFF, 0x0841, 8);
  // The cells start at 0, 8 and 24. Neither shade of white equals 0 or the edge colour, so
  // whatever is not one of those two counts as body.
  for (int32_t g = 0; g < 3; ++g) {
    int32_t x0 = g == 0 ? 0 : 8 + (g - 1) * 16, w = g == 0 ? 8 : 16;
    int body = 0, edge = 0, blank = 0;
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = x0; x < x0 + w; ++x) {
        uint16_t p = c.at(x, y);
        (p == 0 ? blank : p == 0x0841 ? edge : body)++;
      }
    }
    EXPECT_GT(body, 4) << g;
    EXPECT_GT(edge, 4) << g;
    EXPECT_GT(blank, 4) << g;
  }
  // The same text over the right edge of a 20-pixel surface is cut there.
  Canvas narrow(20, 16, 0);
  // The second glyph covers columns 8 to 23 and loses its last four; the third starts at 24 and is
  // wholly outside. What remains must match the uncut picture pixel for pixel.
  font.DrawText(narrow.Target(), text, 0, 0, 0xFFFF, 0x0841, 8);
  EXPECT_TRUE(narrow.GuardIntact(0));
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(narrow.at(x, y), c.at(x, y));
  }
}

}  // namespace
