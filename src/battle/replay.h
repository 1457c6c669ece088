// The replay recorder: the wave mode's recorded runs, in memory and in the
// replay files.
#pragma once

#include <cstdint>

// Releases the recorded input and empties the record. 1.
int32_t Replay_Clear();
// Reads "Replay\Replay%03d.dat" (kept) or "Replay\_Replay%03d.dat" into the
// record. 1, or 0 when the file cannot be opened or read.
int32_t Replay_Load(int32_t slot, int32_t kept);
// The wave the record reached.
int32_t Replay_Wave_Get();
