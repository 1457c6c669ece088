// Blocks packed with the Huffman coder, as the settings file and the save
// slots store them (no header: the caller keeps the sizes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The packed bytes of a block. Empty only when packing failed.
std::vector<uint8_t> PackBlock(const void* data, size_t size);

// Unpacks exactly `size` bytes into `out`. The coder itself has no length or
// check and turns any input into some bytes, so a stream is taken as sound
// when its tree and all `size` codes lie inside it: a truncated block fails
// here instead of loading bytes made up past its end, while other padding
// bits or bytes after the last code are no fault. `out` is written even on
// failure; callers unpack into temporaries.
bool UnpackBlock(const uint8_t* packed, size_t packed_size, void* out, size_t size);
