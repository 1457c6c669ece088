// The passage into the second chapter and its database terminal, reached
// from the title as a player reaches them, played by tvo-headless on the
// folder tvo-sample makes: a new game, the first pass with its third answer
// (staying in the classroom), the save point left with the cancel key and
// the third message clicked on; then the first chapter's end (grey static),
// the second chapter's title (its green letters over the scene), and the
// terminal with its plates. The pad's down and a decide read the second
// entry's page, which shows its face; the first entry's page has none. A
// decide on the page closes the terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "support/test_support.h"

namespace {

using tvo_test::Image;
using tvo_test::kScene;
using tvo_test::Load;

// The scene's frame 0 is the run's frame kScene.
constexpr int32_t At(int32_t scene_frame) {
  return kScene + scene_frame;
}
std::string InputAt(int32_t frame, const std::string& event) {
  return std::to_string(frame) + " " + event + "\n";
}

const std::string kFirstPassStaying = tvo_test::FirstPassStaying();

// Frames of the run, by what they show.
constexpr int32_t kChapterEnd = At(470);  // between two bursts of the static
constexpr int32_t kChapterTitle = At(600);
constexpr int32_t kChoosing = At(765);
constexpr int32_t kDown = At(760);
constexpr int32_t kDecide = At(770);
constexpr int32_t kNotice = At(850);
constexpr int32_t kReading = At(1000);
constexpr int32_t kPageDone = At(1100);
constexpr int32_t kClosed = At(1150);

// A point on the top plate of the terminal's list, one in the notice bar
// across the screen while an entry loads, and one in the face picture of
// the second entry's page.
constexpr int32_t kPlateX = 560, kPlateY = 90;
constexpr int32_t kNoticeX = 320, kNoticeY = 262;
constexpr int32_t kFaceX = 110, kFaceY = 160;

bool Grey(const uint8_t* p) {
  return std::abs(p[0] - p[1]) <= 8 && std::abs(p[1] - p[2]) <= 8;
}
bool White(const uint8_t* p) {
  return p[0] >= 240 && p[1] >= 240 && p[2] >= 230;
}
// The face's lavender: blue well above red.
bool Lavender(const uint8_t* p) {
  return p[2] > p[0] + 40;
}
// Pixels above the message window clearly green (the chapter title's
// letters; the room has none).
int32_t GreenAboveWindow(const Image& im) {
  int32_t n = 0;
  for (int32_t y = 0; y < 280; ++y) {
    for (int32_t x = 0; x < im.w; ++x) {
      const uint8_t* p = im.At(x, y);
      if (p[1] > p[0] + 38 && p[1] > p[2] + 38) ++n;
    }
  }
  return n;
}

class SampleDatabase : public tvo_test::SampleRunTest {
 protected:
  void Run(int32_t frames, const std::vector<int32_t>& captures, const std::string& input) {
    ASSERT_TRUE(Plays(
        tvo_test::HeadlessRun(frames, tvo_test::WithNewGame(kFirstPassStaying + input), captures)
            .WithSound()));
  }
};

TEST_F(SampleDatabase, StayingLeadsToTheNextChapterAndTheTerminalReadsTheChosenEntry) {
  const int32_t before = At(400);  // the third message, in the first chapter
  Run(kClosed + 1, {before, kChapterEnd, kChapterTitle, kChoosing, kNotice, kReading, kClosed},
      InputAt(kDown, "key 0x50") + InputAt(kDecide, "key Z") + InputAt(kPageDone, "key Z"));
  EXPECT_NE(Trace().find("変数100に2"), std::string::npos) << "the choice wrote the third answer";

  const Image end = Shown(kChapterEnd);
  for (const auto& [x, y] : {std::pair{5, 5}, {320, 420}, {600, 50}}) {
    EXPECT_TRUE(Grey(end.At(x, y))) << "static at " << x << "," << y;
    EXPECT_LE(end.At(x, y)[1], 152);
  }
  EXPECT_EQ(GreenAboveWindow(Shown(before)), 0);
  EXPECT_GT(GreenAboveWindow(Shown(kChapterTitle)), 1000) << "the chapter title's letters";

  EXPECT_TRUE(White(Shown(kChoosing).At(kPlateX, kPlateY))) << "the list's top plate";
  EXPECT_FALSE(White(Shown(before).At(kPlateX, kPlateY)));
  EXPECT_TRUE(White(Shown(kNotice).At(kNoticeX, kNoticeY))) << "the entry is loading";
  EXPECT_TRUE(Lavender(Shown(kReading).At(kFaceX, kFaceY))) << "the second entry's face";

  const Image closed = Shown(kClosed);
  EXPECT_FALSE(White(closed.At(kPlateX, kPlateY))) << "the terminal has closed";
  EXPECT_FALSE(Lavender(closed.At(kFaceX, kFaceY)));
}

TEST_F(SampleDatabase, TheFirstEntrysPageShowsNoFace) {
  Run(kReading + 1, {kNotice, kReading}, InputAt(kDecide, "key Z"));
  EXPECT_TRUE(White(Shown(kNotice).At(kNoticeX, kNoticeY))) << "the entry is loading";
  const Image page = Shown(kReading);
  EXPECT_TRUE(White(page.At(kPlateX, kPlateY))) << "the terminal is still open";
  EXPECT_FALSE(Lavender(page.At(kFaceX, kFaceY)));
}

}  // namespace
