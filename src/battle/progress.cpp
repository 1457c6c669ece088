/*
 * Holds two progress blocks in static storage and gives them a starting state, bounds-checked
 * access and conversion to and from the fixed save layout. Encoding and decoding both run
 * WalkPlayerProgress, so the field order is settled in one place. A decoded block is built aside
 * and replaces the target only once it is complete. PlayerProgressFightStart has to run before a
 * fight, since PlayerProgressKills subtracts the copy it takes.
 */
#include "battle/progress.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "battle/progress_layout.h"
#include "platform/shell/util.h"

namespace {

PlayerProgress g_blocks[2];

constexpr int16_t kStartLoadout[WAZA_LOADOUT_SLOTS] = {0,  3,  12, 69,  99,  168, 6,
                                                       78, 51, 96, 102, 135, 192};

}  // namespace

PlayerProgress* PlayerProgressBlock(int32_t index) {
  if (index < 0 || index > 1) return nullptr;
  return &g_blocks[index];
}

void ResetPlayerProgress(PlayerProgress* p) {
  if (!p) return;
  *p = PlayerProgress{};
  for (WazaLoadout& loadout : p->loadouts) {
    std::memcpy(loadout.slots, kStartLoadout, sizeof kStartLoadout);
  }
  // The twelve button techniques are owned at the base record of their group of three: index 70
  // would give 70 / 3 * 3 = 69.
  for (int32_t slot = 0; slot < 12; ++slot) {
    p->waza[kStartLoadout[slot] / 3 * 3].status = WAZA_ST_OWNED;
  }
  p->waza[kStartLoadout[12]].status = WAZA_ST_OWNED;
  for (int32_t type : {0, 2}) {
    p->enemies[type].met = p->enemies[type].identified = p->enemies[type].pilot_known = 1;
  }
  p->enemies[3].met = p->enemies[3].identified = 1;
  for (int32_t type : {1, 6, 7, 8, 9, 70, 71, 72}) p->enemies[type].pilot_known = 1;
}

int32_t SetWazaStatus(PlayerProgress* progress, int32_t record, uint8_t status) {
  WazaProgress* p = WazaProgressAt(progress, record);
  if (!p) return 0;
  p->status = status;
  return 1;
}

bool EncodePlayerProgress(const PlayerProgress* progress, uint8_t* out) {
  if (!progress || !out) return false;
  std::vector<uint8_t> bytes;
  bytes.reserve(PLAYER_PROGRESS_SIZE);
  RecordWriter writer(&bytes);
  FieldWriter io{writer};
  WalkPlayerProgress(io, *progress);
  // The copy writes exactly PLAYER_PROGRESS_SIZE bytes, so out needs room for them all; a walk of
  // another length leaves out untouched.
  if (bytes.size() != static_cast<size_t>(PLAYER_PROGRESS_SIZE)) return false;
  std::memcpy(out, bytes.data(), bytes.size());
  return true;
}

bool DecodePlayerProgress(const uint8_t* bytes, size_t size, PlayerProgress* progress) {
  if (!progress || !bytes || size != static_cast<size_t>(PLAYER_PROGRESS_SIZE)) return false;
  PlayerProgress block;
  RecordReader reader(bytes, size);
  FieldReader io{reader};
  WalkPlayerProgress(io, block);
  if (!reader.ok() || reader.remaining() != 0) return false;
  // The current loadout is found through this index alone.
  if (block.current_loadout < 0 || block.current_loadout >= WAZA_LOADOUTS) return false;
  *progress = block;
  return true;
}

bool GetBestChain(const PlayerProgress* progress, int32_t* hits, int32_t* damage) {
  if (!progress) return false;
  if (hits) *hits = progress->best_chain_hits;
  if (damage) *damage = progress->best_chain_damage;
  return true;
}

WazaProgress* WazaProgressAt(PlayerProgress* progress, int32_t n) {
  if (!progress || n < 0 || n >= WAZA_PROGRESS_RECORDS) return nullptr;
  return &progress->waza[n];
}

EnemyRecord* EnemyRecordAt(PlayerProgress* progress, int32_t n) {
  if (!progress || n < 0 || n >= ENEMY_RECORDS) return nullptr;
  return &progress->enemies[n];
}

WazaLoadout* CurrentLoadout(PlayerProgress* progress) {
  if (!progress) return nullptr;
  const int32_t n = progress->current_loadout;
  // An index outside 0-9 falls back to loadout 0. The pointer leads into the block, so writes
  // through it change the block.
  return &progress->loadouts[n >= 0 && n < WAZA_LOADOUTS ? n : 0];
}

void PlayerProgressFightStart(PlayerProgress* progress) {
  if (!progress) return;
  for (WazaProgress& w : progress->waza) w.exp_at_fight_start = w.exp;
  progress->knockouts_at_fight_start = progress->knockouts;
}

int32_t PlayerProgressKills(const PlayerProgress* progress) {
  if (!progress) return 0;
  // Widened before subtracting: 2,000,000,000 less -2,000,000,000 is 4,000,000,000, which int32_t
  // cannot hold. A start at 40 and 43 now give 3.
  const int64_t kills = int64_t{progress->knockouts} - progress->knockouts_at_fight_start;
  return SatInt32(kills);
}
