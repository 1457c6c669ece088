// The chapter title (command 68) and the chapter end (command 69): the
// hexagon band, the letter placement, when each screen closes and empties its
// slot, the hiss's volume and the static's grey range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "platform/raster/display.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "screens/menus/chapter_end_screen.h"
#include "screens/menus/chapter_title_screen.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::CellSpec;
using tvo_test::Cmd;
using tvo_test::FrameInput;

// Opens the chapter title and chapter end screens, directly or through commands 68 and 69, and
// counts frames to pin down when they react to input, close and empty the slot they share,
// gCurrentScreens.chapter_screen. A title test that needs letters calls AddChapterAni before
// OpenTitle, because the letters are laid out as the screen is created. Tests that open several
// screens step well past each close, so that leftover letters and captions are gone before the
// next one. The hexagon layout and the volume formula are checked as plain functions without the
// fixture.
class ChapterScreensTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    gChapterFileSystem = gMainFileSystem;
    // Clearing the table leaves chapter 1 as the one entry with a stem.
    std::memset(gChapterFlowInfo, 0, sizeof gChapterFlowInfo);
    std::strcpy(gChapterFlowInfo[1].stem, "Chap00");
    AddAni("Hex2.ani", {{{18, 26, 9, 13}}});
    gSkipToggle = 0;
    gSystemData.skip_read_only = 0;
  }
  void TearDown() override {
    gSkipToggle = 0;
    ScreenTest::TearDown();
    // This pointer is just a second name for the main file system, so it is cleared and not
    // deleted.
    gChapterFileSystem = nullptr;
  }
  // The chapter set: the caption cell, then letters of these widths (hot
  // spot at their centre, height 40).
  // Each set gets a stem of its own, so that a test can make several.
  void AddChapterAni(const std::vector<int32_t>& widths) {
    std::vector<CellSpec> cells = {{100, 20, 50, 10}};
    for (int32_t w : widths) cells.push_back({w, 40, w / 2, 20});
    // The counter rises before it is used, so the first set is "Chap01" and the "Chap00" from
    // SetUp stays without a picture set. The new stem replaces the old one, so chapter 1 opens the
    // set added last.
    std::snprintf(gChapterFlowInfo[1].stem, sizeof gChapterFlowInfo[1].stem, "Chap%02d", ++sets_);
    AddAni(std::string(gChapterFlowInfo[1].stem) + ".ani", {cells});
  }
  int32_t sets_ = 0;
  ChapterTitleScreen* OpenTitle(int32_t chapter = 1) {
    ScreenObjectParams p{};
    p.words[1] = chapter;
    return static_cast<ChapterTitleScreen*>(AddScreenObject(NewChapterTitleScreen(), &p));
  }
  ChapterEndScreen* OpenEnd(int32_t chapter = 1) {
    ScreenObjectParams p{};
    p.words[1] = chapter;
    return static_cast<ChapterEndScreen*>(AddScreenObject(NewChapterEndScreen(), &p));
  }
};

TEST(HexBand, TilesStayRightOfX128InAHexagonalBandOfAtMostFourEachSide) {
  // The layout is random, so the limits are tried with several seeds.
  for (uint32_t seed : {1u, 7u, 12345u, 99999u}) {
    SCOPED_TRACE(seed);
    GameSrand(seed);
    const std::vector<Point> tiles = LayoutHexBand();
    ASSERT_FALSE(tiles.empty());
    std::map<int32_t, int32_t> per_column;
    for (const Point& t : tiles) {
      EXPECT_GE(t.x, 128);
      EXPECT_EQ(t.x % 9, 0);
      // Odd columns centre on 240, even ones 13 px higher.
      const int32_t centre = (t.x / 9) % 2 == 1 ? 240 : 227;
      EXPECT_EQ((t.y - centre) % 26, 0) << t.x << "," << t.y;
      // The rows run from -4 to +3 steps of 26 around the centre, which is where the limit of 8
      // tiles in a column comes from.
      EXPECT_GE(t.y, centre - 4 * 26);
      EXPECT_LT(t.y, centre + 4 * 26);
      ++per_column[t.x];
    }
    for (auto [x, n] : per_column) EXPECT_LE(n, 8) << x;
  }
  // Two draws a column, 72 columns.
  GameSrand(5);
  LayoutHexBand();
  const uint32_t after = GameRandState();
  GameSrand(5);
  // 72 x 2 = 144 bare draws from the same seed must end in the same state. The columns left of x =
  // 128 give no tiles but still draw, and skipping their draws would shift the random numbers that
  // follow.
  for (int32_t i = 0; i < 144; ++i) GameRand();
  EXPECT_EQ(GameRandState(), after);
}

