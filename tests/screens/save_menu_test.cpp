// The save and load menu: its pages and rows under the keys and the mouse,
// the rows' summaries of slot files written by the game's own saver, the
// detail popup's layout, and the save and load through the confirmation.
#include "screens/menus/save_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/base/flow_state.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/run/save_game.h"
#include "adventure/script/script_commands.h"
#include "host/files.h"
#include "platform/shell/input.h"
#include "screens/screen_fixture.h"
#include "screens/widgets/confirmation_dialog.h"

namespace {

using tvo_test::FrameInput;

constexpr uint32_t kRowColour = 0x203040;

class SaveMenuTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Rows of the real size; the page buttons, the footer and the badge
    // small.
    AddAni("SaveMenu.ani", {{{640, 40}, {640, 40}, {640, 30}, {60, 20}, {60, 20}, {20, 20}}},
           kRowColour);
    AddAni("MenuTitle.ani", {{{200, 40}, {200, 40}, {200, 40}, {200, 40}, {200, 40}}, {{48, 32}}});
    AddAni("Detail.ani", {{{40, 20}, {300, 10}, {40, 10}, {8, 26}}});
    AddAni("Confirmation.ani", {{{640, 128}, {200, 40}, {100, 40}, {100, 40}}});
    std::memset(gChapterFlowInfo, 0, sizeof gChapterFlowInfo);
    std::strcpy(gChapterFlowInfo[0].label, "ONE");
    std::strcpy(gChapterFlowInfo[0].title, "START");
    std::strcpy(gChapterFlowInfo[0].subtitle, "SUB");
    for (SaveSummary& s : gSaveSummaries) {
      s = SaveSummary{};
      s.chapter = -1;
    }
  }
  void TearDown() override {
    ScreenTest::TearDown();
    for (SaveSummary& s : gSaveSummaries) {
      s = SaveSummary{};
      s.chapter = -1;
    }
  }

  // Opens the menu and steps until its input begins.
  SaveMenu* Open(int32_t mode) {
    ScreenObjectParams p{};
    p.words[8] = mode;
    auto* menu = static_cast<SaveMenu*>(AddScreenObject(NewSaveMenu(), &p));
    StepsUntil([&] { return menu->state == SaveMenu::STATE_INPUT; }, 200);
    EXPECT_EQ(menu->state, SaveMenu::STATE_INPUT);
    TakeSounds();
    return menu;
  }
  int32_t FocusedIndex(const SaveMenu* menu) { return menu->focused ? menu->focused->index : -1; }
  // Steps until the menu takes input again after a page change.
  void Settle(SaveMenu* menu) {
    StepsUntil([&] { return menu->state == SaveMenu::STATE_INPUT; }, 200);
  }
  // The game saved into `slot` as the saver writes it.
  void SaveGameInto(int32_t slot, int32_t chapter) {
    gGameContext->chapter_screen_no = chapter;
    ASSERT_EQ(SaveSlot(slot, 0), 1);
  }
};

TEST_F(SaveMenuTest, KeysAndButtonsWalkTheRowsAndWrapThePages) {
  struct Case {
    int32_t page, row;  // the stored choice
    uint16_t repeat;    // one key pulse, or 0 for a press of the button below
    int32_t button;     // a page or close button pressed with the mouse (-1 none)
    int32_t want_page, want_focus;
  };
  const Case cases[] = {
      {0, 0, PAD_UP, -1, 0, 9},
      {0, 9, PAD_DOWN, -1, 0, 0},
      {0, 4, PAD_UP, -1, 0, 3},
      {0, 4, PAD_DOWN, -1, 0, 5},
      {9, 3, PAD_RIGHT, -1, 0, 3},
      {0, 3, PAD_LEFT, -1, 9, 3},
      {4, 2, PAD_RIGHT, -1, 5, 2},
      {9, 0, 0, SAVE_BUTTON_NEXT, 0, SAVE_BUTTON_NEXT},
      {0, 0, 0, SAVE_BUTTON_PREVIOUS, 9, SAVE_BUTTON_PREVIOUS},
      // A stored button starts the keys at row 0, and a page the settings
      // file has out of range starts at page 0.
      {0, 11, PAD_DOWN, -1, 0, 1},
      {12, 5, PAD_DOWN, -1, 0, 6},
      {-3, 5, PAD_UP, -1, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " row " << c.row);
    SaveMenuLastPage() = c.page;
    SaveMenuLastRow() = c.row;
    SaveMenu* menu = Open(1);
    if (c.button >= 0) {
      MenuWidget* b = menu->buttons[c.button];
      PointAt(b->x + 2, b->y + 2);
      Step();
      ASSERT_EQ(FocusedIndex(menu), c.button);
      Step(FrameInput{MOUSE_LEFT_PRESSED, 0, 0});
    } else {
      Repeat(c.repeat);
    }
    Settle(menu);
    EXPECT_EQ(SaveMenuLastPage(), c.want_page);
    EXPECT_EQ(FocusedIndex(menu), c.want_focus);
    // The keys never land on a button: from one they start over at a row.
    Repeat(PAD_DOWN);
    EXPECT_LT(FocusedIndex(menu), SAVE_MENU_ROWS);
    Press(PAD_BUTTON2);
    EXPECT_EQ(gCurrentScreens.save_menu, nullptr);
    Steps(20);
  }
}

