// The logout, abort and dive: the tunnel table against the formula in
// higher precision, the three blurs against their kernels on small
// pictures, the logout's and the abort's lengths, random draws, collapse
// band, skips to black and shaken pictures, and the dive's gate, white-out,
// end and the gate's fate when the dive is cut off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/scene/abort_effect.h"
#include "adventure/scene/dive_effect.h"
#include "adventure/scene/dive_gate.h"
#include "adventure/scene/logout_effect.h"
#include "adventure/scene/pixel_passes.h"
#include "adventure/scene/scene_layers.h"
#include "adventure/scene/tile_dissolve_effect.h"
#include "adventure/text/line_trace.h"
#include "adventure/transition_fixture.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"

namespace {

using tvo_test::gBattleCalls;

// The game's generator, stepped here in step with it.
struct Lcg {
  // Wraps modulo 2^32 by unsigned overflow. It has to equal GameRandState() bit for bit, so a
  // single draw too many or too few in an effect shows as a mismatch from then on.
  uint32_t state;
  // Steps first and then returns bits 16 to 30 of the new state, so results run from 0 to 32,767
  // and the seed itself is never returned.
  int32_t Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
  }
  // Advances the state past draws whose values a test doesn't need, keeping this generator level
  // with the game's.
  void Skip(int32_t n) {
    for (int32_t i = 0; i < n; ++i) Next();
  }
};

