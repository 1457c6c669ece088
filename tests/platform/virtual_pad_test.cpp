// The virtual pad: the held word from the key map or joystick 0, edges,
// auto-repeat against the clock, the history ring, injected words and the
// button test with the mouse.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "host/headless/headless.h"
#include "host/headless/input_control.h"
#include "platform/shell/input.h"
#include "support/test_support.h"

namespace {

namespace hl = host::headless;

// Drives a VirtualPad frame by frame: a test puts keys, joystick 0 and the clock into the headless
// host, UpdateVirtualPad turns them into the held word, and the test reads the edges, repeat word
// and history from the pad. The pad carries over from frame to frame, so the order of updates
// within a test is part of what is tested, and InitVirtualPad starts it afresh. InitInput has to
// succeed before any update reads the devices. TestPadButton is tested apart from this, on pads
// filled in by hand.
class VirtualPadTest : public tvo_test::HostTest {
 protected:
  // Joystick 0 is present in the host before InitInput runs. The null maps select the built-in
  // ones, which most tests here rely on.
  void SetUp() override {
    HostTest::SetUp();
    hl::SetJoystickCount(1);
    ASSERT_EQ(InitInput(), 1);
    InitVirtualPad(&pad_, nullptr, nullptr);
  }
  void TearDown() override {
    ReleaseInput();
    HostTest::TearDown();
  }
  // One frame read from the devices with these keys and this joystick 0.
  void Frame(std::initializer_list<int32_t> keys, int32_t x = 0, int32_t y = 0,
             uint32_t buttons = 0) {
    // Each frame states the whole input: a key not listed is up, and a joystick not given is
    // centred with no buttons, so nothing stays down from the frame before.
    hl::ReleaseAllKeys();
    for (int32_t k : keys) hl::SetKeyDown(k, true);
    hl::SetJoystick(0, x, y, buttons);
    UpdateVirtualPad(&pad_, 1, kPadReadDevices);
  }
  VirtualPad pad_{};
};

TEST_F(VirtualPadTest, DefaultsAreTheBuiltInMaps) {
  // Slots 0 to 7 are the numpad directions, counted clockwise from numpad 2. They have no joystick
  // mask below because the stick's axes supply the directions. Slots holding 0xFFFF in both tables
  // are unassigned.
  const uint16_t keys[kPadSlots] = {0x50, 0x4F, 0x4B, 0x47,   0x48,   0x49,  0x4D,
                                    0x51, 0x2C, 0x2D, 0x2E,   0x4C,   0x1F,  0x20,
                                    0x02, 0x03, 0x01, 0xFFFF, 0xFFFF, 0xFFFF};
  const uint16_t joys[kPadSlots] = {0,    0,     0,      0,      0,      0,     0,
                                    0,    0x10,  0x20,   0x40,   0x400,  0x100, 0x200,
                                    0x80, 0x800, 0x1000, 0xFFFF, 0xFFFF, 0xFFFF};
  for (int32_t i = 0; i < kPadSlots; ++i) {
    EXPECT_EQ(pad_.key_map[i], keys[i]) << i;
    EXPECT_EQ(pad_.joystick_map[i], joys[i]) << i;
    EXPECT_EQ(pad_.press_time[i], kPadNotTracked) << i;
  }
  EXPECT_EQ(pad_.repeat_delay, 200);
  // The position moves on before a word is stored, so starting at 31 puts the first frame at index
  // 0.
  EXPECT_EQ(pad_.history_pos, 31);
}

TEST_F(VirtualPadTest, HeldWordFromKeysOrJoystick) {
  struct Case {
    const char* what;
    std::initializer_list<int32_t> keys;
    int32_t x, y;
    uint32_t buttons;
    uint16_t held;
    int32_t source;
  };
  // The stick's limits are not symmetric: a direction starts below -80 but already at +80. The
  // axes are judged separately, so a diagonal is two bits, just as one diagonal numpad key gives
  // two. The nine button keys together fill bits 4 to 12, which is 0x1FF0. A mapped key that is
  // down makes the joystick count for nothing in that frame, stick and buttons alike.
  const Case cases[] = {
      {"numpad 1 is a diagonal", {DIK_NUMPAD1}, 0, 0, 0, PAD_DOWN | PAD_LEFT, PAD_SOURCE_KEYBOARD},
      {"numpad 2 + 4",
       {DIK_NUMPAD2, DIK_NUMPAD4},
       0,
       0,
       0,
       PAD_DOWN | PAD_LEFT,
       PAD_SOURCE_KEYBOARD},
      {"numpad 7", {DIK_NUMPAD7}, 0, 0, 0, PAD_UP | PAD_LEFT, PAD_SOURCE_KEYBOARD},
      {"numpad 9", {DIK_NUMPAD9}, 0, 0, 0, PAD_UP | PAD_RIGHT, PAD_SOURCE_KEYBOARD},
      {"numpad 3", {DIK_NUMPAD3}, 0, 0, 0, PAD_DOWN | PAD_RIGHT, PAD_SOURCE_KEYBOARD},
      {"numpad 8 + 6",
       {DIK_NUMPAD8, DIK_NUMPAD6},
       0,
       0,
       0,
       PAD_UP | PAD_RIGHT,
       PAD_SOURCE_KEYBOARD},
      {"buttons by key",
       {DIK_Z, DIK_X, DIK_C, DIK_NUMPAD5, DIK_S, DIK_D, DIK_1, DIK_2, DIK_ESCAPE},
       0,
       0,
       0,
       0x1FF0,
       PAD_SOURCE_KEYBOARD},
      {"unmapped key", {DIK_Q}, 0, 0, 0, 0, PAD_SOURCE_NONE},
      {"key down hides the joystick", {DIK_Z}, -100, -100, 0x20, PAD_BUTTON1, PAD_SOURCE_KEYBOARD},
      {"y -80 is still centred", {}, 0, -80, 0, 0, PAD_SOURCE_NONE},
      {"y -81 is up", {}, 0, -81, 0, PAD_UP, PAD_SOURCE_JOYSTICK},
      {"y 79 is centred", {}, 0, 79, 0, 0, PAD_SOURCE_NONE},
      {"y 80 is down", {}, 0, 80, 0, PAD_DOWN, PAD_SOURCE_JOYSTICK},
      {"x -81 is left", {}, -81, 0, 0, PAD_LEFT, PAD_SOURCE_JOYSTICK},
      {"x 80 is right", {}, 80, 0, 0, PAD_RIGHT, PAD_SOURCE_JOYSTICK},
      {"stick diagonal", {}, -100, 100, 0, PAD_LEFT | PAD_DOWN, PAD_SOURCE_JOYSTICK},
      {"stick diagonal up right", {}, 100, -100, 0, PAD_RIGHT | PAD_UP, PAD_SOURCE_JOYSTICK},
      {"button 4 is button 1", {}, 0, 0, 0x10, PAD_BUTTON1, PAD_SOURCE_JOYSTICK},
      {"buttons 4 and 5", {}, 0, 0, 0x30, PAD_BUTTON1 | PAD_BUTTON2, PAD_SOURCE_JOYSTICK},
      {"button 12 is button 9", {}, 0, 0, 0x1000, PAD_BUTTON9, PAD_SOURCE_JOYSTICK},
      {"unmapped buttons", {}, 0, 0, 0xFFFF000Fu, 0, PAD_SOURCE_NONE},
  };
  for (const Case& c : cases) {
    // A new pad for each case, so that no held word or history from the case before can leak in.
    InitVirtualPad(&pad_, nullptr, nullptr);
    hl::ReleaseAllKeys();
    for (int32_t k : c.keys) hl::SetKeyDown(k, true);
    hl::SetJoystick(0, c.x, c.y, c.buttons);
    UpdateVirtualPad(&pad_, 1, kPadReadDevices);
    EXPECT_EQ(pad_.held, c.held) << c.what;
    EXPECT_EQ(pad_.source, c.source) << c.what;
    // Count 0 is the frame just updated, not the one before it.
    EXPECT_EQ(GetPadHistory(&pad_, 0), c.held) << c.what;
  }
}

TEST_F(VirtualPadTest, KeyMapAndJoystickMapReachTheSameBit) {
  uint16_t keys[kPadSlots], joys[kPadSlots];
  // Start from the built-in maps, so that only the slots changed below behave differently.
  for (int32_t i = 0; i < kPadSlots; ++i) {
    keys[i] = DefaultKeyMap[i];
    joys[i] = DefaultJoystickMap[i];
  }
  keys[10] = DIK_SPACE;  // slot 10 gives PAD_BUTTON3
  joys[10] = 0x1;
  joys[8] = 0x6;  // matches when any of its buttons is down
  InitVirtualPad(&pad_, keys, joys);

  Frame({DIK_SPACE});
  EXPECT_EQ(pad_.held, PAD_BUTTON3);
  Frame({}, 0, 0, 0x1);
  EXPECT_EQ(pad_.held, PAD_BUTTON3);
  Frame({DIK_C});  // the old key no longer counts
  EXPECT_EQ(pad_.held, 0);
  // 0x4 is just one of the two bits in slot 8's mask 0x6, and sharing one bit is enough.
  Frame({}, 0, 0, 0x4);
  EXPECT_EQ(pad_.held, PAD_BUTTON1);
}

TEST_F(VirtualPadTest, DamagedKeyCodesFromSettingsReadNothing) {
  uint16_t keys[kPadSlots];
  // The codes run from 0x100 in steps of 0x0CCC, up to 0xF424 in slot 19, so each lies past the
  // 256 keys and none is the unassigned 0xFFFF.
  for (int32_t i = 0; i < kPadSlots; ++i) keys[i] = static_cast<uint16_t>(0x100 + i * 0x0CCC);
  InitVirtualPad(&pad_, keys, nullptr);
  hl::ReleaseAllKeys();
  // With every key down, a code cut to its low byte would hit a pressed key and show up in the
  // held word.
  for (int32_t k = 0; k < 256; ++k) hl::SetKeyDown(k, true);
  UpdateVirtualPad(&pad_, 1, kPadReadDevices);
  EXPECT_EQ(pad_.held, 0);
}

TEST_F(VirtualPadTest, InjectedWordReplacesTheDevices) {
  // Zero: an empty frame, keys and joystick not consulted.
  hl::SetKeyDown(DIK_Z, true);
  hl::SetJoystick(0, 100, 100, 0x10);
  UpdateVirtualPad(&pad_, 1, 0);
  EXPECT_EQ(pad_.held, 0);
  EXPECT_EQ(pad_.source, PAD_SOURCE_NONE);

  // A non-zero injected word passes through the same edge logic as a real one, and is reported as
  // coming from the keyboard although no key produced it.
  UpdateVirtualPad(&pad_, 1, PAD_UP | PAD_BUTTON2);
  EXPECT_EQ(pad_.held, PAD_UP | PAD_BUTTON2);
  EXPECT_EQ(pad_.pressed, PAD_UP | PAD_BUTTON2);
  EXPECT_EQ(pad_.source, PAD_SOURCE_KEYBOARD);

  // The keyboard is still read for direct key tests, but the joystick is
  // not polled: a failing one would otherwise have cleared the keys.
  hl::SetKeyDown(DIK_F5, true);
  hl::SetJoystickFails(0, true);
  UpdateVirtualPad(&pad_, 1, PAD_DOWN);
  EXPECT_EQ(IsKeyDown(DIK_F5), 1);
  hl::SetJoystickFails(0, false);

  // Z has been down since the start of the test, so going back to the devices finds it at once. It
  // also hides the joystick, which is still pushed to 100, 100.
  UpdateVirtualPad(&pad_, 1, kPadReadDevices);
  EXPECT_EQ(pad_.held, PAD_BUTTON1);
}

TEST_F(VirtualPadTest, PressedAndReleasedEdges) {
  struct Step {
    std::initializer_list<int32_t> keys;
    uint16_t pressed, released, held;
  };
  // Each row is one frame, judged against the row before, so rows can't be reordered. Pressed
  // holds the bits that are new in held and released those that have gone: adding X while Z stays
  // down presses button 2 alone.
  const Step steps[] = {
      {{DIK_Z}, PAD_BUTTON1, 0, PAD_BUTTON1},
      {{DIK_Z}, 0, 0, PAD_BUTTON1},
      {{DIK_Z, DIK_X}, PAD_BUTTON2, 0, PAD_BUTTON1 | PAD_BUTTON2},
      {{DIK_X}, 0, PAD_BUTTON1, PAD_BUTTON2},
      {{}, 0, PAD_BUTTON2, 0},
      {{}, 0, 0, 0},
  };
  int32_t i = 0;
  for (const Step& s : steps) {
    Frame(s.keys);
    EXPECT_EQ(pad_.pressed, s.pressed) << "frame " << i;
    EXPECT_EQ(pad_.released, s.released) << "frame " << i;
    EXPECT_EQ(pad_.held, s.held) << "frame " << i;
    ++i;
  }
}

// Frames every 34 ms with the button held for a second: a pulse in the first
// frame, the next once 200 ms have passed, then whenever 66 ms have passed.
TEST_F(VirtualPadTest, RepeatPulsesAt200msThenEvery66ms) {
  for (uint32_t start : {0u, 0xFFFFFF00u}) {  // also across the clock's wrap
    // Without a new pad the second start would inherit the press time of the first.
    InitVirtualPad(&pad_, nullptr, nullptr);
    hl::SetClock(start);
    std::vector<uint32_t> pulses;
    // From the late start the clock passes zero between t = 238 and t = 272, in the middle of the
    // fast repeats, so elapsed time must be taken as an unsigned difference.
    for (uint32_t t = 0; t <= 1000; t += 34) {
      hl::SetClock(start + t);
      Frame({DIK_NUMPAD8});
      if (pad_.repeat & PAD_UP) pulses.push_back(t);
      EXPECT_EQ(pad_.repeat & ~PAD_UP, 0) << t;
    }
    // 204 is the first multiple of 34 at or past 200. After that 66 ms take two frames, so the
    // pulses come 68 ms apart.
    const std::vector<uint32_t> expected = {0,   204, 272, 340, 408, 476, 544,
                                            612, 680, 748, 816, 884, 952};
    EXPECT_EQ(pulses, expected) << "start " << start;
  }
}

TEST_F(VirtualPadTest, RepeatWithMillisecondFramesKeepsTheExactDelays) {
  std::vector<uint32_t> pulses;
  for (uint32_t t = 0; t <= 400; ++t) {
    hl::SetClock(t);
    Frame({DIK_Z});
    if (pad_.repeat & PAD_BUTTON1) pulses.push_back(t);
  }
  // With a frame every millisecond nothing is rounded up to a frame: 200, then 66 more each time.
  // The next pulse would be at 464, after the loop ends.
  EXPECT_EQ(pulses, (std::vector<uint32_t>{0, 200, 266, 332, 398}));
}

TEST_F(VirtualPadTest, ReleaseEndsRepeatAndANewPressStartsOver) {
  hl::SetClock(0);
  for (uint32_t t = 0; t <= 340; t += 34) {  // into the fast repeats
    hl::SetClock(t);
    Frame({DIK_Z});
  }
  hl::SetClock(374);
  Frame({});
  EXPECT_EQ(pad_.repeat, 0);
  // Letting go also puts the press time back to the value InitVirtualPad gives it, which is what
  // makes the next press count as new.
  EXPECT_EQ(pad_.press_time[4], kPadNotTracked);

  std::vector<uint32_t> pulses;
  // The first pulse is at the press, 408. The delay is over at 608, which falls to the frame at
  // 612, and 66 ms later is 678, which falls to the frame at 680.
  for (uint32_t t = 408; t <= 680; t += 34) {
    hl::SetClock(t);
    Frame({DIK_Z});
    if (pad_.repeat & PAD_BUTTON1) pulses.push_back(t);
  }
  // The new press waits the full delay again, not 66 ms.
  EXPECT_EQ(pulses, (std::vector<uint32_t>{408, 612, 680}));
}

TEST_F(VirtualPadTest, HistoryCountsBackFromThisFrameAcrossTheRing) {
  for (uint16_t i = 0; i < 32; ++i) EXPECT_EQ(GetPadHistory(&pad_, i), 0);
  // Forty words go into 32 places, so 1 to 8 are overwritten and 9 is the oldest left. Word 40
  // lands at index 7, so counts of 8 and more reach back across the start of the ring.
  for (uint16_t w = 1; w <= 40; ++w) UpdateVirtualPad(&pad_, 0, w);
  EXPECT_EQ(GetPadHistory(&pad_, 0), 40);
  EXPECT_EQ(GetPadHistory(&pad_, 1), 39);
  EXPECT_EQ(GetPadHistory(&pad_, 8), 32);
  EXPECT_EQ(GetPadHistory(&pad_, 9), 31);
  EXPECT_EQ(GetPadHistory(&pad_, 31), 9);
  // Out of range counts stay inside the ring.
  EXPECT_EQ(GetPadHistory(&pad_, 32), 40);
  // Counts wrap modulo 32: -1 reads the same place as 31, and 32 the same as 0.
  EXPECT_EQ(GetPadHistory(&pad_, -1), 9);

  InitVirtualPad(&pad_, nullptr, nullptr);
  EXPECT_EQ(GetPadHistory(&pad_, 0), 0);
  EXPECT_EQ(pad_.held, 0);
  UpdateVirtualPad(&pad_, 0, 7);
  // The new start also rewound the position; otherwise the ring would have carried on from index
  // 7.
  EXPECT_EQ(pad_.history_pos, 0);
  EXPECT_EQ(GetPadHistory(&pad_, 0), 7);
}

TEST(TestPadButton, PadWordsAndMouseMasks) {
  struct Case {
    const char* what;
    uint16_t pressed, released, held, repeat;
    uint32_t mouse;
    int32_t button, word, result;
  };
  // Buttons 0, 1 and 2 stand for PAD_BUTTON1 to PAD_BUTTON3, but 3 stands for PAD_BUTTON9. The
  // left mouse button counts for button 0 and the right one for button 1; a press needs the
  // _PRESSED bit and a hold the plain one. A button or word number past the last gives 0 even when
  // every bit is set.
  const Case cases[] = {
      {"pressed button 1", PAD_BUTTON1, 0, 0, 0, 0, 0, PAD_PRESSED, 1},
      {"held is not pressed", 0, 0, PAD_BUTTON1, 0, 0, 0, PAD_PRESSED, 0},
      {"left press", 0, 0, 0, 0, MOUSE_LEFT | MOUSE_LEFT_PRESSED, 0, PAD_PRESSED, 1},
      {"left held is not a press", 0, 0, 0, 0, MOUSE_LEFT, 0, PAD_PRESSED, 0},
      {"right press", 0, 0, 0, 0, MOUSE_RIGHT_PRESSED, 1, PAD_PRESSED, 1},
      {"right press is not button 0", 0, 0, 0, 0, MOUSE_RIGHT_PRESSED, 0, PAD_PRESSED, 0},
      {"left held", 0, 0, 0, 0, MOUSE_LEFT, 0, PAD_HELD, 1},
      {"right held", 0, 0, 0, 0, MOUSE_RIGHT, 1, PAD_HELD, 1},
      {"released button 2", 0, PAD_BUTTON2, 0, 0, 0, 1, PAD_RELEASED, 1},
      {"middle held is no release", 0, 0, 0, 0, MOUSE_MIDDLE, 0, PAD_RELEASED, 0},
      {"middle press is no repeat", 0, 0, 0, 0, MOUSE_MIDDLE_PRESSED, 0, PAD_REPEAT, 0},
      {"repeat button 1", 0, 0, 0, PAD_BUTTON1, 0, 0, PAD_REPEAT, 1},
      {"button 3", PAD_BUTTON3, 0, 0, 0, 0, 2, PAD_PRESSED, 1},
      {"button 3 ignores the mouse", 0, 0, 0, 0, 0xFF, 2, PAD_PRESSED, 0},
      {"button 9", 0, 0, PAD_BUTTON9, 0, 0, 3, PAD_HELD, 1},
      {"other pad bits", 0xEFFF & ~PAD_BUTTON9, 0, 0, 0, 0, 3, PAD_PRESSED, 0},
      {"button 4 does not exist", 0xFFFF, 0, 0, 0, 0xFF, 4, PAD_PRESSED, 0},
      {"word 4 does not exist", 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF, 0, 4, 0},
  };
  for (const Case& c : cases) {
    // Zeroed for each case, so the four words set here are all that can make the test succeed.
    VirtualPad pad{};
    pad.pressed = c.pressed;
    pad.released = c.released;
    pad.held = c.held;
    pad.repeat = c.repeat;
    EXPECT_EQ(TestPadButton(pad, c.mouse, c.button, c.word), c.result) << c.what;
  }
}

}  // namespace
