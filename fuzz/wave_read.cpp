// The WAV readers on arbitrary bytes: the PCM and ADPCM readers of the
// adventure side, the battle side's chunk walk and the ADPCM decoder fail
// cleanly or stay within the sizes they announce.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/formats/file_stream.h"
#include "platform/formats/wave_format.h"
#include "platform/sound/wave_reader.h"

namespace {

template <typename Reader>
void Run(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);
  FileStream s;
  s.OpenMemory(copy.data(), static_cast<uint32_t>(copy.size()));
  Reader r;
  if (!r.Open(&s)) return;
  // The output bound is 4 bytes per input byte at most.
  if (r.OutputSize() > 4 * size + 16) std::abort();
  std::vector<uint8_t> out(r.OutputSize());
  if (r.ReadAll(out.data()) > out.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run<PcmWaveReader>(data, size);
  Run<AdpcmWaveReader>(data, size);
  std::vector<uint8_t> file(data, data + size);
  WaveFormat format{};
  std::vector<uint8_t> pcm;
  if (ReadWavChunks(file, &format, &pcm) && pcm.size() > size) std::abort();
  if (size >= 2) {
    uint16_t channels = static_cast<uint16_t>(1 + (data[0] & 1));
    uint16_t per_block = static_cast<uint16_t>(data[1] * 7);
    std::vector<int16_t> out(2 * size);
    size_t frames = AdpcmDecodeAll(data + 2, size - 2, channels, per_block, out.data(), out.size());
    if (frames * channels > out.size()) std::abort();
  }
  return 0;
}
