// The adventure side's short sounds: one buffer holding a whole decoded WAV
// member or file, played once or looped, stopped, paused and resumed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ArchiveFileSystem;
class FileStream;
class SoundDevice;

namespace host {
struct Voice;
}

// The device the battle side opened; null until then, or without sound.
void SetSoundBufferDevice(SoundDevice* device);
SoundDevice* GetSoundBufferDevice();

// Buffer flags: static, software, volume, pan and frequency control.
constexpr uint32_t kStaticBufferFlags = 0xEA;

class SoundBuffer {
 public:
  SoundBuffer() = default;
  virtual ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  virtual void Nop() {}
  // Stops (through the object's own Stop) and releases the buffer.
  virtual void Close();
  // From the start, once.
  virtual void Play();
  // From the start, looped.
  virtual void PlayLooped();
  // Stops where it is.
  virtual void Stop();
  virtual void Pause();
  // Plays on from where it stopped, looped when the last play was.
  virtual void Resume();

  bool Load(ArchiveFileSystem* fs, std::string_view name);
  bool LoadFile(const std::string& path);
  // Without a device: true, and no buffer (the game runs silent).
  bool LoadFromStream(FileStream* stream);

  // The buffer (null when nothing is loaded or without a device), for volume
  // and pan.
  host::Voice* Buffer() const { return buffer_; }
  int32_t Looping() const { return looping_; }

 protected:
  host::Voice* buffer_ = nullptr;
  int32_t looping_ = 0;
};
