#include "adventure/records/record_text.h"

#include <cstring>

#include "host/text.h"

namespace {

// Length of the longest prefix of `src` (at most `limit` bytes) made of
// whole characters.
size_t WholeCharacterPrefix(const char* src, size_t limit) {
  size_t i = 0;
  while (i < limit && src[i] != '\0') {
    if (host::IsSjisLeadByte(static_cast<unsigned char>(src[i]))) {
      if (i + 1 >= limit || src[i + 1] == '\0') break;
      i += 2;
    } else {
      ++i;
    }
  }
  return i;
}

}  // namespace

void TerminateText(char* text, size_t size) {
  if (size == 0) return;
  text[WholeCharacterPrefix(text, size - 1)] = '\0';
}

void CopyText(char* dst, size_t size, const char* src) {
  if (size == 0) return;
  size_t n = src ? WholeCharacterPrefix(src, size - 1) : 0;
  if (n) std::memcpy(dst, src, n);
  std::memset(dst + n, 0, size - n);
}

bool TextEqualsIgnoreCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == 0) return true;
  }
}
