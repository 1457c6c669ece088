/*
 * Loads packed bitmap fonts into slots and draws strings of mixed one- and two-byte Shift-JIS
 * characters into 16-bit surfaces, and separately draws numbers by copying cells from digit
 * strips. A string is walked once per pass; each character becomes a glyph number, its bits are
 * unpacked into rows, optionally thickened or turned into an outline, and written through the clip
 * rectangle. Styles are made of one or two such passes, shadow or outline first. The selected
 * slot, style, size and colours are shared state read at drawing time, and the colour ramp is
 * built for the height of the font selected when it is computed.
 */
#include "stage/font.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "host/files.h"
#include "host/missing.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/lzss_stream.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "platform/shell/util.h"

FontSlot FontSlots[FONT_SLOT_COUNT];
FontState FontCurrent;

namespace {

// Each entry keeps the address of the caller's surface pointer, not the surface, so that pointer
// variable must outlive its use here.
DigitFont DigitFonts[DIGIT_FONT_COUNT];

bool SlotOk(int32_t slot) {
  return slot >= 0 && slot < FONT_SLOT_COUNT;
}

// One-byte characters are half the font's width, and each row is padded to whole bytes: width 24
// gives 12 pixels in 2 bytes, against 3 bytes for a full row.
int32_t HalfRowBytes(int32_t width) {
  return (width / 2 + 7) / 8;
}
int32_t FullRowBytes(int32_t width) {
  return (width + 7) / 8;
}

// Sets every colour bit of the screen format, so it is white whatever the channel layout.
uint16_t White() {
  const PixelFormatInfo& f = ScreenPixelFormat;
  return static_cast<uint16_t>(f.red_mask | f.green_mask | f.blue_mask);
}

// Channel i (0 blue, 1 green, 2 red) of a screen colour as an 8-bit value,
// and back.
int32_t Channel8(uint16_t colour, int32_t i) {
  // The bits a channel lacks come back as zeros: a full 5-bit channel gives 31 << 3 = 248, not
  // 255. Pack8 shifts them out again, so a colour survives the round trip unchanged.
  const PixelFormatInfo& f = ScreenPixelFormat;
  return ((colour >> f.shift[i]) & f.max[i]) << f.loss[i];
}
uint16_t Pack8(const int32_t c[3]) {
  const PixelFormatInfo& f = ScreenPixelFormat;
  uint32_t v = 0;
  for (int32_t i = 0; i < 3; ++i)
    v |= ((static_cast<uint32_t>(c[i]) >> f.loss[i]) & f.max[i]) << f.shift[i];
  return static_cast<uint16_t>(v);
}

// Moves 0 to 1, so a black passed to FONT_Set_Color is stored as the nearest non-zero value
// instead of 0.
uint16_t NotKey(int32_t colour) {
  return colour == 0 ? 1 : static_cast<uint16_t>(colour);
}

// A glyph as rows of bits, pixel c of row r in bit c of rows[r].
struct GlyphBits {
  // Two rows more than the tallest font, because MakeOutline adds one above and one below.
  uint64_t rows[FONT_MAX_HEIGHT + 2];
  int32_t width;
  int32_t height;
};

void LoadBits(GlyphBits* g, const uint8_t* data, int32_t width, int32_t height, int32_t row_bytes) {
  g->width = width;
  g->height = height;
  for (int32_t r = 0; r < height; ++r) {
    uint64_t bits = 0;
    for (int32_t b = 0; b < row_bytes; ++b) {
      // The lowest bit of the first byte is the leftmost pixel, and later bytes continue to the
      // right.
      bits |= static_cast<uint64_t>(data[r * row_bytes + b]) << (8 * b);
    }
    // Cuts off the padding bits of the last byte, which would otherwise be drawn: width 12 keeps
    // 12 of 16 bits. Width 64 is taken apart because shifting a 64-bit value by 64 is undefined.
    g->rows[r] = width < 64 ? bits & ((uint64_t{1} << width) - 1) : bits;
  }
}

// Smears each row one pixel to the right. The advance in DrawPass does not grow with it, so the
// extra column reaches into the next character's cell.
void MakeBold(GlyphBits* g) {
  for (int32_t r = 0; r < g->height; ++r) g->rows[r] |= g->rows[r] << 1;
  g->width += 1;
}

// Every pixel next to a glyph pixel (left, right, above, below) that is not
// one itself, in a glyph one pixel larger on each side.
void MakeOutline(GlyphBits* g) {
  uint64_t shifted[FONT_MAX_HEIGHT + 2] = {};
  // Moves the glyph one pixel right and down to make room for the margin. The copy is needed
  // because rows is overwritten while the neighbouring rows are still being read.
  for (int32_t r = 0; r < g->height; ++r) shifted[r + 1] = g->rows[r] << 1;
  int32_t h = g->height + 2;
  for (int32_t r = 0; r < h; ++r) {
    uint64_t around = (shifted[r] << 1) | (shifted[r] >> 1);
    if (r > 0) around |= shifted[r - 1];
    if (r + 1 < h) around |= shifted[r + 1];
    // Diagonal neighbours are not included: a lone pixel at (0, 0) moves to (1, 1) and yields (0,
    // 1), (2, 1), (1, 0) and (1, 2).
    g->rows[r] = around & ~shifted[r];
  }
  g->width += 2;
  g->height = h;
}

struct Target {
  uint16_t* pixels;
  int32_t pitch;  // in pixels
  Rect clip;      // the clip rectangle cut to the surface
};

// Writes the set pixels of a glyph at (x, y); `ramp` null draws in `flat`.
void PutGlyph(const Target& t, const GlyphBits& g, int32_t x, int32_t y, bool twice, uint16_t flat,
              const uint16_t* ramp) {
  int32_t scale = twice ? 2 : 1;
  for (int32_t r = 0; r < g.height; ++r) {
    uint64_t bits = g.rows[r];
    if (!bits) continue;
    // The ramp follows the glyph's own rows, so both screen lines of a doubled row share one
    // colour; rows past the ramp's end take its last entry.
    uint16_t colour = ramp ? ramp[r < FONT_RAMP_SIZE ? r : FONT_RAMP_SIZE - 1] : flat;
    for (int32_t sy = 0; sy < scale; ++sy) {
      int32_t py = y + r * scale + sy;
      if (py < t.clip.top || py >= t.clip.bottom) continue;
      uint16_t* row = t.pixels + static_cast<ptrdiff_t>(py) * t.pitch;
      for (int32_t c = 0; c < g.width; ++c) {
        if (!((bits >> c) & 1)) continue;
        for (int32_t sx = 0; sx < scale; ++sx) {
          int32_t px = x + c * scale + sx;
          // Clipping is done per pixel, so text may start at negative coordinates or run off any
          // edge.
          if (px >= t.clip.left && px < t.clip.right) row[px] = colour;
        }
      }
    }
  }
}

enum class Pass { kPlain, kBold, kOutline };

// One pass of the text from (x, y).
void DrawPass(const Target& t, const char* text, int32_t x, int32_t y, Pass pass, uint16_t flat,
              const uint16_t* ramp) {
  const FontSlot& font = FontSlots[FontCurrent.slot];
  // A freed or never loaded slot draws nothing, which keeps the glyph pointers below from being
  // formed on empty data.
  if (!font.loaded) return;
  bool twice = FontCurrent.size == 1;
  const uint8_t* half_base = font.glyphs.data();
  // The glyph block holds all half-width glyphs first and the full-width ones directly after.
  const uint8_t* full_base = half_base + FONT_HALF_GLYPHS * font.half_glyph_bytes;
  GlyphBits g;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p;) {
    uint8_t lead = *p;
    int32_t advance;
    // These bytes stand alone: ASCII and the half-width katakana range. Any other byte is taken as
    // the first of a pair.
    if (lead < 0x80 || (lead >= 0xA0 && lead <= 0xDF)) {
      int32_t n = FONT_Half_Glyph(lead);
      LoadBits(&g, half_base + n * font.half_glyph_bytes, font.width / 2, font.height,
               font.half_row_bytes);
      // Twice the rounded-down half width: a font 15 wide has 7-pixel half glyphs, which advance
      // 14 when doubled.
      advance = twice ? (font.width & ~1) : font.width / 2;
      p += 1;
    } else {
      uint8_t trail = p[1];
      // A lead byte at the very end has no partner; stopping here keeps p from stepping over the
      // terminator.
      if (!trail) break;
      int32_t n = FONT_Sjis_Glyph(static_cast<uint16_t>(lead << 8 | trail));
      LoadBits(&g, full_base + n * font.full_glyph_bytes, font.width, font.height,
               font.full_row_bytes);
      advance = twice ? 2 * font.width : font.width;
      p += 2;
    }
    if (pass == Pass::kBold) MakeBold(&g);
    if (pass == Pass::kOutline) MakeOutline(&g);
    PutGlyph(t, g, x, y, twice, flat, ramp);
    x += advance;
  }
}

