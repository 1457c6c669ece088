#include <cstdio>
#include <cstdlib>

#include "host/headless/state.h"
#include "host/message_box.h"
#include "host/text.h"

namespace host {

void ShowMessageBox(const std::string& text_sjis, const std::string& caption_sjis) {
  headless::State& state = headless::GetState();
  state.boxes.push_back({text_sjis, caption_sjis});
  if (state.sink.box) state.sink.box(state.boxes.back());
}

// Kept when asked, for the test to read; echoed to standard error when
// TVO_TRACE is set.
void WriteTrace(const std::string& text_sjis) {
  headless::State& state = headless::GetState();
  if (state.keep_traces) state.traces.push_back(text_sjis);
  if (state.sink.trace) state.sink.trace(text_sjis);
  static const bool echo = std::getenv("TVO_TRACE") != nullptr;
  if (echo) std::fprintf(stderr, "%s\n", SjisToUtf8(text_sjis).c_str());
}

// The records take every line; standard error only with TVO_TRACE, so that
// tests in debug mode stay quiet.
void EnableTraceOutput(bool) {}

}  // namespace host
