/*
 * Handles BMP data by two separate reading routes and one writing route. ParseBmpBlock checks a
 * block and hands back pointers into it without copying, while DecodeBmpImage does its own header
 * checks and expands the picture into a new array of colours. Decoding moves from header to masks,
 * colour table and pixels, with compressed streams going through WalkRle and 16- and 32-bit pixels
 * through MaskChannel. The readers fill their output only on success, and no state is kept between
 * calls.
 */
#include "platform/formats/bmp_file.h"

#include "platform/formats/byte_io.h"

namespace {

// A channel of a mask, as 8 bits: its top eight bits, or all of them
// widened by repeating when it has fewer.
struct MaskChannel {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  // A zero mask returns early because the search for its lowest set bit would never end. 0x03E0
  // gives shift 5 and bits 5.
  explicit MaskChannel(uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    for (uint64_t rest = static_cast<uint64_t>(m) >> shift; rest & 1; rest >>= 1) ++bits;
  }
  uint32_t Of(uint32_t v) const {
    if (bits == 0) return 0;
    uint32_t c = (v & mask) >> shift;
    if (bits >= 8) return c >> (bits - 8);
    uint32_t out = 0;
    // Repeats the value until at least 8 bits are filled, so full intensity stays full. With 5
    // bits, 16 becomes 528 after two rounds, and dropping the 2 surplus bits gives 132; 31 gives
    // 255.
    for (int have = 0; have < 8; have += bits) out = (out << bits) | c;
    return (out >> (((8 + bits - 1) / bits) * bits - 8)) & 0xFF;
  }
};

// The masks are contiguous runs of bits that do not overlap.
bool MaskSound(uint32_t m) {
  if (m == 0) return true;
  while (!(m & 1)) m >>= 1;
  // With trailing zeros gone, adding 1 to an unbroken run of ones clears them all, so any overlap
  // betrays a gap: 0b101 & 0b110 is not 0.
  return (m & (m + 1)) == 0;
}

// Walks an RLE8 or RLE4 stream, rows bottom-up as stored, giving each pixel
// it sets to `put` (x, stored row, index), which returns false to stop the
// walk; pixels the stream leaves out are never given. False when stopped.
template <typename Put>
bool WalkRle(const uint8_t* in, size_t size, bool four, int32_t width, int32_t rows, Put put) {
  int64_t x = 0, y = 0;
  size_t i = 0;
  // Pixels beyond the right edge are dropped, but x still advances, so an overlong run neither
  // wraps into the next row nor fails the walk.
  auto one = [&](uint32_t v) {
    const bool inside = x < width && y < rows;
    ++x;
    return !inside || put(x - 1, y, v);
  };
  while (i + 1 < size && y < rows) {
    const uint8_t n = in[i], b = in[i + 1];
    i += 2;
    if (n > 0) {  // a run of n pixels
      for (int k = 0; k < n; ++k) {
        // In RLE4 the two nibbles alternate, high one first: n = 5 with b = 0x12 gives 1, 2, 1, 2,
        // 1.
        if (!one(four ? (k & 1 ? b & 0x0F : b >> 4) : b)) return false;
      }
    } else if (b == 0) {  // end of row
      x = 0;
      ++y;
    } else if (b == 1) {  // end of picture
      break;
    } else if (b == 2) {  // delta
      if (i + 1 >= size) break;
      x += in[i];
      y += in[i + 1];
      i += 2;
    } else {  // b literal pixels, padded to a whole 16-bit word
      const size_t bytes = four ? (b + 1u) / 2 : b;
      // A literal block cut off by the end of the data is dropped whole, and the walk still counts
      // as successful.
      if (i + bytes > size) break;
      for (int k = 0; k < b; ++k) {
        const uint8_t v = four ? (k & 1 ? in[i + k / 2] & 0x0F : in[i + k / 2] >> 4) : in[i + k];
        if (!one(v)) return false;
      }
      // Five RLE4 literals take 3 bytes, and the cursor moves on by 4 to stay on a 16-bit
      // boundary.
      i += (bytes + 1) & ~size_t{1};
    }
  }
  return true;
}

}  // namespace

bool ReadBmpFileHeader(const uint8_t* data, size_t size, BmpFileHeader* out) {
  RecordReader r(data, size);
  BmpFileHeader h;
  h.type = r.U16();
  h.size = r.U32();
  h.reserved1 = r.U16();
  h.reserved2 = r.U16();
  h.off_bits = r.U32();
  // One check after all the reads covers every field, and `out` stays untouched when the data is
  // short.
  if (!r.ok()) return false;
  *out = h;
  return true;
}

