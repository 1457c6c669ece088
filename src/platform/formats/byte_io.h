// The one little-endian reader and writer of the game's binary layouts
// (archives, pictures, sounds, fonts, scripts, tables, saves), and the get
// and put of one value in place on a buffer the caller has bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

inline uint16_t GetLe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetLe24(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16);
}
inline uint32_t GetLe32(const uint8_t* p) {
  return GetLe24(p) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetLeS32(const uint8_t* p) {
  return static_cast<int32_t>(GetLe32(p));
}
inline void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, static_cast<uint16_t>(v));
  PutLe16(p + 2, static_cast<uint16_t>(v >> 16));
}

// Reads fields in order from a byte range. A read past the end yields zeros
// and clears ok(), so a short record fails as a whole, never out of bounds.
class RecordReader {
 public:
  RecordReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
  explicit RecordReader(const std::vector<uint8_t>& bytes)
      : RecordReader(bytes.data(), bytes.size()) {}

  bool ok() const { return ok_; }
  size_t size() const { return size_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  // The bytes from the position on (remaining() of them).
  const uint8_t* here() const { return data_ + pos_; }

  void Bytes(void* out, size_t n) {
    if (n > remaining()) {
      std::memset(out, 0, n);
      Fail();
      return;
    }
    if (n) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
  }
  void Skip(size_t n) {
    if (n > remaining()) {
      Fail();
      return;
    }
    pos_ += n;
  }
  // Moves to `pos` bytes from the start; past the end fails like a short read.
  void Seek(size_t pos) {
    if (pos > size_) {
      Fail();
      return;
    }
    pos_ = pos;
  }
  // Reads n bytes and tells whether they are `tag` (a magic or chunk id). A
  // mismatch is the caller's to judge; only a short read clears ok().
  bool Tag(const char* tag, size_t n) {
    if (n > remaining()) {
      Fail();
      return false;
    }
    const bool same = std::memcmp(data_ + pos_, tag, n) == 0;
    pos_ += n;
    return same;
  }
  uint8_t U8() { return Take(1) ? data_[pos_ - 1] : 0; }
  uint16_t U16() { return Take(2) ? GetLe16(data_ + pos_ - 2) : 0; }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() { return Take(4) ? GetLe32(data_ + pos_ - 4) : 0; }
  int32_t S32() { return static_cast<int32_t>(U32()); }
  void S32s(int32_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) out[i] = S32();
  }
  void U16s(uint16_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) out[i] = U16();
  }

 private:
  bool Take(size_t n) {
    if (n > remaining()) {
      Fail();
      return false;
    }
    pos_ += n;
    return true;
  }
  void Fail() {
    ok_ = false;
    pos_ = size_;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Appends fields in order to a byte vector.
class RecordWriter {
 public:
  explicit RecordWriter(std::vector<uint8_t>* out) : out_(out) {}

  // Bytes in the vector so far (where the next field goes).
  size_t size() const { return out_->size(); }

  void Bytes(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (n) out_->insert(out_->end(), p, p + n);
  }
  void Zeros(size_t n) { out_->insert(out_->end(), n, 0); }
  void U8(uint8_t v) { out_->push_back(v); }
  void U16(uint16_t v) {
    uint8_t b[2];
    PutLe16(b, v);
    Bytes(b, 2);
  }
  void S16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v) {
    uint8_t b[4];
    PutLe32(b, v);
    Bytes(b, 4);
  }
  void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void S32s(const int32_t* v, size_t count) {
    for (size_t i = 0; i < count; ++i) S32(v[i]);
  }
  void U16s(const uint16_t* v, size_t count) {
    for (size_t i = 0; i < count; ++i) U16(v[i]);
  }
  // Overwrites a field written earlier (a size known only at the end); a
  // field that was never written is left alone.
  void PatchU32(size_t at, uint32_t v) {
    if (at <= out_->size() && out_->size() - at >= 4) PutLe32(out_->data() + at, v);
  }

 private:
  std::vector<uint8_t>* out_;
};
