// The player's progress record: loadouts, technique progress, enemy records.
#pragma once

#include <cstdint>

struct PlayerProgress;

// The two blocks (0 the player's, 1 the spare the modes swap in).
PlayerProgress* PlayerProgressBlock(int32_t index);
void ResetPlayerProgress(PlayerProgress* progress);
