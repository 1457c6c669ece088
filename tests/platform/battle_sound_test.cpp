// Battle-side sound buffers: .snd files packed and raw, the chunk-searching
// WAV loader and its tolerances, null buffers, stop and play, no device.
#include "platform/sound/battle_sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/audio.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "platform/formats/wave_format.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One channel of one byte makes a frame one byte long, so the average byte rate equals the sample
// rate and the block alignment is 1.
WaveFormat Pcm8Mono(uint32_t rate) {
  WaveFormat f{};
  f.format_tag = WAVE_FORMAT_PCM;
  f.channels = 1;
  f.samples_per_sec = rate;
  f.avg_bytes_per_sec = rate;
  f.block_align = 1;
  f.bits_per_sample = 8;
  return f;
}

// The 16-sample 8-bit sound of the .snd cases, with runs LZSS can pack.
Bytes SixteenSamples() {
  return {0x80, 0x80, 0x80, 0x80, 0x90, 0xA0, 0x90, 0xA0,
          0x90, 0xA0, 0x90, 0xA0, 0x70, 0x60, 0x70, 0x60};
}

// The sound device is opened after the host is set up and released before the host goes away, so a
// test body can load buffers at once. A test that needs another device state has to release this
// one first.
class BattleSoundTest : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_EQ(InitSound(), 1);
  }
  void TearDown() override {
    ReleaseSound();
    HostTest::TearDown();
  }
  void Write(const std::string& path, const Bytes& bytes) {
    ASSERT_TRUE(host::WriteFileAtomic(path, bytes.data(), bytes.size()));
  }
  // Reads back the bytes held by the host voice behind the buffer, so a test compares the decoded
  // samples themselves and not just the success of the load.
  Bytes VoiceData(SoundBufferHandle* b) { return host::headless::VoiceBytes(b->voice); }
};

TEST_F(BattleSoundTest, PackedAndRawSndHoldTheSameSound) {
  Bytes pcm = SixteenSamples();
  ASSERT_TRUE(WriteSnd("raw.snd", Pcm8Mono(11025), pcm.data(), 16, false));
  ASSERT_TRUE(WriteSnd("Packed.SND", Pcm8Mono(11025), pcm.data(), 16, true));
  SoundBufferHandle* raw = LoadSoundBuffer("raw.snd");
  SoundBufferHandle* packed = LoadSoundBuffer("Packed.SND");  // the name's case does not matter
  ASSERT_NE(raw, nullptr);
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(VoiceData(raw), pcm);
  EXPECT_EQ(VoiceData(packed), pcm);
  ReleaseSoundBuffer(raw);
  ReleaseSoundBuffer(packed);
}

// A good file is written once, read back as bytes and damaged in one place per case, so a refusal
// can be blamed on that one change. The unchanged layout is known to load from the test above.
TEST_F(BattleSoundTest, DamagedSndFilesGiveNoBuffer) {
  Bytes pcm = SixteenSamples();
  ASSERT_TRUE(WriteSnd("good.snd", Pcm8Mono(11025), pcm.data(), 16, false));
  std::vector<uint8_t> good;
  ASSERT_TRUE(host::ReadWholeFile("good.snd", &good));
  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes bad_magic = good;
  bad_magic[1] = 'X';
  Bytes long_size = good;
  // Byte 21 is the low byte of the data size, which is 16 in the good file.
  long_size[21] = 17;  // claims one byte more than the file has
  Bytes three_channels = good;
  three_channels[5] = 3;
  // Twenty bytes end just before the data size at byte 21, so the header itself is incomplete.
  Bytes short_header(good.begin(), good.begin() + 20);
  const Case cases[] = {{"magic", bad_magic},
                        {"data size past the end", long_size},
                        {"three channels", three_channels},
                        {"short header", short_header}};
  for (const Case& c : cases) {
    Write("bad.snd", c.file);
    EXPECT_EQ(LoadSoundBuffer("bad.snd"), nullptr) << c.what;
  }
  // A packed stream that expands past the size in the header.
  ASSERT_TRUE(WriteSnd("big.snd", Pcm8Mono(11025), pcm.data(), 16, true));
  std::vector<uint8_t> big;
  ASSERT_TRUE(host::ReadWholeFile("big.snd", &big));
  // The stream still unpacks to 16 samples while the header now promises 8. The loader has to
  // refuse it instead of writing past the promised size or cutting the sound short.
  big[21] = 8;
  Write("big.snd", big);
  EXPECT_EQ(LoadSoundBuffer("big.snd"), nullptr);
}

