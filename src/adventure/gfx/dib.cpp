#include "adventure/gfx/dib.h"

#include <algorithm>
#include <cstring>

#include "host/files.h"
#include "platform/display.h"
#include "platform/file_stream.h"

namespace {

uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutU16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

bool ReadExact(FileStream* s, void* buffer, uint32_t n) {
  return s->Read(buffer, n) == n;
}

// One 8-bit colour packed in the surface's layout, by the rule of the
// picture loads: pure black is the colour key, any other colour stays
// visible.
struct Packer {
  PixelFormatInfo f;
  uint16_t operator()(uint32_t r, uint32_t g, uint32_t b) const {
    if ((r | g | b) == 0) return 0;
    const uint32_t v = ((r >> f.loss[2]) << f.shift[2]) | ((g >> f.loss[1]) << f.shift[1]) |
                       ((b >> f.loss[0]) << f.shift[0]);
    return v ? static_cast<uint16_t>(v) : 1;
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
  uint8_t fh[BMP_FILE_HEADER_SIZE];
  uint8_t ih[BMP_INFO_HEADER_SIZE];
  if (!ReadExact(stream, fh, sizeof(fh)) || GetU16(fh) != BMP_FILE_TYPE) return 0;
  if (!ReadExact(stream, ih, sizeof(ih))) return 0;
  const uint32_t file_size = GetU32(fh + 2);
  const uint32_t off_bits = GetU32(fh + 10);

  BmpInfoHeader info;
  info.size = GetU32(ih);
  info.width = static_cast<int32_t>(GetU32(ih + 4));
  info.height = static_cast<int32_t>(GetU32(ih + 8));
  info.planes = GetU16(ih + 12);
  info.bit_count = GetU16(ih + 14);
  info.compression = GetU32(ih + 16);
  info.size_image = GetU32(ih + 20);
  info.x_pels_per_meter = static_cast<int32_t>(GetU32(ih + 24));
  info.y_pels_per_meter = static_cast<int32_t>(GetU32(ih + 28));
  info.clr_used = GetU32(ih + 32);
  info.clr_important = GetU32(ih + 36);

  // The palette and the pixels are read straight after a 40-byte header;
  // a longer header, masks, compression or top-down rows would be misread,
  // so they are refused.
  if (info.size != BMP_INFO_HEADER_SIZE || info.compression != 0) return 0;
  const int32_t bits = info.bit_count;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  if (info.width <= 0 || info.height <= 0 || info.width > BMP_SIDE_MAX ||
      info.height > BMP_SIDE_MAX) {
    return 0;
  }
  uint32_t palette_count = info.clr_used;
  if (bits < 16 && palette_count == 0) palette_count = BMP_PALETTE_MAX;
  if (palette_count > static_cast<uint32_t>(BMP_PALETTE_MAX)) return 0;
  info.clr_used = palette_count;

  for (uint32_t i = 0; i < palette_count; ++i) {
    uint8_t q[4];
    if (!ReadExact(stream, q, 4)) return 0;
    palette_[i] = (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[1]) << 8) | q[0];
  }

  uint32_t image_size = info.size_image;
  if (image_size == 0) {
    if (file_size < off_bits) return 0;
    image_size = file_size - off_bits;
  }
  const int32_t stride = RowStride(info.width, bits);
  const uint64_t needed = static_cast<uint64_t>(stride) * static_cast<uint64_t>(info.height);
  const int64_t left = static_cast<int64_t>(stream->Size()) - stream->Tell();
  if (image_size < needed || left < 0 || image_size > static_cast<uint64_t>(left)) return 0;
  info.size_image = image_size;

  pixels_.resize(image_size);
  if (!ReadExact(stream, pixels_.data(), image_size)) {
    Free();
    return 0;
  }
  info_ = info;
  palette_count_ = static_cast<int32_t>(palette_count);
  width_ = info.width;
  height_ = info.height;
  image_size_ = image_size;
  stride_ = stride;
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
  std::vector<uint8_t> out;
  const uint32_t palette_bytes = 4 * static_cast<uint32_t>(palette_count_);
  const uint32_t offset = palette_bytes + BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE;
  out.reserve(offset + image_size_);
  PutU16(&out, BMP_FILE_TYPE);
  PutU32(&out, image_size_ + offset);
  PutU16(&out, 0);
  PutU16(&out, 0);
  PutU32(&out, offset);
  PutU32(&out, info_.size);
  PutU32(&out, static_cast<uint32_t>(info_.width));
  PutU32(&out, static_cast<uint32_t>(info_.height));
  PutU16(&out, info_.planes);
  PutU16(&out, info_.bit_count);
  PutU32(&out, info_.compression);
  PutU32(&out, info_.size_image);
  PutU32(&out, static_cast<uint32_t>(info_.x_pels_per_meter));
  PutU32(&out, static_cast<uint32_t>(info_.y_pels_per_meter));
  PutU32(&out, info_.clr_used);
  PutU32(&out, info_.clr_important);
  for (int32_t i = 0; i < palette_count_; ++i) PutU32(&out, palette_[i] & 0xFFFFFF);
  out.insert(out.end(), pixels_.begin(), pixels_.end());
  return out;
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
        const uint32_t v = GetU16(row + 2 * sx);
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
