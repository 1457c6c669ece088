// The small widgets the menu screens share: the help balloon's geometry in
// the four quadrants, its close and its idle form with the help option off;
// the title banner's entry and exit; the scroll bar's clamping, thumb, hit
// zones, picture and moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/system_data.h"
#include "adventure/text/line_trace.h"
#include "adventure/text/text_layout.h"
#include "screens/screen_fixture.h"
#include "screens/widgets/help_balloon.h"
#include "screens/widgets/menu_title_banner.h"
#include "screens/widgets/scroll_bar.h"

namespace {

// Each helper fills a zeroed parameter block by word number and passes it to AddScreenObject with
// the widget's factory. The tests then move the widget on with Step and read its public fields,
// and its pixels after a step that draws it. The casts are static, so a helper has to pair the
// right factory with its return type.
class MenuWidgetsTest : public tvo_test::ScreenTest {
 protected:
  // Words 2 and 3 are the anchor, the point the leader starts from. The text goes in as a pointer
  // in slot 17, and the tests pass string literals, which live as long as the program.
  HelpBalloon* Balloon(int32_t ax, int32_t ay, const char* text) {
    ScreenObjectParams p{};
    p.words[2] = ax;
    p.words[3] = ay;
    p.SetPointer(17, text);
    return static_cast<HelpBalloon*>(AddScreenObject(NewHelpBalloon(), &p));
  }
  // A bar shown from (600, 40) to (628, 440), hidden at (640, 40).
  ScrollBar* Bar(int32_t position, int32_t page, int32_t total) {
    ScreenObjectParams p{};
    // Words 2 and 3 are the hidden place, words 8 to 11 the shown rectangle. The bar slides along
    // x alone here, since both places have y 40.
    p.words[2] = 640;
    p.words[3] = 40;
    p.words[8] = 600;
    p.words[9] = 40;
    p.words[10] = 628;
    p.words[11] = 440;
    // Position, page and total go in exactly as given, because the clamping test depends on the
    // bar itself pulling them into range.
    p.words[12] = position;
    p.words[13] = page;
    p.words[14] = total;
    return static_cast<ScrollBar*>(AddScreenObject(NewScrollBar(), &p));
  }
  // Call this before Bar, so that the cells are there when the bar builds its picture from them.
  void AddBarSet() {
    // Upper cap, lower cap (hot spot on its bottom edge), repeated piece.
    AddAni("ScrollBar.ani", {{{28, 28}, {28, 28, 0, 28}, {16, 40}}});
  }
};

// The leader runs 16 pixels diagonally from the anchor to its corner, then the text's width along
// the text's foot. An anchor with x below 320 opens to the right, else to the left; y below 240
// opens downward, else upward. For (320, 100) the corner is x 304, the end 304 - 24 = 280, and the
// text starts at 280. Its top is the leader's row less the 12 pixel text height: 116 - 12 = 104.
TEST_F(MenuWidgetsTest, AHelpBalloonOpensAwayFromTheNearerScreenEdges) {
  // With the option off a balloon has neither text nor trace, and the pointer checks below would
  // stop the test.
  gSystemData.help_balloons = 1;
  struct Case {
    int32_t ax, ay;
    int32_t x1, x2, y1;  // the leader's corner and end
    int32_t x, y;        // the text's top left
  };
  // "HELP": 4 bytes of font 0 (6 x 12) are 24 x 12 pixels.
  const Case cases[] = {
      {100, 100, 116, 140, 116, 116, 104}, {319, 239, 335, 359, 255, 335, 243},
      {320, 100, 304, 280, 116, 280, 104}, {100, 240, 116, 140, 224, 116, 212},
      {400, 300, 384, 360, 284, 360, 272},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ax << ", " << c.ay);
    HelpBalloon* b = Balloon(c.ax, c.ay, "HELP");
    EXPECT_EQ(b->width, 24);
    EXPECT_EQ(b->height, 12);
    EXPECT_EQ(b->x1, c.x1);
    EXPECT_EQ(b->x2, c.x2);
    EXPECT_EQ(b->y1, c.y1);
    EXPECT_EQ(b->x, c.x);
    EXPECT_EQ(b->y, c.y);
    ASSERT_NE(b->text, nullptr);
    EXPECT_EQ(b->text->origin_x, c.x);
    EXPECT_EQ(b->text->origin_y, c.y);
    ASSERT_NE(b->trace, nullptr);
    const std::vector<TracePoint>& points = b->trace->Points();
    // Checked before front and back are read, as both are undefined on an empty vector.
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front().x, c.ax);
    EXPECT_EQ(points.front().y, c.ay);
    EXPECT_EQ(points.back().x, c.x2);
    EXPECT_EQ(points.back().y, c.y1);
    b->Kill();
    Step();
  }
}

