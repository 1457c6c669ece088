// A static byte-wise Huffman coder over memory blocks: save slots, the
// settings file and method 2 of the archives are packed with it.
//
// Stream (no header; the caller keeps the unpacked size):
//   1. the tree in pre-order: 1 = internal node, then its left and right
//      subtrees; 0 = leaf, then its byte value in 8 bits;
//   2. the code of each input byte, root to leaf, 0 = left, 1 = right;
//   3. bits packed most significant first, the last byte filled with 0s.
// A single-leaf tree gives codes of no bits; an empty input gives "00 00".
// The heap rules below fix the tree shape, so the bytes written match the
// game's files exactly.
#pragma once

#include <cstdint>

class HuffmanCoder {
 public:
  HuffmanCoder();
  virtual ~HuffmanCoder();

  // Clears all tables, counts and buffers.
  void Reset();

  // Packs `in_size` bytes into `out`; bytes past `out_capacity` are dropped
  // and not counted. Returns the packed size (at most the capacity).
  uint32_t Encode(uint8_t* out, uint32_t out_capacity, const uint8_t* in, uint32_t in_size);

  // Unpacks exactly `out_size` bytes. Never fails: reading past the input
  // gives 1 bits, and a tree with more than 255 internal nodes gives 0xFF
  // for the excess, so damaged input gives wrong bytes of the right count.
  // Returns the count written.
  uint32_t Decode(uint8_t* out, uint32_t out_size, const uint8_t* in, uint32_t in_size);
  // Whether the last Decode found a whole tree and every code inside its
  // input: bits after the last code (padding, trailing bytes) do not count.
  bool LastDecodeFitInput() const { return fit_input_; }

  // The most bytes a stream of `packed_size` bytes can hold under a tree of
  // two or more leaves: every code takes a bit, after at least 19 bits of
  // tree. Only a one-leaf tree, whose codes take no bits, gives more.
  static uint64_t MaxUnpackedSize(uint32_t packed_size);
  // Whether a stream whose first byte is `first` starts with a one-leaf tree.
  static bool StartsWithOneLeafTree(uint8_t first) { return (first & 0x80) == 0; }

 private:
  static constexpr int kNodes = 511;  // 0-255 leaves, 256-510 internal nodes

  void DownHeap(int i);
  void WriteTree(int node);
  int ReadTree();
  void PutBit(int bit);
  int GetBit();
  uint32_t DecodeTable(uint8_t* out, uint32_t out_size);

  const uint8_t* in_ = nullptr;
  uint32_t in_size_ = 0;
  uint32_t in_pos_ = 0;
  uint8_t* out_ = nullptr;
  uint32_t out_capacity_ = 0;
  uint32_t out_length_ = 0;
  uint32_t flushed_ = 0;
  int16_t read_bits_ = 0;   // bits left in bit_buffer_ while reading
  int16_t write_free_ = 8;  // free bits in bit_buffer_ while writing
  uint8_t bit_buffer_ = 0;
  int16_t heap_size_ = 0;
  int16_t heap_[kNodes + 1];  // 1-based
  int16_t parent_[kNodes];    // > 0: left child of it; < 0: right child of -it
  int16_t left_[kNodes];
  int16_t right_[kNodes];
  uint32_t freq_[kNodes];
  int16_t next_node_ = 256;
  bool tree_overflow_ = false;
  bool fit_input_ = false;
};
