// The script commands of the screens through the adventure's executor, with
// this layer's screens in the adventure's table: screens that cannot be made
// are not waited for, and the screen capture.
#include "screens/screen_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "adventure/base/wait_state.h"
#include "adventure/records/game_context.h"
#include "adventure/script/script_executor.h"
#include "adventure/script_fixture.h"
#include "host/files.h"
#include "platform/raster/display.h"

namespace {

using tvo_test::Cmd;

class ScreenCommandsTest : public tvo_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    InstallAdventureScreens();
  }
};

// Stands for the screens' placeholders; each screen's module replaces its
// command here with a test of the screen it opens.
TEST_F(ScreenCommandsTest, PlaceholderScreensAreNotWaitedFor) {
  // Each command asks for a screen; none can be made yet, so the script
  // goes on in the same frame instead of resting on a screen that will
  // never come or go.
  const std::string body = Cmd(0, {}) + Cmd(97, {"100", "1"});
  Run(body);
  EXPECT_EQ(Var(100), 1);
  EXPECT_EQ(WaitKind, WAIT_IDLE);
}

TEST_F(ScreenCommandsTest, ScreenCaptureWritesNumberedPicturesOfTheBackBuffer) {
  int32_t fullscreen = 0;
  ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
  // The scene in fill mode is the fill colour: 565 red and a little blue.
  gGameContext->fill_mode = 1;
  gGameContext->fill_colour = 0xF801;
  Run(Cmd(38, {"999"}) + Cmd(38, {"999"}));
  std::vector<int32_t> numbers;
  for (const std::string& name : host::ListDirectory("")) {
    int32_t n = -1;
    if (std::sscanf(name.c_str(), "Thum_%03d.bmp", &n) == 1) numbers.push_back(n);
  }
  ASSERT_EQ(numbers.size(), 2u);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers[1], numbers[0] + 1);
  char name[32];
  std::snprintf(name, sizeof name, "Thum_%03d.bmp", numbers[0]);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(host::ReadWholeFile(name, &bytes));
  // A 24-bit picture of the whole screen, each channel widened to 8 bits.
  ASSERT_EQ(bytes.size(), 54u + 640u * 3u * 480u);
  EXPECT_EQ(bytes[28], 24);
  for (size_t at : {size_t{54}, bytes.size() - 3}) {
    EXPECT_EQ(bytes[at], 0x08);      // blue
    EXPECT_EQ(bytes[at + 1], 0x00);  // green
    EXPECT_EQ(bytes[at + 2], 0xF8);  // red
  }
  ReleaseDisplay();
}

TEST_F(ScreenCommandsTest, ScreenCaptureGoesPastPicturesOfEarlierRuns) {
  int32_t fullscreen = 0;
  ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
  auto captures = [] {
    std::vector<int32_t> numbers;
    for (const std::string& name : host::ListDirectory("")) {
      int32_t n = -1;
      if (std::sscanf(name.c_str(), "Thum_%03d.bmp", &n) == 1) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  };
  Run(Cmd(38, {"999"}));
  ASSERT_EQ(captures().size(), 1u);
  const int32_t first = captures()[0];
  // Pictures of an earlier run under the next two numbers.
  const std::vector<uint8_t> kept = {'k', 'e', 'p', 't'};
  char name[32];
  for (int32_t n : {first + 1, first + 2}) {
    std::snprintf(name, sizeof name, "Thum_%03d.bmp", n);
    ASSERT_TRUE(host::WriteFileAtomic(name, kept.data(), kept.size()));
  }
  Run(Cmd(38, {"999"}));
  EXPECT_EQ(captures(), (std::vector<int32_t>{first, first + 1, first + 2, first + 3}));
  for (int32_t n : {first + 1, first + 2}) {
    std::snprintf(name, sizeof name, "Thum_%03d.bmp", n);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(host::ReadWholeFile(name, &bytes));
    EXPECT_EQ(bytes, kept) << name;
  }
  std::snprintf(name, sizeof name, "Thum_%03d.bmp", first + 3);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(host::ReadWholeFile(name, &bytes));
  EXPECT_EQ(bytes.size(), 54u + 640u * 3u * 480u);
  ReleaseDisplay();
}

}  // namespace
