// Streamed music on the headless device: the cursor moves only as the test
// mixes, and each notification's refill lands before the mix goes on, so
// the ring's contents at every second are exact.
#include "platform/sound/music_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/audio.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "host/headless/headless.h"
#include "platform/formats/archive.h"
#include "platform/formats/wave_format.h"
#include "platform/shell/app.h"
#include "platform/sound/battle_sound.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kSecond = host::headless::kAudioRate;
constexpr uint32_t kH = 8000;  // 8 kHz, 8-bit mono: one second is 8,000 bytes

WaveFormat Pcm8Mono8k() {
  WaveFormat f{};
  f.format_tag = WAVE_FORMAT_PCM;
  f.channels = 1;
  f.samples_per_sec = 8000;
  f.avg_bytes_per_sec = 8000;
  f.block_align = 1;
  f.bits_per_sample = 8;
  return f;
}

Bytes Counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return b;
}

Bytes Slice(const Bytes& b, size_t from, size_t n) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class MusicStreamTest : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_EQ(InitSound(), 1);
    data_ = Counting(28000);  // 3.5 seconds
    AddMember("bgm.wav", BuildPcmWav(Pcm8Mono8k(), data_.data(), data_.size()));
  }
  void TearDown() override {
    FadingStream = nullptr;
    ReleaseSound();
    HostTest::TearDown();
  }
  void AddMember(const std::string& name, const Bytes& file) {
    ASSERT_TRUE(host::WriteFileAtomic(name, file.data(), file.size()));
    ASSERT_TRUE(fs_.AddFile(name));
  }
  // Mixes until `ms` after the play started (plus a few blocks, so that a
  // crossing at exactly that time has been handled).
  void MixTo(uint32_t ms) {
    uint64_t target = static_cast<uint64_t>(ms) * kSecond / 1000 + 600;
    uint64_t done = host::headless::MixedFrames() - start_frames_;
    if (target > done) host::headless::MixAudio(static_cast<size_t>(target - done));
  }
  void Started() { start_frames_ = host::headless::MixedFrames(); }
  Bytes Half(const MusicStream& m, int which) {
    Bytes all = host::headless::VoiceBytes(m.Buffer());
    return Slice(all, which * m.HalfSize(), m.HalfSize());
  }
  Bytes Silence(size_t n) { return Bytes(n, 0x80); }

  ArchiveFileSystem fs_;
  Bytes data_;
  uint64_t start_frames_ = 0;
};

TEST_F(MusicStreamTest, TrackWithoutLoopEndsInSilenceThenStopsItselfAndItsThread) {
  MusicStream m;
  ASSERT_TRUE(m.Open(&fs_, "BGM.WAV"));
  EXPECT_EQ(m.State(), MUSIC_STOPPED);
  EXPECT_TRUE(m.ThreadRunning());
  EXPECT_EQ(m.HalfSize(), kH);
  ASSERT_EQ(m.Play(0), 1);
  Started();
  // The first half is filled by Play; the second when play starts at 0.
  MixTo(0);
  EXPECT_EQ(Half(m, 0), Slice(data_, 0, kH));
  EXPECT_EQ(Half(m, 1), Slice(data_, kH, kH));
  MixTo(1000);
  EXPECT_EQ(Half(m, 0), Slice(data_, 2 * kH, kH));
  // At 2 s: the last half second of data, then silence.
  MixTo(2000);
  EXPECT_EQ(Half(m, 1), Cat({Slice(data_, 3 * kH, 4000), Silence(4000)}));
  EXPECT_EQ(m.State(), MUSIC_ENDING);
  MixTo(3000);
  EXPECT_EQ(Half(m, 0), Silence(kH));
  EXPECT_EQ(m.State(), MUSIC_ENDING);
  EXPECT_NE(host::VoiceGetStatus(m.Buffer()), 0u);
  MixTo(4000);
  EXPECT_EQ(m.State(), MUSIC_STOPPED);
  EXPECT_EQ(host::VoiceGetStatus(m.Buffer()), 0u);
  EXPECT_FALSE(m.ThreadRunning());
  // Played again, it gets a refill thread again; so after a Stop.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(m.Play(0), 1);
    EXPECT_TRUE(m.ThreadRunning());
    Started();
    MixTo(1000);
    EXPECT_EQ(Half(m, 0), Slice(data_, 2 * kH, kH));
    m.Stop();
    EXPECT_FALSE(m.ThreadRunning());
  }
}

