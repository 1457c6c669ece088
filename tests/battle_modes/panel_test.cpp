// The list-panel kit: eased steps, anchor codes, ring scrolling and the
// scroll bar's press and drag.
#include "battle_modes/panel.h"

#include <gtest/gtest.h>

#include "host/headless/input_control.h"
#include "platform/shell/app.h"
#include "stage/evr.h"
#include "stage/stage_fixture.h"

namespace {

// These tests drive the list panel directly, one call at a time, without running a task loop.
// Easing and anchor resolution are checked as tables of inputs and results, and the ring,
// event-range and scroll-bar tests share a panel built in memory whose rows are linked by index.
// Scrolling relinks the rows and hands the spare's role on, and later row passes move the
// rectangles, so positions are read only after enough passes. The scroll-bar tests add a bar to
// the same panel and set the global mouse position before each press, drag or hover call. A press
// must come before a drag, because it stores the grab offset the drag uses.
TEST(HandlerTrue, ReportsDone) {
  EXPECT_EQ(Handler_True(nullptr), 1);
}

TEST(PanelEaseStep, StepsOfEachModeWithTheirBounds) {
  struct Case {
    int32_t mode, value, target, min, max;
    int32_t after, result;
  };
  // The result is 0 when the value is already on its target, 1 while it is still under way and 2
  // when this step lands on it. The bounds limit the size of the step, not the value: half of 100
  // is 50, which a max of 10 cuts to 10 and a min of 60 raises to 60, leaving 40. EASE_FINE moves
  // by 1/256 of the distance, so 1024 gives 4 and 300 gives 1. Modes without a rule of their own,
  // such as -999 and 7, jump straight to the target and ignore the bounds.
  const Case cases[] = {
      {EASE_HALF, 0, 1, 1, 48, 1, 2},
      {EASE_HALF, 5, 5, 1, 48, 5, 0},
      {EASE_HALF, 0, 1, EASE_NO_BOUND, EASE_NO_BOUND, 0, 1},  // a step of 0 still counts as moving
      {EASE_HALF, 0, 100, 1, 10, 10, 1},
      {EASE_HALF, 100, 0, 60, EASE_NO_BOUND, 40, 1},
      {EASE_HALF, 100, 0, 200, EASE_NO_BOUND, 0, 2},  // passing the target stops on it
      {EASE_TWO_THIRDS, 0, 9, EASE_NO_BOUND, EASE_NO_BOUND, 6, 1},
      {EASE_TWO_THIRDS, 0, 2, EASE_NO_BOUND, EASE_NO_BOUND, 0, 1},
      {EASE_FINE, 0, 300, EASE_NO_BOUND, EASE_NO_BOUND, 1, 1},
      {EASE_FINE, 0, 1024, EASE_NO_BOUND, EASE_NO_BOUND, 4, 1},
      {EASE_FINE, 1024, 0, EASE_NO_BOUND, EASE_NO_BOUND, 1020, 1},
      {EASE_PIXEL, 5, 0, EASE_NO_BOUND, EASE_NO_BOUND, 4, 1},
      {EASE_PIXEL, 1, 0, EASE_NO_BOUND, EASE_NO_BOUND, 0, 2},
      {-999, 0, 100, 1, 48, 100, 2},
      {EASE_JUMP, -50, 7, 1, 48, 7, 2},
      {7, 3, -3, 1, 1, -3, 2},
  };
  for (const Case& c : cases) {
    int32_t v = c.value;
    EXPECT_EQ(Panel_EaseStep(c.mode, &v, c.target, c.min, c.max), c.result)
        << "mode " << c.mode << " " << c.value << "->" << c.target;
    EXPECT_EQ(v, c.after) << "mode " << c.mode << " " << c.value << "->" << c.target;
  }
}

class PanelTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    EVR_Init();
    PanelMenuSheet = stage_test::MakeFilledSlot(400, 200, 0x1234);
  }
  void TearDown() override {
    PanelMenuSheet = -1;
    StageTest::TearDown();
  }

  // A five-row panel in memory: top sentinel 0, visible rows 1-3, spare 4
  // and bottom sentinel 5, rows 20 pixels high from y 20.
  TaskRecord* FiveRowPanel() {
    TaskRecord* panel = Panel_Create(10);
    MenuPanelData* p = Panel_Data(panel);
    // Current and target edges start equal, so the panel itself is at rest and only the rows can
    // move.
    p->left = p->target_left = 100;
    p->right = p->target_right = 300;
    p->top = 0;
    p->bottom = 120;
    p->visible = 3;
    p->total = 10;
    for (int32_t r = 0; r < 6; ++r) {
      const int32_t codes[4] = {ANCHOR_PANEL_LEFT, ANCHOR_ABSOLUTE, ANCHOR_PANEL_RIGHT,
                                ANCHOR_ABSOLUTE};
      // The spare starts where the bottom sentinel is.
      const int32_t y = r == 0 ? 0 : r == 5 ? 80 : r == 4 ? 80 : 20 * r;
      const int32_t offsets[4] = {0, y, 0, y + 20};
      Panel_SetRow(panel, r, r - 1, r == 0 || r == 5 ? PANEL_CLIP_PANEL : PANEL_CLIP_LIST, codes,
                   offsets, EASE_JUMP);
      // The range is registered under the panel's task number, and its handle is kept in the row
      // so that scrolling can switch it on and off.
      p->rows[r].evr = EVR_Add(EVR_KIND_RECT, panel->tNo, 4, nullptr);
    }
    p->top_sentinel = 0;
    p->first = 1;
    p->last = 3;
    p->spare = 4;
    p->bottom_sentinel = 5;
    // The spare lies at y 80, outside the list area, so its range must not react to the mouse
    // until a scroll brings the row in.
    EVR_Set_Disable(p->rows[4].evr, 1);
    Panel_LinkRows(panel, 0, 5);
    // Rectangles come last because anchors can refer to neighbouring rows, which are known only
    // once the links exist.
    for (int32_t r = 0; r < 6; ++r) Panel_InitRowRect(panel, r);
    return panel;
  }

  // Rows in link order from the top sentinel.
  static std::vector<int32_t> Chain(const MenuPanelData* p) {
    std::vector<int32_t> out;
    // The size limit ends the walk if the links form a loop, so a broken chain fails the
    // comparison instead of hanging the test.
    for (int32_t r = p->top_sentinel; r >= 0 && out.size() < 10; r = p->rows[r].next) {
      out.push_back(r);
    }
    return out;
  }

  static void Settle(TaskRecord* panel) {
    // One pass advances an eased edge by a single step, so a scrolled row needs several passes to
    // reach its slot.
    for (int32_t i = 0; i < 20; ++i) Panel_UpdateRows(panel, 48, PANEL_AREA_BETWEEN_SENTINELS);
  }
};

