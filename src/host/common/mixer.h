// The software mixer both audio backends share: voices in memory, mixed to
// 16-bit stereo at the device rate with volume, pan and linear-interpolation
// resampling. The backend decides when to mix (the SDL callback, or a test
// asking for frames) and signals the events the mix reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/audio.h"

namespace host {

struct Voice {
  PcmFormat format{};
  uint32_t frame_bytes = 0;  // block align
  uint32_t frames = 0;
  std::vector<uint8_t> data;
  uint64_t position = 0;  // in source frames, 32.32 fixed point
  uint64_t step = 0;      // source frames per device frame, 32.32
  uint32_t rate = 0;      // current playback rate
  bool playing = false;
  bool looping = false;
  int32_t volume = 0;
  int32_t pan = 0;
  int32_t gain_left = 65536;  // 1.0 = 65536
  int32_t gain_right = 65536;
  std::vector<VoiceNotification> notifications;
  bool attached = true;  // false once its device has closed
};

namespace common {

class Mixer {
 public:
  explicit Mixer(uint32_t device_rate);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  uint32_t device_rate() const { return device_rate_; }

  Voice* Create(const PcmFormat& format, uint32_t size);
  // Detaches and frees; the stop event (when playing) goes to `fired`.
  void Destroy(Voice* voice, std::vector<AutoResetEvent*>* fired);
  // Every voice loses its mixer (the device closes); they stay allocated.
  void DetachAll();

  bool Write(Voice* voice, uint32_t offset, const void* data, uint32_t size);
  void Play(Voice* voice, bool looping);
  void Stop(Voice* voice, std::vector<AutoResetEvent*>* fired);
  bool SetPosition(Voice* voice, uint32_t offset);
  uint32_t GetPosition(const Voice* voice);
  uint32_t GetStatus(const Voice* voice);
  void SetVolume(Voice* voice, int32_t volume);
  int32_t GetVolume(const Voice* voice);
  void SetPan(Voice* voice, int32_t pan);
  void SetFrequency(Voice* voice, uint32_t rate);
  void SetNotifications(Voice* voice, const VoiceNotification* list, size_t count);

  // Mixes up to `frames` stereo frames into `out` (interleaved left, right).
  // Stops early after a block in which a notification fired. The events that
  // fired are signalled before the mixer's lock is let go, so an owner that
  // detached a voice (destroyed it or replaced its notifications) may free
  // its events at once; they are also appended to `fired`, for a caller
  // that waits on what they wake. Returns the frames written.
  size_t Mix(int16_t* out, size_t frames, std::vector<AutoResetEvent*>* fired);

  std::vector<Voice*> Voices();

  static constexpr size_t kBlockFrames = 256;

 private:
  void MixVoice(Voice* v, int32_t* acc, size_t frames, std::vector<AutoResetEvent*>* fired);
  void StopLocked(Voice* v, std::vector<AutoResetEvent*>* fired);

  uint32_t device_rate_;
  std::mutex mutex_;
  std::vector<Voice*> voices_;
  std::vector<int32_t> accumulator_;
};

// Linear gain of a volume in hundredths of a decibel, 65536 = 1.0.
int32_t GainQ16(int32_t volume);

}  // namespace common
}  // namespace host