bool ParseBmpBlock(const uint8_t* block, size_t size, BmpView* out) {
  RecordReader r(block, size);
  BmpInfoHeader info;
  info.size = r.U32();
  info.width = r.S32();
  info.height = r.S32();
  info.planes = r.U16();
  info.bit_count = r.U16();
  info.compression = r.U32();
  info.size_image = r.U32();
  info.x_pels_per_meter = r.S32();
  info.y_pels_per_meter = r.S32();
  info.clr_used = r.U32();
  info.clr_important = r.U32();
  if (!r.ok() || info.size < BMP_INFO_HEADER_SIZE || info.size > size) return false;
  // INT32_MIN is refused because negating it on the next line would overflow.
  if (info.width <= 0 || info.height == 0 || info.height == INT32_MIN) return false;
  const uint32_t rows = static_cast<uint32_t>(info.height < 0 ? -info.height : info.height);
  if (info.width > BMP_SIDE_MAX || rows > static_cast<uint32_t>(BMP_SIDE_MAX)) return false;
  const uint16_t bpp = info.bit_count;
  if (bpp == 0 || bpp > 32) return false;
  uint64_t offset = info.size;
  // The three mask words follow a plain information header; the larger
  // headers carry them inside.
  if (info.compression == BMP_BI_BITFIELDS && info.size == BMP_INFO_HEADER_SIZE) offset += 12;
  uint64_t colors = info.clr_used;
  // A count of 0 means a full table at these depths, so 8 bits gives 256 entries.
  if (bpp <= 8 && colors == 0) colors = 1u << bpp;
  if (bpp <= 8 && colors > static_cast<uint64_t>(BMP_PALETTE_MAX)) return false;
  // Above 8 bits a table may still be present and has to be stepped over to reach the pixels.
  if (colors > (1u << 24)) return false;
  const uint64_t palette_at = offset;
  offset += colors * 4;
  // Rounds the row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, which makes 16
  // bytes.
  const uint64_t row_bytes = (static_cast<uint64_t>(info.width) * bpp + 31) / 32 * 4;
  if (offset + row_bytes * rows > size) return false;
  BmpView v;
  v.info = info;
  v.width = info.width;
  v.height = static_cast<int32_t>(rows);
  v.top_down = info.height < 0;
  // The view borrows from `block`, so the block must outlive it.
  v.palette = block + palette_at;
  v.palette_count = static_cast<uint32_t>(colors);
  v.pixels = block + offset;
  v.row_bytes = static_cast<size_t>(row_bytes);
  v.pixel_bytes = size - static_cast<size_t>(offset);
  *out = v;
  return true;
}

std::vector<uint8_t> EncodeBmpFile(const BmpInfoHeader& info, const uint32_t* masks,
                                   const uint32_t* palette, uint32_t palette_count,
                                   const uint8_t* pixels, size_t pixel_bytes) {
  // Counts a 40-byte info header, so info.size must be 40 to agree. With 256 colours and no masks
  // the offset is 14 + 40 + 1024 = 1078.
  const uint32_t offset =
      BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE + (masks ? 12 : 0) + 4 * palette_count;
  std::vector<uint8_t> out;
  out.reserve(offset + pixel_bytes);
  RecordWriter w(&out);
  w.U16(BMP_FILE_TYPE);
  w.U32(static_cast<uint32_t>(offset + pixel_bytes));
  w.U16(0);
  w.U16(0);
  w.U32(offset);
  w.U32(info.size);
  w.S32(info.width);
  w.S32(info.height);
  w.U16(info.planes);
  w.U16(info.bit_count);
  w.U32(info.compression);
  w.U32(info.size_image);
  w.S32(info.x_pels_per_meter);
  w.S32(info.y_pels_per_meter);
  w.U32(info.clr_used);
  w.U32(info.clr_important);
  if (masks) {
    for (int i = 0; i < 3; ++i) w.U32(masks[i]);
  }
  // Clearing the top byte leaves the entry's fourth byte 0; little-endian order puts blue first.
  for (uint32_t i = 0; i < palette_count; ++i) w.U32(palette[i] & 0xFFFFFF);
  // Pixels are copied unchanged, so the caller supplies rows already padded and in the order that
  // info.height declares.
  w.Bytes(pixels, pixel_bytes);
  return out;
}

