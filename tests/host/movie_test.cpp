// The movie decoder on the headless host: a movie read from a byte range
// inside a larger file (other movie data before and after it), its picture
// count and length, its pictures at given times against ffmpeg's own decode
// of the same frames, its sound through the mixer, the clock, and damaged
// data refused at the open.
//
// The movies and the reference pictures in data/ are made by
// data/make_movies.sh with ffmpeg.
#include "host/movie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "host/headless/headless.h"
#include "host/movie_data.h"
#include "lib/png_file.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

using tvo_test::kMovieData;
using tvo_test::MovieFile;

Bytes Noise(size_t n, uint32_t seed) {
  Bytes b(n);
  for (uint8_t& v : b) {
    seed = seed * 1103515245u + 12345u;
    v = static_cast<uint8_t>(seed >> 16);
  }
  return b;
}

struct Range {
  uint64_t offset, size;
};

// The ticks of the 25-a-second pictures and of the tone movie's sound: 20
// frames of 1152 samples at 22,050 Hz (1.04490 s), which begin 21.8 ms
// before its first picture (the stream stamps them at 0.518189 s and
// 0.54 s). The stream's 90 kHz stamps round each sound frame down by 0.5 us.
constexpr int64_t kPictureTicks = 400000;
constexpr int64_t kToneTicks = 10448980;
constexpr double kStampRounding = 100;
constexpr int64_t kToneLeadMs = 22;

class MovieTest : public tvo_test::HostTest {
 protected:
  void TearDown() override {
    host::MovieClose(movie_);
    movie_ = nullptr;
    host::headless::Reset();
    HostTest::TearDown();
  }

  // Writes `parts` one after the other into "archive.bin"; the ranges of
  // each part.
  std::vector<Range> WriteArchive(const std::vector<Bytes>& parts) {
    Bytes all;
    std::vector<Range> ranges;
    for (const Bytes& p : parts) {
      ranges.push_back({all.size(), p.size()});
      all.insert(all.end(), p.begin(), p.end());
    }
    EXPECT_TRUE(host::WriteFileAtomic("archive.bin", all.data(), all.size()));
    return ranges;
  }

  bool Open(Range r) {
    host::MovieClose(movie_);
    movie_ = host::MovieOpen("archive.bin", r.offset, r.size);
    if (movie_) pixels_.assign(static_cast<size_t>(Width()) * Height(), 0);
    return movie_ != nullptr;
  }

  int32_t Width() const { return host::MovieWidth(movie_); }
  int32_t Height() const { return host::MovieHeight(movie_); }

  host::MovieFrame Next(host::PixelLayout layout = host::PIXEL_LAYOUT_565) {
    return host::MovieNextFrame(movie_, pixels_.data(), 2 * Width(), layout);
  }

  // Pictures written while the clock steps 10 ms at a time to the end.
  int32_t CountPictures() {
    host::MovieStart(movie_);
    int32_t pictures = 0;
    for (int32_t ms = 0; ms < 5000; ms += 10) {
      host::headless::SetClock(ms);
      const host::MovieFrame f = Next();
      if (f == host::MOVIE_FRAME_END) break;
      pictures += f == host::MOVIE_FRAME_NEW;
    }
    return pictures;
  }

  host::Movie* movie_ = nullptr;
  std::vector<uint16_t> pixels_;
};

TEST_F(MovieTest, AMovieInsideALargerFileIsReadWithinItsRangeOnly) {
  // Two movies back to back between unrelated bytes, as members of an
  // archive lie: each plays as itself, not running on into the other.
  const std::vector<Range> r = WriteArchive(
      {Noise(5000, 1), MovieFile("movie_tone.mpg"), MovieFile("movie_silent.mpg"), Noise(3000, 2)});
  struct Case {
    const char* name;
    Range range;
    int32_t pictures;
    int64_t duration;
  };
  const Case cases[] = {
      {"tone", r[1], 25, kToneTicks},
      {"silent", r[2], 20, 20 * kPictureTicks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::headless::SetClock(0);
    ASSERT_TRUE(Open(c.range));
    EXPECT_EQ(Width(), 80);
    EXPECT_EQ(Height(), 60);
    EXPECT_NEAR(static_cast<double>(host::MovieDuration(movie_)), static_cast<double>(c.duration),
                kStampRounding);
    EXPECT_EQ(CountPictures(), c.pictures);
  }
}

int32_t Mismatches(const std::vector<uint16_t>& pixels, const PngImage& ref, bool is565) {
  int32_t bad = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    bad += tvo_test::OffByMoreThanAStep(pixels[i], is565, &ref.rgba[4 * i]);
  }
  return bad;
}

