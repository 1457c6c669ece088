/*
 * Collects the non-ASCII string literals of a source tree with a small scanner instead of a full
 * C++ parser. EngineTexts lists the files and hands each one's bytes to Scan, which steps over
 * comments, character literals and raw strings and lets Literal decode the rest. Neighbouring
 * literals gather in one buffer until other code ends the run; the buffer is then converted and
 * kept if it is valid Shift-JIS. Repeated texts stay in the list.
 */
#include "lib/engine_texts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/text.h"

namespace {

namespace fs = std::filesystem;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of the literal whose opening quote is at `at`; `at` ends past
// the closing quote.
std::string Literal(const std::string& s, size_t* at) {
  std::string out;
  size_t i = *at + 1;
  // A line end also stops the literal, so a missing quote cannot swallow the rest of the source.
  while (i < s.size() && s[i] != '"' && s[i] != '\n') {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i++];
      continue;
    }
    const char e = s[i + 1];
    i += 2;
    if (e == 'x') {
      // As in C, \x takes every hex digit that follows.
      int value = 0;
      while (i < s.size() && HexValue(s[i]) >= 0) value = value * 16 + HexValue(s[i++]);
      // Only the low byte is kept: \x835 is read as 0x835 and gives 0x35.
      out += static_cast<char>(value & 0xFF);
    } else if (e >= '0' && e <= '7') {
      int value = e - '0';
      // At most two more digits, three in all: \101 gives 65, and a digit after it is plain text.
      for (int n = 0; n < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++n) {
        value = value * 8 + (s[i++] - '0');
      }
      out += static_cast<char>(value & 0xFF);
    } else {
      // Any other escaped character stands for itself, which covers \" and \\.
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
    }
  }
  *at = i + 1;
  return out;
}

void Scan(const std::string& s, std::vector<std::string>* texts) {
  std::string joined;
  bool open = false;  // a literal was read and only blanks followed it
  auto flush = [&] {
    if (open && std::any_of(joined.begin(), joined.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      // Bytes that are no Shift-JIS (a UTF-8 literal) are no text it draws.
      std::string text = host::SjisToUtf8(joined);
      if (text.find("\xEF\xBF\xBD") == std::string::npos) texts->push_back(std::move(text));
    }
    joined.clear();
    open = false;
  };
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      // Comments do not flush, so literals with only a comment between them still join.
      i = std::min(s.find('\n', i), s.size());
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      i = end == std::string::npos ? s.size() : end + 2;
    } else if (c == 'R' && i + 1 < s.size() && s[i + 1] == '"' &&
               (i == 0 ||
                !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
      flush();
      const size_t paren = s.find('(', i + 2);
      if (paren == std::string::npos) break;
      // The delimiter is part of the end mark: R"x( is closed by )x" and not by a plain )".
      const std::string close = ")" + s.substr(i + 2, paren - i - 2) + "\"";
      const size_t end = s.find(close, paren);
      i = end == std::string::npos ? s.size() : end + close.size();
    } else if (c == '\'') {
      flush();
      // A character literal ('"', '\'', '\x83'), or a digit separator.
      size_t j = i + 1;
      while (j < s.size() && s[j] != '\'' && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
      i = j + 1;
    } else if (c == '"') {
      joined += Literal(s, &i);
      open = true;
    } else {
      // A comma or any other code ends the run: "a", "b" are two texts, "a" "b" is one.
      if (!std::isspace(static_cast<unsigned char>(c))) flush();
      ++i;
    }
  }
  flush();
}

}  // namespace

std::vector<std::string> EngineTexts(const std::string& src_dir) {
  std::vector<std::string> texts;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(src_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    Scan(std::string(std::istreambuf_iterator<char>(in), {}), &texts);
  }
  return texts;
}
