// The title menu of script command 2: the parts appear once the fade-in is
// over, the entries slide in one frame apart and take input once the last
// has settled; the closing entries hand their number to the script, the
// load entries and the options run over a dimmed title and come back to it;
// the focus wraps and passes over the absent entry; locked entries refuse.
#include "screens/menus/title_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/base/flow_state.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/script/script_executor.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "screens/menus/save_menu.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::CellSpec;
using tvo_test::Cmd;
using tvo_test::FrameInput;
using tvo_test::SoundLog;

// Plays the title menu through its states: starting, sliding in, input, then closing or a
// sub-screen that returns to input. Open runs the script into the title's wait and steps until
// input is taken; Down and Decide then pick an entry. A closing entry puts its number in variable
// 63 and ends the wait, after which the script sets variable 100. Load entries also set
// gExecuteAll, and the load menu and options are reached through gCurrentScreens while the title
// stays alive below.
constexpr int32_t kEntryWidth = 100, kEntryHeight = 24;

class TitleScreenTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::vector<CellSpec> cells(TITLE_ENTRY_COUNT, CellSpec{kEntryWidth, kEntryHeight});
    AddAni("TITLE_MENU.ani", {cells, cells});
    AddAni("TITLE_LOGO.ani", {{{200, 60, 100, 30}, {200, 60, 100, 30}}});
    // With every switch on, no entry is locked unless a test turns the switches off again before
    // it opens the title.
    for (int32_t& s : gSystemData.item_switches) s = 1;
  }
  // The flag that decides whether entry 3 exists is a global, so it is cleared for the next test.
  void TearDown() override {
    gExtraPicture5 = 0;
    ScreenTest::TearDown();
  }

  // The title with the script going on to set variable 100 after it; run
  // until it takes input.
  TitleScreen* Open(bool extra = true) {
    // Tests that loop call Open several times; the flag makes the picture only once per fixture.
    if (!maker_added_) AddPicture("TITLE_VORN2002.bmp", 64, 9, 0x808080);
    maker_added_ = true;
    gExtraPicture5 = extra ? 1 : 0;
    Run(Cmd(2, {}) + Cmd(97, {"100", "1"}));
    EXPECT_EQ(WaitKind, WAIT_TITLE);
    auto titles = Objects<TitleScreen>();
    // The title may be registered but not yet alive after the command's frame, so one more frame
    // is given before looking again.
    if (titles.empty()) Step();
    titles = Objects<TitleScreen>();
    EXPECT_EQ(titles.size(), 1u);
    if (titles.empty()) return nullptr;
    TitleScreen* title = titles[0];
    StepsUntil([title] { return title->state == TitleScreen::STATE_INPUT; }, 100);
    EXPECT_EQ(title->state, TitleScreen::STATE_INPUT);
    TakeSounds();
    return title;
  }
  // Focus moved down n times from entry 0.
  void Down(int32_t n) {
    // A press moves to the next entry present, so n equals the entry number only while entry 3
    // exists.
    for (int32_t i = 0; i < n; ++i) Step({0, 0, PAD_DOWN});
  }
  void Decide() { Step({0, PAD_BUTTON1, 0}); }

  bool maker_added_ = false;
};

TEST_F(TitleScreenTest, EntriesSlideInOneFrameApartAndInputWaitsForTheLast) {
  gExtraPicture5 = 1;
  // Set beforehand so that the command's own reset to 0 can be seen.
  gExecuteAll = 1;
  Run(Cmd(2, {}));
  EXPECT_EQ(gExecuteAll, 0) << "the title is the story's";
  Step();
  TitleScreen* title = Objects<TitleScreen>().at(0);
  EXPECT_EQ(title->state, TitleScreen::STATE_STARTING) << "while the fade-in runs";
  StepsUntil([title] { return title->state != TitleScreen::STATE_STARTING; }, 100);
  ASSERT_EQ(title->state, TitleScreen::STATE_SLIDING_IN);
  for (int32_t i = 0; i < TITLE_ENTRY_COUNT; ++i) {
    ASSERT_NE(title->entries[i], nullptr);
    // Rows are 34 apart from y = 16, which puts entry 8 at 16 + 34 * 8 = 288.
    EXPECT_EQ(title->entries[i]->y, 16 + 34 * i);
  }
  // A decide press while they slide does nothing.
  Step({0, PAD_BUTTON1, 0});
  EXPECT_EQ(Var(63), 0);
  // Entry 0 would hand over 0 as well, so variable 63 alone cannot show that the press was
  // ignored; the state does.
  EXPECT_NE(title->state, TitleScreen::STATE_CLOSING);
  const int32_t frames =
      StepsUntil([title] { return title->state == TitleScreen::STATE_INPUT; }, 100);
  EXPECT_EQ(title->entries[8]->state, TitleMenuButton::STATE_SHOWN);
  // With starts one frame apart, the last of nine entries sets off 8 frames after the first.
  EXPECT_GT(frames, 8);
  EXPECT_EQ(title->current, title->entries[0]);
}

