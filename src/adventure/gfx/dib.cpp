#include "adventure/gfx/dib.h"

#include <algorithm>
#include <cstring>

#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/file_stream.h"
#include "platform/raster/display.h"

namespace {

// One 8-bit colour packed in the surface's layout by dropping the low bits,
// as the system's bitmap conversion does: a colour that packs to 0 (black
// and the near-blacks) is the colour key.
struct Packer {
  PixelFormatInfo f;
  uint16_t operator()(uint32_t r, uint32_t g, uint32_t b) const {
    return static_cast<uint16_t>(((r >> f.loss[2]) << f.shift[2]) |
                                 ((g >> f.loss[1]) << f.shift[1]) |
                                 ((b >> f.loss[0]) << f.shift[0]));
  }
};

}  // namespace

Dib::Dib() = default;

Dib::~Dib() {
  Free();
}

void Dib::Free() {
  info_ = BmpInfoHeader{};
  std::memset(palette_, 0, sizeof(palette_));
  pixels_.clear();
  pixels_.shrink_to_fit();
  palette_count_ = 0;
  width_ = height_ = 0;
  image_size_ = 0;
  stride_ = 0;
}

int32_t Dib::RowStride(int32_t width, int32_t bits) {
  const int64_t bytes = static_cast<int64_t>(bits) * width / 8;
  return static_cast<int32_t>((bytes + 3) / 4 * 4);
}

int32_t Dib::Load(ArchiveFileSystem* fs, std::string_view name) {
  Free();
  FileStream stream;
  if (!fs || !stream.OpenMember(fs, name)) return 0;
  return ReadBmp(&stream);
}

int32_t Dib::ReadBmp(FileStream* stream) {
  Free();
  if (!stream) return 0;
  // The reader works on bytes in memory: the rest of the stream, which is
  // also the most any size in the headers can be.
  const int64_t start = stream->Tell();
  const int64_t left = static_cast<int64_t>(stream->Size()) - start;
  // The smallest header is the 12-byte core one.
  if (start < 0 || left < BMP_FILE_HEADER_SIZE + 12 || left > UINT32_MAX) {
    return 0;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(left));
  if (stream->Read(bytes.data(), static_cast<uint32_t>(left)) != left) return 0;
  BmpFileHeader fh;
  BmpView v;
  if (!ReadBmpFileHeader(bytes.data(), bytes.size(), &fh) || fh.type != BMP_FILE_TYPE) return 0;
  // The form a Dib holds as it is: a plain 40-byte header, no masks or
  // compression, bottom-up rows of 8 bits or more. Any other form a paint
  // program writes is decoded to 32-bit colours.
  const bool plain =
      ParseBmpBlock(bytes.data() + BMP_FILE_HEADER_SIZE, bytes.size() - BMP_FILE_HEADER_SIZE, &v) &&
      v.info.size == BMP_INFO_HEADER_SIZE && v.info.compression == BMP_BI_RGB && !v.top_down &&
      (v.info.bit_count == 8 || v.info.bit_count == 16 || v.info.bit_count == 24 ||
       v.info.bit_count == 32) &&
      v.palette_count <= static_cast<uint32_t>(BMP_PALETTE_MAX);
  if (!plain) return ReadDecoded(bytes, stream, start);
  BmpInfoHeader info = v.info;
  const uint32_t palette_count = v.palette_count;
  uint32_t image_size = info.size_image;
  if (image_size == 0) {
    if (fh.size < fh.off_bits) return 0;
    image_size = fh.size - fh.off_bits;
  }
  const uint64_t needed = static_cast<uint64_t>(v.row_bytes) * static_cast<uint64_t>(v.height);
  if (image_size < needed || image_size > v.pixel_bytes) return 0;
  info.clr_used = palette_count;
  info.size_image = image_size;

  for (uint32_t i = 0; i < palette_count; ++i) palette_[i] = BmpPaletteColor(v.palette + 4 * i);
  const size_t pixel_at = static_cast<size_t>(v.pixels - bytes.data());
  // The stream is left after the pixels, as a reader in order would leave it.
  const int64_t after = start + static_cast<int64_t>(pixel_at) + image_size;
  if (after <= INT32_MAX) stream->Seek(static_cast<int32_t>(after), SEEK_FROM_START);
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(pixel_at));
  bytes.resize(image_size);
  pixels_ = std::move(bytes);
  info_ = info;
  palette_count_ = static_cast<int32_t>(palette_count);
  width_ = info.width;
  height_ = info.height;
  image_size_ = image_size;
  stride_ = static_cast<int32_t>(v.row_bytes);
  return 1;
}

