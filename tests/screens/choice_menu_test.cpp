// The script's choice menu (commands 88 and 91): the layout over every
// subset of the five strings, the focus moves with their wrapping, the mouse,
// the buttons' staggered exit, hiding and showing for the game menu, and a
// menu without strings.
#include "screens/widgets/choice_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/text/text_layout.h"
#include "platform/shell/input.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::Cmd;
using tvo_test::FrameInput;
using tvo_test::SoundLog;

// Plays the script's side of the menu through the fixture, one Step per frame, and reads the
// result from the menu's public state, the script variables and the sound log. Offer runs a choice
// command followed by one that sets variable 100, so a 1 there proves that the script got past its
// wait. Open then steps to the choosing state, which has to come before any pad or mouse input
// that should count. The answer in kVar is the index of the string among the five, not its place
// among the visible buttons.
constexpr int32_t kVar = 7;

class ChoiceMenuTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Plate and overlay pieces 0-7, number cells 8-12.
    std::vector<tvo_test::CellSpec> cells = {{82, 32}, {82, 32}, {3, 32}, {3, 32},
                                             {16, 32}, {16, 32}, {3, 32}, {3, 32}};
    for (int32_t i = 0; i < 5; ++i) cells.push_back({20, 16});
    AddAni("SelectMenu.ani", {cells});
  }
  // Command 88 into variable kVar, then variable 100 set.
  ChoiceMenu* Offer(const std::vector<std::string>& strings) {
    // An empty string still goes in as a pair of quotes, so the strings after it keep their
    // positions.
    std::vector<std::string> args = {std::to_string(kVar)};
    for (const std::string& s : strings) args.push_back("\"" + s + "\"");
    Run(Cmd(88, args) + Cmd(97, {"100", "1"}));
    // The slot is null when the command made no menu, so callers check the pointer before using
    // it.
    return static_cast<ChoiceMenu*>(gCurrentScreens.choice_menu);
  }
  // Until the first button has the focus.
  void Open(ChoiceMenu* menu) {
    StepsUntil([menu] { return menu->state == ChoiceMenu::STATE_CHOOSING; }, 60);
    // The sounds made while opening are dropped, so the next TakeSounds reports only what the
    // test's own input caused.
    TakeSounds();
  }
};

TEST_F(ChoiceMenuTest, ButtonsStackWithoutGapsForEverySubsetOfTheFiveStrings) {
  for (int32_t mask = 1; mask < 32; ++mask) {
    SCOPED_TRACE(testing::Message() << "mask " << mask);
    std::vector<std::string> strings(5);
    int32_t n = 0, longest = 0, last = -1;
    for (int32_t i = 0; i < 5; ++i) {
      if (!(mask & (1 << i))) continue;
      // The lengths are 3, 5, 7, 9 and 11, so the last string present is also the longest and sets
      // the width for the whole menu.
      strings[i] = std::string(3 + 2 * i, static_cast<char>('a' + i));
      ++n;
      longest = std::max(longest, 3 + 2 * i);
      last = i;
    }
    ChoiceMenu* menu = Offer(strings);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(WaitKind, WAIT_CHOICE);
    EXPECT_EQ(menu->created, n);
    // Mask 5 offers strings of 3 and 7 characters: both buttons are 9 * 7 + 100 = 163 wide and
    // start at x = 320 - 81 = 239.
    const int32_t width = 9 * longest + 100;
    int32_t order = 0;
    for (int32_t i = 0; i < 5; ++i) {
      ChoiceMenuButton* b = menu->buttons[i];
      if (strings[i].empty()) {
        EXPECT_EQ(b, nullptr) << i;
        continue;
      }
      ASSERT_NE(b, nullptr) << i;
      EXPECT_EQ(b->index, i);
      EXPECT_EQ(b->width, width);
      EXPECT_EQ(b->x, 320 - width / 2);
      // Only buttons that exist advance order, so an empty string leaves no hole. The stack is
      // centred on 160 with a pitch of 48: two buttons lie at 112 and 160, five run from 40 to
      // 232.
      EXPECT_EQ(b->y, 160 - 24 * n + 48 * order);
      EXPECT_EQ(b->number_cell, 8 + order);
      ++order;
    }
    Open(menu);
    // The lowest set bit is the first string that is not empty. The loop starts at mask 1 because
    // the builtin is undefined for 0.
    EXPECT_EQ(menu->current, __builtin_ctz(mask)) << "the first button takes the focus";
    // Down to the last button, then decide.
    while (menu->current != last) Step({0, 0, PAD_DOWN});
    Step({0, PAD_BUTTON1, 0});
    EXPECT_EQ(Var(kVar), last);
    StepsUntil([] { return WaitKind != WAIT_CHOICE; }, 40);
    EXPECT_EQ(Var(100), 1);
    // The buttons need these frames to finish leaving. Variable 100 is then cleared, or the next
    // mask would pass its check on the value left by this one.
    Steps(30);
    gGameContext->variables[100] = 0;
    ASSERT_TRUE(Objects<ChoiceMenuButton>().empty());
  }
}

