// The text form of a Shift-JIS byte string in the sources that tools and
// tests write (scenario sources, the battle data's text forms): characters
// that convert to UTF-8 and back unchanged are written as UTF-8 text, every
// other byte as an escape. Escapes: \\ \" \n \r \t \0 and \xHH (a raw
// byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The literal of the bytes, without the quotes around it; parsing it gives
// back the same bytes.
std::string SjisLiteral(const uint8_t* bytes, size_t size);
// The bytes of a literal (the text between its quotes). False, with the
// reason in *error, for a bad escape, a bare '"', or text that has no
// Shift-JIS form.
bool ParseSjisLiteral(std::string_view literal, std::string* bytes, std::string* error);
// 0-15 for a hex digit, else -1.
int HexDigitValue(char c);
