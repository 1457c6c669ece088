#include "platform/formats/lzss_ring.h"

#include <cstring>

namespace {

// The ring is never materialised: it always holds the last 4,096 output
// bytes (the fill before the start), so references are read from the output.

// How far back in the output a ring position lies when the next output byte
// is number `o`: 1..4096 (4096 is the byte the write is about to replace).
inline uint32_t BackDistance(uint32_t start, uint32_t o, uint32_t ring_pos) {
  uint32_t write_pos = (start + o) & (LzssRing::kSize - 1);
  uint32_t d = (write_pos - ring_pos) & (LzssRing::kSize - 1);
  return d == 0 ? LzssRing::kSize : d;
}

// A reference whose source may lie before the start of the output (the
// ring's initial fill) or past the capacity.
inline uint32_t CopySlow(uint8_t fill, uint8_t* out, uint32_t o, uint32_t capacity, uint32_t d,
                         uint32_t length) {
  for (uint32_t k = 0; k < length && o < capacity; ++k, ++o) {
    out[o] = o >= d ? out[o - d] : fill;
  }
  return o;
}

}  // namespace

uint32_t LzssRingDecode(const LzssRing& ring, uint8_t* out, uint32_t capacity, const uint8_t* in,
                        uint32_t size, uint32_t* in_used) {
  if (in_used) *in_used = 0;
  if (!out || !in) return 0;
  const uint8_t fill = ring.fill;
  const uint32_t start = ring.start;
  uint32_t i = 0, o = 0;
  // Room for a whole group of eight longest references plus the overrun of
  // the 8-byte copies below.
  constexpr uint32_t kGroupIn = 17;
  constexpr uint32_t kGroupOut = 8 * LzssRing::kMaxLength + 8;
  while (o < capacity) {
    if (size - i >= kGroupIn && capacity - o >= kGroupOut) {
      uint32_t flags = in[i++];
      for (int b = 0; b < 8; ++b, flags >>= 1) {
        if (flags & 1) {
          out[o++] = in[i++];
          continue;
        }
        uint32_t b0 = in[i], b1 = in[i + 1];
        i += 2;
        uint32_t length = (b1 & 0x0F) + 3;
        uint32_t d = BackDistance(start, o, b0 | ((b1 >> 4) << 8));
        if (d > o) {
          o = CopySlow(fill, out, o, capacity, d, length);
        } else if (d >= 8) {
          uint8_t* dst = out + o;
          const uint8_t* src = dst - d;
          for (uint32_t k = 0; k < length; k += 8) std::memcpy(dst + k, src + k, 8);
          o += length;
        } else {
          uint8_t* dst = out + o;
          const uint8_t* src = dst - d;
          for (uint32_t k = 0; k < length; ++k) dst[k] = src[k];
          o += length;
        }
      }
      continue;
    }
    // Near either end: one item at a time with every check.
    if (i >= size) break;
    uint32_t flags = in[i++];
    bool ended = false;
    for (int b = 0; b < 8 && o < capacity && !ended; ++b, flags >>= 1) {
      if (flags & 1) {
        ended = i >= size;
        if (!ended) out[o++] = in[i++];
      } else {
        ended = size - i < 2;
        if (ended) break;
        uint32_t b0 = in[i], b1 = in[i + 1];
        i += 2;
        o = CopySlow(fill, out, o, capacity, BackDistance(start, o, b0 | ((b1 >> 4) << 8)),
                     (b1 & 0x0F) + 3);
      }
    }
    if (ended) break;
  }
  if (in_used) *in_used = i;
  return o;
}
