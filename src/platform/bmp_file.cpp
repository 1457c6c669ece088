/*
 * Reads and writes bitmap data held in memory. One reader takes the file header, another checks
 * the block that follows it and hands back a view of its palette and rows, and the encoder puts
 * headers, masks, palette and pixels together as one byte vector. The view points into the
 * caller's block, so that memory must outlive it. Both readers fill their output only on success.
 */
#include "platform/bmp_file.h"

#include "platform/byte_io.h"

bool ReadBmpFileHeader(const uint8_t* data, size_t size, BmpFileHeader* out) {
  RecordReader r(data, size);
  BmpFileHeader h;
  h.type = r.U16();
  h.size = r.U32();
  h.reserved1 = r.U16();
  h.reserved2 = r.U16();
  h.off_bits = r.U32();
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
  if (info.width <= 0 || info.height == 0 || info.height == INT32_MIN) return false;
  // A negative height means rows stored top first: -480 gives 480 rows and top_down set. INT32_MIN
  // was refused above because it can't be negated.
  const uint32_t rows = static_cast<uint32_t>(info.height < 0 ? -info.height : info.height);
  if (info.width > BMP_SIDE_MAX || rows > static_cast<uint32_t>(BMP_SIDE_MAX)) return false;
  const uint16_t bpp = info.bit_count;
  if (bpp == 0 || bpp > 32) return false;
  uint64_t offset = info.size;
  // The three mask words follow a plain information header; the larger
  // headers carry them inside.
  if (info.compression == BMP_BI_BITFIELDS && info.size == BMP_INFO_HEADER_SIZE) offset += 12;
  uint64_t colors = info.clr_used;
  if (bpp <= 8 && colors == 0) colors = 1u << bpp;
  if (bpp <= 8 && colors > static_cast<uint64_t>(BMP_PALETTE_MAX)) return false;
  if (colors > (1u << 24)) return false;
  const uint64_t palette_at = offset;
  offset += colors * 4;
  // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, which round up to 12
  // bytes.
  const uint64_t row_bytes = (static_cast<uint64_t>(info.width) * bpp + 31) / 32 * 4;
  if (offset + row_bytes * rows > size) return false;
  BmpView v;
  v.info = info;
  v.width = info.width;
  v.height = static_cast<int32_t>(rows);
  v.top_down = info.height < 0;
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
  // Pixels start after both headers, the optional three masks and the palette: 256 colours without
  // masks give 14 + 40 + 1024 = 1078. The caller keeps info in step with the masks and palette it
  // passes.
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
  // Clears the fourth, reserved byte of the entry.
  for (uint32_t i = 0; i < palette_count; ++i) w.U32(palette[i] & 0xFFFFFF);
  w.Bytes(pixels, pixel_bytes);
  return out;
}
