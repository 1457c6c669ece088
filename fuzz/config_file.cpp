// Reads arbitrary bytes as "Save\Config.dat"; a file that is accepted must
// write back to exactly the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "adventure/records/system_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto block = std::make_unique<SystemData>();
  if (!DecodeConfigFile(data, size, block.get())) return 0;
  std::vector<uint8_t> again = EncodeConfigFile(*block);
  // The tag (first int32) is not checked on reading; the rest must match.
  if (again.size() != size || std::vector<uint8_t>(again.begin() + 4, again.end()) !=
                                  std::vector<uint8_t>(data + 4, data + size)) {
    std::abort();
  }
  ClampSystemData(block.get());
  return 0;
}
