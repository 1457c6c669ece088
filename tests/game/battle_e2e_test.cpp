// The sample battle end to end, played by tvo-headless on the folder
// tvo-sample makes, started at its label 13 (the room's message, then the
// fight) through a title script in the "Update" archive, which the game
// reads before the script archive: the checkpoint save is written in the
// frame the fight starts, scripted pad input knocks the AI enemy out (no
// input lets the enemy win), the script shows the matching message, and the
// same input gives the same battle hash in every frame and the same
// pictures at checkpoints. A real window under Xvfb shows the fight as the
// headless run draws it.
#include <gtest/gtest.h>
#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "host/files.h"
#include "lib/png_file.h"
#include "support/test_support.h"

namespace {

using tvo_test::Box;
using tvo_test::Crop;
using tvo_test::Image;
using tvo_test::Load;
using tvo_test::Mismatches;
using tvo_test::ReadText;

// The message window of the scene and of the fight's outcome.
constexpr Box kWindowBox = {40, 340, 560, 120};
// The sky left of the mecha, clear of the pointer (at the screen's centre
// in the real window, at its corner in the headless run) and of the
// horizon, which the footsteps' and the hits' shakes move.
constexpr Box kSkyBox = {0, 40, 280, 150};

// Clicks through the room's message (on the screen by frame 58); the fight
// starts some frames later.
std::string RoomClicks() {
  return "30 mouse 320 240\n60 click left\n90 click left\n120 click left\n";
}
// The player walks right up to the enemy and strikes every 12 frames until
// frame `until`.
std::string WinningInput(int32_t until = 262) {
  std::string s = RoomClicks() + "150 keydown 0x4D\n158 keyup 0x4D\n";
  for (int32_t f = 165; f < until; f += 12) s += std::to_string(f) + " key Z\n";
  return s;
}

struct HashLine {
  int32_t frame;
  std::string hash;
  bool operator==(const HashLine&) const = default;
};

std::vector<HashLine> ReadHashes(const std::string& path) {
  std::vector<HashLine> out;
  std::ifstream in(path);
  HashLine line;
  while (in >> line.frame >> line.hash) out.push_back(line);
  return out;
}

// Pixels close to the colour (8-bit channels, within 24 each).
int32_t CountColour(const Image& image, Box box, int r, int g, int b) {
  int32_t n = 0;
  for (int32_t y = box.y; y < box.y + box.h && y < image.h; ++y) {
    for (int32_t x = box.x; x < box.x + box.w && x < image.w; ++x) {
      const uint8_t* p = image.At(x, y);
      n += std::abs(p[0] - r) <= 24 && std::abs(p[1] - g) <= 24 && std::abs(p[2] - b) <= 24;
    }
  }
  return n;
}
// The two mecha's body colours.
int32_t PlayerPixels(const Image& image) {
  return CountColour(image, {0, 0, 640, 480}, 0x30, 0x60, 0xc0);
}
int32_t EnemyPixels(const Image& image) {
  return CountColour(image, {0, 0, 640, 480}, 0xb0, 0x30, 0x30);
}

class SampleBattle : public tvo_test::SampleRunTest {
 protected:
  // The title script, started at `label` instead of its opening.
  void StartAt(int32_t label) { ASSERT_EQ(tvo_test::BootAtLabel(game_, dir_, label), 0); }

