// Named fields over the bounded record reader and writer. A layout written
// once as a walk over its fields (io.S16("heat_cost", r.heat_cost), ...)
// reads and writes the binary form through these adapters, and any other
// form (the tools' text) through adapters of the same shape; the names
// matter only to the text forms.
//
// Field kinds: U8 S8 U16 S16 U32 S32 and Mask32 (a bit mask, shown in hex
// by the text forms), their arrays (U8s ... S32s), Text (a fixed char
// array, kept byte for byte, bytes after the terminator included) and Spare
// (bytes that carry no meaning, kept as they are). Scope() names a group
// of fields for the text forms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/formats/byte_io.h"

struct FieldReader {
  RecordReader& r;

  void Scope(const char*) {}
  void EndScope() {}
  void U8(const char*, uint8_t& v) { v = r.U8(); }
  void S8(const char*, int8_t& v) { v = static_cast<int8_t>(r.U8()); }
  void U16(const char*, uint16_t& v) { v = r.U16(); }
  void S16(const char*, int16_t& v) { v = r.S16(); }
  void U32(const char*, uint32_t& v) { v = r.U32(); }
  void Mask32(const char*, uint32_t& v) { v = r.U32(); }
  void S32(const char*, int32_t& v) { v = r.S32(); }
  void U8s(const char*, uint8_t* v, size_t n) { r.Bytes(v, n); }
  void S8s(const char*, int8_t* v, size_t n) { r.Bytes(v, n); }
  void S16s(const char*, int16_t* v, size_t n) {
    for (size_t i = 0; i < n; ++i) v[i] = r.S16();
  }
  void U16s(const char*, uint16_t* v, size_t n) { r.U16s(v, n); }
  void S32s(const char*, int32_t* v, size_t n) { r.S32s(v, n); }
  void Text(const char*, char* v, size_t n) { r.Bytes(v, n); }
  void Spare(const char*, uint8_t* v, size_t n) { r.Bytes(v, n); }
};

struct FieldWriter {
  RecordWriter& w;

  void Scope(const char*) {}
  void EndScope() {}
  void U8(const char*, uint8_t v) { w.U8(v); }
  void S8(const char*, int8_t v) { w.U8(static_cast<uint8_t>(v)); }
  void U16(const char*, uint16_t v) { w.U16(v); }
  void S16(const char*, int16_t v) { w.S16(v); }
  void U32(const char*, uint32_t v) { w.U32(v); }
  void Mask32(const char*, uint32_t v) { w.U32(v); }
  void S32(const char*, int32_t v) { w.S32(v); }
  void U8s(const char*, const uint8_t* v, size_t n) { w.Bytes(v, n); }
  void S8s(const char*, const int8_t* v, size_t n) { w.Bytes(v, n); }
  void S16s(const char*, const int16_t* v, size_t n) {
    for (size_t i = 0; i < n; ++i) w.S16(v[i]);
  }
  void U16s(const char*, const uint16_t* v, size_t n) { w.U16s(v, n); }
  void S32s(const char*, const int32_t* v, size_t n) { w.S32s(v, n); }
  void Text(const char*, const char* v, size_t n) { w.Bytes(v, n); }
  void Spare(const char*, const uint8_t* v, size_t n) { w.Bytes(v, n); }
};

// Names a group of fields for as long as it lives.
template <typename Io>
class FieldScope {
 public:
  FieldScope(Io& io, const char* name) : io_(io) { io_.Scope(name); }
  ~FieldScope() { io_.EndScope(); }
  FieldScope(const FieldScope&) = delete;
  FieldScope& operator=(const FieldScope&) = delete;

 private:
  Io& io_;
};
