// The wave mode's resume file and the ranking file on arbitrary bytes: a
// resume file is accepted only with its values in range and writes back to
// the same bytes; the ranking reads any bytes into ten records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle_modes/wave.h"
#include "screens/menus/ranking_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto block = std::make_unique<PlayerProgress>();
  WaveStateRecord state{};
  if (Wave_Reopen_Decode(data, size, block.get(), &state)) {
    if (state.wave < 0 || state.wave > WAVE_LAST) std::abort();
    if (block->current_loadout < 0 || block->current_loadout >= WAZA_LOADOUTS) std::abort();
    std::vector<uint8_t> again(WAVE_REOPEN_SIZE);
    if (!Wave_Reopen_Encode(*block, state, again.data()) ||
        again != std::vector<uint8_t>(data, data + size)) {
      std::abort();
    }
  }
  RankingRecord records[RANKING_ENTRIES];
  Ranking_Decode(data, size, records);
  uint8_t out[RANKING_FILE_SIZE];
  Ranking_Encode(records, out);
  const size_t whole = size / sizeof(RankingRecord) * sizeof(RankingRecord);
  for (size_t i = 0; i < RANKING_FILE_SIZE; ++i) {
    const uint8_t expected = i < whole ? data[i] : 0;
    if (out[i] != expected) std::abort();
  }
  return 0;
}
