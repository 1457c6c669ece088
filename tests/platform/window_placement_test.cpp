// Start-up display choice and window placement from the stored settings.
#include <gtest/gtest.h>

#include "host/headless/headless.h"
#include "host/window.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/registry.h"
#include "support/test_support.h"

namespace {

// Stores start-up settings, creates the main window on the headless host and compares the
// resulting mode and position with FullscreenFlag and the host's own window state. Settings must
// be written before CreateMainWindow, because the tests expect it to act on them. The tests that
// loop over rows rebuild the whole fixture for each row, so nothing stored by one row reaches the
// next. The later tests go on from a created window and switch its mode by key message or by
// direct call.
class Placement : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::headless::SetScreenMetrics({1024, 768, 3, 19, 16});
  }
  void TearDown() override {
    ReleaseDisplay();
    HostTest::TearDown();
  }
};

TEST_F(Placement, StartModeFollowsWndModeAndTheNonconvertKey) {
  struct Case {
    bool stored;
    uint32_t wnd_mode;
    bool nonconvert_held;
    int32_t fullscreen;
  };
  const Case cases[] = {
      {false, 0, false, 1},  // no value: full screen
      {true, 0, false, 1},
      {true, 1, false, 0},
      {true, 1, true, 1},  // the held key forces full screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " " << c.wnd_mode << " " << c.nonconvert_held);
    // The framework has already run SetUp once, so each row tears down first; the framework's
    // final TearDown then pairs with the last row's SetUp.
    TearDown();
    SetUp();
    if (c.stored) RegWriteDword("Data", "WndMode", c.wnd_mode);
    host::headless::SetKeyHeld(host::VK_CODE_NONCONVERT, c.nonconvert_held);
    ASSERT_EQ(CreateMainWindow(), 1);
    EXPECT_EQ(FullscreenFlag, c.fullscreen);
    EXPECT_EQ(host::headless::GetWindowState().fullscreen, c.fullscreen == 1);
    EXPECT_EQ(AppActive, 1);
  }
}

TEST_F(Placement, WindowedPositionComesFromWndRectPulledOntoTheScreen) {
  struct Case {
    bool stored;
    int32_t left, top;
    int32_t x, y;
  };
  // The outer window is 646 x 505, so the furthest position that fits on the 1024 x 768 screen is
  // 1024 - 646 = 378 and 768 - 505 = 263.
  const Case cases[] = {
      {false, 0, 0, 0, 0},        {true, 100, 50, 100, 50},
      {true, -10, -20, 0, 0},      // negative: the screen edge
      {true, 900, 700, 378, 263},  // past the right and bottom: pulled back
      {true, 378, 263, 378, 263},  // exactly fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
    TearDown();
    SetUp();
    RegWriteDword("Data", "WndMode", 1);
    if (c.stored) {
      int32_t r[4] = {c.left, c.top, c.left + 646, c.top + 505};
      RegWriteValue("Data", "WndRect", REG_TYPE_BINARY, r, sizeof r);
    }
    ASSERT_EQ(CreateMainWindow(), 1);
    auto w = host::headless::GetWindowState();
    EXPECT_EQ(w.rect.left, c.x);
    EXPECT_EQ(w.rect.top, c.y);
    EXPECT_EQ(w.client_width, 640);
    EXPECT_EQ(w.client_height, 480);
  }
}

TEST_F(Placement, F4SwitchesBetweenWindowAndFullScreen) {
  RegWriteDword("Data", "WndMode", 1);
  ASSERT_EQ(CreateMainWindow(), 1);
  ASSERT_EQ(FullscreenFlag, 0);
  host::WindowPlace(40, 30, 640, 480);
  MainWndProc(MSG_KEYDOWN, host::VK_CODE_F4, 0);
  EXPECT_EQ(FullscreenFlag, 1);
  EXPECT_TRUE(host::headless::GetWindowState().fullscreen);
  int32_t r[4] = {};
  ASSERT_EQ(RegReadValue("Data", "WndRect", r, sizeof r), 1);  // saved on leaving the window
  EXPECT_EQ(r[0], 40);
  // The way back uses the saved rectangle, so the window returns to x = 40.
  MainWndProc(MSG_KEYDOWN, host::VK_CODE_F4, 0);
  EXPECT_EQ(FullscreenFlag, 0);
  EXPECT_EQ(host::headless::GetWindowState().rect.left, 40);
  EXPECT_TRUE(host::headless::MessageBoxes().empty());
}

TEST_F(Placement, TheOptionsToggleKeepsTheOldModeWhenTheNewOneIsRefused) {
  // A deeper desktop than the game's refuses a window.
  host::headless::SetScreenMetrics({1024, 768, 3, 19, 32});
  ASSERT_EQ(CreateMainWindow(), 1);
  ASSERT_EQ(FullscreenFlag, 1);
  // A refused switch returns 0 and must leave the running full-screen display untouched, with its
  // window and surfaces alive and no message box.
  EXPECT_EQ(SwitchDisplayMode(0), 0);
  EXPECT_EQ(FullscreenFlag, 1);
  EXPECT_TRUE(host::headless::GetWindowState().fullscreen);
  EXPECT_TRUE(host::WindowExists()) << "the game goes on";
  EXPECT_TRUE(DisplayHasSurfaces());
  EXPECT_TRUE(host::headless::MessageBoxes().empty());
  EXPECT_EQ(SwitchDisplayMode(1), 1);
  EXPECT_EQ(FullscreenFlag, 1);
}

}  // namespace
