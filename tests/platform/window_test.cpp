// The window procedure: the typed debug sequence, F4, the window settings.
#include <gtest/gtest.h>

#include <string>

#include "host/headless/headless.h"
#include "host/window.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/registry.h"
#include "support/test_support.h"

namespace {

// Sends messages straight to MainWndProc and checks what they leave in the globals, the stored
// settings and the host window. The tests create a bare host window with WindowCreate, so they set
// FullscreenFlag and, where the switch needs it, FirstDisplaySetup and DesktopBpp by hand before
// sending a message. Closing is checked through the "WndMode" and "WndRect" values it writes, and
// a switch by F4 through whether "WndRect" appears.
class WindowProc : public tvo_test::HostTest {
 protected:
  void Type(const std::string& text) {
    // The unsigned char keeps bytes above 0x7F from turning into negative message parameters.
    for (unsigned char c : text) MainWndProc(MSG_CHAR, c, 0);
  }
  void WriteRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int32_t r[4] = {left, top, right, bottom};
    RegWriteValue("Data", "WndRect", REG_TYPE_BINARY, r, sizeof r);
  }
};

TEST_F(WindowProc, TypedSequenceSwitchesDebugModeOn) {
  struct Case {
    const char* typed;
    int32_t debug_after;
    size_t buffer_after;
  };
  // In "vvelquorbint" the second 'v' fails against 'e' and empties the buffer without being tried
  // as a new start; the remaining letters hold no 'v', so it ends at 0.
  const Case cases[] = {
      {"xvelquorbint", 1, 11},            // a wrong letter empties the buffer first
      {"velquorbinxvelquorbint", 1, 11},  // broken at its last letter, then whole
      {"velquorbinta", 1, 0},             // a character after a full match empties it
      {"vvelquorbint", 0, 0},             // the naive reset drops the second 'v'
      {"velquorbin", 0, 10},
      {"VELQUORBINT", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DebugModeFlag = 0;
    // Both globals outlive a row, so a match or a half-typed sequence would carry over without
    // this reset.
    TypedKeys.clear();
    Type(c.typed);
    EXPECT_EQ(DebugModeFlag, c.debug_after);
    EXPECT_EQ(TypedKeys.size(), c.buffer_after);
  }
}

TEST_F(WindowProc, DebugSequenceComesFromTheSettingWhenSet) {
  RegWriteValue("Data", "DebugKeys", REG_TYPE_SZ, "opensesame", 0);
  Type("velquorbint");
  EXPECT_EQ(DebugModeFlag, 0);
  // The failed text leaves nothing behind: its 'o' matches the first letter of "opensesame", but
  // the 'r' after it empties the buffer again.
  Type("opensesame");
  EXPECT_EQ(DebugModeFlag, 1);
}

TEST_F(WindowProc, DestroyWritesWindowModeAndRectangle) {
  ASSERT_TRUE(host::WindowCreate("t", 640, 480));
  FullscreenFlag = 0;
  host::WindowPlace(100, 50, 640, 480);
  MainWndProc(MSG_CLOSE, 0, 0);
  EXPECT_FALSE(host::WindowExists());
  EXPECT_EQ(RegReadDword("Data", "WndMode"), 1u);
  int32_t r[4] = {};
  ASSERT_EQ(RegReadValue("Data", "WndRect", r, sizeof r), 1);
  EXPECT_EQ(r[0], 100);
  EXPECT_EQ(r[1], 50);
  int32_t code = -1;
  EXPECT_FALSE(RunLoopTurn(&code));
}

TEST_F(WindowProc, DestroyInFullScreenKeepsTheOldRectangle) {
  ASSERT_TRUE(host::WindowCreate("t", 640, 480));
  // No placed window would give this tiny rectangle, so finding the 7 again proves that closing
  // did not write.
  WriteRect(7, 8, 9, 10);
  FullscreenFlag = 1;
  MainWndProc(MSG_CLOSE, 0, 0);
  EXPECT_EQ(RegReadDword("Data", "WndMode"), 0u);
  int32_t r[4] = {};
  ASSERT_EQ(RegReadValue("Data", "WndRect", r, sizeof r), 1);
  EXPECT_EQ(r[0], 7);
}

TEST_F(WindowProc, MinimisedWindowDoesNotOverwriteTheRectangle) {
  ASSERT_TRUE(host::WindowCreate("t", 640, 480));
  WriteRect(7, 8, 9, 10);
  FullscreenFlag = 0;
  host::headless::SetMinimized(true);
  MainWndProc(MSG_CLOSE, 0, 0);
  int32_t r[4] = {};
  ASSERT_EQ(RegReadValue("Data", "WndRect", r, sizeof r), 1);
  EXPECT_EQ(r[0], 7);
}

TEST_F(WindowProc, HostQuitEventEndsTheLoopThroughTheClosePath) {
  ASSERT_TRUE(host::WindowCreate("t", 640, 480));
  FullscreenFlag = 0;
  host::headless::PushEvent(host::EVENT_QUIT, 0);
  int32_t code = -1;
  // The turn limit makes a loop that never ends fail the test instead of hanging it.
  int turns = 0;
  while (RunLoopTurn(&code) && turns < 10) ++turns;
  EXPECT_LT(turns, 10);
  EXPECT_EQ(code, 0);
  // The stored mode shows that the quit event went through the same saving as a close message.
  EXPECT_EQ(RegReadDword("Data", "WndMode"), 1u);
}

// F4 is attempted only when allowed: the switch first saves the window
// rectangle of a windowed display, so a refused F4 leaves "WndRect" unwritten.
TEST_F(WindowProc, F4IsRefusedWhileTheGameSaysTheDisplayMustStay) {
  ASSERT_TRUE(host::WindowCreate("t", 640, 480));
  FirstDisplaySetup = 0;
  FullscreenFlag = 0;
  // A lambda without captures can still reach a static variable, which lets the hook follow later
  // changes of the flag.
  static int32_t allowed;
  allowed = 0;
  AppHooks.display_switch_allowed = [] { return allowed; };
  MainWndProc(MSG_KEYDOWN, host::VK_CODE_F4, 0);
  allowed = 1;
  int32_t r[4];
  EXPECT_EQ(RegReadValue("Data", "WndRect", r, sizeof r), 0);
  MainWndProc(MSG_KEYDOWN, host::VK_CODE_F4, 0);
  EXPECT_EQ(RegReadValue("Data", "WndRect", r, sizeof r), 1);
}

TEST_F(WindowProc, F4InFullScreenNeedsTheDesktopDepth) {
  ASSERT_TRUE(host::WindowCreate("t", 640, 480));
  FirstDisplaySetup = 0;
  FullscreenFlag = 1;
  // In full screen no rectangle is saved, so the refusal shows in what stays the same: no message
  // box, the window alive and the mode unchanged.
  DesktopBpp = 32;
  MainWndProc(MSG_KEYDOWN, host::VK_CODE_F4, 0);
  EXPECT_TRUE(host::headless::MessageBoxes().empty());
  EXPECT_TRUE(host::WindowExists());
  EXPECT_EQ(FullscreenFlag, 1);
  // DesktopBpp is a global, so it is put back for whatever runs next.
  DesktopBpp = 16;
}

TEST_F(WindowProc, OtherKeysAreIgnored) {
  ASSERT_TRUE(host::WindowCreate("t", 640, 480));
  FirstDisplaySetup = 0;
  FullscreenFlag = 0;
  // The key code just below F4 must not start a switch, which would have saved the rectangle of
  // this windowed display.
  MainWndProc(MSG_KEYDOWN, 0x72, 0);  // F3
  int32_t r[4];
  EXPECT_EQ(RegReadValue("Data", "WndRect", r, sizeof r), 0);
}

}  // namespace
