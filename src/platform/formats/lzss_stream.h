// The battle side's LZSS stream, written into and read from open files at
// their current position (.grp, .snd, .spr, battle fonts, replays).
//
// Layout, little-endian:
//   u32 S    unpacked size
//   u32 N    item count
//   (N+7)/8  flag bytes: item k uses bit k%8 of byte k/8; 1 = token
//   u32 P    payload length
//   P bytes  the items: a literal is one byte; a token is a u16 with
//            bits 0-4 = length-1 (3..32) and bits 5-15 = distance-1 (1..2048)
// A token copies byte by byte from `distance` back in the output, so it may
// overlap the bytes it writes.
#pragma once

#include <cstdint>
#include <vector>

#include "host/files.h"

// Compresses `size` bytes of `data` and writes one stream at the file's
// position. The output is a pure function of the input (greedy, nearest
// distance wins among equal lengths), so files written here match those of
// the original encoder byte for byte. False only when a write fails.
bool LzssWrite(host::File* file, const uint8_t* data, uint32_t size);
// The same stream into `out` (replaced), for files written whole through a
// temporary file.
void LzssPack(const uint8_t* data, uint32_t size, std::vector<uint8_t>* out);

// Reads one stream at the file's position and expands it into `dst`, which
// holds `capacity` bytes. Fails (false) on a short read, a damaged stream
// (a token reaching before the start, items needing more payload than the
// stream has, items expanding to other than S bytes) or when S exceeds
// `capacity`; nothing is ever written past dst + capacity. Stores S into
// `size_out` when it is not null (also when S is too large, so the caller
// can report it). On success the file is left just past the stream.
bool LzssReadInto(host::File* file, uint8_t* dst, uint32_t capacity, uint32_t* size_out);

// The same into a new block of S bytes held by `out`. On failure `out` is
// emptied. `size_out` may be null.
bool LzssReadAlloc(host::File* file, std::vector<uint8_t>* out, uint32_t* size_out);
