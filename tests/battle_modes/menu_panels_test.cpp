// The technique list and the command list of the battle preparation menu,
// with the cursor frame they share.
#include "battle_modes/menu_panels.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "battle/meka.h"
#include "battle/waza.h"
#include "battle_modes/panel.h"
#include "platform/shell/app.h"
#include "stage/evr.h"
#include "stage/stage_fixture.h"

namespace {

// The type whose techniques the tests fill in and list.
constexpr int32_t kType = 3;

// Press sets the input, one call of a panel's Exec handler acts on it, and Frames runs the tasks
// that move and close the panel. Keeping these apart lets a test check the state before any
// movement has happened.
class MenuPanelsTest : public stage_test::StageTest {
 protected:
  // Panels, input and battle data are global, so each test starts by resetting them. The menu
  // sheet is one nonzero colour, which lets ArrowShown tell a drawn arrow from an empty one.
  void SetUp() override {
    StageTest::SetUp();
    EVR_Init();
    MEKA_Battle_Data_Clear();
    BatMenuPanels = BatMenuPanelState{};
    PanelMenuSheet = stage_test::MakeFilledSlot(400, 200, 0x1234);
    GamePad = VirtualPad{};
    MouseButtonState = 0;
  }
  void TearDown() override {
    PanelMenuSheet = -1;
    MEKA_Battle_Data_Clear();
    StageTest::TearDown();
  }

  // Replaces the whole technique list, so a test can call it again with another count. The names
  // W00, W01 and so on follow the index.
  static void GiveTechniques(int32_t n) {
    MekaBattleData* m = MEKA_Battle_Data(kType);
    m->waza.assign(static_cast<size_t>(n), WazaRecord{});
    for (int32_t i = 0; i < n; ++i) {
      std::snprintf(m->waza[static_cast<size_t>(i)].name, WAZA_NAME_SIZE, "W%02d", i);
    }
  }

  static void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) TASK_Run_All();
  }

  // Opens the technique list through its handler, as the menu does.
  static MenuPanelData* OpenWazaList(int32_t techniques) {
    GiveTechniques(techniques);
    BatMenuPanels.selected_type = kType;
    BatMenuPanels.waza_state = BATMENU_PANEL_OPEN;
    BatMenu_WazaPanel_Exec();
    EXPECT_EQ(BatMenuPanels.waza_state, BATMENU_PANEL_ACTIVE);
    Frames(20);
    return Panel_Data(BatMenuPanels.waza_panel);
  }

  // The input stays set until the next Press, apart from what a handler uses up, so repeated Exec
  // calls act like a held key.
  static void Press(uint16_t pressed, uint16_t repeat = 0) {
    GamePad.pressed = pressed;
    GamePad.repeat = repeat;
  }

  // Looks at one pixel inside the arrow widget of the top or bottom sentinel. A missing arrow or
  // surface counts as not shown.
  static bool ArrowShown(MenuPanelData* p, int32_t down) {
    TaskRecord* arrow =
        Panel_RowWidget(BatMenuPanels.waza_panel, down ? p->bottom_sentinel : p->top_sentinel, 2);
    DisplaySurface* s = arrow ? SPR_Surf_Get(arrow->sprite->surface_slot) : nullptr;
    return s && stage_test::PixelAt(s, 16, 12) != 0;
  }
};

