// Reads arbitrary bytes as an enemy AI file. What is accepted with each
// count's two copies alike writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/cpu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CpuData cpu;
  int32_t stale = 0;
  if (!DecodeCpuFile(data, size, &cpu, &stale) || stale != 0) return 0;
  if (EncodeCpuFile(cpu) != std::vector<uint8_t>(data, data + size)) std::abort();
  return 0;
}
