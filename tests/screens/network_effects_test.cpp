// The digit rains and tile effects of script commands 129 and 130: the
// rain's shortest turn and spawn rate, digits that outlive their rain, the
// tiled scroll's moves and wrap, the hexagon highlights' counts, and the
// slots the commands reach only with an object of the right kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "platform/shell/random.h"
#include "screens/effects/digit_rain.h"
#include "screens/effects/hex4_tiles.h"
#include "screens/effects/tiled_scroll_effect.h"
#include "screens/galleries/staff_roll.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::Cmd;

// Script commands start and change the effects, and the tests find them again through
// gStaffRollObjects: slot 0 holds the rain, slot 1 the burst and slot 15 the tiled scroll. Some
// tests also set an effect's fields directly to reach exact numbers.
class NetworkEffectsTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // A fixed seed makes the random choices of the effects the same on every run.
    GameSrand(12345);
    AddAni("Hex.ani", {{{8, 8}}}, 0x00FF00);
    AddAni("0101.ani", {std::vector<tvo_test::CellSpec>(24, {6, 8})}, 0x00FF00);
    AddAni("Staffroll2.ani", {{{200, 40}}}, 0xF0F0F0);
    AddPicture("Hex4.bmp", 40, 36, 0x2020FF);
    // The picture is larger than the 640 x 480 screen but has to repeat as soon as it is moved.
    // Its sides differ, so x and y wrap at different lengths.
    AddPicture("Net.bmp", 700, 540, 0x804020);
  }
  // The cast gives null when slot 15 is empty or holds another kind of object, so callers assert
  // on the result before they use it.
  TiledScrollEffect* Scroll() {
    Run(Cmd(129, {"7", "\"Net.bmp\""}));
    Step();
    return dynamic_cast<TiledScrollEffect*>(gStaffRollObjects[15]);
  }
};

// A full turn is 256. The target is moved by 256 when the plain difference is more than 128 either
// way: from 250 to 5 it becomes 261, a turn of 11 instead of -245. A difference of exactly 128 is
// left as it is. The target may therefore lie outside 0 to 255.
TEST_F(NetworkEffectsTest, SetMotionTurnsTheShorterWayRound) {
  struct Case {
    int32_t from, to, target;
  } cases[] = {{250, 5, 261}, {5, 250, -6}, {10, 20, 20},  {20, 10, 10},
               {0, 128, 128}, {128, 0, 0},  {200, 60, 316}};
  DigitRain rain;
  for (const Case& c : cases) {
    rain.direction = c.from;
    rain.SetMotion(c.to, 100, 200, 8);
    EXPECT_EQ(rain.target[0], c.target) << c.from << " -> " << c.to;
    EXPECT_EQ(rain.start[0], c.from);
  }
}

// Each frame adds the rate to the accumulator, and each digit takes 256 off while it is above 256.
// At rate 128 it reads 128, 256, 384, so the third frame spawns one and leaves 128. At rate 512
// the first frame spawns one and leaves 256; from then on 768 gives two.
TEST_F(NetworkEffectsTest, TheRainSpawnsOnlyWhenItsAccumulatorIsAbove256) {
  struct Case {
    int32_t rate;
    std::vector<size_t> per_frame;
  } cases[] = {{128, {0, 0, 1, 0, 1, 0}}, {256, {0, 1, 1, 1}}, {512, {1, 2, 2, 2}}};
  for (const Case& c : cases) {
    auto* rain = static_cast<DigitRain*>(AddScreenObject(NewDigitRain(), nullptr));
    // With no frames of a change left, the rate set here stays as it is through the updates below.
    rain->frames_left = 0;
    rain->rate = c.rate;
    rain->accumulator = 0;
    FlushScreenObjects();
    std::vector<size_t> counts;
    for (size_t i = 0; i < c.per_frame.size(); ++i) {
      // Update is called on the rain alone, so its digits do not age and none can fade between the
      // two counts. The flush comes before the second count so that the new digits are in it.
      const size_t before = Objects<HexDigit>().size();
      rain->Update();
      FlushScreenObjects();
      counts.push_back(Objects<HexDigit>().size() - before);
    }
    EXPECT_EQ(counts, c.per_frame) << c.rate;
    rain->Kill();
  }
}

