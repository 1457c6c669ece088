/*
 * Mixes PCM voices into 16-bit stereo: resampled, gain-scaled frames are added up in a 32-bit
 * accumulator and clamped at the end. Positions and steps are 32.32 fixed point in source frames,
 * so the upper half of a position is the frame index. Calls that read or change a listed voice
 * take mutex_, and StopLocked and MixVoice expect it to be held already. Mix gathers the events of
 * the notification offsets that were crossed and signals them after mixing.
 */
#include "host/common/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/common/audio_backend.h"

namespace host {

bool PcmFormatValid(const PcmFormat& format) {
  return (format.channels == 1 || format.channels == 2) &&
         (format.bits == 8 || format.bits == 16) && format.rate >= 1 && format.rate <= 384000;
}

namespace common {
namespace {

constexpr uint64_t kOne = uint64_t{1} << 32;

// Brings both widths to the signed 16-bit scale: 8-bit 128 becomes 0 and 255 becomes 32512. The
// 16-bit case uses memcpy because the data is a byte buffer.
template <int Bits>
inline int32_t Sample(const uint8_t* data, size_t index) {
  if constexpr (Bits == 8) {
    return (static_cast<int32_t>(data[index]) - 128) * 256;
  } else {
    int16_t s;
    std::memcpy(&s, data + index * 2, 2);
    return s;
  }
}

// Mixes `count` device frames reading source frames idx and idx + 1, where
// idx + 1 is known to be inside the buffer for every one of them.
template <int Bits, int Channels>
void MixRun(Voice* v, int32_t* acc, size_t count) {
  const uint8_t* data = v->data.data();
  uint64_t pos = v->position;
  const uint64_t step = v->step;
  const int32_t gl = v->gain_left;
  const int32_t gr = v->gain_right;
  for (size_t j = 0; j < count; ++j) {
    const size_t idx = static_cast<size_t>(pos >> 32);
    // The top 15 bits of the fraction. With 15, the largest sample difference times frac (65535 *
    // 32767) still fits in 32 bits. Halfway between 100 and 200, frac is 16384 and the result 150.
    const int32_t frac = static_cast<int32_t>((pos >> 17) & 0x7FFF);
    int32_t l0 = Sample<Bits>(data, idx * Channels);
    int32_t l1 = Sample<Bits>(data, (idx + 1) * Channels);
    int32_t l = l0 + (((l1 - l0) * frac) >> 15);
    int32_t r = l;
    if constexpr (Channels == 2) {
      int32_t r0 = Sample<Bits>(data, idx * 2 + 1);
      int32_t r1 = Sample<Bits>(data, (idx + 1) * 2 + 1);
      r = r0 + (((r1 - r0) * frac) >> 15);
    }
    // A gain of 65536 is full volume; as GainQ16 gives no more, the product stays within 32 bits.
    acc[2 * j] += (l * gl) >> 16;
    acc[2 * j + 1] += (r * gr) >> 16;
    pos += step;
  }
  v->position = pos;
}

using RunFn = void (*)(Voice*, int32_t*, size_t);

// Chosen once per MixVoice call, so that the inner loop does not test the format.
RunFn PickRun(const Voice* v) {
  if (v->format.bits == 8) return v->format.channels == 1 ? MixRun<8, 1> : MixRun<8, 2>;
  return v->format.channels == 1 ? MixRun<16, 1> : MixRun<16, 2>;
}

int32_t FrameSample(const Voice* v, size_t frame, int channel) {
  size_t index = frame * v->format.channels + static_cast<size_t>(channel);
  return v->format.bits == 8 ? Sample<8>(v->data.data(), index) : Sample<16>(v->data.data(), index);
}

// Pan only lowers the side it moves away from: volume -500 with pan 1000 gives -1500 on the left
// and -500 on the right.
void UpdateGains(Voice* v) {
  v->gain_left = GainQ16(v->volume - std::max(v->pan, 0));
  v->gain_right = GainQ16(v->volume + std::min(v->pan, 0));
}

}  // namespace

int32_t GainQ16(int32_t volume) {
  if (volume <= kVolumeSilent) return 0;
  if (volume >= 0) return 65536;
  // Volume is in hundredths of a decibel: -2000 is a tenth of the amplitude, 6554.
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

Mixer::Mixer(uint32_t device_rate) : device_rate_(device_rate) {
  accumulator_.resize(kBlockFrames * 2);
}

Mixer::~Mixer() {
  DetachAll();
}

Voice* Mixer::Create(const PcmFormat& format, uint32_t size) {
  if (!PcmFormatValid(format)) return nullptr;
  uint32_t frame_bytes = format.channels * (format.bits / 8u);
  // An incomplete frame at the end is stored but not played: 10 bytes of 4-byte frames make 2
  // frames. Refusing zero frames keeps the divisions by the buffer length valid elsewhere.
  uint32_t frames = size / frame_bytes;
  if (frames == 0) return nullptr;
  Voice* v = new Voice;
  v->format = format;
  v->frame_bytes = frame_bytes;
  v->frames = frames;
  // Silence: 0x80 for unsigned 8-bit samples.
  v->data.assign(size, format.bits == 8 ? 0x80 : 0x00);
  v->rate = format.rate;
  // Source frames per device frame: 22050 on a 44100 device is 0x80000000, half a frame.
  v->step = (static_cast<uint64_t>(format.rate) << 32) / device_rate_;
  std::lock_guard<std::mutex> lock(mutex_);
  voices_.push_back(v);
  return v;
}

// Stop events are added to fired but not signalled here. The voice leaves the list under the
// mutex, so Mix cannot be using it when it is deleted.
void Mixer::Destroy(Voice* voice, std::vector<AutoResetEvent*>* fired) {
  std::lock_guard<std::mutex> lock(mutex_);
  StopLocked(voice, fired);
  voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
  delete voice;
}

void Mixer::DetachAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The voices are only marked and unlisted, not deleted, so pointers to them stay usable.
  for (Voice* v : voices_) {
    v->attached = false;
    v->playing = false;
  }
  voices_.clear();
}

bool Mixer::Write(Voice* voice, uint32_t offset, const void* data, uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The offset is tested first, so the subtraction cannot wrap, as offset + size could in 32 bits.
  if (offset > voice->data.size() || size > voice->data.size() - offset) return false;
  if (size) std::memcpy(voice->data.data() + offset, data, size);
  return true;
}

// The position is left alone, so a voice stopped midway goes on from there.
void Mixer::Play(Voice* voice, bool looping) {
  std::lock_guard<std::mutex> lock(mutex_);
  voice->looping = looping;
  voice->playing = true;
}

void Mixer::StopLocked(Voice* v, std::vector<AutoResetEvent*>* fired) {
  // A voice that is already stopped fires no second stop event.
  if (!v->playing) return;
  v->playing = false;
  for (const VoiceNotification& n : v->notifications) {
    if (n.offset == kNotifyAtStop) fired->push_back(n.event);
  }
}

void Mixer::Stop(Voice* voice, std::vector<AutoResetEvent*>* fired) {
  std::lock_guard<std::mutex> lock(mutex_);
  StopLocked(voice, fired);
}

bool Mixer::SetPosition(Voice* voice, uint32_t offset) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Rounds down to a whole frame: byte 7 of 4-byte frames is frame 1.
  uint32_t frame = offset / voice->frame_bytes;
  if (frame >= voice->frames) return false;
  voice->position = static_cast<uint64_t>(frame) << 32;
  return true;
}

uint32_t Mixer::GetPosition(const Voice* voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t frame = (voice->position >> 32) % voice->frames;
  return static_cast<uint32_t>(frame) * voice->frame_bytes;
}

uint32_t Mixer::GetStatus(const Voice* voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!voice->playing) return 0;
  return voice->looping ? (VOICE_PLAYING | VOICE_LOOPING) : uint32_t{VOICE_PLAYING};
}

