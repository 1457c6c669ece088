/*
 * Shift-JIS bytes are turned into a readable literal and back. SjisLiteral walks the bytes one
 * character at a time and keeps as text only what survives a round trip through UTF-8, while
 * ParseSjisLiteral collects runs of UTF-8 text, converts each run as a whole and decodes the
 * escapes between them. The two must agree on the escapes and on which bytes count as text.
 */
#include "platform/shell/text_literal.h"

#include <cstdio>

#include "host/text.h"

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string SjisLiteral(const uint8_t* p, size_t n) {
  std::string out;
  char hex[8];
  auto escape = [&](uint8_t c) {
    // Two digits are written each time because the parser takes exactly two; a hex letter that
    // follows as plain text is then not swallowed.
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += hex;
  };
  for (size_t i = 0; i < n;) {
    uint8_t c = p[i];
    if (c < 0x80) {
      switch (c) {
        case '\\':
          out += "\\\\";
          break;
        case '"':
          out += "\\\"";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\0':
          out += "\\0";
          break;
        default:
          if (c < 0x20 || c == 0x7F)
            escape(c);
          else
            out.push_back(static_cast<char>(c));
      }
      ++i;
      continue;
    }
    size_t width = host::IsSjisLeadByte(c) ? 2 : 1;
    // A lead byte at the very end has no second byte, so it is handled alone and nothing past n is
    // read.
    if (i + width > n) width = 1;
    std::string sjis(reinterpret_cast<const char*>(p + i), width);
    std::string utf8 = host::SjisToUtf8(sjis);
    // Each UTF-8 byte must be 0x80 or above, as the parser gathers only such bytes into a run.
    bool text = !utf8.empty() && static_cast<unsigned char>(utf8[0]) >= 0x80;
    for (char u : utf8) text = text && static_cast<unsigned char>(u) >= 0x80;
    if (text && host::Utf8ToSjis(utf8) == sjis) {
      out += utf8;
    } else {
      for (size_t k = 0; k < width; ++k) escape(p[i + k]);
    }
    i += width;
  }
  return out;
}

bool ParseSjisLiteral(std::string_view s, std::string* out, std::string* error) {
  auto Fail = [error](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  std::string bytes;
  std::string run;  // non-ASCII UTF-8 text waiting for conversion
  // Must run before an ASCII character or escape is added, or the waiting text would land after
  // it. Converting back and comparing finds characters that Shift-JIS cannot hold.
  auto flush = [&]() {
    if (run.empty()) return true;
    std::string sjis = host::Utf8ToSjis(run);
    if (host::SjisToUtf8(sjis) != run) return Fail("text has no Shift-JIS form: " + run);
    bytes += sjis;
    run.clear();
    return true;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      run.push_back(static_cast<char>(c));
      continue;
    }
    if (!flush()) return false;
    if (c != '\\') {
      if (c == '"') return Fail("a '\"' inside a string must be written \\\"");
      bytes.push_back(static_cast<char>(c));
      continue;
    }
    if (++i >= s.size()) return Fail("string ends in a lone backslash");
    switch (s[i]) {
      case '\\':
        bytes.push_back('\\');
        break;
      case '"':
        bytes.push_back('"');
        break;
      case 'n':
        bytes.push_back('\n');
        break;
      case 'r':
        bytes.push_back('\r');
        break;
      case 't':
        bytes.push_back('\t');
        break;
      case '0':
        bytes.push_back('\0');
        break;
      case 'x': {
        // The bounds tests come first, so a literal that ends in \x or \x8 fails here without
        // reading past its end.
        int hi = i + 1 < s.size() ? HexDigitValue(s[i + 1]) : -1;
        int lo = i + 2 < s.size() ? HexDigitValue(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) return Fail("\\x needs two hex digits");
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default:
        return Fail(std::string("unknown escape \\") + s[i]);
    }
  }
  // Text at the end of the literal is still waiting. The output is assigned only after this
  // succeeds, so a failed parse leaves it unchanged.
  if (!flush()) return false;
  *out = std::move(bytes);
  return true;
}