TEST_F(ChapterScreensTest, TheTitleHoldsTheSlotLaysOutTilesAndPlacesLettersRightAligned) {
  struct Case {
    std::vector<int32_t> widths;
    std::vector<int32_t> xs;  // expected letter x
    int32_t caption_delay;
  };
  // Caption cell 100 wide at sx 0 (hot spot 50); letters follow in the
  // picture. W = sx(CN) - sx(C1) + hx(CN).
  const Case cases[] = {
      // One letter of 20: W = 10, x = 640 - 10 - 10 - 10 + 0 + 10.
      {{20}, {620}, 0},
      // 20, 30, 40 at sx 100, 120, 150: W = 50 + 20 = 70;
      // base = 640 - 70 - 20 - 10 = 540.
      {{20, 30, 40}, {550, 575, 610}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widths.size());
    AddChapterAni(c.widths);
    ChapterTitleScreen* s = OpenTitle();
    EXPECT_EQ(gCurrentScreens.chapter_screen, s);
    ASSERT_EQ(s->letter_count, static_cast<int32_t>(c.widths.size()));
    for (size_t i = 0; i < c.widths.size(); ++i) {
      ASSERT_NE(s->letters[i], nullptr);
      EXPECT_EQ(s->letters[i]->x, c.xs[i]);
      EXPECT_EQ(s->letters[i]->y, 220);
      EXPECT_EQ(s->letters[i]->delay, 2 * static_cast<int32_t>(i));
    }
    ASSERT_NE(s->caption, nullptr);
    EXPECT_EQ(s->caption->delay, c.caption_delay);
    EXPECT_EQ(s->caption->home_x, 582);
    ASSERT_FALSE(s->tiles.empty());
    // The band appears from left to right: a tile at x = 135 waits 2 frames, one at 630 waits 9.
    for (HexTile* t : s->tiles) EXPECT_EQ(t->delay, t->x / 64);
    s->Kill();
    Steps(20);
    EXPECT_EQ(gCurrentScreens.chapter_screen, nullptr);
  }
}

TEST_F(ChapterScreensTest, ALetterTracesThenBurstsAndTheCaptionOfOneLetterStartsWithIt) {
  AddChapterAni({20});
  ChapterTitleScreen* s = OpenTitle();
  ChapterTitleLetter* l = s->letters[0];
  ChapterTitleCaption* c = s->caption;
  Step();  // frame 1: the trace starts, the caption slides
  EXPECT_EQ(l->state, 1);
  EXPECT_NE(l->trace, nullptr);
  EXPECT_EQ(c->state, 1);
  Steps(7);  // the trace's 7 frames
  EXPECT_EQ(l->state, 2);
  EXPECT_EQ(l->trace, nullptr);
  // The letter comes to rest after 1 + 7 + 16 = 24 frames.
  Steps(16);
  EXPECT_EQ(l->state, 3);
  EXPECT_EQ(l->progress, 136);
}

TEST_F(ChapterScreensTest, TheTitleClosesAtFrame128OrOnSkipOnceTheLastLetterRests) {
  AddChapterAni({20, 20, 20});
  {
    SCOPED_TRACE("no input");
    ChapterTitleScreen* s = OpenTitle();
    Steps(127);
    EXPECT_EQ(s->state, 0);
    Step();
    EXPECT_EQ(s->state, 1);
    // The screen lets go of its tiles and letters as it starts to close, but it keeps the slot for
    // at least 15 frames more.
    EXPECT_EQ(s->tiles.size(), 0u);
    EXPECT_EQ(s->letters[0], nullptr);
    Steps(15);
    EXPECT_EQ(gCurrentScreens.chapter_screen, s);
    Step();
    Step();
    EXPECT_EQ(gCurrentScreens.chapter_screen, nullptr);
    // Gives the pieces that outlive the screen time to go before the next title opens.
    Steps(40);
  }
  {
    SCOPED_TRACE("a press before the last letter rests is ignored");
    ChapterTitleScreen* s = OpenTitle();
    Step();
    for (int32_t i = 0; i < 10; ++i) Step({MOUSE_LEFT_PRESSED});
    EXPECT_EQ(s->state, 0);
    // The pointer is fetched now because closing clears the screen's letter pointers.
    ChapterTitleLetter* last = s->letters[2];
    StepsUntil([last] { return last->state == 3; }, 100);
    // The earlier presses were dropped and not stored, so the screen stays open until a new one
    // comes.
    EXPECT_EQ(s->state, 0);
    Step({0, PAD_BUTTON3});
    EXPECT_EQ(s->state, 1);
    Steps(40);
    EXPECT_EQ(gCurrentScreens.chapter_screen, nullptr);
  }
  {
    SCOPED_TRACE("skip mode closes in the frame the last letter rests");
    ChapterTitleScreen* s = OpenTitle();
    ChapterTitleLetter* last = s->letters[2];
    gSkipToggle = 1;
    int32_t frames = 0;
    while (last->state != 3 && frames < 100) {
      Step();
      ++frames;
      // Skip mode is on from the start, yet the screen must stay open while the last letter is
      // still moving.
      EXPECT_EQ(s->state, 0);
    }
    // Letter 2: trace from frame 5 for 7 frames, 16 of burst.
    EXPECT_EQ(frames, 4 + 7 + 16 + 1);
    // The screen joined its layer before its letters and so updates first:
    // it sees the rest in the next frame.
    Step();
    EXPECT_EQ(s->state, 1);
    gSkipToggle = 0;
    Steps(40);
  }
}