int32_t Dib::ReadDecoded(const std::vector<uint8_t>& bytes, FileStream* stream, int64_t start) {
  BmpImage image;
  if (!DecodeBmpImage(bytes.data(), bytes.size(), &image)) return 0;
  if (!Create(image.width, image.height, 32)) return 0;
  for (int32_t y = 0; y < height_; ++y) {
    uint8_t* row = Row(y);
    const uint32_t* from = image.pixels.data() + static_cast<size_t>(y) * width_;
    for (int32_t x = 0; x < width_; ++x) PutLe32(row + 4 * x, from[x]);
  }
  // A decoded file is read whole.
  const int64_t after = start + static_cast<int64_t>(bytes.size());
  if (after <= INT32_MAX) stream->Seek(static_cast<int32_t>(after), SEEK_FROM_START);
  return 1;
}

int32_t Dib::Create(int32_t width, int32_t height, int32_t bits) {
  Free();
  if (width <= 0 || height <= 0 || width > BMP_SIDE_MAX || height > BMP_SIDE_MAX ||
      (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    return 0;
  }
  info_.size = BMP_INFO_HEADER_SIZE;
  info_.width = width;
  info_.height = height;
  info_.planes = 1;
  info_.bit_count = static_cast<uint16_t>(bits);
  info_.compression = 0;
  // Rounded as the game sizes it: whole groups of four pixels a row, which
  // is at least the padded row.
  image_size_ = static_cast<uint32_t>((width + 3) / 4) * static_cast<uint32_t>(bits / 8) *
                static_cast<uint32_t>(height) * 4;
  info_.size_image = image_size_;
  width_ = width;
  height_ = height;
  stride_ = RowStride(width, bits);
  pixels_.assign(image_size_, 0);
  return 1;
}

void Dib::SetPaletteCount(int32_t count) {
  palette_count_ = std::clamp(count, 0, BMP_PALETTE_MAX);
  info_.clr_used = static_cast<uint32_t>(palette_count_);
}

std::vector<uint8_t> Dib::EncodeBmp() const {
  return EncodeBmpFile(info_, nullptr, palette_, static_cast<uint32_t>(palette_count_),
                       pixels_.data(), pixels_.size());
}

int32_t Dib::SaveBmp(const std::string& path) const {
  if (width_ <= 0 || height_ <= 0) return 0;
  const std::vector<uint8_t> bytes = EncodeBmp();
  return host::WriteFileAtomic(path, bytes.data(), bytes.size()) ? 1 : 0;
}

uint8_t* Dib::Row(int32_t row) {
  if (row < 0 || row >= height_) return nullptr;
  return pixels_.data() + static_cast<size_t>(height_ - 1 - row) * static_cast<size_t>(stride_);
}

const uint8_t* Dib::Row(int32_t row) const {
  return const_cast<Dib*>(this)->Row(row);
}

int32_t Dib::Draw(DisplaySurface* target, int32_t x, int32_t y) const {
  if (!target || width_ <= 0 || height_ <= 0) return 0;
  Packer pack;
  if (!ReadPixelFormat(target, &pack.f)) return 0;
  SurfaceDesc d;
  if (LockSurface(target, &d) != SURFACE_OK) return 0;
  const int32_t x0 = std::max(x, 0);
  const int32_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + width_, d.width);
  const int32_t y0 = std::max(y, 0);
  const int32_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + height_, d.height);
  const int32_t bits = info_.bit_count;
  for (int32_t ty = y0; ty < y1; ++ty) {
    const uint8_t* row = Row(ty - y);
    auto* out = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) +
                                            static_cast<size_t>(ty) * d.pitch);
    for (int32_t tx = x0; tx < x1; ++tx) {
      const int32_t sx = tx - x;
      uint32_t r, g, b;
      if (bits == 8) {
        const uint32_t c = palette_[row[sx]];
        r = (c >> 16) & 0xFF;
        g = (c >> 8) & 0xFF;
        b = c & 0xFF;
      } else if (bits == 16) {
        const uint32_t v = GetLe16(row + 2 * sx);
        r = ((v >> 10) & 31) << 3;
        g = ((v >> 5) & 31) << 3;
        b = (v & 31) << 3;
      } else {
        const uint8_t* p = row + sx * (bits / 8);
        b = p[0];
        g = p[1];
        r = p[2];
      }
      out[tx] = pack(r, g, b);
    }
  }
  UnlockSurface(target);
  return y1 > y0 && x1 > x0 ? y1 - y0 : 0;
}
