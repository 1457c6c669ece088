/*
 * Writes and reads the line-based text form of records. The writer appends each field as one
 * indented line. The reader splits the whole text into key and values up front, then hands the
 * lines out strictly in order, each call naming the key it expects. Both build keys from the same
 * stack of scopes, so a walk that opens and closes its scopes alike works in either direction. The
 * first fault sticks: later reads take nothing and give zeros.
 */
#include "lib/text/field_text.h"

#include <cstdio>

#include "platform/shell/text_literal.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The '\r' is dropped as well, so texts with CRLF line ends read the same.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// The words of a line of values.
std::vector<std::string_view> Words(std::string_view s) {
  // The words are views into s, which must outlive them.
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    // Blanks at the end of s leave i equal to start; without this test they would add an empty
    // word.
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

}  // namespace

// Works on sign, prefix and digits in turn: "-0x1f" gives -31. A lone "0x" is too short to count
// as a prefix and fails at its 'x'. On failure *out is left unwritten.
bool ParseFieldNumber(std::string_view text, int64_t* out) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > 16) return false;
  int64_t value = 0;
  for (char c : text) {
    const int d = HexDigitValue(c);
    // One digit table serves both bases, so the base test is what refuses "1a" as decimal: 'a' is
    // 10, not below 10.
    if (d < 0 || d >= base) return false;
    value = value * base + d;
  }
  *out = negative ? -value : value;
  return true;
}

// The comment must be a single line, as only its start gets the '#'.
void FieldTextWriter::Comment(const std::string& comment) {
  text_ += std::string(static_cast<size_t>(indent_) * 2, ' ') + "# " + comment + "\n";
}

void FieldTextWriter::Begin(const char* word) {
  text_ += std::string(static_cast<size_t>(indent_) * 2, ' ') + word + "\n";
  ++indent_;
}

// Needs an open Begin: a negative indent would become a huge string length when cast to size_t.
void FieldTextWriter::End() {
  --indent_;
}

void FieldTextWriter::Scope(const char* name) {
  scopes_.push_back(name);
}

// Calls must pair with Scope; popping an empty vector is undefined.
void FieldTextWriter::EndScope() {
  scopes_.pop_back();
}

void FieldTextWriter::Mask32(const char* name, uint32_t v) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%x", v);
  Put(name, hex);
}

// Only zeros at the end are cut; one between other bytes stays in the literal. The reader pads the
// field with zeros again.
void FieldTextWriter::Text(const char* name, const char* v, size_t n) {
  while (n > 0 && v[n - 1] == '\0') --n;
  Put(name, "\"" + SjisLiteral(reinterpret_cast<const uint8_t*>(v), n) + "\"");
}

void FieldTextWriter::Spare(const char* name, const uint8_t* v, size_t n) {
  bool zero = true;
  for (size_t i = 0; i < n; ++i) zero = zero && v[i] == 0;
  // A missing line reads back as zeros, so leaving it out loses nothing.
  if (zero) return;
  std::string values;
  char hex[4];
  for (size_t i = 0; i < n; ++i) {
    // Two digits without "0x", as the reader demands: bytes 0 and 10 give "00 0a". A blank, two
    // digits and the end zero just fill the buffer.
    std::snprintf(hex, sizeof hex, "%s%02x", i ? " " : "", v[i]);
    values += hex;
  }
  Put(name, values);
}

void FieldTextWriter::Put(const char* name, const std::string& values) {
  std::string key;
  for (const std::string& s : scopes_) key += s + ".";
  key += name;
  text_ += std::string(static_cast<size_t>(indent_) * 2, ' ') + key + " " + values + "\n";
}

// Blank and comment lines are dropped but still counted, so faults name the line an editor shows.
FieldTextReader::FieldTextReader(std::string_view text) {
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // A last line without '\n' takes all that is left.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    // Only a whole line can be a comment; a '#' after a key belongs to the values.
    if (line.empty() || line.front() == '#') continue;
    const size_t space = line.find_first_of(" \t");
    Line l{number, std::string(line.substr(0, space)), std::string()};
    if (space != std::string_view::npos) l.values = std::string(Trim(line.substr(space)));
    lines_.push_back(std::move(l));
  }
}

