// Sound output: one device that mixes any number of voices. A voice holds
// PCM sound (8 or 16 bits, mono or stereo, any rate) in a buffer of its own
// and plays it once or looped, resampled to the device. Positions are bytes
// of the voice's own format. A voice can signal events when its play cursor
// reaches given offsets and when it stops, which is how the music stream
// learns that one half of its ring has played.
//
// Without a device (AudioOpen failed or was never called) no voice can be
// made: VoiceCreate gives null and every call on a null voice does nothing
// and returns false or 0, so the game runs on silently.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/thread.h"

namespace host {

struct PcmFormat {
  uint16_t channels;  // 1 or 2
  uint32_t rate;      // samples per second
  uint16_t bits;      // 8 (unsigned) or 16 (signed)
};
// Channels 1-2, bits 8 or 16, a rate of 1 to 384,000.
bool PcmFormatValid(const PcmFormat& format);

// Opens the output device. False when there is none: the game then runs
// without sound.
bool AudioOpen();
// Closes the device. Voices still alive become silent and must still be
// destroyed by their owners.
void AudioClose();
bool AudioIsOpen();

struct Voice;

enum VoiceStatusBits : uint32_t {
  VOICE_PLAYING = 0x1,
  VOICE_LOOPING = 0x4,
};

// Volumes are in hundredths of a decibel, 0 (full) down to -10000 (silent);
// gain = 10^(volume / 2000). Pan runs from -10000 (left only) to 10000
// (right only): the other side is lowered by |pan| hundredths of a decibel.
constexpr int32_t kVolumeSilent = -10000;

// A stopped voice of `size` bytes of silence at position 0, volume 0, pan 0.
// Null without a device, for an invalid format, or for a size that holds no
// whole sample frame.
Voice* VoiceCreate(const PcmFormat& format, uint32_t size);
// Stops the voice (signalling its stop event) and frees it.
void VoiceDestroy(Voice* voice);
// Copies bytes into the voice's buffer at `offset`; bytes past its end are
// refused (false, nothing written).
bool VoiceWrite(Voice* voice, uint32_t offset, const void* data, uint32_t size);
uint32_t VoiceSize(const Voice* voice);

// Plays from the current position. On a voice already playing only the
// looping choice changes. A voice played once stops by itself at its end,
// back at position 0.
bool VoicePlay(Voice* voice, bool looping);
// Stops where it is (the position stays).
bool VoiceStop(Voice* voice);
bool VoiceSetPosition(Voice* voice, uint32_t offset);
// The play cursor in bytes, on a sample frame boundary.
bool VoiceGetPosition(Voice* voice, uint32_t* offset);
uint32_t VoiceGetStatus(Voice* voice);
bool VoiceSetVolume(Voice* voice, int32_t volume);
bool VoiceGetVolume(Voice* voice, int32_t* volume);
bool VoiceSetPan(Voice* voice, int32_t pan);
// Playback rate in samples per second; 0 restores the format's own.
bool VoiceSetFrequency(Voice* voice, uint32_t rate);

// Position notifications: the event is signalled each time the play cursor
// reaches `offset` (including when play starts there), or, for
// kNotifyAtStop, whenever the voice stops (stopped, or at the end of a
// single play). Set them while the voice is stopped; they replace earlier
// ones. Events are signalled outside the audio callback's critical work.
constexpr uint32_t kNotifyAtStop = 0xFFFFFFFFu;
struct VoiceNotification {
  uint32_t offset;
  AutoResetEvent* event;
};
bool VoiceSetNotifications(Voice* voice, const VoiceNotification* notifications, size_t count);

}  // namespace host
