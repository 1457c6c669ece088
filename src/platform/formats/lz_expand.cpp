/*
 * Expands SZDD data through the shared ring decoder and packs bytes into the same format. Reading
 * a file checks the signature first and hands back unsigned data untouched, so callers need not
 * know which kind they have. Packing keeps its own ring in step with the one the decoder models:
 * same fill, same start, one slot written per input byte. If either side's fill or start changed
 * alone, references would point at the wrong bytes.
 */
#include "platform/formats/lz_expand.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/files.h"
#include "platform/formats/lzss_ring.h"

namespace {

constexpr uint8_t kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr size_t kHeaderSize = 14;
constexpr uint32_t kRingSize = LzssRing::kSize;
constexpr uint32_t kRingStart = kRingSize - 16;
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kMaxMatch = LzssRing::kMaxLength;

}  // namespace

bool IsLzExpandFormat(const uint8_t* data, size_t size) {
  return data && size >= sizeof(kMagic) && std::memcmp(data, kMagic, sizeof(kMagic)) == 0;
}

bool LzExpand(const uint8_t* data, size_t size, std::vector<uint8_t>* out, size_t max_size) {
  out->clear();
  // Besides refusing bad headers, the size test keeps the later subtractions of kHeaderSize from
  // wrapping.
  if (!IsLzExpandFormat(data, size) || size < kHeaderSize || data[8] != 'A') return false;
  const uint32_t unpacked =
      static_cast<uint32_t>(data[10]) | (static_cast<uint32_t>(data[11]) << 8) |
      (static_cast<uint32_t>(data[12]) << 16) | (static_cast<uint32_t>(data[13]) << 24);
  // Eight 18-byte copies per 17 input bytes is the most the data can give,
  // so a larger declared size is refused before anything is allocated.
  if (unpacked > max_size || unpacked / 9 > size - kHeaderSize) return false;
  out->resize(unpacked);
  const size_t packed = std::min<size_t>(size - kHeaderSize, UINT32_MAX);
  const uint32_t got = LzssRingDecode(LzssRing{' ', kRingStart}, out->data(), unpacked,
                                      data + kHeaderSize, static_cast<uint32_t>(packed));
  // Input that ends early leaves got short, and no partial output is kept. A declared size of 0
  // succeeds with an empty result.
  if (got != unpacked) {
    out->clear();
    return false;
  }
  return true;
}

std::vector<uint8_t> LzCompress(const uint8_t* data, size_t size, char last_char) {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof(kMagic));
  out.push_back('A');
  out.push_back(static_cast<uint8_t>(last_char));
  const uint32_t n = static_cast<uint32_t>(size);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  uint8_t ring[kRingSize];
  std::memset(ring, ' ', sizeof(ring));
  uint32_t pos = kRingStart;
  size_t i = 0;
  while (i < size) {
    // Kept as an index because later push_back calls may move the buffer.
    const size_t flag_at = out.size();
    out.push_back(0);
    for (int bit = 0; bit < 8 && i < size; ++bit) {
      // Longest match anywhere in the ring. A copy may read bytes it has
      // itself just written: item k of a copy from `from` reads the ring
      // slot pos + j for j = (from - pos) + k - 4096 when that wraps.
      const uint32_t limit = static_cast<uint32_t>(std::min<size_t>(kMaxMatch, size - i));
      uint32_t best_len = 0, best_from = 0;
      if (limit >= kMinMatch) {
        for (uint32_t from = 0; from < kRingSize; ++from) {
          // For from = pos - 1, d is 4095: the first byte comes from the ring and the next from
          // data[i], so a run of one byte value can be matched.
          const uint32_t d = (from - pos) & (kRingSize - 1);
          uint32_t len = 0;
          while (len < limit) {
            const uint8_t c = d + len >= kRingSize ? data[i + d + len - kRingSize]
                                                   : ring[(from + len) & (kRingSize - 1)];
            if (c != data[i + len]) break;
            ++len;
          }
          // Strictly longer wins, so among equal lengths the lowest ring position is kept.
          if (len > best_len) {
            best_len = len;
            best_from = from;
            if (len == limit) break;
          }
        }
      }
      uint32_t take;
      if (best_len >= kMinMatch) {
        out.push_back(static_cast<uint8_t>(best_from & 0xFF));
        // Position 0xFEE with length 18 gives the bytes EE FF: high position nibble F, then 18 - 3
        // = 15.
        out.push_back(static_cast<uint8_t>(((best_from >> 4) & 0xF0) | (best_len - kMinMatch)));
        take = best_len;
      } else {
        out[flag_at] |= static_cast<uint8_t>(1u << bit);
        out.push_back(data[i]);
        take = 1;
      }
      // Literals and copies both enter the ring, since the decoder counts positions by output
      // bytes.
      for (uint32_t k = 0; k < take; ++k) {
        ring[pos] = data[i + k];
        pos = (pos + 1) & (kRingSize - 1);
      }
      i += take;
    }
  }
  return out;
}

bool ReadLzExpandedFile(const std::string& game_path, std::vector<uint8_t>* out) {
  std::vector<uint8_t> raw;
  if (!host::ReadWholeFile(game_path, &raw)) return false;
  if (!IsLzExpandFormat(raw.data(), raw.size())) {
    *out = std::move(raw);
    return true;
  }
  return LzExpand(raw.data(), raw.size(), out);
}
