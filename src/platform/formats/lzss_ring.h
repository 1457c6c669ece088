// The LZSS ring shared by the archives' method 1 and the LZ expansion
// ("SZDD") files; the two differ only in what the ring starts filled with
// and where the first byte is written.
//
// Stream: groups of one flag byte and up to eight items, flag bits taken
// from bit 0 upward. Bit 1: a literal byte. Bit 0: a reference b0, b1 to a
// 4,096-byte ring: position = b0 | ((b1 >> 4) << 8), length = (b1 & 15) + 3.
// A reference may read bytes it is itself writing.
#pragma once

#include <cstdint>

struct LzssRing {
  static constexpr uint32_t kSize = 4096;
  static constexpr uint32_t kMaxLength = 18;

  uint8_t fill;    // every ring byte before anything is written
  uint32_t start;  // ring position of the first byte written
};

// Expands `in` into `out`, stopping at the end of the input (a group may end
// early) or once `capacity` bytes are stored. Returns the count stored.
// Nothing is written past out + capacity. `in_used`, when not null, gets the
// count of input bytes read.
uint32_t LzssRingDecode(const LzssRing& ring, uint8_t* out, uint32_t capacity, const uint8_t* in,
                        uint32_t size, uint32_t* in_used = nullptr);
