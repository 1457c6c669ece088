// Reads arbitrary bytes as an .ani layout; what the reader accepts must
// write back to the same contents.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "adventure/gfx/ani_set.h"
#include "platform/formats/file_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  FileStream s;
  if (!s.OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()))) return 0;
  AniFile file;
  if (!ReadAniFile(&s, &file)) return 0;
  std::vector<uint8_t> again = EncodeAniFile(file);
  FileStream t;
  AniFile back;
  if (!t.OpenMemory(again.data(), static_cast<uint32_t>(again.size())) || !ReadAniFile(&t, &back) ||
      EncodeAniFile(back) != again) {
    std::abort();
  }
  return 0;
}
