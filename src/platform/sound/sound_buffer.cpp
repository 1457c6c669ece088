/*
 * Loads a whole WAV from an archive member or file, decodes it and hands the samples to one host
 * voice that the object owns. Both loaders end in LoadFromStream, which drops any earlier voice
 * before making a new one. Playback calls do nothing while there is no voice, so a sound loaded
 * without a device stays silent.
 */
#include "platform/sound/sound_buffer.h"

#include <memory>
#include <vector>

#include "host/audio.h"
#include "platform/formats/file_stream.h"
#include "platform/sound/wave_reader.h"

namespace {

SoundDevice* g_device = nullptr;

}  // namespace

void SetSoundBufferDevice(SoundDevice* device) {
  g_device = device;
}
SoundDevice* GetSoundBufferDevice() {
  return g_device;
}

SoundBuffer::~SoundBuffer() {
  // Close is virtual, but a derived class has already closed itself in its
  // own destructor; here only the base part is left.
  SoundBuffer::Close();
}

void SoundBuffer::Close() {
  if (!buffer_) return;
  // Dispatches to a derived Stop while the object is whole, but to this class's own during base
  // destruction.
  Stop();
  host::VoiceDestroy(buffer_);
  buffer_ = nullptr;
}

void SoundBuffer::Play() {
  if (!buffer_) return;
  looping_ = 0;
  host::VoiceSetPosition(buffer_, 0);
  host::VoicePlay(buffer_, false);
}

void SoundBuffer::PlayLooped() {
  if (!buffer_) return;
  looping_ = 1;
  host::VoiceSetPosition(buffer_, 0);
  host::VoicePlay(buffer_, true);
}

void SoundBuffer::Stop() {
  if (buffer_) host::VoiceStop(buffer_);
}

void SoundBuffer::Pause() {
  // The qualified call keeps a pause from running a derived Stop.
  SoundBuffer::Stop();
}

void SoundBuffer::Resume() {
  if (buffer_) host::VoicePlay(buffer_, looping_ == 1);
}

bool SoundBuffer::Load(ArchiveFileSystem* fs, std::string_view name) {
  Close();
  FileStream stream;
  if (!stream.OpenMember(fs, name)) return false;
  bool ok = LoadFromStream(&stream);
  stream.Close();
  return ok;
}

bool SoundBuffer::LoadFile(const std::string& path) {
  Close();
  FileStream stream;
  if (!stream.Open(path, false)) return false;
  bool ok = LoadFromStream(&stream);
  stream.Close();
  return ok;
}

bool SoundBuffer::LoadFromStream(FileStream* stream) {
  if (buffer_) Close();
  if (!g_device) return true;
  int64_t start = stream->Tell();
  std::unique_ptr<WaveReader> reader = std::make_unique<PcmWaveReader>();
  if (!reader->Open(stream)) {
    // The failed PCM attempt has moved the position, and the ADPCM reader must begin at the RIFF
    // header again.
    stream->Seek(static_cast<int32_t>(start), SEEK_FROM_START);
    reader = std::make_unique<AdpcmWaveReader>();
    if (!reader->Open(stream)) return false;
  }
  // Copied, because the reader is destroyed before the format is used.
  WaveFormat format = reader->Format();
  std::vector<uint8_t> data(reader->OutputSize());
  uint32_t bytes = reader->ReadAll(data.data());
  reader.reset();
  if (!WaveFormatPlayable(format)) return false;
  // Sized by the bytes really produced, which can be fewer than OutputSize.
  host::Voice* voice = host::VoiceCreate(ToPcmFormat(format), bytes);
  if (!voice) return false;
  host::VoiceWrite(voice, 0, data.data(), bytes);
  buffer_ = voice;
  return true;
}
