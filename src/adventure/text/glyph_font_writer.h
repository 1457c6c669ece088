// Builds glyph-font files in the game's format (the reader is GlyphFont):
// for the tools that rasterise fonts, and for test fixtures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class GlyphFontWriter {
 public:
  GlyphFontWriter(int32_t half_width, int32_t height);

  // `code` is a single byte (0x00-0xFF, not a lead byte) or a double-byte
  // character as lead << 8 | trail. `pixels` holds the glyph's rows top
  // first, one value 0-3 a pixel, W wide for a single byte and 2W for a
  // double byte. False when the code or the size does not fit.
  bool AddGlyph(uint16_t code, const std::vector<uint8_t>& pixels);

  // The whole file. Characters without a glyph point at a blank one.
  std::vector<uint8_t> Build() const;

  int32_t half_width() const { return half_width_; }
  int32_t height() const { return height_; }
  size_t glyph_count() const { return glyphs_.size(); }

  // Packs rows (top first, values 0-3) into the stored form: bottom row
  // first, (w + 3) / 4 bytes a row, leftmost pixel in the lowest bits.
  static std::vector<uint8_t> PackGlyph(const std::vector<uint8_t>& pixels, int32_t width,
                                        int32_t height);

 private:
  int32_t half_width_;
  int32_t height_;
  std::map<uint16_t, std::vector<uint8_t>> glyphs_;  // code -> packed bytes
};
