/*
 * Sound files are decoded into memory and each is copied into a host voice, which the handle then
 * owns until ReleaseSoundBuffer. InitSound must succeed before buffers can be created, since
 * creation checks the one global device; decoding and writing files work without it. The play,
 * stop, position, pan and volume calls pass straight to the voice and reduce its answer to 1 or 0.
 */
#include "platform/sound/battle_sound.h"

#include <strings.h>
#include <algorithm>
#include <cstring>

#include "host/audio.h"
#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/lzss_stream.h"
#include "platform/sound/sound_buffer.h"

namespace {

// Null means there is no device; SoundDeviceReady and buffer creation both go by this pointer.
SoundDevice* g_sound_device = nullptr;
int32_t g_stream_volume = 0;

bool EndsWithSnd(const char* path) {
  size_t n = std::strlen(path);
  return n >= 4 && strcasecmp(path + n - 4, ".snd") == 0;
}

}  // namespace

void SoundDevice::Init() {
  SetSoundBufferDevice(this);
}

int32_t InitSound() {
  // Drops any earlier device first, so a repeated call does not leak it or leave the adventure
  // side with an old pointer.
  ReleaseSound();
  if (!host::AudioOpen()) {
    ReleaseSound();
    return 0;
  }
  g_sound_device = new SoundDevice;
  g_sound_device->Init();
  return 1;
}

void ReleaseSound() {
  if (g_sound_device) {
    // The adventure side must not keep using a device that is gone.
    SetSoundBufferDevice(nullptr);
    delete g_sound_device;
    g_sound_device = nullptr;
  }
  // Runs even when no device exists, because InitSound also comes here after a failed open.
  host::AudioClose();
}

bool SoundDeviceReady() {
  return g_sound_device != nullptr;
}

// The stored size is checked against the file's length before memory is reserved, so a damaged
// header cannot ask for a huge buffer. On failure the data comes back empty, though the format may
// already have been filled in.
bool LoadSnd(const char* path, WaveFormat* format, std::vector<uint8_t>* data) {
  if (!EndsWithSnd(path)) return false;
  host::File* file = host::FileOpen(path, host::FILE_READ);
  if (!file) return false;
  bool ok = false;
  uint8_t header[kSndHeaderBytes];
  int64_t file_size = host::FileSize(file);
  if (host::FileRead(file, header, sizeof header) == sizeof header && header[0] == 'S' &&
      header[1] == 'N') {
    // The format starts after the two letters and the version byte, and its 18 bytes end where the
    // size begins, at 21.
    WaveFormat f = ParseWaveFormat(header + 3, kWaveFormatBytes);
    uint32_t n = GetLe32(header + 21);
    // A negative difference is held at 0, as it would turn into a huge unsigned number and defeat
    // the size checks.
    uint64_t rest = static_cast<uint64_t>(std::max<int64_t>(file_size - 25, 0));
    if (header[2] == 'D') {
      // An LZSS stream cannot expand more than 32 bytes per 2-byte token.
      if (n <= rest * 16 + 64) {
        data->assign(n, 0);
        uint32_t unpacked = 0;
        ok = LzssReadInto(file, data->data(), n, &unpacked);
      }
    } else if (n <= rest) {
      data->assign(n, 0);
      ok = host::FileRead(file, data->data(), n) == n;
    }
    *format = f;
  }
  host::FileClose(file);
  if (!ok) data->clear();
  return ok;
}

bool LoadWavMmio(const char* path, WaveFormat* format, std::vector<uint8_t>* data) {
  std::vector<uint8_t> file;
  if (!host::ReadWholeFile(path, &file)) return false;
  return ReadWavChunks(file, format, data);
}

