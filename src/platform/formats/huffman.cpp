#include "platform/formats/huffman.h"

#include <cstring>

namespace {

// Decoding looks up this many bits at once; longer codes go on bit by bit
// from the internal node the table stops at.
constexpr int kTableBits = 13;
constexpr uint32_t kTableSize = 1u << kTableBits;
constexpr int kLookupsPerRefill = 4;
static_assert(kLookupsPerRefill * kTableBits <= 56, "a refill guarantees 56 bits");
static_assert(kTableBits <= 15, "bit counts are kept in 4 bits");

// One-code entry: bits 0-7 the byte (or node - 256 when bit 15 is set),
// bits 8-11 the number of bits the entry consumes.
constexpr uint16_t kEntryInternal = 0x8000;
// Two-code entry: bits 0-7 the first byte, 8-15 the second, 16-19 the bits
// consumed, bit 20 set when both bytes are decoded; bit 31 as above.
constexpr uint32_t kPairTwo = 1u << 20;
constexpr uint32_t kPairInternal = 1u << 31;

// Bits of the packed codes, most significant first, in a 64-bit window.
// Past the end of the input every bit is 1.
struct BitReader {
  const uint8_t* in;
  uint32_t size;
  uint64_t pos;  // next byte to load
  uint64_t acc = 0;
  int count = 0;  // valid bits at the top of acc

  void Refill() {
    if (pos + 8 <= size) {
      uint64_t v;
      std::memcpy(&v, in + pos, 8);
      v = __builtin_bswap64(v);
      acc |= v >> count;
      pos += static_cast<uint64_t>((63 - count) >> 3);
      count |= 56;
    } else {
      while (count < 56) {
        uint64_t b = pos < size ? in[pos] : 0xFF;
        ++pos;
        acc |= b << (56 - count);
        count += 8;
      }
    }
  }
  uint32_t Peek(int n) const { return static_cast<uint32_t>(acc >> (64 - n)); }
  void Skip(int n) {
    acc <<= n;
    count -= n;
  }
  int Bit() {
    if (count < 1) Refill();
    int b = static_cast<int>(acc >> 63);
    Skip(1);
    return b;
  }
};

}  // namespace

HuffmanCoder::HuffmanCoder() {
  Reset();
}

HuffmanCoder::~HuffmanCoder() = default;

void HuffmanCoder::Reset() {
  in_ = nullptr;
  in_size_ = in_pos_ = 0;
  out_ = nullptr;
  out_capacity_ = out_length_ = 0;
  flushed_ = 0;
  read_bits_ = 0;
  write_free_ = 8;
  bit_buffer_ = 0;
  tree_overflow_ = false;
  fit_input_ = false;
  heap_size_ = 0;
  std::memset(heap_, 0, sizeof heap_);
  std::memset(parent_, 0, sizeof parent_);
  std::memset(left_, 0, sizeof left_);
  std::memset(right_, 0, sizeof right_);
  std::memset(freq_, 0, sizeof freq_);
  next_node_ = 256;
}

// Sifts heap_[i] down. Ties keep the left child and keep the moving node
// above an equal child; these rules fix the tree and so the bytes written.
void HuffmanCoder::DownHeap(int i) {
  int k = heap_[i];
  while (2 * i <= heap_size_) {
    int j = 2 * i;
    if (j < heap_size_ && freq_[heap_[j + 1]] < freq_[heap_[j]]) ++j;
    if (freq_[k] <= freq_[heap_[j]]) break;
    heap_[i] = heap_[j];
    i = j;
  }
  heap_[i] = static_cast<int16_t>(k);
}

void HuffmanCoder::PutBit(int bit) {
  bit_buffer_ = static_cast<uint8_t>((bit_buffer_ << 1) | (bit & 1));
  if (--write_free_ == 0) {
    if (out_length_ < out_capacity_) out_[out_length_++] = bit_buffer_;
    ++flushed_;
    bit_buffer_ = 0;
    write_free_ = 8;
  }
}

void HuffmanCoder::WriteTree(int node) {
  if (node > 255) {
    PutBit(1);
    WriteTree(left_[node]);
    WriteTree(right_[node]);
  } else {
    PutBit(0);
    for (int b = 7; b >= 0; --b) PutBit((node >> b) & 1);
  }
}