TEST_F(MusicStreamTest, LoopPointGoesOnWithoutAGap) {
  struct Case {
    int32_t loop_point;
    Bytes second_half_at_2s;  // after the last 4,000 bytes of data
  } cases[] = {
      {150, Slice(data_, 12000, 4000)},
      // A loop region of 800 bytes, shorter than the rest of the half, is
      // repeated; one past the data gives silence: nothing is written past
      // the half either way.
      {340, Cat({Slice(data_, 27200, 800), Slice(data_, 27200, 800), Slice(data_, 27200, 800),
                 Slice(data_, 27200, 800), Slice(data_, 27200, 800)})},
      {500, Silence(4000)},
  };
  for (const Case& c : cases) {
    MusicStream m;
    ASSERT_TRUE(m.Open(&fs_, "bgm.wav"));
    ASSERT_EQ(m.PlayLooped(c.loop_point, 0), 1);
    Started();
    MixTo(2000);
    EXPECT_EQ(Half(m, 1), Cat({Slice(data_, 3 * kH, 4000), c.second_half_at_2s})) << c.loop_point;
    EXPECT_EQ(m.State(), MUSIC_PLAYING);
  }
  MusicStream m;
  ASSERT_TRUE(m.Open(&fs_, "bgm.wav"));
  m.PlayLooped(150, 0);
  Started();
  MixTo(3000);
  EXPECT_EQ(Half(m, 0), Slice(data_, 16000, kH));
  EXPECT_EQ(m.Consumed(), 24000u);
}

TEST_F(MusicStreamTest, LoopCrossingPlaysTheExactSampleSequence) {
  // 44.1 kHz 16-bit mono plays sample for sample: 1.5 s of data looping
  // back to 0.5 s.
  std::vector<int16_t> s(66150);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i * 7) % 65536 - 32768);
  AddMember("loop.wav", BuildPcmWav(Pcm16Format(1, 44100), s.data(), s.size() * 2));
  MusicStream m;
  ASSERT_TRUE(m.Open(&fs_, "loop.wav"));
  ASSERT_EQ(m.PlayLooped(50, 0), 1);
  std::vector<int16_t> out = host::headless::MixAudio(3 * kSecond);
  for (size_t k = 0; k < 3 * kSecond; ++k) {
    size_t src = k < s.size() ? k : 22050 + (k - s.size()) % 44100;
    ASSERT_EQ(out[2 * k], s[src]) << k;
    ASSERT_EQ(out[2 * k + 1], s[src]) << k;
  }
}

TEST_F(MusicStreamTest, StartAndHeaderOffsetsFollowTheParsedHeaderOnFrameBoundaries) {
  // 16-bit mono at 11,025 Hz (H = 22,050) with an 18-byte "fmt " chunk:
  // the data starts at byte 46, and 3/100 s is 661.5 bytes, taken as 660.
  std::vector<int16_t> s(30000);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i);
  RiffWaveWriter w;
  w.Chunk("fmt ", WaveFormatBytes(Pcm16Format(1, 11025), true));
  w.Chunk("data", s.data(), s.size() * 2);
  AddMember("ext.wav", w.Finish());
  Bytes raw(reinterpret_cast<const uint8_t*>(s.data()),
            reinterpret_cast<const uint8_t*>(s.data()) + s.size() * 2);
  MusicStream m;
  ASSERT_TRUE(m.Open(&fs_, "ext.wav"));
  ASSERT_EQ(m.Play(3), 1);
  EXPECT_EQ(m.Consumed(), 660u + 22050u);
  EXPECT_EQ(Half(m, 0), Slice(raw, 660, 22050));
  // A start past the data: silence at once.
  ASSERT_EQ(m.Play(400), 1);
  EXPECT_EQ(m.State(), MUSIC_ENDING);
  EXPECT_EQ(Half(m, 0), Bytes(22050, 0));
}

