// The first start of the game (no window settings yet: full screen) on a
// wide screen under Xvfb with no window manager: nobody resizes the window
// for it, and still the whole 640 x 480 picture fills the screen's height,
// scaled by 1.5 and centred between two black bars. The screen is kept as
// a picture ("fullscreen.png" in the test's folder).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "lib/png_file.h"
#include "support/test_support.h"

namespace {

using tvo_test::Box;
using tvo_test::Crop;
using tvo_test::Image;
using tvo_test::ReadText;

// 1280 x 720: the picture 960 x 720 from x = 160.
constexpr Box kLeftBar = {0, 0, 160, 720};
constexpr Box kRightBar = {1120, 0, 160, 720};
// The title's logo plate (in the picture about 130-510 x 352-415) and its
// menu's first entry (20-170 x 20-40), as the scaled picture shows them.
constexpr Box kLogo = {160 + 195, 528, 570, 94};
constexpr Box kFirstEntry = {160 + 30, 30, 225, 30};

// Pixels that are not black.
int32_t Lit(const Image& image) {
  int32_t n = 0;
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    if (image.rgba[i] > 16 || image.rgba[i + 1] > 16 || image.rgba[i + 2] > 16) ++n;
  }
  return n;
}

class FullScreenXvfb : public tvo_test::SampleRunTest {};

TEST_F(FullScreenXvfb, TheFirstStartShowsTheWholeTitleLetterboxedWithoutAWindowManager) {
  ASSERT_TRUE(tvo_test::Installed("Xvfb") && tvo_test::Installed("import"))
      << "the test needs Xvfb and ImageMagick's import (scripts/deps.sh installs them)";
  const std::string config = dir_ + "/config";
  std::filesystem::create_directories(config);
  tvo_test::VirtualDisplay display;
  ASSERT_TRUE(display.Start("1280x720x24")) << "Xvfb did not start";
  const pid_t pid = tvo_test::StartGameProcess(game_, config, dir_ + "/tvo.err", display.Name());
  ASSERT_GT(pid, 0);
  const std::string shot = dir_ + "/fullscreen.png";
  Image screen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (waitpid(pid, nullptr, WNOHANG) == pid) break;
    if (!display.Screenshot(shot, &screen)) continue;
    // The title is up once its logo and menu are drawn.
    if (Lit(Crop(screen, kLogo)) > 2000 && Lit(Crop(screen, kFirstEntry)) > 1000) break;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  ASSERT_EQ(screen.w, 1280);
  ASSERT_EQ(screen.h, 720);
  EXPECT_GT(Lit(Crop(screen, kLogo)), 2000)
      << "no logo where the scaled title has it; see " << shot << "\n"
      << ReadText(dir_ + "/tvo.err");
  EXPECT_GT(Lit(Crop(screen, kFirstEntry)), 1000) << shot;
  EXPECT_EQ(Lit(Crop(screen, kLeftBar)), 0) << shot;
  EXPECT_EQ(Lit(Crop(screen, kRightBar)), 0) << shot;
  std::cout << "full screen title: " << shot << "\n";
}

}  // namespace
