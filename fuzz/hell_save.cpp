// Reads arbitrary bytes as the challenge progress file. What is accepted
// writes back to its first 48 bytes, and once brought into range holds only
// known stage statuses and gauges of 0-100.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "battle_modes/hell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HellSaveRecord save = {};
  if (!Hell_Save_Decode(data, size, &save)) {
    if (size >= HELL_SAVE_SIZE) std::abort();
    return 0;
  }
  uint8_t again[HELL_SAVE_SIZE];
  Hell_Save_Encode(save, again);
  if (std::memcmp(again, data, HELL_SAVE_SIZE) != 0) std::abort();
  Hell_Save_Sanitize(&save);
  for (uint8_t status : save.stage_status) {
    if (status > HELL_STAGE_JUST_CLEARED) std::abort();
  }
  for (int8_t gauge : save.gauges) {
    if (gauge < 0 || gauge > 100) std::abort();
  }
  return 0;
}
