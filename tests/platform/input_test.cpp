// Input devices as the game reads them: the key-code table, the mouse in
// picture coordinates, keyboard and joystick reads over the headless host.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>

#include "host/headless/input_control.h"
#include "host/input.h"
#include "platform/shell/input.h"
#include "support/test_support.h"

namespace {

namespace hl = host::headless;

// Walks the table once and proves it is one to one: the set catches a physical number listed
// twice, the map a code listed twice, and KeyCodeFromPhysical must agree with each entry.
TEST(KeyCodeTable, EveryPhysicalKeyHasItsOwnCode) {
  size_t count = 0;
  const host::KeyCodeEntry* table = host::KeyCodeTable(&count);
  // Stops here on a short table, since the loop below would pass without checking anything if the
  // count were 0.
  ASSERT_GT(count, 100u);
  std::map<int, int> physical_of_code;
  std::set<int> physicals;
  for (size_t i = 0; i < count; ++i) {
    const host::KeyCodeEntry& e = table[i];
    // 0 is the answer for a number with no key, so an entry with code 0 could not be told from no
    // key at all.
    EXPECT_NE(e.code, 0) << "physical " << e.physical;
    EXPECT_TRUE(physicals.insert(e.physical).second) << "physical " << e.physical << " twice";
    // On a repeated code emplace keeps the first entry, so the message can name the earlier key
    // from it->second next to the current one.
    auto [it, fresh] = physical_of_code.emplace(e.code, e.physical);
    EXPECT_TRUE(fresh) << "physical keys " << it->second << " and " << e.physical
                       << " both report code " << int{e.code};
    EXPECT_EQ(host::KeyCodeFromPhysical(e.physical), e.code);
  }
  // Numbers with no key behind them, or out of range, report nothing.
  for (int32_t physical : {-1, 0, 1, 3, 50, 511, 512, 100000}) {
    EXPECT_EQ(host::KeyCodeFromPhysical(physical), 0) << physical;
  }
}

// Pins single physical numbers to codes, which the walk above cannot do: two swapped entries would
// still be one to one. The second part goes the other way, from the codes in DefaultKeyMap back to
// the table.
TEST(KeyCodeTable, ReportsTheCodesTheGameUses) {
  struct Case {
    int32_t physical;
    int32_t code;
  };
  const Case cases[] = {
      {41, DIK_ESCAPE},
      {29, DIK_Z},
      {27, DIK_X},
      {6, DIK_C},
      {22, DIK_S},
      {7, DIK_D},
      {30, DIK_1},
      {31, DIK_2},
      {58, DIK_F1},
      {62, DIK_F5},
      {63, DIK_F6},
      {64, DIK_F7},
      {66, DIK_F9},
      {67, DIK_F10},
      {68, DIK_F11},
      {69, DIK_F12},
      {95, DIK_NUMPAD7},
      {96, DIK_NUMPAD8},
      {97, DIK_NUMPAD9},
      {86, DIK_SUBTRACT},
      {92, DIK_NUMPAD4},
      {93, DIK_NUMPAD5},
      {94, DIK_NUMPAD6},
      {87, DIK_ADD},
      {89, DIK_NUMPAD1},
      {90, DIK_NUMPAD2},
      {91, DIK_NUMPAD3},
      {98, DIK_NUMPAD0},
      {99, DIK_DECIMAL},
      {88, DIK_NUMPADENTER},
      {82, DIK_UP},
      {81, DIK_DOWN},
      {80, DIK_LEFT},
      {79, DIK_RIGHT},
      {40, DIK_RETURN},
      {44, DIK_SPACE},
      {224, DIK_LCONTROL},
      {228, DIK_RCONTROL},
      {225, DIK_LSHIFT},
      {229, DIK_RSHIFT},
      // The keys of a Japanese 106/109 keyboard.
      {136, DIK_KANA},
      {148, DIK_KANJI},
      {138, DIK_CONVERT},
      {139, DIK_NOCONVERT},
      {137, DIK_YEN},
      {135, DIK_ABNT_C1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::KeyCodeFromPhysical(c.physical), c.code) << "physical " << c.physical;
  }
  // Every key of the default key map can be pressed.
  std::set<int> reachable;
  size_t count = 0;
  const host::KeyCodeEntry* table = host::KeyCodeTable(&count);
  for (size_t i = 0; i < count; ++i) reachable.insert(table[i].code);
  for (uint16_t code : DefaultKeyMap) {
    // Map entries equal to kNoKey are exempt from the check.
    if (code == kNoKey) continue;
    EXPECT_TRUE(reachable.count(code)) << "code " << code;
  }
}

// The offset of the bars is taken off first, then the rest is scaled and rounded down. At 800x600,
// x 1 is 1 * 640 / 800 = 0.8 and gives 0, while x 2 is 1.6 and gives 1. Rounding down matters left
// of or above the picture: at 1920x1080, x 239 is -1 * 640 / 1440 = -0.44 and must give -1,
// because rounding toward zero would place a point on the bar in column 0.
TEST(MousePicture, MapsAScaledOrLetterboxedWindowOntoThePicture) {
  struct Case {
    int32_t window_w, window_h, wx, wy, px, py;
  };
  const Case cases[] = {
      {640, 480, 0, 0, 0, 0},
      {640, 480, 639, 479, 639, 479},
      {640, 480, -20, 500, -20, 500},  // windowed, outside the client area
      {1280, 960, 2, 3, 1, 1},
      {1280, 960, 1279, 959, 639, 479},
      {800, 600, 1, 0, 0, 0},
      {800, 600, 2, 0, 1, 0},
      {800, 600, 799, 599, 639, 479},
      // 16:9 screen: 1440 x 1080 picture with bars of 240 left and right.
      {1920, 1080, 240, 0, 0, 0},
      {1920, 1080, 239, 0, -1, 0},
      {1920, 1080, 960, 540, 320, 240},
      {1920, 1080, 1679, 1079, 639, 479},
      {1920, 1080, 1680, 0, 640, 0},
      // Tall window: 1000 x 750 picture with bars of 125 above and below.
      {1000, 1000, 0, 125, 0, 0},
      {1000, 1000, 999, 874, 639, 479},
      {1000, 1000, 500, 124, 320, -1},
  };
  for (const Case& c : cases) {
    int32_t px = 0, py = 0;
    host::WindowToPicture(c.wx, c.wy, c.window_w, c.window_h, &px, &py);
    EXPECT_EQ(px, c.px) << c.window_w << "x" << c.window_h << " at " << c.wx << "," << c.wy;
    EXPECT_EQ(py, c.py) << c.window_w << "x" << c.window_h << " at " << c.wx << "," << c.wy;
  }
}

// PictureToWindow has to choose a window pixel that rounds down to the same cell. At 800x600, cell
// 1 spans window x 1.25 to 2.5, so only pixel 2 will do; cutting 1.25 down to 1 would read back as
// cell 0. The sizes used all show the picture at 640x480 or larger, so each cell has a pixel of
// its own.
TEST(MousePicture, CursorPlacedOnAPictureCellReadsBackAsThatCell) {
  const int32_t sizes[][2] = {{640, 480}, {800, 600}, {1920, 1080}, {1366, 768}, {1000, 1000}};
  for (const auto& size : sizes) {
    for (int32_t p = 0; p < 640; ++p) {
      int32_t wx = 0, wy = 0, px = 0, py = 0;
      // p * 479 / 639 takes y from 0 to 479 while x goes from 0 to 639, so one loop covers both
      // axes to their last cell.
      host::PictureToWindow(p, p * 479 / 639, size[0], size[1], &wx, &wy);
      host::WindowToPicture(wx, wy, size[0], size[1], &px, &py);
      ASSERT_EQ(px, p) << size[0] << "x" << size[1];
      ASSERT_EQ(py, p * 479 / 639) << size[0] << "x" << size[1];
    }
  }
}

class InputDevices : public tvo_test::HostTest {
 protected:
  // The joystick count is set before InitInput so that both joysticks are there when it runs. A
  // test that needs other devices calls ReleaseInput, changes the host and calls InitInput again.
  void SetUp() override {
    HostTest::SetUp();
    hl::SetJoystickCount(2);
    ASSERT_EQ(InitInput(), 1);
  }
  // Undoes SetUp in reverse order. It also runs after a test whose last InitInput failed, so
  // ReleaseInput must accept that state.
  void TearDown() override {
    ReleaseInput();
    HostTest::TearDown();
  }
  // Keys, buttons and both sticks down, read into the game's state.
  void EverythingDown() {
    // Each device gets a value other than zero, so that a later AllInputClear fails if any one of
    // them was left uncleared.
    hl::SetKeyDown(DIK_Z, true);
    hl::SetKeyDown(DIK_F5, true);
    hl::SetMouse(10, 20, host::MOUSE_HELD_LEFT);
    hl::SetJoystick(0, -100, 100, 0x3);
    hl::SetJoystick(1, 50, 50, 0x10);
    ASSERT_EQ(ReadKeyboard(), 1);
    ReadMouse();
    PollJoysticks();
  }
  // Passes null for the coordinates: a caller of GetMouseState may ask for the button word alone.
  static uint32_t MouseWord() {
    uint32_t b = 0;
    GetMouseState(nullptr, nullptr, &b);
    return b;
  }
  // True only if all 256 key codes, both joysticks and the mouse word are zero. Both joysticks
  // must still be reported as present, so this cannot be used once input has failed to start. The
  // mouse position is not looked at.
  static bool AllInputClear() {
    for (int32_t k = 0; k < 256; ++k) {
      if (IsKeyDown(k)) return false;
    }
    for (int32_t n = 0; n < 2; ++n) {
      // Starting from 1 means that a call which returns success without writing its results counts
      // as not clear.
      int32_t x = 1, y = 1;
      uint32_t b = 1;
      if (!GetJoystickState(n, &x, &y, &b) || x || y || b) return false;
    }
    return MouseWord() == 0;
  }
};

TEST_F(InputDevices, KeyboardStateShowsExactlyTheKeysDown) {
  hl::SetKeyDown(DIK_Z, true);
  hl::SetKeyDown(DIK_NOCONVERT, true);
  ASSERT_EQ(ReadKeyboard(), 1);
  for (int32_t k = 0; k < 256; ++k) {
    // The condition groups as (k == DIK_Z || k == DIK_NOCONVERT) ? 1 : 0, so a key that is down
    // must report exactly 1, not just some value other than zero.
    EXPECT_EQ(IsKeyDown(k), k == DIK_Z || k == DIK_NOCONVERT ? 1 : 0) << k;
  }
  hl::SetKeyDown(DIK_Z, false);
  ASSERT_EQ(ReadKeyboard(), 1);
  EXPECT_EQ(IsKeyDown(DIK_Z), 0);
}

// With all 256 keys down, a code that was masked or wrapped into the table instead of refused
// would report 1: 0x1234 & 0xFF is 0x34, and -1 would land on 255.
TEST_F(InputDevices, IsKeyDownRefusesCodesOutsideTheTable) {
  for (int32_t k = 0; k < 256; ++k) hl::SetKeyDown(k, true);
  ASSERT_EQ(ReadKeyboard(), 1);
  for (int32_t code : {-1, 256, 0x1234, 0xFFFF, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(IsKeyDown(code), 0) << code;
  }
  // 255 is the last valid code; its 1 shows that the zeros above come from the range check and not
  // from an empty read.
  EXPECT_EQ(IsKeyDown(255), 1);
}

// A failed ReadKeyboard has to clear the mouse and the joysticks too, not just the keys. Z stays
// down on the host throughout, so the first read that works again reports it, with no call to
// AcquireInput from the test.
TEST_F(InputDevices, FailedKeyboardReadClearsTheWholeFrameAndReacquires) {
  EverythingDown();
  ASSERT_FALSE(AllInputClear());
  hl::SetKeyboardFails(true);
  EXPECT_EQ(ReadKeyboard(), 0);
  EXPECT_TRUE(AllInputClear());
  hl::SetKeyboardFails(false);
  EXPECT_EQ(ReadKeyboard(), 1);
  EXPECT_EQ(IsKeyDown(DIK_Z), 1);
}

// One failing joystick is enough to clear the keys, the mouse word and the other joystick.
// AllInputClear also requires that the failed joystick still counts as present.
TEST_F(InputDevices, FailedJoystickReadClearsTheWholeFrame) {
  EverythingDown();
  hl::SetJoystickFails(1, true);
  EXPECT_EQ(PollJoysticks(), 1);
  EXPECT_TRUE(AllInputClear());
}

TEST_F(InputDevices, DeactivationClearsInputAndReadsWaitForTheForeground) {
  EverythingDown();
  // The state must be clear right after this call, before any further read.
  UnacquireInput();
  EXPECT_TRUE(AllInputClear());
  hl::SetForeground(false);
  EXPECT_EQ(ReadKeyboard(), 0);
  // The second try shows that a failed read does not make the next one succeed while the game is
  // in the background.
  EXPECT_EQ(ReadKeyboard(), 0);
  EXPECT_TRUE(AllInputClear());
  hl::SetForeground(true);
  AcquireInput();
  EXPECT_EQ(ReadKeyboard(), 1);
  // F5 was never released on the host, so it is down again as soon as reads work.
  EXPECT_EQ(IsKeyDown(DIK_F5), 1);
}

TEST_F(InputDevices, JoystickStateOnlyForJoysticksPresent) {
  // The buttons use the top and bottom bits of the word, which would show a loss of either end or
  // a change of sign.
  hl::SetJoystick(1, -100, 100, 0x80000001u);
  PollJoysticks();
  int32_t x = 0, y = 0;
  uint32_t b = 0;
  EXPECT_EQ(GetJoystickState(1, &x, &y, &b), 1);
  EXPECT_EQ(x, -100);
  EXPECT_EQ(y, 100);
  EXPECT_EQ(b, 0x80000001u);
  EXPECT_EQ(GetJoystickState(0, nullptr, nullptr, nullptr), 1);
  // Two joysticks are numbered 0 and 1, so 2 is the first one refused.
  for (int32_t n : {2, 15, 16, -1, INT32_MIN}) EXPECT_EQ(GetJoystickState(n, &x, &y, &b), 0) << n;

  // With the table full, the count is still one past the last.
  ReleaseInput();
  // The new count is set between ReleaseInput and InitInput. With 16 joysticks, 15 is the last
  // valid number and 16 must be refused without reading past the table.
  hl::SetJoystickCount(16);
  ASSERT_EQ(InitInput(), 1);
  EXPECT_EQ(GetJoystickState(15, &x, &y, &b), 1);
  EXPECT_EQ(GetJoystickState(16, &x, &y, &b), 0);
}

// A pressed bit needs the button held now and not in the frame before, so the rows depend on their
// order. In the fourth row left was already held and gives only its held bit, while right is new
// and gives both. In the last row middle goes straight to right, and the middle bits vanish in the
// same frame.
TEST_F(InputDevices, MouseWordGivesPressedBitsOnlyInTheFrameOfThePress) {
  struct Frame {
    uint32_t physical;
    uint32_t word;
  };
  const Frame frames[] = {
      {0, 0},
      {host::MOUSE_HELD_LEFT, MOUSE_LEFT | MOUSE_LEFT_PRESSED},
      {host::MOUSE_HELD_LEFT, MOUSE_LEFT},
      {host::MOUSE_HELD_LEFT | host::MOUSE_HELD_RIGHT,
       MOUSE_LEFT | MOUSE_RIGHT | MOUSE_RIGHT_PRESSED},
      {0, 0},
      {host::MOUSE_HELD_MIDDLE, MOUSE_MIDDLE | MOUSE_MIDDLE_PRESSED},
      {host::MOUSE_HELD_MIDDLE, MOUSE_MIDDLE},
      {host::MOUSE_HELD_RIGHT, MOUSE_RIGHT | MOUSE_RIGHT_PRESSED},
  };
  int32_t i = 0;
  for (const Frame& f : frames) {
    // The position changes with each frame, so a stale position would fail even when the buttons
    // are right.
    hl::SetMouse(100 + i, 200 - i, f.physical);
    ReadMouse();
    int32_t x = 0, y = 0;
    uint32_t b = 0;
    GetMouseState(&x, &y, &b);
    EXPECT_EQ(b, f.word) << "frame " << i;
    EXPECT_EQ(x, 100 + i);
    EXPECT_EQ(y, 200 - i);
    ++i;
  }
}

// A key or button that goes down and up between two frames (a quick tap, a
// touchpad tap) reads as down in the next frame and as released in the one
// after.
TEST_F(InputDevices, APressAndReleaseBetweenTwoFramesIsSeenForOneFrame) {
  struct Tap {
    const char* what;
    int32_t key;      // a key code, or -1 for a button
    uint32_t button;  // MOUSE_HELD_ bit
    uint16_t pad;     // the pad bit of the key
    uint32_t word;    // the mouse word of the frame of the tap
  };
  const Tap taps[] = {
      {"Z", DIK_Z, 0, PAD_BUTTON1, 0},
      {"numeric pad 2", DIK_NUMPAD2, 0, PAD_DOWN, 0},
      {"left", -1, host::MOUSE_HELD_LEFT, 0, MOUSE_LEFT | MOUSE_LEFT_PRESSED},
      {"right", -1, host::MOUSE_HELD_RIGHT, 0, MOUSE_RIGHT | MOUSE_RIGHT_PRESSED},
      {"middle", -1, host::MOUSE_HELD_MIDDLE, 0, MOUSE_MIDDLE | MOUSE_MIDDLE_PRESSED},
  };
  for (const Tap& t : taps) {
    SCOPED_TRACE(t.what);
    // A new pad for each tap keeps the held keys of one case out of the next.
    VirtualPad pad;
    InitVirtualPad(&pad, nullptr, nullptr);
    // This first update and read set the starting point with nothing down, against which the tap
    // counts as a new press.
    UpdateVirtualPad(&pad, 1, 0xFFFF);
    ReadMouse();
    if (t.key >= 0) {
      // Nothing is read between down and up, so the press must be remembered until the next read.
      // The test never calls ReadKeyboard itself; the key reaches the pad through UpdateVirtualPad
      // alone.
      hl::SetKeyDown(t.key, true);
      hl::SetKeyDown(t.key, false);
    } else {
      hl::SetMouse(3, 4, t.button);
      hl::SetMouse(3, 4, 0);
    }
    UpdateVirtualPad(&pad, 1, 0xFFFF);
    ReadMouse();
    // A key tap must leave the mouse word at 0 and a button tap must leave the pad at 0, which the
    // zeros in the table check.
    EXPECT_EQ(pad.pressed, t.pad);
    EXPECT_EQ(pad.held, t.pad);
    EXPECT_EQ(MouseWord(), t.word);
    UpdateVirtualPad(&pad, 1, 0xFFFF);
    ReadMouse();
    EXPECT_EQ(pad.released, t.pad);
    EXPECT_EQ(pad.held, 0);
    EXPECT_EQ(MouseWord(), 0u);
  }
}

TEST_F(InputDevices, SwappedButtonsAreSwappedBack) {
  // Input is started again so that the swap is already in force when InitInput runs.
  ReleaseInput();
  hl::SetMouseButtonsSwapped(true);
  ASSERT_EQ(InitInput(), 1);
  EXPECT_EQ(MouseSwapped, 1);
  hl::SetMouse(0, 0, host::MOUSE_HELD_LEFT);
  ReadMouse();
  EXPECT_EQ(MouseWord(), MOUSE_RIGHT | MOUSE_RIGHT_PRESSED);
  // Right goes up while left and middle go down on the game's side, so both new ones carry pressed
  // bits. The middle button is not touched by the swap.
  hl::SetMouse(0, 0, host::MOUSE_HELD_RIGHT | host::MOUSE_HELD_MIDDLE);
  ReadMouse();
  EXPECT_EQ(MouseWord(), MOUSE_LEFT | MOUSE_LEFT_PRESSED | MOUSE_MIDDLE | MOUSE_MIDDLE_PRESSED);
}

// The reads may still be called after InitInput has failed, and must show nothing even though the
// host has a key and a button down. Joystick 0 is refused as well, although the count of 2 from
// SetUp was not changed.
TEST_F(InputDevices, WithoutDevicesEveryReadStaysZero) {
  ReleaseInput();
  hl::SetInputAvailable(false);
  EXPECT_EQ(InitInput(), 0);
  hl::SetKeyDown(DIK_Z, true);
  hl::SetMouse(5, 6, host::MOUSE_HELD_LEFT);
  EXPECT_EQ(ReadKeyboard(), 0);
  ReadMouse();
  PollJoysticks();
  EXPECT_EQ(IsKeyDown(DIK_Z), 0);
  EXPECT_EQ(MouseWord(), 0u);
  EXPECT_EQ(GetJoystickState(0, nullptr, nullptr, nullptr), 0);
}

TEST_F(InputDevices, CursorPositionSetByTheGameIsReadBack) {
  host::SetCursorPosition(320, 240);
  ReadMouse();
  int32_t x = 0, y = 0;
  GetMouseState(&x, &y, nullptr);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
}

}  // namespace
