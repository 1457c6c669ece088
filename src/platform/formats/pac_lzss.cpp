/*
 * Runs the shared ring decoder with a zero fill and remembers the last call's buffers and counts,
 * without owning the buffers.
 */
#include "platform/formats/pac_lzss.h"

#include "platform/formats/lzss_ring.h"

PacLzss::PacLzss() = default;

PacLzss::~PacLzss() = default;

void PacLzss::Reset() {
  in_ = nullptr;
  in_size_ = in_pos_ = 0;
  out_ = nullptr;
  out_capacity_ = out_length_ = 0;
}

uint32_t PacLzss::Decode(uint8_t* out, uint32_t capacity, const uint8_t* in, uint32_t size) {
  // Comes before the null test, so a refused call leaves zeroed state.
  Reset();
  if (!out || !in) return 0;
  in_ = in;
  in_size_ = size;
  out_ = out;
  out_capacity_ = capacity;
  out_length_ = LzssRingDecode(LzssRing{0, kRingStart}, out, capacity, in, size, &in_pos_);
  return out_length_;
}
