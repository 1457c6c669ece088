// Live mecha: the 32 mecha slots and their actor records.
#pragma once

#include <cstdint>

enum : int32_t { MEKA_SLOT_COUNT = 32 };

// The fields of a mecha's actor record that the shell's function keys touch.
struct MekaActor {
  int32_t team;
  int16_t bars;           // full bars left under the top bar; below 0 knocked out
  int32_t bar_remainder;  // HP of the top bar
};

void MEKA_Init();
void MEKA_Dist_Update();
// The actor of the live mecha in slot `id`, or null when the slot is empty.
MekaActor* MEKA_Live_Actor(int32_t id);
