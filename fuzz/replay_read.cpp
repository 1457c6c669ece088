// The replay reader on an arbitrary file: it refuses it or gives a record
// whose words fit its block and whose techniques index the progress
// records, and writing that record gives back the contents it was read
// from up to the end of the words.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/replay.h"
#include "host/files.h"

namespace {

std::string TempPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_replay_read_" +
         std::to_string(::getpid()) + ".dat";
}

void Check(const ReplayData& d, const std::vector<uint8_t>& contents) {
  if (d.capacity != d.word_count || d.words.size() != d.word_count || d.wave_reached < 0) {
    std::abort();
  }
  for (int16_t t : d.techniques) {
    if (t < 0 || t >= WAZA_PROGRESS_RECORDS) std::abort();
  }
  const std::vector<uint8_t> again = ReplayEncode(d);
  const size_t words_end = again.size() - 2;
  if (contents.size() < words_end || std::memcmp(again.data(), contents.data(), words_end) != 0) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = TempPath();
  auto d = std::make_unique<ReplayData>();
  // The bytes as unpacked contents.
  if (ReplayDecode(data, size, d.get())) Check(*d, std::vector<uint8_t>(data, data + size));

  // The bytes as a file.
  if (!host::WriteFileAtomic(path, data, size)) return 0;
  std::vector<uint8_t> contents;
  d = std::make_unique<ReplayData>();
  if (ReplayReadFile(path, d.get(), &contents)) Check(*d, contents);
  return 0;
}