TEST_F(MenuWidgetsTest, AHelpBalloonClosesFromItsMiddleAndGoesWithItsParts) {
  gSystemData.help_balloons = 1;
  HelpBalloon* b = Balloon(100, 100, "HELP");
  // Opening adds 8, 7, 6 and so on down to 1 to the counter, so the eighth step brings it to 36.
  Steps(8);
  EXPECT_EQ(b->state, HelpBalloon::STATE_SHOWN);
  EXPECT_EQ(b->counter, 36);
  // Open: the box spans the text's rows and 2 more, in dark green.
  Step();
  EXPECT_NE(Pixel(b->x + 1, b->y + 1), 0);
  // Row 13 is the last of the box: 12 text rows and 2 more make rows 0 to 13. Column 24 is
  // likewise the first one past the 24 pixel text.
  EXPECT_NE(Pixel(b->x + 1, b->y + 13), 0);
  EXPECT_EQ(Pixel(b->x + 1, b->y + 14), 0);
  EXPECT_EQ(Pixel(b->x + 24, b->y + 1), 0);
  // Kept in a local because Close clears the balloon's own pointer, while the leader lives on to
  // erase itself.
  LineTrace* trace = b->trace;
  b->Close();
  EXPECT_EQ(b->trace, nullptr);
  EXPECT_EQ(trace->state, 2) << "the leader erases itself";
  std::vector<int32_t> counters;
  // The limit of 20 turns a balloon that never goes into a failed comparison instead of an endless
  // loop.
  while (Alive(b) && counters.size() < 20) {
    Step();
    counters.push_back(b->counter);
  }
  // Closing takes away 1, 2, 3 up to 8, which adds up to 36, so it starts slowly and ends fast on
  // the eighth frame.
  EXPECT_EQ(counters, (std::vector<int32_t>{35, 33, 30, 26, 21, 15, 8, 0}));
}

TEST_F(MenuWidgetsTest, WithTheHelpOptionOffABalloonDrawsNothingAndGoesAtItsFirstClose) {
  gSystemData.help_balloons = 0;
  HelpBalloon* b = Balloon(100, 100, "HELP");
  EXPECT_EQ(b->state, HelpBalloon::STATE_IDLE);
  EXPECT_EQ(b->trace, nullptr);
  EXPECT_EQ(b->text, nullptr);
  Steps(10);
  EXPECT_TRUE(Objects<LineTrace>().empty());
  EXPECT_TRUE(Objects<TextLayout>().empty());
  // Column 110 lies between the anchor at x 100 and the leader's corner at 116, so the leader of
  // an open balloon would cross it.
  for (int32_t y = 80; y < 130; ++y) ASSERT_EQ(Pixel(110, y), 0) << y;
  b->Close();
  // There is no closing slide to wait for in the idle state: the balloon is gone without another
  // step.
  EXPECT_FALSE(Alive(b));
}

TEST_F(MenuWidgetsTest, TheTitleBannerSettlesUpwardAndLeavesUpwardIn8Frames) {
  AddAni("MenuTitle.ani", {{{200, 30}, {200, 30}, {200, 30}}, {{50, 20}}}, 0xF0F0F0);
  ScreenObjectParams p{};
  // Word 1 is the index of the title; 2 is the last of the three cells in the first row of the
  // set.
  p.words[1] = 2;
  auto* banner = static_cast<MenuTitleBanner*>(AddScreenObject(NewMenuTitleBanner(), &p));
  EXPECT_EQ(banner->index, 2);
  Steps(7);
  EXPECT_EQ(banner->state, MenuTitleBanner::STATE_ENTERING);
  Step();
  EXPECT_EQ(banner->state, MenuTitleBanner::STATE_SHOWN);
  EXPECT_EQ(banner->counter, 0);
  // Shown at y 0 at full level: the cell's rows 0-29.
  Step();
  EXPECT_NE(Pixel(10, 0), 0);
  EXPECT_NE(Pixel(199, 29), 0);
  EXPECT_EQ(Pixel(10, 30), 0);
  banner->Close();
  Steps(7);
  EXPECT_TRUE(Alive(banner));
  // Leaving adds 8, 7, 6 and so on to the counter. Seven frames give 35, and the eighth adds the
  // last 1 and removes the banner.
  EXPECT_EQ(banner->counter, 35);
  Step();
  EXPECT_FALSE(Alive(banner));
}

