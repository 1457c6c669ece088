// Game-path helpers that know Shift-JIS: a backslash byte that is the second
// byte of a double-byte character belongs to that character and is not a
// separator (0x83 0x5C is a katakana letter, not "x\").
#pragma once

#include <string>
#include <string_view>

// The part after the last backslash, or the whole path when there is none.
// The first character is never taken as a separator, so "\name" stays whole.
std::string PathFilePart(std::string_view path);

// The path with a backslash appended, unless it is at most one character
// long or already ends in a (single-byte) backslash. "C:" becomes "C:\".
std::string PathAddBackslash(std::string_view path);

// A name from data that is to stand for one file inside a folder of the
// game: not empty, not "." or "..", and without a separator ('\' outside a
// double-byte character, '/') or a drive or stream colon, so that it never
// leads out of that folder.
bool IsPlainFileName(std::string_view name);

// A path from data that must stay under the game folder: not empty,
// relative (no leading separator, no colon of a drive) and without a ".."
// component.
bool PathStaysInside(std::string_view path);