TEST_F(MusicStreamTest, PositionStartsAtZeroAndGrowsWithPlayTime) {
  host::headless::SetClock(5000);
  MusicStream m;
  ASSERT_TRUE(m.Open(&fs_, "bgm.wav"));
  host::headless::MixAudioToClock();
  ASSERT_EQ(m.Play(0), 1);
  EXPECT_EQ(m.GetPosition(), 0);
  host::headless::AdvanceClock(10);
  host::headless::MixAudioToClock();
  EXPECT_EQ(m.GetPosition(), 0);
  host::headless::AdvanceClock(1000);
  host::headless::MixAudioToClock();  // the refill at 1 s
  EXPECT_EQ(m.GetPosition(), 1000);
  host::headless::AdvanceClock(400);
  EXPECT_EQ(m.GetPosition(), 1400);
  host::headless::AdvanceClock(5000);  // the clamp of one second
  EXPECT_EQ(m.GetPosition(), 2000);
}

TEST_F(MusicStreamTest, PauseAndResumeKeepTheQueuedMusic) {
  MusicStream m;
  ASSERT_TRUE(m.Open(&fs_, "bgm.wav"));
  m.Play(0);
  Started();
  MixTo(500);
  Bytes ring = host::headless::VoiceBytes(m.Buffer());
  m.Pause();
  EXPECT_EQ(m.State(), MUSIC_PAUSED);
  EXPECT_EQ(host::VoiceGetStatus(m.Buffer()), 0u);
  EXPECT_TRUE(m.ThreadRunning());
  host::headless::MixAudio(kSecond);
  m.Resume();
  EXPECT_EQ(m.State(), MUSIC_PLAYING);
  EXPECT_NE(host::VoiceGetStatus(m.Buffer()), 0u);
  host::headless::WaitForAudioWorkers();
  // Nothing of what was due is overwritten by the resume.
  EXPECT_EQ(host::headless::VoiceBytes(m.Buffer()), ring);
  host::headless::MixAudio(kSecond / 2 + 600);
  EXPECT_EQ(Half(m, 0), Slice(data_, 2 * kH, kH));
  // Pause while ending does nothing.
  host::headless::MixAudio(kSecond);
  ASSERT_EQ(m.State(), MUSIC_ENDING);
  m.Pause();
  EXPECT_EQ(m.State(), MUSIC_ENDING);
  EXPECT_NE(host::VoiceGetStatus(m.Buffer()), 0u);
}

class MusicFadeTest : public MusicStreamTest {
 protected:
  void SetUp() override {
    MusicStreamTest::SetUp();
    host::headless::SetSleepAdvancesClock(false);
    AppInactive = 1;  // the loop turns below deliver timers and run no frame
  }
  int32_t Volume(const MusicStream& m) {
    int32_t v = 1;
    EXPECT_TRUE(host::VoiceGetVolume(m.Buffer(), &v));
    return v;
  }
  void Turn() {
    int32_t code = 0;
    RunLoopTurn(&code);
  }
};

TEST_F(MusicFadeTest, FadeInStepsEvery15msLinearlyInDecibels) {
  host::headless::SetClock(1000);
  MusicStream m;
  ASSERT_TRUE(m.Open(&fs_, "bgm.wav"));
  ASSERT_EQ(m.PlayFadeIn(1000, 0, 0), 1);
  EXPECT_EQ(FadingStream, &m);
  EXPECT_EQ(Volume(m), -10000);
  host::headless::SetClock(1014);
  Turn();
  EXPECT_EQ(Volume(m), -10000);
  host::headless::SetClock(1015);
  Turn();
  EXPECT_EQ(Volume(m), -9850);
  host::headless::SetClock(1500);
  Turn();
  EXPECT_EQ(Volume(m), -5000);
  host::headless::SetClock(2000);
  Turn();
  EXPECT_EQ(Volume(m), 0);
  EXPECT_EQ(FadingStream, nullptr);
  EXPECT_EQ(m.FadeTimer(), 0u);
  EXPECT_EQ(m.State(), MUSIC_PLAYING);
}

TEST_F(MusicFadeTest, FadeOutToSilenceStopsTheStream) {
  MusicStream m;
  ASSERT_TRUE(m.Open(&fs_, "bgm.wav"));
  m.Play(0);
  host::VoiceSetVolume(m.Buffer(), -2000);
  m.FadeOut(640);  // a 10 ms period
  host::headless::SetClock(320);
  Turn();
  EXPECT_EQ(Volume(m), -6000);
  host::headless::SetClock(640);
  Turn();
  EXPECT_EQ(m.State(), MUSIC_STOPPED);
  EXPECT_EQ(FadingStream, nullptr);
  EXPECT_FALSE(m.ThreadRunning());
}

