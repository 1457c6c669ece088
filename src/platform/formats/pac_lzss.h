// The archives' own LZSS variant (member method 1): the ring of
// platform/lzss_ring.h starting all zero, the first byte written going to
// position 4078.
#pragma once

#include <cstdint>

#include "platform/formats/lzss_ring.h"

class PacLzss {
 public:
  static constexpr uint32_t kRingSize = LzssRing::kSize;
  static constexpr uint32_t kRingStart = 4078;
  static constexpr uint32_t kMaxLength = LzssRing::kMaxLength;

  PacLzss();
  virtual ~PacLzss();

  // Zeroes the state.
  void Reset();

  // Expands `in` into `out`, stopping at the end of the input (a group may
  // end early) or once `capacity` bytes are stored. Returns the count stored.
  uint32_t Decode(uint8_t* out, uint32_t capacity, const uint8_t* in, uint32_t size);

 private:
  const uint8_t* in_ = nullptr;
  uint32_t in_size_ = 0;
  uint32_t in_pos_ = 0;
  uint8_t* out_ = nullptr;
  uint32_t out_capacity_ = 0;
  uint32_t out_length_ = 0;
};