TEST_F(PanelTest, AnchorCodesResolveAgainstTheOwnRowThePanelAndLinkedRows) {
  TaskRecord* panel = FiveRowPanel();
  // Row 2: (100, 40)-(300, 60); its previous row 1 (20-40), its next row 3 (60-80).
  struct Case {
    int32_t code, offset, ref_row, own_row, expected;
  };
  // The tens digit picks the rectangle: 0 the own row, 1 the panel, 2 the previous row, 3 the next
  // row, 4 the row in ref_row. The units digit picks the edge: 0 left, 1 right, 2 top, 3 bottom,
  // and for the own row also 4 and 5 for the horizontal and vertical middle. Code 42 with ref_row
  // 5 and offset 5 therefore gives row 5's top, 80, plus 5 = 85.
  const Case cases[] = {
      {ANCHOR_ABSOLUTE, 17, -1, 2, 17},
      {255, 17, -1, 2, 17},  // a signed byte: 255 is -1
      {0, 1, -1, 2, 101},
      {1, 1, -1, 2, 301},
      {2, 1, -1, 2, 41},
      {3, 1, -1, 2, 61},
      {4, 0, -1, 2, 200},
      {5, 0, -1, 2, 50},
      {6, 9, -1, 2, 9},  // not listed
      {10, -8, -1, -1, 92},
      {11, 0, -1, -1, 300},
      {12, 30, -1, -1, 30},
      {13, -30, -1, -1, 90},
      {22, 0, -1, 2, 20},
      {23, 0, -1, 2, 40},
      {32, 0, -1, 2, 60},
      {33, 0, -1, 2, 80},
      {42, 5, 5, -1, 85},
      {41, 0, 1, -1, 300},
      // A missing row leaves the offset alone.
      {2, 7, -1, -1, 7},
      {22, 7, -1, 0, 7},  // the top sentinel has no previous row
      {33, 7, -1, 5, 7},
      {42, 7, 40, -1, 7},
      {42, 7, -1, -1, 7},
  };
  for (const Case& c : cases) {
    PanelAnchor a{};
    Panel_SetAnchor(&a, c.code, c.offset, c.ref_row, EASE_JUMP);
    EXPECT_EQ(Panel_ResolveAnchor(&a, panel, c.own_row), c.expected) << "code " << c.code;
  }
}