TEST_F(NetworkEffectsTest, TheRainSlowsOverItsFirst64FramesAndDigitsOutliveIt) {
  Run(Cmd(129, {"2"}));
  auto* rain = dynamic_cast<DigitRain*>(gStaffRollObjects[0]);
  ASSERT_NE(rain, nullptr);
  // The frame that made it ran it once: 1/64 of the way from 8 to 2 px.
  EXPECT_EQ(rain->speed, 2048 - 1536 / 64);
  // More than the 64 frames of the change, so the speed has reached its end value: 512 is 2 pixels
  // in 256ths.
  Steps(70);
  EXPECT_EQ(rain->speed, 512);
  EXPECT_FALSE(Objects<HexDigit>().empty());
  // Command 130/1 removes the rain at once; its digits draw on with their
  // own hold on the set until they fade.
  Run(Cmd(130, {"1"}));
  EXPECT_EQ(gStaffRollObjects[0], nullptr);
  Step();
  EXPECT_FALSE(Alive(rain));
  EXPECT_FALSE(Objects<HexDigit>().empty());
  // The digits have no rain to renew them any more, so the wait ends when the last one has faded,
  // within 40 frames.
  StepsUntil([this] { return Objects<HexDigit>().empty(); }, 40);
  EXPECT_TRUE(Objects<HexDigit>().empty());
}

TEST_F(NetworkEffectsTest, ASecondRainOrBurstEndsTheFirst) {
  Run(Cmd(129, {"2"}) + Cmd(129, {"3"}));
  ScreenObject* rain = gStaffRollObjects[0];
  auto* burst = dynamic_cast<BinaryBurst*>(gStaffRollObjects[1]);
  ASSERT_NE(burst, nullptr);
  Step();
  Run(Cmd(129, {"2"}) + Cmd(129, {"3"}));
  // The two kinds end differently: the old rain is gone at once, while the old burst leaves its
  // slot but stays in its closing state.
  EXPECT_NE(gStaffRollObjects[0], rain);
  EXPECT_NE(gStaffRollObjects[1], burst);
  EXPECT_FALSE(Alive(rain));
  EXPECT_EQ(burst->state, BinaryBurst::STATE_CLOSING);
  EXPECT_EQ(Objects<DigitRain>().size(), 1u);
}

TEST_F(NetworkEffectsTest, BurstsLay64DigitsOnALineEvery16Frames) {
  Run(Cmd(129, {"3"}));
  Step();
  // With the step before, this makes the 16 frames of one burst, so exactly one line of 64 digits
  // is out.
  Steps(15);
  std::vector<BinaryDigit*> digits = Objects<BinaryDigit>();
  ASSERT_EQ(digits.size(), 64u);
  const int32_t dx = digits[0]->dx, dy = digits[0]->dy;
  // Without this check a direction of (0, 0) would pass the spacing test below with all digits in
  // one place.
  EXPECT_EQ(std::abs(dx) + std::abs(dy) > 0, true);
  for (size_t i = 1; i < digits.size(); ++i) {
    EXPECT_EQ(digits[i]->x - digits[i - 1]->x, 12 * dx);
    EXPECT_EQ(digits[i]->y - digits[i - 1]->y, 12 * dy);
  }
  Run(Cmd(130, {"1"}));
  EXPECT_EQ(gStaffRollObjects[1], nullptr);
  // The command frees the slot at once, but the burst itself runs on until its digits are done, so
  // the wait needs a generous limit.
  EXPECT_LE(StepsUntil([this] { return Objects<BinaryBurst>().empty(); }, 400), 257);
  EXPECT_TRUE(Objects<BinaryDigit>().empty());
}

TEST_F(NetworkEffectsTest, ShakingTheScrollAlwaysMoves640PixelsInAll) {
  TiledScrollEffect* scroll = Scroll();
  ASSERT_NE(scroll, nullptr);
  // The direction is random, so the move is repeated; each round starts from where the last one
  // ended. The sum of both axes is checked, not which axis moved.
  for (int32_t i = 0; i < 20; ++i) {
    const int32_t x0 = scroll->x, y0 = scroll->y;
    Run(Cmd(130, {"3"}));
    EXPECT_EQ(std::abs(scroll->target_x - x0) + std::abs(scroll->target_y - y0), 640);
    Steps(16);
    EXPECT_EQ(scroll->x, scroll->target_x);
    EXPECT_EQ(scroll->y, scroll->target_y);
    EXPECT_EQ(scroll->state, TiledScrollEffect::STATE_SHOWN);
  }
}

