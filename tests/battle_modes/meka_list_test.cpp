// The mecha list window and its information page, over sheets whose pieces
// have colours of their own, so that what a row shows can be read back.
#include "battle_modes/meka_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle/battle_script_fixture.h"
#include "battle/cpu.h"
#include "battle/meka.h"
#include "battle/progress.h"
#include "battle_modes/bat_menu.h"
#include "battle_modes/menu_panels.h"
#include "battle_modes/panel.h"
#include "host/files.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/evr.h"
#include "stage/sprite.h"
#include "stage/task.h"

namespace {

// Every colour differs from the others and from 0, the value of a pixel nobody painted, so a
// single pixel tells which sheet or cell it came from.
constexpr uint16_t kMenu = 0x1111, kIcon = 0x2222, kParts = 0x3333, kUnknownTag = 0x3444,
                   kPortrait = 0x5555, kNoPortrait = 0x5666;

// The right and bottom edges are exclusive, as in a 48-pixel cell from 48 to 96.
struct Fill {
  int32_t left, top, right, bottom;
  uint16_t colour;
};

// Builds a 16-bit picture with the low byte of each pixel first. It returns void because ASSERT_EQ
// can only be used in a function without a result.
void WriteSheet(const std::string& path, int32_t w, int32_t h, std::vector<Fill> fills) {
  GrpImage image;
  image.bpp = 16;
  image.width = w;
  image.height = h;
  image.data.resize(static_cast<size_t>(w) * h * 2);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint16_t c = 0;
      // The last matching fill wins, so a small cell can be listed after the fill that covers the
      // whole sheet.
      for (const Fill& f : fills) {
        if (x >= f.left && x < f.right && y >= f.top && y < f.bottom) c = f.colour;
      }
      image.data[(static_cast<size_t>(y) * w + x) * 2] = static_cast<uint8_t>(c & 0xFF);
      image.data[(static_cast<size_t>(y) * w + x) * 2 + 1] = static_cast<uint8_t>(c >> 8);
    }
  }
  ASSERT_EQ(WriteGrp(path.c_str(), &image, false), 1) << path;
}

// A missing surface or a failed lock gives 0xDEAD, which is none of the test colours, so the
// comparison fails instead of crashing. The pitch is in bytes and is halved to step over 16-bit
// pixels.
uint16_t Pixel(DisplaySurface* s, int32_t x, int32_t y) {
  SurfaceDesc d;
  if (!s || LockSurface(s, &d) != SURFACE_OK) return 0xDEAD;
  const uint16_t v = d.pixels[y * (d.pitch / 2) + x];
  UnlockSurface(s);
  return v;
}

// The search leaves both loops at the first match but still reaches the unlock. A surface that is
// missing or cannot be locked counts as not having the colour.
bool HasColour(DisplaySurface* s, uint16_t colour) {
  SurfaceDesc d;
  if (!s || LockSurface(s, &d) != SURFACE_OK) return false;
  bool found = false;
  for (int32_t y = 0; y < d.height && !found; ++y) {
    for (int32_t x = 0; x < d.width && !found; ++x)
      found = d.pixels[y * (d.pitch / 2) + x] == colour;
  }
  UnlockSurface(s);
  return found;
}

// Filled by the debug_print hook, whose lambda captures nothing and so needs a global to write to.
// Tests that paint repeatedly clear it before each painting.
std::vector<std::pair<Point, std::string>> gDebugTexts;

