// How a backend plugs its device into the shared voice functions of
// host/audio.h (src/host/common/audio.cpp).
#pragma once

#include <vector>

#include "host/common/mixer.h"

namespace host::common {

struct AudioBackend {
  // Called before a status or position is read on the main thread, so the
  // headless backend can bring its mix up to the test clock. May be null.
  void (*catch_up)();
  // Called after the shared code has signalled voice events (a stop). May
  // be null.
  void (*after_signal)();
};

// Starts the shared mixer at the device rate; the backend's AudioOpen calls
// it once its device works.
Mixer* StartMixer(uint32_t device_rate, const AudioBackend& backend);
// Detaches every voice and deletes the mixer.
void StopMixer();
Mixer* CurrentMixer();

// Signals each event from `first` on once, in order.
void SignalEvents(const std::vector<AutoResetEvent*>& events, size_t first = 0);

}  // namespace host::common
