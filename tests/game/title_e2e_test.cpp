// The sample game from start-up through its title, as a player goes: the
// opening movie plays, the title menu comes up, "new game" starts the
// scene, a right click opens the game menu, its save command saves into
// the first slot, "back to title" comes back to the title menu, and its
// load resumes the saved game at the message it was saved on. One headless
// run; its frames are compared at each step with the window screenshot of
// the title (tests/game/data/e2e_title_window.png, taken by the real-window
// test under Xvfb) and the first message's window
// (tests/adventure/data/e2e_first_message.png).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "host/files.h"
#include "support/test_support.h"

namespace {

using tvo_test::Box;
using tvo_test::Crop;
using tvo_test::Image;
using tvo_test::kNewGameFrame;
using tvo_test::kScene;
using tvo_test::Load;
using tvo_test::Mismatches;

const std::string kSource = TVO_SOURCE_DIR;
constexpr Box kTitleEntries = {0, 16, 200, 280};
constexpr Box kTitleLogo = {100, 340, 440, 140};
constexpr Box kWindowBox = {20, 290, 600, 180};
// The click-wait marker inside the window box; it blinks on the run's own
// frame count.
constexpr Box kMarker = {236, 86, 40, 36};
// Where the game menu's buttons rest when it is open.
constexpr Box kMenuStrip = {400, 204, 180, 224};

double MeanLevel(const Image& a) {
  double sum = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) sum += a.rgba[i] + a.rgba[i + 1] + a.rgba[i + 2];
  return a.rgba.empty() ? 0 : sum / (a.rgba.size() / 4 * 3);
}

// The window box with the click-wait arrow, which bounces on the run's own
// frame count too, blacked out.
Image WithoutWaitArrow(const Image& window) {
  return tvo_test::WithoutBox(window, tvo_test::kWaitArrow);
}

// The run's frames, by what they show.
enum : int32_t {
  kMovieMiddle = 46,
  kTitleUp = kNewGameFrame - 1,
  kFirstMessage = kScene + 150,
  kRightClick = kFirstMessage + 5,
  kMenuOpen = kRightClick + 30,
  kTitleAgain = 720,
  kResumed = 900,
};

class SampleTitle : public tvo_test::SampleRunTest {};

TEST_F(SampleTitle, NewGameSaveBackToTitleAndLoadResumes) {
  // The game menu's save is its fifth command (the map is not owned); the
  // save menu's first row takes the save, and its box answers yes. Then
  // "back to title" two commands further down, yes, and on the title "load"
  // with the same row.
  const std::string input =
      tvo_test::WithNewGame(std::to_string(kRightClick) +
                            " click right\n"
                            "405 key 0x50\n410 key 0x50\n415 key 0x50\n420 key 0x50\n425 key Z\n"
                            "470 key Z\n500 key Z\n540 key X\n"
                            "585 key 0x50\n590 key 0x50\n600 key Z\n630 key Z\n"
                            "730 key 0x50\n735 key Z\n780 key Z\n810 key Z\n");
  const std::vector<int32_t> frames = {kMovieMiddle, kTitleUp,    kFirstMessage,
                                       kMenuOpen,    kTitleAgain, kResumed};
  ASSERT_TRUE(Plays(tvo_test::HeadlessRun(kResumed + 1, input, frames)));
  auto path = [&](int32_t f) { return FramePath(f); };

  EXPECT_GT(MeanLevel(Load(path(kMovieMiddle))), 20.0) << "the movie plays";

  const Image title = Load(kSource + "/tests/game/data/e2e_title_window.png");
  for (int32_t f : {kTitleUp, kTitleAgain}) {
    SCOPED_TRACE(f);
    const Image shown = Load(path(f));
    EXPECT_EQ(Mismatches(Crop(shown, kTitleEntries), Crop(title, kTitleEntries), 8), 0);
    EXPECT_EQ(Mismatches(Crop(shown, kTitleLogo), Crop(title, kTitleLogo), 8), 0);
  }

  const Image message =
      WithoutWaitArrow(Load(kSource + "/tests/adventure/data/e2e_first_message.png"));
  const Image first = Load(path(kFirstMessage));
  EXPECT_EQ(Mismatches(WithoutWaitArrow(Crop(first, kWindowBox)), message, 8, &kMarker), 0)
      << "the new game's scene";

  const Image menu = Load(path(kMenuOpen));
  EXPECT_GT(Mismatches(Crop(menu, kMenuStrip), Crop(first, kMenuStrip), 8), 5000)
      << "the game menu's buttons over the scene";

  std::vector<uint8_t> saved;
  EXPECT_TRUE(host::ReadWholeFile(game_ + "/Save/Save001.dat", &saved)) << "the first slot";

  EXPECT_EQ(
      Mismatches(WithoutWaitArrow(Crop(Load(path(kResumed)), kWindowBox)), message, 8, &kMarker), 0)
      << "the load resumes at the message saved on";
}

}  // namespace