class MekaListTest : public battle_test::BattleScriptTest {
 protected:
  // The four sheets have to be written before BatMenu_Sheets_Load, and the hook is set before
  // anything paints. Model owners and enemy records are wiped because they are global tables, so
  // each test states only what it needs.
  void SetUp() override {
    BattleScriptTest::SetUp();
    host::CreateDirectory("Bmp\\Menu");
    host::CreateDirectory("Bmp\\BatParts");
    WriteSheet("Bmp\\Menu\\Menu.grp", 300, 200, {{0, 0, 300, 200, kMenu}});
    WriteSheet("Bmp\\BatParts\\Parts.grp", 420, 420,
               {{0, 0, 420, 420, kParts}, {252, 328, 336, 336, kUnknownTag}});
    // Icons and portraits have sheets of their own, so a wrong source sheet shows up as a wrong
    // colour.
    WriteSheet("Bmp\\BatParts\\MekaPnl.grp", 480, 384, {{0, 0, 480, 384, kIcon}});
    // At six 48-pixel cells across, the cell at (48, 144) is number 3 * 6 + 1 = 19, the portrait
    // for an unknown pilot.
    WriteSheet("Bmp\\BatParts\\PilotPnl.grp", 288, 192,
               {{0, 0, 288, 192, kPortrait}, {48, 144, 96, 192, kNoPortrait}});
    BatMenu_Reset();
    BatMenu_Sheets_Load();
    gDebugTexts.clear();
    MekaListHooks.debug_print = [](int32_t, int32_t x, int32_t y, const char* text) {
      gDebugTexts.push_back({Point{x, y}, text});
    };
    for (MekaType& t : MekaTypeTable) t.owner_code = -1;
    // Nothing met yet.
    for (EnemyRecord& e : PlayerProgressBlock(0)->enemies) e = EnemyRecord{};
  }
  // The list and page tasks are deleted while BatMenuState still points to them, before the sheets
  // and the menu state go. The input and hooks are global and would otherwise reach the next test.
  void TearDown() override {
    MekaListHooks = MekaListHookTable{};
    GamePad.pressed = GamePad.repeat = 0;
    MouseButtonState = 0;
    if (TaskRecord* p = BatMenuState.meka_list.panel) TASK_Delete(p);
    if (TaskRecord* p = BatMenuState.info_page) TASK_Delete(p);
    BatMenu_Sheets_Release();
    BatMenu_Reset();
    BattleScriptTest::TearDown();
  }

  static EnemyRecord& Enemy(int32_t t) { return PlayerProgressBlock(0)->enemies[t]; }
  static TaskRecord* Panel() { return BatMenuState.meka_list.panel; }
  static MenuPanelData* Data() { return Panel_Data(Panel()); }
  // One dispatch in the open state builds the panel. A test that wants another first model sets
  // meka_scroll before calling this.
  static TaskRecord* OpenList() {
    BatMenuState.meka_list.state = MEKA_LIST_OPEN;
    BatMenu_MekaPanel_Dispatch();
    return Panel();
  }
  // Runs one dispatch with the given pad input and clears it afterwards, so a press lasts a single
  // frame. It does not run the tasks, so panel movement needs TASK_Run_All as well.
  static int32_t Frame(uint16_t repeat = 0, uint16_t pressed = 0) {
    GamePad.repeat = repeat;
    GamePad.pressed = pressed;
    const int32_t r = BatMenu_MekaPanel_Dispatch();
    GamePad.repeat = GamePad.pressed = 0;
    return r;
  }
  // On a model row slot 1 is the name plate and slot 2 the pilot plate; on the top and bottom
  // sentinels slot 2 is the arrow. The result is null when the widget or its sprite is missing,
  // which Pixel and HasColour accept.
  static DisplaySurface* Widget(int32_t row, int32_t slot) {
    TaskRecord* w = Panel_RowWidget(Panel(), row, slot);
    return w && w->sprite ? SPR_Surf_Get(w->sprite->surface_slot) : nullptr;
  }
  static bool Texts(const std::string& text) {
    for (const auto& t : gDebugTexts) {
      if (t.second == text) return true;
    }
    return false;
  }
};

