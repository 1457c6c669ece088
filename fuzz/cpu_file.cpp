// Reads arbitrary bytes as an enemy AI file. What is accepted writes back
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/cpu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CpuData cpu;
  if (!DecodeCpuFile(data, size, &cpu)) return 0;
  if (EncodeCpuFile(cpu) != std::vector<uint8_t>(data, data + size)) std::abort();
  return 0;
}