bool DecodeBmpImage(const uint8_t* data, size_t size, BmpImage* out) {
  BmpFileHeader fh;
  if (!ReadBmpFileHeader(data, size, &fh) || fh.type != BMP_FILE_TYPE) return false;
  RecordReader r(data, size);
  r.Seek(BMP_FILE_HEADER_SIZE);
  const uint32_t header = r.U32();
  // 64-bit sides let any stored height be negated, and the two sides multiplied, without overflow.
  int64_t width = 0, height = 0;
  uint32_t bits = 0, compression = BMP_BI_RGB, colors = 0;
  uint32_t masks[3] = {};
  const bool core = header == 12;
  if (core) {
    width = r.U16();
    height = r.U16();
    r.U16();  // planes
    bits = r.U16();
  } else if (header == 40 || header == 52 || header == 56 || header == 108 || header == 124) {
    width = r.S32();
    height = r.S32();
    r.U16();
    bits = r.U16();
    compression = r.U32();
    r.Skip(12);  // image size and resolution
    colors = r.U32();
    r.U32();  // important colours
    if (header > 40) {
      // Larger headers hold the masks right after the first 40 bytes, where the reader now stands.
      for (uint32_t& m : masks) m = r.U32();
    }
  } else {
    return false;
  }
  if (!r.ok()) return false;
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0 || width > BMP_SIDE_MAX || height > BMP_SIDE_MAX ||
      width * height > BMP_DECODED_PIXELS_MAX) {
    return false;
  }
  const bool rle = compression == BMP_BI_RLE8 || compression == BMP_BI_RLE4;
  const bool by_masks = compression == BMP_BI_BITFIELDS || compression == BMP_BI_ALPHABITFIELDS;
  if (compression != BMP_BI_RGB && !rle && !by_masks) return false;
  if ((compression == BMP_BI_RLE8 && bits != 8) || (compression == BMP_BI_RLE4 && bits != 4) ||
      (by_masks && bits != 16 && bits != 32) || (rle && top_down)) {
    return false;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // Skips whatever remains of a longer header, so the next read starts just past it.
  r.Seek(BMP_FILE_HEADER_SIZE + header);
  // A 40-byte header keeps its masks after it.
  if (by_masks && header == 40) {
    for (uint32_t& m : masks) m = r.U32();
    // The alpha mask is read only to move past it to the colour table.
    if (compression == BMP_BI_ALPHABITFIELDS) r.U32();
  }
  // Without a mask compression, any masks read from a larger header are replaced by the 555 or 888
  // layout.
  if (!by_masks) {
    masks[0] = bits == 16 ? 0x7C00 : 0xFF0000;
    masks[1] = bits == 16 ? 0x03E0 : 0x00FF00;
    masks[2] = bits == 16 ? 0x001F : 0x0000FF;
  }
  for (uint32_t m : masks) {
    if (!MaskSound(m)) return false;
  }
  // The colour table: up to 2^bits entries below 16 bits; above, a table
  // is only a hint for palette displays and is passed over.
  uint32_t palette[BMP_PALETTE_MAX] = {};
  uint32_t entries = 0;
  const size_t entry_size = core ? 3 : 4;
  if (bits <= 8) {
    // A count above what the depth can index is cut down, so 300 at 8 bits reads 256 entries and
    // cannot overrun `palette`.
    entries = colors == 0 || colors > (1u << bits) ? 1u << bits : colors;
    if (core) entries = 1u << bits;
    for (uint32_t k = 0; k < entries; ++k) {
      uint8_t e[4] = {};
      r.Bytes(e, entry_size);
      palette[k] = GetLe24(e);
    }
  } else if (!core) {
    if (colors > (1u << 24)) return false;
    r.Skip(static_cast<size_t>(colors) * 4);
  }
  if (!r.ok()) return false;
  size_t at = r.position();
  if (fh.off_bits >= at && fh.off_bits < size) at = fh.off_bits;
  const uint8_t* px = data + at;
  const size_t have = size - at;

  BmpImage img;
  img.width = static_cast<int32_t>(width);
  img.height = static_cast<int32_t>(height);
  // Starting from zero is what makes pixels skipped by a compressed stream black.
  img.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  auto store = [&](int64_t stored_row, int64_t x, uint32_t rgb) {
    // Bottom-up files are flipped here: with height 3, stored row 0 lands in row 2.
    const int64_t row = top_down ? stored_row : height - 1 - stored_row;
    img.pixels[static_cast<size_t>(row * width + x)] = rgb;
  };
  if (rle) {
    if (!WalkRle(px, have, compression == BMP_BI_RLE4, img.width, img.height,
                 [&](int64_t x, int64_t y, uint32_t v) {
                   // Returning false stops the walk and fails the whole decode, so no index reads
                   // past the table.
                   if (v >= entries) return false;
                   store(y, x, palette[v]);
                   return true;
                 })) {
      return false;
    }
  } else {
    const uint64_t row_bytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    if (row_bytes * static_cast<uint64_t>(height) > have) return false;
    const MaskChannel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int64_t y = 0; y < height; ++y) {
      const uint8_t* row = px + static_cast<size_t>(y * row_bytes);
      for (int64_t x = 0; x < width; ++x) {
        uint32_t rgb;
        if (bits <= 8) {
          const uint64_t bit = static_cast<uint64_t>(x) * bits;
          // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12, so
          // byte 1 is shifted by 0 and its low nibble is taken.
          const uint32_t v = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
          if (v >= entries) return false;
          rgb = palette[v];
        } else if (bits == 24) {
          rgb = GetLe24(row + x * 3);
        } else {
          const uint32_t v = bits == 16 ? GetLe16(row + x * 2) : GetLe32(row + x * 4);
          rgb = (red.Of(v) << 16) | (green.Of(v) << 8) | blue.Of(v);
        }
        store(y, x, rgb);
      }
    }
  }
  *out = std::move(img);
  return true;
}