TEST_F(PanelTest, ScrollingForwardThenBackRestoresRowsToTheirSlots) {
  TaskRecord* panel = FiveRowPanel();
  MenuPanelData* p = Panel_Data(panel);
  auto tops = [&] {
    std::vector<int32_t> out;
    for (int32_t r = 0; r < 6; ++r) out.push_back(p->rows[r].rect.top);
    return out;
  };
  const std::vector<int32_t> before = tops();
  ASSERT_EQ(Chain(p), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));

  Panel_ScrollRing(panel);
  // Row 1 leaves the top of the list and becomes the spare in front of the bottom sentinel, while
  // the old spare, row 4, becomes the last visible row. The sentinels keep their places at both
  // ends.
  EXPECT_EQ(Chain(p), (std::vector<int32_t>{0, 2, 3, 4, 1, 5}));
  EXPECT_EQ(p->first, 2);
  EXPECT_EQ(p->last, 4);
  EXPECT_EQ(p->spare, 1);
  // The old spare came in directly below row 3 and everything slides up.
  EXPECT_EQ(p->rows[4].rect.top, 80);
  Settle(panel);
  EXPECT_EQ(p->rows[2].rect.top, 20);
  EXPECT_EQ(p->rows[3].rect.top, 40);
  EXPECT_EQ(p->rows[4].rect.top, 60);
  for (int32_t r = 1; r <= 4; ++r) {
    EXPECT_EQ(EVR_Is_Disabled(p->rows[r].evr), r == 1 ? 1 : 0) << "row " << r;
  }
  EXPECT_EQ(EVR_Is_Disabled(p->rows[0].evr), 0);
  EXPECT_EQ(EVR_Is_Disabled(p->rows[5].evr), 0);

  // Scrolling back is the mirror image: the spare, row 1, goes in behind the top sentinel and the
  // last row, 4, turns into the spare again.
  Panel_ScrollRingBack(panel);
  EXPECT_EQ(Chain(p), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(p->first, 1);
  EXPECT_EQ(p->last, 3);
  EXPECT_EQ(p->spare, 4);
  Settle(panel);
  const std::vector<int32_t> after = tops();
  for (int32_t r = 1; r <= 3; ++r) EXPECT_EQ(after[r], before[r]) << "row " << r;
  for (int32_t r = 0; r < 6; ++r) {
    EXPECT_EQ(EVR_Is_Disabled(p->rows[r].evr), r == 4 ? 1 : 0) << "row " << r;
  }
  // The backward links match the forward ones.
  for (int32_t r = 1; r < 6; ++r) EXPECT_EQ(p->rows[p->rows[r].prev].next, r);
}

