#include "platform/shell/path_sjis.h"

#include "host/text.h"

namespace {

// Length of the character at `i`: 2 for a lead byte with a byte after it.
inline size_t CharLength(std::string_view s, size_t i) {
  return host::IsSjisLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Calls `component` with each part between separators ('\\' outside a
// double-byte character, or '/' wherever it stands, as the host splits at
// it even after a lead byte); false as soon as one returns false.
template <typename F>
bool EachComponent(std::string_view path, F component) {
  size_t start = 0;
  for (size_t i = 0; i <= path.size();) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (!component(path.substr(start, i - start))) return false;
      start = ++i;
      continue;
    }
    const bool slash_next = i + 1 < path.size() && path[i + 1] == '/';
    i += slash_next ? 1 : CharLength(path, i);
  }
  return true;
}

}  // namespace

std::string PathFilePart(std::string_view path) {
  if (path.empty()) return std::string();
  size_t start = 0;
  for (size_t i = CharLength(path, 0); i < path.size(); i += CharLength(path, i)) {
    if (path[i] == '\\') start = i + 1;
  }
  return std::string(path.substr(start));
}

std::string PathAddBackslash(std::string_view path) {
  std::string out(path);
  size_t characters = 0;
  bool ends_in_backslash = false;
  for (size_t i = 0; i < path.size(); i += CharLength(path, i)) {
    ++characters;
    ends_in_backslash = path[i] == '\\' && i + 1 == path.size();
  }
  if (characters > 1 && !ends_in_backslash) out.push_back('\\');
  return out;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The host takes '/' as a separator wherever it stands, even after a lead
  // byte (data need not be well-formed Shift-JIS): it and ':' are refused
  // byte by byte; '\\' only outside double-byte characters, as the game
  // reads it.
  if (name.find_first_of(std::string_view("/:\0", 3)) != std::string_view::npos) return false;
  for (size_t i = 0; i < name.size(); i += CharLength(name, i)) {
    if (name[i] == '\\') return false;
  }
  return true;
}

bool PathStaysInside(std::string_view path) {
  if (path.empty() || path[0] == '\\' || path[0] == '/' ||
      path.find(':') != std::string_view::npos) {
    return false;
  }
  return EachComponent(path, [](std::string_view part) { return part != ".."; });
}
