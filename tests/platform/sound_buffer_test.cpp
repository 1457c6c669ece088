// Adventure-side sounds: the PCM and ADPCM readers with their own chunk
// rules, the ADPCM decoder (against hand-computed blocks and against sox),
// sound buffers and the shared cache.
//
// The samples in tests/platform/data were made with sox 14.4:
//   sox -n -r 11025 -c 1 -b 16 pcm16_mono.wav synth 0.3 sine 300:2500 gain -3
//   sox -n -r 11025 -c 2 -b 16 src_stereo.wav synth 0.3 sine 440 square 220 gain -6
//   sox pcm16_mono.wav -e ms-adpcm adpcm_mono.wav
//   sox src_stereo.wav -e ms-adpcm adpcm_stereo.wav
//   sox adpcm_mono.wav -e signed -b 16 adpcm_mono.sox.wav     (sox's own decoding)
//   sox adpcm_stereo.wav -e signed -b 16 adpcm_stereo.sox.wav
//   sox src_stereo.wav -e unsigned -b 8 pcm8_stereo.wav
#include "platform/sound/sound_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/audio.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "platform/formats/archive.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/file_stream.h"
#include "platform/formats/wave_format.h"
#include "platform/sound/battle_sound.h"
#include "platform/sound/sound_cache.h"
#include "platform/sound/wave_reader.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string DataPath(const std::string& name) {
  return std::string(TVO_SOURCE_DIR) + "/tests/platform/data/" + name;
}

Bytes ReadFile(const std::string& path) {
  Bytes b;
  EXPECT_TRUE(host::ReadWholeFile(path, &b)) << path;
  return b;
}

std::vector<int16_t> AsSamples(const Bytes& b) {
  std::vector<int16_t> s(b.size() / 2);
  RecordReader r(b);
  for (int16_t& v : s) v = r.S16();
  return s;
}

// An ADPCM block header: predictor, delta, sample 1, sample 2 per channel.
struct BlockChannel {
  uint8_t predictor;
  int16_t delta, sample1, sample2;
};
Bytes BlockHeader(std::initializer_list<BlockChannel> channels) {
  Bytes b;
  RecordWriter w(&b);
  for (const BlockChannel& c : channels) w.U8(c.predictor);
  for (const BlockChannel& c : channels) w.S16(c.delta);
  for (const BlockChannel& c : channels) w.S16(c.sample1);
  for (const BlockChannel& c : channels) w.S16(c.sample2);
  return b;
}

Bytes AdpcmFile(uint16_t channels, uint16_t samples_per_block, const Bytes& data, bool fact) {
  RiffWaveWriter w;
  w.Chunk("fmt ", AdpcmFormatChunk(channels, 8000, 256, samples_per_block));
  if (fact) w.Chunk("fact", Bytes{1, 2, 3, 4});
  w.Chunk("data", data);
  return w.Finish();
}

class SoundBufferTest : public tvo_test::HostTest {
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
  // Runs a reader over a file in memory: Open's result and what ReadAll
  // gave.
  template <typename Reader>
  bool Decode(const Bytes& file, Bytes* out, WaveFormat* format = nullptr) {
    Bytes copy = file;
    FileStream s;
    s.OpenMemory(copy.data(), static_cast<uint32_t>(copy.size()));
    Reader r;
    if (!r.Open(&s)) return false;
    out->assign(r.OutputSize(), 0);
    out->resize(r.ReadAll(out->data()));
    if (format) *format = r.Format();
    return true;
  }
};

