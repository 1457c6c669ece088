/*
 * Loads bitmap fonts with two bits per pixel and paints Shift-JIS text with them into a 16-bit
 * pixel buffer. Parse checks and reads the file, Glyph turns the next character into a pointer to
 * its data, and DrawRaw clips each glyph and passes it to a painter chosen by mode. DrawText sits
 * above DrawRaw and derives the gradient shades where the mode needs them. LoadGlyphFonts fills
 * the four global fonts, which FreeGlyphFonts releases.
 */
#include "adventure/text/glyph_font.h"

#include <algorithm>
#include <cstring>

#include "adventure/base/file_systems.h"
#include "host/message_box.h"
#include "host/missing.h"
#include "host/text.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/file_stream.h"
#include "platform/raster/display.h"
#include "platform/shell/util.h"

GlyphFont* gGlyphFont0612 = nullptr;
GlyphFont* gGlyphFont0816 = nullptr;
GlyphFont* gGlyphFont1224 = nullptr;
GlyphFont* gGlyphFont1632 = nullptr;

namespace {

// Glyph data beyond this is not a font of the game (the largest holds a few
// megabytes).
constexpr int32_t kMaxGlyphData = 64 << 20;

struct Channels {
  int32_t r, g, b;
};

// A channel widened to 8 bits is its bits moved to the top of a byte.
Channels Unpack(uint16_t c) {
  // Index 2 is red, 1 green and 0 blue. The low bits stay 0: a 5-bit red of 31 becomes 31 << 3 =
  // 248, not 255.
  const PixelFormatInfo& f = ScreenPixelFormat;
  return {((c >> f.shift[2]) & f.max[2]) << f.loss[2], ((c >> f.shift[1]) & f.max[1]) << f.loss[1],
          ((c >> f.shift[0]) & f.max[0]) << f.loss[0]};
}

// Channels must be within 0-255; a value outside would spill into the bits of its neighbours.
uint16_t Pack(Channels c) {
  const PixelFormatInfo& f = ScreenPixelFormat;
  return static_cast<uint16_t>(((c.r >> f.loss[2]) << f.shift[2]) |
                               ((c.g >> f.loss[1]) << f.shift[1]) |
                               ((c.b >> f.loss[0]) << f.shift[0]));
}

// Gives a at num 0 and b at num = den, which must not be 0. A channel going from 200 to 100 at 1/4
// becomes 200 - 25 = 175.
uint16_t Mix(const Channels& a, const Channels& b, int32_t num, int32_t den) {
  return Pack({a.r + (b.r - a.r) * num / den, a.g + (b.g - a.g) * num / den,
               a.b + (b.b - a.b) * num / den});
}

struct PaintColours {
  uint16_t a, b, edge;
  Channels dark, bright;  // for the gradients: a and b widened
};

// How pixels of value 3 are coloured: with one colour, with a ramp from dark to bright going up
// the glyph, or with a band that is brightest in the middle.
enum Value3 { V3_SOLID, V3_GRADIENT, V3_BAND };
// What pixels of value 1 or 2 do: leave the target as it is, or take colour b or the edge colour.
enum Lower { LOWER_NONE, LOWER_B, LOWER_EDGE };

// One painter per mode, chosen once per glyph. `data` is the lowest row to
// paint; row i is painted at screen row bottom - i.
template <Value3 kTop, Lower kTwo, Lower kOne>
void PaintGlyph(const GlyphTarget& t, const uint8_t* data, int32_t bytes_per_row, int32_t x,
                int32_t bottom, int32_t n, int32_t col_from, int32_t col_to,
                const PaintColours& c) {
  const uint16_t two = kTwo == LOWER_B ? c.b : c.edge;
  const uint16_t one = kOne == LOWER_B ? c.b : c.edge;
  for (int32_t i = 0; i < n; ++i, data += bytes_per_row) {
    uint16_t top = c.a;
    if constexpr (kTop == V3_GRADIENT) {
      // i counts up from the lowest painted row, so four rows mix at 0, 1/4, 2/4 and 3/4. n counts
      // the painted rows only, so a clipped glyph spreads the ramp over what is left of it.
      top = Mix(c.dark, c.bright, i, n);
    } else if constexpr (kTop == V3_BAND) {
      // With n = 8 the numerators are 0, 2, 4, 6, 8, 6, 4, 2, so row 4 gets the full bright shade.
      top = Mix(c.dark, c.bright, i <= n / 2 ? 2 * i : 2 * n - 2 * i, n);
    }
    uint16_t* row = t.pixels + static_cast<ptrdiff_t>(bottom - i) * t.pitch + x;
    for (int32_t col = col_from; col < col_to; ++col) {
      // Four pixels share a byte, the leftmost in the lowest bits: column 6 is byte 1, bits 4 and
      // 5.
      int32_t v = (data[col >> 2] >> ((col & 3) * 2)) & 3;
      if (v == 3) {
        row[col] = top;
      } else if (v == 2) {
        if constexpr (kTwo != LOWER_NONE) row[col] = two;
      } else if (v == 1) {
        if constexpr (kOne != LOWER_NONE) row[col] = one;
      }
    }
  }
}

using Painter = void (*)(const GlyphTarget&, const uint8_t*, int32_t, int32_t, int32_t, int32_t,
                         int32_t, int32_t, const PaintColours&);

// Indexed by mode, so the order matters: each group of three shares one treatment of value 3, its
// second entry also paints value 2, and its third paints values 2 and 1.
constexpr Painter kPainters[9] = {
    PaintGlyph<V3_SOLID, LOWER_NONE, LOWER_NONE>,
    PaintGlyph<V3_SOLID, LOWER_B, LOWER_NONE>,
    PaintGlyph<V3_SOLID, LOWER_B, LOWER_B>,
    PaintGlyph<V3_GRADIENT, LOWER_NONE, LOWER_NONE>,
    PaintGlyph<V3_GRADIENT, LOWER_EDGE, LOWER_NONE>,
    PaintGlyph<V3_GRADIENT, LOWER_EDGE, LOWER_EDGE>,
    PaintGlyph<V3_BAND, LOWER_NONE, LOWER_NONE>,
    PaintGlyph<V3_BAND, LOWER_EDGE, LOWER_NONE>,
    PaintGlyph<V3_BAND, LOWER_EDGE, LOWER_EDGE>,
};

// Must stay in the order of kFontSlots, because LoadGlyphFonts pairs the two by index.
const char* const kFontFiles[4] = {"g0612.fnt", "g0816.fnt", "g1224.fnt", "g1632.fnt"};
// A character the font draws as nothing although it is no blank: it has no
// glyph, or the empty one at which a font points every code it has no glyph
// for. Only told to the missing-glyph recorder.
bool Lacks(const uint8_t* glyph, int32_t bytes, const char* ch, int32_t consumed) {
  // Control codes, the space, DEL and the full-width space (0x81 0x40) are blank by nature and do
  // not count as lacking.
  const unsigned char lead = static_cast<unsigned char>(ch[0]);
  if (consumed == 1 && (lead <= 0x20 || lead == 0x7F)) return false;
  if (consumed == 2 && lead == 0x81 && static_cast<unsigned char>(ch[1]) == 0x40) return false;
  if (!glyph) return true;
  return std::all_of(glyph, glyph + bytes, [](uint8_t b) { return b == 0; });
}

GlyphFont** const kFontSlots[4] = {&gGlyphFont0612, &gGlyphFont0816, &gGlyphFont1224,
                                   &gGlyphFont1632};

}  // namespace