TEST_F(MusicFadeTest, OneFadeAtATime) {
  MusicStream a, b;
  ASSERT_TRUE(a.Open(&fs_, "bgm.wav"));
  ASSERT_TRUE(b.Open(&fs_, "bgm.wav"));
  ASSERT_EQ(b.PlayFadeIn(1000, 0, 0), 1);
  a.Play(0);
  host::VoiceSetVolume(a.Buffer(), -300);
  a.FadeOut(500);
  EXPECT_EQ(FadingStream, &b);
  EXPECT_EQ(a.FadeTimer(), 0u);
  // While b fades, a fade-in of a plays from the start at its target.
  ASSERT_EQ(a.PlayFadeIn(1000, -500, 300), 1);
  EXPECT_EQ(a.Consumed(), kH);
  EXPECT_EQ(Volume(a), -500);
  EXPECT_EQ(FadingStream, &b);
  // Stopping a fading stream ends its fade.
  b.Stop();
  EXPECT_EQ(FadingStream, nullptr);
  EXPECT_EQ(b.FadeTimer(), 0u);
}

TEST_F(MusicFadeTest, EndOfTheMusicDuringAFadeEndsTheFadeOnTheMainThread) {
  MusicStream m;
  ASSERT_TRUE(m.Open(&fs_, "bgm.wav"));
  m.PlayFadeIn(10000, 0, 0);
  host::headless::MixAudio(5 * kSecond);
  EXPECT_EQ(m.State(), MUSIC_STOPPED);
  EXPECT_EQ(FadingStream, &m);  // the refill thread leaves it alone
  host::headless::SetClock(200);
  Turn();
  EXPECT_EQ(FadingStream, nullptr);
  EXPECT_EQ(m.FadeTimer(), 0u);
}

TEST_F(MusicStreamTest, CloseWaitsForTheThreadAndReleasesEverything) {
  MusicStream m;
  ASSERT_TRUE(m.Open(&fs_, "bgm.wav"));
  m.PlayLooped(0, 0);
  host::headless::MixAudio(kSecond);
  m.Close();
  EXPECT_FALSE(m.ThreadRunning());
  EXPECT_EQ(m.Buffer(), nullptr);
  EXPECT_TRUE(host::headless::LiveVoices().empty());
  EXPECT_EQ(m.Play(0), 0);
  // Closing a paused stream works too.
  ASSERT_TRUE(m.Open(&fs_, "bgm.wav"));
  m.Play(0);
  m.Pause();
  m.Close();
  EXPECT_EQ(m.State(), MUSIC_STOPPED);
}

TEST_F(MusicStreamTest, RefusesMembersItCannotStream) {
  RiffWaveWriter list_first;
  list_first.Chunk("LIST", Bytes{'I', 'N', 'F', 'O'});
  list_first.Chunk("fmt ", WaveFormatBytes(Pcm8Mono8k(), false));
  list_first.Chunk("data", data_);
  AddMember("list.wav", list_first.Finish());
  WaveFormat slow = Pcm8Mono8k();
  slow.avg_bytes_per_sec = 0;
  AddMember("slow.wav", BuildPcmWav(slow, data_.data(), data_.size()));
  WaveFormat adpcm = Pcm8Mono8k();
  adpcm.format_tag = WAVE_FORMAT_ADPCM;
  AddMember("adpcm.wav", BuildPcmWav(adpcm, data_.data(), data_.size()));
  for (const char* name : {"missing.wav", "list.wav", "slow.wav", "adpcm.wav"}) {
    MusicStream m;
    EXPECT_FALSE(m.Open(&fs_, name)) << name;
    EXPECT_EQ(m.Play(0), 0) << name;
    EXPECT_EQ(m.GetPosition(), 0);
  }
}

TEST_F(MusicStreamTest, WithoutADeviceEveryOperationSucceedsSilently) {
  ReleaseSound();
  host::headless::SetAudioDeviceAvailable(false);
  ASSERT_EQ(InitSound(), 0);
  MusicStream m;
  EXPECT_TRUE(m.Open(&fs_, "bgm.wav"));
  EXPECT_EQ(m.Play(0), 1);
  EXPECT_EQ(m.PlayLoopedFadeIn(1000, 0, 100, 0), 1);
  m.FadeOut(100);
  m.Pause();
  m.Resume();
  EXPECT_EQ(m.GetPosition(), 0);
  m.Stop();
  m.Close();
  EXPECT_EQ(FadingStream, nullptr);
}

}  // namespace