TEST_F(BattleSoundTest, WavLoaderSearchesForItsChunks) {
  Bytes pcm = SixteenSamples();
  // Five bytes is an odd length, and RIFF pads chunks to an even one. A loader that stepped on by
  // the bare size would look for the next chunk one byte too early and miss the data.
  Bytes list = {'I', 'N', 'F', 'O', 'x'};
  WaveFormat f = Pcm8Mono(22050);
  struct Case {
    const char* what;
    Bytes file;
    bool loads;
  };
  // Builds a file from chunks in the order the case writes them, which the canonical builder
  // cannot vary.
  auto wav = [&](auto&& build) {
    RiffWaveWriter w;
    build(w);
    return w.Finish();
  };
  Bytes fmt16 = WaveFormatBytes(f, false);
  Bytes fmt18 = WaveFormatBytes(f, true);
  WaveFormat adpcm = f;
  adpcm.format_tag = WAVE_FORMAT_ADPCM;
  // Fourteen bytes stop just before bits_per_sample, so the sample width is unknown and the load
  // must fail.
  Bytes fmt14(fmt16.begin(), fmt16.begin() + 14);
  const Case cases[] = {
      {"canonical", BuildPcmWav(f, pcm.data(), pcm.size()), true},
      {"LIST (odd size) between fmt and data", wav([&](RiffWaveWriter& w) {
         w.Chunk("fmt ", fmt16);
         w.Chunk("LIST", list);
         w.Chunk("data", pcm);
       }),
       true},
      {"data before fmt", wav([&](RiffWaveWriter& w) {
         w.Chunk("data", pcm);
         w.Chunk("fmt ", fmt16);
       }),
       true},
      {"fmt of 18 bytes", wav([&](RiffWaveWriter& w) {
         w.Chunk("fmt ", fmt18);
         w.Chunk("data", pcm);
       }),
       true},
      {"fmt of 14 bytes", wav([&](RiffWaveWriter& w) {
         w.Chunk("fmt ", fmt14);
         w.Chunk("data", pcm);
       }),
       false},
      {"tag other than 1", wav([&](RiffWaveWriter& w) {
         w.Chunk("fmt ", WaveFormatBytes(adpcm, true));
         w.Chunk("data", pcm);
       }),
       false},
      {"no data chunk", wav([&](RiffWaveWriter& w) { w.Chunk("fmt ", fmt16); }), false},
  };
  ASSERT_TRUE(host::CreateDirectory("Se"));
  for (const Case& c : cases) {
    // The same path is rewritten for each case, so a load that returned an earlier case's sound
    // would show up in the cases that expect null.
    Write("Se\\Ganbare.wav", c.file);
    SoundBufferHandle* b = LoadSoundBuffer("Se\\Ganbare.wav");
    EXPECT_EQ(b != nullptr, c.loads) << c.what;
    if (b) {
      EXPECT_EQ(VoiceData(b), pcm) << c.what;
    }
    // Cases that did not load arrive here with a null buffer, which the release accepts.
    ReleaseSoundBuffer(b);
  }
  // A data chunk that claims more than the file holds is refused here.
  Bytes file = BuildPcmWav(f, pcm.data(), pcm.size());
  // The 16 samples need no padding, so the byte cut off is the last sample and the data chunk
  // claims 16 bytes where 15 remain.
  file.resize(file.size() - 1);
  Write("short.wav", file);
  EXPECT_EQ(LoadSoundBuffer("short.wav"), nullptr);
}

