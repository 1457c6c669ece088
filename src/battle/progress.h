// The player's progress record: loadouts, technique progress, enemy records.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlayerProgress;

// One block in its save layout, as save slots and the wave mode's resume
// file carry it.
constexpr int32_t PLAYER_PROGRESS_SIZE = 10548;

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
// stored index. False (the block unchanged) for a missing block or short
// bytes.
bool DecodePlayerProgress(const uint8_t* bytes, size_t size, PlayerProgress* progress);
// The best chain of the block: most hits, most damage. False (both left as
// they were) for a missing block.
bool GetBestChain(const PlayerProgress* progress, int32_t* hits, int32_t* damage);
