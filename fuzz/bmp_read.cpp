// Arbitrary bytes as a BMP through the one reader and both of its users:
// the parsed bitmap must lie inside the bytes; the picture load (as a file,
// plain or LZ-expansion packed) makes a surface or fails cleanly; the
// adventure's Dib draws what it accepts into a small surface (partly off its
// edges) and writes it back to a file it reads again unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "adventure/gfx/dib.h"
#include "host/files.h"
#include "platform/formats/bmp_file.h"
#include "platform/formats/file_stream.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"

namespace {

void CheckParse(const uint8_t* data, size_t size) {
  BmpFileHeader fh;
  BmpView v;
  if (!ReadBmpFileHeader(data, size, &fh) ||
      !ParseBmpBlock(data + BMP_FILE_HEADER_SIZE, size - BMP_FILE_HEADER_SIZE, &v)) {
    return;
  }
  const uint8_t* end = data + size;
  if (v.pixels + v.pixel_bytes != end || v.pixel_bytes < v.row_bytes * v.height ||
      v.palette + 4 * static_cast<size_t>(v.palette_count) > v.pixels) {
    std::abort();
  }
}

void LoadAsPicture(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_bmp_" + std::to_string(getpid()) + ".bmp";
  if (!host::WriteFileAtomic(path, data, size)) return;
  int32_t out[2];
  DisplaySurface* s = LoadImageSurface(path.c_str(), 0, 0, 0, out);
  if (s) ReleaseSurface(s);
}

void ReadAsDib(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  FileStream s;
  if (!s.OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()))) return;
  Dib dib;
  if (!dib.ReadBmp(&s)) return;
  static DisplaySurface* target = CreateSurface(24, 16, SURFACE_CAPS_SYSTEM);
  dib.Draw(target, -3, 5);
  std::vector<uint8_t> again = dib.EncodeBmp();
  FileStream t;
  Dib back;
  if (!t.OpenMemory(again.data(), static_cast<uint32_t>(again.size())) || !back.ReadBmp(&t) ||
      back.EncodeBmp() != again) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckParse(data, size);
  LoadAsPicture(data, size);
  ReadAsDib(data, size);
  return 0;
}