SoundBufferHandle* CreateSoundBufferFromData(const uint8_t* data, uint32_t size, uint32_t,
                                             const WaveFormat& format) {
  // The format comes from the file: only what the mixer can play is taken.
  if (!g_sound_device || !WaveFormatPlayable(format)) return nullptr;
  host::Voice* voice = host::VoiceCreate(ToPcmFormat(format), size);
  if (!voice) return nullptr;
  if (!host::VoiceWrite(voice, 0, data, size)) {
    // No handle owns the voice yet, so it has to be destroyed here or it would leak.
    host::VoiceDestroy(voice);
    return nullptr;
  }
  host::VoiceSetPosition(voice, 0);
  host::VoiceSetPan(voice, 0);
  return new SoundBufferHandle{voice};
}

SoundBufferHandle* LoadSoundBuffer(const char* path) {
  if (!path) return nullptr;
  WaveFormat format{};
  std::vector<uint8_t> data;
  // The extension alone picks the decoder, with case ignored; a path without .snd is read as a
  // WAVE file.
  bool ok = EndsWithSnd(path) ? LoadSnd(path, &format, &data) : LoadWavMmio(path, &format, &data);
  if (!ok) return nullptr;
  return CreateSoundBufferFromData(data.data(), static_cast<uint32_t>(data.size()),
                                   kBattleBufferFlags, format);
}

// The voice is stopped and destroyed while the handle still holds its pointer. The caller's
// pointer is invalid afterwards.
void ReleaseSoundBuffer(SoundBufferHandle* buffer) {
  if (!buffer) return;
  host::VoiceStop(buffer->voice);
  host::VoiceDestroy(buffer->voice);
  delete buffer;
}

int32_t PlaySoundBuffer(SoundBufferHandle* buffer, int32_t loop) {
  return buffer && host::VoicePlay(buffer->voice, loop != 0) ? 1 : 0;
}

int32_t StopSoundBuffer(SoundBufferHandle* buffer) {
  return buffer && host::VoiceStop(buffer->voice) ? 1 : 0;
}

int32_t SetSoundBufferPosition(SoundBufferHandle* buffer, uint32_t offset) {
  return buffer && host::VoiceSetPosition(buffer->voice, offset) ? 1 : 0;
}

int32_t SetSoundBufferPan(SoundBufferHandle* buffer, int32_t pan) {
  return buffer && host::VoiceSetPan(buffer->voice, pan) ? 1 : 0;
}

int32_t SetSoundBufferVolume(SoundBufferHandle* buffer, int32_t volume) {
  return buffer && host::VoiceSetVolume(buffer->voice, volume) ? 1 : 0;
}

uint32_t GetSoundBufferStatus(SoundBufferHandle* buffer) {
  return buffer ? host::VoiceGetStatus(buffer->voice) : 0;
}

int32_t IsSoundBufferPlaying(SoundBufferHandle* buffer) {
  // Only the playing bit counts: a status of 5, playing and looping, gives 1, and a null buffer
  // has status 0.
  return (GetSoundBufferStatus(buffer) & SOUND_STATUS_PLAYING) ? 1 : 0;
}

int32_t SetSoundStreamVolume(int32_t volume) {
  g_stream_volume = volume;
  return 1;
}

int32_t GetSoundStreamVolume() {
  return g_stream_volume;
}

bool WriteSnd(const char* path, const WaveFormat& format, const uint8_t* data, uint32_t size,
              bool packed) {
  // LoadSnd tests only for 'D' and reads the data after any other version byte as raw.
  std::vector<uint8_t> header = {'S', 'N', static_cast<uint8_t>(packed ? 'D' : 'R')};
  const std::vector<uint8_t> f = WaveFormatBytes(format, true);
  RecordWriter w(&header);
  w.Bytes(f.data(), f.size());
  // This is the unpacked size even for a packed file, since LoadSnd reserves its output buffer
  // from it.
  w.U32(size);
  host::File* file = host::FileOpen(path, host::FILE_WRITE);
  if (!file) return false;
  bool ok = host::FileWrite(file, header.data(), header.size()) == header.size();
  // The data is skipped when the header could not be written in full; the file is closed either
  // way.
  if (ok) ok = packed ? LzssWrite(file, data, size) : host::FileWrite(file, data, size) == size;
  host::FileClose(file);
  return ok;
}
