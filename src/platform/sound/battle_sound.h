// The sound device and the battle side's flat sound-buffer functions. Every
// function takes a null buffer and then returns 0 (or does nothing); without
// a device every load gives null.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/formats/wave_format.h"

namespace host {
struct Voice;
}

// A buffer holding one whole sound.
struct SoundBufferHandle {
  host::Voice* voice;
};

// Publishes the device to the adventure side's sound classes.
class SoundDevice {
 public:
  SoundDevice() = default;
  virtual ~SoundDevice() = default;
  virtual void Nop() {}
  void Init();
};

// Buffer flags of the battle side's buffers: frequency, pan, volume and
// position-notify control, sticky focus, accurate play cursor.
constexpr uint32_t kBattleBufferFlags = 0x141E0;
// Status bits.
constexpr uint32_t SOUND_STATUS_PLAYING = 0x1;
constexpr uint32_t SOUND_STATUS_LOOPING = 0x4;

// .snd file: "SN", a version byte ('D' = the data is an LZSS stream), the
// 18-byte format, u32 data size, then the data.
constexpr size_t kSndHeaderBytes = 25;

// 1 with a device; 0 when there is none (the game then runs silent).
int32_t InitSound();
void ReleaseSound();
bool SoundDeviceReady();

SoundBufferHandle* LoadSoundBuffer(const char* path);
// .snd: the whole sound decoded into `data`. False for anything else.
bool LoadSnd(const char* path, WaveFormat* format, std::vector<uint8_t>* data);
// RIFF WAVE of PCM data.
bool LoadWavMmio(const char* path, WaveFormat* format, std::vector<uint8_t>* data);
SoundBufferHandle* CreateSoundBufferFromData(const uint8_t* data, uint32_t size, uint32_t flags,
                                             const WaveFormat& format);
// Stops, then releases.
void ReleaseSoundBuffer(SoundBufferHandle* buffer);
// Plays from the current position, looped when `loop` is not 0.
int32_t PlaySoundBuffer(SoundBufferHandle* buffer, int32_t loop);
int32_t StopSoundBuffer(SoundBufferHandle* buffer);
int32_t SetSoundBufferPosition(SoundBufferHandle* buffer, uint32_t offset);
int32_t SetSoundBufferPan(SoundBufferHandle* buffer, int32_t pan);
// Hundredths of a decibel, 0 (full) to -10000 (silent).
int32_t SetSoundBufferVolume(SoundBufferHandle* buffer, int32_t volume);
uint32_t GetSoundBufferStatus(SoundBufferHandle* buffer);
int32_t IsSoundBufferPlaying(SoundBufferHandle* buffer);

// The battle-side stream has no sound of its own: its volume is only kept,
// for the day it gets one.
int32_t SetSoundStreamVolume(int32_t volume);
int32_t GetSoundStreamVolume();

// Writes a .snd file (the tools' and the tests' writer); `packed` stores the
// data as an LZSS stream with version 'D'.
bool WriteSnd(const char* path, const WaveFormat& format, const uint8_t* data, uint32_t size,
              bool packed);
