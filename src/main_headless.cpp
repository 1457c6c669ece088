// The game on the headless host: runs its frames in simulated time, with no
// window or sound device, for the number of milliseconds given in the
// TVO_HEADLESS_MS environment variable (default 1000), then quits the way a
// window close does.
#include <cstdlib>

#include "host/clock.h"
#include "host/headless/headless.h"
#include "host/host.h"
#include "platform/app.h"

int main() {
  if (!host::Startup()) return 1;
  uint32_t run_ms = 1000;
  if (const char* ms = std::getenv("TVO_HEADLESS_MS"))
    run_ms = static_cast<uint32_t>(std::atoi(ms));
  if (!CreateMainWindow()) return 0;
  InitSystems();
  int32_t code = 0;
  bool closed = false;
  while (RunLoopTurn(&code)) {
    if (!closed && host::ClockNowMs() >= run_ms) {
      host::headless::PushEvent(host::EVENT_CLOSE, 0);
      closed = true;
    }
  }
  ShutdownSystems();
  host::Shutdown();
  return code;
}
