#include "platform/formats/lzss_stream.h"

#include <cstring>

#include "platform/formats/byte_io.h"

namespace {

constexpr uint32_t kMaxLength = 32;
constexpr uint32_t kMinLength = 3;
constexpr uint32_t kMaxDistance = 2048;

// Hash of the three bytes at a position; chains link every earlier position
// of the same hash, nearest first.
constexpr uint32_t kHashBits = 15;
constexpr uint32_t kHashSize = 1u << kHashBits;
constexpr uint32_t kWindowMask = kMaxDistance - 1;
constexpr int32_t kNone = -1;

inline uint32_t Hash3(const uint8_t* p) {
  return (GetLe24(p) * 2654435761u) >> (32 - kHashBits);
}

bool ReadU32(host::File* file, uint32_t* v) {
  uint8_t b[4];
  if (host::FileRead(file, b, 4) != 4) return false;
  *v = GetLe32(b);
  return true;
}

// Bytes left between the file's position and its end; -1 when unknown.
int64_t Remaining(host::File* file) {
  int64_t pos = host::FileTell(file);
  int64_t size = host::FileSize(file);
  if (pos < 0 || size < 0) return -1;
  return size > pos ? size - pos : 0;
}

// Reads the flag bits and the payload after S, checking every count against
// what is left of the file so that a hostile header cannot make us allocate.
bool ReadItems(host::File* file, uint32_t* size, std::vector<uint8_t>* flags,
               std::vector<uint8_t>* payload, uint32_t* items) {
  int64_t left = Remaining(file);
  uint32_t s = 0, n = 0, p = 0;
  if (left < 12 || !ReadU32(file, &s) || !ReadU32(file, &n)) return false;
  *size = s;
  uint64_t flag_bytes = (static_cast<uint64_t>(n) + 7) / 8;
  if (flag_bytes + 12 > static_cast<uint64_t>(left)) return false;
  flags->resize(static_cast<size_t>(flag_bytes));
  if (host::FileRead(file, flags->data(), flags->size()) != flags->size()) return false;
  if (!ReadU32(file, &p)) return false;
  // Every item takes at least one payload byte and gives at most 32 bytes.
  if (static_cast<uint64_t>(p) + flag_bytes + 12 > static_cast<uint64_t>(left) || p < n ||
      static_cast<uint64_t>(s) > static_cast<uint64_t>(n) * kMaxLength)
    return false;
  payload->resize(p);
  if (host::FileRead(file, payload->data(), p) != p) return false;
  *items = n;
  return true;
}

// Expands the items into dst, which holds exactly `size` bytes.
bool Expand(const std::vector<uint8_t>& flags, const std::vector<uint8_t>& payload, uint32_t items,
            uint8_t* dst, uint32_t size) {
  uint32_t out = 0;
  size_t in = 0;
  const size_t p = payload.size();
  for (uint32_t k = 0; k < items; ++k) {
    if (flags[k >> 3] & (1u << (k & 7))) {
      if (in + 2 > p) return false;
      uint32_t token = GetLe16(&payload[in]);
      in += 2;
      uint32_t length = (token & 0x1F) + 1;
      uint32_t distance = (token >> 5) + 1;
      if (distance > out || length > size - out) return false;
      uint8_t* d = dst + out;
      const uint8_t* s = d - distance;
      for (uint32_t j = 0; j < length; ++j) d[j] = s[j];
      out += length;
    } else {
      if (in >= p || out >= size) return false;
      dst[out++] = payload[in++];
    }
  }
  return out == size;
}

}  // namespace

