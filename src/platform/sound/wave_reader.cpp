/*
 * Parses WAV headers and delivers the sound as PCM bytes, either read straight through or decoded
 * from ADPCM. Open validates the layout, records the sizes and leaves the stream at the data;
 * ReadAll then consumes it from there. The stream is borrowed, so it must outlive the reading and
 * not be moved in between.
 */
#include "platform/sound/wave_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/formats/byte_io.h"
#include "platform/formats/file_stream.h"

namespace {

// Bytes between the position and the end of the stream.
uint32_t Remaining(const FileStream* s) {
  // Signed 64-bit, so that a position past the end gives a negative number, clamped to 0, and not
  // a huge unsigned one.
  int64_t left = static_cast<int64_t>(s->Size()) - s->Tell();
  return static_cast<uint32_t>(std::clamp<int64_t>(left, 0, UINT32_MAX));
}

}  // namespace

bool WaveReader::Open(FileStream*) {
  return false;
}
uint32_t WaveReader::ReadAll(uint8_t*) {
  return 0;
}

bool PcmWaveReader::Open(FileStream* s) {
  uint32_t size;
  if (!OpenWaveStream(s, &size)) return false;
  // A shorter chunk would leave fields unset; an extended one is refused.
  if (size > kWaveFormatBytes || !ReadFormatChunkBody(s, size, &format_)) return false;
  // Other tags (mu-law and the like) would play as noise.
  if (format_.format_tag != WAVE_FORMAT_PCM) return false;
  if (!ReadExpectedChunk(s, "data", &size)) return false;
  // A header claiming 1000 bytes with 600 left in the stream yields 600.
  data_size_ = output_size_ = std::min(size, Remaining(s));
  stream_ = s;
  return true;
}

uint32_t PcmWaveReader::ReadAll(uint8_t* buffer) {
  // The stream is set only at the end of a successful Open, so a refused one reads nothing.
  return stream_ ? stream_->Read(buffer, data_size_) : 0;
}

bool AdpcmWaveReader::Open(FileStream* s) {
  uint32_t size;
  if (!OpenWaveStream(s, &size)) return false;
  // The format, then the samples per block and the coefficient count.
  uint8_t bytes[kWaveFormatBytes + 4];
  if (s->Read(bytes, sizeof bytes) != sizeof bytes) return false;
  file_format_ = ParseWaveFormat(bytes, kWaveFormatBytes);
  file_samples_per_block_ = GetLe16(bytes + kWaveFormatBytes);
  coefficient_count_ = GetLe16(bytes + kWaveFormatBytes + 2);
  // Each coefficient pair takes 4 bytes, so a count of 7 skips 28.
  if (!s->Seek(coefficient_count_ * 4, SEEK_FROM_CURRENT)) return false;
  if (file_format_.format_tag != WAVE_FORMAT_ADPCM) return false;
  // The per-channel state has room for two, and 0 would make no progress.
  if (file_format_.channels < 1 || file_format_.channels > 2) return false;
  char id[4];
  if (!ReadChunkHeader(s, id, &size)) return false;
  if (std::memcmp(id, "fact", 4) == 0) {
    // The cap keeps a huge chunk size from turning negative in the signed seek.
    if (!s->Seek(static_cast<int32_t>(std::min<uint32_t>(size, INT32_MAX)), SEEK_FROM_CURRENT) ||
        !ReadChunkHeader(s, id, &size)) {
      return false;
    }
  }
  if (std::memcmp(id, "data", 4) != 0) return false;
  data_size_ = std::min(size, Remaining(s));
  // An upper bound: each byte holds two 4-bit codes, each becoming a 2-byte sample, so 100 bytes
  // give at most 400. The cap avoids 32-bit overflow and stays a multiple of 4.
  output_size_ = data_size_ > UINT32_MAX / 4 ? UINT32_MAX & ~3u : data_size_ * 4;
  channels_ = static_cast<uint8_t>(file_format_.channels);
  output_bits_ = 16;
  samples_per_block_ = file_samples_per_block_;
  block_header_size_ = static_cast<uint16_t>(7 * channels_);
  format_ = Pcm16Format(channels_, file_format_.samples_per_sec);
  stream_ = s;
  return true;
}

uint32_t AdpcmWaveReader::DecodeAll(uint8_t* buffer) {
  if (!stream_) return 0;
  std::vector<uint8_t> data(data_size_);
  uint32_t got = stream_->Read(data.data(), data_size_);
  std::vector<int16_t> samples(static_cast<size_t>(output_size_) / 2);
  // Passes the bytes actually read, so a short read does not decode the zeroed tail.
  size_t frames = AdpcmDecodeAll(data.data(), got, channels_, samples_per_block_, samples.data(),
                                 samples.size());
  // A frame has one sample per channel: 500 stereo frames make 2000 bytes.
  uint32_t bytes = static_cast<uint32_t>(frames * channels_ * 2);
  // Stored byte by byte as little-endian, whatever the host's own order.
  for (size_t i = 0; i < bytes / 2; ++i) PutLe16(buffer + 2 * i, static_cast<uint16_t>(samples[i]));
  return bytes;
}