void DrawStyled(const Target& t, const char* text, int32_t x, int32_t y, int32_t style) {
  const FontState& s = FontCurrent;
  // Equal end colours mean flat text. FONT_Set_Color does not fill the ramp's middle when given
  // equal colours, so the ramp must not be used then.
  const uint16_t* ramp = s.top == s.bottom ? nullptr : s.ramp;
  switch (style) {
    case FONT_STYLE_BOLD:
      DrawPass(t, text, x, y, Pass::kBold, s.top, ramp);
      break;
    case FONT_STYLE_SHADOW:
      // The shadow goes first so that the face covers it where they overlap.
      DrawPass(t, text, x + 1, y + 1, Pass::kPlain, s.shadow, nullptr);
      DrawPass(t, text, x, y, Pass::kPlain, s.top, ramp);
      break;
    case FONT_STYLE_BOLD_SHADOW:
      // The bold face starts at x - 1 and is one glyph pixel wider. Doubled, a single pixel covers
      // x - 1 to x + 2, so a shadow at x + 1 would vanish behind it horizontally; at x + 2 it
      // reaches x + 3 and one column shows. At normal size the face ends at x and a shadow at x +
      // 1 is enough.
      DrawPass(t, text, x + (s.size == 1 ? 2 : 1), y + 1, Pass::kPlain, s.shadow, nullptr);
      DrawPass(t, text, x - 1, y, Pass::kBold, s.top, ramp);
      break;
    case FONT_STYLE_OUTLINE:
      DrawPass(t, text, x - 1, y - 1, Pass::kOutline, s.shadow, nullptr);
      DrawPass(t, text, x, y, Pass::kPlain, s.top, ramp);
      break;
    default:
      DrawPass(t, text, x, y, Pass::kPlain, s.top, ramp);
      break;
  }
}