GlyphFont::GlyphFont() {}

GlyphFont::GlyphFont(ArchiveFileSystem* fs, std::string_view name) {
  Load(fs, name);
}

GlyphFont::~GlyphFont() {}

int32_t GlyphFont::Load(ArchiveFileSystem* fs, std::string_view name) {
  FileStream stream;
  if (!fs || !stream.OpenMember(fs, name)) {
    *this = GlyphFont();
    return 0;
  }
  const int32_t parsed = Parse(&stream);
  name_ = std::string(name);
  return parsed;
}

int32_t GlyphFont::Parse(FileStream* stream) {
  // The font is emptied first and filled only after all checks and reads have passed, so a failed
  // parse leaves it unloaded, never half filled.
  single_.clear();
  lead1_.clear();
  lead2_.clear();
  data_.clear();
  loaded_ = false;
  half_width = height = 0;

  uint8_t header[GLYPH_FONT_HEADER_SIZE];
  if (stream->Read(header, sizeof header) != sizeof header) return 0;
  // The comparison also needs the zero byte after the tag, so it looks at no more than four bytes.
  if (std::strcmp(reinterpret_cast<const char*>(header), "FNT") != 0) return 0;
  RecordReader r(header + 36, 12);
  int32_t w = r.S32(), h = r.S32(), s = r.S32();
  if (w <= 0 || h <= 0 || w > GLYPH_FONT_MAX_SIZE || h > GLYPH_FONT_MAX_SIZE || s < 0 ||
      s > kMaxGlyphData) {
    return 0;
  }
  // The stream must hold all the glyph data the header claims before a buffer of that size is
  // allocated.
  if (stream->Size() < static_cast<uint64_t>(GLYPH_FONT_DATA_OFFSET) + static_cast<uint64_t>(s)) {
    return 0;
  }
  std::vector<uint8_t> tables(GLYPH_FONT_DATA_OFFSET - GLYPH_FONT_HEADER_SIZE);
  if (stream->Read(tables.data(), static_cast<uint32_t>(tables.size())) != tables.size()) return 0;
  std::vector<uint8_t> data(static_cast<size_t>(s));
  if (s > 0 && stream->Read(data.data(), static_cast<uint32_t>(s)) != static_cast<uint32_t>(s)) {
    return 0;
  }
  RecordReader t(tables.data(), tables.size());
  single_.resize(256);
  lead1_.resize(GLYPH_LEAD_TABLE_SIZE);
  lead2_.resize(GLYPH_LEAD_TABLE_SIZE);
  t.S32s(single_.data(), single_.size());
  t.S32s(lead1_.data(), lead1_.size());
  t.S32s(lead2_.data(), lead2_.size());
  data_ = std::move(data);
  half_width = w;
  height = h;
  loaded_ = true;
  return 1;
}