TEST_F(ChapterScreensTest, ATitleWithoutItsPicturesOrChapterStillEndsTheWait) {
  // "Chap00.ani" is missing; chapter 70 lies outside the table; a set
  // with one tick has a caption and no letters; 20 letters are cut to 16.
  struct Case {
    int32_t chapter;
    std::vector<int32_t> widths;  // empty: no set at all
    bool add_set;
    int32_t letters;
    bool caption;
  };
  // The order of the rows matters: the first needs the "Chap00" stem, which the later rows replace
  // when they add a set of their own.
  const Case cases[] = {
      {1, {}, false, 0, false},
      {70, {}, false, 0, false},
      {1, {}, true, 0, true},
      {1, std::vector<int32_t>(20, 4), true, 16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter * 100 + c.letters);
    if (c.add_set) AddChapterAni(c.widths);
    ChapterTitleScreen* s = OpenTitle(c.chapter);
    EXPECT_EQ(s->letter_count, c.letters);
    EXPECT_EQ(s->caption != nullptr, c.caption);
    // Nothing to wait for: a press closes it.
    Step({MOUSE_LEFT_PRESSED});
    // A title with letters ignores this early press and closes by its own timer at frame 128,
    // within the 200 frames allowed below.
    if (c.letters == 0) {
      EXPECT_EQ(s->state, 1);
    }
    EXPECT_LE(StepsUntil([] { return gCurrentScreens.chapter_screen == nullptr; }, 200), 199);
    Steps(40);
  }
}

TEST_F(ChapterScreensTest, Commands68And69RestTheScriptUntilTheSlotIsEmpty) {
  AddChapterAni({20, 20});
  for (int32_t command : {68, 69}) {
    SCOPED_TRACE(command);
    // The commands take no argument here; the chapter comes from the game context.
    gGameContext->chapter_screen_no = 1;
    Run(Cmd(command, {}) + Cmd(97, {"100", "1"}));
    EXPECT_EQ(WaitKind, WAIT_CHAPTER_SCREEN);
    ASSERT_NE(gCurrentScreens.chapter_screen, nullptr);
    const int32_t frames = FramesWhile(WAIT_CHAPTER_SCREEN, 400);
    EXPECT_LT(frames, 400);
    EXPECT_EQ(gCurrentScreens.chapter_screen, nullptr);
    // The wait ends when the slot is empty, and the script needs one more frame to reach command
    // 97.
    Frame();
    EXPECT_EQ(Var(100), 1);
    // Without this reset the second command would pass on the value left by the first.
    gGameContext->variables[100] = 0;
    Frames(40);
  }
}

TEST(ChapterEndVolume, FollowsTheSettingAndTheLevelUpTo128) {
  struct Case {
    int32_t se, level, volume;
  };
  // Silence is a case of its own: with a setting or level of 0 the formula would give -128 x 5000
  // / 128 = -5000, not -10000. A level above 128 counts as 128, so level 256 gives 128 x 128 / 192
  // = 85 and (85 - 128) x 5000 / 128 = -1679, with both divisions cut towards zero.
  const Case cases[] = {
      {0, 256, -10000},
      {0, 96, -10000},
      {128, 0, -10000},
      // (128 x 96 / 192 - 128) x 5000 / 128 = -64 x 5000 / 128
      {128, 96, -2500},
      {128, 256, (128 * 128 / 192 - 128) * 5000 / 128},
      {64, 128, (64 * 128 / 192 - 128) * 5000 / 128},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChapterEndVolume(c.se, c.level), c.volume) << c.se << " " << c.level;
  }
}

