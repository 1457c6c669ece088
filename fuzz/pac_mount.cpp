// A PAC file made of the input: mounting fails cleanly or gives entries
// that read in full or fail, through the file system and through streams.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/formats/archive.h"
#include "platform/formats/file_stream.h"

namespace {

std::string TempPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_pac_mount_" + std::to_string(::getpid()) +
         ".pac";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = TempPath();
  host::File* f = host::FileOpen(path, host::FILE_WRITE);
  if (!f) return 0;
  bool written = host::FileWrite(f, data, size) == size;
  host::FileClose(f);
  if (!written) return 0;

  ArchiveFileSystem fs;
  if (!fs.MountPac(path)) {
    if (fs.EntryCount() != 0) std::abort();
    return 0;
  }
  std::vector<const ArchiveEntry*> entries;
  for (const ArchiveEntry* e = fs.FirstEntry(); e; e = fs.NextEntry()) entries.push_back(e);
  // A one-leaf Huffman member may claim any size from two bytes; keep the
  // fuzzer's memory bounded.
  constexpr uint32_t kLimit = 1u << 20;
  for (const ArchiveEntry* e : entries) {
    if (e->unpacked_size > kLimit) continue;
    std::vector<uint8_t> out(e->unpacked_size);
    fs.ReadEntry(e, out.data(), e->unpacked_size);
    if (e->unpacked_size > 0 && fs.ReadEntry(e, out.data(), e->unpacked_size - 1)) std::abort();

    FileStream s;
    // Only the entry the name finds, which is within the limit.
    if (fs.Find(e->name) == e && s.OpenMember(&fs, e->name)) {
      uint8_t buf[256];
      uint64_t total = 0;
      while (uint32_t got = s.Read(buf, sizeof buf)) total += got;
      if (total != s.Size()) std::abort();
      s.Seek(-7, SEEK_FROM_START);
      if (s.Read(buf, sizeof buf) != 0) std::abort();
      s.Seek(3, SEEK_FROM_END);
      if (s.Read(buf, sizeof buf) != 0) std::abort();
    }
    StoredRange range;
    if (fs.GetStoredRange(e->name, &range) && range.offset + range.size > size) std::abort();
  }
  return 0;
}