int32_t GlyphFont::ParseBytes(const uint8_t* bytes, size_t size) {
  FileStream stream;
  stream.OpenMemory(const_cast<uint8_t*>(bytes), static_cast<uint32_t>(size));
  return Parse(&stream);
}

const uint8_t* GlyphFont::Glyph(const char* text, int32_t* width, int32_t* consumed) const {
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  int32_t offset;
  if (host::IsSjisLeadByte(lead)) {
    const unsigned char trail = static_cast<unsigned char>(text[1]);
    // A lead byte without its trail ends the text.
    if (trail == 0) {
      *consumed = 0;
      // The width is not set here, so callers must test consumed first.
      return nullptr;
    }
    *consumed = 2;
    *width = 2 * half_width;
    // Each table has 256 entries per lead byte. Lead 0x82 with trail 0xA0 reads lead1_[2 * 256 +
    // 160], which is entry 672.
    offset =
        lead < 0xE0 ? lead1_[(lead - 0x80) * 256 + trail] : lead2_[(lead - 0xE0) * 256 + trail];
  } else {
    *consumed = 1;
    *width = half_width;
    offset = single_[lead];
  }
  // Rows are padded to whole bytes: 6 pixels take 2 bytes, so a glyph 12 rows high takes 24. The
  // 64-bit sum keeps a large offset from overflowing past the range check.
  int64_t bytes = static_cast<int64_t>(height) * ((*width + 3) / 4);
  if (offset < 0 || offset + bytes > static_cast<int64_t>(data_.size())) return nullptr;
  return data_.data() + offset;
}

// Moves each channel by 64 and clamps it: 200 gives 136 for the dark shade and 255 for the bright
// one, before Pack drops the low bits.
void GlyphFont::MakeShades(uint16_t colour, uint16_t* dark, uint16_t* bright) {
  Channels c = Unpack(colour);
  *dark = Pack({std::max(c.r - 64, 0), std::max(c.g - 64, 0), std::max(c.b - 64, 0)});
  *bright = Pack({std::min(c.r + 64, 255), std::min(c.g + 64, 255), std::min(c.b + 64, 255)});
}

