// The archives' own LZSS variant (member method 1).
//
// Stream: groups of one flag byte and up to eight items, flag bits taken
// from bit 0 upward. Bit 1: a literal byte. Bit 0: a reference b0, b1 to a
// 4,096-byte ring: position = b0 | ((b1 >> 4) << 8), length = (b1 & 15) + 3.
// The ring starts all zero and the first byte written goes to position
// 4078; a reference may read bytes it is itself writing.
#pragma once

#include <cstdint>

class PacLzss {
 public:
  static constexpr uint32_t kRingSize = 4096;
  static constexpr uint32_t kRingStart = 4078;
  static constexpr uint32_t kMaxLength = 18;

  PacLzss();
  virtual ~PacLzss();

  // Zeroes the state.
  void Reset();

  // Expands `in` into `out`, stopping at the end of the input (a group may
  // end early) or once `capacity` bytes are stored. Returns the count stored.
  uint32_t Decode(uint8_t* out, uint32_t capacity, const uint8_t* in, uint32_t size);

 private:
  // The ring is never materialised: it always holds the last 4,096 output
  // bytes (zeros before the start), so references are read from the output.
  const uint8_t* in_ = nullptr;
  uint32_t in_size_ = 0;
  uint32_t in_pos_ = 0;
  uint8_t* out_ = nullptr;
  uint32_t out_capacity_ = 0;
  uint32_t out_length_ = 0;
};
