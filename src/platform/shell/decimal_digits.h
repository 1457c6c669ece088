// Decimal digits of a number, for the screens that draw numbers digit by
// digit from picture cells.
#pragma once

#include <cstdint>

constexpr int32_t DECIMAL_DIGITS_MAX = 10;

// Fills `digits` least significant first and returns their count; 0 gives
// the single digit 0. A negative value is taken as 0, as no screen has a
// cell for a sign.
int32_t SplitDecimalDigits(int32_t n, int32_t digits[DECIMAL_DIGITS_MAX]);
// The decimal digits of value, least significant first, padded with zeros
// to `count`; returns how many were written.
int32_t SplitDigitsPadded(int32_t value, int32_t* digits, int32_t count);
