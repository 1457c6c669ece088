/*
 * Owns the state object that the headless modules share, and the reset that covers it. Modules
 * that keep state of their own are reset by separate calls, so a new one has to be added to Reset.
 */
#include "host/headless/state.h"

#include <utility>

#include "host/headless/audio_control.h"
#include "host/headless/audio_record.h"
#include "host/headless/cursor_control.h"
#include "host/headless/dialog_control.h"
#include "host/headless/display_control.h"
#include "host/headless/drives_control.h"
#include "host/headless/input_control.h"

namespace host::headless {

State& GetState() {
  static State state;
  return state;
}

void Reset() {
  GetState() = State{};
  ResetDisplay();
  ResetDrives();
  ResetInput();
  ResetAudio();
  ResetAudioRecording();
  ResetSystemCursor();
  ResetDialogs();
}

const std::vector<MessageBoxRecord>& MessageBoxes() {
  return GetState().boxes;
}
const std::vector<std::string>& TraceLines() {
  return GetState().traces;
}

void ClearRecords() {
  GetState().boxes.clear();
  GetState().traces.clear();
}

void SetKeepTraceLines(bool keep) {
  GetState().keep_traces = keep;
  // Lines kept earlier go too, so TraceLines is empty whenever keeping is off.
  if (!keep) GetState().traces.clear();
}

void SetRecordSink(RecordSink sink) {
  GetState().sink = std::move(sink);
}

}  // namespace host::headless
