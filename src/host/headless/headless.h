// Controls of the headless host: a complete, deterministic host kept in
// memory. The caller owns the clock, scripts the events and reads back what
// the game showed (message boxes, trace lines).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/window.h"

namespace host::headless {

// Back to the start state: clock 0, no window, no events, nothing recorded,
// default metrics (1024 x 768 screen, frame 3, caption 19, 16-bit desktop).
void Reset();

void SetClock(uint32_t ms);
void AdvanceClock(uint32_t ms);
// When on (the default), ClockSleepMs advances the clock by the time slept,
// so a loop that sleeps runs in simulated time.
void SetSleepAdvancesClock(bool on);

void PushEvent(EventType type, int32_t value);
void PushText(const std::string& bytes);  // one EVENT_CHAR per byte
void SetKeyHeld(int32_t virtual_key, bool held);
void SetScreenMetrics(const ScreenMetrics& metrics);
void SetMinimized(bool minimized);

struct WindowState {
  bool exists;
  bool shown;
  bool fullscreen;
  std::string title_sjis;
  WindowRect rect;  // outer rectangle
  int32_t client_width, client_height;
};
WindowState GetWindowState();

struct MessageBoxRecord {
  std::string text_sjis;
  std::string caption_sjis;
};
const std::vector<MessageBoxRecord>& MessageBoxes();
// Empty unless trace lines are kept.
const std::vector<std::string>& TraceLines();
void ClearRecords();
// Trace lines are kept for TraceLines() only when asked (the tests ask): a
// long run of a script that traces would otherwise pile them up. Off after
// Reset.
void SetKeepTraceLines(bool keep);

// Receives each trace line and each message box as it comes, kept or not
// (tvo-headless writes them to its trace file). None after Reset.
struct RecordSink {
  std::function<void(const std::string& text_sjis)> trace;
  std::function<void(const MessageBoxRecord& box)> box;
};
void SetRecordSink(RecordSink sink);

}  // namespace host::headless
