// The millisecond clock that paces frames (wraps after 49.7 days, like the
// system timer the game was written against).
#pragma once

#include <cstdint>

namespace host {

uint32_t ClockNowMs();

// Gives up the processor for about `ms` milliseconds. The frame loop calls it
// with 1 only when the next frame is more than a millisecond away.
void ClockSleepMs(uint32_t ms);

// Asks for 1 ms timer resolution (the frame gate needs it). No-op where the
// clock is already that fine.
void ClockBeginPeriod(uint32_t ms);

}  // namespace host