bool MakeTarget(const SurfaceDesc* desc, Target* t) {
  if (!desc || !desc->pixels) return false;
  t->pixels = desc->pixels;
  // The surface pitch is in bytes and pixels are 16 bits, so row arithmetic uses half of it.
  t->pitch = desc->pitch / 2;
  Rect surface{0, 0, desc->width, desc->height};
  // Clipped at the clip rectangle and never beyond the surface.
  if (!RectIntersect(&t->clip, &ScreenClipRect, &surface)) return false;
  return true;
}

// The result is an int32_t, so n may be at most 9; FONT_Digit_Draw takes ten digits as a separate
// constant for this reason.
int32_t Pow10(int32_t n) {
  int32_t v = 1;
  for (int32_t i = 0; i < n; ++i) v *= 10;
  return v;
}

}  // namespace

int32_t FONT_Init() {
  FONT_Reset();
  return 1;
}

// FONT_Reset does not touch the digit fonts; this is the call that drops their strip addresses.
void FONT_Digit_Clear() {
  std::fill(std::begin(DigitFonts), std::end(DigitFonts), DigitFont{});
}

void FONT_Reset() {
  // The slots are freed before the colours are set: with no font loaded, FONT_Set_Color spreads
  // the ramp over its full length.
  for (int32_t i = 0; i < FONT_SLOT_COUNT; ++i) FONT_Free(i);
  FontCurrent = FontState{};
  FontCurrent.top = White();
  FONT_Set_Color(White(), 0, 0);
}

