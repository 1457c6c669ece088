// The movie surface over stored members of an archive: the surface is the
// movie's size and unkeyed, a packed member is refused, the pictures it
// shows are ffmpeg's own decode of the same frames (within one step of the
// display's layout, 565 and 555), the stream time reaches the duration at
// the end, and a reopen or the deletion stops the sound of the movie before.
// The movies and pictures are those of tests/host/data (make_movies.sh).
#include "adventure/gfx/movie_surface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "adv_surface_fixture.h"
#include "host/audio.h"
#include "host/headless/audio_control.h"
#include "host/headless/headless.h"
#include "host/movie_data.h"
#include "lib/png_file.h"
#include "platform/formats/archive.h"
#include "platform/pac_fixture.h"

namespace {

using tvo_test::kMovieData;
using tvo_test::MovieFile;

class MovieSurfaceTest : public tvo_test::AdvDisplayTest,
                         public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    AdvDisplayTest::SetUp();
    StartDisplay(GetParam());
    // Both movies in one stored archive, as the game keeps them, and a
    // packed archive mounted first with one of the names.
    tvo_test::WritePacFile("Packed.pac", PAC_LZSS, {{"Packed.mpg", MovieFile("movie_silent.mpg")}});
    tvo_test::WritePacFile("Movie.pac", PAC_STORED,
                           {{"Opening.mpg", MovieFile("movie_tone.mpg")},
                            {"Opening2.mpg", MovieFile("movie_silent.mpg")}});
    ASSERT_TRUE(fs_.MountPac("Packed.pac"));
    ASSERT_TRUE(fs_.MountPac("Movie.pac"));
  }
  void TearDown() override {
    movie_.reset();
    host::headless::Reset();
    AdvDisplayTest::TearDown();
  }

  // Game frames of 34 ms until the stream time reaches the duration, as the
  // opening movie waits: the UpdateFrame results.
  std::vector<int32_t> PlayToTheEnd() {
    std::vector<int32_t> results;
    movie_->Run();
    for (uint32_t ms = 0; ms < 5000 && movie_->GetTime() < movie_->GetDuration(); ms += 34) {
      host::headless::SetClock(ms);
      results.push_back(movie_->UpdateFrame());
    }
    return results;
  }

  ArchiveFileSystem fs_;
  std::unique_ptr<MovieSurface> movie_ = std::make_unique<MovieSurface>();
};

TEST_P(MovieSurfaceTest, AStoredMemberOpensAtTheMoviesSizeUnkeyedAndAPackedOneDoesNot) {
  EXPECT_EQ(movie_->Open(&fs_, "packed.MPG"), 0);
  EXPECT_EQ(movie_->Open(&fs_, "Missing.mpg"), 0);
  EXPECT_EQ(movie_->Open(nullptr, "Opening.mpg"), 0);
  EXPECT_FALSE(movie_->IsOpen());
  EXPECT_EQ(movie_->UpdateFrame(), MOVIE_UPDATE_FAILED);
  EXPECT_EQ(movie_->GetDuration(), 0);

  ASSERT_EQ(movie_->Open(&fs_, "opening2.mpg"), 1);
  EXPECT_EQ(movie_->Width(), 80);
  EXPECT_EQ(movie_->Height(), 60);
  EXPECT_EQ(movie_->Keyed(), 0);
  ASSERT_GE(movie_->Slot(), 0);
  EXPECT_EQ(SurfaceTable[movie_->Slot()].refs, 1) << "a surface-table entry like any other";
  EXPECT_EQ(movie_->GetDuration(), 8000000) << "its own 20 pictures, not the archive's";
}

TEST_P(MovieSurfaceTest, ThePicturesShownAreTheMoviesFramesInTheDisplaysLayout) {
  ASSERT_EQ(movie_->Open(&fs_, "Opening.mpg"), 1);
  movie_->Run();
  // Frame 7 of the tone movie, whose pictures begin 22 ms in.
  host::headless::SetClock(22 + 7 * 40 + 20);
  ASSERT_EQ(movie_->UpdateFrame(), MOVIE_UPDATE_OK);
  PngImage ref;
  ASSERT_TRUE(ReadPng(kMovieData + "movie_tone_f07.png", &ref));
  std::vector<uint16_t> shown(80 * 60);
  movie_->ReadPixels(shown.data(), 80, 60);
  int32_t off = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    off += tvo_test::OffByMoreThanAStep(shown[i], GetParam(), &ref.rgba[4 * i]);
  }
  EXPECT_EQ(off, 0);
}

TEST_P(MovieSurfaceTest, UpdatesGoOnUntilTheEndAndTheTimeReachesTheDuration) {
  ASSERT_EQ(movie_->Open(&fs_, "Opening2.mpg"), 1);
  EXPECT_EQ(movie_->GetTime(), 0);
  const std::vector<int32_t> results = PlayToTheEnd();
  EXPECT_EQ(movie_->GetTime(), movie_->GetDuration());
  // 0.8 s in frames of 34 ms: the last picture is shown at 782 ms, and the
  // frame at 816 ms finds nothing more.
  ASSERT_EQ(results.size(), 25u);
  for (size_t i = 0; i + 1 < results.size(); ++i) EXPECT_EQ(results[i], MOVIE_UPDATE_OK) << i;
  EXPECT_EQ(results.back(), MOVIE_UPDATE_ENDED);
}

TEST_P(MovieSurfaceTest, AReopenAndTheDeletionStopTheSoundOfTheMovieBefore) {
  ASSERT_TRUE(host::AudioOpen());
  ASSERT_EQ(movie_->Open(&fs_, "Opening.mpg"), 1);
  movie_->Run();
  host::headless::MixAudio(4410);
  EXPECT_EQ(host::headless::LiveVoices().size(), 1u);
  const int32_t old_slot = movie_->Slot();
  ASSERT_EQ(movie_->Open(&fs_, "Opening2.mpg"), 1);
  EXPECT_TRUE(host::headless::LiveVoices().empty()) << "the silent movie has no voice";
  EXPECT_EQ(SurfaceTable[old_slot].refs, old_slot == movie_->Slot() ? 1 : 0);
  ASSERT_EQ(movie_->Open(&fs_, "Opening.mpg"), 1);
  movie_->Run();
  EXPECT_EQ(host::headless::LiveVoices().size(), 1u);
  const int32_t slot = movie_->Slot();
  movie_.reset();
  EXPECT_TRUE(host::headless::LiveVoices().empty());
  EXPECT_EQ(SurfaceTable[slot].refs, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, MovieSurfaceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "565" : "555";
                         });

}  // namespace
