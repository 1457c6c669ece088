// Reads arbitrary bytes as "Save\Config.dat"; a file that is accepted writes
// back to a file that reads to the same settings (not always to the same
// bytes: a file whose packing differs from the writer's, in its padding bits
// or a byte after its codes, still reads).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "adventure/records/system_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto block = std::make_unique<SystemData>();
  if (!DecodeConfigFile(data, size, block.get())) return 0;
  const std::vector<uint8_t> again = EncodeConfigFile(*block);
  auto back = std::make_unique<SystemData>();
  if (!DecodeConfigFile(again.data(), again.size(), back.get()) ||
      EncodeConfigFile(*back) != again) {
    std::abort();
  }
  ClampSystemData(block.get());
  return 0;
}
