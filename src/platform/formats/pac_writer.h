// The PAC archive writer, the method-1 packer and the Huffman packing loop,
// beside their readers. The game only reads archives; the tools and the
// tests build theirs with this code.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/formats/archive.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/huffman.h"
#include "platform/formats/pac_lzss.h"

namespace pac_writer {

// Greedy method-1 packer over the ring the decoder keeps: references reach
// back at most 4,095 bytes into the output and never into the ring's
// initial zeros. Lengths 3..18.
inline std::vector<uint8_t> PacLzssEncode(const uint8_t* in, uint32_t size) {
  constexpr uint32_t kMin = 3;
  constexpr uint32_t kMax = PacLzss::kMaxLength;
  constexpr uint32_t kWindow = PacLzss::kRingSize - 1;
  constexpr uint32_t kHashSize = 1u << 14;
  constexpr int kMaxChain = 128;  // only speed depends on it
  std::vector<int32_t> head(kHashSize, -1);
  std::vector<int32_t> prev(PacLzss::kRingSize, -1);
  auto hash = [&](uint32_t p) { return (GetLe24(in + p) * 2654435761u) >> 18; };
  uint32_t inserted = 0;
  auto insert_up_to = [&](uint32_t end) {
    for (; inserted < end; ++inserted) {
      if (inserted + kMin > size) continue;
      uint32_t h = hash(inserted);
      prev[inserted & (PacLzss::kRingSize - 1)] = head[h];
      head[h] = static_cast<int32_t>(inserted);
    }
  };

  std::vector<uint8_t> out;
  out.reserve(size + size / 8 + 16);
  size_t flag_at = 0;
  int items = 8;
  uint32_t pos = 0;
  while (pos < size) {
    if (items == 8) {
      flag_at = out.size();
      out.push_back(0);
      items = 0;
    }
    uint32_t m = size - pos < kMax ? size - pos : kMax;
    uint32_t best = 0, best_pos = 0;
    if (m >= kMin) {
      insert_up_to(pos);
      int32_t cand = head[hash(pos)];
      for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain) {
        uint32_t c = static_cast<uint32_t>(cand);
        if (pos - c > kWindow) break;
        uint32_t j = 0;
        while (j < m && in[c + j] == in[pos + j]) ++j;
        if (j > best) {
          best = j;
          best_pos = c;
          if (best == m) break;
        }
        int32_t next = prev[c & (PacLzss::kRingSize - 1)];
        if (next >= cand) break;
        cand = next;
      }
    }
    if (best >= kMin) {
      uint32_t ring = (PacLzss::kRingStart + best_pos) & (PacLzss::kRingSize - 1);
      out.push_back(static_cast<uint8_t>(ring));
      out.push_back(static_cast<uint8_t>(((ring >> 8) << 4) | (best - kMin)));
      pos += best;
    } else {
      out[flag_at] |= static_cast<uint8_t>(1u << items);
      out.push_back(in[pos]);
      pos += 1;
    }
    ++items;
  }
  return out;
}

// Packs with the Huffman coder, growing the buffer until nothing is dropped.
inline std::vector<uint8_t> HuffmanEncode(const uint8_t* in, uint32_t size) {
  HuffmanCoder coder;
  std::vector<uint8_t> out(size + size / 2 + 1024);
  for (;;) {
    uint32_t n = coder.Encode(out.data(), static_cast<uint32_t>(out.size()), in, size);
    if (n < out.size()) {
      out.resize(n);
      return out;
    }
    out.resize(out.size() * 2);
  }
}

struct Member {
  std::string name;  // Shift-JIS, at most 63 bytes
  std::vector<uint8_t> data;
};

// Builds a whole PAC file with every member packed by `method`. False with
// a message when a name does not fit or the archive would pass 4 GiB.
inline bool BuildPac(uint32_t method, const std::vector<Member>& members, std::vector<uint8_t>* out,
                     std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (method > PAC_HUFFMAN) return fail("unknown method " + std::to_string(method));
  std::vector<std::vector<uint8_t>> packed;
  for (const Member& m : members) {
    if (m.name.size() >= kPacNameSize || m.name.find('\0') != std::string::npos)
      return fail("member name longer than 63 bytes: " + m.name);
    if (m.data.size() > UINT32_MAX) return fail("member too large: " + m.name);
    const uint32_t n = static_cast<uint32_t>(m.data.size());
    if (method == PAC_LZSS) {
      packed.push_back(PacLzssEncode(m.data.data(), n));
    } else if (method == PAC_HUFFMAN) {
      packed.push_back(HuffmanEncode(m.data.data(), n));
    } else {
      packed.push_back(m.data);
    }
  }
  uint64_t offset = kPacHeaderSize + static_cast<uint64_t>(members.size()) * kPacEntrySize;
  uint64_t total = offset;
  for (const auto& p : packed) total += p.size();
  if (total > UINT32_MAX || members.size() > INT32_MAX) return fail("archive larger than 4 GiB");

  out->clear();
  out->reserve(static_cast<size_t>(total));
  RecordWriter w(out);
  w.Bytes("PAC", 4);  // the fourth byte is not examined; 0
  w.U32(static_cast<uint32_t>(members.size()));
  w.U32(method);
  for (size_t i = 0; i < members.size(); ++i) {
    w.Bytes(members[i].name.data(), members[i].name.size());
    w.Zeros(kPacNameSize - members[i].name.size());
    w.U32(static_cast<uint32_t>(offset));
    w.U32(static_cast<uint32_t>(members[i].data.size()));
    w.U32(static_cast<uint32_t>(packed[i].size()));
    offset += packed[i].size();
  }
  for (const auto& p : packed) w.Bytes(p.data(), p.size());
  return true;
}

}  // namespace pac_writer
