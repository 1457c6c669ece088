/*
 * Passes reports to one replaceable recorder, which runs under the mutex and so must not call
 * RecordMissing or SetMissingRecorder itself.
 */
#include "host/missing.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace host {

namespace {

std::mutex g_mutex;
MissingRecorder g_recorder;
// Lets RecordingMissing answer without the mutex.
std::atomic<bool> g_recording{false};

}  // namespace

void SetMissingRecorder(MissingRecorder recorder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_recorder = std::move(recorder);
  g_recording = static_cast<bool>(g_recorder);
}

void RecordMissing(MissingKind kind, const std::string& what) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_recorder) g_recorder(kind, what);
}

bool RecordingMissing() {
  return g_recording;
}

}  // namespace host
