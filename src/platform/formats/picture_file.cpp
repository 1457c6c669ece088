/*
 * Loads .grp and BMP pictures into memory, writes .grp files, and draws both kinds onto 16-bit
 * surfaces. A picture is first read whole and checked against its declared size, then converted
 * pixel by pixel to the surface's 565 or 555 layout while the surface is locked. LoadImageSurface
 * chains these steps: it picks the reader by file name, creates a surface of the picture's size
 * and draws the picture at its origin. Pixel value 0 has a special role in the drawing code, which
 * moves most colours that would land on it to 1.
 */
#include "platform/formats/picture_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/files.h"
#include "platform/formats/bmp_file.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/lz_expand.h"
#include "platform/formats/lzss_stream.h"

namespace {

// Drops the low bits of each channel. For (255, 128, 0) the result is 0xFC00 in 565 and 0x7E00 in
// 555.
inline uint16_t FromRgb(uint32_t r, uint32_t g, uint32_t b, bool is565) {
  return is565 ? static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
               : static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// Keeps a colour that rounds down to 0 apart from pixels meant to be 0, at the cost of the lowest
// blue bit.
inline uint16_t Raise0(uint16_t v) {
  return v == 0 ? 1 : v;
}

// Case folding covers A to Z only; other bytes must match exactly.
bool EndsWith(const std::string& s, const char* tail, bool ignore_case) {
  const size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = s[s.size() - n + i], b = tail[i];
    if (ignore_case) {
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    }
    if (a != b) return false;
  }
  return true;
}

// Cuts an image's source rect to the image and then, placed at (x, y), to
// the surface. False when nothing is left.
bool ClipImageBlit(const SurfaceDesc& d, int32_t width, int32_t height, const Rect* src, int32_t* x,
                   int32_t* y, Rect* out) {
  return CutSourceRect(width, height, src, x, y, out) && ClipBlit(&d, nullptr, x, y, out, 0) != 0;
}

// The pitch counts bytes, so the offset is added to a byte pointer before the cast back to pixels.
inline uint16_t* DescRow(const SurfaceDesc& d, int32_t y) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) +
                                     static_cast<intptr_t>(y) * d.pitch);
}

// Pictures larger than this on a side are refused before anything is
// allocated.
constexpr uint32_t kMaxImageSide = SURFACE_SIDE_MAX;

// Two letters, the packing digit, a 16-bit depth and two 32-bit sides: 2 + 1 + 2 + 4 + 4.
constexpr size_t kGrpHeaderSize = 13;

// The bytes of a .grp data block for its depth and size.
uint64_t GrpDataSize(uint16_t bpp, uint64_t pixels) {
  switch (bpp) {
    case 8:
      return pixels + 768;
    case 15:
    case 16:
      return pixels * 2;
    case 24:
      return pixels * 3;
    default:
      return 0;
  }
}

}  // namespace

int32_t ReadGrp(const char* path, GrpImage* image) {
  if (!image) return 0;
  *image = GrpImage{};
  if (!path || !EndsWith(path, ".grp", true)) return 0;
  host::File* f = host::FileOpen(path, host::FILE_READ);
  if (!f) return 0;
  // Once the file is open, each failure leaves through here, so the handle is closed and the
  // caller gets an empty image.
  auto fail = [&]() {
    host::FileClose(f);
    *image = GrpImage{};
    return 0;
  };
  uint8_t h[kGrpHeaderSize];
  if (host::FileRead(f, h, sizeof(h)) != sizeof(h) || h[0] != 'G' || h[1] != 'R') return fail();
  // Any third byte other than '2' is read as unpacked data.
  const bool packed = h[2] == '2';
  const uint16_t bpp = GetLe16(h + 3);
  // Read as unsigned, so a negative stored side becomes a huge one and fails the limit below.
  const uint32_t w = GetLe32(h + 5), ht = GetLe32(h + 9);
  // The sizes come from the file: checked before anything is allocated.
  if (w == 0 || ht == 0 || w > kMaxImageSide || ht > kMaxImageSide) return fail();
  const uint64_t need = GrpDataSize(bpp, static_cast<uint64_t>(w) * ht);
  if (need == 0) return fail();
  const int64_t here = host::FileTell(f), total = host::FileSize(f);
  if (here < 0 || total < here) return fail();
  const uint64_t left = static_cast<uint64_t>(total - here);
  // The bound follows from a two-byte token giving at most 32 bytes. A block of 307,968 bytes thus
  // needs at least 19,248 left in the file.
  if (packed) {
    // The stream's unpacked size must be exactly the block's, and a stream
    // cannot expand more than 16-fold.
    uint8_t s[4];
    if (host::FileRead(f, s, 4) != 4 || GetLe32(s) != need || need > left * 16) return fail();
    // LzssReadInto reads the size field itself, so the file must go back to the start of the
    // stream.
    if (host::FileSeek(f, here, host::SEEK_FROM_START) != here) return fail();
  } else if (need > left) {
    return fail();
  }
  image->data.resize(static_cast<size_t>(need));
  if (packed) {
    uint32_t got = 0;
    if (!LzssReadInto(f, image->data.data(), static_cast<uint32_t>(need), &got) || got != need) {
      return fail();
    }
  } else if (host::FileRead(f, image->data.data(), need) != need) {
    return fail();
  }
  host::FileClose(f);
  image->bpp = bpp;
  image->width = static_cast<int32_t>(w);
  image->height = static_cast<int32_t>(ht);
  return 1;
}

