// The demo logo of script command 1: the script waits exactly 40 frames;
// the flash opens over 8 frames from a line, then plays its sound once and
// fades from 512 by 16; without its sound or picture it runs the same.
#include "screens/effects/demo_logo.h"

#include <gtest/gtest.h>

#include <vector>

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_slots.h"
#include "host/headless/audio_control.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::Cmd;

class DemoLogoTest : public tvo_test::ScreenTest {
 protected:
  // The cell is in animation 1; animation 0 is there only to be passed.
  void AddDemoAni() { AddAni("Demo.ani", {{{8, 8}}, {{100, 40, 50, 20}}}); }
  void Start() { Run(Cmd(1, {}) + Cmd(97, {"100", "1"})); }
};

TEST_F(DemoLogoTest, TheScriptWaitsFortyFramesWhileThePictureOpensAndFlashes) {
  AddDemoAni();
  AddWav("Title03.wav", 500);
  Start();
  ASSERT_EQ(WaitKind, WAIT_DEMO_LOGO);
  ASSERT_NE(gCurrentScreens.demo_logo, nullptr);
  // The frame of the command is the first of the 40.
  Step();
  auto pictures = Objects<DemoLogoPicture>();
  ASSERT_EQ(pictures.size(), 1u);
  DemoLogoPicture* picture = pictures[0];
  std::vector<int32_t> path = {picture->counter};
  for (int32_t frame = 3; frame <= 40; ++frame) {
    Step();
    path.push_back(picture->counter);
    if (frame == 8) {
      EXPECT_EQ(picture->state, DemoLogoPicture::STATE_FLASH);
      EXPECT_EQ(host::headless::LiveVoices().size(), 1u) << "the sound starts with the flash";
    }
    ASSERT_EQ(WaitKind, WAIT_DEMO_LOGO) << frame;
  }
  EXPECT_EQ(std::vector<int32_t>(path.begin(), path.begin() + 8),
            (std::vector<int32_t>{6, 5, 4, 3, 2, 1, 512, 496}));
  EXPECT_EQ(path[path.size() - 2], 16);
  EXPECT_EQ(path.back(), 0) << "the flash ends in the 40th frame";
  Step();
  EXPECT_EQ(gCurrentScreens.demo_logo, nullptr);
  Step();
  EXPECT_EQ(Var(100), 1) << "the script went on after the 40th frame";
  EXPECT_TRUE(Objects<DemoLogoPicture>().empty()) << "the flash ended with the driver";
}

TEST_F(DemoLogoTest, WithoutItsSoundAndPictureTheLogoStillRunsFortyFrames) {
  Start();
  ASSERT_EQ(WaitKind, WAIT_DEMO_LOGO);
  EXPECT_EQ(FramesWhile(WAIT_DEMO_LOGO, 100), 41);
  EXPECT_EQ(Var(100), 1);
}

}  // namespace
