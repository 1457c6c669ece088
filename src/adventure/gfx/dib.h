// A device-independent bitmap: the picture the adventure side keeps in
// memory (read and written through the BMP reader and writer of
// platform/bmp_file.h), and its conversion into a 16-bit surface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formats/bmp_file.h"

class ArchiveFileSystem;
class FileStream;
struct DisplaySurface;

class Dib {
 public:
  Dib();
  virtual ~Dib();
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  // Reads a BMP member of `fs`. 1/0.
  int32_t Load(ArchiveFileSystem* fs, std::string_view name);
  // Reads a BMP from the stream's position. An uncompressed bottom-up
  // picture of 8, 16 (555), 24 or 32 bits with a 40-byte info header is
  // kept as it is stored; the image size is the header's, or the file size
  // less the pixel offset when that is 0, and pixels shorter than the rows
  // or longer than the stream give 0. Every other form DecodeBmpImage reads
  // (platform/bmp_file.h: 1 and 4 bits, RLE, masks, top-down rows, other
  // header sizes) becomes a 32-bit bottom-up picture of its colours.
  // Anything else gives 0 and an empty Dib.
  int32_t ReadBmp(FileStream* stream);
  // A blank bottom-up picture with zeroed pixels. 1.
  int32_t Create(int32_t width, int32_t height, int32_t bits);
  // Writes the picture as a BMP file (a game path, written whole through a
  // temporary file). 1/0.
  int32_t SaveBmp(const std::string& path) const;
  // The BMP file bytes SaveBmp writes.
  std::vector<uint8_t> EncodeBmp() const;
  // Converts the picture 1:1 into the surface's 16-bit layout with its top
  // left at (x, y), cut to the surface, dropping each channel's low bits:
  // black and every colour too dark to pack above 0 become 0, transparent
  // under colour key 0. Returns the rows drawn (0 when nothing).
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
  int32_t ReadDecoded(const std::vector<uint8_t>& bytes, FileStream* stream, int64_t start);

  BmpInfoHeader info_{};
  uint32_t palette_[BMP_PALETTE_MAX] = {};
  std::vector<uint8_t> pixels_;
  int32_t palette_count_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t image_size_ = 0;
  int32_t stride_ = 0;
};
