// Line traces: rasterisation, the eased front, the white tail, the erase
// sweep and clipping.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "adventure/text/line_trace.h"
#include "adventure/text_fixture.h"

namespace tvo_test {
namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

// The polyline is a flat list of x, y pairs closed by a pair whose x is -1. The countdowns of the
// points are dropped here, so the cases compare positions and order alone.
Points Rasterised(std::vector<int32_t> polyline) {
  std::vector<TracePoint> out;
  LineTrace::Rasterise(polyline.data(), &out);
  Points p;
  for (const TracePoint& t : out) p.emplace_back(t.x, t.y);
  return p;
}

class LineTraceTest : public TextTest {
 protected:
  // The slots are the trace's parameter layout: 8 steps, 9 tail length, 10 to 12 the colour, 22
  // the polyline and 24 the owner. The polyline vector dies when this call returns, so the trace
  // must have built its points by then; tests read Points() straight afterwards.
  LineTrace* Trace(std::vector<int32_t> polyline, int32_t steps = 8, int32_t tail = 8,
                   ScreenObject* owner = nullptr, int32_t r = 24, int32_t g = 100, int32_t b = 77) {
    ScreenObjectParams p{};
    p.words[8] = steps;
    p.words[9] = tail;
    p.words[10] = r;
    p.words[11] = g;
    p.words[12] = b;
    p.SetPointer(22, polyline.data());
    p.SetPointer(24, owner);
    auto* t = NewLineTrace();
    AddScreenObject(t, &p);
    gScreenObjects->FlushPending();
    return t;
  }
  // A point counts as lit from a countdown of 0 upwards, so one that has faded to the plain line
  // colour still counts. A negative countdown marks a point not yet reached or already erased.
  static int32_t Lit(const LineTrace* t) {
    int32_t n = 0;
    for (const TracePoint& p : t->Points()) n += p.countdown >= 0;
    return n;
  }
  uint16_t Pixel(int32_t x, int32_t y) { return Px(gBackBuffer, x, y); }
};

TEST_F(LineTraceTest, RasterisesEachSegmentWithBothEnds) {
  struct Case {
    const char* name;
    std::vector<int32_t> polyline;
    Points points;
  };
  const Case cases[] = {
      {"x-major: stored before the step",
       {10, 10, 13, 11, -1, 0},
       {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
      // y-major: the error grows before the pixel is stored, so the x step
      // comes early (and runs one past the end point).
      {"y-major: error grows first", {0, 0, 2, 3, -1, 0}, {{1, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"backwards", {3, 0, 0, 0, -1, 0}, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
      {"shared corner stored twice",
       {0, 0, 2, 0, 2, 1, -1, 0},
       {{0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 1}}},
      {"single point has no segment", {5, 5, -1, 0}, {}},
      {"starts with the end mark", {-1, 0, 4, 4, -1, 0}, {}},
  };
  // Each segment stores both its ends, which is why the corner case gives 3 + 2 = 5 points with
  // (2, 0) twice. With fewer than two points before the end mark there is no segment and the list
  // stays empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rasterised(c.polyline), c.points);
  }
  std::vector<TracePoint> none;
  LineTrace::Rasterise(nullptr, &none);
  EXPECT_TRUE(none.empty());
}

TEST_F(LineTraceTest, FrontEasesOverTheRevealSteps) {
  // 36 points, 8 steps: the front reads the counter before it grows.
  LineTrace* t = Trace({0, 0, 35, 0, -1, 0});
  ASSERT_EQ(t->Points().size(), 36u);
  // The eased progress adds 8, 7, 6 and so on up to 36, and with 36 points that sum is the number
  // lit. The first update still uses progress 0, so state turns 1 on the eighth update with 35
  // points lit and the last point follows on the ninth.
  const int32_t lit[] = {0, 8, 15, 21, 26, 30, 33, 35, 36, 36};
  for (int32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i + 1);
    t->Update();
    EXPECT_EQ(Lit(t), lit[i]);
    EXPECT_EQ(t->state, i < 7 ? 0 : 1);
  }
  // Closing erases with the same easing, then the trace goes.
  for (int32_t i = 0; i < 20; ++i) t->Update();
  t->Close();
  EXPECT_EQ(t->state, 2);
  // The erase lags by one update in the same way: the first still leaves 36, the next takes 8
  // away. The trace dies on the eighth update with one point still lit, so dead is checked before
  // each update to catch an early end.
  const int32_t left[] = {36, 28, 21, 15, 10, 6, 3, 1};
  for (int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(t->dead, 0);
    t->Update();
    EXPECT_EQ(Lit(t), left[i]);
  }
  EXPECT_EQ(t->dead, 1);
}

TEST_F(LineTraceTest, TailLightsWhiteAndFadesToTheLineColour) {
  LineTrace* t = Trace({100, 50, 140, 50, -1, 0}, 1, 8, nullptr, 24, 100, 77);
  // The ramp: base + (255 - base) x k(k + 1)/2 / 36, white at the end.
  ASSERT_EQ(t->Ramp().size(), 9u);
  // The ramp has tail + 1 entries, from the line colour at 0 to white at 8. For k = 4, c is 10, so
  // red is 24 + 2310 / 36 = 88, green 143 and blue 126, with integer division throughout.
  for (int32_t k = 0; k <= 8; ++k) {
    const int32_t c = k * (k + 1) / 2;
    EXPECT_EQ(t->Ramp()[k],
              PackScreenColor(24 + 231 * c / 36, 100 + 155 * c / 36, 77 + 178 * c / 36));
  }
  EXPECT_EQ(t->Ramp()[8], PackScreenColor(255, 255, 255));
  // One step: the whole line is reached on the second update.
  t->Update();
  t->Update();
  DrawAll();
  EXPECT_EQ(Pixel(100, 50), PackScreenColor(255, 255, 255));
  EXPECT_EQ(Pixel(140, 50), PackScreenColor(255, 255, 255));
  // Seven more updates bring the fade to the last shade before the line colour, 30, 104, 81
  // against 24, 100, 77. The eighth must land on the line colour exactly.
  for (int32_t i = 0; i < 7; ++i) t->Update();
  DrawAll();
  EXPECT_NE(Pixel(120, 50), PackScreenColor(24, 100, 77));
  t->Update();
  DrawAll();
  EXPECT_EQ(Pixel(120, 50), PackScreenColor(24, 100, 77));
  EXPECT_EQ(Pixel(120, 51), 0);
}

TEST_F(LineTraceTest, PointsOffScreenAreNotDrawnAndOwnersMoveTheLine) {
  // A diagonal through the whole screen and beyond it.
  LineTrace* t = Trace({-20, -20, 700, 700, -1, 0}, 1, 0);
  for (int32_t i = 0; i < 3; ++i) t->Update();
  DrawAll();
  EXPECT_EQ(Pixel(0, 0), PackScreenColor(24, 100, 77));
  EXPECT_EQ(Pixel(479, 479), PackScreenColor(24, 100, 77));
  t->Kill();

  ScreenObject owner;
  owner.x = 200;
  owner.y = 100;
  // The owner's position is added when drawing, so the point (5, 0) appears at (205, 100) and
  // nothing at (5, 0). The owner is a local that the trace points to, so the trace is killed
  // before it goes out of scope.
  LineTrace* owned = Trace({0, 0, 10, 0, -1, 0}, 1, 0, &owner);
  owned->Update();
  owned->Update();
  DrawAll();
  EXPECT_EQ(Pixel(205, 100), PackScreenColor(24, 100, 77));
  EXPECT_EQ(Pixel(5, 0), 0);
  owned->Kill();
}

TEST_F(LineTraceTest, RankingScreenPartsLeaveTheTopRowsAlone) {
  ScreenObject ranking;
  gCurrentScreens.ranking_screen = &ranking;
  ScreenObject part;
  // The owner is recognised as part of the ranking screen through its resource pointer. Rows 0 to
  // 39 are then left out, and row 40 is the first one drawn.
  part.resource = &ranking;
  LineTrace* t = Trace({10, 0, 10, 60, -1, 0}, 1, 0, &part);
  t->Update();
  t->Update();
  DrawAll();
  EXPECT_EQ(Pixel(10, 39), 0);
  EXPECT_EQ(Pixel(10, 40), PackScreenColor(24, 100, 77));
  // Any other owner draws the whole line.
  ScreenObject other;
  LineTrace* u = Trace({20, 0, 20, 60, -1, 0}, 1, 0, &other);
  u->Update();
  u->Update();
  DrawAll();
  EXPECT_EQ(Pixel(20, 0), PackScreenColor(24, 100, 77));
  t->Kill();
  u->Kill();
  gCurrentScreens.ranking_screen = nullptr;
}

TEST_F(LineTraceTest, EmptyPolylineAndZeroStepsStillRunTheirStates) {
  LineTrace* empty = Trace({-1, 0});
  for (int32_t i = 0; i < 8; ++i) empty->Update();
  EXPECT_EQ(empty->state, 1);
  DrawAll();
  empty->Close();
  for (int32_t i = 0; i < 8; ++i) empty->Update();
  EXPECT_EQ(empty->dead, 1);

  // No steps and no tail: the whole line at once in its own colour.
  LineTrace* t = Trace({0, 5, 9, 5, -1, 0}, 0, 0);
  EXPECT_EQ(t->total, 1);
  t->Update();
  t->Update();
  EXPECT_EQ(Lit(t), 10);
  DrawAll();
  EXPECT_EQ(Pixel(9, 5), PackScreenColor(24, 100, 77));
}

TEST_F(LineTraceTest, LongPolylinesAreCappedNotOverrun) {
  std::vector<TracePoint> out;
  const int32_t poly[] = {0, 0, 2000000000, 0, -1, 0};
  LineTrace::Rasterise(poly, &out);
  EXPECT_EQ(out.size(), static_cast<size_t>(TRACE_POINTS_MAX));
}

}  // namespace
}  // namespace tvo_test
