// Reads arbitrary bytes as a save slot file. What is accepted has every id
// of its record in range or none and every text terminated, and writes back
// to a file that reads to the same blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "adventure/records/save_slot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SaveSlotBlocks blocks;
  if (!DecodeSaveSlotFile(data, size, SLOT_PART_ALL, &blocks)) {
    // A part of a file that failed as a whole may still be read alone, but
    // never out of bounds.
    SaveSlotBlocks part;
    DecodeSaveSlotFile(data, size, SLOT_PART_RECORD, &part);
    return 0;
  }
  const GameContextRecord& r = blocks.record;
  if (r.visual < -1 || r.visual >= 927 || r.bgm < -1 || r.bgm >= 30 || r.label < -1 ||
      r.label >= 576 || r.wait_window < -1 || r.wait_window >= 16) {
    std::abort();
  }
  for (const SavedWindow& w : r.windows) {
    if (w.speaker < 0 || w.speaker >= CONTEXT_SPEAKERS || !std::memchr(w.text, 0, sizeof w.text)) {
      std::abort();
    }
  }
  std::vector<uint8_t> again = EncodeSaveSlotFile(blocks);
  SaveSlotBlocks back;
  if (!DecodeSaveSlotFile(again.data(), again.size(), SLOT_PART_ALL, &back) ||
      EncodeSaveSlotFile(back) != again) {
    std::abort();
  }
  return 0;
}
