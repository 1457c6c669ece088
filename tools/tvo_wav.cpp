// tvo-wav: decodes a sound the way the game reads it.
//   tvo-wav topcm IN OUT.wav
// IN is a WAV file (PCM or Microsoft ADPCM, read by the adventure side's
// readers, or by the battle side's chunk walk when those refuse it) or a
// .snd file. OUT is 16-bit PCM with the canonical 44-byte header. Errors are
// one line on standard error and exit status 1.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/files.h"
#include "lib/usage.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/file_stream.h"
#include "platform/formats/wave_format.h"
#include "platform/sound/battle_sound.h"
#include "platform/sound/wave_reader.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tvo-wav: %s\n", message.c_str());
  std::exit(1);
}

bool ReadWithReaders(const std::string& path, WaveFormat* format, std::vector<uint8_t>* data) {
  FileStream stream;
  if (!stream.Open(path, false)) Fail("cannot open " + path);
  std::unique_ptr<WaveReader> reader = std::make_unique<PcmWaveReader>();
  if (!reader->Open(&stream)) {
    stream.Seek(0, SEEK_FROM_START);
    reader = std::make_unique<AdpcmWaveReader>();
    if (!reader->Open(&stream)) return false;
  }
  *format = reader->Format();
  data->resize(reader->OutputSize());
  data->resize(reader->ReadAll(data->data()));
  return true;
}

}  // namespace

const char kUsage[] =
    "usage: tvo-wav topcm IN OUT.wav   decode a WAV or .snd sound as the game reads it into PCM\n"
    "example: tvo-wav topcm Se/hit.snd hit.wav\n";

int main(int argc, char** argv) {
  HandleHelp(argc, argv, kUsage);
  if (argc != 4 || std::string(argv[1]) != "topcm") UsageError(kUsage);
  const std::string in = argv[2];
  const std::string out = argv[3];
  WaveFormat format{};
  std::vector<uint8_t> data;
  bool is_snd =
      in.size() >= 4 && (in.substr(in.size() - 4) == ".snd" || in.substr(in.size() - 4) == ".SND");
  if (is_snd) {
    if (!LoadSnd(in.c_str(), &format, &data)) Fail(in + ": not a readable .snd file");
  } else if (!ReadWithReaders(in, &format, &data) && !LoadWavMmio(in.c_str(), &format, &data)) {
    Fail(in + ": not a PCM or Microsoft ADPCM WAV file the game can read");
  }
  if (!WaveFormatPlayable(format)) Fail(in + ": the sound's format cannot be played");
  std::vector<uint8_t> pcm;
  if (format.bits_per_sample == 8) {
    pcm.reserve(data.size() * 2);
    RecordWriter w(&pcm);
    for (uint8_t b : data) w.S16(static_cast<int16_t>((b - 128) * 256));
  } else {
    pcm.assign(data.begin(),
               data.begin() + static_cast<std::ptrdiff_t>(data.size() / format.block_align *
                                                          format.block_align));
  }
  std::vector<uint8_t> file =
      BuildPcmWav(Pcm16Format(format.channels, format.samples_per_sec), pcm.data(), pcm.size());
  if (!host::WriteFileAtomic(out, file.data(), file.size())) Fail("cannot write " + out);
  return 0;
}
