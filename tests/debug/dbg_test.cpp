/*
 * Tests the debug switches, their cycling colours, the rate-limited hot keys and the set-up and
 * release of the overlay. All of that state is global, so the fixture clears the switches,
 * intensities and key timer before each test and puts back the pixel format and debug mode
 * afterwards. Key tests go through PollAt, which sets the headless clock and the held keys and
 * then runs one poll, so the result does not depend on real time. A poll that finds the timer
 * stopped only starts it, so a key can act from the next poll at the earliest.
 */
#include "debug/dbg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "host/headless/headless.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/sprite.h"
#include "support/test_support.h"

namespace {

// The three-element arrays run blue, green, red, as the shifts 0, 5, 11 show against the masks,
// which run red, green, blue.
constexpr PixelFormatInfo kFormat565 = {{31, 63, 31}, {3, 2, 3}, {0, 5, 11},
                                        0xF800,       0x07E0,    0x001F};
constexpr PixelFormatInfo kFormat555 = {{31, 31, 31}, {3, 3, 3}, {0, 5, 10},
                                        0x7C00,       0x03E0,    0x001F};

constexpr int32_t kKey1 = DIK_1, kKeyT = DIK_T, kKeyP = DIK_P, kKeyO = DIK_O, kKeyYen = DIK_YEN;

// At namespace scope because the poll takes a plain function, which has no fixture to read the
// held keys from.
std::set<int32_t> gHeld;
int32_t FakeKeyDown(int32_t dik) {
  return gHeld.count(dik) ? 1 : 0;
}

class DbgTest : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    saved_format_ = ScreenPixelFormat;
    std::memset(DebugSwitches, 0, sizeof DebugSwitches);
    std::memset(DebugSwitchLevels, 0, sizeof DebugSwitchLevels);
    // A zeroed timer is a stopped one, so the next poll starts it instead of acting.
    DebugKeyTimer = IntervalTimer{};
    gHeld.clear();
  }
  void TearDown() override {
    // Also puts DebugFontSlot back to -1, so a surface made by one test is not left for the next.
    DBG_Release();
    ScreenPixelFormat = saved_format_;
    DebugModeFlag = 0;
    HostTest::TearDown();
  }

  // The set replaces the previous frame's keys rather than adding to them, so an empty one lets go
  // of every key.
  int32_t PollAt(uint32_t ms, std::set<int32_t> held) {
    host::headless::SetClock(ms);
    gHeld = std::move(held);
    return DBG_Keys_Poll(FakeKeyDown);
  }

  PixelFormatInfo saved_format_;
};