// The selection is not changed, so freeing the selected slot makes text drawing a no-op until a
// font is loaded there or another is selected.
int32_t FONT_Free(int32_t slot) {
  if (!SlotOk(slot) || !FontSlots[slot].loaded) return 0;
  FontSlots[slot] = FontSlot{};
  return 1;
}

// Has to agree with the strides FONT_Load stores. For 24 by 24 a half glyph takes 2 * 24 = 48
// bytes and a full one 3 * 24 = 72.
size_t FontGlyphDataSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<size_t>(FONT_HALF_GLYPHS) * HalfRowBytes(width) * height +
         static_cast<size_t>(FONT_FULL_GLYPHS) * FullRowBytes(width) * height;
}

int32_t FONT_Load(int32_t slot, const char* path) {
  if (!SlotOk(slot) || !path) return 0;
  // The old font goes before the file is opened, so a failed load leaves the slot empty rather
  // than unchanged.
  FONT_Free(slot);
  host::File* f = host::FileOpen(path, host::FILE_READ);
  if (!f) return 0;
  uint8_t header[7];
  bool ok = host::FileRead(f, header, 7) == 7 && std::memcmp(header, "FNT", 3) == 0;
  int32_t width = GetLe16(header + 3), height = GetLe16(header + 5);
  // The limits keep every glyph within the fixed GlyphBits rows and the 64-bit row words.
  ok = ok && width > 0 && width <= FONT_MAX_WIDTH && height > 0 && height <= FONT_MAX_HEIGHT;
  FontSlot font;
  if (ok) {
    // The stream must expand to exactly the glyphs drawing will read.
    size_t need = FontGlyphDataSize(width, height);
    font.glyphs.resize(need);
    uint32_t size = 0;
    ok = LzssReadInto(f, font.glyphs.data(), static_cast<uint32_t>(need), &size) && size == need;
  }
  host::FileClose(f);
  if (!ok) return 0;
  font.loaded = 1;
  font.width = static_cast<uint16_t>(width);
  font.height = static_cast<uint16_t>(height);
  font.half_row_bytes = static_cast<uint16_t>(HalfRowBytes(width));
  font.full_row_bytes = static_cast<uint16_t>(FullRowBytes(width));
  font.half_glyph_bytes = font.half_row_bytes * height;
  font.full_glyph_bytes = font.full_row_bytes * height;
  // The slot is filled only after everything has succeeded, so no half-read font can be drawn.
  FontSlots[slot] = std::move(font);
  return 1;
}

bool FontFileWrite(const std::string& game_path, int32_t width, int32_t height,
                   const std::vector<uint8_t>& glyphs) {
  // The header stores both sizes in 16 bits. FONT_Load is stricter: it refuses sizes above the
  // font maximums and glyph data that does not match the size exactly, neither of which is checked
  // here.
  if (width <= 0 || width > 0xFFFF || height <= 0 || height > 0xFFFF) return false;
  host::File* f = host::FileOpen(game_path, host::FILE_WRITE);
  if (!f) return false;
  uint8_t header[7] = {'F', 'N', 'T'};
  PutLe16(header + 3, static_cast<uint16_t>(width));
  PutLe16(header + 5, static_cast<uint16_t>(height));
  bool ok = host::FileWrite(f, header, 7) == 7 &&
            LzssWrite(f, glyphs.data(), static_cast<uint32_t>(glyphs.size()));
  host::FileClose(f);
  return ok;
}

// A negative argument keeps the present value. A slot that cannot be selected is passed over, and
// the result is still 1.
int32_t FONT_Set(int32_t slot, int32_t style, int32_t size) {
  if (slot >= 0) FONT_Select(slot);
  if (style >= 0) FontCurrent.style = style;
  if (size >= 0) FontCurrent.size = size;
  return 1;
}

int32_t FONT_Select(int32_t slot) {
  if (!SlotOk(slot) || !FontSlots[slot].loaded) return 0;
  if (slot != FontCurrent.slot) {
    FontCurrent.slot = slot;
    // The ramp's last index depends on the font's height, so a change of font has to spread the
    // same two colours again.
    FONT_Set_Color(FontCurrent.top, FontCurrent.bottom, FontCurrent.shadow);
  }
  return 1;
}

