/*
 * Reads and writes WAV data, from streams as well as from whole files in memory, and decodes ADPCM
 * blocks to 16-bit samples. Stream readers call OpenWaveStream first and then ReadFormatChunkBody
 * with the size it gave, so there the format chunk has to follow the form header directly;
 * ReadWavChunks searches a loaded file for its chunks instead. Both paths end in ParseWaveFormat.
 * The decoder keeps its running state in one AdpcmChannel per channel, filled afresh from each
 * block header. For writing, RiffWaveWriter collects chunks and Finish puts the form header in
 * front.
 */
#include "platform/formats/wave_format.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/formats/byte_io.h"
#include "platform/formats/file_stream.h"

namespace {

// Finds the chunk `id` among the chunks in [begin, end), as the multimedia
// file functions' descend does: chunk by chunk, each padded to even size.
bool FindChunk(const std::vector<uint8_t>& file, size_t begin, size_t end, const char* id,
               size_t* body, uint32_t* size) {
  size_t at = begin;
  while (at + 8 <= end) {
    uint32_t n = GetLe32(&file[at + 4]);
    // The size is handed back as the file states it, not compared with `end`, so the caller must
    // check it against the bytes it has.
    if (std::memcmp(&file[at], id, 4) == 0) {
      *body = at + 8;
      *size = n;
      return true;
    }
    // 64 bits keep a huge claimed size from wrapping. A chunk at 12 with a 5-byte body is followed
    // by one at 12 + 8 + 5 + 1 = 26.
    uint64_t next = static_cast<uint64_t>(at) + 8 + n + (n & 1);
    if (next > end) return false;
    at = static_cast<size_t>(next);
  }
  return false;
}

}  // namespace

WaveFormat ParseWaveFormat(const uint8_t* bytes, size_t size) {
  // The zeroed full-length copy lets a short record be read without running past its end; from 16
  // bytes, extra_size comes out as 0.
  uint8_t b[kWaveFormatBytes] = {};
  std::memcpy(b, bytes, std::min(size, kWaveFormatBytes));
  RecordReader r(b, sizeof b);
  WaveFormat f;
  f.format_tag = r.U16();
  f.channels = r.U16();
  f.samples_per_sec = r.U32();
  f.avg_bytes_per_sec = r.U32();
  f.block_align = r.U16();
  f.bits_per_sample = r.U16();
  f.extra_size = r.U16();
  return f;
}

std::vector<uint8_t> WaveFormatBytes(const WaveFormat& f, bool with_extra) {
  std::vector<uint8_t> out;
  RecordWriter w(&out);
  w.U16(f.format_tag);
  w.U16(f.channels);
  w.U32(f.samples_per_sec);
  w.U32(f.avg_bytes_per_sec);
  w.U16(f.block_align);
  w.U16(f.bits_per_sample);
  if (with_extra) w.U16(f.extra_size);
  return out;
}

bool ReadChunkHeader(FileStream* s, char id[4], uint32_t* size) {
  uint8_t b[8];
  if (!s || s->Read(b, sizeof b) != sizeof b) return false;
  std::memcpy(id, b, 4);
  *size = GetLe32(b + 4);
  return true;
}

bool ReadExpectedChunk(FileStream* s, const char* id, uint32_t* size) {
  char got[4];
  return ReadChunkHeader(s, got, size) && std::memcmp(got, id, 4) == 0;
}

bool IsRiffWaveHeader(const uint8_t* bytes, size_t size) {
  // The length test comes first so that shorter input is never compared. Bytes 4 to 7, the form
  // size, are passed over.
  return size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0;
}

bool OpenWaveStream(FileStream* s, uint32_t* fmt_size) {
  uint8_t b[12];
  return s && s->Read(b, sizeof b) == sizeof b && IsRiffWaveHeader(b, sizeof b) &&
         ReadExpectedChunk(s, "fmt ", fmt_size);
}

bool ReadFormatChunkBody(FileStream* s, uint32_t size, WaveFormat* format) {
  if (size < 16) return false;
  uint8_t bytes[kWaveFormatBytes] = {};
  uint32_t take = std::min<uint32_t>(size, kWaveFormatBytes);
  if (s->Read(bytes, take) != take) return false;
  *format = ParseWaveFormat(bytes, take);
  // The distance is capped because a larger value would turn negative in the cast to the signed
  // offset and seek backwards.
  return size == take || s->Seek(static_cast<int32_t>(std::min<uint32_t>(size - take, INT32_MAX)),
                                 SEEK_FROM_CURRENT);
}

