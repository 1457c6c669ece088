/*
 * Packs and unpacks LZSS streams through one file, Packed.bin, and compares the bytes. Write packs
 * data and returns the stream, Put stores a stream as given, and ReadAlloc and ReadInto unpack
 * what the file holds at that moment. Expected streams come from fixed hex or from NaiveLzss, a
 * slow search that must agree byte for byte; other tests compare the unpacked data with the input.
 * A stream is the unpacked size, the item count, one flag bit per item, the payload size and the
 * payload, where an item is a literal byte or a two-byte token.
 */
#include "platform/formats/lzss_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/shell/random.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Spaces are only for reading and are dropped before the digits are paired. Numbers are written as
// they lie in the file, low byte first, so 64000000 is 100.
Bytes FromHex(const std::string& hex) {
  Bytes out;
  std::string digits;
  for (char c : hex) {
    if (c != ' ') digits.push_back(c);
  }
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// The plain search the stream format was made with: every distance nearest
// first, a longer match replaces the best, stop at 32.
Bytes NaiveLzss(const Bytes& data) {
  const uint32_t size = static_cast<uint32_t>(data.size());
  Bytes flags, payload;
  uint32_t items = 0, pos = 0;
  while (pos < size) {
    uint32_t m = pos + 32 < size ? 32 : size - pos;
    uint32_t best = 0, best_d = 0;
    // A distance may not reach before the start of the data nor further back than 2048.
    uint32_t limit = pos < 2048 ? pos : 2048;
    for (uint32_t d = 1; d <= limit; ++d) {
      // The compared bytes may run on past pos, so a match can overlap what it produces: in a run
      // of zeros, distance 1 matches all 32.
      uint32_t j = 0;
      while (j < m && data[pos - d + j] == data[pos + j]) ++j;
      // Only a strictly longer match replaces the best, so among equal lengths the nearest
      // distance stays.
      if (j > best) {
        best = j;
        best_d = d;
        if (best == 32) break;
      }
    }
    if (items % 8 == 0) flags.push_back(0);
    // A token takes two bytes, so a match of two saves nothing and is written as literals.
    if (best >= 3) {
      // Length - 1 fills the low 5 bits and distance - 1 the upper 11. Length 6 at distance 3
      // gives 5 | 2 << 5 = 0x45; length 32 at distance 2048 gives 0xFFFF, which just fits.
      RecordWriter(&payload).U16(static_cast<uint16_t>((best - 1) | ((best_d - 1) << 5)));
      flags.back() |= static_cast<uint8_t>(1u << (items % 8));
      pos += best;
    } else {
      payload.push_back(data[pos++]);
    }
    ++items;
  }
  Bytes out;
  RecordWriter w(&out);
  w.U32(size);
  w.U32(items);
  w.Bytes(flags.data(), flags.size());
  w.U32(static_cast<uint32_t>(payload.size()));
  w.Bytes(payload.data(), payload.size());
  return out;
}

class LzssStreamTest : public tvo_test::HostTest {
 protected:
  Bytes Write(const Bytes& data) {
    host::File* f = host::FileOpen("Packed.bin", host::FILE_WRITE);
    EXPECT_NE(f, nullptr);
    EXPECT_TRUE(LzssWrite(f, data.data(), static_cast<uint32_t>(data.size())));
    // The file is closed before it is read back by name, so that all written bytes are in it.
    host::FileClose(f);
    Bytes out;
    EXPECT_TRUE(host::ReadWholeFile("Packed.bin", &out));
    return out;
  }
  void Put(const Bytes& bytes) {
    ASSERT_TRUE(host::WriteFileAtomic("Packed.bin", bytes.data(), bytes.size()));
  }
  bool ReadAlloc(Bytes* out, uint32_t* size) {
    host::File* f = host::FileOpen("Packed.bin", host::FILE_READ);
    EXPECT_NE(f, nullptr);
    bool ok = LzssReadAlloc(f, out, size);
    host::FileClose(f);
    return ok;
  }
  bool ReadInto(uint8_t* dst, uint32_t capacity, uint32_t* size) {
    host::File* f = host::FileOpen("Packed.bin", host::FILE_READ);
    EXPECT_NE(f, nullptr);
    bool ok = LzssReadInto(f, dst, capacity, size);
    host::FileClose(f);
    return ok;
  }
};

Bytes RandomBytes(uint32_t seed, size_t n, int alphabet) {
  GameSrand(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<uint8_t>(GameRand() % alphabet);
  return out;
}

// A hundred zeros become one literal, three tokens of 32 and one of 3, all at distance 1: five
// items, 1 + 4 * 2 = 9 payload bytes, and flags 0x1e because items 1 to 4 are tokens. Empty input
// still writes its three zero words, with no flag byte.
TEST_F(LzssStreamTest, WritesTheGoldenBytes) {
  struct Case {
    const char* name;
    Bytes input;
    const char* hex;
  } cases[] = {
      {"hundred zeros", Bytes(100, 0), "64000000 05000000 1e 09000000 00 1f00 1f00 1f00 0200"},
      {"abc three times", Bytes{'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'},
       "09000000 04000000 08 05000000 616263 4500"},
      // "abab": the best match at pos 2 is 2 bytes long, so two literals.
      {"length two stays literal", Bytes{'a', 'b', 'a', 'b'},
       "04000000 04000000 00 04000000 61626162"},
      {"empty", Bytes{}, "00000000 00000000 00000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Write(c.input), FromHex(c.hex));
  }
}

TEST_F(LzssStreamTest, IndexedSearchMatchesNaiveSearchOnRandomData) {
  struct Case {
    uint32_t seed;
    size_t size;
    int alphabet;  // small alphabets give many short, equal-length matches
  } cases[] = {{1, 5000, 2}, {2, 9000, 3}, {3, 6000, 4}, {4, 4000, 256}, {5, 7000, 16}, {6, 40, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    Bytes data = RandomBytes(c.seed, c.size, c.alphabet);
    EXPECT_EQ(Write(data), NaiveLzss(data));
  }
  // Runs of repeated blocks spaced just around the 2048 window.
  Bytes data = RandomBytes(7, 2100, 256);
  // The first 40 bytes come again 2100 bytes later, 52 beyond the window, so no token may point
  // back to them.
  Bytes tail(data.begin(), data.begin() + 40);
  data.insert(data.end(), tail.begin(), tail.end());
  data.insert(data.end(), 500, 'x');
  EXPECT_EQ(Write(data), NaiveLzss(data));
}

TEST_F(LzssStreamTest, RoundTripsMixedDataAcrossTheWindowAndLengthEdges) {
  Bytes data = RandomBytes(11, 3000, 256);
  // A copy exactly 2048 back and one 2049 back (out of reach).
  Bytes block(data.begin() + 100, data.begin() + 140);
  data.insert(data.end(), block.begin(), block.end());  // at 3000, source at 100: too far
  // The bytes are copied out first, because insert may move the storage of data and leave
  // iterators into it invalid.
  Bytes near(data.begin() + 3040 - 2048, data.begin() + 3040 - 2048 + 32);
  data.insert(data.end(), near.begin(), near.end());  // exactly 2048 back, 32 long
  // One more than the longest token: the first can go as a literal and the other 32 as one full
  // token.
  data.insert(data.end(), 33, 'z');
  Put(Write(data));
  Bytes out;
  uint32_t size = 0;
  ASSERT_TRUE(ReadAlloc(&out, &size));
  EXPECT_EQ(size, data.size());
  EXPECT_EQ(out, data);
}

TEST_F(LzssStreamTest, ReadIntoRespectsTheCapacity) {
  Bytes data = RandomBytes(12, 1000, 8);
  Put(Write(data));
  // The 16 extra bytes and the fill value show any write past the capacity, or any write at all
  // when the call is refused.
  Bytes dst(1000 + 16, 0xAA);
  uint32_t size = 0;
  EXPECT_FALSE(ReadInto(dst.data(), 999, &size));
  EXPECT_EQ(size, 1000u);  // reported so the caller can say what was too large
  for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(dst[i], 0xAA) << i;
  ASSERT_TRUE(ReadInto(dst.data(), 1000, nullptr));
  EXPECT_TRUE(std::equal(data.begin(), data.end(), dst.begin()));
  EXPECT_EQ(dst[1000], 0xAA);
}

// A reader that took in more than the stream would swallow the extra byte, and data stored behind
// a stream in the same file would be lost.
TEST_F(LzssStreamTest, LeavesTheFileJustPastTheStream) {
  Bytes packed = Write(Bytes(100, 7));
  packed.push_back(0x5A);
  Put(packed);
  host::File* f = host::FileOpen("Packed.bin", host::FILE_READ);
  Bytes out;
  ASSERT_TRUE(LzssReadAlloc(f, &out, nullptr));
  uint8_t next = 0;
  EXPECT_EQ(host::FileRead(f, &next, 1), 1u);
  EXPECT_EQ(next, 0x5A);
  host::FileClose(f);
}

// Each stream breaks one rule. In the second, 0x0022 is length 3 at distance 2 when only one byte
// has been produced. In the huge S case a single item can give at most 32 bytes.
TEST_F(LzssStreamTest, DamagedStreamsFailAndLeaveNoBlock) {
  struct Case {
    const char* name;
    const char* hex;
  } cases[] = {
      {"token before the start", "03000000 01000000 01 02000000 0200"},
      {"token past the start by one", "04000000 02000000 02 03000000 61 2200"},
      {"truncated payload", "09000000 04000000 08 05000000 616263 45"},
      {"truncated flags", "09000000 40000000 08"},
      {"truncated header", "0900"},
      {"items expand past S", "02000000 03000000 00 03000000 616263"},
      {"items fall short of S", "05000000 02000000 00 02000000 6162"},
      {"payload shorter than the items", "03000000 03000000 00 02000000 6162"},
      {"huge S from few items", "ffffff7f 01000000 01 02000000 0000"},
      {"huge item count", "10000000 ffffffff 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(FromHex(c.hex));
    // Starts with content, so that an empty result proves the failed read cleared it.
    Bytes out{1, 2, 3};
    EXPECT_FALSE(ReadAlloc(&out, nullptr));
    EXPECT_TRUE(out.empty());
    // Apart from the huge S, no complete size here is above 16, so 64 bytes are enough and the
    // failure must come from the damage.
    uint8_t dst[64];
    EXPECT_FALSE(ReadInto(dst, sizeof dst, nullptr));
  }
}

// The copy must go byte by byte in rising order, since four of the five source bytes are written
// by the token itself.
TEST_F(LzssStreamTest, TokensOverlapTheirOwnOutput) {
  // 'a' then a token of length 5 at distance 1: "aaaaaa".
  Put(FromHex("06000000 02000000 02 03000000 61 0400"));
  Bytes out;
  ASSERT_TRUE(ReadAlloc(&out, nullptr));
  EXPECT_EQ(out, Bytes(6, 'a'));
}

// Replay files: a mostly zero block of wave records and then pad words that
// hold the same value for many frames.
Bytes ReplayLike(size_t size) {
  Bytes out(168188, 0);
  GameSrand(99);
  for (size_t i = 0; i < out.size(); i += 4 + GameRand() % 200) out[i] = GameRand() & 0xFF;
  while (out.size() < size) {
    uint16_t word = static_cast<uint16_t>(GameRand() & 0x1FF);
    int run = 1 + GameRand() % 40;
    for (int k = 0; k < run && out.size() < size; ++k) RecordWriter(&out).U16(word);
  }
  // A word adds two bytes and can pass an odd size by one; this also cuts the first block when
  // size is below 168188.
  out.resize(size);
  return out;
}

// Its speed is measured in bench/ (the replay-sized block there).
TEST_F(LzssStreamTest, PacksAReplaySizedBlockLikeTheNaiveSearch) {
  Bytes data = ReplayLike(256 * 1024);
  Bytes packed = Write(data);
  // The naive search may try 2048 distances at each position, so it runs only on 20,000 bytes from
  // the sparse block and 20,000 from the pad words; the round trip covers the whole.
  Bytes head(data.begin(), data.begin() + 20000);
  Bytes tail(data.end() - 20000, data.end());
  EXPECT_EQ(Write(head), NaiveLzss(head));
  EXPECT_EQ(Write(tail), NaiveLzss(tail));
  // Packing head and tail has overwritten Packed.bin, so the full stream must be put back before
  // it is read.
  Put(packed);
  Bytes out;
  ASSERT_TRUE(ReadAlloc(&out, nullptr));
  EXPECT_EQ(out, data);
}

}  // namespace