void FONT_Set_Color(int32_t top, int32_t bottom, int32_t shadow) {
  FontState& s = FontCurrent;
  const FontSlot& font = FontSlots[s.slot];
  // The ramp ends at the font's last row, so the bottom colour lands exactly there: height 24
  // gives index 23.
  int32_t n = font.loaded ? font.height - 1 : FONT_RAMP_SIZE - 1;
  if (top >= 0) s.top = s.ramp[0] = NotKey(top);
  if (bottom >= 0) s.bottom = s.ramp[n] = NotKey(bottom);
  if (shadow >= 0) s.shadow = NotKey(shadow);
  // Also covers a call that changes only the shadow, where top and bottom are both negative and
  // the ramp must stay. With n below 2 there is no row between the ends.
  if (top == bottom || n < 2) return;
  for (int32_t k = 1; k < n; ++k) {
    int32_t c[3];
    for (int32_t i = 0; i < 3; ++i) {
      int32_t a = Channel8(s.top, i), b = Channel8(s.bottom, i);
      // Linear steps in 8-bit values with the division last: from 248 to 0 over n = 23, step 1
      // gives 248 - 10 = 238.
      c[i] = a + (b - a) * k / n;
    }
    s.ramp[k] = Pack8(c);
  }
}

// The battle's bitmap fonts share one layout of code ranges, so a character
// outside it is missing from all of them.
constexpr char kBitmapFontName[] = "bitmap-font";

// Closes the gap between the two byte ranges: 0x20-0x7F give 0-95 and 0xA0-0xDF give 96-159, so
// 'A' (0x41) is glyph 33.
int32_t FONT_Half_Glyph(uint8_t byte) {
  if (byte >= 0x20 && byte <= 0x7F) return byte - 0x20;
  if (byte >= 0xA0 && byte <= 0xDF) return byte - 0xA0 + 96;
  // "未登録フォント(0x%x)"
  DebugTrace("\x96\xa2\x93\x6f\x98\x5e\x83\x74\x83\x48\x83\x93\x83\x67(0x%x)", byte);
  host::RecordMissing(host::MISSING_GLYPH,
                      std::string(kBitmapFontName) + " " + std::string(1, static_cast<char>(byte)));
  // Glyph 10 is the cell of 0x2A, so an unknown byte shows as an asterisk.
  return 10;
}

int32_t FONT_Sjis_Glyph(uint16_t code) {
  struct Range {
    uint16_t first, last;
    int32_t glyph;
  };
  // Each range starts at the glyph number where the one before it ended, which packs out the
  // unused codes between them: 0x8260 is 189 + 0x11 = 206. The last range lies inside the code
  // order but its glyphs come at the end of the block; as no ranges overlap, the search order does
  // not matter.
  static const Range kRanges[] = {
      {0x8140, 0x81FC, 0},   {0x824F, 0x82F1, 189},  {0x8340, 0x8396, 352},  {0x8740, 0x879C, 439},
      {0x889F, 0x9872, 532}, {0x989F, 0x9FFC, 4584}, {0xE040, 0xEAA2, 6470}, {0x83BF, 0x83D6, 9129},
  };
  for (const Range& r : kRanges) {
    if (code >= r.first && code <= r.last) return r.glyph + (code - r.first);
  }
  // "未登録フォント(%c%c:0x%x)"
  DebugTrace("\x96\xa2\x93\x6f\x98\x5e\x83\x74\x83\x48\x83\x93\x83\x67(%c%c:0x%x)", code >> 8,
             code & 0xFF, code);
  host::RecordMissing(host::MISSING_GLYPH, std::string(kBitmapFontName) + " " +
                                               static_cast<char>(code >> 8) +
                                               static_cast<char>(code & 0xFF));
  // The glyph of code 0x81A1, the filled square, stands in for an unknown character.
  return 97;
}

