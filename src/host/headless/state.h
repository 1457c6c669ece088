// State shared by the headless host's modules.
#pragma once

#include <deque>
#include <set>

#include "host/headless/headless.h"

namespace host::headless {

// The member defaults are the start state, because Reset assigns a fresh State. A new member
// therefore needs a default that suits a newly started host.
struct State {
  uint32_t clock_ms = 0;
  bool sleep_advances = true;
  std::deque<Event> events;
  std::set<int32_t> held_keys;
  ScreenMetrics metrics{1024, 768, 3, 19, 16};
  bool minimized = false;
  WindowState window{};
  std::vector<MessageBoxRecord> boxes;
  std::vector<std::string> traces;
  bool keep_traces = false;
  RecordSink sink;
};

State& GetState();

}  // namespace host::headless