bool WaveFormatPlayable(const WaveFormat& f) {
  // ToPcmFormat drops the block align, so it is compared here: 16-bit stereo needs 2 x (16 / 8) =
  // 4.
  return f.format_tag == WAVE_FORMAT_PCM && host::PcmFormatValid(ToPcmFormat(f)) &&
         f.block_align == f.channels * (f.bits_per_sample / 8);
}

host::PcmFormat ToPcmFormat(const WaveFormat& f) {
  return host::PcmFormat{f.channels, f.samples_per_sec, f.bits_per_sample};
}

WaveFormat Pcm16Format(uint16_t channels, uint32_t rate) {
  WaveFormat f{};
  f.format_tag = WAVE_FORMAT_PCM;
  f.channels = channels;
  f.samples_per_sec = rate;
  f.block_align = static_cast<uint16_t>(channels * 2);
  f.avg_bytes_per_sec = rate * f.block_align;
  f.bits_per_sample = 16;
  return f;
}

// Both outputs are written only after the last check, so a false return leaves them as they were.
bool ReadWavChunks(const std::vector<uint8_t>& file, WaveFormat* format,
                   std::vector<uint8_t>* data) {
  if (!IsRiffWaveHeader(file.data(), file.size())) return false;
  uint64_t form_end = 8 + static_cast<uint64_t>(GetLe32(&file[4]));
  // The walk ends at the stated form size or at the end of the file, whichever comes first; the
  // sum is taken in 64 bits so that a form size near the 32-bit limit cannot wrap.
  size_t end = static_cast<size_t>(std::min<uint64_t>(form_end, file.size()));
  size_t body;
  uint32_t size;
  if (!FindChunk(file, 12, end, "fmt ", &body, &size) || size < 16 || body + 16 > file.size()) {
    return false;
  }
  WaveFormat f = ParseWaveFormat(&file[body], 16);
  if (f.format_tag != WAVE_FORMAT_PCM) return false;
  f.extra_size = 0;
  if (!FindChunk(file, 12, end, "data", &body, &size)) return false;
  // Subtracting cannot underflow, as FindChunk only returns a body that starts within the file.
  if (size > file.size() - body) return false;  // fewer bytes than the chunk claims
  *format = f;
  data->assign(file.begin() + static_cast<std::ptrdiff_t>(body),
               file.begin() + static_cast<std::ptrdiff_t>(body + size));
  return true;
}

// Step factors in 1/256 units, indexed by the raw code. Codes near zero (0 to 3 and 13 to 15)
// shrink the step by 230 / 256; code 8, which means -8, triples it.
const int32_t kAdpcmAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                      768, 614, 512, 409, 307, 230, 230, 230};
// Weights of the last two samples in 1/256 units; the pair (512, -256) predicts 2 x sample1 -
// sample2, a straight line onward.
const int32_t kAdpcmCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                          {240, 0}, {460, -208}, {392, -232}};

// Adds the code times the step to the prediction, then adapts the step. With coefficients (256,
// 0), sample1 100 and delta 16, code 9 means -7: the sample is 100 - 112 = -12 and the new delta
// (16 x 614) >> 8 = 38.
int16_t AdpcmDecodeNibble(uint8_t nibble, AdpcmChannel* s) {
  nibble &= 0x0F;
  int32_t signed_nibble = nibble >= 8 ? nibble - 16 : nibble;
  int32_t predicted =
      ((s->sample1 * s->coef1 + s->sample2 * s->coef2) >> 8) + signed_nibble * s->delta;
  predicted = std::clamp(predicted, -32768, 32767);
  // The cap only matters for damaged data: it keeps the next product in
  // range, where a valid encoder never gets near it.
  s->delta = std::clamp((s->delta * kAdpcmAdaptation[nibble]) >> 8, 16, INT32_MAX / 768);
  s->sample2 = s->sample1;
  s->sample1 = predicted;
  return static_cast<int16_t>(predicted);
}