int32_t WriteGrp(const char* path, const GrpImage* image, bool packed) {
  if (!path || !image || image->width <= 0 || image->height <= 0) return 0;
  const uint64_t need =
      GrpDataSize(image->bpp, static_cast<uint64_t>(image->width) * image->height);
  // ReadGrp expects exactly this many bytes for the depth and sides, so a shorter or longer block
  // is refused before the file is opened. The 32-bit limit comes from LzssWrite's size parameter.
  if (need == 0 || image->data.size() != need || need > UINT32_MAX) return 0;
  uint8_t h[kGrpHeaderSize] = {'G', 'R', static_cast<uint8_t>(packed ? '2' : '1')};
  PutLe16(h + 3, image->bpp);
  PutLe32(h + 5, static_cast<uint32_t>(image->width));
  PutLe32(h + 9, static_cast<uint32_t>(image->height));
  host::File* f = host::FileOpen(path, host::FILE_WRITE);
  if (!f) return 0;
  bool ok = host::FileWrite(f, h, sizeof(h)) == sizeof(h);
  if (ok && packed) {
    ok = LzssWrite(f, image->data.data(), static_cast<uint32_t>(need));
  } else if (ok) {
    ok = host::FileWrite(f, image->data.data(), need) == need;
  }
  host::FileClose(f);
  return ok ? 1 : 0;
}

void FreeGrpImage(GrpImage* image) {
  if (image) *image = GrpImage{};
}

int32_t LoadBmpLz(const char* path, std::vector<uint8_t>* block) {
  if (!block) return 0;
  block->clear();
  if (!path) return 0;
  std::vector<uint8_t> file;
  if (!ReadLzExpandedFile(MakePath("%s", path), &file)) return 0;
  // bfSize bounds the block; a file shorter than it keeps what it has, and
  // the parse then checks that the bitmap fits. The type is not looked at.
  BmpFileHeader header;
  // Without the lower bound on header.size, the end computed below could lie before the start of
  // the copied range.
  if (!ReadBmpFileHeader(file.data(), file.size(), &header) || header.size < BMP_FILE_HEADER_SIZE) {
    return 0;
  }
  const size_t end = std::min<size_t>(header.size, file.size());
  block->assign(file.begin() + BMP_FILE_HEADER_SIZE,
                file.begin() + static_cast<std::ptrdiff_t>(end));
  // The view is dropped; parsing here only makes sure that a block handed back with 1 can be
  // parsed again by whoever draws it.
  BmpView v;
  if (!ParseBmpBlock(block->data(), block->size(), &v)) {
    block->clear();
    return 0;
  }
  return 1;
}

int32_t DrawGrpToSurface(DisplaySurface* surface, int32_t x, int32_t y, const GrpImage* image,
                         const Rect* src) {
  if (!surface || !image || image->width <= 0 || image->height <= 0) return SURFACE_ERR_INVALID;
  const uint64_t pixels = static_cast<uint64_t>(image->width) * image->height;
  // The pixel loop indexes data without further checks, so the block must cover the whole image
  // even when only a part is drawn.
  if (GrpDataSize(image->bpp, pixels) == 0 ||
      image->data.size() < GrpDataSize(image->bpp, pixels)) {
    return SURFACE_ERR_INVALID;
  }
  SurfaceDesc d;
  if (LockSurface(surface, &d) != SURFACE_OK) return SURFACE_ERR_INVALID;
  Rect r;
  // Clipping may leave nothing to draw; the surface still has to be unlocked, so that case falls
  // through to the end.
  if (ClipImageBlit(d, image->width, image->height, src, &x, &y, &r)) {
    const bool is565 = DescIs565(d);
    const uint8_t* data = image->data.data();
    const uint8_t* pal = image->palette();
    for (int32_t row = r.top; row < r.bottom; ++row) {
      uint16_t* out = DescRow(d, y + row - r.top) + x;
      // Rows are stored top first with no padding, so one pixel index serves every depth.
      const size_t base = static_cast<size_t>(row) * image->width;
      for (int32_t col = r.left; col < r.right; ++col, ++out) {
        const size_t i = base + col;
        uint16_t v;
        switch (image->bpp) {
          case 8: {
            const uint8_t index = data[i];
            // Index 255 gives 0 whatever its palette entry holds; other indices never give 0.
            if (index == 255) {
              v = 0;
            } else {
              const uint8_t* c = pal + index * 3;
              v = Raise0(FromRgb(c[0], c[1], c[2], is565));
            }
            break;
          }
          case 15: {
            const uint16_t p = GetLe16(data + i * 2) & 0x7FFF;
            // Moves red and green up one bit and leaves the lowest green bit clear: 0x7FFF becomes
            // 0xFFDF.
            const uint16_t c = is565 ? static_cast<uint16_t>(((p >> 5) << 6) | (p & 0x1F)) : p;
            // The zero test uses the unmasked value, so 0x8000 draws as 1 while 0x0000 stays 0.
            v = GetLe16(data + i * 2) == 0 ? 0 : Raise0(c);
            break;
          }
          case 16: {
            const uint16_t p = GetLe16(data + i * 2);
            // Going to 555 loses the lowest green bit. A pixel of 0x0020 would become 0 and is
            // raised to 1.
            const uint16_t c = is565 ? p : static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F));
            v = p == 0 ? 0 : Raise0(c);
            break;
          }
          default: {  // 24
            const uint8_t* c = data + i * 3;
            // Tested before conversion: bytes 3, 3, 3 also shift down to 0 but are drawn as 1.
            const bool zero = c[0] == 0 && c[1] == 0 && c[2] == 0;
            v = zero ? 0 : Raise0(FromRgb(c[2], c[1], c[0], is565));
            break;
          }
        }
        *out = v;
      }
    }
  }
  return UnlockSurface(surface);
}

