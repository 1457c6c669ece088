// Marks the body of a function whose module is not written yet. Such a body
// does nothing else and returns the function's failure value; the module's
// author removes the marker when writing the real body.
//
// The first time each marked function runs it writes one trace line naming
// it, so a run shows which missing modules it reached; later calls are
// silent, as some of these functions run every frame.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/util.h"

// A marked function traces again once the round has moved on since its last
// trace; RearmPendingTraces moves it on (each test starts a new round, so
// what it sees does not depend on the tests run before it).
inline std::atomic<uint32_t> gPendingRound{1};
inline void RearmPendingTraces() {
  gPendingRound.fetch_add(1, std::memory_order_relaxed);
}

// "未実装: %s"
#define PENDING()                                                                       \
  do {                                                                                  \
    static std::atomic<uint32_t> pending_round_{0};                                     \
    const uint32_t round_now_ = gPendingRound.load(std::memory_order_relaxed);          \
    if (pending_round_.exchange(round_now_, std::memory_order_relaxed) != round_now_) { \
      DebugTrace("\x96\xa2\x8e\xc0\x91\x95: %s", __func__);                             \
    }                                                                                   \
  } while (0)
