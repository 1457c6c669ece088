// The game menu's screens on the sample game, from start-up as a player
// reaches them with tvo-headless: the options (a faster text speed and a
// key captured for button A, seen in the next message and in the settings
// file), the scenario map (the current chapter marked, then its scenes)
// and the backlog (the messages read so far).
//
// The expected pictures under data/ are frames of these runs, checked by
// eye: e2e_map_chapters.png (frame kMapChapters), e2e_map_scenes.png
// (kMapScenes) and e2e_backlog.png (kBacklogShown), each made by
//   tvo-sample OUT && tvo-headless --game OUT --frames N --input keys.txt
//     --capture F:F.png
// with the settings and input of its test below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/records/system_data.h"
#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "host/files.h"
#include "platform/shell/input.h"
#include "support/test_support.h"

namespace {

using tvo_test::Box;
using tvo_test::Crop;
using tvo_test::Image;
using tvo_test::kScene;
using tvo_test::Load;
using tvo_test::Mismatches;

const std::string kData = TVO_SOURCE_DIR "/tests/game/data/";
constexpr Box kWindowBox = {20, 290, 600, 180};
// The click-wait marker of the second message inside the window box, at
// the end of its text; it blinks.
constexpr Box kMarker = {208, 88, 32, 32};

// The first message is typed out by then; a right click opens the game
// menu, whose entries come down in place by kMenuUp.
constexpr int32_t kRightClick = kScene + 155;
constexpr int32_t kMenuUp = kRightClick + 35;

std::string At(int32_t frame, const std::string& event) {
  return std::to_string(frame) + " " + event + "\n";
}
// `n` presses of the keypad's down (the pad's down), every `gap` frames
// from `frame`; the frame after the last.
int32_t Downs(std::string* input, int32_t frame, int32_t n, int32_t gap = 4) {
  for (int32_t i = 0; i < n; ++i, frame += gap) *input += At(frame, "key 0x50");
  return frame;
}

std::vector<int32_t> Span(int32_t first, int32_t last) {
  std::vector<int32_t> out;
  for (int32_t f = first; f <= last; ++f) out.push_back(f);
  return out;
}

// The message window of a frame, the click-wait arrow at its corner (which
// fades in and bounces once the text is typed) left out.
Image Window(const Image& frame) {
  return tvo_test::WithoutBox(Crop(frame, kWindowBox), tvo_test::kWaitArrow);
}

class MenuScreensRun : public tvo_test::SampleRunTest {
 protected:
  void Run(int32_t frames, const std::vector<int32_t>& captures, const std::string& input) {
    ASSERT_TRUE(
        Plays(tvo_test::HeadlessRun(frames, tvo_test::WithNewGame(input), captures).WithSound()));
  }
  // Frames from `start` until the message window no longer changes up to
  // `last` (the blinking marker left out): how long the message typed.
  int32_t TypingFrames(int32_t start, int32_t last) const {
    auto window = [&](int32_t f) { return Window(Shown(f)); };
    const Image full = window(last);
    int32_t done = last;
    while (done > start && Mismatches(window(done - 1), full, 8, &kMarker) == 0) --done;

    return done - start;
  }
};

// After the game menu is up: the options entry (five down), the page, and
// on it the message speed's "高速" (seven rows down, one right, decide),
// then button A's key (eight rows on, decide held a few frames, X). Z is
// then the cancel button: it closes the page, and a right click the menu.
constexpr int32_t kTyped = 70;  // frames a message is watched for

TEST_F(MenuScreensRun, TheOptionsSpeedUpTheNextMessageAndItsCapturedKeyAdvancesIt) {
  // Without the options: Z (button A) on the first message, and the second
  // types at the normal speed.
  const int32_t plain_click = kScene + 300;
  Run(plain_click + kTyped + 1, Span(plain_click, plain_click + kTyped), At(plain_click, "key Z"));
  const int32_t before = TypingFrames(plain_click, plain_click + kTyped);

  std::string input = At(kRightClick, "click right");
  int32_t f = Downs(&input, kMenuUp, 5);
  input += At(f, "key Z");
  f = Downs(&input, f + 40, 7);
  input += At(f, "key 0x4D");  // the keypad's right
  input += At(f + 4, "key Z");
  f = Downs(&input, f + 8, 8);
  input += At(f, "keydown Z");
  input += At(f + 3, "keyup Z");
  input += At(f + 10, "key X");
  input += At(f + 20, "key Z");
  input += At(f + 60, "click right");
  const int32_t click = f + 100;
  input += At(click, "key X");
  Run(click + kTyped + 1, Span(click, click + kTyped), input);
  const int32_t after = TypingFrames(click, click + kTyped);

  EXPECT_GT(before, 8);
  EXPECT_GT(after, 0) << "X, button A's key now, clicked on to the second message";
  EXPECT_LT(after, before);
  EXPECT_NEAR(after, before / 2, 3) << "the fast speed types twice as fast";
  EXPECT_EQ(
      Mismatches(Window(Shown(click + kTyped)), Window(Shown(plain_click + kTyped)), 8, &kMarker),
      0)
      << "the same second message";

  host::SetGameFolder(game_dir_);
  SetSystemDataDefaults(&gSystemData);
  ASSERT_EQ(LoadSystemData(), 1);
  EXPECT_EQ(gSystemData.text_speed, 3);
  EXPECT_EQ(gSystemData.key_map[8], DIK_X);
  EXPECT_EQ(gSystemData.key_map[9], DIK_Z) << "B took A's old key";
  SetSystemDataDefaults(&gSystemData);
}

// With the map and its scenes owned, the map is the menu's third entry: it
// opens on the chapters with the current one marked, and a decide zooms
// into that chapter's scenes, the current one marked there.
constexpr int32_t kMapOpened = kMenuUp + 12;
constexpr int32_t kMapChapters = kMapOpened + 45;
constexpr int32_t kMapZoom = kMapChapters + 5;
constexpr int32_t kMapScenes = kMapZoom + 45;

TEST_F(MenuScreensRun, TheScenarioMapMarksTheCurrentChapterAndZoomsIntoItsScenes) {
  tvo_test::WriteSettings(game_dir_, [](SystemData* sd) {
    sd->item_obtained[20] = 1;  // the scenario map
    sd->item_obtained[21] = 1;  // its scene level
  });
  std::string input = At(kRightClick, "click right");
  const int32_t map_entry = Downs(&input, kMenuUp, 2);
  input += At(map_entry, "key Z");
  input += At(kMapZoom, "key Z");
  Run(kMapScenes + 1, {kMapChapters, kMapScenes}, input);
  EXPECT_EQ(Mismatches(Shown(kMapChapters), Load(kData + "e2e_map_chapters.png"), 8), 0) << dir_;
  EXPECT_EQ(Mismatches(Shown(kMapScenes), Load(kData + "e2e_map_scenes.png"), 8), 0) << dir_;
}

// The first message clicked on, then the game menu's log (third entry
// without the map) over the second: both messages listed, the newest at the
// bottom.
constexpr int32_t kSecondClick = kScene + 155;
constexpr int32_t kBacklogClick = kSecondClick + 60;
constexpr int32_t kBacklogMenuUp = kBacklogClick + 35;
constexpr int32_t kBacklogShown = kBacklogMenuUp + 60;

TEST_F(MenuScreensRun, TheBacklogFromTheGameMenuShowsTheMessagesReadSoFar) {
  std::string input = At(kSecondClick, "click left") + At(kBacklogClick, "click right");
  const int32_t log_entry = Downs(&input, kBacklogMenuUp, 2);
  input += At(log_entry, "key Z");
  Run(kBacklogShown + 1, {kBacklogShown}, input);
  EXPECT_EQ(Mismatches(Shown(kBacklogShown), Load(kData + "e2e_backlog.png"), 8), 0) << dir_;
}

// With the middle button at its default (window off), a middle click on
// the first message hides the message window and a left click shows it
// again; the C key (the pad's third button) does both.
TEST_F(MenuScreensRun, AMiddleClickAndTheCKeyHideAndShowTheMessageWindow) {
  constexpr int32_t kHide = kRightClick;  // the first message is typed out
  constexpr int32_t kSettle = 40;         // frames the window takes to go or come
  struct Toggle {
    const char* hide;
    const char* show;
  };
  const Toggle toggles[] = {{"click middle", "click left"}, {"key C", "key C"}};
  std::string input;
  std::vector<int32_t> captures = {kHide - 1};
  int32_t f = kHide;
  for (const Toggle& t : toggles) {
    input += At(f, t.hide) + At(f + kSettle + 5, t.show);
    captures.push_back(f + kSettle);
    captures.push_back(f + 2 * kSettle + 5);
    f += 2 * kSettle + 10;
  }
  Run(f, captures, input);
  const Image shown = Window(Shown(kHide - 1));
  for (size_t i = 0; i < std::size(toggles); ++i) {
    SCOPED_TRACE(toggles[i].hide);
    const Image hidden = Window(Shown(captures[1 + 2 * i]));
    const Image again = Window(Shown(captures[2 + 2 * i]));
    EXPECT_GT(Mismatches(hidden, shown, 8, &kMarker), kWindowBox.w * kWindowBox.h / 4)
        << "the window is gone " << dir_;
    EXPECT_EQ(Mismatches(again, shown, 8, &kMarker), 0) << "and back with its message " << dir_;
  }
}

}  // namespace