TEST_F(TitleScreenTest, ClosingEntriesFadeOutAndHandTheirNumberToTheScript) {
  // Entries 1 to 3 open the load menu and 7 the options, so these five are the ones that close the
  // title.
  for (int32_t entry : {0, 4, 5, 6, 8}) {
    SCOPED_TRACE(entry);
    TitleScreen* title = Open();
    ASSERT_NE(title, nullptr);
    Down(entry);
    ASSERT_EQ(title->current, title->entries[entry]);
    TakeSounds();
    Decide();
    EXPECT_EQ(TakeSounds(), SoundLog{"System03.wav play"});
    EXPECT_EQ(title->state, TitleScreen::STATE_CLOSING);
    EXPECT_EQ(Var(63), entry);
    EXPECT_TRUE(Objects<TitleMenuButton>().empty()) << "the parts go at once";
    // The wait must outlast the decision by at least one frame, as the title fades out before the
    // script goes on.
    EXPECT_EQ(FramesWhile(WAIT_TITLE, 100) > 0, true);
    Step();
    EXPECT_EQ(Var(100), 1) << "the script ran on";
    // Cleared so that the next round cannot pass on this round's 1.
    Run(Cmd(97, {"100", "0"}));
  }
}

TEST_F(TitleScreenTest, LockedEntriesRefuseAndKeepTheTitle) {
  for (int32_t& s : gSystemData.item_switches) s = 0;
  TitleScreen* title = Open();
  ASSERT_NE(title, nullptr);
  for (int32_t entry : {2, 3, 4, 5, 6}) {
    EXPECT_FALSE(title->entries[entry]->enabled) << entry;
  }
  // Locked entries still take the focus, unlike an absent one, so four presses do reach entry 4.
  Down(4);
  TakeSounds();
  Decide();
  EXPECT_EQ(TakeSounds(), SoundLog{"System05.wav play"});
  EXPECT_EQ(title->state, TitleScreen::STATE_INPUT);
  EXPECT_EQ(WaitKind, WAIT_TITLE);
}

TEST_F(TitleScreenTest, TheFocusWrapsAndPassesOverTheAbsentEntry) {
  TitleScreen* title = Open(false);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->entries[3], nullptr);
  // Without entry 3 its place closes up: entry 4 sits at 118 instead of 152.
  EXPECT_EQ(title->entries[4]->y, 16 + 34 * 3) << "entries 4-8 sit one place higher";
  Step({0, 0, PAD_UP});
  EXPECT_EQ(title->current, title->entries[8]);
  EXPECT_EQ(TakeSounds(), SoundLog{"System01.wav play"});
  Step({0, 0, PAD_DOWN});
  EXPECT_EQ(title->current, title->entries[0]);
  Down(2);
  EXPECT_EQ(title->current, title->entries[2]);
  Step({0, 0, PAD_DOWN});
  EXPECT_EQ(title->current, title->entries[4]);
  Step({0, 0, PAD_UP});
  EXPECT_EQ(title->current, title->entries[2]);
  EXPECT_TRUE(title->entries[2]->focused);
  EXPECT_FALSE(title->entries[4]->focused);
}

TEST_F(TitleScreenTest, TheMouseFocusesByHoverAndAClickActsOnlyOnTheFocusedEntry) {
  TitleScreen* title = Open();
  ASSERT_NE(title, nullptr);
  // The point is (22, 191), inside entry 5, whose row starts at y = 186 and is 24 high.
  const int32_t x = 12 + 10, y5 = 16 + 34 * 5 + 5;
  // Pointing without a move report changes nothing; a click there is not on
  // the focused entry.
  PointAt(x, y5, false);
  // The pointer is over entry 5 while entry 0 has the focus, so the click neither moves the focus
  // nor decides.
  Step({MOUSE_LEFT_PRESSED, 0, 0});
  EXPECT_EQ(title->state, TitleScreen::STATE_INPUT);
  EXPECT_EQ(title->current, title->entries[0]);
  PointAt(x, y5);
  Step();
  EXPECT_EQ(title->current, title->entries[5]);
  EXPECT_EQ(TakeSounds(), SoundLog{"System01.wav play"});
  Step({MOUSE_LEFT_PRESSED, 0, 0});
  EXPECT_EQ(title->state, TitleScreen::STATE_CLOSING);
  EXPECT_EQ(Var(63), 5);
}