// A different word is no fault, which lets callers loop on Begin until a list ends. Scopes play no
// part in the comparison.
bool FieldTextReader::Begin(const char* word) {
  if (!ok() || AtEnd() || lines_[next_].key != word) return false;
  last_line_ = lines_[next_].number;
  if (!lines_[next_].values.empty()) {
    Fail(std::string("\"") + word + "\" takes no values");
    return false;
  }
  ++next_;
  return true;
}

void FieldTextReader::Fail(const std::string& message) {
  // Later faults are mostly results of the first, so they are ignored.
  if (!ok()) return;
  error_ = "line " + std::to_string(last_line_) + ": " + message;
}

void FieldTextReader::ExpectEnd() {
  if (!ok() || AtEnd()) return;
  // Moves the reported position on to the left-over line, which has not been taken.
  last_line_ = lines_[next_].number;
  Fail("unexpected \"" + lines_[next_].key + "\"");
}

void FieldTextReader::Scope(const char* name) {
  scopes_.push_back(name);
}

void FieldTextReader::EndScope() {
  scopes_.pop_back();
}

std::string FieldTextReader::Key(const char* name) const {
  std::string key;
  for (const std::string& s : scopes_) key += s + ".";
  return key + name;
}

// Takes the line only if its key matches. On a mismatch the position stays, but last_line_ already
// points at the offending line for the message.
bool FieldTextReader::Take(const char* name, std::string* values) {
  if (!ok()) return false;
  const std::string key = Key(name);
  if (AtEnd()) {
    Fail("the text ends before \"" + key + "\"");
    return false;
  }
  const Line& line = lines_[next_];
  last_line_ = line.number;
  if (line.key != key) {
    Fail("expected \"" + key + "\", found \"" + line.key + "\"");
    return false;
  }
  ++next_;
  *values = line.values;
  return true;
}

// out must have room for n numbers. On failure some may already be set, so callers use them only
// on true.
bool FieldTextReader::ParseNumbers(const std::string& values, size_t n, int64_t low, int64_t high,
                                   int64_t* out) {
  const std::vector<std::string_view> words = Words(values);
  if (words.size() != n) {
    Fail("expected " + std::to_string(n) + (n == 1 ? " number" : " numbers"));
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!ParseFieldNumber(words[i], &out[i]) || out[i] < low || out[i] > high) {
      Fail("not a number from " + std::to_string(low) + " to " + std::to_string(high) + ": " +
           std::string(words[i]));
      return false;
    }
  }
  return true;
}

int64_t FieldTextReader::Number(const char* name, int64_t low, int64_t high) {
  std::string values;
  int64_t v = 0;
  if (!Take(name, &values) || !ParseNumbers(values, 1, low, high, &v)) return 0;
  return v;
}

void FieldTextReader::Text(const char* name, char* v, size_t n) {
  // Zeroing first clears the tail behind a shorter text, and the whole field on a fault.
  std::fill(v, v + n, '\0');
  std::string values;
  if (!Take(name, &values)) return;
  // The length test refuses a single quote character, which would pass as both first and last.
  if (values.size() < 2 || values.front() != '"' || values.back() != '"') {
    Fail("expected a text in double quotes");
    return;
  }
  std::string bytes, message;
  if (!ParseSjisLiteral(std::string_view(values).substr(1, values.size() - 2), &bytes, &message)) {
    Fail(message);
    return;
  }
  // A text of exactly n bytes fits and leaves no ending zero.
  if (bytes.size() > n) {
    Fail("longer than its " + std::to_string(n) + " bytes");
    return;
  }
  bytes.copy(v, bytes.size());
}

void FieldTextReader::Spare(const char* name, uint8_t* v, size_t n) {
  std::fill(v, v + n, 0);
  // The field is optional: if the next line has another key, it stays for the next read and the
  // zeros stand.
  if (!ok() || AtEnd() || lines_[next_].key != Key(name)) return;
  std::string values;
  Take(name, &values);
  const std::vector<std::string_view> words = Words(values);
  if (words.size() != n) {
    Fail("expected " + std::to_string(n) + " hex bytes");
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    // Words of any other length become -1 and are refused. "1f" gives 1 * 16 + 15 = 31.
    const int hi = words[i].size() == 2 ? HexDigitValue(words[i][0]) : -1;
    const int lo = words[i].size() == 2 ? HexDigitValue(words[i][1]) : -1;
    if (hi < 0 || lo < 0) {
      Fail("not a hex byte: " + std::string(words[i]));
      return;
    }
    v[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
}