void LzssPack(const uint8_t* data, uint32_t size, std::vector<uint8_t>* out) {
  std::vector<uint8_t> flags;
  std::vector<uint8_t> payload;
  payload.reserve(size / 2 + 16);
  RecordWriter put(&payload);
  uint32_t items = 0;

  // head[h]: latest position with hash h; prev[pos & mask]: the position
  // before it with the same hash. The window never exceeds 2048 bytes, so a
  // ring of 2048 links suffices; links older than the window are cut by the
  // distance test. Walking a chain visits candidates nearest first, exactly
  // the naive search's order, and every match of 3 or more bytes is on the
  // chain, so the chosen (length, distance) is the same.
  std::vector<int32_t> head(kHashSize, kNone);
  std::vector<int32_t> prev(kMaxDistance, kNone);
  uint32_t inserted = 0;  // positions below this are in the chains
  auto insert_up_to = [&](uint32_t end) {
    for (; inserted < end; ++inserted) {
      if (inserted + kMinLength > size) continue;
      uint32_t h = Hash3(data + inserted);
      prev[inserted & kWindowMask] = head[h];
      head[h] = static_cast<int32_t>(inserted);
    }
  };

  uint32_t pos = 0;
  while (pos < size) {
    uint32_t m = pos + kMaxLength < size ? kMaxLength : size - pos;
    uint32_t best_len = 0, best_dist = 0;
    if (m >= kMinLength) {
      insert_up_to(pos);
      const uint8_t* cur = data + pos;
      int32_t cand = head[Hash3(cur)];
      while (cand != kNone) {
        uint32_t dist = pos - static_cast<uint32_t>(cand);
        if (dist > kMaxDistance) break;
        const uint8_t* src = data + cand;
        // A candidate can only win by matching at index best_len too.
        if (src[best_len] == cur[best_len]) {
          uint32_t j = 0;
          while (j < m && src[j] == cur[j]) ++j;
          if (j > best_len) {
            best_len = j;
            best_dist = dist;
            if (best_len == m) break;  // m is 32 or the rest of the input
          }
        }
        int32_t next = prev[static_cast<uint32_t>(cand) & kWindowMask];
        // A link older than the window was overwritten by a newer position.
        if (next != kNone && static_cast<uint32_t>(next) >= static_cast<uint32_t>(cand)) break;
        cand = next;
      }
    }
    if (items % 8 == 0) flags.push_back(0);
    if (best_len >= kMinLength) {
      put.U16(static_cast<uint16_t>((best_len - 1) | ((best_dist - 1) << 5)));
      flags.back() |= static_cast<uint8_t>(1u << (items % 8));
      pos += best_len;
    } else {
      put.U8(data[pos]);
      pos += 1;
    }
    ++items;
  }

  out->clear();
  out->reserve(12 + flags.size() + payload.size());
  RecordWriter w(out);
  w.U32(size);
  w.U32(items);
  w.Bytes(flags.data(), flags.size());
  w.U32(static_cast<uint32_t>(payload.size()));
  w.Bytes(payload.data(), payload.size());
}

bool LzssWrite(host::File* file, const uint8_t* data, uint32_t size) {
  std::vector<uint8_t> out;
  LzssPack(data, size, &out);
  return host::FileWrite(file, out.data(), out.size()) == out.size();
}

bool LzssReadInto(host::File* file, uint8_t* dst, uint32_t capacity, uint32_t* size_out) {
  if (!file) return false;
  std::vector<uint8_t> flags, payload;
  uint32_t size = 0, items = 0;
  bool ok = ReadItems(file, &size, &flags, &payload, &items);
  if (size_out) *size_out = size;
  if (!ok || size > capacity || (size > 0 && !dst)) return false;
  return Expand(flags, payload, items, dst, size);
}

bool LzssReadAlloc(host::File* file, std::vector<uint8_t>* out, uint32_t* size_out) {
  if (!out) return false;
  out->clear();
  if (!file) return false;
  std::vector<uint8_t> flags, payload;
  uint32_t size = 0, items = 0;
  bool ok = ReadItems(file, &size, &flags, &payload, &items);
  if (size_out) *size_out = size;
  if (!ok) return false;
  out->assign(size, 0);
  if (!Expand(flags, payload, items, out->data(), size)) {
    out->clear();
    out->shrink_to_fit();
    return false;
  }
  return true;
}