int32_t FONT_Printf(DisplaySurface* surface, int32_t x, int32_t y, const char* format, ...) {
  if (!surface || !format) return 0;
  SurfaceDesc desc;
  if (LockSurface(surface, &desc) != SURFACE_OK) return 0;
  va_list args;
  va_start(args, format);
  std::string text = FormatV(FONT_TEXT_MAX, format, args);
  va_end(args);
  Target t;
  // Text wholly outside the clip area is skipped but still counts as success. The surface is
  // locked here, so every path from this point must reach the unlock.
  if (MakeTarget(&desc, &t)) DrawStyled(t, text.c_str(), x, y, FontCurrent.style);
  UnlockSurface(surface);
  return 1;
}

// For callers that already hold the lock. The style is forced to plain, while font, size and
// colours still come from the current state.
void FONT_Draw_String(const SurfaceDesc* locked, int32_t x, int32_t y, const char* text) {
  Target t;
  if (!text || !MakeTarget(locked, &t)) return;
  DrawStyled(t, text, x, y, FONT_STYLE_PLAIN);
}

void FONT_Digit_Set(int32_t n, DisplaySurface** strip, int32_t variants, int32_t strip_x,
                    int32_t strip_y, int32_t cell_width, int32_t cell_height, int32_t advance) {
  if (n < 0 || n >= DIGIT_FONT_COUNT) return;
  DigitFonts[n] = DigitFont{variants, strip_x, strip_y, cell_width, cell_height, advance, strip};
}

int32_t FONT_Digit_Draw(DisplaySurface* surface, int32_t x, int32_t y, int32_t digit_font,
                        int32_t value, int32_t digits, int32_t variant, int32_t zero_mode,
                        int32_t advance_mode, int32_t keyed) {
  if (digit_font < 0 || digit_font >= DIGIT_FONT_COUNT) return x;
  const DigitFont& d = DigitFonts[digit_font];
  // The strip is looked up at each draw, so the caller may replace its surface. Without one
  // nothing is copied, but x still advances as usual.
  DisplaySurface* strip = d.strip ? *d.strip : nullptr;
  auto cell = [&](int32_t c) {
    if (!strip || !surface) return;
    Rect src{d.strip_x + c * d.cell_width, d.strip_y, d.strip_x + (c + 1) * d.cell_width,
             d.strip_y + d.cell_height};
    BltClipped(surface, x, y, strip, &src, keyed ? 1 : 0);
  };
  if (zero_mode >= 0 && value == 0) {
    cell(19);
    x += d.advance;
  }
  int32_t base = 0;
  // The strip holds sets of ten cells: 0-9 plain, 10-19 for positive and 20-29 for negative
  // values. No minus sign is drawn, so without variants -5 and 5 look the same.
  if (variant && d.variants && value != 0) base = value > 0 ? 10 : 20;
  // At most 10 digits fit the value; a value with more digits than asked
  // for shows its last ones instead of cells past the strip.
  if (digits < 1) digits = 1;
  if (digits > 10) digits = 10;
  // Widened first, because the lowest int32_t has no positive counterpart in 32 bits.
  int64_t v = value < 0 ? -int64_t{value} : int64_t{value};
  int64_t divisor = digits == 10 ? 1000000000 : Pow10(digits - 1);
  // Keeps the last digits asked for: 1234 with 3 digits has divisor 100, and 1234 % 1000 leaves
  // 234.
  v %= divisor * 10;
  bool drawn = false;
  for (; divisor >= 1; divisor /= 10) {
    int32_t q = static_cast<int32_t>(v / divisor);
    v %= divisor;
    // Leading zeros are skipped until a digit has been drawn, but the units digit is drawn
    // regardless, so a zero is visible.
    if (q > 0 || drawn || divisor == 1) {
      cell(base + q);
      drawn = true;
      // Mode 1 also moves over skipped zeros and so aligns right, mode 0 aligns left. For 7 in 3
      // digits with advance 8, mode 1 draws at x + 16 and returns x + 24; mode 0 draws at x and
      // returns x + 8.
      if (advance_mode == 0 || advance_mode == 1) x += d.advance;
    } else if (advance_mode == 1) {
      x += d.advance;
    }
  }
  return x;
}
