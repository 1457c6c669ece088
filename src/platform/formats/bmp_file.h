// BMP files: the one reader and writer of the game, its tools and its
// tests. The picture loads (picture_file.h) and the adventure's Dib read
// through it, each keeping the pictures it can draw.
//
// BMP file, little-endian: a 14-byte file header ("BM", u32 file size, two
// u16 reserved, u32 pixel offset), an info header of at least 40 bytes (for
// BI_BITFIELDS after a 40-byte one, three u32 masks), the colour table
// (4 bytes an entry: blue, green, red, 0), then the pixel rows, bottom-up
// unless the height is negative, each padded to a multiple of 4 bytes. The
// table and the rows are taken straight after the headers, as the game's
// files are laid out; the pixel offset is not used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/formats/byte_io.h"

constexpr uint16_t BMP_FILE_TYPE = 0x4D42;  // "BM"
constexpr uint32_t BMP_FILE_HEADER_SIZE = 14;
constexpr uint32_t BMP_INFO_HEADER_SIZE = 40;
constexpr uint32_t BMP_BI_RGB = 0;
constexpr uint32_t BMP_BI_BITFIELDS = 3;
constexpr int32_t BMP_PALETTE_MAX = 256;
// Larger pictures are refused; no picture of the game comes near.
constexpr int32_t BMP_SIDE_MAX = 16384;

struct BmpFileHeader {
  uint16_t type;
  uint32_t size;
  uint16_t reserved1;
  uint16_t reserved2;
  uint32_t off_bits;
};

struct BmpInfoHeader {
  uint32_t size;
  int32_t width;
  int32_t height;  // positive: rows stored bottom-up
  uint16_t planes;
  uint16_t bit_count;
  uint32_t compression;
  uint32_t size_image;
  int32_t x_pels_per_meter;
  int32_t y_pels_per_meter;
  uint32_t clr_used;
  uint32_t clr_important;
};
static_assert(sizeof(BmpInfoHeader) == BMP_INFO_HEADER_SIZE);

// A bitmap checked to lie inside the bytes it was parsed from.
struct BmpView {
  BmpInfoHeader info{};  // as stored
  int32_t width = 0;
  int32_t height = 0;  // the number of rows, whichever way they are stored
  bool top_down = false;
  const uint8_t* palette = nullptr;  // the colour table, 4 bytes an entry
  uint32_t palette_count = 0;
  const uint8_t* pixels = nullptr;
  size_t row_bytes = 0;    // one row with its padding
  size_t pixel_bytes = 0;  // from `pixels` to the end of the bytes: all rows, maybe more
};

// The 14-byte file header; false when fewer bytes are given. The type is
// the caller's to check.
bool ReadBmpFileHeader(const uint8_t* data, size_t size, BmpFileHeader* out);

// Parses a bitmap block (the bytes after the file header). False unless the
// info header is at least 40 bytes and inside the block, the width is 1 to
// 16384 and the height is not 0 and at most 16384 either way, the depth is
// 1 to 32 bits, the colour table has at most 256 entries at 8 bits or fewer
// (a count of 0 meaning all 2^bits) and at most 2^24 above, and every row
// lies inside the block.
bool ParseBmpBlock(const uint8_t* block, size_t size, BmpView* out);

// A picture decoded to colours, from any of the BMP forms paint programs
// write: info headers of 12 (the old core header, 3-byte table entries), 40,
// 52, 56, 108 and 124 bytes; 1, 4 and 8 bits through the colour table
// (a count of 0 meaning all 2^bits); 16 and 32 bits as 555 and 888 or by the
// masks of BI_BITFIELDS (also the alpha variant 6; alpha is dropped); 24
// bits; BI_RLE8 and BI_RLE4; bottom-up or top-down rows. The pixels start at
// the file header's pixel offset when that lies after the colour table and
// inside the file, else straight after the table.
struct BmpImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top first
};
constexpr uint32_t BMP_BI_RLE8 = 1;
constexpr uint32_t BMP_BI_RLE4 = 2;
constexpr uint32_t BMP_BI_ALPHABITFIELDS = 6;
// A decoded picture holds at most this many pixels (64 MiB of colours), so a
// small compressed file cannot claim gigabytes.
constexpr int64_t BMP_DECODED_PIXELS_MAX = int64_t{1} << 24;
// Decodes a whole BMP file (`data` starts at its "BM"). False on another
// form, a side of 0 or above BMP_SIDE_MAX, more than BMP_DECODED_PIXELS_MAX
// pixels, a colour index past the table, or
// uncompressed rows reaching past the end. A compressed stream is read as
// far as it goes; the pixels it leaves out (skipped by a delta, or after
// its end) are black.
bool DecodeBmpImage(const uint8_t* data, size_t size, BmpImage* out);

// The colour of a table entry as 0x00RRGGBB.
inline uint32_t BmpPaletteColor(const uint8_t* entry) {
  return GetLe24(entry);  // blue, green, red
}

// A whole BMP file: the file header (its size and pixel offset counted
// from what follows), `info` as given, the three masks when `masks` is not
// null, `palette_count` entries of `palette` (0x00RRGGBB) and the pixel
// bytes as they are.
std::vector<uint8_t> EncodeBmpFile(const BmpInfoHeader& info, const uint32_t* masks,
                                   const uint32_t* palette, uint32_t palette_count,
                                   const uint8_t* pixels, size_t pixel_bytes);