TEST_F(SoundBufferTest, PcmReaderWantsFmtOf16To18BytesWithTag1AndDataRightAfter) {
  WaveFormat f = Pcm16Format(1, 22050);
  Bytes pcm = {1, 2, 3, 4, 5, 6};
  Bytes fmt16 = WaveFormatBytes(f, false);
  Bytes fmt18 = WaveFormatBytes(f, true);
  Bytes fmt40 = fmt18;
  fmt40.resize(40, 0);
  Bytes fmt14(fmt16.begin(), fmt16.begin() + 14);
  WaveFormat mulaw = f;
  mulaw.format_tag = 7;
  struct Case {
    const char* what;
    Bytes fmt;
    bool list_between;
    bool accepted;
  } cases[] = {
      {"fmt 16", fmt16, false, true},
      {"fmt 18", fmt18, false, true},
      {"fmt 40", fmt40, false, false},
      {"fmt 14", fmt14, false, false},
      {"LIST between fmt and data", fmt16, true, false},
      {"mu-law tag", WaveFormatBytes(mulaw, true), false, false},
  };
  for (const Case& c : cases) {
    RiffWaveWriter w;
    w.Chunk("fmt ", c.fmt);
    if (c.list_between) w.Chunk("LIST", Bytes{'I', 'N', 'F', 'O'});
    w.Chunk("data", pcm);
    Bytes out;
    EXPECT_EQ(Decode<PcmWaveReader>(w.Finish(), &out), c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(out, pcm) << c.what;
    }
  }
}

TEST_F(SoundBufferTest, PcmReaderPlaysWhatThereIsOfAShortDataChunk) {
  // The battle side refuses this file; the adventure side keeps its bytes.
  Bytes pcm = {1, 2, 3, 4, 5, 6};
  Bytes file = BuildPcmWav(Pcm16Format(1, 22050), pcm.data(), pcm.size());
  file.resize(file.size() - 2);
  Bytes out;
  ASSERT_TRUE(Decode<PcmWaveReader>(file, &out));
  EXPECT_EQ(out, (Bytes{1, 2, 3, 4}));
}

