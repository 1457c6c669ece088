// Reads arbitrary bytes as a BMP through the game's DIB reader, draws what
// it accepts into a small surface (partly off its edges) and checks that it
// writes back to a file the reader takes again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "adventure/gfx/dib.h"
#include "platform/display.h"
#include "platform/file_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  FileStream s;
  if (!s.OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()))) return 0;
  Dib dib;
  if (!dib.ReadBmp(&s)) return 0;
  static DisplaySurface* target = CreateSurface(24, 16, SURFACE_CAPS_SYSTEM);
  dib.Draw(target, -3, 5);
  std::vector<uint8_t> again = dib.EncodeBmp();
  FileStream t;
  Dib back;
  if (!t.OpenMemory(again.data(), static_cast<uint32_t>(again.size())) || !back.ReadBmp(&t) ||
      back.EncodeBmp() != again) {
    std::abort();
  }
  return 0;
}