TEST_F(PanelTest, TheRowPassMovesEventRangesOfEnabledRowsOnly) {
  TaskRecord* panel = FiveRowPanel();
  MenuPanelData* p = Panel_Data(panel);
  // Only the current left edge changes and target_left stays 100, so this shows that rows follow
  // where the panel is now, not where it is heading.
  p->left = 110;
  Panel_UpdateRows(panel, 48, PANEL_AREA_BETWEEN_SENTINELS);
  Rect r{};
  EVR_Get_Rect(p->rows[2].evr, &r);
  EXPECT_EQ(r.left, 110);
  EVR_Get_Rect(p->rows[4].evr, &r);  // the spare is disabled
  EXPECT_EQ(r.left, 100);
  // The list area lies between the sentinels.
  EXPECT_EQ(p->clip[1].top, 20);
  EXPECT_EQ(p->clip[1].bottom, 80);
  Panel_UpdateRows(panel, 48, PANEL_AREA_FULL_HEIGHT);
  EXPECT_EQ(p->clip[1].top, 0);
  EXPECT_EQ(p->clip[1].bottom, 480);
}

class ScrollBarTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    panel_ = FiveRowPanel();
    MenuPanelData* p = Panel_Data(panel_);
    p->total = 20;
    // With 20 entries and 5 visible, the scroll position runs from 0 to 15.
    p->visible = 5;
    // Track 100 high at y 30: the thumb is 5 x 100 / 20 = 25 high.
    bar_task_ = Panel_CreateScrollBar(11, panel_, 100, 24, nullptr);
    p->scroll_bar = bar_task_;
    bar_ = Panel_Widget<PanelScrollBar>(bar_task_);
    Panel_SetAnchor(&bar_->x, ANCHOR_PANEL_RIGHT, -18, -1, EASE_HALF);
    Panel_SetAnchor(&bar_->y, ANCHOR_PANEL_TOP, 30, -1, EASE_JUMP);
    // The x anchor is eased, so its resting value, 300 - 18 = 282, is written directly to spare
    // the tests the slide.
    bar_->x.value = bar_->current_x = 282;
    bar_->track_top = 30;
    // The track's top and the panel's link to the bar must be set first, since the thumb is placed
    // from them.
    Panel_SetThumb(panel_, 0);
  }
  void Mouse(int32_t x, int32_t y) {
    MouseX = x;
    MouseY = y;
  }
  TaskRecord* panel_ = nullptr;
  TaskRecord* bar_task_ = nullptr;
  PanelScrollBar* bar_ = nullptr;
};

TEST_F(ScrollBarTest, ThumbPlacementAndPositionRoundTrip) {
  EXPECT_EQ(bar_->thumb_height, 25);
  EXPECT_EQ(bar_->thumb_top, 30);
  // The thumb can travel 100 - 25 = 75 pixels over 15 positions, 5 pixels each: position 15 gives
  // 30 + 75 = 105 and position 6 gives 60.
  Panel_SetThumb(panel_, 15);
  EXPECT_EQ(bar_->thumb_top, 105);  // the thumb's bottom at the track's bottom
  EXPECT_EQ(Panel_ThumbPosition(panel_), 15);
  Panel_SetThumb(panel_, 6);
  EXPECT_EQ(bar_->thumb_top, 60);
  EXPECT_EQ(Panel_ThumbPosition(panel_), 6);
  // A thumb as tall as the track has no travel, so the position is 0 even though thumb_top is
  // still 60.
  bar_->thumb_height = bar_->track_height;
  EXPECT_EQ(Panel_ThumbPosition(panel_), 0);
}

TEST_F(ScrollBarTest, PressOutsideTheThumbCentresItAndClampsToTheTrack) {
  Mouse(285, 80);
  Panel_PressBar(bar_task_);
  // Half the thumb is 25 / 2 = 12, so the top goes to 80 - 12 = 68. A press at 129 would give 117
  // and is held at 130 - 25 = 105.
  EXPECT_EQ(bar_->thumb_top, 68);
  EXPECT_EQ(bar_->grab, 12);
  Mouse(285, 129);
  Panel_PressBar(bar_task_);
  EXPECT_EQ(bar_->thumb_top, 105);
  // On the thumb it stays where it is.
  Mouse(285, 110);
  Panel_PressBar(bar_task_);
  EXPECT_EQ(bar_->thumb_top, 105);
  EXPECT_EQ(bar_->grab, 5);
}