TEST_F(MekaListTest, RowsShowWhatTheEnemyRecordsAllow) {
  // Rows 1-4 show models 0-3.
  Enemy(1).met = 1;
  Enemy(2).met = Enemy(2).identified = 1;
  Enemy(3).met = Enemy(3).identified = Enemy(3).pilot_known = 1;
  MekaTypeTable[1].owner_code = 7;  // pilot, not known
  MekaTypeTable[2].owner_code = -1;
  MekaTypeTable[3].owner_code = 0;
  // Model 0 has an owner but was not met, so its blank row shows that the met flag comes before
  // the owner.
  MekaTypeTable[0].owner_code = 0;
  ASSERT_NE(OpenList(), nullptr);
  EXPECT_EQ(BatMenuState.meka_list.state, MEKA_LIST_ACTIVE);
  struct Case {
    int32_t row;
    uint16_t plate, icon, tag, pilot;
  } cases[] = {
      {1, 0, 0, 0, 0},                              // not met: nothing painted
      {2, kMenu, kIcon, kUnknownTag, kNoPortrait},  // met: unknown name and pilot
      {3, kMenu, kIcon, kParts, 0},                 // identified, no pilot
      {4, kMenu, kIcon, kParts, kPortrait},         // and the pilot known
  };
  for (const Case& c : cases) {
    DisplaySurface* name = Widget(c.row, 1);
    DisplaySurface* pilot = Widget(c.row, 2);
    // The sample points are chosen per layer: (100, 50) is bare plate, (10, 20) lies in the icon,
    // (100, 5) in the name tag, and (150, 20) on the pilot plate lies in the portrait.
    EXPECT_EQ(Pixel(name, 100, 50), c.plate) << "row " << c.row;
    EXPECT_EQ(Pixel(name, 10, 20), c.icon) << "row " << c.row;
    EXPECT_EQ(Pixel(name, 100, 5), c.tag) << "row " << c.row;
    EXPECT_EQ(Pixel(pilot, 150, 20), c.pilot) << "row " << c.row;
  }
  // A model not met cannot be chosen; a met one opens its page.
  BatMenu_CursorTo(Panel(), 1);
  Frame(0, PAD_BUTTON1);
  EXPECT_EQ(BatMenuState.meka_list.state, MEKA_LIST_ACTIVE);
  EXPECT_EQ(BatMenuState.info_page, nullptr);
  // A leftover scroll value, so that the 0 expected below proves that opening a page resets it.
  BatMenuPanels.waza_scroll = 9;
  BatMenu_CursorTo(Panel(), 2);
  Frame(0, PAD_BUTTON1);
  EXPECT_EQ(BatMenuState.meka_list.state, MEKA_LIST_PAGE);
  // Row 0 is the top sentinel, so row 2 of the unscrolled list stands for model 1.
  EXPECT_EQ(BatMenuPanels.selected_type, 1);
  EXPECT_EQ(BatMenuPanels.waza_scroll, 0);
  EXPECT_NE(BatMenuState.info_page, nullptr);
}

TEST_F(MekaListTest, PortraitNumbersPastTheSheetDrawNothing) {
  Enemy(0).met = Enemy(0).pilot_known = 1;
  MekaTypeTable[0].owner_code = 120;  // cell (0, 960): far below the sheet
  ASSERT_NE(OpenList(), nullptr);
  DisplaySurface* pilot = Widget(1, 2);
  // Cell 120 is in row 120 / 6 = 20, at y = 20 * 48 = 960, while the sheet is only 192 high. The
  // portrait's place must therefore show the same plate colour as the point beside it.
  EXPECT_EQ(Pixel(pilot, 100, 50), kMenu);
  EXPECT_EQ(Pixel(pilot, 150, 20), kMenu);
}