TEST_F(BattleSoundTest, NullBufferIsSafeEverywhere) {
  EXPECT_EQ(LoadSoundBuffer(nullptr), nullptr);
  EXPECT_EQ(LoadSoundBuffer("missing.wav"), nullptr);
  EXPECT_EQ(PlaySoundBuffer(nullptr, 1), 0);
  EXPECT_EQ(StopSoundBuffer(nullptr), 0);
  EXPECT_EQ(SetSoundBufferPosition(nullptr, 0), 0);
  EXPECT_EQ(SetSoundBufferPan(nullptr, 0), 0);
  EXPECT_EQ(SetSoundBufferVolume(nullptr, 0), 0);
  EXPECT_EQ(GetSoundBufferStatus(nullptr), 0u);
  EXPECT_EQ(IsSoundBufferPlaying(nullptr), 0);
  ReleaseSoundBuffer(nullptr);
}

TEST_F(BattleSoundTest, PlayAfterStopGoesOnFromWhereItStopped) {
  // The samples count up and wrap at 256, so a mixed value tells which position it came from. 4410
  // samples at 44100 per second last a tenth of a second.
  Bytes pcm(4410);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(i);
  Write("tone.wav", BuildPcmWav(Pcm8Mono(44100), pcm.data(), pcm.size()));
  SoundBufferHandle* b = LoadSoundBuffer("tone.wav");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(PlaySoundBuffer(b, 0), 1);
  EXPECT_EQ(IsSoundBufferPlaying(b), 1);
  // The buffer moves on by 1000 samples here, which is the position that the stop must keep.
  host::headless::MixAudio(1000);
  EXPECT_EQ(StopSoundBuffer(b), 1);
  EXPECT_EQ(GetSoundBufferStatus(b), 0u);
  PlaySoundBuffer(b, 1);
  EXPECT_EQ(GetSoundBufferStatus(b), SOUND_STATUS_PLAYING | SOUND_STATUS_LOOPING);
  std::vector<int16_t> out = host::headless::MixAudio(1);
  // Unsigned 8-bit samples are centred on 128 and widened to 16 bits. Sample 1000 holds 1000 % 256
  // = 232, so the output is (232 - 128) * 256 = 26624. A restart from the beginning would give
  // -32768.
  EXPECT_EQ(out[0], (1000 % 256 - 128) * 256);
  StopSoundBuffer(b);
  // Going back to the start takes an explicit position call, since stopping keeps the place.
  // Sample 0 holds 0, which mixes to -32768.
  SetSoundBufferPosition(b, 0);
  PlaySoundBuffer(b, 0);
  out = host::headless::MixAudio(1);
  EXPECT_EQ(out[0], -128 * 256);
  // A single play ends by itself and reports it.
  host::headless::MixAudio(4410);
  EXPECT_EQ(IsSoundBufferPlaying(b), 0);
  ReleaseSoundBuffer(b);
}

TEST_F(BattleSoundTest, WithoutADeviceLoadsGiveNullAndCallsReturnZero) {
  // The fixture has already opened the device, so it is released before the host is told to have
  // none. The tear-down then releases once more after the failed start.
  ReleaseSound();
  host::headless::SetAudioDeviceAvailable(false);
  EXPECT_EQ(InitSound(), 0);
  EXPECT_FALSE(SoundDeviceReady());
  Bytes pcm = SixteenSamples();
  Write("tone.wav", BuildPcmWav(Pcm8Mono(11025), pcm.data(), pcm.size()));
  EXPECT_EQ(LoadSoundBuffer("tone.wav"), nullptr);
  WaveFormat f = Pcm8Mono(11025);
  // Building a buffer straight from memory needs the device just as loading a file does.
  EXPECT_EQ(CreateSoundBufferFromData(pcm.data(), 16, kBattleBufferFlags, f), nullptr);
}

}  // namespace
