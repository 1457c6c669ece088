// The text form of records walked field by field (platform/field_io.h):
// one field a line, "NAME VALUE ...", its name prefixed by the scopes it
// stands in ("hit.power 50"); records of a list start with a line of their
// own word ("step") and are indented under it. Numbers are decimal, masks
// and spare bytes hex; texts are quoted literals (platform/text_literal.h)
// of the field's bytes without its trailing zeros. Spare bytes that are all
// zero are left out. Empty lines and lines starting with '#' are skipped.
// The reader takes the fields in the walk's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FieldTextWriter {
 public:
  const std::string& text() const { return text_; }

  // A comment line.
  void Comment(const std::string& comment);
  // A record of a list starts: its word, and the lines under it indented.
  void Begin(const char* word);
  void End();

  void Scope(const char* name);
  void EndScope();
  void U8(const char* name, uint8_t v) { Put(name, std::to_string(v)); }
  void S8(const char* name, int8_t v) { Put(name, std::to_string(v)); }
  void U16(const char* name, uint16_t v) { Put(name, std::to_string(v)); }
  void S16(const char* name, int16_t v) { Put(name, std::to_string(v)); }
  void U32(const char* name, uint32_t v) { Put(name, std::to_string(v)); }
  void S32(const char* name, int32_t v) { Put(name, std::to_string(v)); }
  void Mask32(const char* name, uint32_t v);
  void U8s(const char* name, const uint8_t* v, size_t n) { Numbers(name, v, n); }
  void S8s(const char* name, const int8_t* v, size_t n) { Numbers(name, v, n); }
  void S16s(const char* name, const int16_t* v, size_t n) { Numbers(name, v, n); }
  void U16s(const char* name, const uint16_t* v, size_t n) { Numbers(name, v, n); }
  void S32s(const char* name, const int32_t* v, size_t n) { Numbers(name, v, n); }
  void Text(const char* name, const char* v, size_t n);
  void Spare(const char* name, const uint8_t* v, size_t n);

 private:
  template <typename T>
  void Numbers(const char* name, const T* v, size_t n) {
    std::string values;
    for (size_t i = 0; i < n; ++i) values += (i ? " " : "") + std::to_string(v[i]);
    Put(name, values);
  }
  void Put(const char* name, const std::string& values);

  std::string text_;
  std::vector<std::string> scopes_;
  int indent_ = 0;
};

class FieldTextReader {
 public:
  explicit FieldTextReader(std::string_view text);

  // False after the first fault; error() then says where and what.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Nothing but blank and comment lines is left.
  bool AtEnd() const { return next_ >= lines_.size(); }
  // The next line starts a record of this word (it is then taken).
  bool Begin(const char* word);
  // A fault found by the caller, at the line last read.
  void Fail(const std::string& message);
  // Reports a line that is left over.
  void ExpectEnd();

  void Scope(const char* name);
  void EndScope();
  void U8(const char* name, uint8_t& v) { v = static_cast<uint8_t>(Number(name, 0, 255)); }
  void S8(const char* name, int8_t& v) { v = static_cast<int8_t>(Number(name, -128, 127)); }
  void U16(const char* name, uint16_t& v) { v = static_cast<uint16_t>(Number(name, 0, 65535)); }
  void S16(const char* name, int16_t& v) { v = static_cast<int16_t>(Number(name, -32768, 32767)); }
  void U32(const char* name, uint32_t& v) {
    v = static_cast<uint32_t>(Number(name, 0, 4294967295));
  }
  void Mask32(const char* name, uint32_t& v) { U32(name, v); }
  void S32(const char* name, int32_t& v) {
    v = static_cast<int32_t>(Number(name, INT32_MIN, INT32_MAX));
  }
  void U8s(const char* name, uint8_t* v, size_t n) { Numbers(name, v, n, 0, 255); }
  void S8s(const char* name, int8_t* v, size_t n) { Numbers(name, v, n, -128, 127); }
  void S16s(const char* name, int16_t* v, size_t n) { Numbers(name, v, n, -32768, 32767); }
  void U16s(const char* name, uint16_t* v, size_t n) { Numbers(name, v, n, 0, 65535); }
  void S32s(const char* name, int32_t* v, size_t n) { Numbers(name, v, n, INT32_MIN, INT32_MAX); }
  void Text(const char* name, char* v, size_t n);
  void Spare(const char* name, uint8_t* v, size_t n);

 private:
  struct Line {
    int number;
    std::string key;
    std::string values;
  };
  // The values of the next line, which must be the field `name`.
  bool Take(const char* name, std::string* values);
  std::string Key(const char* name) const;
  int64_t Number(const char* name, int64_t low, int64_t high);
  template <typename T>
  void Numbers(const char* name, T* v, size_t n, int64_t low, int64_t high) {
    std::vector<int64_t> got(n, 0);
    std::string values;
    if (Take(name, &values) && ParseNumbers(values, n, low, high, got.data())) {
      for (size_t i = 0; i < n; ++i) v[i] = static_cast<T>(got[i]);
    } else {
      for (size_t i = 0; i < n; ++i) v[i] = 0;
    }
  }
  bool ParseNumbers(const std::string& values, size_t n, int64_t low, int64_t high, int64_t* out);

  std::vector<Line> lines_;
  size_t next_ = 0;
  int last_line_ = 0;
  std::vector<std::string> scopes_;
  std::string error_;
};

// One number of the text forms: decimal, or hex after "0x", optionally
// negative. False for anything else.
bool ParseFieldNumber(std::string_view text, int64_t* out);
