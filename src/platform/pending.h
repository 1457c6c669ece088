// Marks the body of a function whose module is not written yet. Such a body
// does nothing else and returns the function's failure value; the module's
// author removes the marker when writing the real body.
//
// The first time each marked function runs it writes one trace line naming
// it, so a run shows which missing modules it reached; later calls are
// silent, as some of these functions run every frame.
#pragma once

#include <atomic>

#include "platform/util.h"

// "未実装: %s"
#define PENDING()                                                      \
  do {                                                                 \
    static std::atomic<bool> pending_reached_{false};                  \
    if (!pending_reached_.exchange(true, std::memory_order_relaxed)) { \
      DebugTrace("\x96\xa2\x8e\xc0\x91\x95: %s", __func__);            \
    }                                                                  \
  } while (0)
