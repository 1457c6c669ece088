// tvo-glyphfont: rasterises a TrueType/OpenType font into the game's
// glyph-font format (".fnt" of the adventure side).
//   tvo-glyphfont --font FONT.ttf --size WxH [--chars FILE] -o OUT.fnt
// W is the half width (a single-byte glyph; double-byte glyphs are 2W
// wide), H the height, as in "g0612.fnt" (6x12) to "g1632.fnt" (16x32).
// Without --chars every printable single byte and every double-byte
// Shift-JIS character the font can draw is written; with it, only the
// printable ASCII and the characters of that UTF-8 text file.
// Pixels: 3 for the glyph body, 2 for the ring around it and 1 for the
// corners of that ring, so the edge colours of the drawing modes outline
// the text. Errors are one line on standard error and exit status 1.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "adventure/text/glyph_font_writer.h"
#include "host/files.h"
#include "host/text.h"
#include "lib/usage.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tvo-glyphfont: %s\n", message.c_str());
  std::exit(1);
}

const char kUsage[] =
    "usage: tvo-glyphfont --font FONT.ttf --size WxH [--chars FILE] -o OUT.fnt\n"
    "  --font FONT.ttf  the outline font to rasterise\n"
    "  --size WxH       half width and height of a glyph (3x4 to 64x128)\n"
    "  --chars FILE     only printable ASCII and the characters of this UTF-8 text\n"
    "  -o OUT.fnt       the glyph font to write\n"
    "example: tvo-glyphfont --font /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf --size 8x16 "
    "-o g0816.fnt\n";

[[noreturn]] void Usage() {
  UsageError(kUsage);
}

// The code points of a UTF-8 text (invalid bytes are skipped).
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
      ++i;
      continue;
    }
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// The one character a Shift-JIS code stands for, or 0.
uint32_t CodePoint(uint16_t code) {
  std::string sjis;
  if (code > 0xFF) sjis.push_back(static_cast<char>(code >> 8));
  sjis.push_back(static_cast<char>(code & 0xFF));
  std::vector<uint32_t> cps = DecodeUtf8(host::SjisToUtf8(sjis));
  if (cps.size() != 1 || cps[0] == 0xFFFD) return 0;
  return cps[0];
}

std::vector<uint16_t> AllCodes() {
  std::vector<uint16_t> codes;
  for (int b = 0x20; b <= 0x7E; ++b) codes.push_back(static_cast<uint16_t>(b));
  for (int b = 0xA1; b <= 0xDF; ++b) codes.push_back(static_cast<uint16_t>(b));
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!host::IsSjisLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      codes.push_back(static_cast<uint16_t>(lead << 8 | trail));
    }
  }
  return codes;
}

