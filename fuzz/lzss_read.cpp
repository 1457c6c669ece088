// The LZSS stream readers on an arbitrary file: they fail cleanly or give
// exactly S bytes, never writing past the destination. Packing the input
// and reading it back gives the input.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/formats/lzss_stream.h"

namespace {

std::string TempPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_lzss_read_" + std::to_string(::getpid()) +
         ".bin";
}

bool Put(const std::string& path, const uint8_t* data, size_t size) {
  host::File* f = host::FileOpen(path, host::FILE_WRITE);
  if (!f) return false;
  bool ok = host::FileWrite(f, data, size) == size;
  host::FileClose(f);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = TempPath();
  if (!Put(path, data, size)) return 0;

  host::File* f = host::FileOpen(path, host::FILE_READ);
  std::vector<uint8_t> block;
  uint32_t s = 0;
  bool ok = LzssReadAlloc(f, &block, &s);
  host::FileClose(f);
  if ((ok && block.size() != s) || (!ok && !block.empty())) std::abort();

  // Into a buffer exactly as large as the input claims, capped.
  uint32_t capacity = s < (1u << 20) ? s : (1u << 20);
  std::vector<uint8_t> dst(capacity);
  f = host::FileOpen(path, host::FILE_READ);
  bool into = LzssReadInto(f, dst.data(), capacity, nullptr);
  host::FileClose(f);
  if (into && (!ok || (capacity && std::memcmp(dst.data(), block.data(), capacity) != 0)))
    std::abort();

  f = host::FileOpen(path, host::FILE_WRITE);
  bool written = LzssWrite(f, data, static_cast<uint32_t>(size));
  host::FileClose(f);
  if (!written) return 0;
  f = host::FileOpen(path, host::FILE_READ);
  ok = LzssReadAlloc(f, &block, &s);
  host::FileClose(f);
  if (!ok || s != size || (size && std::memcmp(block.data(), data, size) != 0)) std::abort();
  return 0;
}