int32_t DrawBmpToSurface(DisplaySurface* surface, int32_t x, int32_t y,
                         const std::vector<uint8_t>* block, const Rect* src) {
  // The view refers to the block's bytes, so the block must stay unchanged while drawing.
  BmpView v;
  if (!surface || !block || !ParseBmpBlock(block->data(), block->size(), &v)) {
    return SURFACE_ERR_INVALID;
  }
  SurfaceDesc d;
  if (LockSurface(surface, &d) != SURFACE_OK) return SURFACE_ERR_INVALID;
  Rect r;
  const uint16_t bpp = v.info.bit_count;
  // Other depths draw nothing, and the result is then that of the unlock.
  if ((bpp == 8 || bpp == 16 || bpp == 24) &&
      ClipImageBlit(d, v.width, v.height, src, &x, &y, &r)) {
    const bool is565 = DescIs565(d);
    for (int32_t row = r.top; row < r.bottom; ++row) {
      // Bottom-up bitmaps store the last row first: with a height of 100, picture row 0 is file
      // row 99.
      const int32_t file_row = v.top_down ? row : v.height - 1 - row;
      const uint8_t* in = v.pixels + static_cast<size_t>(file_row) * v.row_bytes;
      uint16_t* out = DescRow(d, y + row - r.top) + x;
      for (int32_t col = r.left; col < r.right; ++col, ++out) {
        if (bpp == 8) {
          const uint8_t index = in[col];
          if (index == 255) {
            *out = 0;
          } else if (index >= v.palette_count) {
            *out = 1;  // an index past the colour table draws as black
          } else {
            const uint8_t* q = v.palette + index * 4;  // B, G, R, reserved
            *out = Raise0(FromRgb(q[2], q[1], q[0], is565));
          }
        } else if (bpp == 16) {
          // Taken as 555 with the top bit ignored. Here and at 24 bits a black pixel stays 0,
          // unlike in the 8-bit case.
          const uint16_t p = GetLe16(in + col * 2) & 0x7FFF;
          *out = is565 ? static_cast<uint16_t>(((p >> 5) << 6) | (p & 0x1F)) : p;
        } else {
          const uint8_t* c = in + col * 3;
          *out = FromRgb(c[2], c[1], c[0], is565);
        }
      }
    }
  }
  return UnlockSurface(surface);
}

DisplaySurface* LoadImageSurface(const char* path, int32_t palette_start, int32_t palette_count,
                                 int32_t video_memory, int32_t out[2]) {
  (void)palette_start;
  (void)palette_count;
  if (!path) return nullptr;
  const uint32_t caps = video_memory ? SURFACE_CAPS_OFFSCREEN : SURFACE_CAPS_SYSTEM;
  // The ".bmp" test is case-sensitive; anything else goes the .grp way,
  // whose own test refuses a ".BMP".
  if (!EndsWith(path, ".bmp", false)) {
    GrpImage image;
    if (!ReadGrp(path, &image)) return nullptr;
    // Filled before the surface is created, so the caller has the picture's size even when
    // creation fails and null is returned.
    if (out) {
      out[0] = image.width;
      out[1] = image.height;
    }
    DisplaySurface* s = CreateSurface(image.width, image.height, caps);
    if (s) DrawGrpToSurface(s, 0, 0, &image, nullptr);
    FreeGrpImage(&image);
    return s;
  }
  std::vector<uint8_t> block;
  if (!LoadBmpLz(path, &block)) return nullptr;
  BmpView v;
  // The result needs no test because LoadBmpLz has already parsed this same block successfully.
  ParseBmpBlock(block.data(), block.size(), &v);
  if (out) {
    out[0] = v.width;
    out[1] = v.height;
  }
  DisplaySurface* s = CreateSurface(v.width, v.height, caps);
  if (s) DrawBmpToSurface(s, 0, 0, &block, nullptr);
  return s;
}