std::vector<uint16_t> CodesOf(const std::string& utf8) {
  std::set<uint16_t> codes;
  for (int b = 0x20; b <= 0x7E; ++b) codes.insert(static_cast<uint16_t>(b));
  for (uint32_t cp : DecodeUtf8(utf8)) {
    if (cp < 0x20) continue;
    std::string one;
    if (cp < 0x80) {
      one.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      one = {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
    } else if (cp < 0x10000) {
      one = {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
             static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
      continue;
    }
    std::string sjis = host::Utf8ToSjis(one);
    if (sjis == "?" && cp != '?') continue;
    uint16_t code = sjis.size() == 2
                        ? static_cast<uint16_t>(static_cast<unsigned char>(sjis[0]) << 8 |
                                                static_cast<unsigned char>(sjis[1]))
                        : static_cast<unsigned char>(sjis[0]);
    codes.insert(code);
  }
  return {codes.begin(), codes.end()};
}

// Renders one character into a w x h cell of pixel values 0-3; false when
// the font has no glyph for it.
bool Render(FT_Face face, uint32_t cp, int32_t w, int32_t h, int32_t baseline,
            std::vector<uint8_t>* cell) {
  FT_UInt index = FT_Get_Char_Index(face, cp);
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
    return false;
  }
  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  std::vector<uint8_t> body(static_cast<size_t>(w) * h, 0);
  // Centred on its advance within the cell.
  const int32_t advance = static_cast<int32_t>(g->advance.x >> 6);
  const int32_t x0 = (w - advance) / 2 + g->bitmap_left;
  bool inked = false;
  auto place = [&](int32_t y0, uint8_t threshold) {
    for (uint32_t row = 0; row < bm.rows; ++row) {
      for (uint32_t col = 0; col < bm.width; ++col) {
        int32_t x = x0 + static_cast<int32_t>(col), y = y0 + static_cast<int32_t>(row);
        if (x < 1 || y < 1 || x >= w - 1 || y >= h - 1) continue;
        uint8_t gray = bm.buffer[static_cast<ptrdiff_t>(row) * bm.pitch + col];
        if (gray < threshold) continue;
        body[static_cast<size_t>(y) * w + x] = 1;
        inked = true;
      }
    }
  };
  const int32_t y0 = baseline - g->bitmap_top;
  place(y0, 96);
  // A thin mark (a low line in a small size) may stay under the threshold
  // or lie wholly under the cell's last row: rather than lose it, it takes
  // its own strongest pixels, lifted to stand on that row when need be.
  uint8_t strongest = 0;
  for (uint32_t i = 0; i < bm.rows * static_cast<uint32_t>(std::abs(bm.pitch)); ++i) {
    strongest = std::max(strongest, bm.buffer[i]);
  }
  if (!inked && strongest > 0) place(y0, static_cast<uint8_t>((strongest + 1) / 2));
  // A stroke thinner than a pixel can come out with no rows at all: it is
  // drawn as the one row its metrics give.
  if (!inked && bm.rows == 0 && bm.width > 0) {
    const int32_t y = std::clamp(y0, 1, h - 2);
    for (int32_t x = std::max(x0, 1); x < std::min(x0 + static_cast<int32_t>(bm.width), w - 1);
         ++x) {
      body[static_cast<size_t>(y) * w + x] = 1;
      inked = true;
    }
  }
  if (!inked && strongest > 0) {
    place(std::max(1, h - 1 - static_cast<int32_t>(bm.rows)),
          static_cast<uint8_t>((strongest + 1) / 2));
  }
  cell->assign(static_cast<size_t>(w) * h, 0);
  auto at = [&](int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < w && y < h && body[static_cast<size_t>(y) * w + x];
  };
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint8_t& v = (*cell)[static_cast<size_t>(y) * w + x];
      if (at(x, y)) {
        v = 3;
      } else if (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1)) {
        v = 2;
      } else if (at(x - 1, y - 1) || at(x + 1, y - 1) || at(x - 1, y + 1) || at(x + 1, y + 1)) {
        v = 1;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  HandleHelp(argc, argv, kUsage);
  std::string font_path, chars_path, out_path;
  int32_t half_width = 0, height = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) Usage();
    if (a == "--font") {
      font_path = argv[++i];
    } else if (a == "--chars") {
      chars_path = argv[++i];
    } else if (a == "-o") {
      out_path = argv[++i];
    } else if (a == "--size") {
      if (std::sscanf(argv[++i], "%dx%d", &half_width, &height) != 2) Usage();
    } else {
      Usage();
    }
  }
  if (font_path.empty() || out_path.empty()) Usage();
  if (half_width < 3 || height < 4 || half_width > 64 || height > 128) {
    Fail("size must be between 3x4 and 64x128");
  }

  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0) Fail("cannot start FreeType");
  if (FT_New_Face(library, font_path.c_str(), 0, &face) != 0) Fail("cannot open " + font_path);
  // One pixel of the cell stays free all round for the outline.
  const int32_t em = height - 2;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) Fail("cannot size the font");
  const int32_t ascender = face->ascender, descender = face->descender;
  const int32_t baseline =
      1 + (ascender - descender > 0 ? em * ascender / (ascender - descender) : em * 7 / 8);

  std::vector<uint16_t> codes;
  if (chars_path.empty()) {
    codes = AllCodes();
  } else {
    std::vector<uint8_t> text;
    if (!host::ReadWholeFile(chars_path, &text)) Fail("cannot read " + chars_path);
    codes = CodesOf(std::string(text.begin(), text.end()));
  }

  GlyphFontWriter writer(half_width, height);
  std::vector<uint8_t> cell;
  for (uint16_t code : codes) {
    uint32_t cp = CodePoint(code);
    if (cp == 0) continue;
    const int32_t w = code > 0xFF ? 2 * half_width : half_width;
    if (!Render(face, cp, w, height, baseline, &cell)) continue;
    writer.AddGlyph(code, cell);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  std::vector<uint8_t> bytes = writer.Build();
  if (!host::WriteFileAtomic(out_path, bytes.data(), bytes.size()))
    Fail("cannot write " + out_path);
  std::printf("%s: %zu glyphs, %dx%d\n", out_path.c_str(), writer.glyph_count(), half_width,
              height);
  return 0;
}