  // A run from a folder without saves, its battle hashes in NAME.hash and
  // each captured frame F in NAME-F.png.
  void Play(const std::string& name, int32_t frames, const std::string& input,
            const std::vector<int32_t>& captures = {}) {
    ASSERT_TRUE(Plays(BattleRun(name, frames, input, captures)));
  }
  std::vector<HashLine> Hashes(const std::string& name) const {
    return ReadHashes(dir_ + "/" + name + ".hash");
  }
  bool CheckpointSaved() const { return host::FileExists(game_ + "/Save/Save999.dat"); }
};

TEST_F(SampleBattle, TheSameInputGivesTheSameFightInEveryFrame) {
  StartAt(13);
  const std::vector<int32_t> checkpoints = {100, 180, 240, 262, 290};
  Play("first", 320, WinningInput(), checkpoints);
  Play("second", 320, WinningInput(), checkpoints);
  const std::vector<HashLine> first = Hashes("first");
  ASSERT_GT(first.size(), 100u);
  for (size_t i = 1; i < first.size(); ++i) {
    ASSERT_EQ(first[i].frame, first[i - 1].frame + 1) << "one line for each battle frame";
  }
  EXPECT_EQ(first, Hashes("second"));
  for (int32_t f : checkpoints) {
    SCOPED_TRACE(f);
    const Image a = Shown("first", f), b = Shown("second", f);
    ASSERT_FALSE(a.rgba.empty());
    EXPECT_EQ(Mismatches(a, b, 0), 0);
  }
  // Other input gives another fight from the first frame it differs in.
  Play("idle", 320, RoomClicks());
  const std::vector<HashLine> idle = Hashes("idle");
  ASSERT_FALSE(idle.empty());
  EXPECT_EQ(idle.front(), first.front());
  EXPECT_NE(idle, first);
}

TEST_F(SampleBattle, TheCheckpointIsSavedAsTheFightStartsAndTheOutcomeShowsItsMessage) {
  StartAt(13);
  // Striking until the enemy is down: the fight's first and last frames are
  // the first and last lines of the hashes.
  Play("strikes", 1500, WinningInput(1500));
  const std::vector<HashLine> strikes = Hashes("strikes");
  ASSERT_FALSE(strikes.empty());
  const int32_t start = strikes.front().frame, end = strikes.back().frame;
  EXPECT_LT(end, 1400) << "the enemy is knocked out";
  EXPECT_TRUE(CheckpointSaved());
  // Command 135 runs in the frame before the first battle frame: stopped
  // before it, the run leaves no checkpoint; stopped after it, it does.
  Play("before", start - 1, RoomClicks());
  EXPECT_FALSE(CheckpointSaved()) << "\"Save\\Save999.dat\" is not written earlier";
  EXPECT_TRUE(Hashes("before").empty());
  Play("started", start, RoomClicks());
  EXPECT_TRUE(CheckpointSaved()) << "\"Save\\Save999.dat\" is written before the fight";
  EXPECT_TRUE(Hashes("started").empty());

  // The same fight with the strikes ending with it, so that none of them
  // ends the message after it.
  const int32_t fighting = (start + end) / 2, won = end + 40;
  // A hit flashes both bodies for a few frames, so the fight is looked at
  // in three frames and each body must show in one of them.
  const std::vector<int32_t> looks = {fighting - 6, fighting, fighting + 6};
  Play("win", won + 1, WinningInput(end + 1), {58, looks[0], looks[1], looks[2], won});
  EXPECT_EQ(Hashes("win"), strikes);
  int32_t player = 0, enemy = 0;
  for (int32_t f : looks) {
    const Image fight = Shown("win", f);
    player = std::max(player, PlayerPixels(fight));
    enemy = std::max(enemy, EnemyPixels(fight));
  }
  EXPECT_GT(player, 200);
  EXPECT_GT(enemy, 200);

  // Without input the enemy wins, and the message is the other one.
  Play("idle", 3000, RoomClicks());
  const std::vector<HashLine> idle = Hashes("idle");
  ASSERT_FALSE(idle.empty());
  EXPECT_EQ(idle.front().frame, start);
  EXPECT_LT(idle.back().frame, 2900) << "the player is knocked out";
  const int32_t lost = idle.back().frame + 40;
  Play("lose", lost + 1, RoomClicks(), {lost});
  const Image won_message = Crop(Shown("win", won), kWindowBox);
  const Image lost_message = Crop(Shown("lose", lost), kWindowBox);
  const Image room_message = Crop(Shown("win", 58), kWindowBox);
  ASSERT_FALSE(won_message.rgba.empty());
  ASSERT_FALSE(lost_message.rgba.empty());
  EXPECT_GT(Mismatches(won_message, lost_message, 8), 50);
  EXPECT_GT(Mismatches(won_message, room_message, 8), 50);
  EXPECT_GT(Mismatches(lost_message, room_message, 8), 50);
}

TEST_F(SampleBattle, ARealWindowShowsTheFightAsTheHeadlessRunDrawsIt) {
  ASSERT_TRUE(tvo_test::Installed("Xvfb") && tvo_test::Installed("import"))
      << "the test needs Xvfb and ImageMagick's import (scripts/deps.sh installs them)";
  // Straight into the fight: no message waits for a click.
  StartAt(14);
  Play("headless", 60, "", {50});
  const Image headless = Shown("headless", 50);
  ASSERT_FALSE(headless.rgba.empty());
  ASSERT_GT(PlayerPixels(headless), 200);

  tvo_test::VirtualDisplay display;
  ASSERT_TRUE(display.Start()) << "Xvfb did not start";
  const std::string config = dir_ + "/config";
  std::filesystem::create_directories(config);
  std::filesystem::remove_all(game_ + "/Save");
  const pid_t game = tvo_test::StartGameProcess(game_, config, dir_ + "/tvo.err", display.Name());
  ASSERT_GT(game, 0);
  // The game runs in real time: look until the field with both mecha is up.
  const std::string shot = dir_ + "/screen.png";
  int32_t sky = -1, player = 0, enemy = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (waitpid(game, nullptr, WNOHANG) == game) break;
    Image window;
    if (!display.Screenshot(shot, &window) || window.w != 640 || window.h != 480) continue;
    sky = Mismatches(Crop(window, kSkyBox), Crop(headless, kSkyBox), 8);
    player = PlayerPixels(window);
    enemy = EnemyPixels(window);
    if (sky == 0 && player > 200 && enemy > 200) break;
  }
  kill(game, SIGTERM);
  int status = 0;
  waitpid(game, &status, 0);
  EXPECT_EQ(sky, 0) << "pixels of the sky and horizon that differ from the headless frame; "
                    << ReadText(dir_ + "/tvo.err");
  EXPECT_GT(player, 200);
  EXPECT_GT(enemy, 200);
}

}  // namespace
