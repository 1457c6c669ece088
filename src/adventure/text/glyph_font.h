// The adventure's text fonts: pre-rendered 2-bit glyphs for Shift-JIS text,
// painted straight into 16-bit pixels in one of nine modes.
//
// File (little-endian):
//   0       "FNT" and a zero byte
//   4       32 bytes not read
//   36      int32 half width W (a single-byte glyph; double-byte glyphs are 2W)
//   40      int32 height H
//   44      int32 glyph data size S
//   48      256 int32 offsets of the single-byte glyphs
//   1072    32 x 256 int32 offsets, lead bytes 0x80-0x9F, [(lead - 0x80) * 256 + trail]
//   33840   32 x 256 int32 offsets, lead bytes 0xE0-0xFF
//   66608   S bytes of glyph data; the offsets count from here
// A glyph is H rows stored bottom row first, (w + 3) / 4 bytes a row, four
// pixels a byte with the leftmost in bits 0-1. Value 0 is never painted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ArchiveFileSystem;
class FileStream;
class Surface;

constexpr uint32_t GLYPH_FONT_HEADER_SIZE = 48;
constexpr uint32_t GLYPH_FONT_DATA_OFFSET = 66608;
constexpr int32_t GLYPH_LEAD_TABLE_SIZE = 32 * 256;
// Larger fonts than this are not glyph fonts of the game.
constexpr int32_t GLYPH_FONT_MAX_SIZE = 256;

// A 16-bit pixel buffer to paint into; `pitch` counts pixels. Painting stays
// inside the clip rectangle (right and bottom exclusive) and the buffer.
struct GlyphTarget {
  uint16_t* pixels;
  int32_t pitch;
  int32_t width, height;
  int32_t clip_left, clip_top, clip_right, clip_bottom;
};

class GlyphFont {
 public:
  GlyphFont();
  GlyphFont(ArchiveFileSystem* fs, std::string_view name);
  virtual ~GlyphFont();

  int32_t Load(ArchiveFileSystem* fs, std::string_view name);
  // 1 when the whole font was read and its sizes hold together; 0 leaves an
  // empty font that paints nothing.
  int32_t Parse(FileStream* stream);
  // Parses a font held in memory.
  int32_t ParseBytes(const uint8_t* bytes, size_t size);
  bool Loaded() const { return loaded_; }

  // Modes 3-8 paint from two shades of colour 1 with colour 2 as the edge
  // colour; modes 0-2 use the two colours as they are.
  void DrawText(Surface* target, const char* text, int32_t x, int32_t y, uint16_t colour1,
                uint16_t colour2, int32_t mode);
  void DrawText(const GlyphTarget& target, const char* text, int32_t x, int32_t y, uint16_t colour1,
                uint16_t colour2, int32_t mode);
  // The painter: x, y is the top-left corner of the first glyph.
  void DrawRaw(const GlyphTarget& target, const char* text, int32_t x, int32_t y, uint16_t a,
               uint16_t b, uint16_t edge, int32_t mode);

  // The colour 64 darker and 64 brighter in each 8-bit channel, packed in
  // the screen's pixel format.
  static void MakeShades(uint16_t colour, uint16_t* dark, uint16_t* bright);

  // Read by callers to measure text: W a single-byte character, 2W a
  // double-byte one.
  int32_t half_width = 0;
  int32_t height = 0;

 private:
  // The glyph's bytes and width, or null when the font has none for it.
  const uint8_t* Glyph(const char* text, int32_t* width, int32_t* consumed) const;

  std::vector<int32_t> single_;  // 256
  std::vector<int32_t> lead1_;   // 0x80-0x9F
  std::vector<int32_t> lead2_;   // 0xE0-0xFF
  std::vector<uint8_t> data_;
  bool loaded_ = false;
  std::string name_;  // the member it was loaded from, for the missing-glyph record
};

extern GlyphFont* gGlyphFont0612;
extern GlyphFont* gGlyphFont0816;
extern GlyphFont* gGlyphFont1224;
extern GlyphFont* gGlyphFont1632;

// Fonts 0-3 by number ("g0612.fnt", "g0816.fnt", "g1224.fnt", "g1632.fnt").
GlyphFont* GlyphFontByNumber(int32_t n);

// Loads the four fonts from gMainFileSystem. 0 when one is missing or short.
int32_t LoadGlyphFonts();
void FreeGlyphFonts();