void Mixer::SetVolume(Voice* voice, int32_t volume) {
  std::lock_guard<std::mutex> lock(mutex_);
  voice->volume = std::clamp(volume, kVolumeSilent, 0);
  UpdateGains(voice);
}

int32_t Mixer::GetVolume(const Voice* voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  return voice->volume;
}

void Mixer::SetPan(Voice* voice, int32_t pan) {
  std::lock_guard<std::mutex> lock(mutex_);
  voice->pan = std::clamp(pan, -10000, 10000);
  UpdateGains(voice);
}

void Mixer::SetFrequency(Voice* voice, uint32_t rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Zero goes back to the rate the voice was created with.
  voice->rate = rate == 0 ? voice->format.rate : std::min<uint32_t>(rate, 384000);
  voice->step = (static_cast<uint64_t>(voice->rate) << 32) / device_rate_;
}

void Mixer::SetNotifications(Voice* voice, const VoiceNotification* list, size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  voice->notifications.assign(list, list + count);
}

std::vector<Voice*> Mixer::Voices() {
  std::lock_guard<std::mutex> lock(mutex_);
  return voices_;
}

void Mixer::MixVoice(Voice* v, int32_t* acc, size_t frames, std::vector<AutoResetEvent*>* fired) {
  const uint64_t start = v->position;
  const uint64_t end = static_cast<uint64_t>(v->frames) << 32;
  // With a one-frame buffer this is 0, so that frame takes the single-step path below.
  const uint64_t fast_end = end - kOne;  // below it, frame idx + 1 exists
  const bool silent = v->gain_left == 0 && v->gain_right == 0;
  const RunFn run = PickRun(v);
  uint32_t wraps = 0;
  bool ended = false;
  size_t i = 0;
  while (i < frames) {
    if (v->position >= end) {
      if (v->looping) {
        // Divides rather than subtracting once, since a large step can pass a short buffer several
        // times.
        wraps += static_cast<uint32_t>(v->position / end);
        v->position %= end;
        continue;
      }
      ended = true;
      break;
    }
    if (v->position < fast_end) {
      // Rounded up to count the steps that start below fast_end: with 2.5 frames left and a step
      // of 1, k is 3, and the last one starts half a frame before it.
      size_t k = static_cast<size_t>((fast_end - v->position + v->step - 1) / v->step);
      k = std::min(k, frames - i);
      // A silent voice still moves, so its notifications and its end come on time.
      if (silent) {
        v->position += v->step * k;
      } else {
        run(v, acc + 2 * i, k);
      }
      i += k;
      continue;
    }
    // The last source frame: interpolate towards the loop start, or hold.
    size_t idx = static_cast<size_t>(v->position >> 32);
    size_t next = v->looping ? 0 : idx;
    int32_t frac = static_cast<int32_t>((v->position >> 17) & 0x7FFF);
    for (int c = 0; c < 2; ++c) {
      int ch = v->format.channels == 2 ? c : 0;
      int32_t s0 = FrameSample(v, idx, ch);
      int32_t s1 = FrameSample(v, next, ch);
      int32_t s = s0 + (((s1 - s0) * frac) >> 15);
      acc[2 * i + static_cast<size_t>(c)] += (s * (c == 0 ? v->gain_left : v->gain_right)) >> 16;
    }
    v->position += v->step;
    ++i;
  }
  // The last step may have passed the end just as the block filled up; settling it here reports
  // the wrap or the end in this block, not the next.
  if (!ended && v->position >= end) {
    if (v->looping) {
      wraps += static_cast<uint32_t>(v->position / end);
      v->position %= end;
    } else {
      ended = true;
    }
  }
  const uint64_t stop = ended ? end : v->position;
  for (const VoiceNotification& n : v->notifications) {
    if (n.offset == kNotifyAtStop) continue;
    uint64_t at = static_cast<uint64_t>(n.offset / v->frame_bytes) << 32;
    // The range played includes start but not stop. After one wrap it is two pieces: from frame 90
    // round to frame 10 of 100, offsets at 95 and 5 fire and 50 does not. Two wraps cover the
    // whole buffer.
    bool crossed = wraps == 0   ? (at >= start && at < stop)
                   : wraps == 1 ? (at >= start || at < stop)
                                : true;
    if (crossed) fired->push_back(n.event);
  }
  if (ended) {
    StopLocked(v, fired);
    // The next Play then starts from the beginning.
    v->position = 0;
  }
}

size_t Mixer::Mix(int16_t* out, size_t frames, std::vector<AutoResetEvent*>* fired) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The caller's list may already hold events, so this marks where the new ones begin.
  const size_t first = fired->size();
  size_t done = 0;
  while (done < frames) {
    size_t n = std::min(kBlockFrames, frames - done);
    std::fill(accumulator_.begin(), accumulator_.begin() + static_cast<std::ptrdiff_t>(2 * n), 0);
    size_t before = fired->size();
    for (Voice* v : voices_) {
      if (v->playing) MixVoice(v, accumulator_.data(), n, fired);
    }
    for (size_t j = 0; j < 2 * n; ++j) {
      out[2 * done + j] = static_cast<int16_t>(std::clamp(accumulator_[j], -32768, 32767));
    }
    done += n;
    // Stops after a block that fired, so that its events are signalled before more is mixed. The
    // count returned can therefore be below frames.
    if (fired->size() > before) break;
  }
  SignalEvents(*fired, first);
  return done;
}

}  // namespace common
}  // namespace host