TEST_F(MenuWidgetsTest, TheScrollBarPullsItsNumbersIntoRange) {
  AddBarSet();
  struct Case {
    int32_t position, page, total;
    int32_t want_position, want_page, want_total;
  };
  // The limits depend on each other: the total is raised to at least 1, the page is held to that
  // total, and the position to total less page. In the last case total 0 becomes 1, page 4 becomes
  // 1, and position 3 becomes 1 - 1 = 0.
  const Case cases[] = {
      {2, 4, 10, 2, 4, 10},    // as given
      {0, 20, 10, 0, 10, 10},  // the page is at most the total
      {-5, 4, 10, 0, 4, 10},   // no position before the first entry
      {9, 4, 10, 6, 4, 10},    // nor past the last page
      {3, 4, 0, 0, 1, 1},      // an empty list counts as one entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " " << c.page << " " << c.total);
    ScrollBar* bar = Bar(c.position, c.page, c.total);
    EXPECT_EQ(bar->position, c.want_position);
    EXPECT_EQ(bar->page, c.want_page);
    EXPECT_EQ(bar->entries, c.want_total);
    bar->SetPosition(-1);
    EXPECT_EQ(bar->position, 0);
    bar->SetPosition(100);
    // The highest position shows the last full page, 10 - 4 = 6 for the first case. It is 0 when
    // the page fills the list.
    EXPECT_EQ(bar->position, c.want_total - c.want_page);
    bar->Kill();
  }
  // A page larger than the list: the thumb fills the whole track.
  ScrollBar* bar = Bar(0, 20, 10);
  StepsUntil([bar] { return bar->state == ScrollBar::STATE_SHOWN; });
  // The thumb runs between the two 28 pixel caps, from 68 to 412.
  EXPECT_EQ(bar->thumb.top, 40 + 28);
  EXPECT_EQ(bar->thumb.bottom, 440 - 28);
}

TEST_F(MenuWidgetsTest, TheScrollBarThumbAndHitZones) {
  AddBarSet();
  ScrollBar* bar = Bar(2, 4, 10);
  EXPECT_EQ(bar->state, ScrollBar::STATE_SHOWING);
  // The slide covers 40 pixels in 36 parts and its first step is 8 of them: 40 x 8 / 36 is 8 in
  // whole numbers, so the bar is at 632. Seven further steps finish it.
  EXPECT_EQ(bar->rect.left, 640 - 40 * 8 / 36) << "Create steps the slide once";
  EXPECT_EQ(StepsUntil([bar] { return bar->state == ScrollBar::STATE_SHOWN; }), 7);
  EXPECT_EQ(bar->rect.left, 600);
  // The track is 400 - 56 = 344 pixels for 10 entries.
  EXPECT_EQ(bar->thumb.left, 610);
  EXPECT_EQ(bar->thumb.right, 624);
  // The top is position x track / entries: 2 x 344 / 10 = 68, plus 68 for the bar's top and upper
  // cap, gives 136. The bottom uses position + page, 6 x 344 / 10 = 206, and gives 274.
  EXPECT_EQ(bar->thumb.top, 2 * 344 / 10 + 68);
  EXPECT_EQ(bar->thumb.bottom, 344 * 6 / 10 + 68);
  struct Hit {
    int32_t x, y, want;
  };
  // Answers are -1 for outside, 0 for above the thumb, 1 for below it and 2 for the thumb. Columns
  // 610 to 623 and rows 68 to 411 count, so the right and lower limits are outside, yet the
  // thumb's own bottom row 274 still belongs to the thumb.
  const Hit hits[] = {
      {609, 100, -1}, {624, 100, -1}, {610, 67, -1}, {623, 412, -1},  // caps, outer columns
      {610, 68, 0},   {617, 135, 0},                                  // above the thumb
      {617, 136, 2},  {617, 274, 2},                                  // the thumb, edges included
      {617, 275, 1},  {623, 411, 1},                                  // below it
  };
  for (const Hit& h : hits) EXPECT_EQ(bar->HitTest(h.x, h.y), h.want) << h.x << ", " << h.y;
  EXPECT_EQ(bar->HitTestCell(617, 200), 2);
  bar->SetPosition(6);
  Step();
  // At the last position 6 + 4 covers all 10 entries, so the thumb's foot meets the lower cap
  // exactly.
  EXPECT_EQ(bar->thumb.bottom, 344 + 68);
}

