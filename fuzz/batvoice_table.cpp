// Reads arbitrary bytes as a battle voice table. What is accepted writes
// back to the same bytes, and each record gives a name of at most 31 bytes
// that is either plain or refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/bat_voice.h"
#include "platform/shell/path_sjis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BatVoiceTable table;
  if (!DecodeBatVoiceTable(data, size, &table)) return 0;
  if (EncodeBatVoiceTable(table) != std::vector<uint8_t>(data, data + size)) std::abort();
  for (int32_t n = 0; n < BATVOICE_RECORDS; ++n) {
    const std::string name = BatVoice_Record_Name(table, n);
    if (name.size() > 31) std::abort();
    if (IsPlainFileName(name) && name.find_first_of("/:") != std::string::npos) std::abort();
  }
  return 0;
}
