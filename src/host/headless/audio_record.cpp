/*
 * Collects the mixer's blocks in one sample vector while a flag is on. One mutex guards both, so
 * the mixer and the callers may run on different threads.
 */
#include "host/headless/audio_record.h"

#include <mutex>

namespace host::headless {
namespace {

std::mutex g_mutex;
bool g_recording = false;
std::vector<int16_t> g_samples;

}  // namespace

void StartAudioRecording() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_samples.clear();
  g_recording = true;
}

void StopAudioRecording() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_recording = false;
}

std::vector<int16_t> TakeRecordedAudio() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<int16_t> out;
  // The swap empties the record but leaves the flag alone, so a running recording goes on from
  // empty.
  out.swap(g_samples);
  return out;
}

void ResetAudioRecording() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_recording = false;
  g_samples = {};
}

void RecordMixedAudio(const int16_t* samples, size_t frames) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A frame is two samples, so 3 frames append 6 values.
  if (g_recording) g_samples.insert(g_samples.end(), samples, samples + 2 * frames);
}

}  // namespace host::headless
