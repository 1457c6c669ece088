// The names of the keys a player may give to a game button, by key code
// (the codes of input.h). Keys left out (arrows, most keypad keys, Escape,
// function keys, Ctrl, Alt...) cannot be assigned.
#pragma once

#include <cstdint>

struct KeyNameRecord {
  int16_t code;
  char name[24];  // Shift-JIS, zero-terminated
};
static_assert(sizeof(KeyNameRecord) == 26);

// In the table's own order, ended by a record with an empty name.
extern const KeyNameRecord KeyNameTable[];

// 1 with the key's name copied into `name` (room for 24 bytes); 0 with an
// empty string when the code has no name. Codes compare as 16 bits.
int32_t LookupKeyName(int32_t code, char* name);
