// Shared helpers: paths, eased steps, rectangles, notices, the generator.
#include <gtest/gtest.h>

#include <string>

#include "host/headless/headless.h"
#include "platform/shell/app.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "support/test_support.h"

namespace {

using Helpers = tvo_test::HostTest;

// Calls the free helpers directly and compares their results with literal values, several of them
// worked out by hand. Part of what they read or change is shared state: WorkingDirectory,
// DebugModeFlag, the generator's state and the host's clock and message box list. A test therefore
// sets that state just before the call that uses it, and the order of calls inside a test matters.
TEST_F(Helpers, MakePathPrefixesTheWorkingDirectoryUnlessADriveIsGiven) {
  WorkingDirectory = "/games/tvo\\";
  EXPECT_EQ(MakePath("X:\\a"), "X:\\a");
  EXPECT_EQ(MakePath("Dat\\Fnt10x10.fnt"), "/games/tvo\\Dat\\Fnt10x10.fnt");
  // The prefix is joined as it stands, so a leading backslash in the name ends up doubled.
  EXPECT_EQ(MakePath("\\a"), "/games/tvo\\\\a");
  EXPECT_EQ(MakePath("Save\\Save%03d.dat", 7), "/games/tvo\\Save\\Save007.dat");
  // A name of 5000 characters must come back whole, so formatting can't go through a short fixed
  // buffer.
  std::string long_name(5000, 'n');
  EXPECT_EQ(MakePath("%s", long_name.c_str()), "/games/tvo\\" + long_name);
}

TEST_F(Helpers, WorkingDirectoryGetsATrailingBackslash) {
  RememberWorkingDirectory();
  EXPECT_EQ(WorkingDirectory, game_dir_ + "\\");
}

TEST_F(Helpers, StepToward) {
  struct Case {
    int32_t flag, accumulator, target, step;
    int32_t out, accumulator_after, result;
  };
  // The accumulator and the result keep the unclamped sum, and only `out` stops at the target:
  // from 8 with step 5 and target 10, both are 13 and `out` is 10. With flag 1 the accumulator
  // counts 256ths, so 768 gives result 3 while `out` stops at 2.
  const Case cases[] = {
      {0, 10, 5, 0, 10, 10, 10},  // step 0 never clamps
      {0, -10, 5, 0, -10, -10, -10},
      {1, 18 * 256 + 128 - 1, 100, 1, 18, 18 * 256 + 128, 18},  // 8.8 value
      {0, 8, 10, 5, 10, 13, 13},                                // clamped going up
      {0, 12, 10, -5, 10, 7, 7},                                // clamped going down
      {0, 0, 10, 5, 5, 5, 5},                                   // short of the target
      {1, 0, 2, 256 * 3, 2, 768, 3},                            // accumulator not clamped
  };
  for (const Case& c : cases) {
    int32_t out = -1, acc = c.accumulator;
    int32_t r = StepToward(c.flag, &out, &acc, c.target, c.step);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(acc, c.accumulator_after);
    EXPECT_EQ(r, c.result);
  }
}

TEST_F(Helpers, Rectangles) {
  Rect a{0, 0, 10, 10}, out{-1, -1, -1, -1};
  struct Case {
    Rect b;
    int32_t result;
    Rect expect;
  };
  const Case cases[] = {
      {{10, 0, 20, 10}, 0, {-1, -1, -1, -1}},  // shares the right edge only
      {{0, 10, 10, 20}, 0, {-1, -1, -1, -1}},  // shares the bottom edge only
      {{5, 5, 20, 20}, 1, {5, 5, 10, 10}},     {{-5, 2, 3, 4}, 1, {0, 2, 3, 4}},
      {{20, 20, 30, 30}, 0, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    // Reset each round, since the cases without overlap expect `out` to be left untouched.
    out = Rect{-1, -1, -1, -1};
    EXPECT_EQ(RectIntersect(&out, &a, &c.b), c.result);
    EXPECT_EQ(out.left, c.expect.left);
    EXPECT_EQ(out.top, c.expect.top);
    EXPECT_EQ(out.right, c.expect.right);
    EXPECT_EQ(out.bottom, c.expect.bottom);
  }
  // Points on the right and bottom edges count as inside, unlike in RectIntersect, where
  // rectangles that merely share an edge don't meet.
  EXPECT_EQ(PointInRect(0, 0, 10, 10, 10, 10), 1);
  EXPECT_EQ(PointInRect(0, 0, 10, 10, 0, 0), 1);
  EXPECT_EQ(PointInRect(0, 0, 10, 10, 11, 5), 0);
  EXPECT_EQ(PointInRect(0, 0, 10, 10, 5, -1), 0);
  Rect r;
  RectSet(&r, 1, 2, 3, 4);
  RectOffset(&r, 10, 20);
  EXPECT_EQ(r.left, 11);
  EXPECT_EQ(r.top, 22);
  EXPECT_EQ(r.right, 13);
  EXPECT_EQ(r.bottom, 24);
}

TEST_F(Helpers, GeneratorIsTheLinearCongruentialOne) {
  GameSrand(1);
  EXPECT_EQ(GameRand(), 41);
  EXPECT_EQ(GameRand(), 18467);
  EXPECT_EQ(GameRand(), 6334);
  GameSrand(12345);
  // One step by hand in unsigned 32-bit arithmetic; the draw is bits 16 to 30 of the new state.
  uint32_t state = 12345u * 214013u + 2531011u;
  EXPECT_EQ(GameRand(), static_cast<int32_t>((state >> 16) & 0x7FFF));
}

TEST_F(Helpers, NoticeBoxShowsOnlyInDebugModeAndDrawsOnce) {
  GameSrand(5);
  NoticeBox("lost %d", 1);
  EXPECT_TRUE(host::headless::MessageBoxes().empty());
  EXPECT_EQ(GameRandState(), 5u);

  DebugModeFlag = 1;
  GameSrand(1);  // first draw 41: face 41 % 3 = 2
  NoticeBox("lost %d", 1);
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  const auto& box = host::headless::MessageBoxes()[0];
  EXPECT_EQ(box.caption_sjis, "\x93`\x92\x42\x8e\x96\x8d\x80");  // 伝達事項
  EXPECT_EQ(box.text_sjis, "y=\xb0( \xdf\x84t\xdf)\xa5\x81\xe6.\x81@lost 1");
  // Exactly one step from seed 1, so a shown notice costs one draw.
  EXPECT_EQ(GameRandState(), 1u * 214013u + 2531011u);

  std::string long_text(400, 'x');
  NoticeBox("%s", long_text.c_str());
  // Index 1, because the first box is still in the list.
  const std::string& cut = host::headless::MessageBoxes()[1].text_sjis;
  EXPECT_EQ(cut.substr(cut.size() - 259), std::string(259, 'x'));
  EXPECT_EQ(cut.find_first_not_of('x', cut.size() - 259), std::string::npos);
}

TEST_F(Helpers, MeasureFpsCountsOverOneSecond) {
  // Thirty frames 33 ms apart: the first full second reports ~30.
  uint32_t result = 0;
  // The last call comes at 31 * 33 = 1023 ms, the first one past a full second; the call before it
  // is at 990 ms.
  for (int i = 0; i <= 31; ++i) {
    host::headless::SetClock(static_cast<uint32_t>(1000 + i * 33));
    result = MeasureFps();
  }
  EXPECT_GE(result, 29u);
  EXPECT_LE(result, 31u);
}

}  // namespace