TEST_F(ChapterScreensTest, TheEndIgnoresInputWhileRisingAndASkipInRestClosesAtOnce) {
  AddPicture("Chap00_end.bmp", 100, 40, 0x808080);
  AddWav("Chapter03.wav", 100);
  ChapterEndScreen* s = OpenEnd();
  EXPECT_EQ(gCurrentScreens.chapter_screen, s);
  ChapterEndPicture* pic = s->picture;
  ASSERT_NE(pic, nullptr);
  // The picture keeps 16 pixels from the right and bottom edges: 640 - 100 - 16 = 524 and 480 - 40
  // - 16 = 424.
  EXPECT_EQ(pic->home_x, 524);
  EXPECT_EQ(pic->home_y, 424);
  for (int32_t i = 0; i < 11; ++i) {
    Step({MOUSE_LEFT_PRESSED});
    EXPECT_EQ(s->state, 0);
  }
  // The twelfth frame ends the rise. Its press is still ignored, so no burst has been counted.
  Step({MOUSE_LEFT_PRESSED});
  EXPECT_EQ(s->state, 1);
  EXPECT_EQ(s->level, 96);
  EXPECT_EQ(s->bursts, 0);
  Step({0, PAD_BUTTON1});
  EXPECT_EQ(s->state, 2);
  // A skip still runs one burst, which lifts the level from 96 to 224; the fall to 0 then takes 32
  // a frame.
  EXPECT_EQ(s->bursts, 1);
  EXPECT_EQ(s->level, 224);
  // The screen drops its pointer at once while the picture lives on and closes by itself.
  EXPECT_EQ(s->picture, nullptr);
  EXPECT_EQ(pic->state, 1);
  // 224 down to 0 in 7 frames; the slot empties with the reap.
  Steps(7);
  EXPECT_TRUE(s->dead || gCurrentScreens.chapter_screen == nullptr);
  Step();
  EXPECT_EQ(gCurrentScreens.chapter_screen, nullptr);
  Steps(20);
}

// Chapter 200 has no picture here, and the screen must still run its full course: the fourth burst
// closes it, between 12 + 64 = 76 and 12 + 124 = 136 frames after opening.
TEST_F(ChapterScreensTest, TheEndClosesAfterFourBurstsAndRunsWithoutItsPicture) {
  ChapterEndScreen* s = OpenEnd(200);
  EXPECT_EQ(s->picture, nullptr);
  int32_t frames = StepsUntil([s] { return s->state == 2; }, 200);
  EXPECT_EQ(s->bursts, 4);
  // 12 rising frames, then four bursts 16-31 frames apart.
  EXPECT_GE(frames, 12 + 4 * 16);
  EXPECT_LE(frames, 12 + 4 * 31);
  StepsUntil([] { return gCurrentScreens.chapter_screen == nullptr; }, 20);
  EXPECT_EQ(gCurrentScreens.chapter_screen, nullptr);
}

TEST_F(ChapterScreensTest, TheStaticIsGreyWithinHalfTheLevelAroundIt) {
  struct Case {
    int32_t level, low, high;
  };
  // The grey lies within half the level on either side: 96 gives 48 to 144, and 256 gives 128 to
  // 384, capped at 255.
  const Case cases[] = {{256, 128, 255}, {96, 48, 144}};
  ChapterEndScreen* s = OpenEnd(200);
  Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // The level is set by hand and Draw is called directly, because a step would also update the
    // screen and could change the level before it is drawn.
    s->level = c.level;
    GameSrand(3);
    s->Draw();
    int32_t lo = 255, hi = 0;
    const PixelFormatInfo& f = ScreenPixelFormat;
    // Every seventh row and fifth column gives 69 x 128 = 8832 samples, enough to come close to
    // both ends of the range.
    for (int32_t y = 0; y < 480; y += 7) {
      for (int32_t x = 0; x < 640; x += 5) {
        const uint16_t p = Pixel(x, y);
        // Green keeps the most bits of the three.
        const int32_t g = ((p >> f.shift[1]) & f.max[1]) << f.loss[1];
        lo = std::min(lo, g);
        hi = std::max(hi, g);
        const int32_t r = ((p >> f.shift[2]) & f.max[2]) << f.loss[2];
        // Red may keep fewer bits than green, so the same grey can differ between them by up to
        // one step of red.
        EXPECT_LE(std::abs(r - g), 1 << f.loss[2]);
      }
    }
    // Storing a pixel cuts off low bits, so the lower limit is rounded down to a step of green;
    // the upper one needs no such allowance, since cutting can only lower a value.
    EXPECT_GE(lo, c.low & ~((1 << f.loss[1]) - 1));
    EXPECT_LE(hi, c.high);
    // These two checks are the other side of the range: the noise must come within 8 of each end
    // and not merely stay inside.
    EXPECT_LE(lo, c.low + 8);
    EXPECT_GE(hi, c.high - 8);
  }
  s->Kill();
  Step();
}

}  // namespace
