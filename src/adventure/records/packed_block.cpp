#include "adventure/records/packed_block.h"

#include "platform/formats/huffman.h"

namespace {

// Codes of a block this size are at most about 28 bits a byte, so four
// times the size plus room for the tree never truncates.
size_t PackCapacity(size_t size) {
  return size * 4 + 1024;
}

}  // namespace

std::vector<uint8_t> PackBlock(const void* data, size_t size) {
  std::vector<uint8_t> out(PackCapacity(size));
  HuffmanCoder coder;
  size_t n = coder.Encode(out.data(), static_cast<uint32_t>(out.size()),
                          static_cast<const uint8_t*>(data), static_cast<uint32_t>(size));
  if (n == 0 || n >= out.size()) return {};
  out.resize(n);
  return out;
}

bool UnpackBlock(const uint8_t* packed, size_t packed_size, void* out, size_t size) {
  if (packed_size == 0) return false;
  HuffmanCoder coder;
  size_t n = coder.Decode(static_cast<uint8_t*>(out), static_cast<uint32_t>(size), packed,
                          static_cast<uint32_t>(packed_size));
  return n == size && coder.LastDecodeFitInput();
}
