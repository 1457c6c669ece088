// Fixed-point trigonometry and the interval timer.
#pragma once

#include <cstdint>

struct IntervalTimer {
  int32_t active;
  uint32_t duration_ms;
  uint32_t start_ms;
};

void SetFixedPointShift(int32_t shift);