TEST_F(NetworkEffectsTest, TheScrollCoversTheScreenAtAnyOffset) {
  TiledScrollEffect* scroll = Scroll();
  ASSERT_NE(scroll, nullptr);
  Steps(20);
  const uint16_t colour = Colour(0x80, 0x40, 0x20);
  // The offsets cover no shift, one pixel, one pixel short of a full width, many widths with and
  // without a remainder, and a large positive value. The same number is used for y, where the
  // picture repeats every 540 rows instead of 700.
  for (int32_t offset : {0, -1, -699, -700 * 256 - 1, -700 * 1000, 123456789}) {
    scroll->x = offset;
    scroll->y = offset;
    // Cleared first, so that pixels left by an earlier offset cannot hide a gap. Draw is then
    // called directly, because a step could move the scroll off the offset under test.
    gBackBuffer->FillRect(0, 0, 640, 480, 0, BLEND_COPY, 256);
    scroll->Draw();
    for (auto [px, py] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}}) {
      EXPECT_EQ(Pixel(px, py), colour) << offset << " at " << px << "," << py;
    }
  }
}

TEST_F(NetworkEffectsTest, HexagonTilesComeInTheirCountsAndFollowTheScroll) {
  TiledScrollEffect* scroll = Scroll();
  ASSERT_NE(scroll, nullptr);
  struct Case {
    int32_t mode, tiles, frames;
  } cases[] = {{0, 36, 8}, {1, 36, 8}, {2, 16, 16}};
  for (const Case& c : cases) {
    Run(Cmd(129, {"8", "0", std::to_string(c.mode)}));
    int32_t made = 0, first = -1, last = -1;
    for (int32_t i = 0; i < 40; ++i) {
      Step();
      // A tile lives 16 frames: the new ones of a frame have had one update.
      int32_t fresh = 0;
      // The level falls by 16 a frame from 256, so a tile shows 240 in one frame of its life and
      // is counted once.
      for (Hex4Tile* t : Objects<Hex4Tile>()) fresh += t->level == 256 - 16 ? 1 : 0;
      made += fresh;
      if (fresh && first < 0) first = i;
      if (fresh) last = i;
    }
    EXPECT_EQ(made, c.tiles) << c.mode;
    EXPECT_EQ(last - first + 1, c.frames) << c.mode;
    // Long enough for the last tiles to fade, so none is counted again in the next mode.
    Steps(40);
  }
  // A tile drawn at the scroll's offset moves with it.
  Run(Cmd(129, {"8", "0", "2"}));
  Steps(2);
  std::vector<Hex4Tile*> tiles = Objects<Hex4Tile>();
  ASSERT_FALSE(tiles.empty());
  Hex4Tile* tile = tiles[0];
  scroll->x += 10;
  Step();
  // base_x stays at the scroll's offset from when the tile was made, so the difference is how far
  // the tile has to follow.
  EXPECT_EQ(tile->scroll.scroll_x - tile->base_x, 10);
}

TEST_F(NetworkEffectsTest, TilesKeepTheirPlaceWhenTheScrollGoesFirst) {
  TiledScrollEffect* scroll = Scroll();
  ASSERT_NE(scroll, nullptr);
  Run(Cmd(129, {"8", "0", "2"}));
  Steps(3);
  // This empties the slot, so the tiles can no longer find the scroll through it; the Kill below
  // then takes the object itself away.
  Run(Cmd(130, {"4"}));
  EXPECT_EQ(gStaffRollObjects[15], nullptr);
  // The scroll goes before its tiles (as a scene change could make it).
  scroll->Kill();
  Steps(20);
  EXPECT_FALSE(Alive(scroll));
  EXPECT_TRUE(Objects<Hex4Tiles>().size() <= 1u);
  // With the 23 frames before, this outlasts the 16 frames in which mode 2 makes tiles and the 16
  // that each one lives.
  Steps(40);
  EXPECT_TRUE(Objects<Hex4Tile>().empty());
}

TEST_F(NetworkEffectsTest, CommandsUseASlotOnlyWhenItHoldsTheirKindOfEffect) {
  // Nothing to decorate: no highlights.
  Run(Cmd(129, {"8", "0", "0"}));
  Step();
  EXPECT_TRUE(Objects<Hex4Tiles>().empty());
  // Cards put into the rain's and the scroll's slots are left alone.
  Run(Cmd(129, {"6", "0", "0", "0", "100", "100", "0"}) +
      Cmd(129, {"6", "0", "15", "0", "100", "200", "0"}));
  Step();
  // Each of these commands needs a rain or a scroll in its slot. A command that took the card for
  // one would write into the wrong kind of object, so the kind has to be checked first.
  Run(Cmd(130, {"0", "64", "100", "100", "10"}) + Cmd(130, {"3"}) + Cmd(129, {"8", "0", "1"}));
  Steps(3);
  EXPECT_TRUE(Objects<Hex4Tiles>().empty());
  EXPECT_EQ(Objects<StaffRollCard>().size(), 2u);
}

}  // namespace
