// The millisecond clock that paces frames (wraps after 49.7 days, like the
// system timer the game was written against).
#pragma once

#include <cstdint>

namespace host {

uint32_t ClockNowMs();

// Gives up the processor for about `ms` milliseconds.
void ClockSleepMs(uint32_t ms);
// Gives up the processor until ClockNowMs() reaches `due_ms` (compared as a
// signed difference, so across the wrap), waking on that millisecond's
// start rather than a whole sleep later. Returns at once when it is due.
void ClockSleepUntilMs(uint32_t due_ms);

// Asks for 1 ms timer resolution (the frame gate needs it). No-op where the
// clock is already that fine.
void ClockBeginPeriod(uint32_t ms);

}  // namespace host