TEST_F(TitleScreenTest, LoadEntriesOpenTheLoadMenuOverADimmedTitleAndComeBack) {
  // The second number is what gExecuteAll must hold while the load menu of that entry is open.
  const struct { int32_t entry, play_mode; } cases[] = {{1, 0}, {2, 1}, {3, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    TitleScreen* title = Open();
    ASSERT_NE(title, nullptr);
    Down(c.entry);
    Decide();
    EXPECT_EQ(title->state, TitleScreen::STATE_LOAD_MENU);
    EXPECT_EQ(gExecuteAll, c.play_mode);
    auto* menu = dynamic_cast<SaveMenu*>(gCurrentScreens.save_menu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->mode, 0) << "loading";
    ASSERT_NE(gCurrentScreens.effect, nullptr) << "the dimmer";
    Steps(10);
    EXPECT_EQ(title->state, TitleScreen::STATE_LOAD_MENU);
    // Closed without a load.
    menu->Kill();
    // The menu's end alone does not bring input back; the title first waits until the dimmer has
    // left its slot.
    StepsUntil([title] { return title->state == TitleScreen::STATE_INPUT; }, 100);
    EXPECT_EQ(title->state, TitleScreen::STATE_INPUT);
    EXPECT_EQ(gCurrentScreens.effect, nullptr) << "input comes back after the dimmer";
    EXPECT_EQ(gExecuteAll, 0);
    // Leave through entry 0 for the next case.
    Step({0, 0, PAD_UP});
    while (title->current != title->entries[0]) Step({0, 0, PAD_UP});
    Decide();
    // The closing title must be through with its wait before the next Open, which expects exactly
    // one title.
    FramesWhile(WAIT_TITLE, 100);
  }
}

TEST_F(TitleScreenTest, TheTitleWaitsWhileALoadIsUnderWay) {
  TitleScreen* title = Open();
  ASSERT_NE(title, nullptr);
  Down(1);
  Decide();
  ASSERT_EQ(title->state, TitleScreen::STATE_LOAD_MENU);
  // Set before the menu is killed, so the title does not meet a vanished menu with the flow state
  // at 0, which would take it back to input.
  gFlowState = 7;
  gCurrentScreens.save_menu->Kill();
  Steps(5);
  EXPECT_EQ(title->state, TitleScreen::STATE_LOAD_MENU);
  gFlowState = 0;
}

TEST_F(TitleScreenTest, TheOptionsEntryOpensTheOptionsAndComesBack) {
  TitleScreen* title = Open();
  ASSERT_NE(title, nullptr);
  Down(7);
  Decide();
  EXPECT_EQ(title->state, TitleScreen::STATE_OPTIONS);
  ASSERT_NE(gCurrentScreens.options_screen, nullptr);
  // The title's wait holds through the options, so the script has not moved on when input returns.
  gCurrentScreens.options_screen->Close();
  StepsUntil([title] { return title->state == TitleScreen::STATE_INPUT; }, 200);
  EXPECT_EQ(title->state, TitleScreen::STATE_INPUT);
  EXPECT_EQ(WaitKind, WAIT_TITLE);
}

TEST_F(TitleScreenTest, TheMakerLogoOfOneRowAndAtRestDrawsInPlace) {
  AddPicture("TITLE_VORN2002.bmp", 64, 1, 0x808080);
  // The logo stands alone on the stack, without a title or the object manager, so the test itself
  // calls Create, Draw and Destroy.
  MakerLogo logo;
  logo.Create(nullptr);
  ASSERT_NE(logo.surface, nullptr);
  logo.Draw();  // amplitude 256 over one row: no division by its half height
  logo.amplitude = 0;
  // Wipes the first draw, so the pixels checked below come from the draw with amplitude 0.
  gBackBuffer->Clear();
  logo.Draw();
  EXPECT_NE(Pixel(320, 450), 0) << "drawn at its place at full level";
  EXPECT_EQ(Pixel(319, 450), 0);
  logo.Destroy();
}

}  // namespace
