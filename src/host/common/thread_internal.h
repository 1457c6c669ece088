// What the backends need from the thread layer beyond host/thread.h.
#pragma once

namespace host::common {

// Blocks until every worker thread (other than the caller) is waiting with
// none of its events signalled, or has ended. The headless audio backend
// calls it after each notification, so that a refill has finished before
// the simulated play cursor moves on. Does nothing on a worker thread.
void WaitForIdleWorkers();

}  // namespace host::common
