#include <time.h>

#include "host/clock.h"

namespace host {

// A monotonic millisecond count truncated to 32 bits: it wraps like the
// system timer the frame gate was written for.
uint32_t ClockNowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms =
      static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void ClockSleepMs(uint32_t ms) {
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  nanosleep(&ts, nullptr);
}

void ClockBeginPeriod(uint32_t) {}

}  // namespace host