TEST_F(ScrollBarTest, DragFollowsTheMouseStopsFarSidewaysAndResumesOnReturn) {
  Mouse(290, 40);
  Panel_PressBar(bar_task_);
  ASSERT_EQ(bar_->thumb_top, 30);
  // Clearing the record here makes cursor_sets count only what the drag does.
  host::headless::ResetInput();

  Mouse(292, 50);
  Panel_DragThumb(bar_task_);
  // The press at 40 on a thumb at 30 stored a grab of 10, so the pointer at 50 puts the top at 40.
  EXPECT_EQ(bar_->thumb_top, 40);
  // The pointer is held on the thumb's column and the system cursor follows.
  EXPECT_EQ(MouseX, 290);
  EXPECT_EQ(MouseY, 50);
  host::headless::InputRecord rec = host::headless::GetInputRecord();
  EXPECT_EQ(rec.cursor_sets, 1);
  EXPECT_EQ(rec.mouse_x, 290);
  EXPECT_EQ(rec.mouse_y, 50);

  Mouse(290 + 65, 70);  // more than 64 pixels sideways
  Panel_DragThumb(bar_task_);
  EXPECT_EQ(bar_->thumb_top, 40);
  Mouse(290 + 64, 70);  // back within reach
  Panel_DragThumb(bar_task_);
  EXPECT_EQ(bar_->thumb_top, 60);

  Mouse(290, 200);  // below the track
  Panel_DragThumb(bar_task_);
  // Off the end of the track the thumb stops where it was instead of running to the end. At 130,
  // the track's bottom edge, dragging works again and 120 is clamped to 105.
  EXPECT_EQ(bar_->thumb_top, 60);
  Mouse(290, 130);
  Panel_DragThumb(bar_task_);
  EXPECT_EQ(bar_->thumb_top, 105);
}

TEST_F(ScrollBarTest, TheWarpedCursorStaysInsideThePicture) {
  bar_->x.value = 636;
  bar_->track_top = 400;
  bar_->track_height = 79;
  bar_->thumb_height = 10;
  bar_->thumb_top = 465;
  Mouse(636, 470);
  Panel_PressBar(bar_task_);
  // This must follow the press, which stores its own grab of 5. The thumb's lowest top is 469, and
  // 469 + 30 = 499 lies below the picture, so the cursor is held at 479.
  bar_->grab = 30;  // a grab point below the thumb's last possible place
  Mouse(640, 479);
  Panel_DragThumb(bar_task_);
  EXPECT_EQ(MouseX, 639);
  EXPECT_EQ(MouseY, 479);
  EXPECT_EQ(host::headless::GetInputRecord().mouse_x, 639);
}

TEST_F(ScrollBarTest, HoverLightsTheThumbOnlyUnderThePointer) {
  Mouse(285, 40);
  Panel_BarHoverEnter(bar_->evr, bar_task_);
  EXPECT_EQ(bar_->hovered, 1);
  Mouse(285, 100);
  Panel_BarHoverStay(bar_->evr, bar_task_);
  EXPECT_EQ(bar_->hovered, 0);
  // The thumb spans 30 to 55 and its bottom edge still counts as a hit.
  Mouse(285, 55);
  Panel_BarHoverStay(bar_->evr, bar_task_);
  EXPECT_EQ(bar_->hovered, 1);
  Panel_BarHoverLeave(bar_->evr, bar_task_);
  EXPECT_EQ(bar_->hovered, 0);
}

TEST_F(ScrollBarTest, DestroyingTheBarFreesItsRangeAndThumb) {
  // Both handles are copied first, because the checks after the deletion must not go through bar_.
  const int32_t evr = bar_->evr;
  const int32_t thumb = bar_->thumb_surface;
  ASSERT_GE(evr, 0);
  ASSERT_NE(SPR_Surf_Get(thumb), nullptr);
  Panel_DeleteInputs(panel_);
  EXPECT_EQ(Panel_Data(panel_)->scroll_bar, nullptr);
  EXPECT_EQ(EVR_Get(evr)->kind, EVR_KIND_FREE);
  EXPECT_EQ(SPR_Surf_Get(thumb), nullptr);
  for (const PanelRow& row : Panel_Data(panel_)->rows) EXPECT_EQ(row.evr, -1);
}

}  // namespace
