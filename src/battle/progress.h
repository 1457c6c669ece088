// The player's progress record: loadouts, technique progress, enemy records.
#pragma once

#include <cstdint>

struct PlayerProgress;

// The two blocks (0 the player's, 1 the spare the modes swap in).
PlayerProgress* PlayerProgressBlock(int32_t index);
void ResetPlayerProgress(PlayerProgress* progress);

// Progression records per block: techniques 0-191, then specials, parts and
// items.
constexpr int32_t WAZA_PROGRESS_RECORDS = 300;
// Sets the status byte of one progression record (5: owned and developed).
// 1, or 0 for a missing block or a record outside 0-299.
int32_t SetWazaStatus(PlayerProgress* progress, int32_t record, uint8_t status);
