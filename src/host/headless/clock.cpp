/*
 * Simulated clock: time is a counter in the shared state, so no call here really waits.
 */
#include "host/clock.h"
#include "host/headless/state.h"

namespace host {

uint32_t ClockNowMs() {
  return headless::GetState().clock_ms;
}

void ClockSleepMs(uint32_t ms) {
  if (headless::GetState().sleep_advances) headless::GetState().clock_ms += ms;
}

void ClockSleepUntilMs(uint32_t due_ms) {
  headless::State& st = headless::GetState();
  // The signed difference copes with wraparound: due 5 with the clock at 0xFFFFFFFB gives +10 and
  // moves it on, while a due time already past leaves it alone.
  if (st.sleep_advances && static_cast<int32_t>(due_ms - st.clock_ms) > 0) st.clock_ms = due_ms;
}

void ClockBeginPeriod(uint32_t) {}

namespace headless {

void SetClock(uint32_t ms) {
  GetState().clock_ms = ms;
}
void AdvanceClock(uint32_t ms) {
  GetState().clock_ms += ms;
}
void SetSleepAdvancesClock(bool on) {
  GetState().sleep_advances = on;
}

}  // namespace headless
}  // namespace host