TEST_F(DbgTest, SwitchGetGivesZeroWhenOffAndOutOfRange) {
  for (int32_t i = 0; i < DBG_SWITCH_COUNT; ++i) EXPECT_EQ(DBG_Switch_Get(i), 0) << i;
  for (int32_t i = 0; i < DBG_SWITCH_COUNT; ++i) DBG_Switch_Set(i, 1);
  for (int32_t i = 0; i < DBG_SWITCH_COUNT; ++i) EXPECT_EQ(DBG_Switch_Get(i), 1) << i;
  // The table ends at index 12, so -1 and 13 are its nearest outside neighbours.
  for (int32_t i : {-1, 13, 14, 255, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(DBG_Switch_Get(i), 0) << i;
    DBG_Switch_Set(i, 1);  // ignored, and writes nothing beside the table
  }
  for (int32_t i = 0; i < DBG_SWITCH_COUNT; ++i) EXPECT_EQ(DBG_Switch_Get(i), 1) << i;
}

TEST_F(DbgTest, SwitchSetTakesZeroAndOneAndTogglesOnAnythingElse) {
  struct Step {
    int32_t value;
    int32_t after;
  };
  // The state carries over from row to row: the first 2 turns the 1 into 0, the second turns it
  // back, and -1 and -999 toggle just as 2 does.
  const Step steps[] = {{1, 1}, {1, 1}, {2, 0}, {2, 1}, {0, 0}, {0, 0}, {-1, 1}, {-999, 0}};
  for (const Step& s : steps) {
    DBG_Switch_Set(8, s.value);
    EXPECT_EQ(DBG_Switch_Get(8), s.after) << "after set " << s.value;
  }
  EXPECT_EQ(DBG_Switch_Get(7) + DBG_Switch_Get(9), 0);
}

// For switch 10 in 565, 128 gives 16 in red and blue and 240 gives 60 in green: 0x8000 + 0x0780 +
// 0x0010 = 0x8790.
TEST_F(DbgTest, SwitchColorPlacesTheIntensityInTheListedChannels) {
  // Intensity 240: 30 in a 5-bit channel, 60 in 565's green.
  struct Case {
    int32_t index;
    int32_t color565;
    int32_t color555;
  };
  const Case cases[] = {
      {4, 0xF000, 0x7800},   // (a, 0, 0)
      {5, 0xF780, 0x7BC0},   // (a, a, 0)
      {6, 0x079E, 0x03DE},   // (0, a, a)
      {7, 0xF800, 0x7C00},   // (255, 0, 0) whatever the intensity
      {8, 0, 0},             //
      {9, 0xF01E, 0x781E},   // (a, 0, a)
      {10, 0x8790, 0x43D0},  // (128, a, 128)
      {11, 0x0780, 0x03C0},  // (0, a, 0)
      {12, 0x001E, 0x001E},  // (0, 0, a)
      {0, 0, 0},
      {3, 0, 0},
      {-1, 0, 0},
      {13, 0, 0},
  };
  for (const Case& c : cases) {
    std::memset(DebugSwitchLevels, 0, sizeof DebugSwitchLevels);
    // The rows for -1 and 13 test the lookup alone; storing an intensity for them here would write
    // outside the array.
    if (c.index >= 0 && c.index < DBG_SWITCH_COUNT) DebugSwitchLevels[c.index] = 240;
    ScreenPixelFormat = kFormat565;
    EXPECT_EQ(DBG_Switch_Color(c.index), c.color565) << "565, switch " << c.index;
    // The intensity stays put while the format changes, so the colour has to be packed anew on
    // each call.
    ScreenPixelFormat = kFormat555;
    EXPECT_EQ(DBG_Switch_Color(c.index), c.color555) << "555, switch " << c.index;
  }
}

TEST_F(DbgTest, IntensityRunsUpBy16AndWrapsTo128) {
  ScreenPixelFormat = kFormat565;
  DBG_Switch_Cycle();
  EXPECT_EQ(DBG_Switch_Color(4), (16 >> 3) << 11);
  // One step is already done, so 14 more reach 15 * 16 = 240. The next would be 256, past a byte,
  // and restarts at 128 instead of 0.
  for (int i = 0; i < 14; ++i) DBG_Switch_Cycle();
  EXPECT_EQ(DBG_Switch_Color(4), (240 >> 3) << 11);
  DBG_Switch_Cycle();
  EXPECT_EQ(DBG_Switch_Color(4), (128 >> 3) << 11);
  for (int32_t level : DebugSwitchLevels) EXPECT_EQ(level, 128);
}

TEST_F(DbgTest, HotKeysActAtMostOnceEvery300ms) {
  DebugModeFlag = 1;
  struct Frame {
    uint32_t ms;
    std::set<int32_t> held;
    int32_t result;
    int32_t switch0;
    int32_t level;  // intensity of every switch after the frame
  };
  // Colours step only in frames where the wait is over, whether or not a key is held, and only a
  // held key starts a new wait. That is why 601, 602 and 603 each add 16, while 700 falls inside
  // the wait begun at 603 and adds nothing.
  const Frame frames[] = {
      {0, {kKey1}, 0, 0, 0},     // the key timer starts now and has not run out
      {1, {kKey1}, 1, 1, 16},    // acts: toggles, cycles, waits 300 ms
      {35, {kKey1}, 0, 1, 16},   // held, but the wait is not over
      {300, {kKey1}, 0, 1, 16},  // 299 ms after the change
      {301, {kKey1}, 1, 0, 32},  // 300 ms: acts again
      {601, {}, 0, 0, 48},       // wait over, nothing held: only the colours cycle
      {602, {}, 0, 0, 64},       //   ... every frame from then on
      {603, {kKey1}, 1, 1, 80},   {700, {kKeyYen}, 0, 1, 80},
      {903, {kKeyYen}, 1, 1, 96},  // a key with no switch still starts the wait
      {1000, {kKey1}, 0, 1, 96},  {1203, {kKey1}, 1, 0, 112},
  };
  for (const Frame& f : frames) {
    EXPECT_EQ(PollAt(f.ms, f.held), f.result) << "at " << f.ms << " ms";
    EXPECT_EQ(DBG_Switch_Get(0), f.switch0) << "at " << f.ms << " ms";
    EXPECT_EQ(DebugSwitchLevels[12], f.level) << "at " << f.ms << " ms";
  }
}

TEST_F(DbgTest, EveryHeldKeyActsInOneFrame) {
  DebugModeFlag = 1;
  // Uses up the poll that starts the timer, so that the keys can act at 1 ms.
  PollAt(0, {});
  EXPECT_EQ(PollAt(1, {kKeyT, kKeyP, kKeyO}), 1);
  EXPECT_EQ(DBG_Switch_Get(7), 1);
  EXPECT_EQ(DBG_Switch_Get(8), 1);
  EXPECT_EQ(DBG_Switch_Get(12), 1);
  EXPECT_EQ(DBG_Switch_Get(9), 0);
}

TEST_F(DbgTest, HotKeyWaitSurvivesTheClockWrap) {
  DebugModeFlag = 1;
  PollAt(0xFFFFFF00u, {});
  ASSERT_EQ(PollAt(0xFFFFFF80u, {kKey1}), 1);
  // The clock wraps 128 ms after the key acted, so this poll reads 171; only an unsigned
  // difference still gives 299.
  EXPECT_EQ(PollAt(0xFFFFFF80u + 299u, {kKey1}), 0);  // past the wrap, still waiting
  EXPECT_EQ(PollAt(0xFFFFFF80u + 300u, {kKey1}), 1);
  // Two accepted presses toggle the switch on and off again.
  EXPECT_EQ(DBG_Switch_Get(0), 0);
}

TEST_F(DbgTest, HotKeysDoNothingOutsideDebugMode) {
  for (uint32_t ms = 0; ms < 2000; ms += 34) EXPECT_EQ(PollAt(ms, {kKey1, kKeyT}), 0);
  EXPECT_EQ(DBG_Switch_Get(0), 0);
  EXPECT_EQ(DBG_Switch_Get(7), 0);
  EXPECT_EQ(DebugSwitchLevels[4], 0);
  EXPECT_EQ(DBG_Keys(), 0);
}

TEST_F(DbgTest, InitInDebugModeHidesTheWindowsAndArmsTheKeys) {
  // Sets one switch more than the four windows have, to show that DBG_Init clears 0 to 3 and
  // leaves 4 alone.
  for (int32_t i = 0; i < 5; ++i) DebugSwitches[i] = 1;
  DebugModeFlag = 1;
  host::headless::SetClock(500);
  DBG_Init();
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(DBG_Switch_Get(i), 0) << i;
  EXPECT_EQ(DBG_Switch_Get(4), 1);
  // DBG_Init has already started the timer at 500, so no extra poll is needed before the key acts
  // at 501.
  EXPECT_EQ(PollAt(500, {kKeyT}), 0);
  EXPECT_EQ(PollAt(501, {kKeyT}), 1);  // the start-up wait is 1 ms
}

TEST_F(DbgTest, InitOutsideDebugModeLeavesTheKeyTimerStopped) {
  DBG_Init();
  EXPECT_EQ(DebugKeyTimer.active, 0);
  EXPECT_EQ(DebugFontSlot, -1);  // the sheet is not there
}

TEST_F(DbgTest, ReleaseFreesTheDebugFontSurfaceOnce) {
  DebugFontSlot = SPR_Surf_Create(8, 8, 0);
  ASSERT_GE(DebugFontSlot, 0);
  // Kept because DBG_Release overwrites DebugFontSlot, and the table entry is checked afterwards.
  const int32_t slot = DebugFontSlot;
  EXPECT_EQ(DBG_Release(), 1);
  EXPECT_EQ(DebugFontSlot, -1);
  EXPECT_EQ(SurfaceTable[slot].refs, 0);
  EXPECT_EQ(SurfaceTable[slot].surface, nullptr);
  EXPECT_EQ(DBG_Release(), 1);  // nothing left to release
}

}  // namespace