TEST_F(MenuWidgetsTest, TheScrollBarPictureIsBuiltFromCapsAndRepeatedPieces) {
  AddBarSet();
  ScrollBar* bar = Bar(0, 4, 10);
  ASSERT_NE(bar->surface, nullptr);
  Surface* s = bar->surface;
  // The picture has the size of the shown rectangle: 628 - 600 by 440 - 40.
  EXPECT_EQ(s->Width(), 28);
  EXPECT_EQ(s->Height(), 400);
  EXPECT_NE(Pixel(0, 0, s), 0);
  EXPECT_NE(Pixel(27, 27, s), 0);
  // The lower cap is placed by its hot spot at row 400, so its 28 rows are 372 to 399.
  EXPECT_NE(Pixel(0, 399, s), 0) << "the lower cap ends on the bottom row";
  EXPECT_NE(Pixel(0, 372, s), 0);
  EXPECT_EQ(Pixel(0, 371, s), 0);
  // Pieces at 40, 80, ... below 320, and once more at 320.
  for (int32_t y : {40, 79, 280, 319, 320, 359}) EXPECT_NE(Pixel(6, y, s), 0) << y;
  // The last piece starts at 320 and is 40 high, so rows 360 to 371 stay empty above the lower
  // cap. The 16 pixel piece is centred in the 28 pixel bar, on columns 6 to 21.
  EXPECT_EQ(Pixel(6, 360, s), 0);
  EXPECT_EQ(Pixel(5, 100, s), 0);
  EXPECT_EQ(Pixel(22, 100, s), 0);
}

TEST_F(MenuWidgetsTest, TheScrollBarHidesShowsAndClosesWithItsMoves) {
  AddBarSet();
  ScrollBar* bar = Bar(0, 4, 10);
  StepsUntil([bar] { return bar->state == ScrollBar::STATE_SHOWN; });
  bar->Hide();
  EXPECT_EQ(StepsUntil([bar] { return bar->state == ScrollBar::STATE_HIDDEN; }), 8);
  EXPECT_EQ(bar->rect.left, 640);
  bar->Show();
  EXPECT_EQ(StepsUntil([bar] { return bar->state == ScrollBar::STATE_SHOWN; }), 8);
  EXPECT_EQ(bar->rect.left, 600);
  bar->Close();
  // Closing takes 12 frames where hiding takes 8, although both end at the hidden x of 640.
  Steps(11);
  EXPECT_TRUE(Alive(bar));
  Step();
  EXPECT_FALSE(Alive(bar));
  EXPECT_EQ(bar->rect.left, 640);
}

TEST_F(MenuWidgetsTest, UnderTheEquipmentScreenTheScrollBarStartsHidden) {
  AddBarSet();
  // The slot has to be filled before the bar is made, since the bar's state is checked straight
  // after its creation, with no step between.
  tvo_test::FakeScreen* equipment = Fake(&gCurrentScreens.equipment_screen);
  ScrollBar* bar = Bar(0, 4, 10);
  EXPECT_EQ(bar->state, ScrollBar::STATE_HIDDEN);
  equipment->Kill();
}

}  // namespace

// The fields get the distinct values 1 to 10, so two fields swapped between Block and Read show up
// as a wrong number, not just a missing one.
TEST(ScrollBarParams, EachFieldComesBackFromItsOwnWord) {
  ScrollBarParams s;
  s.hidden_x = 1;
  s.hidden_y = 2;
  s.left = 3;
  s.top = 4;
  s.right = 5;
  s.bottom = 6;
  s.position = 7;
  s.page = 8;
  s.entries = 9;
  s.spare = 10;
  const ScreenObjectParams p = s.Block();
  int32_t set = 0;
  // Ten words that are not zero prove that no two fields share a word: a shared one would leave
  // nine or fewer.
  for (int32_t i = 0; i < SCREEN_PARAM_WORD_COUNT; ++i) set += p.words[i] != 0 ? 1 : 0;
  EXPECT_EQ(set, 10);
  const ScrollBarParams r = ScrollBarParams::Read(p);
  const int32_t back[] = {r.hidden_x, r.hidden_y, r.left, r.top,     r.right,
                          r.bottom,   r.position, r.page, r.entries, r.spare};
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(back[i], i + 1) << "field " << i;
}