TEST_F(MenuPanelsTest, TechniqueListShapeFollowsTheTechniqueCount) {
  struct Case {
    int32_t techniques;
    int32_t visible;
    bool scrolls;  // spare row, scroll bar and down arrow
  };
  // At most 16 rows are visible, so 16 and 17 techniques lie on either side of the change to a
  // scrolling list.
  const Case cases[] = {{1, 1, false},  {5, 5, false},  {16, 16, false},
                        {17, 16, true}, {20, 16, true}, {40, 16, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.techniques);
    MenuPanelData* p = OpenWazaList(c.techniques);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->visible, c.visible);
    EXPECT_EQ(p->first, 1);
    EXPECT_EQ(p->last, c.visible);
    EXPECT_EQ(p->spare >= 0, c.scrolls);
    EXPECT_EQ(p->scroll_bar != nullptr, c.scrolls);
    // The two sentinels are counted too, and a scrolling list adds the spare row: 17 techniques
    // use 16 + 2 + 1 = 19 rows.
    EXPECT_EQ(p->rows_used, c.visible + 2 + (c.scrolls ? 1 : 0));
    EXPECT_EQ(ArrowShown(p, 0), false);
    EXPECT_EQ(ArrowShown(p, 1), c.scrolls);
    // Sentinels take input only when the list scrolls.
    EXPECT_EQ(p->rows[p->top_sentinel].evr >= 0, c.scrolls);
    // Rows are 27 pixels apart under a 30-pixel sentinel.
    EXPECT_EQ(p->rows[1].rect.top, 30);
    // With 16 visible rows the last one starts at 30 + 27 * 15 = 435, and the panel ends at 60 +
    // 27 * 16 = 492, after the bottom sentinel.
    EXPECT_EQ(p->rows[c.visible].rect.top, 30 + 27 * (c.visible - 1));
    EXPECT_EQ(p->bottom, 60 + 27 * c.visible);
    EXPECT_EQ(p->left, 16);
    EXPECT_EQ(p->right, 248);
    for (int32_t r = 1; r <= c.visible; ++r) EXPECT_EQ(p->rows[r].entry, r - 1);
    // The cursor starts on the middle visible row.
    EXPECT_EQ(BatMenu_CursorRow(BatMenuPanels.waza_panel), 1 + (c.visible - 1) / 2);

    // Closing takes several steps: the tasks remove the panel and set the done state, then one
    // more Exec returns -999 and sets closed. The next pass can only open a fresh list after that.
    BatMenu_WazaPanel_Close();
    Frames(30);
    EXPECT_EQ(BatMenuPanels.waza_panel, nullptr);
    EXPECT_EQ(BatMenuPanels.waza_state, BATMENU_PANEL_DONE);
    EXPECT_EQ(BatMenu_WazaPanel_Exec(), -999);
    EXPECT_EQ(BatMenuPanels.waza_state, BATMENU_PANEL_CLOSED);
    EXPECT_EQ(TASK_Live_Head(), -1) << "every widget of the list went with it";
    // Slot 0 being free again shows that the rows gave back their input regions.
    EXPECT_EQ(EVR_Find_Free(), 0);
  }
}

TEST_F(MenuPanelsTest, ATypeWithoutTechniquesGetsNoList) {
  GiveTechniques(0);
  // An empty list and the unknown type 99 are both refused with null, and the check below shows
  // that no task is left behind.
  EXPECT_EQ(BatMenu_CreateWazaPanel(kType, 132, 16, 248, 0, 16, 10), nullptr);
  EXPECT_EQ(BatMenu_CreateWazaPanel(99, 132, 16, 248, 0, 16, 10), nullptr);
  EXPECT_EQ(TASK_Live_Head(), -1);
}

TEST_F(MenuPanelsTest, FiveTechniquesStopTheCursorAtBothEnds) {
  MenuPanelData* p = OpenWazaList(5);
  TaskRecord* panel = BatMenuPanels.waza_panel;
  // The cursor starts on row 3 of 5, so two of the four steps are refused at the end; Exec returns
  // 1 for those as well.
  for (int32_t i = 0; i < 4; ++i) {
    Press(0, PAD_DOWN);
    EXPECT_EQ(BatMenu_WazaPanel_Exec(), 1);
  }
  EXPECT_EQ(BatMenu_CursorRow(panel), 5);
  EXPECT_EQ(p->rows[1].entry, 0);
  // Two more steps than the four it takes to reach row 1, so the upper stop is tested too.
  for (int32_t i = 0; i < 6; ++i) {
    Press(0, PAD_UP);
    BatMenu_WazaPanel_Exec();
  }
  EXPECT_EQ(BatMenu_CursorRow(panel), 1);
  EXPECT_EQ(p->rows[1].entry, 0);
  // Without a scroll bar left and right jump to the ends.
  Press(0, PAD_RIGHT);
  BatMenu_WazaPanel_Exec();
  EXPECT_EQ(BatMenu_CursorRow(panel), 5);
  Press(0, PAD_LEFT);
  BatMenu_WazaPanel_Exec();
  EXPECT_EQ(BatMenu_CursorRow(panel), 1);
}

