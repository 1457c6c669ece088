// Files read through the LZ expansion opener: a file in the LZ expansion
// ("SZDD") format is expanded, any other file is read as it is.
//
// SZDD layout: "SZDD" 88 F0 27 33, mode byte 'A', the replaced last
// character of the name, uint32 unpacked size (little-endian), then LZSS
// data: the ring of platform/lzss_ring.h, starting filled with spaces and
// writing at 4096 - 16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whether the bytes start with the SZDD signature.
bool IsLzExpandFormat(const uint8_t* data, size_t size);
// Expands SZDD bytes. False on a bad header, a declared size beyond
// `max_size`, or data that ends before the declared size is reached.
bool LzExpand(const uint8_t* data, size_t size, std::vector<uint8_t>* out,
              size_t max_size = 64u << 20);
// Packs bytes into SZDD (fixtures, tools); `last_char` is the replaced
// character of the name.
std::vector<uint8_t> LzCompress(const uint8_t* data, size_t size, char last_char);
// Reads a whole file, expanding it when it is SZDD. False when the file
// cannot be read or its compressed data is damaged.
bool ReadLzExpandedFile(const std::string& game_path, std::vector<uint8_t>* out);