TEST_F(SaveMenuTest, RowsSummariseSlotFilesWrittenByTheGame) {
  SaveGameInto(0, 0);
  SaveGameInto(99, 0);
  SaveGameInto(5, 0);
  // A slot file that does not read, and one whose chapter names nothing.
  const char junk[] = "not a save";
  ASSERT_TRUE(host::WriteFileAtomic(SaveSlotPath(6), junk, sizeof junk));
  SaveGameInto(7, 70);
  LoadSaveSummaries();
  EXPECT_EQ(gSaveSummaries[6].chapter, -1);
  // A summary naming a chapter past the table counts as empty too.
  gSaveSummaries[8] = gSaveSummaries[0];
  gSaveSummaries[8].chapter = CHAPTER_FLOW_COUNT;

  struct Case {
    int32_t slot;
    int32_t has_data;
  };
  const Case cases[] = {{0, 1}, {1, 0}, {5, 1}, {6, 0}, {7, 0}, {8, 0}, {99, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    SaveMenuLastPage() = c.slot / 10;
    SaveMenuLastRow() = c.slot % 10;
    SaveMenu* menu = Open(0);
    auto* row = static_cast<SaveSlotButton*>(menu->buttons[c.slot % 10]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->slot, c.slot);
    EXPECT_EQ(row->has_data, c.has_data);
    // The label: two digits from x 52, three from x 44 for the hundredth.
    Surface* s = row->surface;
    ASSERT_NE(s, nullptr);
    const uint16_t plate = Pixel(2, 2, s);
    EXPECT_EQ(Pixel(48, 16, s) != plate, c.slot == 99);
    EXPECT_NE(Pixel(54, 16, s), plate);
    Press(PAD_BUTTON2);
    Steps(20);
  }
}

TEST_F(SaveMenuTest, LoadingAnEmptyOrDamagedSlotIsRefused) {
  const char junk[] = "not a save";
  ASSERT_TRUE(host::WriteFileAtomic(SaveSlotPath(1), junk, sizeof junk));
  LoadSaveSummaries();
  for (int32_t row : {0, 1}) {
    SaveMenuLastPage() = 0;
    SaveMenuLastRow() = row;
    SaveMenu* menu = Open(0);
    Press(PAD_BUTTON1);
    EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System05.wav play"}));
    EXPECT_EQ(menu->state, SaveMenu::STATE_INPUT);
    EXPECT_EQ(menu->popup, nullptr);
    EXPECT_EQ(gCurrentScreens.confirmation, nullptr);
    Press(PAD_BUTTON2);
    Steps(20);
  }
  EXPECT_EQ(gFlowState, 0);
}

TEST_F(SaveMenuTest, DetailPopupCentresTheSmallTextOverTheChapterTitle) {
  SaveGameInto(0, 0);
  struct Case {
    const char* title;
    const char* subtitle;
    int32_t second_x, third_x;
  };
  const Case cases[] = {
      {"START", "SUB", 9 * 43, 9 * 43 + (45 - 21) / 2},
      // A subtitle wider than the title starts to its left.
      {"AB", "LONGER SUBTITLE", 9 * 46, 9 * 46 + (18 - 105) / 2},
      // A full 32-byte field with no end.
      {"0123456789ABCDEF0123456789ABCDEF", "", 9 * 16, 9 * 16 + 9 * 32 / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::memcpy(gChapterFlowInfo[0].title, c.title, std::min<size_t>(32, std::strlen(c.title) + 1));
    std::strcpy(gChapterFlowInfo[0].subtitle, c.subtitle);
    ScreenObjectParams p{};
    p.words[1] = 0;
    auto* popup = static_cast<SaveDetailPopup*>(AddScreenObject(new SaveDetailPopup(), &p));
    EXPECT_EQ(popup->second_x, c.second_x);
    EXPECT_EQ(popup->third_x, c.third_x);
    ASSERT_NE(popup->surface, nullptr);
    EXPECT_EQ(popup->surface->Width(), 529);
    EXPECT_EQ(popup->surface->Height(), 161);
    popup->Close();
    Steps(12);
    EXPECT_FALSE(Alive(popup));
  }
}

class SaveMenuFlowTest : public SaveMenuTest {
 protected:
  // Steps until the box takes its answer, then answers it: decide on its
  // first button (yes), or cancel.
  void Answer(bool yes) {
    auto box = [] { return static_cast<ConfirmationDialog*>(gCurrentScreens.confirmation); };
    ASSERT_NE(box(), nullptr);
    StepsUntil([&] { return box()->state == ConfirmationDialog::STATE_CHOOSING; }, 100);
    Press(yes ? PAD_BUTTON1 : PAD_BUTTON2);
    EXPECT_EQ(gCurrentScreens.confirmation, nullptr);
  }
};

TEST_F(SaveMenuFlowTest, LoadingASlotWithDataShowsItThenHandsItToTheRestart) {
  SaveGameInto(13, 0);
  SaveMenuLastPage() = 1;
  SaveMenuLastRow() = 3;
  SaveMenu* menu = Open(0);
  // No: the menu stays on its page and row.
  Press(PAD_BUTTON1);
  EXPECT_EQ(TakeSounds().front(), "System02.wav play");
  ASSERT_NE(menu->popup, nullptr);
  EXPECT_EQ(menu->popup->slot, 13);
  EXPECT_EQ(menu->state, SaveMenu::STATE_CONFIRM);
  Answer(false);
  Step();
  EXPECT_EQ(menu->state, SaveMenu::STATE_INPUT);
  EXPECT_EQ(menu->popup, nullptr);
  EXPECT_EQ(SaveMenuLastPage(), 1);
  EXPECT_EQ(FocusedIndex(menu), 3);
  EXPECT_EQ(gFlowState, 0);
  // Yes: the restart loads the slot once the fade is done.
  Press(PAD_BUTTON1);
  Answer(true);
  Step();
  EXPECT_EQ(gCurrentScreens.save_menu, nullptr);
  EXPECT_EQ(WaitKind, WAIT_MESSAGE);
  EXPECT_EQ(gFlowState, FLOW_RESTART);
  EXPECT_EQ(gChosenSlot, 13);
  EXPECT_NE(gCurrentScreens.effect, nullptr);
}

TEST_F(SaveMenuFlowTest, SavingWritesTheSlotAndRefreshesOnlyItsRow) {
  SaveMenuLastPage() = 0;
  SaveMenuLastRow() = 4;
  SaveMenu* menu = Open(1);
  MenuWidget* old_row = menu->buttons[4];
  MenuWidget* other_row = menu->buttons[5];
  // An empty slot asks at once, without the popup.
  Press(PAD_BUTTON1);
  EXPECT_EQ(menu->popup, nullptr);
  Answer(true);
  TakeSounds();
  Step();
  GameContextRecord record{};
  EXPECT_EQ(ReadSaveSlot(&record, 4, 1), 1);
  EXPECT_EQ(gSaveSummaries[4].chapter, 0);
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System09.wav play"}));
  EXPECT_EQ(menu->state, SaveMenu::STATE_REFRESH);
  auto* row = static_cast<SaveSlotButton*>(menu->buttons[4]);
  EXPECT_NE(row, old_row);
  EXPECT_EQ(row->has_data, 1);
  EXPECT_EQ(menu->focused, row);
  EXPECT_EQ(menu->buttons[5], other_row);
  StepsUntil([&] { return menu->state == SaveMenu::STATE_INPUT; }, 50);
  EXPECT_EQ(gCurrentScreens.save_menu, menu);
  // Over a slot with data, the popup shows the old save first.
  Press(PAD_BUTTON1);
  ASSERT_NE(menu->popup, nullptr);
  Answer(false);
  Step();
  Press(PAD_BUTTON2);
  EXPECT_EQ(gCurrentScreens.save_menu, nullptr);
}

TEST_F(SaveMenuFlowTest, ASaveThatCannotBeWrittenSaysSoAndKeepsTheRow) {
  // A folder where the slot's file would go: the writer cannot put the
  // file in its place.
  ASSERT_TRUE(host::CreateDirectory(SaveSlotPath(2)));
  SaveMenuLastPage() = 0;
  SaveMenuLastRow() = 2;
  SaveMenu* menu = Open(1);
  MenuWidget* row = menu->buttons[2];
  Press(PAD_BUTTON1);
  Answer(true);
  TakeSounds();
  Step();
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System05.wav play"}));
  EXPECT_EQ(menu->state, SaveMenu::STATE_INPUT);
  EXPECT_EQ(menu->buttons[2], row);
  EXPECT_EQ(gSaveSummaries[2].chapter, -1);
}

TEST_F(SaveMenuFlowTest, TheScriptsSavePointWaitsUntilTheMenuIsGone) {
  // Directly (0), or after a yes to "セーブしますか？" (1); a no runs on.
  struct Case {
    const char* argument;
    bool yes;
    bool menu;
  };
  const Case cases[] = {{"0", false, true}, {"1", true, true}, {"1", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.argument << (c.yes ? " yes" : " no"));
    gGameContext->variables[100] = 0;
    Run(tvo_test::Cmd(25, {c.argument}) + tvo_test::Cmd(97, {"100", "1"}));
    if (std::string(c.argument) == "1") Answer(c.yes);
    Step();
    auto* menu = static_cast<SaveMenu*>(gCurrentScreens.save_menu);
    ASSERT_EQ(menu != nullptr, c.menu);
    if (!menu) {
      EXPECT_EQ(Var(100), 1);
      continue;
    }
    EXPECT_EQ(WaitKind, WAIT_SAVE_MENU);
    EXPECT_EQ(menu->mode, 1);
    StepsUntil([&] { return menu->state == SaveMenu::STATE_INPUT; }, 200);
    Steps(3);
    EXPECT_EQ(Var(100), 0);
    Press(PAD_BUTTON2);
    Step();
    EXPECT_EQ(Var(100), 1);
    Steps(20);
  }
}

}  // namespace