TEST_F(MenuPanelsTest, DownOnTheLastOfTwentyScrollsAndKeepsTheCursorLast) {
  MenuPanelData* p = OpenWazaList(20);
  TaskRecord* panel = BatMenuPanels.waza_panel;
  // Down scrolls only from the last visible row; higher up it just moves the cursor.
  BatMenu_CursorTo(panel, p->last);
  Press(0, PAD_DOWN);
  EXPECT_EQ(BatMenu_WazaPanel_Exec(), 1);
  EXPECT_EQ(BatMenuPanels.waza_scroll, 1);
  EXPECT_EQ(p->rows[p->first].entry, 1);
  EXPECT_EQ(p->rows[p->last].entry, 16);
  EXPECT_EQ(BatMenu_CursorRow(panel), p->last);
  EXPECT_TRUE(ArrowShown(p, 0));
  EXPECT_TRUE(ArrowShown(p, 1));
  auto* bar = Panel_Widget<PanelScrollBar>(p->scroll_bar);
  // Twenty techniques less 16 visible rows leave four scroll steps, so one step moves the thumb a
  // quarter of its free travel.
  EXPECT_EQ(bar->thumb_top, bar->track_top + (bar->track_height - bar->thumb_height) / 4);

  // Scrolling to the end hides the down arrow and refuses a further step.
  for (int32_t i = 0; i < 5; ++i) BatMenu_WazaPanel_Exec();
  EXPECT_EQ(BatMenuPanels.waza_scroll, 4);
  EXPECT_EQ(p->rows[p->last].entry, 19);
  EXPECT_FALSE(ArrowShown(p, 1));
  EXPECT_EQ(bar->thumb_top, bar->track_top + bar->track_height - bar->thumb_height);

  // Back up to the top.
  BatMenu_CursorTo(panel, p->first);
  Press(0, PAD_UP);
  // Four calls scroll back to 0 and two more test the stop at the top.
  for (int32_t i = 0; i < 6; ++i) BatMenu_WazaPanel_Exec();
  EXPECT_EQ(BatMenuPanels.waza_scroll, 0);
  EXPECT_EQ(p->rows[p->first].entry, 0);
  EXPECT_EQ(BatMenu_CursorRow(panel), p->first);
  EXPECT_FALSE(ArrowShown(p, 0));
  Frames(20);
  // Scrolling reuses the rows, so their order on screen follows the next links and not the row
  // numbers. The walk ends at the spare row, which shows no technique.
  for (int32_t r = p->first, i = 0; r != p->bottom_sentinel; r = p->rows[r].next, ++i) {
    if (r == p->spare) break;
    EXPECT_EQ(p->rows[r].entry, i);
    EXPECT_EQ(p->rows[r].rect.top, 30 + 27 * i);
  }
}

TEST_F(MenuPanelsTest, PageKeysMoveTheThumbByItsHeight) {
  MenuPanelData* p = OpenWazaList(40);
  auto* bar = Panel_Widget<PanelScrollBar>(p->scroll_bar);
  Press(0, PAD_RIGHT);
  BatMenu_WazaPanel_Exec();
  // Without a scroll bar Right jumps to the last row; with one it pages by moving the thumb down
  // by its own height.
  EXPECT_EQ(bar->thumb_top, bar->track_top + bar->thumb_height);
  // The list position is read off the thumb, so the two must agree after a page step.
  EXPECT_EQ(BatMenuPanels.waza_scroll, Panel_ThumbPosition(BatMenuPanels.waza_panel));
  EXPECT_GT(BatMenuPanels.waza_scroll, 0);
  for (int32_t r = p->first, e = BatMenuPanels.waza_scroll; r != p->bottom_sentinel;
       r = p->rows[r].next, ++e) {
    EXPECT_EQ(p->rows[r].entry, e);
  }
  Press(0, PAD_LEFT);
  BatMenu_WazaPanel_Exec();
  // One call more than the single page down, so the thumb has to stop at the top of its track.
  BatMenu_WazaPanel_Exec();
  EXPECT_EQ(bar->thumb_top, bar->track_top);
  EXPECT_EQ(BatMenuPanels.waza_scroll, 0);
}