TEST_F(ChoiceMenuTest, TwoGapsTheThirdChoiceAndTheStaggeredExit) {
  ChoiceMenu* menu = Offer({"one", "", "three", "", "five"});
  ASSERT_NE(menu, nullptr);
  ChoiceMenuButton* b[3] = {menu->buttons[0], menu->buttons[2], menu->buttons[4]};
  EXPECT_EQ(b[0]->y, 88);
  EXPECT_EQ(b[1]->y, 136);
  EXPECT_EQ(b[2]->y, 184);
  // They arrive 4 frames apart: a delay, then 8 frames of sliding.
  std::vector<int32_t> shown_at(3, -1);
  // The state is read before each Step, so frame 1 is the menu as Offer left it. Only the
  // differences between the three entries matter.
  for (int32_t frame = 1; frame <= 30 && shown_at[2] < 0; ++frame) {
    for (int32_t k = 0; k < 3; ++k) {
      if (shown_at[k] < 0 && b[k]->state == ChoiceMenuButton::STATE_SHOWN) shown_at[k] = frame;
    }
    Step();
  }
  EXPECT_EQ(shown_at[1] - shown_at[0], 4);
  EXPECT_EQ(shown_at[2] - shown_at[1], 4);
  ASSERT_NE(b[0]->text, nullptr) << "the text shows once the button is in";
  EXPECT_EQ(b[0]->text->origin_x, b[0]->x + 91);
  EXPECT_EQ(b[0]->text->origin_y, 88 + 8);
  Open(menu);
  Step({0, 0, PAD_UP});
  EXPECT_EQ(menu->current, 4) << "up from the first wraps to the last";
  Step({0, 0, PAD_DOWN});
  EXPECT_EQ(menu->current, 0) << "down from the last wraps to the first";
  Step({0, 0, PAD_DOWN});
  EXPECT_EQ(menu->current, 2);
  EXPECT_EQ(TakeSounds(),
            (SoundLog{"System01.wav play", "System01.wav play", "System01.wav play"}));
  Step({0, 0, PAD_DOWN});
  Step({0, PAD_BUTTON1, 0});
  EXPECT_EQ(Var(kVar), 4);
  EXPECT_EQ(TakeSounds(), (SoundLog{"System01.wav play", "System02.wav play"}));
  // The buttons leave 0, 4 and 8 frames after the choice; the menu's slot
  // empties after 16. The first button is gone before that: the closing
  // menu no longer passes anything on to its buttons.
  std::vector<int32_t> left_at(3, -1);
  int32_t slot_gone = -1;
  // Frame 0 is read without a Step, because the press that made the choice has already sent the
  // first button out.
  for (int32_t frame = 0; frame <= 20; ++frame) {
    if (frame > 0) Step();
    // At frame 14 the first button is deleted but the menu lives until 16, so these calls would
    // reach a dead object if the menu still forwarded them.
    if (frame == 14) {
      ASSERT_FALSE(Alive(b[0]));
      menu->Close();
      menu->HideButtons();
      menu->ShowButtons();
    }
    for (int32_t k = 0; k < 3; ++k) {
      // Alive has to be asked first, since a button's state must not be read once the button is
      // gone.
      if (left_at[k] < 0 && Alive(b[k]) && b[k]->state == ChoiceMenuButton::STATE_SLIDING_OUT) {
        left_at[k] = frame;
      }
    }
    if (slot_gone < 0 && !gCurrentScreens.choice_menu) slot_gone = frame;
  }
  EXPECT_EQ(left_at, (std::vector<int32_t>{0, 4, 8}));
  EXPECT_EQ(slot_gone, 16);
  EXPECT_TRUE(Objects<ChoiceMenuButton>().empty());
}

