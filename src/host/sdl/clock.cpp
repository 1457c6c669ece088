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

void ClockSleepUntilMs(uint32_t due_ms) {
  for (;;) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t now_ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    const int32_t ahead = static_cast<int32_t>(due_ms - static_cast<uint32_t>(now_ms));
    if (ahead <= 0) return;
    // The instant the truncated count becomes due_ms, as an absolute time,
    // so no rounding of a relative sleep adds to it.
    const uint64_t at_ms = now_ms + static_cast<uint64_t>(ahead);
    struct timespec at;
    at.tv_sec = static_cast<time_t>(at_ms / 1000u);
    at.tv_nsec = static_cast<long>(at_ms % 1000u) * 1000000L;
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
  }
}

void ClockBeginPeriod(uint32_t) {}

}  // namespace host
