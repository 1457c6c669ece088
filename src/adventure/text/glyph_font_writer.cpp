/*
 * Collects glyph bitmaps by character code and serialises them as one font file. AddGlyph checks a
 * bitmap and keeps it packed, replacing an earlier one for the same code. Build then joins blank
 * and packed glyphs into one data block, recording where each starts in the three offset tables,
 * and writes header, tables and data in that order.
 */
#include "adventure/text/glyph_font_writer.h"

#include "adventure/text/glyph_font.h"
#include "host/text.h"
#include "platform/formats/byte_io.h"

namespace {

bool IsDoubleByte(uint16_t code) {
  return code > 0xFF;
}

int32_t GlyphWidth(uint16_t code, int32_t half_width) {
  return IsDoubleByte(code) ? 2 * half_width : half_width;
}

}  // namespace

GlyphFontWriter::GlyphFontWriter(int32_t half_width, int32_t height)
    : half_width_(half_width), height_(height) {}

std::vector<uint8_t> GlyphFontWriter::PackGlyph(const std::vector<uint8_t>& pixels, int32_t width,
                                                int32_t height) {
  const int32_t bytes_per_row = (width + 3) / 4;
  std::vector<uint8_t> out(static_cast<size_t>(bytes_per_row) * height, 0);
  for (int32_t row = 0; row < height; ++row) {
    // Stored bottom row first.
    uint8_t* dst = out.data() + static_cast<size_t>(height - 1 - row) * bytes_per_row;
    for (int32_t col = 0; col < width; ++col) {
      uint8_t v = pixels[static_cast<size_t>(row) * width + col] & 3;
      // Four pixels share a byte, so column 5 with value 2 goes to byte 1, shifted left by 2,
      // which adds 8.
      dst[col >> 2] = static_cast<uint8_t>(dst[col >> 2] | (v << ((col & 3) * 2)));
    }
  }
  return out;
}

bool GlyphFontWriter::AddGlyph(uint16_t code, const std::vector<uint8_t>& pixels) {
  if (IsDoubleByte(code)) {
    // Build subtracts 0x80 or 0xE0 from the lead to index its tables, so a code with any other
    // lead must not get in.
    if (!host::IsSjisLeadByte(static_cast<unsigned char>(code >> 8))) return false;
  } else if (host::IsSjisLeadByte(static_cast<unsigned char>(code))) {
    return false;
  }
  const int32_t width = GlyphWidth(code, half_width_);
  if (pixels.size() != static_cast<size_t>(width) * height_) return false;
  glyphs_[code] = PackGlyph(pixels, width, height_);
  return true;
}

std::vector<uint8_t> GlyphFontWriter::Build() const {
  // Blank single- and double-width glyphs first, for every code without one.
  std::vector<uint8_t> data;
  const int32_t blank_single = 0;
  data.resize(static_cast<size_t>((half_width_ + 3) / 4) * height_, 0);
  // For half width 8 and height 16 the single blank takes 32 bytes, so this offset is 32 and the
  // first real glyph starts at 96.
  const int32_t blank_double = static_cast<int32_t>(data.size());
  data.resize(data.size() + static_cast<size_t>((2 * half_width_ + 3) / 4) * height_, 0);

  std::vector<int32_t> single(256, blank_single);
  std::vector<int32_t> lead1(GLYPH_LEAD_TABLE_SIZE, blank_double);
  std::vector<int32_t> lead2(GLYPH_LEAD_TABLE_SIZE, blank_double);
  for (const auto& [code, packed] : glyphs_) {
    const int32_t offset = static_cast<int32_t>(data.size());
    data.insert(data.end(), packed.begin(), packed.end());
    if (!IsDoubleByte(code)) {
      single[code] = offset;
      continue;
    }
    const int32_t lead = code >> 8, trail = code & 0xFF;
    if (lead < 0xE0) {
      // Code 0x82A0 has lead 0x82 and trail 0xA0, giving entry 2 * 256 + 160 = 672.
      lead1[(lead - 0x80) * 256 + trail] = offset;
    } else {
      lead2[(lead - 0xE0) * 256 + trail] = offset;
    }
  }

  std::vector<uint8_t> out;
  out.reserve(GLYPH_FONT_DATA_OFFSET + data.size());
  RecordWriter w(&out);
  // The fourth byte is the literal's own terminating zero.
  w.Bytes("FNT", 4);
  w.Zeros(32);
  w.S32(half_width_);
  w.S32(height_);
  w.S32(static_cast<int32_t>(data.size()));
  w.S32s(single.data(), single.size());
  w.S32s(lead1.data(), lead1.size());
  w.S32s(lead2.data(), lead2.size());
  w.Bytes(data.data(), data.size());
  return out;
}