TEST_F(ChoiceMenuTest, ALoneChoiceRefocusesItselfAndTheMouseFocusesBeforeItChooses) {
  ChoiceMenu* menu = Offer({"", "", "only", "", ""});
  Open(menu);
  // With one button both directions wrap back to it, and each press still plays the focus sound.
  Step({0, 0, PAD_UP});
  Step({0, 0, PAD_DOWN});
  EXPECT_EQ(menu->current, 2);
  EXPECT_EQ(TakeSounds(), (SoundLog{"System01.wav play", "System01.wav play"}));
  Step({0, PAD_BUTTON1, 0});
  EXPECT_EQ(Var(kVar), 2);
  // The first menu gets time to leave before another is offered.
  Steps(30);
  TakeSounds();

  menu = Offer({"alpha", "beta", "gamma", "", ""});
  Open(menu);
  ChoiceMenuButton* second = menu->buttons[1];
  const int32_t cx = second->x + 10, cy = second->y + 10;
  // A click on a button the focus is not on, without a move, does nothing.
  PointAt(cx, cy, false);
  Step({MOUSE_LEFT_PRESSED, 0, 0});
  EXPECT_EQ(gCurrentScreens.choice_menu, menu);
  EXPECT_EQ(menu->current, 0);
  // Hovering focuses it; the click then chooses it.
  PointAt(cx, cy);
  Step();
  EXPECT_EQ(menu->current, 1);
  // The right edge is exclusive: x + width is already outside, and x + width - 1 is the last
  // column that hits.
  PointAt(second->x + second->width, cy);
  Step({MOUSE_LEFT_PRESSED, 0, 0});
  EXPECT_EQ(menu->state, ChoiceMenu::STATE_CHOOSING) << "just right of the button is outside";
  PointAt(second->x + second->width - 1, second->y + 31, false);
  Step({MOUSE_LEFT_PRESSED, 0, 0});
  EXPECT_EQ(Var(kVar), 1);
  // One focus sound from the hover and one decide sound: the two ignored clicks and the move off
  // the button were silent.
  EXPECT_EQ(TakeSounds(), (SoundLog{"System01.wav play", "System02.wav play"}));
}

TEST_F(ChoiceMenuTest, HidingAndShowingComesBackThroughOpeningToTheFirstButton) {
  ChoiceMenu* menu = Offer({"a", "b", "c", "", ""});
  Open(menu);
  Step({0, 0, PAD_DOWN});
  Step({0, 0, PAD_DOWN});
  EXPECT_EQ(menu->current, 2);
  menu->HideButtons();
  EXPECT_EQ(menu->state, ChoiceMenu::STATE_HIDDEN);
  EXPECT_EQ(menu->buttons[0]->text, nullptr) << "the texts go with the buttons";
  // The buttons need some frames to slide out, whereas their texts were gone at once.
  Steps(12);
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(menu->buttons[i]->state, ChoiceMenuButton::STATE_HIDDEN);
  Step({0, PAD_BUTTON1, 0});
  EXPECT_EQ(gCurrentScreens.choice_menu, menu) << "no choice while hidden";
  menu->ShowButtons();
  EXPECT_EQ(menu->state, ChoiceMenu::STATE_OPENING);
  EXPECT_EQ(StepsUntil([menu] { return menu->state == ChoiceMenu::STATE_CHOOSING; }), 13);
  // The focus was on button 2 when the menu was hidden, and reopening does not restore it.
  EXPECT_EQ(menu->current, 0);
  EXPECT_EQ(menu->buttons[0]->focused, 1);
  EXPECT_EQ(menu->buttons[2]->focused, 0);
  EXPECT_NE(menu->buttons[0]->text, nullptr);
}

TEST_F(ChoiceMenuTest, NoStringsAnswersNoneAndTheScriptGoesOn) {
  // The variable starts at 3 so that the -1 below must have been written by the command.
  gGameContext->variables[kVar] = 3;
  ChoiceMenu* menu = Offer({"", "", "", "", ""});
  EXPECT_EQ(menu, nullptr);
  EXPECT_EQ(Var(kVar), -1);
  // A single frame is enough for the script to reach the next command, so no wait was left behind.
  Step();
  EXPECT_EQ(Var(100), 1);
  EXPECT_TRUE(Objects<ChoiceMenu>().empty());
}

TEST_F(ChoiceMenuTest, TheStoredStringsMakeTheMenuOfCommand91) {
  Run(Cmd(89, {}) + Cmd(90, {"1", "\"stored\""}) + Cmd(90, {"3", "\"kept\""}) +
      Cmd(91, {std::to_string(kVar)}));
  auto* menu = static_cast<ChoiceMenu*>(gCurrentScreens.choice_menu);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->created, 2);
  ASSERT_NE(menu->buttons[3], nullptr);
  EXPECT_STREQ(menu->buttons[3]->label, "kept");
  Open(menu);
  // The stored strings sit at 1 and 3, so one press down skips the empty 2 and the answer is 3.
  Step({0, 0, PAD_DOWN});
  Step({0, PAD_BUTTON1, 0});
  EXPECT_EQ(Var(kVar), 3);
}

}  // namespace