// Paints the page straight onto a surface, without opening the list. HP, ARMOR and DEF open at
// two, three and four times the model's threshold in battles fought, while the description depends
// on identified alone.
TEST_F(MekaListTest, PageSectionsOpenWithTheBattlesFought) {
  CpuParam param{};
  const int32_t slot = SPR_Surf_Create(MEKA_PAGE_WIDTH, MEKA_PAGE_HEIGHT, 0);
  const uint16_t red = PackScreenColor(255, 96, 96);
  struct Case {
    int32_t threshold, battles;
    bool identified;
    bool hp, armor, def, description;
  } cases[] = {
      {0, 0, true, true, true, true, true},  // threshold 0 opens everything
      {0, 0, false, true, true, true, false},
      {2, 5, true, true, false, false, true},  // 5 >= 4, < 6, < 8
      {2, 5, false, true, false, false, false},
      {2, 1, true, false, false, false, false},
      {1, 4, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    MekaTypeTable[3].info_threshold = static_cast<uint8_t>(c.threshold);
    Enemy(3).battles = c.battles;
    Enemy(3).identified = c.identified ? 1 : 0;
    // The surface is shared by all cases, so red lines from an earlier case have to be wiped
    // before the colour search.
    FillSurfaceRect(SPR_Surf_Get(slot), nullptr, 0);
    gDebugTexts.clear();
    BatMenu_Info_Paint(slot, 3, param);
    const std::string what = std::to_string(c.threshold) + "/" + std::to_string(c.battles);
    EXPECT_EQ(Texts("HP"), c.hp) << what;
    EXPECT_EQ(Texts("ARMOR"), c.armor) << what;
    EXPECT_EQ(Texts("DEF"), c.def) << what;
    int32_t unknowns = 0;
    for (const auto& t : gDebugTexts) unknowns += t.second == "UNKNOWN" ? 1 : 0;
    // Each closed section prints UNKNOWN exactly once; with 2/5, ARMOR and DEF are closed and give
    // two.
    EXPECT_EQ(unknowns, (c.hp ? 0 : 1) + (c.armor ? 0 : 1) + (c.def ? 0 : 1)) << what;
    // The question marks are underlined in red.
    EXPECT_EQ(HasColour(SPR_Surf_Get(slot), red), !c.description) << what;
  }
  // The levels' values come from the AI parameters.
  param.armour[0] = 30;
  param.armour[1] = 5;
  param.defence[0] = 10;
  param.defence[1] = 2;
  // Threshold 0 opens the sections, since the last case left a threshold of 1.
  MekaTypeTable[3].info_threshold = 0;
  gDebugTexts.clear();
  BatMenu_Info_Paint(slot, 3, param);
  EXPECT_TRUE(Texts("LV5    50"));
  EXPECT_TRUE(Texts("LV3  DAM - 14%"));
}

TEST_F(MekaListTest, ThePageReadsTheModelsAiFileWithoutWritingOne) {
  Enemy(4).met = 1;
  // Scrolling to 4 puts model 4 on row 1.
  BatMenuState.meka_scroll = 4;
  ASSERT_NE(OpenList(), nullptr);
  const std::string path = CPU_File_Path(4);
  // The file must be absent beforehand, or the check after opening the page would prove nothing.
  ASSERT_FALSE(host::FileExists(path));
  BatMenu_CursorTo(Panel(), 1);
  Frame(0, PAD_BUTTON1);
  ASSERT_EQ(BatMenuState.meka_list.state, MEKA_LIST_PAGE);
  EXPECT_FALSE(host::FileExists(path));
  EXPECT_EQ(CPU_Data(4), nullptr);  // no reference taken
}

TEST_F(MekaListTest, ScrollingStopsAtTheLastModelAndThePositionIsKept) {
  // The highest scroll position: the visible rows then run from model 68 to model 74, the last
  // one.
  BatMenuState.meka_scroll = 68;
  ASSERT_NE(OpenList(), nullptr);
  MenuPanelData* p = Data();
  EXPECT_EQ(p->rows[p->last].entry, 74);
  // The down arrow is empty at the end, the up arrow drawn.
  EXPECT_FALSE(HasColour(Widget(p->bottom_sentinel, 2), kMenu));
  EXPECT_TRUE(HasColour(Widget(p->top_sentinel, 2), kMenu));
  BatMenu_CursorTo(Panel(), p->last);
  // The cursor is on the last row, so Down would have to scroll; at the end both the position and
  // the entries must stay.
  Frame(PAD_DOWN);
  EXPECT_EQ(BatMenuState.meka_scroll, 68);
  EXPECT_EQ(p->rows[p->last].entry, 74);
  // Up on the first row scrolls back by one.
  BatMenu_CursorTo(Panel(), p->first);
  Frame(PAD_UP);
  EXPECT_EQ(BatMenuState.meka_scroll, 67);
  EXPECT_EQ(p->rows[p->first].entry, 67);
  EXPECT_EQ(BatMenu_CursorRow(Panel()), p->first);
  EXPECT_TRUE(HasColour(Widget(p->bottom_sentinel, 2), kMenu));

  // Cancel closes the list; opened again it keeps the position and puts the
  // cursor on the first visible row.
  BatMenuPanels.selected_type = 5;
  EXPECT_EQ(Frame(0, PAD_BUTTON2), 1);
  EXPECT_EQ(BatMenuState.meka_list.state, MEKA_LIST_CLOSING);
  EXPECT_EQ(BatMenuPanels.selected_type, 0);
  // Closing advances in the tasks, not in the dispatch. The limit of 100 turns a list that never
  // closes into a failed check rather than an endless loop.
  for (int32_t i = 0; i < 100 && BatMenuState.meka_list.state == MEKA_LIST_CLOSING; ++i) {
    TASK_Run_All();
  }
  ASSERT_EQ(BatMenuState.meka_list.state, MEKA_LIST_GONE);
  EXPECT_EQ(Panel(), nullptr);
  // The finished panel needs one more dispatch to go from gone to closed, which also reports 1.
  EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(BatMenuState.meka_list.state, MEKA_LIST_CLOSED);
  // Closing must give back every picture reference the list took.
  EXPECT_EQ(BatMenuState.picture_refs, 0);
  // Open accepts the request while no list exists and returns 0 when one is still alive, as
  // checked at the end. Data() is read afresh from here on because the old pointer went with the
  // first panel.
  EXPECT_EQ(BatMenu_MekaPanel_Open(), 1);
  ASSERT_NE(OpenList(), nullptr);
  EXPECT_EQ(Data()->rows[Data()->first].entry, 67);
  EXPECT_EQ(BatMenu_CursorRow(Panel()), Data()->first);
  EXPECT_EQ(BatMenu_MekaPanel_Open(), 0);  // still alive
}

TEST_F(MekaListTest, ThePageWidensThePanelAndTakesTheRowsInputUntilItCloses) {
  Enemy(0).met = 1;
  ASSERT_NE(OpenList(), nullptr);
  MenuPanelData* p = Data();
  BatMenu_CursorTo(Panel(), 1);
  // The click arrives together with the button press, to show that opening the page consumes it
  // and nothing handles it a second time.
  MouseButtonState = MOUSE_LEFT_PRESSED;
  Frame(0, PAD_BUTTON1);
  ASSERT_EQ(BatMenuState.meka_list.state, MEKA_LIST_PAGE);
  EXPECT_EQ(MouseButtonState, 0u);  // the click is used up
  EXPECT_EQ(p->target_right, 300);
  // All rows lose their input while the page is up, the sentinels included. Rows with a negative
  // evr have no input region to check.
  for (int32_t r = p->top_sentinel; r <= p->bottom_sentinel; ++r) {
    if (p->rows[r].evr >= 0) {
      EXPECT_TRUE(EVR_Is_Disabled(p->rows[r].evr)) << r;
    }
  }
  // The chosen row stretches from 16 to 464.
  for (int32_t i = 0; i < 60; ++i) TASK_Run_All();
  EXPECT_EQ(p->rows[1].rect.top, 16);
  EXPECT_EQ(p->rows[1].rect.bottom, 464);
  // Any decide or cancel closes it again.
  Frame(0, PAD_BUTTON2);
  EXPECT_EQ(BatMenuState.meka_list.state, MEKA_LIST_ACTIVE);
  EXPECT_EQ(BatMenuState.info_page, nullptr);
  // The panel's right edge goes back from 300 to its ordinary 248.
  EXPECT_EQ(p->target_right, 248);
  for (int32_t r = p->first; r <= p->last; ++r) EXPECT_FALSE(EVR_Is_Disabled(p->rows[r].evr)) << r;
  // The spare row is not on view, so giving the visible rows their input back must leave it
  // disabled.
  EXPECT_TRUE(EVR_Is_Disabled(p->rows[p->spare].evr));
}

}  // namespace