void GlyphFont::DrawText(const GlyphTarget& target, const char* text, int32_t x, int32_t y,
                         uint16_t colour1, uint16_t colour2, int32_t mode) {
  if (mode >= 3 && mode <= 8) {
    uint16_t dark, bright;
    MakeShades(colour1, &dark, &bright);
    DrawRaw(target, text, x, y, dark, bright, colour2, mode);
  } else {
    DrawRaw(target, text, x, y, colour1, colour2, colour2, mode);
  }
}

void GlyphFont::DrawRaw(const GlyphTarget& target, const char* text, int32_t x, int32_t y,
                        uint16_t a, uint16_t b, uint16_t edge, int32_t mode) {
  if (!loaded_ || !text || !target.pixels || mode < 0 || mode > 8) return;
  // The clip is cut down to the target's own bounds, because the painters write without any check.
  const int32_t left = std::max(target.clip_left, 0);
  const int32_t right = std::min(target.clip_right, target.width);
  const int32_t top = std::max(target.clip_top, 0);
  const int32_t bottom = std::min(target.clip_bottom, target.height);
  PaintColours colours{a, b, edge, Unpack(a), Unpack(b)};
  // Rows below the clip bottom are skipped from the start of the data
  // (stored bottom first), rows above the clip top left off the end.
  const int32_t skip_low = std::max(y + height - bottom, 0);
  const int32_t skip_high = std::max(top - y, 0);
  // A font 24 high drawn at y = -4 with a clip top of 0 loses its 4 top rows and paints 20. The
  // result is 0 or less when the line lies wholly outside, and then no painter is called.
  const int32_t rows = height - skip_low - skip_high;
  while (*text) {
    int32_t w = 0, consumed = 0;
    const uint8_t* glyph = Glyph(text, &w, &consumed);
    // A stray lead byte at the end consumes nothing, so going on would loop forever.
    if (consumed == 0) break;
    if (host::RecordingMissing() && Lacks(glyph, height * ((w + 3) / 4), text, consumed)) {
      host::RecordMissing(host::MISSING_GLYPH, name_ + " " + std::string(text, consumed));
    }
    text += consumed;
    // Columns are relative to the glyph: at x = -3 with a clip left of 0, painting starts at
    // column 3.
    const int32_t col_from = std::max(left - x, 0);
    const int32_t col_to = std::min(right - x, w);
    if (glyph && rows > 0 && col_from < col_to) {
      const int32_t bytes_per_row = (w + 3) / 4;
      kPainters[mode](target, glyph + static_cast<ptrdiff_t>(skip_low) * bytes_per_row,
                      bytes_per_row, x, y + height - 1 - skip_low, rows, col_from, col_to, colours);
    }
    // The position advances even when the character has no glyph or is clipped away, so the rest
    // of the text keeps its place.
    x += w;
  }
}

GlyphFont* GlyphFontByNumber(int32_t n) {
  // Also null when the number is valid but that slot has not been filled.
  return n >= 0 && n < 4 ? *kFontSlots[n] : nullptr;
}

int32_t LoadGlyphFonts() {
  // Frees the current fonts first, so a repeated call does not leak them.
  FreeGlyphFonts();
  for (int32_t i = 0; i < 4; ++i) {
    *kFontSlots[i] = new GlyphFont(gMainFileSystem, kFontFiles[i]);
    // The first failure ends the loading: fonts before it stay usable, its own slot holds an
    // unloaded font that draws nothing, and later slots stay null.
    if ((*kFontSlots[i])->Loaded()) continue;
    // "%s を読めません"
    DebugTrace("%s \x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1", kFontFiles[i]);
    // The start-up ends on a font it cannot use, and says which one:
    // "フォント「%s」を読めません（ファイルがないか壊れています）"
    char text[160];
    std::snprintf(text, sizeof text,
                  "\x83t\x83H\x83\x93\x83g\x81u%s\x81v\x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9"
                  "\x82\xf1\x81i\x83t\x83@\x83\x43\x83\x8b\x82\xaa\x82\xc8\x82\xa2\x82\xa9\x89"
                  "\xf3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81j",
                  kFontFiles[i]);
    host::ShowMessageBox(text, "");
    return 0;
  }
  return 1;
}

void FreeGlyphFonts() {
  // Clearing each slot after the delete lets this run again, or before any load.
  for (GlyphFont** slot : kFontSlots) {
    delete *slot;
    *slot = nullptr;
  }
}
