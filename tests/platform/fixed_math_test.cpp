// Degree trigonometry, directions and sectors, rotation, the integer square
// root and the interval timer.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

#include "host/headless/headless.h"
#include "platform/shell/fixed_math.h"
#include "support/test_support.h"

namespace {

// Checks whole-degree trigonometry and integer geometry against hand-worked rows, identities and
// brute-force sweeps. This fixture sets a 16-bit fixed-point shift before each test, so 1.0 is
// 65536, or 65535 where the sine table tops out. The timer tests at the end run on a second
// fixture and move the headless clock by hand instead of waiting.
class FixedMath : public ::testing::Test {
 protected:
  void SetUp() override { SetFixedPointShift(16); }
};

TEST_F(FixedMath, SineTableFollowsItsRule) {
  for (int i = 0; i <= 90; ++i) {
    // The short pi matters: it is slightly too large, so 30 degrees gives 32768.0004 and truncates
    // to 32768. A full-precision pi gives a sine just under 0.5, and the entry would be 32767. The
    // cap below holds entry 90 at 65535 however its product rounds.
    double v = std::trunc(65536.0 * std::sin(i * 3.1415927 / 180.0));
    EXPECT_EQ(SinTable[i], v > 65535.0 ? 65535 : static_cast<int>(v)) << i;
  }
  EXPECT_EQ(SinTable[0], 0);
  EXPECT_EQ(SinTable[30], 32768);
  EXPECT_EQ(SinTable[90], 65535);
}

TEST_F(FixedMath, SinDegAndCosDegKnownValues) {
  struct Case {
    int32_t degrees, sin, cos;
  };
  // INT32_MIN is 232 modulo 360.
  const Case cases[] = {
      {0, 0, 65535},       {30, 32768, 56755},       {60, 56755, 32768},
      {90, 65535, 0},      {180, 0, -65535},         {210, -32768, -56755},
      {270, -65535, 0},    {300, -56755, 32768},     {360, 0, 65535},
      {390, 32768, 56755}, {-30, -32768, 56755},     {-90, -65535, 0},
      {-360, 0, 65535},    {720 + 45, 46340, 46340}, {INT32_MIN, -SinTable[52], -SinTable[38]},
  };
  // 232 is 180 + 52, so its sine is minus entry 52 and its cosine minus entry 90 - 52 = 38.
  for (const Case& c : cases) {
    EXPECT_EQ(SinDeg(c.degrees), c.sin) << c.degrees;
    EXPECT_EQ(CosDeg(c.degrees), c.cos) << c.degrees;
  }
}

TEST_F(FixedMath, SineAndCosineAgreeAroundTheCircle) {
  // Exact equality needs magnitudes that are truncated first and negated afterwards. The sine of
  // 45 scales to 46340.95, giving 46340 and -46340; rounding down would give -46341 and break the
  // odd symmetry.
  for (int32_t a = -1080; a <= 1080; ++a) {
    ASSERT_EQ(SinDeg(a), CosDeg(a - 90)) << a;
    ASSERT_EQ(SinDeg(a), SinDeg(a + 360)) << a;
    ASSERT_EQ(SinDeg(a), -SinDeg(-a)) << a;
    ASSERT_EQ(CosDeg(a), CosDeg(-a)) << a;
  }
}

TEST_F(FixedMath, FixedFormsAreExactAtTheQuarterPoints) {
  struct Case {
    int32_t degrees, neg_sin, cos;
  };
  const Case cases[] = {
      {0, 0, 65536},       {90, -65536, 0},      {180, 0, -65536},    {270, 65536, 0},
      {-90, 65536, 0},     {-360, 0, 65536},     {360, 0, 65536},     {450, -65536, 0},
      {30, -32768, 56755}, {210, 32768, -56755}, {-30, 32768, 56755}, {-450, 65536, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NegSinFixed(c.degrees), c.neg_sin) << c.degrees;
    EXPECT_EQ(CosFixed(c.degrees), c.cos) << c.degrees;
  }
  // Elsewhere they are the table values, for any angle.
  const int32_t far[] = {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 90, 1 << 30};
  for (int32_t a = -1000; a <= 1000; ++a) {
    // The remainder keeps the sign of a, hence the second fold: -450 % 360 is -90, then 270, where
    // the expected negated sine is +65536.
    int32_t r = ((a % 360) + 360) % 360;
    int32_t neg_sin = r == 90 ? -65536 : r == 270 ? 65536 : -SinDeg(a);
    int32_t cos = r == 0 ? 65536 : r == 180 ? -65536 : CosDeg(a);
    ASSERT_EQ(NegSinFixed(a), neg_sin) << a;
    ASSERT_EQ(CosFixed(a), cos) << a;
  }
  for (int32_t a : far) {
    int64_t r = ((int64_t{a} % 360) + 360) % 360;
    // Quarter points differ from the table by one, so they are left out. None of these five angles
    // is one: INT32_MIN folds to 232 and INT32_MAX to 127, for example.
    if (r % 90 != 0) {
      EXPECT_EQ(NegSinFixed(a), -SinDeg(a)) << a;
      EXPECT_EQ(CosFixed(a), CosDeg(a)) << a;
    }
  }
}

// Expected angles are signed degrees cut toward zero, and only then raised by 360 if negative.
// Towards (-1000, -1) the angle is -179.94, cut to -179, giving 181; folding first would give 180.
TEST_F(FixedMath, AngleBetweenAxesQuadrantEdgesAndTruncation) {
  struct Case {
    int32_t x1, y1, x2, y2, degrees;
  };
  const Case cases[] = {
      {0, 0, 10, 0, 0},
      {0, 0, 0, 10, 90},
      {0, 0, -10, 0, 180},
      {0, 0, 0, -10, 270},
      {5, 5, 5, 5, 0},  // no direction
      {0, 0, 10, 10, 45},
      {0, 0, -10, 10, 135},
      {0, 0, -10, -10, 225},
      {0, 0, 10, -10, 315},
      {0, 0, 1000, -9, 0},     // -0.52 degrees truncates to 0
      {0, 0, 1000, -26, 359},  // -1.49 degrees
      {0, 0, 1000, 9, 0},
      {0, 0, 1000, 26, 1},
      {0, 0, 1, 10000, 89},  // just short of straight down
      {0, 0, -1, 10000, 90},
      {0, 0, -1000, 1, 179},
      {0, 0, -1000, -1, 181},
      {0, 0, 1, -10000, 271},  // -89.997 truncates to -89
      {0, 0, -1, -10000, 270},
      {100, 200, 90, 210, 135},
      {INT32_MIN, 0, INT32_MAX, 0, 0},  // differences beyond 32 bits
      {0, INT32_MAX, 0, INT32_MIN, 270},
  };
  // The last two rows span 2^32 - 1. In 32 bits that difference would wrap to -1, turning the
  // horizontal row's 0 into 180.
  for (const Case& c : cases) {
    EXPECT_EQ(AngleBetween(c.x1, c.y1, c.x2, c.y2), c.degrees)
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST_F(FixedMath, SectorsOfAngleAndDirection) {
  struct Case {
    int32_t degrees, width, sector;
  };
  const Case cases[] = {
      {90, 45, 0}, {112, 45, 0}, {113, 45, 1}, {135, 45, 1}, {0, 45, 6},
      {67, 45, 7}, {68, 45, 0},  {270, 90, 2}, {359, 90, 3}, {0, 0, 0},  // no width: no sector
  };
  // Sector 0 is centred on 90 degrees. With width 45 the half width is 22, so 68 + 22 - 90 = 0
  // opens sector 0 and 113, giving 45, opens sector 1.
  for (const Case& c : cases) {
    EXPECT_EQ(AngleToSector(c.degrees, c.width), c.sector) << c.degrees << "/" << c.width;
  }
  // DirectionBetween also folds values of 360 and above.
  EXPECT_EQ(DirectionBetween(45, 0, 0, 0, 10), 0);
  // The first argument is the sector width. Angle 0 gives 0 + 22 - 90 = -68, folded to 292, and
  // 292 / 45 is 6.
  EXPECT_EQ(DirectionBetween(45, 0, 0, 10, 0), 6);
  EXPECT_EQ(DirectionBetween(360, 0, 0, 10, -1), 0);  // 359 + 180 - 90 = 449 -> 89
  EXPECT_EQ(DirectionBetween(0, 0, 0, 10, 0), 0);
}

TEST_F(FixedMath, RotatePointAboutACentre) {
  struct Case {
    int32_t cx, cy, x, y, degrees, out_x, out_y;
  };
  const Case cases[] = {
      {0, 0, 10, 0, 0, 10, 0},         {0, 0, 10, 0, 90, 0, -10},   {0, 0, 10, 0, 180, -10, 0},
      {0, 0, 10, 0, 270, 0, 10},       {0, 0, 10, 0, -90, 0, 10},   {100, 50, 110, 50, 90, 100, 40},
      {100, 50, 100, 60, 90, 110, 50}, {0, 0, 100, 0, 30, 86, -50},
  };
  // Positive degrees turn +x towards -y, against the sense of AngleBetween. Quarter turns must be
  // exact: a factor of 65535 would cut 10 down to 9. The 30 degree row truncates 86.6 to 86.
  for (const Case& c : cases) {
    int32_t x = 0, y = 0;
    RotatePoint(&x, &y, c.cx, c.cy, c.x, c.y, c.degrees);
    EXPECT_EQ(x, c.out_x) << c.degrees << " from " << c.x << "," << c.y;
    EXPECT_EQ(y, c.out_y) << c.degrees << " from " << c.x << "," << c.y;
  }
  int32_t pair[2];
  // Unlike RotatePoint, this leaves its results in fixed point, so 3 units come back as 3 * 65536.
  RotateOffset(pair, 3, 0, 90, 0, 0);
  EXPECT_EQ(pair[0], 0);
  EXPECT_EQ(pair[1], -3 * 65536);
}

TEST_F(FixedMath, DistanceSquared) {
  EXPECT_EQ(DistanceSquared(0, 0, 3, 4), 25);
  EXPECT_EQ(DistanceSquared(-3, -4, 0, 0), 25);
  // 46340 is the largest integer whose square fits in int32_t.
  EXPECT_EQ(DistanceSquared(46340, 0, 0, 0), 2147395600);
}

TEST_F(FixedMath, IntSqrtRoundsUpAndGivesOneAtTheBottom) {
  struct Case {
    int32_t n, root;
  };
  const Case cases[] = {
      {INT32_MIN, 1},
      {-5, 1},
      {0, 1},
      {1, 1},
      {2, 2},
      {4, 2},
      {5, 3},
      {16, 4},
      {17, 5},
      {2147395600, 46340},
      {2147395601, 46341},
      {INT32_MAX, 46341},
  };
  for (const Case& c : cases) EXPECT_EQ(IntSqrt(c.n), c.root) << c.n;

  // The smallest b >= 1 with b * b >= n, as the linear search defines it.
  auto linear = [](int64_t n) {
    int64_t b = 0;
    // The body runs before the test, so n = 0 still gives 1. The 64-bit b keeps the square from
    // overflowing.
    do ++b;
    while (b * b < n);
    return b;
  };
  for (int32_t n = 0; n <= 20000; ++n) ASSERT_EQ(IntSqrt(n), linear(n)) << n;
  // Roots change just after a square: 46000 * 46000 gives 46000 and one more gives 46001. The last
  // n, 2147395601, still fits in int32_t.
  for (int64_t k = 46000; k <= 46340; ++k) {
    for (int64_t n : {k * k - 1, k * k, k * k + 1}) {
      ASSERT_EQ(IntSqrt(static_cast<int32_t>(n)), n <= k * k ? k : k + 1) << n;
    }
  }
}

class IntervalTimerTest : public tvo_test::HostTest {};

TEST_F(IntervalTimerTest, ProgressTowardsTheDuration) {
  struct Case {
    const char* what;
    uint32_t start, duration, elapsed;
    int32_t max, clamp, progress;
  };
  const Case cases[] = {
      {"at the start", 5000, 1000, 0, 256, 1, 0},
      {"half way", 5000, 1000, 500, 256, 1, 128},
      {"at the end", 5000, 1000, 1000, 256, 1, 256},
      {"clamped past the end", 5000, 1000, 3000, 256, 1, 256},
      {"unclamped past the end", 5000, 1000, 3000, 256, 0, 768},
      {"zero duration is done at once", 5000, 0, 0, 100, 0, 100},
      {"across the clock's wrap", 0xFFFFFF00u, 1024, 512, 100, 1, 50},
      // Long waits whose product leaves 32 bits: still clamped, never negative.
      {"long wait clamped", 0, 1000, 20000000, 256, 1, 256},
      {"long wait unclamped", 0, 1000, 20000000, 256, 0, 5120000},
      {"very long wait clamped", 0, 1, 0xFFFFFFF0u, 65536, 1, 65536},
      {"very long wait unclamped", 0, 1, 0xFFFFFFF0u, 65536, 0, INT32_MAX},
  };
  for (const Case& c : cases) {
    // The clock must be set before the timer starts, since progress is measured from that moment.
    // Starting at 0xFFFFFF00, 512 ms later the clock reads 0x100; the unsigned difference is still
    // 512, and 512 * 100 / 1024 is 50.
    host::headless::SetClock(c.start);
    IntervalTimer t{};
    StartIntervalTimer(&t, c.duration);
    EXPECT_EQ(t.active, 1);
    host::headless::AdvanceClock(c.elapsed);
    EXPECT_EQ(GetTimerProgress(&t, c.max, c.clamp), c.progress) << c.what;
  }
}

TEST_F(IntervalTimerTest, StoppedTimerShowsNoProgress) {
  // The zeroed timer also has duration 0, which in a running timer means done. The inactive state
  // must therefore win, or the result would be 256.
  IntervalTimer t{};
  host::headless::SetClock(100000);
  EXPECT_EQ(GetTimerProgress(&t, 256, 1), 0);
  EXPECT_EQ(GetTimerProgress(&t, 256, 0), 0);
}

}  // namespace
