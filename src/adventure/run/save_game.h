// A save applied to the running game: the game written into a slot, a slot
// taken into the game (context, battle blocks, music, looped sounds, stands
// and visual), and the context's record with its live windows.
#pragma once

#include <cstdint>

// Saves the running game into slot n; with the flag the title is the dive
// title. 1, or 0 when nothing could be saved (the old slot stays).
int32_t SaveSlot(int32_t slot, int32_t dive_title);
// Loads slot n; 0 when it does not read (nothing changed).
int32_t LoadSlot(int32_t slot);
