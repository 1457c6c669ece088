#include "platform/formats/huffman.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/shell/random.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

Bytes Encode(const Bytes& in) {
  HuffmanCoder coder;
  Bytes out(in.size() * 32 + 600);  // codes are at most 255 bits
  uint32_t n = coder.Encode(out.data(), static_cast<uint32_t>(out.size()), in.data(),
                            static_cast<uint32_t>(in.size()));
  out.resize(n);
  return out;
}

Bytes Decode(const Bytes& packed, size_t n) {
  HuffmanCoder coder;
  Bytes out(n);
  EXPECT_EQ(coder.Decode(out.data(), static_cast<uint32_t>(n), packed.data(),
                         static_cast<uint32_t>(packed.size())),
            n);
  return out;
}

// Bit-at-a-time decoder written straight from the stream's description, to
// check the table-driven one against.
Bytes ReferenceDecode(const Bytes& in, size_t n) {
  size_t bit = 0;
  auto get = [&]() -> int {
    size_t byte = bit / 8;
    int v = byte < in.size() ? in[byte] : 0xFF;
    int b = (v >> (7 - bit % 8)) & 1;
    ++bit;
    return b;
  };
  int next = 256;
  std::vector<int> left(511), right(511);
  auto read_tree = [&](auto&& self) -> int {
    if (get()) {
      int k = next++;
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
  Bytes out;
  for (size_t i = 0; i < n; ++i) {
    int node = root;
    while (node > 255) node = get() ? right[node] : left[node];
    out.push_back(static_cast<uint8_t>(node < 0 ? 0xFF : node));
  }
  return out;
}

TEST(HuffmanCoder, EncodesTheGoldenBytes) {
  struct Case {
    std::string input;
    Bytes packed;
  } cases[] = {
      {"aaa", {0x30, 0x80}},  // the tree alone: 0, then 'a'
      {"aab", {0x98, 0x8c, 0x38}},
      {"abracadabra", {0x98, 0x67, 0x2c, 0xc8, 0x63, 0x31, 0x3c, 0xd6, 0x3c}},
      {"", {0x00, 0x00}},  // the single leaf 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Encode(Of(c.input)), c.packed);
    EXPECT_EQ(Decode(c.packed, c.input.size()), Of(c.input));
  }
}

TEST(HuffmanCoder, RoundTripsEvenAndSkewedData) {
  std::vector<Bytes> inputs;
  Bytes even;
  for (int r = 0; r < 40; ++r) {
    for (int v = 0; v < 256; ++v) even.push_back(static_cast<uint8_t>((v * 7 + r) & 0xFF));
  }
  inputs.push_back(even);
  GameSrand(5);
  Bytes skewed;
  for (int i = 0; i < 30000; ++i) {
    int v = 0;
    while (v < 40 && GameRand() % 3 == 0) ++v;  // geometric: long codes for rare values
    skewed.push_back(static_cast<uint8_t>(v * 5));
  }
  inputs.push_back(skewed);
  // Frequencies of a Fibonacci-like spread give the deepest trees.
  Bytes deep;
  uint32_t a = 1, b = 1;
  for (int v = 0; v < 20; ++v) {
    for (uint32_t k = 0; k < a; ++k) deep.push_back(static_cast<uint8_t>(v));
    uint32_t c = a + b;
    a = b;
    b = c;
  }
  inputs.push_back(deep);
  inputs.push_back(Bytes(5000, 0x42));
  inputs.push_back(Of("x"));
  for (const Bytes& in : inputs) {
    SCOPED_TRACE(in.size());
    Bytes packed = Encode(in);
    EXPECT_EQ(Decode(packed, in.size()), in);
    EXPECT_EQ(ReferenceDecode(packed, in.size()), in);
    // The bound an archive checks its members' sizes against never refuses
    // what the encoder writes; only a one-leaf tree unpacks past it.
    if (HuffmanCoder::StartsWithOneLeafTree(packed[0])) {
      EXPECT_EQ(std::set<uint8_t>(in.begin(), in.end()).size(), 1u);
    } else {
      EXPECT_LE(in.size(), HuffmanCoder::MaxUnpackedSize(static_cast<uint32_t>(packed.size())));
    }
  }
}

TEST(HuffmanCoder, TheSizeBoundIsTheBitsLeftAfterTheSmallestTree) {
  // Two leaves (19 bits of tree) and five one-bit codes fill three bytes.
  const Bytes tight = Encode(Of("aabab"));
  ASSERT_EQ(tight.size(), 3u);
  EXPECT_FALSE(HuffmanCoder::StartsWithOneLeafTree(tight[0]));
  EXPECT_EQ(HuffmanCoder::MaxUnpackedSize(3), 5u);
  EXPECT_EQ(HuffmanCoder::MaxUnpackedSize(2), 0u);
  EXPECT_EQ(HuffmanCoder::MaxUnpackedSize(0), 0u);
  EXPECT_EQ(HuffmanCoder::MaxUnpackedSize(0xFFFFFFFFu), 0xFFFFFFFFull * 8 - 19);
}

TEST(HuffmanCoder, EncodeIntoTooSmallABufferReturnsTheCapacity) {
  Bytes in = Of("the quick brown fox jumps over the lazy dog, again and again");
  Bytes full = Encode(in);
  ASSERT_GT(full.size(), 10u);
  Bytes out(full.size(), 0xEE);
  HuffmanCoder coder;
  EXPECT_EQ(coder.Encode(out.data(), 10, in.data(), static_cast<uint32_t>(in.size())), 10u);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 10, full.begin()));
  for (size_t i = 10; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << i;
}

TEST(HuffmanCoder, PadBitsAreReadAsCodesAndTheEndGivesOneBits) {
  // "aab": 19 tree bits, codes 1 1 0 ('a' is right), two pad bits 0 0 ('b',
  // 'b'), and past the end every bit is 1 ('a').
  EXPECT_EQ(Decode({0x98, 0x8c, 0x38}, 6), Of("aabbba"));
}

TEST(HuffmanCoder, TooManyInternalNodesDecodeAs0xFF) {
  // No input at all reads as 1 bits: 255 internal nodes, then node numbers
  // past 510, which stand for 0xFF.
  EXPECT_EQ(Decode({}, 4), Bytes(4, 0xFF));
}

// Whether the tree and every code lay inside the input: bits after the last
// code do not matter, codes that run past the end do.
TEST(HuffmanCoder, ADecodeTellsWhetherItsCodesFitTheInput) {
  Bytes text;
  for (int i = 0; i < 50000; ++i)
    text.push_back(static_cast<uint8_t>("tarvo vekke "[i % 12] + i % 3));
  const Bytes big = Encode(text);
  Bytes big_cut(big.begin(), big.end() - 1), big_more = big;
  big_more.push_back(0);
  struct Case {
    const char* name;
    Bytes in;
    size_t n;
    bool fits;
  } cases[] = {
      // "aab": 19 tree bits, then a bit a code.
      {"aab", {0x98, 0x8c, 0x38}, 3, true},
      {"pad bits read as codes", {0x98, 0x8c, 0x38}, 5, true},
      {"one code past the end", {0x98, 0x8c, 0x38}, 6, false},
      {"last byte cut", {0x98, 0x8c}, 3, false},
      {"a byte more", {0x98, 0x8c, 0x38, 0xFF}, 3, true},
      {"one leaf, any size", {0x00, 0x00}, 100000, true},
      {"one leaf cut", {0x00}, 5, false},
      {"too many internal nodes", {}, 4, false},
      {"a long stream", big, text.size(), true},
      {"a long stream cut", big_cut, text.size(), false},
      {"a long stream and a byte more", big_more, text.size(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(c.n);
    HuffmanCoder coder;
    coder.Decode(out.data(), static_cast<uint32_t>(c.n), c.in.data(),
                 static_cast<uint32_t>(c.in.size()));
    EXPECT_EQ(coder.LastDecodeFitInput(), c.fits);
  }
}

TEST(HuffmanCoder, GarbageNeverWritesPastTheOutputAndMatchesTheReference) {
  GameSrand(77);
  for (int round = 0; round < 300; ++round) {
    Bytes in(GameRand() % 64);
    for (auto& b : in) b = static_cast<uint8_t>(GameRand() % 3 == 0 ? 0xFF : GameRand());
    size_t n = GameRand() % 300;
    Bytes out(n + 8, 0xA5);
    HuffmanCoder coder;
    ASSERT_EQ(coder.Decode(out.data(), static_cast<uint32_t>(n), in.data(),
                           static_cast<uint32_t>(in.size())),
              n);
    for (size_t i = n; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5);
    out.resize(n);
    ASSERT_EQ(out, ReferenceDecode(in, n)) << "round " << round;
  }
}

}  // namespace
