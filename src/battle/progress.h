// The player's progress record: loadouts, technique progress, enemy records.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlayerProgress;

// One block in its save layout, as save slots and the wave mode's resume
// file carry it.
constexpr int32_t PLAYER_PROGRESS_SIZE = 10548;

constexpr int32_t WAZA_LOADOUTS = 10;
constexpr int32_t WAZA_LOADOUT_SLOTS = 13;  // 12 buttons and the super slot
constexpr int32_t ENEMY_RECORDS = 75;

// Progress statuses.
enum : uint8_t { WAZA_ST_NONE = 0, WAZA_ST_KNOWN = 1, WAZA_ST_DEVELOPABLE = 2, WAZA_ST_OWNED = 5 };

// Technique indices of model 0 by slot: situation row x 3 + button (rows
// near, far, lock-on move, dashing), then the super technique of all three
// buttons.
struct WazaLoadout {
  int16_t slots[WAZA_LOADOUT_SLOTS];
};
static_assert(sizeof(WazaLoadout) == 26);

// The progress of one technique, part or item; a level group keeps its
// record at its base index.
struct WazaProgress {
  uint8_t status;
  int8_t level;  // 0-2
  uint8_t spare2[2];
  int32_t use_count;
  int32_t use_points;
  int32_t exp;  // 10,000 make a level
  int32_t exp_at_fight_start;
  int16_t cost_reduction;
  uint8_t spare22[2];
};
static_assert(sizeof(WazaProgress) == 24);

// What is known of one model as an enemy.
struct EnemyRecord {
  uint8_t met;  // selectable in the battle preparation
  uint8_t identified;
  uint8_t pilot_known;
  uint8_t spare3;
  int32_t battles;
  uint8_t spare8[16];
};
static_assert(sizeof(EnemyRecord) == 24);

// The block as it is stored whole (offsets asserted below). The four
// bytes at 264 held the address of the current loadout in files of the
// original game: they are kept as read and never used; the current
// loadout is always the one of `current_loadout`.
struct PlayerProgress {
  int16_t snapshot_marker;
  WazaLoadout loadouts[WAZA_LOADOUTS];
  int16_t current_loadout;  // 0-9
  uint8_t stale_address[4];
  WazaProgress waza[300];
  EnemyRecord enemies[ENEMY_RECORDS];
  int32_t best_chain_hits;
  int32_t best_chain_damage;
  int32_t waza_uses[300];  // by base index
  int32_t ground_starts;
  int32_t air_starts;
  int32_t near_starts;  // squared distance to the target below 10,000
  int32_t far_starts;
  int32_t strike_starts;
  int32_t shot_starts;  // shot and special
  int32_t damage_taken;
  int32_t knockouts;
  int32_t knockouts_at_fight_start;
  int32_t finishing_blows;
  uint8_t spare10516[32];
};
static_assert(sizeof(PlayerProgress) == PLAYER_PROGRESS_SIZE);
static_assert(offsetof(PlayerProgress, current_loadout) == 262);
static_assert(offsetof(PlayerProgress, stale_address) == 264);
static_assert(offsetof(PlayerProgress, waza) == 268);
static_assert(offsetof(PlayerProgress, enemies) == 7468);
static_assert(offsetof(PlayerProgress, best_chain_hits) == 9268);
static_assert(offsetof(PlayerProgress, waza_uses) == 9276);
static_assert(offsetof(PlayerProgress, ground_starts) == 10476);
static_assert(offsetof(PlayerProgress, knockouts_at_fight_start) == 10508);
static_assert(offsetof(PlayerProgress, spare10516) == 10516);

// The two blocks (0 the player's, 1 the spare the modes swap in).
PlayerProgress* PlayerProgressBlock(int32_t index);
void ResetPlayerProgress(PlayerProgress* progress);

// Progression records per block: techniques 0-191, then specials, parts and
// items.
constexpr int32_t WAZA_PROGRESS_RECORDS = 300;
// Sets the status byte of one progression record (5: owned and developed).
// 1, or 0 for a missing block or a record outside 0-299.
int32_t SetWazaStatus(PlayerProgress* progress, int32_t record, uint8_t status);

// The block in its save layout (PLAYER_PROGRESS_SIZE bytes). False for a
// missing block.
bool EncodePlayerProgress(const PlayerProgress* progress, uint8_t* out);
// The block from its save layout, with the current loadout rebuilt from its
// stored index. False (the block unchanged) for a missing block, bytes
// that are not one block, or a current index outside 0-9.
bool DecodePlayerProgress(const uint8_t* bytes, size_t size, PlayerProgress* progress);
// The best chain of the block: most hits, most damage. False (both left as
// they were) for a missing block.
bool GetBestChain(const PlayerProgress* progress, int32_t* hits, int32_t* damage);

// The progress record of technique, part or item n, or null outside 0-299
// (indices come from saves and data).
WazaProgress* WazaProgressAt(PlayerProgress* progress, int32_t n);
// The record of enemy model n, or null outside 0-74.
EnemyRecord* EnemyRecordAt(PlayerProgress* progress, int32_t n);
// The current loadout (never null for a block).
WazaLoadout* CurrentLoadout(PlayerProgress* progress);
// The start-of-fight copies: every record's experience and the knock-outs.
void PlayerProgressFightStart(PlayerProgress* progress);
// Knock-outs since the last fight start.
int32_t PlayerProgressKills(const PlayerProgress* progress);
