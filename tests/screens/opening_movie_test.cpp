// The opening movie through script command 0: the script waits while the
// movie plays full screen and goes on after its end; a click fades it to
// black and the script goes on when the fade is gone; the movie quality
// picks the second movie when there is one; a movie that cannot be opened
// is not waited for. The movies are those of tests/host/data.
#include "screens/effects/opening_movie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/system_data.h"
#include "adventure/script_fixture.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "host/movie_data.h"
#include "lib/png_file.h"
#include "platform/formats/archive.h"
#include "platform/raster/display.h"
#include "platform/shell/input.h"
#include "screens/screen_commands.h"

namespace {

using tvo_test::Cmd;
using Bytes = std::vector<uint8_t>;

using tvo_test::kMovieData;
using tvo_test::MovieFile;

class OpeningMovieTest : public tvo_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    InstallAdventureScreens();
    int32_t fullscreen = 0;
    ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
    gBackBuffer = NewBackBufferSurface();
  }
  void TearDown() override {
    ScriptTest::TearDown();
    delete gBackBuffer;
    gBackBuffer = nullptr;
    ReleaseDisplay();
  }

  // The main file system holds "Opening.mpg" (the one-second tone movie)
  // and, when asked, "Opening2.mpg" (the 0.8 s silent one).
  void AddMovies(bool second) {
    gMainFileSystem->Init();
    AddMember("Opening.mpg", MovieFile("movie_tone.mpg"));
    if (second) AddMember("Opening2.mpg", MovieFile("movie_silent.mpg"));
  }

  // The script shows the movie, then sets variable 100.
  void StartOpening() { Run(Cmd(0, {}) + Cmd(97, {"100", "1"})); }
};

TEST_F(OpeningMovieTest, TheScriptWaitsWhileTheMoviePlaysFullScreenToItsEnd) {
  AddMovies(false);
  StartOpening();
  ASSERT_EQ(WaitKind, WAIT_MOVIE);
  ASSERT_NE(gCurrentScreens.movie, nullptr);
  ASSERT_EQ(host::headless::LiveVoices().size(), 1u) << "its sound plays";
  // Ten frames of 33 ms in, frame 7 of the movie (from 302 ms to 342 ms) is
  // shown, each of its 80 x 60 pixels stretched over 8 x 8.
  Frames(10);
  PngImage ref;
  ASSERT_TRUE(ReadPng(kMovieData + "movie_tone_f07.png", &ref));
  std::vector<uint16_t> shown(640 * 480);
  gBackBuffer->ReadPixels(shown.data(), 640, 480);
  int32_t off = 0;
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 80; ++x) {
      off += tvo_test::OffByMoreThanAStep(shown[(8 * y + 4) * 640 + 8 * x + 4], true,
                                          &ref.rgba[4 * (y * 80 + x)]);
    }
  }
  EXPECT_EQ(off, 0);
  EXPECT_EQ(Var(100), 0);
  // The movie lasts 1.045 s: 32 frames, then one to reap it and one in
  // which the script sees the slot empty.
  EXPECT_EQ(FramesWhile(WAIT_MOVIE), 34 - 10);
  EXPECT_EQ(gCurrentScreens.movie, nullptr);
  EXPECT_EQ(Var(100), 1);
  EXPECT_TRUE(host::headless::LiveVoices().empty()) << "the sound went with the movie";
}

TEST_F(OpeningMovieTest, AClickFadesTheMovieToBlackAndTheScriptGoesOnAfterTheFade) {
  AddMovies(false);
  StartOpening();
  Frames(4);
  Frame(MOUSE_LEFT_PRESSED);
  ASSERT_NE(gCurrentScreens.movie, nullptr) << "the movie stays while the fade runs";
  Frame();
  ASSERT_NE(gCurrentScreens.effect, nullptr);
  // The fade darkens by 20 a frame, 13 frames; its end releases the movie
  // long before the movie's own end.
  const int32_t frames = FramesWhile(WAIT_MOVIE);
  EXPECT_GE(frames, 13);
  EXPECT_LE(frames, 17);
  EXPECT_EQ(gCurrentScreens.movie, nullptr);
  EXPECT_EQ(gCurrentScreens.effect, nullptr);
  EXPECT_EQ(Var(100), 1);
  EXPECT_EQ(gGameContext->fill_mode, 1) << "black is left on the screen";
  EXPECT_EQ(gGameContext->fill_colour, 0);
  EXPECT_TRUE(host::headless::LiveVoices().empty());
}

TEST_F(OpeningMovieTest, TheMovieQualityPicksTheSecondMovieOnlyWhenItIsThere) {
  struct Case {
    int32_t quality;
    bool second;
    int32_t frames;  // 1.045 s or 0.8 s of 33 ms frames, and two
  };
  const Case cases[] = {{1, true, 27}, {0, true, 34}, {1, false, 34}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "quality " << c.quality
                                      << (c.second ? " with" : " without") << " Opening2.mpg");
    AddMovies(c.second);
    gSystemData.movie_quality = c.quality;
    StartOpening();
    ASSERT_EQ(WaitKind, WAIT_MOVIE);
    EXPECT_EQ(FramesWhile(WAIT_MOVIE), c.frames);
  }
}

TEST_F(OpeningMovieTest, AMovieThatCannotBeOpenedIsNotWaitedFor) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Bytes movie = MovieFile("movie_tone.mpg");
  const Case cases[] = {
      {"none", {}},
      {"damaged", Bytes(movie.begin(), movie.begin() + 200)},
      {"sound only", MovieFile("movie_sound_only.mpg")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMainFileSystem->Init();
    if (!c.bytes.empty()) AddMember("Opening.mpg", c.bytes);
    StartOpening();
    EXPECT_NE(WaitKind, WAIT_MOVIE);
    EXPECT_EQ(gCurrentScreens.movie, nullptr);
    EXPECT_EQ(Var(100), 1);
  }
}

}  // namespace
