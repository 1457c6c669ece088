// WAV files: the 18-byte format record, the RIFF chunk walk of the battle
// side's loader, the Microsoft ADPCM decoder, and the RIFF writer that the
// tools and the tests make their files with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/audio.h"

class FileStream;

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_ADPCM = 2;

// WAVEFORMATEX, stored as 18 little-endian bytes.
struct WaveFormat {
  uint16_t format_tag;
  uint16_t channels;
  uint32_t samples_per_sec;
  uint32_t avg_bytes_per_sec;
  uint16_t block_align;
  uint16_t bits_per_sample;
  uint16_t extra_size;
};
constexpr size_t kWaveFormatBytes = 18;

// Reads the first min(size, 18) bytes; fields beyond them stay 0.
WaveFormat ParseWaveFormat(const uint8_t* bytes, size_t size);
// The 18 bytes, or the first 16 for `with_extra` false.
std::vector<uint8_t> WaveFormatBytes(const WaveFormat& format, bool with_extra);

// A RIFF chunk header from the stream's position: the 4-byte id and the
// size that follows it. False when the stream ends first.
bool ReadChunkHeader(FileStream* s, char id[4], uint32_t* size);
// The same for a chunk that must be `id`: false also when another is there.
bool ReadExpectedChunk(FileStream* s, const char* id, uint32_t* size);
// Whether the bytes open with the 12-byte header of a RIFF "WAVE" form;
// the form size is not looked at.
bool IsRiffWaveHeader(const uint8_t* bytes, size_t size);
// The opening every stream reader walks: the RIFF "WAVE" header, then the
// header of the "fmt " chunk that must follow it. Leaves the stream at the
// chunk's body, whose size goes to `fmt_size`.
bool OpenWaveStream(FileStream* s, uint32_t* fmt_size);
// A "fmt " body of `size` bytes at the stream's position, at least 16: the
// first 18 at most are parsed, the rest skipped.
bool ReadFormatChunkBody(FileStream* s, uint32_t size, WaveFormat* format);

// PCM of 1 or 2 channels, 8 or 16 bits, a rate above 0 and a block align of
// channels x bits / 8: what a sound buffer can be made from.
bool WaveFormatPlayable(const WaveFormat& format);
host::PcmFormat ToPcmFormat(const WaveFormat& format);
// 16-bit PCM of the given channels and rate.
WaveFormat Pcm16Format(uint16_t channels, uint32_t rate);

// The battle side's WAV loader: a RIFF "WAVE" form; its "fmt " chunk is
// searched for among the form's chunks, must be at least 16 bytes and of
// tag 1 (only 16 bytes are used, extra size 0); the "data" chunk is searched
// for from the start of the form, so other chunks may stand in between. A
// data chunk longer than the file is refused.
bool ReadWavChunks(const std::vector<uint8_t>& file, WaveFormat* format,
                   std::vector<uint8_t>* data);

// Microsoft ADPCM.
struct AdpcmChannel {
  int32_t coef1, coef2;
  int32_t delta;
  int32_t sample1, sample2;
};
extern const int32_t kAdpcmAdaptation[16];
extern const int32_t kAdpcmCoefficients[7][2];
// One 4-bit code of one channel; returns the new sample.
int16_t AdpcmDecodeNibble(uint8_t nibble, AdpcmChannel* state);
// Decodes blocks of (7 x channels)-byte headers and nibbles, each block
// giving `samples_per_block` frames, until the data ends or a predictor
// index above 6 appears. Writes at most `capacity` samples (16-bit,
// interleaved) and returns the sample frames decoded. Channels must be 1
// or 2.
size_t AdpcmDecodeAll(const uint8_t* data, size_t size, uint16_t channels,
                      uint16_t samples_per_block, int16_t* out, size_t capacity);

// A RIFF "WAVE" file built chunk by chunk (odd chunks get their pad byte).
class RiffWaveWriter {
 public:
  void Chunk(const char id[4], const void* data, size_t size);
  void Chunk(const char id[4], const std::vector<uint8_t>& data) {
    Chunk(id, data.data(), data.size());
  }
  std::vector<uint8_t> Finish() const;

 private:
  std::vector<uint8_t> body_;
};

// The canonical 44-byte-header PCM file: "fmt " of 16 bytes, then "data".
std::vector<uint8_t> BuildPcmWav(const WaveFormat& format, const void* data, size_t size);
// The "fmt " body of an ADPCM file: the 18-byte format (extra size 32),
// samples per block, the coefficient count 7 and the standard pairs.
std::vector<uint8_t> AdpcmFormatChunk(uint16_t channels, uint32_t rate, uint16_t block_align,
                                      uint16_t samples_per_block);
