/*
 * NewDigitRain returns null for either form; SetMotion ignores its arguments.
 */
#include "screens/digit_rain.h"

#include "platform/pending.h"

DigitRain* NewDigitRain(int32_t) {
  PENDING();
  return nullptr;
}

void DigitRain::SetMotion(int32_t, int32_t, int32_t, int32_t) {
  PENDING();
}
