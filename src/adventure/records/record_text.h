// The one bounded copy for fixed-size texts taken from data (settings
// block, information tables, save records), and their comparison.
#pragma once

#include <cstddef>

// Makes a fixed-size text field taken from data safe to use as a C string:
// it always ends within its size, and never on half of a Shift-JIS
// character (a lead byte whose trail was cut off is dropped).
void TerminateText(char* text, size_t size);

// Copies a C string into a fixed-size field, cut at a whole Shift-JIS
// character and always terminated; the rest of the field is zeroed.
void CopyText(char* dst, size_t size, const char* src);

// ASCII letters compared without regard to case, other bytes as they are.
bool TextEqualsIgnoreCase(const char* a, const char* b);