TEST_F(SoundBufferTest, AdpcmHandComputedBlockIncludingFloorClampAndArithmeticShift) {
  // Predictor 0 (256, 0), delta 16, sample 1 = 100, sample 2 = 50; the
  // delta adapts by the table entry of the nibble just used:
  //   0: 100,            delta 16*230>>8 = 14 -> floor 16
  //   1: 100 + 16 = 116, delta 14 -> 16
  //   7: 116 + 7*16 = 228, delta 16*614>>8 = 38
  //  -1: 228 - 38 = 190,   delta 38*230>>8 = 34
  //  -8: 190 - 8*34 = -82, delta 34*768>>8 = 102
  //   0: -82
  Bytes block = BlockHeader({{0, 16, 100, 50}});
  block.insert(block.end(), {0x01, 0x7F, 0x80});
  // Predictor 1 (512, -256) from 30000 overflows: clamped to 32767 twice.
  Bytes clamp_high = BlockHeader({{1, 16, 30000, 0}});
  clamp_high.push_back(0x70);
  // From -30000 with -8: clamped to -32768.
  Bytes clamp_low = BlockHeader({{1, 16, -30000, 0}});
  clamp_low.push_back(0x80);
  // Predictor 3 (192, 64) from -1: -192 >> 8 is -1 (arithmetic), not 0.
  Bytes shift = BlockHeader({{3, 16, -1, 0}});
  shift.push_back(0x00);
  struct Case {
    const char* what;
    Bytes data;
    uint16_t samples_per_block;
    std::vector<int16_t> expected;
  } cases[] = {
      {"nibbles", block, 8, {50, 100, 100, 116, 228, 190, -82, -82}},
      {"clamp high", clamp_high, 4, {0, 30000, 32767, 32767}},
      {"clamp low", clamp_low, 4, {0, -30000, -32768, -32768}},
      {"arithmetic shift", shift, 4, {0, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> out(64, 0x7777);
    size_t frames = AdpcmDecodeAll(c.data.data(), c.data.size(), 1, c.samples_per_block, out.data(),
                                   out.size());
    out.resize(frames);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

TEST_F(SoundBufferTest, AdpcmStereoTakesTheHighNibbleForTheLeft) {
  Bytes data = BlockHeader({{0, 16, 100, 50}, {0, 16, -100, -50}});
  data.push_back(0x71);
  Bytes out;
  WaveFormat format{};
  ASSERT_TRUE(Decode<AdpcmWaveReader>(AdpcmFile(2, 3, data, false), &out, &format));
  EXPECT_EQ(AsSamples(out), (std::vector<int16_t>{50, -50, 100, -100, 212, -84}));
  EXPECT_EQ(format.format_tag, WAVE_FORMAT_PCM);
  EXPECT_EQ(format.channels, 2);
  EXPECT_EQ(format.bits_per_sample, 16);
  EXPECT_EQ(format.block_align, 4);
  EXPECT_EQ(format.avg_bytes_per_sec, 32000u);
}

TEST_F(SoundBufferTest, AdpcmBlocksOfTheReader) {
  // One mono block of 256 bytes with 500 samples per block: 1,000 bytes.
  Bytes block = BlockHeader({{0, 16, 0, 0}});
  block.resize(256, 0);
  Bytes out;
  ASSERT_TRUE(Decode<AdpcmWaveReader>(AdpcmFile(1, 500, block, true), &out));
  EXPECT_EQ(out.size(), 1000u);
  // A predictor index of 7 in the second block stops the decoding there.
  Bytes two = block;
  Bytes bad = BlockHeader({{7, 16, 0, 0}});
  bad.resize(256, 0);
  two.insert(two.end(), bad.begin(), bad.end());
  ASSERT_TRUE(Decode<AdpcmWaveReader>(AdpcmFile(1, 500, two, false), &out));
  EXPECT_EQ(out.size(), 1000u);
  // Only one or two channels.
  for (uint16_t channels : {0, 3}) {
    EXPECT_FALSE(Decode<AdpcmWaveReader>(AdpcmFile(channels, 500, block, false), &out)) << channels;
  }
  // The PCM reader refuses ADPCM files (extended "fmt ") and the ADPCM
  // reader refuses PCM ones.
  EXPECT_FALSE(Decode<PcmWaveReader>(AdpcmFile(1, 500, block, false), &out));
  Bytes pcm = BuildPcmWav(Pcm16Format(1, 8000), block.data(), block.size());
  EXPECT_FALSE(Decode<AdpcmWaveReader>(pcm, &out));
}

TEST_F(SoundBufferTest, AdpcmDecodingMatchesSoxSampleForSample) {
  for (const char* name : {"adpcm_mono", "adpcm_stereo"}) {
    Bytes ours;
    ASSERT_TRUE(Decode<AdpcmWaveReader>(ReadFile(DataPath(std::string(name) + ".wav")), &ours))
        << name;
    WaveFormat format{};
    Bytes theirs;
    ASSERT_TRUE(
        ReadWavChunks(ReadFile(DataPath(std::string(name) + ".sox.wav")), &format, &theirs));
    EXPECT_GT(theirs.size(), 3000u);
    EXPECT_EQ(AsSamples(ours), AsSamples(theirs)) << name;
  }
}

TEST_F(SoundBufferTest, LoadsPcmAndAdpcmFilesIntoBuffers) {
  struct Case {
    const char* file;
    const char* expected;  // the same sound as 16-bit PCM (or itself)
  } cases[] = {
      {"pcm16_mono.wav", "pcm16_mono.wav"},
      {"pcm8_stereo.wav", "pcm8_stereo.wav"},
      {"adpcm_stereo.wav", "adpcm_stereo.sox.wav"},
  };
  for (const Case& c : cases) {
    SoundBuffer b;
    ASSERT_TRUE(b.LoadFile(DataPath(c.file))) << c.file;
    ASSERT_NE(b.Buffer(), nullptr);
    WaveFormat format{};
    Bytes expected;
    ASSERT_TRUE(ReadWavChunks(ReadFile(DataPath(c.expected)), &format, &expected));
    EXPECT_EQ(host::headless::VoiceBytes(b.Buffer()), expected) << c.file;
  }
  SoundBuffer missing;
  EXPECT_FALSE(missing.LoadFile("nothing.wav"));
  Write("text.wav", Bytes{'h', 'e', 'l', 'l', 'o'});
  EXPECT_FALSE(missing.LoadFile("text.wav"));
  EXPECT_EQ(missing.Buffer(), nullptr);
}

TEST_F(SoundBufferTest, ResumeAfterPlayLoopedAndStopLoopsOnFromThere) {
  std::vector<int16_t> s(441);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i);
  Write("loop.wav", BuildPcmWav(Pcm16Format(1, 44100), s.data(), s.size() * 2));
  SoundBuffer b;
  ASSERT_TRUE(b.LoadFile("loop.wav"));
  b.PlayLooped();
  host::headless::MixAudio(400);
  b.Stop();
  EXPECT_EQ(host::VoiceGetStatus(b.Buffer()), 0u);
  b.Resume();
  EXPECT_EQ(host::VoiceGetStatus(b.Buffer()), uint32_t{host::VOICE_PLAYING | host::VOICE_LOOPING});
  std::vector<int16_t> out = host::headless::MixAudio(100);
  EXPECT_EQ(out[0], 400);
  EXPECT_EQ(out[2 * 41], 0);  // wrapped to the start
  EXPECT_NE(host::VoiceGetStatus(b.Buffer()), 0u);
  // Play is once, from the start.
  b.Play();
  EXPECT_EQ(host::headless::MixAudio(1)[0], 0);
  host::headless::MixAudio(441);
  EXPECT_EQ(host::VoiceGetStatus(b.Buffer()), 0u);
}

TEST_F(SoundBufferTest, WithoutADeviceLoadsSucceedSilently) {
  ReleaseSound();
  SoundBuffer b;
  EXPECT_TRUE(b.LoadFile(DataPath("pcm16_mono.wav")));
  EXPECT_EQ(b.Buffer(), nullptr);
  b.Play();
  b.Stop();
  b.Resume();
}

class SoundCacheTest : public SoundBufferTest {
 protected:
  void SetUp() override {
    SoundBufferTest::SetUp();
    std::vector<int16_t> s(100, 1000);
    Bytes wav = BuildPcmWav(Pcm16Format(1, 22050), s.data(), s.size() * 2);
    ASSERT_TRUE(host::CreateDirectory("a"));
    ASSERT_TRUE(host::CreateDirectory("b"));
    Write("a\\Se01.wav", wav);
    Write("a\\Se02.wav", wav);
    Write("b\\Se01.wav", wav);
    ASSERT_TRUE(fs_a_.AddDirectory("a"));
    ASSERT_TRUE(fs_b_.AddDirectory("b"));
  }
  ArchiveFileSystem fs_a_, fs_b_;
};

TEST_F(SoundCacheTest, SharesABufferByFileSystemAndNameInAnyCase) {
  SoundCache cache;
  SoundBuffer* first = cache.Get(&fs_a_, "Se01.wav");
  ASSERT_NE(first, nullptr);
  SoundBuffer* again = cache.Get(&fs_a_, "SE01.WAV");
  EXPECT_EQ(again, first);
  EXPECT_EQ(cache.Count(first), 2);
  SoundBuffer* other = cache.Get(&fs_b_, "Se01.wav");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  EXPECT_EQ(cache.Get(&fs_a_, "missing.wav"), nullptr);
  // The last release frees; an unknown buffer is ignored.
  size_t voices = host::headless::LiveVoices().size();
  cache.Release(first);
  EXPECT_EQ(cache.Count(first), 1);
  cache.Release(first);
  EXPECT_EQ(cache.Count(first), 0);
  EXPECT_EQ(host::headless::LiveVoices().size(), voices - 1);
  SoundBuffer stranger;
  cache.Release(&stranger);
  // A long name is kept whole.
  std::string long_name(40, 'x');
  EXPECT_EQ(cache.Get(&fs_a_, long_name), nullptr);
  cache.Free();
  EXPECT_EQ(host::headless::LiveVoices().size(), voices - 2);
}

TEST_F(SoundCacheTest, VolumeAppliesToHeldAndLaterBuffers) {
  SoundCache cache;
  SoundBuffer* held = cache.Get(&fs_a_, "Se01.wav");
  ASSERT_NE(held, nullptr);
  cache.SetVolume(-1500);
  SoundBuffer* later = cache.Get(&fs_a_, "Se02.wav");
  ASSERT_NE(later, nullptr);
  for (SoundBuffer* b : {held, later}) {
    int32_t v = 0;
    ASSERT_TRUE(host::VoiceGetVolume(b->Buffer(), &v));
    EXPECT_EQ(v, -1500);
  }
  EXPECT_EQ(cache.Init(), 1);
  EXPECT_EQ(cache.Volume(), 0);
}

}  // namespace
