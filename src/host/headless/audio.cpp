#include <mutex>

#include "host/clock.h"
#include "host/common/audio_backend.h"
#include "host/common/thread_internal.h"
#include "host/headless/audio_control.h"
#include "host/headless/audio_record.h"

namespace host {
namespace headless {
namespace {

bool g_available = true;
uint32_t g_open_ms = 0;
uint64_t g_mixed = 0;
// Only the main thread mixes; the lock keeps a catch-up from re-entering.
std::recursive_mutex g_mix_mutex;

std::vector<int16_t> MixFrames(size_t frames) {
  std::vector<int16_t> out(frames * 2, 0);
  common::Mixer* mixer = common::CurrentMixer();
  if (!mixer) return out;
  std::lock_guard<std::recursive_mutex> lock(g_mix_mutex);
  size_t done = 0;
  std::vector<AutoResetEvent*> fired;
  while (done < frames) {
    fired.clear();
    done += mixer->Mix(out.data() + 2 * done, frames - done, &fired);
    if (!fired.empty()) common::WaitForIdleWorkers();
  }
  g_mixed += frames;
  RecordMixedAudio(out.data(), frames);
  return out;
}

// A test may set the clock anywhere: a clock that went back mixes nothing,
// and of a jump forward only the last ten seconds are played.
constexpr uint64_t kMaxBacklog = 10 * kAudioRate;

uint64_t FramesDue() {
  int32_t elapsed = static_cast<int32_t>(ClockNowMs() - g_open_ms);
  if (elapsed <= 0) return 0;
  return static_cast<uint64_t>(elapsed) * kAudioRate / 1000;
}

void CatchUp() {
  uint64_t due = FramesDue();
  if (due > g_mixed + kMaxBacklog) g_mixed = due - kMaxBacklog;
  // Mix in steps of at most one second, so catching up holds little memory.
  while (g_mixed < due) {
    MixFrames(static_cast<size_t>(std::min<uint64_t>(due - g_mixed, kAudioRate)));
  }
}

}  // namespace

void ResetAudio() {
  AudioClose();
  g_available = true;
}

void SetAudioDeviceAvailable(bool available) {
  g_available = available;
}

std::vector<int16_t> MixAudio(size_t frames) {
  return MixFrames(frames);
}

std::vector<int16_t> MixAudioToClock() {
  uint64_t due = FramesDue();
  if (due > g_mixed + kMaxBacklog) g_mixed = due - kMaxBacklog;
  return g_mixed < due ? MixFrames(static_cast<size_t>(due - g_mixed)) : std::vector<int16_t>{};
}

uint64_t MixedFrames() {
  return g_mixed;
}

std::vector<Voice*> LiveVoices() {
  common::Mixer* mixer = common::CurrentMixer();
  return mixer ? mixer->Voices() : std::vector<Voice*>{};
}

std::vector<uint8_t> VoiceBytes(const Voice* voice) {
  return voice ? voice->data : std::vector<uint8_t>{};
}

void WaitForAudioWorkers() {
  common::WaitForIdleWorkers();
}

}  // namespace headless

bool AudioOpen() {
  if (common::CurrentMixer()) return true;
  if (!headless::g_available) return false;
  common::StartMixer(headless::kAudioRate,
                     common::AudioBackend{headless::CatchUp, common::WaitForIdleWorkers});
  headless::g_open_ms = ClockNowMs();
  headless::g_mixed = 0;
  return true;
}

void AudioClose() {
  common::StopMixer();
}

}  // namespace host
