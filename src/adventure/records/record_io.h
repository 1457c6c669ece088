// Bounded little-endian field readers and writers for the adventure's fixed
// records (settings block, information tables, save records, font headers),
// and the one bounded copy for fixed-size texts taken from data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Reads fields in order from a byte range. A read past the end yields zeros
// and clears ok(), so a short record fails as a whole, never out of bounds.
class RecordReader {
 public:
  RecordReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }

  void Bytes(void* out, size_t n) {
    if (n > remaining()) {
      std::memset(out, 0, n);
      ok_ = false;
      pos_ = size_;
      return;
    }
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
  }
  void Skip(size_t n) {
    if (n > remaining()) {
      ok_ = false;
      pos_ = size_;
      return;
    }
    pos_ += n;
  }
  uint8_t U8() {
    uint8_t b = 0;
    Bytes(&b, 1);
    return b;
  }
  uint16_t U16() {
    uint8_t b[2];
    Bytes(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  int32_t S32() {
    uint8_t b[4];
    Bytes(b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) |
                                (static_cast<uint32_t>(b[3]) << 24));
  }
  void S32s(int32_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) out[i] = S32();
  }
  void U16s(uint16_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) out[i] = U16();
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Appends fields in order to a byte vector.
class RecordWriter {
 public:
  explicit RecordWriter(std::vector<uint8_t>* out) : out_(out) {}

  void Bytes(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out_->insert(out_->end(), p, p + n);
  }
  void Zeros(size_t n) { out_->insert(out_->end(), n, 0); }
  void U8(uint8_t v) { out_->push_back(v); }
  void U16(uint16_t v) {
    out_->push_back(static_cast<uint8_t>(v));
    out_->push_back(static_cast<uint8_t>(v >> 8));
  }
  void S32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_->push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void S32s(const int32_t* v, size_t count) {
    for (size_t i = 0; i < count; ++i) S32(v[i]);
  }
  void U16s(const uint16_t* v, size_t count) {
    for (size_t i = 0; i < count; ++i) U16(v[i]);
  }

 private:
  std::vector<uint8_t>* out_;
};

// Makes a fixed-size text field taken from data safe to use as a C string:
// it always ends within its size, and never on half of a Shift-JIS
// character (a lead byte whose trail was cut off is dropped).
void TerminateText(char* text, size_t size);

// Copies a C string into a fixed-size field, cut at a whole Shift-JIS
// character and always terminated; the rest of the field is zeroed.
void CopyText(char* dst, size_t size, const char* src);

// ASCII letters compared without regard to case, other bytes as they are.
bool TextEqualsIgnoreCase(const char* a, const char* b);
