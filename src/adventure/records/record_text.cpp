#include "adventure/records/record_text.h"

#include <cstring>

#include "host/text.h"
#include "platform/formats/archive.h"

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
  // The same comparison as the archives' member names.
  return ArchiveNameEquals(a, b);
}
