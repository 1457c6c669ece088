// Readers of the adventure side's WAV members: plain PCM, and Microsoft
// ADPCM decoded to 16-bit PCM. Each checks its own header layout; a sound
// buffer tries PCM first and ADPCM second.
#pragma once

#include <cstdint>

#include "platform/formats/wave_format.h"

class FileStream;

class WaveReader {
 public:
  WaveReader() = default;
  virtual void Nop() {}
  // Reads the header and stops at the data. False when it is not this
  // reader's layout.
  virtual bool Open(FileStream* stream);
  // Reads the sound into `buffer`, which holds OutputSize() bytes; returns
  // the bytes written.
  virtual uint32_t ReadAll(uint8_t* buffer);
  virtual ~WaveReader() = default;

  const WaveFormat& Format() const { return format_; }
  uint32_t DataSize() const { return data_size_; }
  uint32_t OutputSize() const { return output_size_; }

 protected:
  FileStream* stream_ = nullptr;
  WaveFormat format_{};
  uint32_t data_size_ = 0;
  uint32_t output_size_ = 0;
};

// "RIFF", size, "WAVE", a "fmt " chunk of 16 to 18 bytes with tag 1, and the
// "data" chunk right after it (anything in between is refused).
class PcmWaveReader : public WaveReader {
 public:
  bool Open(FileStream* stream) override;
  uint32_t ReadAll(uint8_t* buffer) override;
};

// "RIFF", size, "WAVE", "fmt " (its size unused), the 18-byte format with
// tag 2 and 1 or 2 channels, samples per block, the coefficient count and
// the pairs (skipped: the standard ones are used), an optional "fact"
// chunk, then "data".
class AdpcmWaveReader : public WaveReader {
 public:
  bool Open(FileStream* stream) override;
  uint32_t ReadAll(uint8_t* buffer) override { return DecodeAll(buffer); }
  uint32_t DecodeAll(uint8_t* buffer);
  static int16_t DecodeNibble(uint8_t nibble, AdpcmChannel* state) {
    return AdpcmDecodeNibble(nibble, state);
  }

 private:
  WaveFormat file_format_{};
  uint16_t file_samples_per_block_ = 0;
  uint16_t coefficient_count_ = 0;
  uint8_t channels_ = 0;
  uint8_t output_bits_ = 16;
  uint16_t samples_per_block_ = 0;
  uint16_t block_header_size_ = 0;
};
