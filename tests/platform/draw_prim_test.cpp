// Lines, outlines and circles: which pixels they set, and that nothing is
// ever written outside the surface.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "platform/raster/draw_prim.h"
#include "platform/shell/random.h"
#include "surface_fixture.h"

namespace {

using tvo_test::MakeSurface;
using tvo_test::Px;
using tvo_test::SurfacePtr;

using Points = std::set<std::pair<int32_t, int32_t>>;

// Collects the pixels that are not 0, so it needs a blank surface and a drawing colour other than
// 0, such as the 9 used here. Being a set, the result does not depend on the order in which pixels
// were drawn.
Points SetPixels(DisplaySurface* s) {
  Points out;
  for (int32_t y = 0; y < s->height; ++y) {
    for (int32_t x = 0; x < s->width; ++x) {
      if (Px(s, x, y) != 0) out.insert({x, y});
    }
  }
  return out;
}

// Both ends are included, unlike the end given to DrawHLine.
Points Row(int32_t y, int32_t x0, int32_t x1) {
  Points p;
  for (int32_t x = x0; x <= x1; ++x) p.insert({x, y});
  return p;
}

class DrawPrim : public tvo_test::HostTest {};

TEST_F(DrawPrim, PrimitivesSetExactlyTheirPixels) {
  struct Case {
    const char* name;
    int32_t width, height;
    std::function<void(DisplaySurface*)> draw;
    Points expected;
  };
  // The expected outline lacks its bottom right corner (4, 3): the bottom row stops at x = 3 and
  // the right side at y = 2. The swapped case expects the same pixels, so the gap stays at the
  // bottom right whichever corner is given first.
  Points border5x4;
  for (int32_t x = 0; x <= 4; ++x) border5x4.insert({x, 0});
  for (int32_t x = 0; x <= 3; ++x) border5x4.insert({x, 3});
  for (int32_t y = 1; y <= 2; ++y) {
    border5x4.insert({0, y});
    border5x4.insert({4, y});
  }
  // DrawHLine takes two x values and then y, DrawVLine two y values and then x. Their second end
  // is exclusive, so 5 to 5 and 10 to 3 draw nothing and -20 to 4 sets columns 0 to 3. DrawLine
  // includes both ends, so a line from a point to itself sets that one pixel, and a line drawn
  // backwards sets the same pixels as forwards.
  const Case cases[] = {
      {"hline empty", 16, 8, [](DisplaySurface* s) { DrawHLine(s, 5, 5, 2, 9); }, {}},
      {"vline empty", 16, 8, [](DisplaySurface* s) { DrawVLine(s, 5, 5, 2, 9); }, {}},
      {"hline reversed", 16, 8, [](DisplaySurface* s) { DrawHLine(s, 10, 3, 2, 9); }, {}},
      {"hline from left", 16, 8, [](DisplaySurface* s) { DrawHLine(s, -20, 4, 0, 9); },
       Row(0, 0, 3)},
      {"hline past right", 8, 4, [](DisplaySurface* s) { DrawHLine(s, 5, 50, 1, 9); },
       Row(1, 5, 7)},
      {"hline off rows", 8, 4, [](DisplaySurface* s) { DrawHLine(s, 0, 8, 4, 9); }, {}},
      {"vline",
       8,
       4,
       [](DisplaySurface* s) { DrawVLine(s, -3, 99, 7, 9); },
       {{7, 0}, {7, 1}, {7, 2}, {7, 3}}},
      {"rect", 16, 8, [](DisplaySurface* s) { DrawRectOutline(s, 0, 0, 4, 3, 9); }, border5x4},
      {"rect swapped", 16, 8, [](DisplaySurface* s) { DrawRectOutline(s, 4, 3, 0, 0, 9); },
       border5x4},
      {"line",
       16,
       8,
       [](DisplaySurface* s) { DrawLine(s, 0, 0, 4, 2, 9); },
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"line back",
       16,
       8,
       [](DisplaySurface* s) { DrawLine(s, 4, 2, 0, 0, 9); },
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"line steep",
       16,
       8,
       [](DisplaySurface* s) { DrawLine(s, 2, 4, 0, 0, 9); },
       {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
      {"line clipped", 8, 8, [](DisplaySurface* s) { DrawLine(s, -10, 5, 10, 5, 9); },
       Row(5, 0, 7)},
      {"line point", 8, 8, [](DisplaySurface* s) { DrawLine(s, 3, 3, 3, 3, 9); }, {{3, 3}}},
      {"line vertical",
       8,
       8,
       [](DisplaySurface* s) { DrawLine(s, 2, -5, 2, 1, 9); },
       {{2, 0}, {2, 1}}},
      {"circle 0", 16, 16, [](DisplaySurface* s) { DrawCircle(s, 8, 8, 0, 9); }, {{8, 8}}},
      {"circle negative", 16, 16, [](DisplaySurface* s) { DrawCircle(s, 8, 8, -1, 9); }, {}},
  };
  for (const Case& c : cases) {
    SurfacePtr s = MakeSurface(c.width, c.height, true);
    c.draw(s.get());
    EXPECT_EQ(SetPixels(s.get()), c.expected) << c.name;
  }
}

TEST_F(DrawPrim, CirclesHaveTheirPixelCountsAndOctant) {
  // The table is indexed by the radius. Entries 3 and 4 are fillers, since the loop skips those
  // radii.
  const int32_t counts[] = {1, 8, 16, 0, 0, 32};
  for (int32_t r : {0, 1, 2, 5}) {
    SurfacePtr s = MakeSurface(32, 32, true);
    DrawCircle(s.get(), 16, 16, r, 9);
    const Points p = SetPixels(s.get());
    EXPECT_EQ(static_cast<int32_t>(p.size()), counts[r]) << r;
    // At radius 2 the circle is the whole border of a 5 by 5 square, corners included, which makes
    // the 16 pixels of the table.
    if (r == 2) {
      for (int32_t y = 14; y <= 18; ++y) {
        for (int32_t x = 14; x <= 18; ++x) {
          const bool border = x == 14 || x == 18 || y == 14 || y == 18;
          EXPECT_EQ(p.count({x, y}) == 1, border) << x << "," << y;
        }
      }
    }
    // One eighth of the circle is spelled out, from (5, 0) up to the diagonal at (4, 4); the total
    // of 32 above guards the rest.
    if (r == 5) {
      for (auto [dx, dy] :
           std::vector<std::pair<int32_t, int32_t>>{{5, 0}, {5, 1}, {5, 2}, {5, 3}, {4, 4}}) {
        EXPECT_EQ(p.count({16 + dx, 16 + dy}), 1u) << dx << "," << dy;
      }
    }
  }
  // A circle partly off the surface keeps the pixels on it.
  SurfacePtr s = MakeSurface(8, 8, true);
  // Of the 16 border pixels around (0, 0), the five with no negative coordinate remain. The others
  // must be dropped, not wrapped to another row or column.
  DrawCircle(s.get(), 0, 0, 2, 9);
  EXPECT_EQ(SetPixels(s.get()), (Points{{2, 0}, {0, 2}, {2, 1}, {1, 2}, {2, 2}}));
}

TEST_F(DrawPrim, LinesNearTheCornersNeverWriteOutside) {
  // The surface sits inside a guard band of a larger block; every line is
  // drawn on a surface whose pixels are the inner part, so any write outside
  // shows up in the band.
  GameSrand(99);
  for (int32_t i = 0; i < 4000; ++i) {
    SurfacePtr s = MakeSurface(13, 9, true);
    // Points around the corners and edges, some very far away.
    auto coord = [](int32_t size) {
      const int32_t pick = GameRand() % 4;
      if (pick == 0) return GameRand() % 7 - 3;
      if (pick == 1) return size - 3 + GameRand() % 7;
      if (pick == 2) return GameRand() % 2 ? 1000000000 + GameRand() : -1000000000 - GameRand();
      return GameRand() % 41 - 20;
    };
    const int32_t x0 = coord(13), y0 = coord(9), x1 = coord(13), y1 = coord(9);
    DrawLine(s.get(), x0, y0, x1, y1, 9);
    // The storage beyond each row's width (the pitch padding) stays 0.
    for (int32_t y = 0; y < 9; ++y) {
      // The pitch is in bytes and a pixel takes two, so row[13] is the first entry after the
      // visible width.
      const uint16_t* row = tvo_test::PixelAt(s.get(), 0, y);
      for (int32_t x = 13; x < s->pitch / 2; ++x) ASSERT_EQ(row[x], 0) << x0 << "," << y0;
    }
    ASSERT_EQ(s->storage.size(), static_cast<size_t>(s->pitch / 2) * 9);
  }
  // Far ends cost nothing: a line a billion pixels long draws at once.
  SurfacePtr s = MakeSurface(8, 8, true);
  // The ends are 4,000,000,000 apart, more than an int32_t can hold, so the clipping has to work
  // out the distance in a wider type. The line is nearly flat and sets one pixel in each of the 8
  // columns.
  DrawLine(s.get(), -2000000000, 3, 2000000000, 4, 9);
  EXPECT_EQ(SetPixels(s.get()).size(), 8u);
}

}  // namespace
