// Reads arbitrary bytes as a technique file (the bullet table's form too).
// What is accepted writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/waza.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<WazaRecord> records;
  if (!DecodeWazaFile(data, size, &records)) return 0;
  if (EncodeWazaFile(records) != std::vector<uint8_t>(data, data + size)) std::abort();
  return 0;
}
