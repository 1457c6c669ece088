// Text conversion at the edges of the program: the game's text is Shift-JIS
// (code page 932) throughout; the host's is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Invalid bytes become U+FFFD; never fails.
std::string SjisToUtf8(std::string_view sjis);
// Characters with no code page 932 form become '?'.
std::string Utf8ToSjis(std::string_view utf8);

// A lead byte of a Shift-JIS double-byte character (0x80-0x9F, 0xE0-0xFF).
inline bool IsSjisLeadByte(unsigned char c) {
  return (c >= 0x80 && c <= 0x9F) || c >= 0xE0;
}

// The path of the installed TrueType font that the system's font
// configuration likes best for Japanese text, or empty when none is.
std::string FindJapaneseFont();

}  // namespace host
