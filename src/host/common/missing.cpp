#include "host/missing.h"

#include <mutex>
#include <utility>

namespace host {

namespace {

std::mutex g_mutex;
MissingRecorder g_recorder;

}  // namespace

void SetMissingRecorder(MissingRecorder recorder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_recorder = std::move(recorder);
}

void RecordMissing(MissingKind kind, const std::string& what) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_recorder) g_recorder(kind, what);
}

}  // namespace host
