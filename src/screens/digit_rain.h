// Falling digits: hexadecimal (form 0) or zeros and ones (form 1).
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class DigitRain : public ScreenObject {
 public:
  void SetMotion(int32_t a, int32_t b, int32_t c, int32_t d);
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
DigitRain* NewDigitRain(int32_t form);
