// The archives' LZSS decoder on arbitrary input: never writes past the
// capacity, and agrees with a plain 4,096-byte ring decoder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/formats/byte_io.h"
#include "platform/formats/pac_lzss.h"

namespace {

std::vector<uint8_t> RingDecode(const uint8_t* in, size_t size, size_t capacity) {
  uint8_t ring[4096] = {};
  uint32_t r = 4078;
  std::vector<uint8_t> out;
  size_t i = 0;
  auto put = [&](uint8_t c) {
    if (out.size() < capacity) out.push_back(c);
    ring[r] = c;
    r = (r + 1) & 4095;
  };
  while (i < size && out.size() < capacity) {
    uint32_t flags = in[i++];
    for (int b = 0; b < 8; ++b, flags >>= 1) {
      if (flags & 1) {
        if (i >= size) return out;
        put(in[i++]);
      } else {
        if (i + 2 > size) return out;
        uint32_t pos = in[i] | ((in[i + 1] >> 4) << 8), len = (in[i + 1] & 15) + 3;
        i += 2;
        for (uint32_t k = 0; k < len; ++k) put(ring[(pos + k) & 4095]);
      }
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the capacity, the rest is the stream.
  size_t capacity = GetLe16(data);
  const uint8_t* in = data + 2;
  size -= 2;
  std::vector<uint8_t> out(capacity);
  PacLzss lzss;
  uint32_t n =
      lzss.Decode(out.data(), static_cast<uint32_t>(capacity), in, static_cast<uint32_t>(size));
  std::vector<uint8_t> want = RingDecode(in, size, capacity);
  if (n != want.size() || (n && std::memcmp(out.data(), want.data(), n) != 0)) std::abort();
  return 0;
}