TEST_F(MenuPanelsTest, DecideAndCancelHandOverToTheMenu) {
  MenuPanelData* p = OpenWazaList(5);
  TaskRecord* panel = BatMenuPanels.waza_panel;
  BatMenu_CursorTo(panel, 4);
  Press(PAD_BUTTON1);
  EXPECT_EQ(BatMenu_WazaPanel_Exec(), 1);
  // Row 0 is the top sentinel, so row 4 holds technique 3.
  EXPECT_EQ(BatMenuPanels.selected_waza, 3);
  EXPECT_EQ(BatMenuPanels.menu_state, BATMENU_STATE_WAZA_CHOSEN);
  EXPECT_EQ(GamePad.pressed & PAD_BUTTON1, 0) << "the decide press is used up";

  BatMenuPanels.menu_state = 0;
  BatMenuPanels.selected_waza = 0;
  // The top sentinel can hold the cursor but has no technique, so a decide there must leave the
  // menu state alone.
  BatMenu_CursorTo(panel, p->top_sentinel);
  Press(PAD_BUTTON1);
  BatMenu_WazaPanel_Exec();
  EXPECT_EQ(BatMenuPanels.menu_state, 0) << "nothing is chosen on a sentinel";

  // Either of the two buttons cancels, and so does the right mouse button further down.
  for (uint16_t cancel : {uint16_t{PAD_BUTTON2}, uint16_t{PAD_BUTTON9}}) {
    BatMenuPanels.menu_state = 0;
    Press(cancel);
    EXPECT_EQ(BatMenu_WazaPanel_Exec(), 1);
    EXPECT_EQ(BatMenuPanels.menu_state, BATMENU_STATE_WAZA_CANCEL);
  }
  BatMenuPanels.menu_state = 0;
  Press(0);
  MouseButtonState = MOUSE_RIGHT_PRESSED;
  BatMenu_WazaPanel_Exec();
  EXPECT_EQ(BatMenuPanels.menu_state, BATMENU_STATE_WAZA_CANCEL);
  MouseButtonState = 0;
  BatMenuPanels.menu_state = 0;
  // With no input left Exec reports 0, while the handled presses above returned 1.
  EXPECT_EQ(BatMenu_WazaPanel_Exec(), 0);
}

TEST_F(MenuPanelsTest, AClickOnATechniqueRowChoosesItWhereverTheCursorWas) {
  MenuPanelData* p = OpenWazaList(20);
  TaskRecord* panel = BatMenuPanels.waza_panel;
  BatMenu_CursorTo(panel, 2);
  // The list has not been scrolled, so row 12 shows technique 11.
  const Rect r = p->rows[12].rect;
  const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  const int32_t hit = EVR_Hit_Test(x, y);
  ASSERT_EQ(hit, p->rows[12].evr);
  // The order matters: the hit test finds the row under the point, the update moves the cursor
  // there, and only then does the click choose it. No Exec call is involved.
  EVR_Update();
  EXPECT_EQ(BatMenu_CursorRow(panel), 12) << "the hover moved the cursor";
  // An empty pad, so the choice can only come from the mouse.
  VirtualPad pad{};
  EXPECT_EQ(EVR_Input(pad, MOUSE_LEFT | MOUSE_LEFT_PRESSED), hit);
  EXPECT_EQ(BatMenuPanels.selected_waza, 11);
  EXPECT_EQ(BatMenuPanels.menu_state, BATMENU_STATE_WAZA_CHOSEN);
}