// Adds picture and channel helpers that follow the display's current 16-bit layout. They read
// is565_ at every call, so the same expectations serve 565 and 555.
class StoryTransitionTest : public tvo_test::TransitionTest {
 protected:
  // Gives repeatable, strongly varying pixels, stored row by row. A neighbour fetched from the
  // wrong place then almost surely changes a result, which a smooth picture could hide.
  std::vector<uint16_t> Pattern(int32_t w, int32_t h, uint32_t seed) const {
    std::vector<uint16_t> v(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = static_cast<uint16_t>(((i + seed) * 2654435761u) >> 9);
    return v;
  }
  // Channels 0 blue, 1 green, 2 red of the display's layout.
  uint32_t Max(int c) const { return c == 1 && is565_ ? 63 : 31; }
  // Blue sits at bit 0 and green at bit 5 in both layouts. Red starts at bit 11 in 565 and at bit
  // 10 in 555, because green has six bits in one and five in the other.
  uint32_t Shift(int c) const { return c == 0 ? 0 : c == 1 ? 5 : (is565_ ? 11 : 10); }
  // The mask also drops bit 15 in 555, which Pattern may set although no channel uses it.
  uint32_t Ch(uint16_t p, int c) const { return (p >> Shift(c)) & Max(c); }
  // Takes channels in the order blue, green, red. Values must already fit their channel, since
  // nothing is masked here and an overflow would spill into the next one.
  uint16_t Pack(const uint32_t ch[3]) const {
    return static_cast<uint16_t>((ch[2] << Shift(2)) | (ch[1] << Shift(1)) | (ch[0] << Shift(0)));
  }
  // Moves each channel t/32 of its remaining way to full, rounded down. A channel of 12 with t =
  // 20 becomes 12 + 19 x 20 / 32 = 23. At t = 31 a black channel reaches 30, so pure white isn't
  // reached from black.
  uint16_t TowardsWhite(uint16_t p, int32_t t) const {
    uint32_t ch[3];
    for (int c = 0; c < 3; ++c) ch[c] = Ch(p, c) + (Max(c) - Ch(p, c)) * t / 32;
    return Pack(ch);
  }
  // Counts the updates until the effect marks itself dead, the last one included. It stops right
  // there because the following frame reaps the object. An effect that is dead already gives 0,
  // and the limit turns an endless effect into a failed count.
  int32_t Frames(ScreenObject* effect, int32_t limit = 1000) {
    int32_t n = 0;
    while (!effect->dead && n < limit) {
      AdvFrame();
      ++n;
    }
    return n;
  }
};

TEST_F(StoryTransitionTest, TunnelTableFollowsItsFormulaWithFourWaySymmetry) {
  std::vector<TunnelEntry> table;
  BuildTunnelTable(&table, 640, 480, 32, 32);
  ASSERT_EQ(table.size(), size_t{640 * 480});
  // The table is stored column by column, 480 entries to a column, unlike the pictures in these
  // tests, which are stored row by row.
  auto at = [&](int32_t x, int32_t y) { return table[static_cast<size_t>(x) * 480 + y]; };
  // These four pixels lie one step from the centre on both axes, so the distance is the root of 2:
  // 432 x 32 / 1.41421 - 32 = 9,743, and 9,743 - 38 x 256 = 15.
  for (auto [x, y] : {std::pair{319, 239}, {320, 239}, {319, 240}, {320, 240}}) {
    EXPECT_EQ(at(x, y).depth, 15) << x << "," << y << ": 9,743 kept to 8 bits";
  }
  // The corners are 400 away from the centre: 432 / 400 x 32 - 32 = 2.56, which is cut to 2.
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}}) {
    EXPECT_EQ(at(x, y).depth, 2) << x << "," << y;
  }
  // The formula in long double, independently of the game's arithmetic.
  // Where its value is an integer up to rounding (the diagonal's angle, the
  // depths of distances that divide 13,824) the integer is meant.
  auto truncate = [](long double v, int32_t* near_integer) {
    const long double r = std::round(v);
    if (std::fabs(v - r) < 1e-9L) {
      ++*near_integer;
      return static_cast<int32_t>(r);
    }
    // Cuts towards zero, which matters for angles just off the vertical. At (319, 0) the value is
    // about -0.83 and becomes 0, where rounding down would give -1 and, after the 0x3F mask, 63.
    return static_cast<int32_t>(v);
  };
  int32_t near_angles = 0, near_depths = 0, off_diagonal = 0;
  // Half the screen's diagonal, 400, plus 32 gives 432, so the depth stays above zero even in the
  // corners.
  const long double c = std::sqrt(240.0L * 240.0L + 320.0L * 320.0L) + 32;
  for (int32_t x = 0; x < 320; ++x) {
    for (int32_t y = 0; y < 240; ++y) {
      // Distances are taken to (320, 240), so within this quadrant dx and dy are at least 1 and
      // the division by d can't meet a zero.
      const long double dx = 320 - x, dy = 240 - y;
      const long double d = std::sqrt(dx * dx + dy * dy);
      const int32_t depth = truncate(c / d * 32 - 32, &near_depths) & 0xFF;
      // The count before the call tells whether this very pixel was near an integer, so that any
      // such pixel off the diagonal can be counted separately.
      const int32_t before = near_angles;
      const int32_t v = truncate(std::acos(dy / d) / std::acos(0.0L) * 64 - 1, &near_angles) & 0x3F;
      if (near_angles != before && dx != dy) ++off_diagonal;
      ASSERT_EQ(at(x, y).depth, depth) << x << "," << y;
      ASSERT_EQ(at(x, y).angle, v) << x << "," << y;
      ASSERT_EQ(at(x, 479 - y).depth, depth);
      // The quadrants share one byte of angle: v is 0 to 62 at the upper left, 128 - v at the
      // lower left, 128 + v at the lower right and 255 - v at the upper right.
      ASSERT_EQ(at(x, 479 - y).angle, 128 - v) << x << "," << y;
      ASSERT_EQ(at(639 - x, 479 - y).depth, depth);
      ASSERT_EQ(at(639 - x, 479 - y).angle, 128 + v) << x << "," << y;
      ASSERT_EQ(at(639 - x, y).depth, depth);
      ASSERT_EQ(at(639 - x, y).angle, 255 - v) << x << "," << y;
    }
  }
  EXPECT_EQ(at(300, 220).angle, 31) << "the diagonal is half a right angle: 32 - 1";
  // The diagonal dx = dy runs from 1 to 240 within the quadrant, which gives exactly 240 pixels.
  EXPECT_EQ(near_angles, 240) << "only the diagonal sits on a step of the angle";
  EXPECT_EQ(off_diagonal, 0);
  // A whole distance with two non-zero legs has a prime factor of the form 4k + 1, and 13,824 =
  // 2^9 x 3^3 has none. An irrational distance can't give a whole depth either.
  EXPECT_EQ(near_depths, 0) << "no distance of the screen gives a whole depth";
}