TEST_F(MovieTest, PicturesAtGivenTimesMatchFfmpegsOwnDecodeIn565And555) {
  const std::vector<Range> r = WriteArchive({Noise(777, 3), MovieFile("movie_tone.mpg")});
  for (host::PixelLayout layout : {host::PIXEL_LAYOUT_565, host::PIXEL_LAYOUT_555}) {
    const bool is565 = layout == host::PIXEL_LAYOUT_565;
    SCOPED_TRACE(is565 ? "565" : "555");
    host::headless::SetClock(0);
    ASSERT_TRUE(Open(r[1]));
    host::MovieStart(movie_);
    // Half way through each frame's 40 ms; the frames between are dropped.
    for (int32_t frame : {0, 7, 19}) {
      SCOPED_TRACE(frame);
      host::headless::SetClock(static_cast<uint32_t>(kToneLeadMs + 40 * frame + 20));
      ASSERT_EQ(Next(layout), host::MOVIE_FRAME_NEW);
      char name[32];
      std::snprintf(name, sizeof name, "movie_tone_f%02d.png", frame);
      PngImage ref;
      ASSERT_TRUE(ReadPng(kMovieData + name, &ref));
      ASSERT_EQ(ref.width, Width());
      ASSERT_EQ(ref.height, Height());
      EXPECT_EQ(Mismatches(pixels_, ref, is565), 0);
      EXPECT_EQ(Next(layout), host::MOVIE_FRAME_SAME) << "nothing new in the same millisecond";
    }
  }
}

TEST_F(MovieTest, TheClockRunsFromTheStartAndReachesTheDurationAtTheEnd) {
  const std::vector<Range> r = WriteArchive({MovieFile("movie_silent.mpg")});
  host::headless::SetClock(1000);
  ASSERT_TRUE(Open(r[0]));
  const int64_t duration = host::MovieDuration(movie_);
  EXPECT_EQ(host::MovieTime(movie_), 0) << "before the start";
  EXPECT_EQ(Next(), host::MOVIE_FRAME_NEW) << "the first picture shows before the start";
  EXPECT_EQ(Next(), host::MOVIE_FRAME_SAME);
  host::headless::SetClock(1500);
  EXPECT_EQ(host::MovieTime(movie_), 0);
  host::MovieStart(movie_);
  host::headless::SetClock(1750);
  EXPECT_EQ(host::MovieTime(movie_), 250 * 10000);
  host::MovieStart(movie_);  // a second start does nothing
  EXPECT_EQ(host::MovieTime(movie_), 250 * 10000);
  host::headless::SetClock(1500 + 799);
  EXPECT_EQ(Next(), host::MOVIE_FRAME_NEW) << "the last picture";
  EXPECT_LT(host::MovieTime(movie_), duration);
  EXPECT_EQ(Next(), host::MOVIE_FRAME_END);
  host::headless::SetClock(1500 + 800);
  EXPECT_EQ(host::MovieTime(movie_), duration);
  host::headless::SetClock(1500 + 60000);
  EXPECT_EQ(host::MovieTime(movie_), duration) << "never past the duration";
  EXPECT_EQ(Next(), host::MOVIE_FRAME_END);
}

// The left samples of 16-bit stereo: the crossings of zero going up.
int32_t RisingCrossings(const std::vector<int16_t>& mix, size_t from, size_t to) {
  int32_t n = 0;
  for (size_t i = from + 1; i < to; ++i) n += mix[2 * (i - 1)] < 0 && mix[2 * i] >= 0;
  return n;
}

