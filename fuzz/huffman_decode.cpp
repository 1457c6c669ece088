// The Huffman decoder on arbitrary input writes exactly the bytes asked for;
// the input itself, packed and unpacked again, comes back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t n = data[0] | (data[1] << 8);
  const uint8_t* in = data + 2;
  const uint32_t in_size = static_cast<uint32_t>(size - 2);
  HuffmanCoder coder;
  std::vector<uint8_t> out(n);
  if (coder.Decode(out.data(), static_cast<uint32_t>(n), in, in_size) != n) std::abort();

  std::vector<uint8_t> packed(static_cast<size_t>(in_size) * 32 + 64);
  uint32_t p = coder.Encode(packed.data(), static_cast<uint32_t>(packed.size()), in, in_size);
  if (p >= packed.size()) std::abort();
  std::vector<uint8_t> back(in_size);
  coder.Decode(back.data(), in_size, packed.data(), p);
  if (in_size && std::memcmp(back.data(), in, in_size) != 0) std::abort();
  return 0;
}