uint32_t HuffmanCoder::Encode(uint8_t* out, uint32_t out_capacity, const uint8_t* in,
                              uint32_t in_size) {
  Reset();
  out_ = out;
  out_capacity_ = out ? out_capacity : 0;
  in_ = in;
  in_size_ = in_size;
  for (uint32_t i = 0; i < in_size; ++i) ++freq_[in[i]];

  for (int v = 0; v < 256; ++v) {
    if (freq_[v]) heap_[++heap_size_] = static_cast<int16_t>(v);
  }
  for (int i = heap_size_ / 2; i >= 1; --i) DownHeap(i);

  int root = 0;
  if (heap_size_ > 0) {
    while (heap_size_ > 1) {
      int k = next_node_++;
      int a = heap_[1];
      heap_[1] = heap_[heap_size_--];
      DownHeap(1);
      int b = heap_[1];
      freq_[k] = freq_[a] + freq_[b];
      heap_[1] = static_cast<int16_t>(k);
      DownHeap(1);
      parent_[a] = static_cast<int16_t>(k);
      parent_[b] = static_cast<int16_t>(-k);
      left_[k] = static_cast<int16_t>(a);
      right_[k] = static_cast<int16_t>(b);
    }
    root = heap_[1];
  }
  WriteTree(root);

  // Each byte's code is the path up from its leaf, written from the root end.
  // Codes are at most 255 bits; build them once per value.
  struct Code {
    uint8_t bits[32];  // most significant first
    int length;
  };
  static_assert(sizeof(Code::bits) * 8 >= 255);
  Code codes[256];
  for (int v = 0; v < 256; ++v) {
    codes[v].length = 0;
    if (!freq_[v]) continue;
    uint8_t path[256];
    int n = 0;
    for (int p = parent_[v]; p != 0;) {
      if (p > 0) {
        path[n++] = 0;
      } else {
        path[n++] = 1;
        p = -p;
      }
      p = parent_[p];
    }
    std::memset(codes[v].bits, 0, sizeof codes[v].bits);
    for (int i = 0; i < n; ++i) {
      if (path[n - 1 - i]) codes[v].bits[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
    }
    codes[v].length = n;
  }
  for (uint32_t i = 0; i < in_size; ++i) {
    const Code& c = codes[in[i]];
    for (int b = 0; b < c.length; ++b) PutBit((c.bits[b >> 3] >> (7 - (b & 7))) & 1);
  }
  // Fill the last byte with 0 bits.
  while (write_free_ < 8) PutBit(0);
  return out_length_;
}

int HuffmanCoder::GetBit() {
  if (read_bits_ == 0) {
    bit_buffer_ = in_pos_ < in_size_ ? in_[in_pos_] : 0xFF;
    ++in_pos_;
    read_bits_ = 8;
  }
  --read_bits_;
  return (bit_buffer_ >> read_bits_) & 1;
}

int HuffmanCoder::ReadTree() {
  if (GetBit()) {
    int k = next_node_++;
    if (k > 510) {
      tree_overflow_ = true;
      return -1;
    }
    left_[k] = static_cast<int16_t>(ReadTree());
    right_[k] = static_cast<int16_t>(ReadTree());
    return k;
  }
  int v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 1) | GetBit();
  return v;
}

uint64_t HuffmanCoder::MaxUnpackedSize(uint32_t packed_size) {
  // A root and two leaves: 1 + 9 + 9 bits.
  constexpr uint64_t kSmallestTreeBits = 19;
  const uint64_t bits = static_cast<uint64_t>(packed_size) * 8;
  return bits > kSmallestTreeBits ? bits - kSmallestTreeBits : 0;
}