TEST_F(MenuPanelsTest, CommandListCursorStopsAtTheEndsAndJumpsOnLeftRight) {
  BatMenuPanels.command_state = BATMENU_PANEL_OPEN;
  EXPECT_EQ(BatMenu_CommandPanel_Exec(), 0);
  ASSERT_EQ(BatMenuPanels.command_state, BATMENU_PANEL_ACTIVE);
  TaskRecord* panel = BatMenuPanels.command_panel;
  Frames(20);
  EXPECT_EQ(Panel_Data(panel)->right, 232);
  // This list has no top sentinel, so row 0 is the first command and row 6 the last.
  EXPECT_EQ(BatMenu_CursorRow(panel), 0);
  struct Step {
    uint16_t repeat;
    int32_t row;
  };
  // The steps build on each other: each starts from the row the one before it left. Up on row 0
  // and Down on row 6 must not wrap around.
  const Step steps[] = {{PAD_UP, 0}, {PAD_DOWN, 1}, {PAD_RIGHT, 6}, {PAD_DOWN, 6},
                        {PAD_UP, 5}, {PAD_LEFT, 0}, {PAD_RIGHT, 6}};
  for (const Step& s : steps) {
    Press(0, s.repeat);
    BatMenu_CommandPanel_Exec();
    EXPECT_EQ(BatMenu_CursorRow(panel), s.row) << "after " << s.repeat;
  }
}

TEST_F(MenuPanelsTest, CommandDecideSetsTheMenuStateOfEachCommand) {
  const uint8_t expected[BATMENU_COMMAND_COUNT] = {1, 3, 6, 8, 17, 19, 21};
  BatMenuPanels.command_state = BATMENU_PANEL_OPEN;
  BatMenu_CommandPanel_Exec();
  TaskRecord* panel = BatMenuPanels.command_panel;
  for (int32_t c = 0; c < BATMENU_COMMAND_COUNT; ++c) {
    BatMenu_CursorTo(panel, c);
    BatMenuPanels.menu_state = 0;
    // Odd commands are chosen with the button and even ones with the left mouse button, so both
    // ways are covered in one pass.
    if (c % 2) {
      Press(PAD_BUTTON1);
    } else {
      Press(0);
      MouseButtonState = MOUSE_LEFT_PRESSED;
    }
    // Unlike the technique list, this handler returns 0 even when a command has been chosen; the
    // result is in menu_state.
    EXPECT_EQ(BatMenu_CommandPanel_Exec(), 0);
    MouseButtonState = 0;
    EXPECT_EQ(BatMenuPanels.menu_state, expected[c]) << "command " << c;
    EXPECT_EQ(BatMenuPanels.last_command, c);
  }
  // Numbers outside 0 to 6 give back the current menu state, which is 21 after the last command.
  EXPECT_EQ(BatMenu_CommandMenuState(-1), BatMenuPanels.menu_state);
  EXPECT_EQ(BatMenu_CommandMenuState(7), BatMenuPanels.menu_state);
}

TEST_F(MenuPanelsTest, CommandCancelClosesTheListAndReportsBack) {
  BatMenuPanels.command_state = BATMENU_PANEL_OPEN;
  BatMenu_CommandPanel_Exec();
  Frames(10);
  Press(PAD_BUTTON2);
  BatMenu_CommandPanel_Exec();
  EXPECT_EQ(BatMenuPanels.command_state, BATMENU_PANEL_CLOSING);
  // The cancel press would stay set, so it is cleared before the tasks run the closing movement.
  Press(0);
  Frames(30);
  EXPECT_EQ(BatMenuPanels.command_panel, nullptr);
  EXPECT_EQ(BatMenuPanels.command_state, BATMENU_PANEL_DONE);
  // The first Exec after the panel has gone returns 2 to report the cancel, and sets the state to
  // closed.
  EXPECT_EQ(BatMenu_CommandPanel_Exec(), 2);
  EXPECT_EQ(BatMenuPanels.command_state, BATMENU_PANEL_CLOSED);
  EXPECT_EQ(TASK_Live_Head(), -1);
}

}  // namespace