TEST_F(StoryTransitionTest, BlursComputeEachPixelFromThePictureBeforeThePass) {
  // The kernels as the three passes define them, per channel, from the
  // centre C and its upper, lower, left and right neighbours.
  struct Px5 {
    // The order centre, up, down, left, right is relied on by the brace initialisers further down.
    uint32_t c, u, d, l, r;
  };
  using Formula = uint32_t (*)(const Px5&);
  struct Pass {
    BlurPass pass;
    const char* name;
    // Which of the two kernels holds at (x, y), and each kernel's red,
    // green and blue.
    bool (*first)(int32_t x, int32_t y);
    // The first index is 0 where the predicate holds and 1 elsewhere; the second runs red, green,
    // blue.
    Formula kernels[2][3];
  };
  // The divisions round down and the weights don't always reach the divisor. A form such as (c + 2
  // x 7 neighbours) / 16 keeps only 15/16, so a plain 31 becomes 29, and the abort's five equal
  // weights over 8 bring it to 19. Changing a rounding or a weight changes how fast a picture
  // darkens over repeated passes.
  const Pass passes[] = {
      {BLUR_LOGOUT,
       "logout",
       [](int32_t, int32_t y) { return (y & 4) != 0; },
       {{[](const Px5& p) { return (p.u + 4 * p.l + p.r + p.d + p.c) / 8; },
         [](const Px5& p) { return (p.c + 2 * (p.u + 4 * p.l + p.r + p.d)) / 16; },
         [](const Px5& p) { return (p.c + 2 * (p.u + 4 * p.l + p.r + p.d)) / 16; }},
        {[](const Px5& p) { return (p.c + 2 * (p.u + 4 * p.r + p.l + p.d)) / 16; },
         [](const Px5& p) { return (p.u + 4 * p.r + p.l + p.d + p.c) / 8; },
         [](const Px5& p) { return (p.c + 2 * (p.u + 4 * p.r + p.l + p.d)) / 16; }}}},
      {BLUR_ABORT,
       "abort",
       [](int32_t x, int32_t y) { return (x / 16 + y / 16) % 2 == 0; },
       {{[](const Px5& p) { return (p.u + p.l + p.r + p.d + p.c) / 8; },
         [](const Px5& p) { return (p.u + 4 * p.c + p.l + p.r + p.d) / 8; },
         [](const Px5& p) { return 2 * (p.u + p.l + p.r + p.d + p.c) / 16; }},
        {[](const Px5& p) { return (p.u + 4 * p.c + p.l + p.r + p.d) / 8; },
         [](const Px5& p) { return (p.u + p.l + p.r + p.d + p.c) / 8; },
         [](const Px5& p) { return 2 * (p.u + 4 * p.c + p.l + p.r + p.d) / 16; }}}},
      {BLUR_DIVE,
       "dive",
       [](int32_t, int32_t y) { return y % 2 == 1; },
       {{[](const Px5& p) { return (p.d + 4 * p.l + p.c + p.u + p.r) / 8; },
         [](const Px5& p) { return (p.c + 2 * (p.u + 4 * p.l + p.r + p.d)) / 16; },
         [](const Px5& p) { return 2 * (p.u + 4 * p.l + p.c + p.r + p.d) / 16; }},
        {[](const Px5& p) { return (p.c + 2 * (p.d + 4 * p.r + p.u + p.l)) / 16; },
         [](const Px5& p) { return (p.u + 4 * p.r + p.l + p.c + p.d) / 8; },
         [](const Px5& p) { return (p.c + 2 * (p.u + 4 * p.r + p.l + p.d)) / 16; }}}},
  };
  // Large enough to contain both kernels of every pass: the logout's bands are 4 rows high and the
  // abort's chequered cells measure 16 by 16. Neither side is a multiple of 16, so cut-off cells
  // are covered as well.
  constexpr int32_t kW = 40, kH = 36;
  for (bool is565 : {true, false}) {
    // The format has to be settled before any surface is made or any channel is read, because
    // packing and unpacking both follow is565_.
    if (is565 != is565_) {
      ReleaseDisplay();
      StartDisplay(is565);
    }
    for (const Pass& pass : passes) {
      SCOPED_TRACE(testing::Message() << pass.name << (is565 ? " 565" : " 555"));
      // This copy is what the expectations read. The surface is overwritten in place, so a pass
      // that used neighbours it had already blurred would differ from it.
      const std::vector<uint16_t> before = Pattern(kW, kH, pass.pass);
      auto surface = Make(kW, kH, 0, before);
      BlurInPlace(surface.get(), pass.pass);
      const std::vector<uint16_t> after = Pixels(surface.get());
      auto in = [&](int32_t x, int32_t y) { return before[static_cast<size_t>(y) * kW + x]; };
      // The outermost rows and columns are left out, since these formulas need all four
      // neighbours.
      for (int32_t y = 1; y + 1 < kH; ++y) {
        for (int32_t x = 1; x + 1 < kW; ++x) {
          const int k = pass.first(x, y) ? 0 : 1;
          uint32_t ch[3];
          for (int c = 0; c < 3; ++c) {
            const Px5 p = {Ch(in(x, y), c), Ch(in(x, y - 1), c), Ch(in(x, y + 1), c),
                           Ch(in(x - 1, y), c), Ch(in(x + 1, y), c)};
            // Kernels are listed red, green, blue.
            ch[c] = pass.kernels[k][2 - c](p);
          }
          ASSERT_EQ(after[static_cast<size_t>(y) * kW + x], Pack(ch)) << x << "," << y;
        }
      }
      // On a plain picture every pixel, the border's too, comes out as its
      // kernel gives for five equal pixels: on the border, short of
      // neighbours, the weights still add up.
      auto plain = Make(kW, kH, 0, std::vector<uint16_t>(kW * kH, before[0]));
      // With equal pixels the position of each weight no longer matters, only their sum. That
      // makes the border checkable without stating which pixel stands in for a missing neighbour.
      BlurInPlace(plain.get(), pass.pass);
      for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
          const int k = pass.first(x, y) ? 0 : 1;
          uint32_t ch[3];
          for (int c = 0; c < 3; ++c) {
            const uint32_t v = Ch(before[0], c);
            ch[c] = pass.kernels[k][2 - c](Px5{v, v, v, v, v});
          }
          ASSERT_EQ(Px(plain.get(), x, y), Pack(ch)) << "plain " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(StoryTransitionTest, LogoutRunsSixtyTwoUpdatesOfSparksAndBlurAndEndsBlack) {
  PaintBackBuffer(0);
  // Seeding comes before the start, so the first comparison also shows that starting the logout
  // draws no random numbers.
  GameSrand(777);
  Lcg lcg{777};
  auto* logout = Start<LogoutEffect>({});
  EXPECT_EQ(gCurrentScreens.effect, logout);
  EXPECT_EQ(gBattleCalls.active, std::vector<int32_t>{0});
  // The capture is half-way to white.
  const uint16_t whitened = Px(logout->surface, 320, 240);
  EXPECT_GE(Red5(whitened), 14u);
  EXPECT_LE(Red5(whitened), 17u);
  int32_t updates = 0;
  while (!logout->dead && updates < 100) {
    AdvFrame();
    ++updates;
    // 32 sparks of three random numbers each while the level is above 0.
    lcg.Skip(updates <= 32 ? 96 : 0);
    // Compared after every update, so a failure names the first one that goes out of step. From
    // update 33 to the end, at 62, the state must stand still.
    ASSERT_EQ(GameRandState(), lcg.state) << "update " << updates;
  }
  EXPECT_EQ(updates, 62);
  EXPECT_EQ(gGameContext->fill_mode, 1);
  EXPECT_EQ(gGameContext->fill_colour, 0);
  EXPECT_EQ(Screen(320, 240), 0) << "the frame of its end is black already";
  EXPECT_EQ(gCurrentScreens.effect, logout) << "the slot is given up at the reap";
  AdvFrame();
  EXPECT_EQ(gCurrentScreens.effect, nullptr);
  EXPECT_EQ(gBattleCalls.active, std::vector<int32_t>{0}) << "the battle stays held";
}

TEST_F(StoryTransitionTest, AbortStatesLastSixteenSixteenEightAndSixteenUpdates) {
  PaintBackBuffer(Rgb5(10, 20, 30));
  auto* abort = Start<AbortEffect>({});
  std::vector<int32_t> states;
  while (!abort->dead && states.size() < 200) {
    // Recorded before the frame runs, so each entry is the state the update began in, and the
    // lengths add up to 16 + 16 + 8 + 16 = 56.
    states.push_back(abort->state);
    AdvFrame();
  }
  std::vector<int32_t> expected;
  for (auto [state, n] :
       {std::pair{ABORT_GRID, 16}, {ABORT_NOISE, 16}, {ABORT_COLLAPSE, 8}, {ABORT_LINE, 16}}) {
    expected.insert(expected.end(), n, state);
  }
  EXPECT_EQ(states, expected);
  EXPECT_EQ(gGameContext->fill_mode, 1);
  EXPECT_EQ(gGameContext->fill_colour, 0);
  EXPECT_EQ(Screen(320, 239), 0);
}

TEST_F(StoryTransitionTest, AbortDrawsThePictureOutOfAThinningBandAndThenAWhiteLine) {
  // Every row of the capture its own colour.
  std::vector<uint16_t> rows(640 * 480);
  for (int32_t y = 0; y < 480; ++y) {
    // The largest value is 479 x 131 + 7 = 62,756, which fits in 16 bits. Every row therefore has
    // a distinct value, and (pixel - 7) / 131 gives its number back.
    std::fill_n(&rows[static_cast<size_t>(y) * 640], 640, static_cast<uint16_t>(y * 131 + 7));
  }
  gBackBuffer->WritePixels(rows.data(), 640, 480);
  auto* abort = Start<AbortEffect>({});
  abort->state = ABORT_COLLAPSE;
  // State and counter are set by hand and Draw is called without an update, so the band is exactly
  // the one for 192.
  abort->counter = 192;
  // Its rows 239 - 192 x 239 / 256 = 60 to 192 x 240 / 256 + 240 = 420.
  abort->surface->WritePixels(rows.data(), 640, 480);
  abort->Draw();
  EXPECT_EQ(Screen(320, 0), rows[60 * 640]);
  // The band's lower end is exclusive, so the last screen row shows row 419, not 420.
  EXPECT_EQ(Screen(320, 479), rows[419 * 640]);
  const int32_t middle = (Screen(5, 240) - 7) / 131;
  EXPECT_GE(middle, 239) << "half way down the band, as the stretch steps";
  EXPECT_LE(middle, 240);
  abort->state = ABORT_LINE;
  // At 256 the line spans the full width, as both end pixels show, while the rows directly above
  // and below are black.
  abort->counter = 256;
  abort->Draw();
  EXPECT_EQ(Screen(0, 239), WhiteColour());
  EXPECT_EQ(Screen(639, 239), WhiteColour());
  EXPECT_EQ(Screen(320, 238), 0);
  EXPECT_EQ(Screen(320, 240), 0);
}

TEST_F(StoryTransitionTest, LogoutAbortAndDissolveDrawTheirPictureAtTheShakeOffset) {
  for (int32_t which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    PaintBackBuffer(Rgb5(31, 31, 31));
    ScreenObject* effect = which == 0   ? static_cast<ScreenObject*>(Start<LogoutEffect>({}))
                           : which == 1 ? static_cast<ScreenObject*>(Start<AbortEffect>({}))
                                        : Start<TileDissolveEffect>({{8, 1}});
    // The effect has captured white by now. Painting the screen blue afterwards makes every pixel
    // that Draw leaves alone recognisable.
    PaintBackBuffer(Rgb5(0, 0, 31));
    gShakeX = 5;
    gShakeY = 3;
    effect->Draw();
    // The shake is global, so it is cleared before the checks and can't reach the next effect.
    gShakeX = gShakeY = 0;
    EXPECT_EQ(Screen(4, 100), Rgb5(0, 0, 31)) << "left of the shifted picture";
    // Only a difference from blue is asked for, because each effect changes its captured white in
    // its own way.
    EXPECT_NE(Screen(5, 100), Rgb5(0, 0, 31));
    EXPECT_EQ(Screen(100, 2), Rgb5(0, 0, 31)) << "above the shifted picture";
    EXPECT_NE(Screen(100, 3), Rgb5(0, 0, 31));
    ResetScene();
  }
}

TEST_F(StoryTransitionTest, ASkipDuringTheLogoutOrTheAbortLeavesBlackAtOnce) {
  struct Case {
    const char* name;
    bool logout;
    int32_t state;  // the abort's state when the press comes
    uint32_t mouse;
    int32_t skip_mode;
  };
  const Case cases[] = {
      {"logout, left press", true, 0, MOUSE_LEFT_PRESSED, 0},
      {"logout, skip mode", true, 0, 0, 1},
      {"abort grid", false, ABORT_GRID, MOUSE_LEFT_PRESSED, 0},
      {"abort noise", false, ABORT_NOISE, MOUSE_LEFT_PRESSED, 0},
      {"abort collapse", false, ABORT_COLLAPSE, 0, 1},
      {"abort line", false, ABORT_LINE, MOUSE_LEFT_PRESSED, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each case, with the screen painted white, so that black left by the previous
    // case can't satisfy the checks.
    gGameContext->fill_mode = 0;
    PaintBackBuffer(Rgb5(31, 31, 31));
    ScreenObject* effect =
        c.logout ? static_cast<ScreenObject*>(Start<LogoutEffect>({})) : Start<AbortEffect>({});
    AdvFrame();
    // One ordinary frame has run before the state is forced, so the skip arrives in an effect
    // already under way.
    effect->state = c.state;
    gSkipActive = c.skip_mode;
    AdvFrame(c.mouse);
    gSkipActive = 0;
    EXPECT_TRUE(effect->dead) << c.name;
    EXPECT_EQ(gGameContext->fill_mode, 1) << c.name;
    EXPECT_EQ(gGameContext->fill_colour, 0) << c.name;
    EXPECT_EQ(Screen(0, 0), 0) << c.name;
    EXPECT_EQ(Screen(320, 240), 0) << c.name;
    ResetScene();
  }
}

TEST_F(StoryTransitionTest, DiveDrawsEachPixelFromTheTextureByItsTableEntry) {
  auto* dive = Start<DiveEffect>({});
  const std::vector<uint16_t> texture = Pattern(256, 256, 3);
  dive->surface->WritePixels(texture.data(), 256, 256);
  dive->frames = 37;
  // The scroll counts eighths of a texel: 1,605 / 8 gives 200 and the remainder of 5 must not
  // show.
  dive->scroll = 8 * 200 + 5;
  dive->Draw();
  for (auto [x, y] : {std::pair{0, 0}, {319, 239}, {320, 240}, {100, 400}, {639, 1}, {500, 123}}) {
    const TunnelEntry e = dive->tunnel[static_cast<size_t>(x) * 480 + y];
    // Both sums wrap at the texture's edge. At (639, 1) the angle is 219, so 219 + 37 = 256 reads
    // row 0. At (0, 0) the depth of 2 reads column 202.
    const int32_t row = (e.angle + 37) % 256, col = (e.depth + 200) % 256;
    EXPECT_EQ(Screen(x, y), texture[static_cast<size_t>(row) * 256 + col]) << x << "," << y;
  }
}

TEST_F(StoryTransitionTest, DiveWhiteOutBrightensEachPixelByARandomShareOfItsLevel) {
  // With one plain colour over the whole picture, each result depends on that pixel's random
  // number alone.
  PaintBackBuffer(Rgb5(4, 8, 12));
  auto* dive = Start<DiveEffect>({});
  dive->state = DIVE_WHITE_OUT;
  dive->white_level = 160;
  GameSrand(2024);
  Lcg lcg{2024};
  dive->Draw();
  std::vector<uint16_t> expected(640 * 480);
  for (uint16_t& p : expected) {
    // Level 160 gives a base of 20, so the shares run from 20 to 27 and the cap of 31 isn't
    // reached here. The draws are taken in row order, one per pixel, and a different order in Draw
    // would fail the comparison.
    p = TowardsWhite(Rgb5(4, 8, 12), std::min(lcg.Next() % 8 + 160 / 8, 31));
  }
  EXPECT_EQ(Pixels(gBackBuffer), expected);
}

TEST_F(StoryTransitionTest, DiveOpensItsGateOnTheHundredTwentyEighthUpdateWhitensAndEnds) {
  PaintBackBuffer(Rgb5(5, 5, 5));
  auto* dive = Start<DiveEffect>({});
  EXPECT_EQ(gBattleCalls.active, std::vector<int32_t>{0});
  // Runs updates 1 to 127; the frame after the loop is the 128th.
  for (int32_t update = 1; update < 128; ++update) {
    AdvFrame();
    ASSERT_EQ(dive->gate, nullptr) << update;
  }
  AdvFrame();
  // Kept separately because the gate is still examined after the dive has ended.
  DiveGate* gate = dive->gate;
  ASSERT_NE(gate, nullptr) << "created on the 128th update";
  // The gate draws in front of the tunnel on layer 8; it would hold the
  // scene's layers still on layer 12.
  EXPECT_EQ(gScreenObjects->CountInLayer(8), 0);
  AdvFrame();
  EXPECT_EQ(gate->layer, 8);
  EXPECT_EQ(gScreenObjects->CountInLayer(8), 3) << "the gate and its two line traces";
  // 8 updates of tracing, 8 of flash, 8 of parting and 8 of burst.
  int32_t updates = 1;
  while (gate->state != GATE_OPEN && updates < 100) {
    AdvFrame();
    ++updates;
  }
  EXPECT_EQ(updates, 32);
  EXPECT_EQ(gScreenObjects->CountInLayer(8), 1) << "the traces went when the lines parted";
  EXPECT_EQ(dive->white_level, 0);
  // The white starts on the update after the gate has opened and needs 256 / 16 = 16 steps.
  for (int32_t level = 16; level <= 256; level += 16) {
    AdvFrame();
    EXPECT_EQ(dive->white_level, level);
  }
  EXPECT_EQ(dive->state, DIVE_WHITE_OUT);
  // Counted from the start, the gate opens on update 160, the level is full on 176 and the dive
  // dies on 192. Unlike the logout, it gives up the effect slot in the frame of its end.
  EXPECT_EQ(Frames(dive), 16);
  EXPECT_EQ(gCurrentScreens.effect, nullptr);
  EXPECT_EQ(gBattleCalls.active, (std::vector<int32_t>{0, 1})) << "the battle scene comes back";
  EXPECT_EQ(gBattleCalls.scene, (std::vector<int32_t>{0, 1}));
  // The gate outlives the dive while it closes: 8 updates, the first in
  // the frame that closed it.
  EXPECT_EQ(gate->state, GATE_CLOSING);
  EXPECT_EQ(Frames(gate), 7);
  // One more frame reaps the dead gate and empties its layer.
  AdvFrame();
  EXPECT_EQ(gScreenObjects->CountInLayer(8), 0);
  EXPECT_EQ(gScreenObjects->CountInLayer(12), 0);
}

TEST_F(StoryTransitionTest, AnyPressOpensTheDivesGateAtOnceEvenOneThatAdvancedText) {
  struct Case {
    const char* name;
    uint32_t mouse;
    uint16_t pad;
    int32_t skip_mode;
  };
  const Case cases[] = {
      {"left press", MOUSE_LEFT_PRESSED, 0, 0},
      {"button 1", 0, PAD_BUTTON1, 0},
      {"skip mode", 0, 0, 1},
  };
  for (const Case& c : cases) {
    auto* dive = Start<DiveEffect>({});
    for (int i = 0; i < 5; ++i) AdvFrame();
    ASSERT_EQ(dive->gate, nullptr);
    gSkipActive = c.skip_mode;
    // Input is set by hand and the objects are updated directly, so that the click counts as
    // consumed at the moment the dive looks at it.
    MouseButtonState = c.mouse;
    GamePad.pressed = c.pad;
    gClickConsumed = 1;
    UpdateScreenObjects();
    gSkipActive = 0;
    MouseButtonState = 0;
    GamePad.pressed = 0;
    EXPECT_NE(dive->gate, nullptr) << c.name;
    // Five frames plus this update: the press opens the gate without moving the frame count ahead
    // to 128.
    EXPECT_EQ(dive->frames, 6) << c.name;
    ResetScene();
  }
  // A right press does not.
  auto* dive = Start<DiveEffect>({});
  AdvFrame(MOUSE_RIGHT_PRESSED);
  EXPECT_EQ(dive->gate, nullptr);
}

TEST_F(StoryTransitionTest, ADiveCutOffTakesItsGateAndTheGatesLinesAlong) {
  auto* dive = Start<DiveEffect>({});
  AdvFrame(MOUSE_LEFT_PRESSED);
  // The press creates the gate; its traces exist only after this further frame.
  AdvFrame();
  DiveGate* gate = dive->gate;
  ASSERT_NE(gate, nullptr);
  ASSERT_NE(gate->traces[0], nullptr);
  LineTrace* trace = gate->traces[0];
  // Another transition's starter kills the current effect.
  gCurrentScreens.effect->Kill();
  // The death flags pass from dive to gate to trace within the Kill call. They are read before the
  // next frame, which takes the dead objects out of their layers.
  EXPECT_TRUE(dive->dead);
  EXPECT_TRUE(gate->dead);
  EXPECT_TRUE(trace->dead);
  EXPECT_EQ(gCurrentScreens.effect, nullptr);
  AdvFrame();
  EXPECT_EQ(gScreenObjects->CountInLayer(8), 0);
  EXPECT_EQ(gScreenObjects->CountInLayer(12), 0);
  // The whole scene killed at once, gate and all.
  auto* again = Start<DiveEffect>({});
  AdvFrame(MOUSE_LEFT_PRESSED);
  AdvFrame();
  ASSERT_NE(again->gate, nullptr);
  // Here the layers must be empty at once, without a frame to reap them. The gate can be reached
  // both through the dive and as an object of its own, and both routes have to work together.
  gScreenObjects->KillAll();
  EXPECT_EQ(gScreenObjects->CountInLayer(8), 0);
  EXPECT_EQ(gScreenObjects->CountInLayer(12), 0);
}

TEST_F(StoryTransitionTest, OpenDiveGateDrawsItsLinesAtRowsTwoTwentyTwoAndTwoFiftySeven) {
  auto* gate = new DiveGate();
  gScreenObjects->Add(gate, nullptr);
  gScreenObjects->FlushPending();
  gate->state = GATE_OPEN;
  PaintBackBuffer(0);
  gate->Draw();
  const uint16_t green = PackScreenColor(29, 255, 72);
  // The range reaches four rows beyond each line, so a thicker or displaced line would be noticed.
  for (int32_t row = 218; row <= 261; ++row) {
    const bool line = row == 222 || row == 257;
    EXPECT_EQ(Screen(10, row), line ? green : 0) << row;
  }
  gate->Close();
  gate->Update();  // the lines part by 8 x 16 / 36 rows and fade by 8 / 36
  PaintBackBuffer(0);
  gate->Draw();
  // 8 x 16 / 36 is 3 in whole rows, so the lines move from 222 to 219 and from 257 to 260.
  EXPECT_NE(Screen(10, 219), 0);
  EXPECT_NE(Screen(10, 260), 0);
  EXPECT_EQ(Screen(10, 222), 0);
  EXPECT_LT(Green5(Screen(10, 219)), Green5(green));
}

}  // namespace