uint32_t HuffmanCoder::Decode(uint8_t* out, uint32_t out_size, const uint8_t* in,
                              uint32_t in_size) {
  Reset();
  in_ = in;
  in_size_ = in ? in_size : 0;
  if (!out) return 0;
  int root = ReadTree();
  if (root <= 255) {
    // A single leaf: no bits per byte. A node number past 510 stands for 0xFF.
    std::memset(out, root < 0 ? 0xFF : root, out_size);
    fit_input_ = !tree_overflow_ && in_pos_ <= in_size_;
    return out_size;
  }

  // Table of the first kTableBits bits below the root, filled by walking the
  // tree: a leaf at depth d covers 2^(kTableBits-d) entries.
  uint16_t table[kTableSize];
  struct Frame {
    int node;
    uint32_t prefix;
    int depth;
  };
  Frame stack[kTableBits + 2];
  int sp = 0;
  stack[sp++] = {root, 0, 0};
  while (sp > 0) {
    Frame f = stack[--sp];
    if (f.node <= 255 || f.depth == kTableBits) {
      uint16_t entry =
          f.node <= 255 ? static_cast<uint16_t>((f.node < 0 ? 0xFF : f.node) | (f.depth << 8))
                        : static_cast<uint16_t>(kEntryInternal | (f.node - 256) | (f.depth << 8));
      uint32_t first = f.prefix << (kTableBits - f.depth);
      uint32_t n = 1u << (kTableBits - f.depth);
      for (uint32_t i = 0; i < n; ++i) table[first + i] = entry;
      continue;
    }
    stack[sp++] = {right_[f.node], (f.prefix << 1) | 1, f.depth + 1};
    stack[sp++] = {left_[f.node], f.prefix << 1, f.depth + 1};
  }

  // Where the first code leaves enough of the looked-up bits for a whole
  // second code, one lookup gives both bytes.
  uint32_t pair[kTableSize];
  for (uint32_t i = 0; i < kTableSize; ++i) {
    uint16_t e1 = table[i];
    uint32_t len1 = (e1 >> 8) & 0x0F;
    if (e1 & kEntryInternal) {
      pair[i] = kPairInternal | (e1 & 0xFF) | (len1 << 16);
      continue;
    }
    pair[i] = (e1 & 0xFF) | (len1 << 16);
    uint16_t e2 = table[(i << len1) & (kTableSize - 1)];
    uint32_t len2 = (e2 >> 8) & 0x0F;
    if (!(e2 & kEntryInternal) && len1 + len2 <= kTableBits) {
      pair[i] = (e1 & 0xFF) | ((e2 & 0xFF) << 8) | ((len1 + len2) << 16) | kPairTwo;
    }
  }

  // The codes start where the tree ended, which may be inside a byte.
  BitReader r{in_, in_size_, in_pos_};
  for (int i = read_bits_ - 1; i >= 0; --i) {
    r.acc |= static_cast<uint64_t>((bit_buffer_ >> i) & 1) << (63 - r.count);
    ++r.count;
  }
  auto walk = [&](uint32_t internal) {
    int node = 256 + static_cast<int>(internal & 0xFF);
    while (node > 255) node = r.Bit() ? right_[node] : left_[node];
    return static_cast<uint8_t>(node < 0 ? 0xFF : node);
  };
  uint32_t o = 0;
  // Each lookup may write a second, provisional byte, hence the margin.
  while (out_size - o >= 2 * kLookupsPerRefill) {
    r.Refill();
    for (int k = 0; k < kLookupsPerRefill; ++k) {
      uint32_t e = pair[r.Peek(kTableBits)];
      r.Skip(static_cast<int>((e >> 16) & 0x0F));
      if (e & kPairInternal) {
        out[o++] = walk(e);
        break;
      }
      out[o] = static_cast<uint8_t>(e);
      out[o + 1] = static_cast<uint8_t>(e >> 8);
      o += 1 + ((e >> 20) & 1);
    }
  }
  for (; o < out_size; ++o) {
    if (r.count < 32) r.Refill();
    uint16_t e = table[r.Peek(kTableBits)];
    r.Skip((e >> 8) & 0x0F);
    out[o] = e & kEntryInternal ? walk(e) : static_cast<uint8_t>(e);
  }
  // Bits loaded but not yet taken are still in the accumulator.
  fit_input_ = !tree_overflow_ &&
               r.pos * 8 - static_cast<uint64_t>(r.count) <= static_cast<uint64_t>(in_size_) * 8;
  return out_size;
}
