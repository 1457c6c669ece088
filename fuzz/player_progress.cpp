// Reads arbitrary bytes as a player progress block. What is accepted has
// its current loadout among the ten and writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto block = std::make_unique<PlayerProgress>();
  if (!DecodePlayerProgress(data, size, block.get())) return 0;
  if (block->current_loadout < 0 || block->current_loadout >= WAZA_LOADOUTS) std::abort();
  if (CurrentLoadout(block.get()) != &block->loadouts[block->current_loadout]) std::abort();
  std::vector<uint8_t> again(PLAYER_PROGRESS_SIZE);
  if (!EncodePlayerProgress(block.get(), again.data()) ||
      again != std::vector<uint8_t>(data, data + size)) {
    std::abort();
  }
  return 0;
}
