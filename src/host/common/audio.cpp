/*
 * Implements the public voice calls on top of one shared mixer and the callbacks of the backend
 * that started it. Each call that needs the mixer finds it through Live, which turns a null or
 * detached voice into a false or 0 result. Stopping or destroying a voice collects the events it
 * fires, and they are signalled only after the mixer call has returned. Reads of status and
 * position let the backend catch up first.
 */
#include <algorithm>

#include "host/audio.h"
#include "host/common/audio_backend.h"

namespace host {
namespace common {
namespace {

Mixer* g_mixer = nullptr;
AudioBackend g_backend{};

}  // namespace

// Replaces a mixer that is still running. The returned pointer stays owned here and is good until
// the next StartMixer or StopMixer.
Mixer* StartMixer(uint32_t device_rate, const AudioBackend& backend) {
  StopMixer();
  g_backend = backend;
  g_mixer = new Mixer(device_rate);
  return g_mixer;
}

void StopMixer() {
  delete g_mixer;
  g_mixer = nullptr;
  g_backend = AudioBackend{};
}

Mixer* CurrentMixer() {
  return g_mixer;
}

// An event is signalled only at its first place in the range, found by searching the part before
// it. For A, B, A this gives A, B from 0, and B, A from 1. A start past the end signals nothing.
void SignalEvents(const std::vector<AutoResetEvent*>& events, size_t first) {
  const auto from = events.begin() + static_cast<std::ptrdiff_t>(std::min(first, events.size()));
  for (size_t i = first; i < events.size(); ++i) {
    const auto at = events.begin() + static_cast<std::ptrdiff_t>(i);
    if (std::find(from, at, events[i]) == at) {
      EventSignal(events[i]);
    }
  }
}

namespace {

// The mixer of a voice that can still be used.
Mixer* Live(const Voice* voice) {
  if (!voice || !voice->attached || !g_mixer) return nullptr;
  return g_mixer;
}

void CatchUp() {
  // Skipped on the worker thread, which reads the mixer as it stands.
  if (g_backend.catch_up && !OnWorkerThread()) g_backend.catch_up();
}

void Signal(const std::vector<AutoResetEvent*>& fired) {
  // With nothing fired, the backend's after_signal is not called either.
  if (fired.empty()) return;
  SignalEvents(fired);
  if (g_backend.after_signal) g_backend.after_signal();
}

}  // namespace
}  // namespace common

using common::Live;
using common::Mixer;

bool AudioIsOpen() {
  return common::g_mixer != nullptr;
}

Voice* VoiceCreate(const PcmFormat& format, uint32_t size) {
  if (!common::g_mixer) return nullptr;
  return common::g_mixer->Create(format, size);
}

void VoiceDestroy(Voice* voice) {
  if (!voice) return;
  if (Mixer* m = Live(voice)) {
    std::vector<AutoResetEvent*> fired;
    m->Destroy(voice, &fired);
    common::Signal(fired);
  } else {
    delete voice;  // its device has closed already
  }
}

bool VoiceWrite(Voice* voice, uint32_t offset, const void* data, uint32_t size) {
  Mixer* m = Live(voice);
  return m && m->Write(voice, offset, data, size);
}

// Needs no mixer, so the size can still be read after the device has closed.
uint32_t VoiceSize(const Voice* voice) {
  return voice ? static_cast<uint32_t>(voice->data.size()) : 0;
}

bool VoicePlay(Voice* voice, bool looping) {
  Mixer* m = Live(voice);
  if (!m) return false;
  m->Play(voice, looping);
  return true;
}

bool VoiceStop(Voice* voice) {
  Mixer* m = Live(voice);
  if (!m) return false;
  std::vector<AutoResetEvent*> fired;
  m->Stop(voice, &fired);
  common::Signal(fired);
  return true;
}

bool VoiceSetPosition(Voice* voice, uint32_t offset) {
  Mixer* m = Live(voice);
  return m && m->SetPosition(voice, offset);
}

bool VoiceGetPosition(Voice* voice, uint32_t* offset) {
  if (!Live(voice)) return false;
  common::CatchUp();
  // Looked up again because the catch-up callback may have closed the mixer in the meantime.
  Mixer* m = Live(voice);
  if (!m) return false;
  *offset = m->GetPosition(voice);
  return true;
}

uint32_t VoiceGetStatus(Voice* voice) {
  if (!Live(voice)) return 0;
  common::CatchUp();
  Mixer* m = Live(voice);
  return m ? m->GetStatus(voice) : 0;
}

bool VoiceSetVolume(Voice* voice, int32_t volume) {
  Mixer* m = Live(voice);
  if (!m) return false;
  m->SetVolume(voice, volume);
  return true;
}

bool VoiceGetVolume(Voice* voice, int32_t* volume) {
  Mixer* m = Live(voice);
  if (!m) return false;
  *volume = m->GetVolume(voice);
  return true;
}

bool VoiceSetPan(Voice* voice, int32_t pan) {
  Mixer* m = Live(voice);
  if (!m) return false;
  m->SetPan(voice, pan);
  return true;
}

bool VoiceSetFrequency(Voice* voice, uint32_t rate) {
  Mixer* m = Live(voice);
  if (!m) return false;
  m->SetFrequency(voice, rate);
  return true;
}

bool VoiceSetNotifications(Voice* voice, const VoiceNotification* notifications, size_t count) {
  Mixer* m = Live(voice);
  if (!m) return false;
  // Every entry is checked before any is set, so one bad entry leaves the earlier notifications in
  // place. For a 100-byte voice, offsets 0 to 99 and kNotifyAtStop pass.
  for (size_t i = 0; i < count; ++i) {
    const VoiceNotification& n = notifications[i];
    if (!n.event || (n.offset != kNotifyAtStop && n.offset >= voice->data.size())) return false;
  }
  m->SetNotifications(voice, notifications, count);
  return true;
}

}  // namespace host
