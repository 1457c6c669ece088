// A device-independent bitmap: the one BMP reader and writer of the game,
// its tools and its tests, and the conversion of a bitmap into a 16-bit
// surface.
//
// BMP file, little-endian: a 14-byte file header ("BM", u32 file size, two
// u16 reserved, u32 pixel offset), a 40-byte info header, the palette
// (4 bytes an entry: blue, green, red, 0), then the pixel rows bottom-up,
// each padded to a multiple of 4 bytes. The reader takes the palette and the
// pixels straight after the info header, as the game's files are laid out;
// the pixel offset is not used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ArchiveFileSystem;
class FileStream;
struct DisplaySurface;

constexpr uint16_t BMP_FILE_TYPE = 0x4D42;  // "BM"
constexpr uint32_t BMP_FILE_HEADER_SIZE = 14;
constexpr uint32_t BMP_INFO_HEADER_SIZE = 40;
constexpr int32_t BMP_PALETTE_MAX = 256;
// Larger pictures are refused; no picture of the game comes near.
constexpr int32_t BMP_SIDE_MAX = 16384;

struct BmpInfoHeader {
  uint32_t size;
  int32_t width;
  int32_t height;  // positive: rows stored bottom-up
  uint16_t planes;
  uint16_t bit_count;
  uint32_t compression;  // 0 = uncompressed RGB, the only one read
  uint32_t size_image;
  int32_t x_pels_per_meter;
  int32_t y_pels_per_meter;
  uint32_t clr_used;
  uint32_t clr_important;
};
static_assert(sizeof(BmpInfoHeader) == BMP_INFO_HEADER_SIZE);

class Dib {
 public:
  Dib();
  virtual ~Dib();
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  // Reads a BMP member of `fs`. 1/0.
  int32_t Load(ArchiveFileSystem* fs, std::string_view name);
  // Reads a BMP from the stream's position. Uncompressed 8, 16, 24 and
  // 32-bit bottom-up pictures are read; anything else, a palette of more
  // than 256 entries, or pixels shorter than the rows or longer than the
  // stream gives 0 and an empty Dib.
  int32_t ReadBmp(FileStream* stream);
  // A blank bottom-up picture with zeroed pixels. 1.
  int32_t Create(int32_t width, int32_t height, int32_t bits);
  // Writes the picture as a BMP file (a game path, written whole through a
  // temporary file). 1/0.
  int32_t SaveBmp(const std::string& path) const;
  // The BMP file bytes SaveBmp writes.
  std::vector<uint8_t> EncodeBmp() const;
  // Converts the picture 1:1 into the surface's 16-bit layout with its top
  // left at (x, y), cut to the surface. Pure black becomes 0 (transparent
  // under colour key 0); any other colour that would pack to 0 becomes 1, so
  // a very dark pixel stays visible. Returns the rows drawn (0 when nothing).
  int32_t Draw(DisplaySurface* target, int32_t x, int32_t y) const;
  void Free();

  const BmpInfoHeader& Info() const { return info_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t BitCount() const { return info_.bit_count; }
  int32_t Stride() const { return stride_; }
  uint32_t ImageSize() const { return image_size_; }
  int32_t PaletteCount() const { return palette_count_; }
  // Entries as 0x00RRGGBB (the file's blue, green, red, reserved order).
  uint32_t* Palette() { return palette_; }
  const uint32_t* Palette() const { return palette_; }
  uint8_t* Pixels() { return pixels_.data(); }
  const uint8_t* Pixels() const { return pixels_.data(); }
  // The bytes of picture row `row` counted from the top; null outside.
  uint8_t* Row(int32_t row);
  const uint8_t* Row(int32_t row) const;
  // Sets the palette count of a picture made with Create (0..256).
  void SetPaletteCount(int32_t count);

  // ((bits x width / 8) + 3) / 4 x 4.
  static int32_t RowStride(int32_t width, int32_t bits);

 private:
  BmpInfoHeader info_{};
  uint32_t palette_[BMP_PALETTE_MAX] = {};
  std::vector<uint8_t> pixels_;
  int32_t palette_count_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t image_size_ = 0;
  int32_t stride_ = 0;
};
