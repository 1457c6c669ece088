#include "platform/shell/decimal_digits.h"

int32_t SplitDecimalDigits(int32_t n, int32_t digits[DECIMAL_DIGITS_MAX]) {
  uint32_t v = n > 0 ? static_cast<uint32_t>(n) : 0;
  int32_t count = 0;
  do {
    digits[count++] = static_cast<int32_t>(v % 10);
    v /= 10;
  } while (v != 0 && count < DECIMAL_DIGITS_MAX);
  return count;
}

int32_t SplitDigitsPadded(int32_t value, int32_t* digits, int32_t count) {
  // Unlike SplitDecimalDigits, 0 has no digits of its own: only the padding.
  int32_t n = value > 0 ? SplitDecimalDigits(value, digits) : 0;
  while (n < count) digits[n++] = 0;
  return n;
}
