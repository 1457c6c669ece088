// The Huffman decoder on arbitrary input writes exactly the bytes asked for
// and agrees with a bit-at-a-time decoder; the input itself, packed and
// unpacked again, comes back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/formats/byte_io.h"
#include "platform/formats/huffman.h"

namespace {

std::vector<uint8_t> ReferenceDecode(const uint8_t* in, size_t size, size_t n) {
  size_t bit = 0;
  auto get = [&]() -> int {
    // Bits past the end read as 1, so a truncated input still gives a defined result to compare.
    int v = bit / 8 < size ? in[bit / 8] : 0xFF;
    int b = (v >> (7 - bit % 8)) & 1;
    ++bit;
    return b;
  };
  int next = 256;
  std::vector<int> left(511), right(511);
  auto read_tree = [&](auto&& self) -> int {
    if (get()) {
      int k = next++;
      // Inner nodes are numbered 256 to 510, below that are byte values. The cap also ends the
      // recursion on exhausted input, whose endless 1 bits would keep opening nodes.
      if (k > 510) return -1;
      left[k] = self(self);
      right[k] = self(self);
      return k;
    }
    int v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 1) | get();
    return v;
  };
  int root = read_tree(read_tree);
  std::vector<uint8_t> out;
  for (size_t i = 0; i < n; ++i) {
    // If the root is itself a leaf, the walk takes no bits and every output byte is that value.
    int node = root;
    while (node > 255) node = get() ? right[node] : left[node];
    // A node refused by the cap is -1, which ends the walk and comes out as 0xFF.
    out.push_back(static_cast<uint8_t>(node < 0 ? 0xFF : node));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t n = GetLe16(data) & 0x0FFF;  // small outputs keep the runs fast
  const uint8_t* in = data + 2;
  const uint32_t in_size = static_cast<uint32_t>(size - 2);
  HuffmanCoder coder;
  std::vector<uint8_t> out(n);
  // The count must be n, from 0 to 4095, even when the input runs out early.
  if (coder.Decode(out.data(), static_cast<uint32_t>(n), in, in_size) != n) std::abort();
  if (out != ReferenceDecode(in, in_size, n)) std::abort();

  std::vector<uint8_t> packed(static_cast<size_t>(in_size) * 32 + 64);
  uint32_t p = coder.Encode(packed.data(), static_cast<uint32_t>(packed.size()), in, in_size);
  if (p >= packed.size()) std::abort();
  std::vector<uint8_t> back(in_size);
  coder.Decode(back.data(), in_size, packed.data(), p);
  // The size check keeps memcmp from getting an empty vector's pointer, which may be null.
  if (in_size && std::memcmp(back.data(), in, in_size) != 0) std::abort();
  return 0;
}