size_t AdpcmDecodeAll(const uint8_t* data, size_t size, uint16_t channels,
                      uint16_t samples_per_block, int16_t* out, size_t capacity) {
  if (channels < 1 || channels > 2) return 0;
  const size_t header = 7u * channels;
  size_t at = 0;
  size_t written = 0;  // samples
  size_t frames = 0;
  while (size - at >= header) {
    AdpcmChannel state[2] = {};
    for (uint16_t c = 0; c < channels; ++c) {
      uint8_t predictor = data[at + c];
      if (predictor > 6) return frames;
      state[c].coef1 = kAdpcmCoefficients[predictor][0];
      state[c].coef2 = kAdpcmCoefficients[predictor][1];
    }
    // Fields are grouped by kind, not by channel. A stereo header has predictors in bytes 0-1,
    // deltas in 2-5, the sample1 values in 6-9 and the sample2 values in 10-13.
    const uint8_t* p = data + at + channels;
    for (uint16_t c = 0; c < channels; ++c) {
      state[c].delta = static_cast<int16_t>(GetLe16(p + 2 * c));
      state[c].sample1 = static_cast<int16_t>(GetLe16(p + 2 * (channels + c)));
      state[c].sample2 = static_cast<int16_t>(GetLe16(p + 2 * (2 * channels + c)));
    }
    at += header;
    if (capacity - written < 2u * channels) return frames;
    // sample2 is the older of the two, so it is output first.
    for (uint16_t c = 0; c < channels; ++c) out[written++] = static_cast<int16_t>(state[c].sample2);
    for (uint16_t c = 0; c < channels; ++c) out[written++] = static_cast<int16_t>(state[c].sample1);
    frames += 2;
    size_t block_frames = 2;
    while (block_frames < samples_per_block && at < size) {
      uint8_t byte = data[at++];
      // One byte gives up to two samples, so room for two is checked before either is decoded.
      if (capacity - written < 2) return frames;
      if (channels == 2) {
        out[written++] = AdpcmDecodeNibble(static_cast<uint8_t>(byte >> 4), &state[0]);
        out[written++] = AdpcmDecodeNibble(byte & 0x0F, &state[1]);
        ++block_frames;
        ++frames;
        continue;
      }
      out[written++] = AdpcmDecodeNibble(static_cast<uint8_t>(byte >> 4), &state[0]);
      ++block_frames;
      ++frames;
      // In mono the high nibble comes first in time. When it completes the block, the low nibble
      // is left unused and the next header starts at the following byte.
      if (block_frames < samples_per_block) {
        out[written++] = AdpcmDecodeNibble(byte & 0x0F, &state[0]);
        ++block_frames;
        ++frames;
      }
    }
  }
  return frames;
}

void RiffWaveWriter::Chunk(const char id[4], const void* data, size_t size) {
  RecordWriter w(&body_);
  w.Bytes(id, 4);
  w.U32(static_cast<uint32_t>(size));
  w.Bytes(data, size);
  // The pad byte is not counted in the size written above, which is what FindChunk expects when it
  // steps over a chunk.
  if (size & 1) w.U8(0);
}

std::vector<uint8_t> RiffWaveWriter::Finish() const {
  std::vector<uint8_t> out;
  RecordWriter w(&out);
  w.Bytes("RIFF", 4);
  // The form size covers "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size itself.
  w.U32(static_cast<uint32_t>(body_.size() + 4));
  w.Bytes("WAVE", 4);
  w.Bytes(body_.data(), body_.size());
  return out;
}

std::vector<uint8_t> BuildPcmWav(const WaveFormat& format, const void* data, size_t size) {
  RiffWaveWriter w;
  w.Chunk("fmt ", WaveFormatBytes(format, false));
  w.Chunk("data", data, size);
  return w.Finish();
}

std::vector<uint8_t> AdpcmFormatChunk(uint16_t channels, uint32_t rate, uint16_t block_align,
                                      uint16_t samples_per_block) {
  WaveFormat f{};
  f.format_tag = WAVE_FORMAT_ADPCM;
  f.channels = channels;
  f.samples_per_sec = rate;
  f.block_align = block_align;
  // The product is taken in 64 bits before dividing, and samples_per_block must not be 0. Rate
  // 22050 with 512-byte blocks of 500 samples gives 22579.
  f.avg_bytes_per_sec =
      static_cast<uint32_t>(static_cast<uint64_t>(rate) * block_align / samples_per_block);
  f.bits_per_sample = 4;
  // The extra bytes written below: two 16-bit values and seven pairs of 16-bit values, 4 + 28 =
  // 32.
  f.extra_size = 32;
  std::vector<uint8_t> out = WaveFormatBytes(f, true);
  RecordWriter w(&out);
  w.U16(samples_per_block);
  w.U16(7);
  for (const auto& pair : kAdpcmCoefficients) {
    w.S16(static_cast<int16_t>(pair[0]));
    w.S16(static_cast<int16_t>(pair[1]));
  }
  return out;
}