double Rms(const std::vector<int16_t>& mix, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(mix[2 * i]) * mix[2 * i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST_F(MovieTest, TheSoundPlaysThroughTheMixerFromTheStartAndStopsAtTheClose) {
  ASSERT_TRUE(host::AudioOpen());
  const std::vector<Range> r = WriteArchive({MovieFile("movie_tone.mpg")});
  ASSERT_TRUE(Open(r[0]));
  EXPECT_TRUE(host::MovieHasSound(movie_));
  EXPECT_EQ(RisingCrossings(host::headless::MixAudio(4410), 0, 4410), 0)
      << "nothing plays before the start";
  host::MovieStart(movie_);
  // One and a half seconds: the tone for its second (refilled half by half
  // as the mix passes), then silence.
  const std::vector<int16_t> mix = host::headless::MixAudio(66150);
  const int32_t crossings = RisingCrossings(mix, 4410, 39690);  // 0.1 s to 0.9 s
  EXPECT_NEAR(crossings, 352, 4) << "440 Hz";
  EXPECT_GT(Rms(mix, 4410, 39690), 1000.0);
  EXPECT_EQ(Rms(mix, 48510, 66150), 0.0) << "silent after its end";
  host::MovieClose(movie_);
  movie_ = nullptr;
  EXPECT_TRUE(host::headless::LiveVoices().empty());
}

TEST_F(MovieTest, AMovieWithoutSoundOrWithoutADevicePlaysSilent) {
  const std::vector<Range> r =
      WriteArchive({MovieFile("movie_silent.mpg"), MovieFile("movie_tone.mpg")});
  ASSERT_TRUE(host::AudioOpen());
  ASSERT_TRUE(Open(r[0]));
  EXPECT_FALSE(host::MovieHasSound(movie_));
  EXPECT_EQ(CountPictures(), 20);
  host::MovieClose(movie_);
  movie_ = nullptr;
  host::AudioClose();
  host::headless::SetAudioDeviceAvailable(false);
  EXPECT_FALSE(host::AudioOpen());
  host::headless::SetClock(0);
  ASSERT_TRUE(Open(r[1]));
  EXPECT_FALSE(host::MovieHasSound(movie_));
  EXPECT_EQ(CountPictures(), 25);
}

TEST_F(MovieTest, DamagedOrMissingDataIsRefusedAtTheOpen) {
  const Bytes movie = MovieFile("movie_tone.mpg");
  const std::vector<Range> r =
      WriteArchive({movie, Noise(20000, 4), MovieFile("movie_sound_only.mpg"),
                    Bytes(movie.begin(), movie.begin() + 200), Bytes(3000, 0)});
  const uint64_t end = r.back().offset + r.back().size;
  struct Case {
    const char* name;
    const char* path;
    Range range;
  };
  const Case cases[] = {
      {"noise", "archive.bin", r[1]},
      {"sound without pictures", "archive.bin", r[2]},
      {"cut before its first picture", "archive.bin", r[3]},
      {"zeros", "archive.bin", r[4]},
      {"an empty range", "archive.bin", {r[0].offset, 0}},
      {"a range past the end of the file", "archive.bin", {end - 100, 101}},
      {"a range starting past the end", "archive.bin", {end + 1, 10}},
      {"a range whose end wraps", "archive.bin", {100, UINT64_MAX - 50}},
      {"a missing file", "missing.bin", r[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::MovieOpen(c.path, c.range.offset, c.range.size), nullptr);
  }
  EXPECT_EQ(host::MovieNextFrame(nullptr, nullptr, 0, host::PIXEL_LAYOUT_565),
            host::MOVIE_FRAME_END);
  EXPECT_EQ(host::MovieTime(nullptr), 0);
}

TEST_F(MovieTest, AMovieDamagedAfterItsStartPlaysWhatItCanToTheEnd) {
  // Noise over the middle third and a cut near the end: the open works, the
  // pictures that decode are shown, and the clock still reaches the
  // duration.
  ASSERT_TRUE(host::AudioOpen());
  Bytes movie = MovieFile("movie_tone.mpg");
  const Bytes noise = Noise(movie.size() / 3, 5);
  std::copy(noise.begin(), noise.end(), movie.begin() + movie.size() / 3);
  movie.resize(movie.size() - 1500);
  const std::vector<Range> r = WriteArchive({movie});
  ASSERT_TRUE(Open(r[0]));
  EXPECT_GT(CountPictures(), 0);
  host::headless::MixAudio(88200);
  host::headless::SetClock(60000);
  EXPECT_EQ(host::MovieTime(movie_), host::MovieDuration(movie_));
}

}  // namespace
