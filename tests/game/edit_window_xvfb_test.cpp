// The editors in a real window under Xvfb: in the sample's fight, debug mode
// typed in and F9 open the mecha list in the editor window beside the game
// window; its first model's technique button opens the technique editor.
// The screen is kept as a picture ("editor.png" in the test's folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/headless_run.h"
#include "lib/png_file.h"
#include "support/test_support.h"

namespace {

using tvo_test::Box;
using tvo_test::Crop;
using tvo_test::Image;
using tvo_test::Quote;
using tvo_test::ReadText;
using tvo_test::Shell;

// The game window at the screen's corner and the editor window (1,000 x
// 760) beside it, 8 pixels to the right, as the editor places itself.
constexpr int32_t kEditorX = 640 + 8;
// Where the editor window's technique windows open, empty before.
constexpr Box kTechniqueArea = {kEditorX + 700, 0, 300, 300};
constexpr Box kGameArea = {0, 0, 640, 480};
// The editor window's left part, where the mecha list is drawn.
constexpr Box kListArea = {kEditorX, 0, 600, 760};
// The mecha list: its first row and its technique button ("技"), in the
// editor window.
constexpr int32_t kFirstRow[2] = {67, 343};
constexpr int32_t kTechniqueButton[2] = {18, 730};

// How many distinct colours a part of the screen shows.
size_t Colours(const Image& image) {
  std::vector<uint32_t> seen;
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const uint32_t c = image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16;
    if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    if (seen.size() > 64) break;
  }
  return seen.size();
}

class EditWindowXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tvo_test::MakeTempDir("edit-window");
    game_ = dir_ + "/game";
    ASSERT_EQ(tvo_test::MakeSampleGame(game_), 0);
    ASSERT_EQ(tvo_test::BootAtLabel(game_, dir_, 14), 0);
  }
  // xdotool on the virtual display; its output.
  std::string X(const std::string& args) {
    const std::string out = dir_ + "/xdotool.out";
    Shell("DISPLAY=" + display_.Name() + " xdotool " + args + " >" + Quote(out) + " 2>/dev/null");
    return ReadText(out);
  }
  // The first window id of an xdotool search, 0 when none.
  std::string FirstWindow(const std::string& search) {
    std::istringstream lines(X("search " + search));
    std::string id;
    std::getline(lines, id);
    return id;
  }
  bool Shot(const std::string& path, Image* image) { return display_.Screenshot(path, image); }
  // Waits (at most `seconds`) until `ready` holds.
  template <typename F>
  static bool WaitFor(int32_t seconds, F ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  std::string dir_, game_;
  tvo_test::VirtualDisplay display_;
};

TEST_F(EditWindowXvfb, TheTechniqueEditorOpensInTheEditorWindowBesideTheGame) {
  ASSERT_TRUE(tvo_test::Installed("Xvfb") && tvo_test::Installed("import") &&
              tvo_test::Installed("xdotool"))
      << "the test needs Xvfb, ImageMagick's import and xdotool (scripts/deps.sh installs them)";
  ASSERT_TRUE(display_.Start("1648x800x24")) << "Xvfb did not start";
  const std::string config = dir_ + "/config";
  std::filesystem::create_directories(config);
  // Windowed, as after a windowed last exit: a full-screen game would cover
  // the place of the editor window.
  std::ofstream(config + "/settings.txt") << "Software\\VORN\\ZI_V01\\Data\tWndMode\t4\t01000000\n";
  const std::string err = dir_ + "/tvo.err";
  const pid_t game = tvo_test::StartGameProcess(game_, config, err, display_.Name());
  ASSERT_GT(game, 0);
  const std::string pid = std::to_string(game);
  std::string window, editor;
  Image before, after;
  [&] {
    // The fight is up once its mecha have their techniques.
    ASSERT_TRUE(WaitFor(40, [&] { return ReadText(err).find("DATA LOAD") != std::string::npos; }))
        << ReadText(err);
    window = FirstWindow("--pid " + pid);
    ASSERT_FALSE(window.empty());
    // No window manager runs: the game window is put at the corner, where
    // the pointer gives it the keyboard.
    X("windowmove --sync " + window + " 0 0");
    X("mousemove 320 240");
    X("windowfocus --sync " + window);
    X("type --delay 40 velquorbint");
    ASSERT_TRUE(WaitFor(10, [&] {
      X("keydown F9");
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      X("keyup F9");
      editor = FirstWindow("--name '^Editor$'");
      return !editor.empty();
    })) << "F9 opened no editor window";
    X("windowmove --sync " + editor + " " + std::to_string(kEditorX) + " 0");
    // The list is drawn once the editor's own frames have run.
    ASSERT_TRUE(WaitFor(
        20,
        [&] { return Shot(dir_ + "/list.png", &before) && Colours(Crop(before, kListArea)) > 8; }))
        << "the mecha list was not drawn; see " << dir_ << "/list.png";
    // A loaded machine may drop a click that comes before the editor's next
    // frame: the row and the button are clicked again until the window opens.
    ASSERT_TRUE(WaitFor(30,
                        [&] {
                          X("mousemove " + std::to_string(kEditorX + kFirstRow[0]) + " " +
                            std::to_string(kFirstRow[1]) + " click 1");
                          std::this_thread::sleep_for(std::chrono::milliseconds(400));
                          X("mousemove " + std::to_string(kEditorX + kTechniqueButton[0]) + " " +
                            std::to_string(kTechniqueButton[1]) + " click 1");
                          return WaitFor(3, [&] {
                            return Shot(dir_ + "/editor.png", &after) &&
                                   Colours(Crop(after, kTechniqueArea)) >
                                       Colours(Crop(before, kTechniqueArea));
                          });
                        }))
        << "the technique editor did not open; see " << dir_ << "/editor.png";
  }();
  kill(game, SIGTERM);
  int status = 0;
  waitpid(game, &status, 0);
  ASSERT_FALSE(editor.empty());
  ASSERT_FALSE(after.rgba.empty());
  EXPECT_EQ(Colours(Crop(before, kTechniqueArea)), 1u) << "the area was not empty before";
  EXPECT_GT(Colours(Crop(after, kTechniqueArea)), 8u);
  // The game window still shows the fight beside it.
  EXPECT_GT(Colours(Crop(after, kGameArea)), 8u);
  std::cout << "screen with the technique editor: " << dir_ << "/editor.png\n";
}

}  // namespace
