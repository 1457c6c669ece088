// The caption box (command 92) and the detail window (commands 81, 93 and
// 82) with its mini portrait: rectangles, content pictures, the phases of
// growth, reveal and fade, when each slot empties, and the text placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "adventure/text/line_trace.h"
#include "adventure/text/text_layout.h"
#include "platform/shell/input.h"
#include "screens/database/detail_window.h"
#include "screens/database/mini_portrait.h"
#include "screens/screen_fixture.h"
#include "screens/widgets/caption_box.h"

namespace {

using tvo_test::Cmd;
using tvo_test::FrameInput;
using tvo_test::SoundLog;

// Opens the caption box and the detail window, either directly through AddScreenObject or through
// script commands, and steps them frame by frame while checking state, slot, pixels and sounds.
// The accessors read the slots in gCurrentScreens, so null means that the slot is empty, not that
// the object has gone: a caption gives up its slot as soon as it closes, while a detail window
// holds it until it is destroyed. Scripts end with command 97 setting variable 100, which shows
// when the script has got past its wait.
class CaptionDetailTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    AddAni("Detail.ani", {{{40, 10}, {300, 8}, {40, 10}, {8, 20}}});
    gSystemData.special_item = 0;
  }
  CaptionBox* Caption() { return static_cast<CaptionBox*>(gCurrentScreens.caption_box); }
  DetailWindow* Detail() { return static_cast<DetailWindow*>(gCurrentScreens.detail_window); }
  // Opens the window directly and steps it until it is shown. The limit of 60 frames turns a
  // window that never opens into failed checks in the caller.
  DetailWindow* OpenDetail(const char* text = "") {
    ScreenObjectParams p{};
    p.SetPointer(17, text);
    auto* w = static_cast<DetailWindow*>(AddScreenObject(NewDetailWindow(), &p));
    StepsUntil([w] { return w->state == DetailWindow::STATE_SHOWN; }, 60);
    return w;
  }
};

TEST_F(CaptionDetailTest, TheCaptionBoxIsSizedByItsTextAndItsPictureIsTheGridAndText) {
  struct Case {
    std::string text;
    int32_t left, right;
  };
  // A character counts 9 pixels and the box adds 10 on each side of the text around x = 320. Ten
  // characters give 90 / 2 + 10 = 55, so 265 to 375; the long text is cut to 68 characters, 612 /
  // 2 + 10 = 316, so 4 to 636.
  const Case cases[] = {
      {"0123456789", 265, 375},
      {"abc", 297, 343},  // 27 / 2 = 13 either side
      {"", 310, 330},
      {std::string(200, 'x'), 4, 636},  // cut to what fits on the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    ScreenObjectParams p{};
    p.SetPointer(17, c.text.c_str());
    auto* box = static_cast<CaptionBox*>(AddScreenObject(NewCaptionBox(), &p));
    EXPECT_EQ(Caption(), box);
    EXPECT_EQ(box->left, c.left);
    EXPECT_EQ(box->right, c.right);
    EXPECT_EQ(box->top, 224);
    EXPECT_EQ(box->bottom, 257);
    ASSERT_NE(box->content, nullptr);
    EXPECT_EQ(box->content->Width(), c.right - c.left);
    EXPECT_EQ(box->content->Height(), 33);
    // Kill does not remove the object at once; the step lets the manager take it away before the
    // next row opens its box.
    box->Kill();
    Step();
  }
  ScreenObjectParams p{};
  p.SetPointer(17, "0123456789");
  auto* box = static_cast<CaptionBox*>(AddScreenObject(NewCaptionBox(), &p));
  Surface* s = box->content;
  EXPECT_EQ(Pixel(1, 1, s), Colour(0, 64, 0));
  // Grid lines lie 16 pixels apart. The height of 33 is 2 x 16 + 1, so row 32 closes the picture
  // with a line, while the width follows the text: at 110 wide the last column, 109, falls between
  // the lines at 96 and 112.
  EXPECT_EQ(Pixel(16, 5, s), Colour(0, 128, 0));
  EXPECT_EQ(Pixel(5, 16, s), Colour(0, 128, 0));
  EXPECT_EQ(Pixel(5, 32, s), Colour(0, 128, 0));
  EXPECT_EQ(Pixel(109, 5, s), Colour(0, 64, 0)) << "the last column has no line";
  EXPECT_NE(Pixel(12, 12, s), Colour(0, 64, 0)) << "the text at (10, 8)";
}

TEST_F(CaptionDetailTest, TheScriptsCaptionGrowsRevealsAndClosesOnAPressOnceShown) {
  Run(Cmd(92, {"\"0123456789\""}) + Cmd(97, {"100", "1"}));
  CaptionBox* box = Caption();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WaitKind, WAIT_CAPTION);
  EXPECT_EQ(box->state, CaptionBox::STATE_GROWING);
  // Growth over 6 frames (one already run), then 8 of reveal; presses
  // before it is shown are not taken.
  Steps(5);
  EXPECT_EQ(box->state, CaptionBox::STATE_REVEALING);
  // The eighth of these steps ends the reveal, and its press is ignored like the seven before it.
  for (int32_t i = 0; i < 8; ++i) Step({0, PAD_BUTTON1, 0});
  EXPECT_EQ(box->state, CaptionBox::STATE_SHOWN);
  Step();
  // The right edge is exclusive: 374 still belongs to the box and 375 does not.
  for (int32_t x : {266, 300, 374}) EXPECT_NE(Pixel(x, 226), 0) << x;
  EXPECT_EQ(Pixel(264, 226), 0);
  EXPECT_EQ(Pixel(375, 226), 0);
  Step({MOUSE_RIGHT_PRESSED, 0, 0});
  EXPECT_EQ(Caption(), nullptr) << "the slot empties at once";
  EXPECT_EQ(box->state, CaptionBox::STATE_CLOSING);
  // The script waits for the slot and not for the box, so it moves on while the box is still
  // fading.
  Step();
  EXPECT_EQ(Var(100), 1);
  Steps(6);
  EXPECT_TRUE(Alive(box));
  Step();
  EXPECT_FALSE(Alive(box)) << "8 frames of fading";
}

TEST_F(CaptionDetailTest, ACaptionOfAnotherScreenIgnoresPresses) {
  ScreenObjectParams p{};
  p.SetPointer(17, "key");
  auto* box = static_cast<CaptionBox*>(AddScreenObject(NewCaptionBox(), &p));
  // Growth and reveal take 6 + 8 = 14 frames, so after 20 the box is shown and the press is not
  // ignored merely for coming too early.
  Steps(20);
  Step({MOUSE_LEFT_PRESSED, PAD_BUTTON1, 0});
  EXPECT_EQ(Caption(), box);
  // Close works in any phase and always empties the slot.
  box->Close();
  EXPECT_EQ(Caption(), nullptr);
}

TEST_F(CaptionDetailTest, TheDetailWindowMovesLeftWithoutAChosenItemAndShowsItsPortraitWithOne) {
  AddPicture("mini_cole.bmp", 100, 150, 0xC08040);
  struct Case {
    int32_t item;
    int32_t left, right;
    bool portrait;
  };
  // Zero means no chosen item and moves the window 72 pixels left, from 160 to 88, at the same
  // width of 465. A nonzero value keeps the window at 160 even when it names no portrait.
  const Case cases[] = {
      {0, 88, 553, false},
      {3, 160, 625, true},
      {7, 160, 625, false},  // a setting past the six pictures
      {-1, 160, 625, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    gSystemData.special_item = c.item;
    // Empties the log, so that the closing sound of the row before does not count towards this
    // opening.
    TakeSounds();
    DetailWindow* w = OpenDetail();
    EXPECT_EQ(w->left, c.left);
    EXPECT_EQ(w->right, c.right);
    EXPECT_EQ(w->top, 336);
    EXPECT_EQ(w->bottom, 449);
    EXPECT_EQ(w->content->Width(), c.right - c.left);
    EXPECT_EQ(w->content->Height(), 113);
    EXPECT_EQ(TakeSounds(), SoundLog{"System06.wav play"});
    const std::vector<MiniPortrait*> portraits = Objects<MiniPortrait>();
    EXPECT_EQ(portraits.size(), c.portrait ? 1u : 0u);
    // EXPECT does not stop the test, so the list is checked again before its first element is
    // used.
    if (c.portrait && !portraits.empty()) {
      // The setting counts from 1 and the pictures from 0, so item 3 shows picture 2. The portrait
      // stands on the bottom edge of the screen: 480 - 150 = 330.
      EXPECT_EQ(portraits[0]->index, 2);
      EXPECT_EQ(portraits[0]->x, -16);
      EXPECT_EQ(portraits[0]->y, 480 - 150);
      EXPECT_EQ(portraits[0]->state, MiniPortrait::STATE_SHOWN);
      EXPECT_NE(Pixel(0, 479), 0);
    }
    w->Close();
    Steps(12);
    EXPECT_EQ(Detail(), nullptr);
    EXPECT_TRUE(Objects<MiniPortrait>().empty());
  }
}

TEST_F(CaptionDetailTest, TheDetailWindowTracesGrowsAndFlashesAndKeepsItsSlotUntilItGoes) {
  DetailWindow* w = nullptr;
  {
    // The parameters live in this block alone, so the window may not read them once it has been
    // added.
    ScreenObjectParams p{};
    p.SetPointer(17, "");
    w = static_cast<DetailWindow*>(AddScreenObject(NewDetailWindow(), &p));
  }
  LineTrace* trace = w->trace;
  ASSERT_NE(trace, nullptr);
  // The trace starts on the window's left edge and ends on its bottom edge.
  EXPECT_EQ(trace->Points().front().x, 88);
  EXPECT_EQ(trace->Points().back().y, 449);
  const int32_t traced = StepsUntil([w] { return w->state == DetailWindow::STATE_GROWING; });
  EXPECT_GE(traced, 6);
  EXPECT_EQ(StepsUntil([w] { return w->state == DetailWindow::STATE_FLASHING; }), 6);
  EXPECT_EQ(w->trace, nullptr);
  EXPECT_TRUE(Objects<LineTrace>().empty());
  EXPECT_EQ(w->text, nullptr) << "no text for an empty one";
  StepsUntil([w] { return w->state == DetailWindow::STATE_SHOWN; });
  EXPECT_EQ(w->state, DetailWindow::STATE_SHOWN);
  Step();
  // Two pixels inside the left edge lies plain background; 16 pixels inside it lies a grid line.
  EXPECT_EQ(Pixel(90, 340), Colour(0, 64, 0));
  EXPECT_EQ(Pixel(88 + 16, 340), Colour(0, 128, 0));
  TakeSounds();
  w->Close();
  EXPECT_EQ(TakeSounds(), SoundLog{"System02.wav play"});
  // The slot is held through the fade, the kill and the wait for removal: it is still taken after
  // eight steps and empty after the ninth.
  Steps(7);
  EXPECT_EQ(Detail(), w);
  Step();
  EXPECT_EQ(Detail(), w) << "killed, but not yet destroyed";
  Step();
  EXPECT_EQ(Detail(), nullptr);
}

TEST_F(CaptionDetailTest, DetailTextsAreCentredWhenShortAndRaisedByTheirLines) {
  DetailWindow* w = OpenDetail("first");
  ASSERT_NE(w->text, nullptr);
  EXPECT_EQ(w->text->origin_x, 88 + 16) << "the first text starts at the left";
  EXPECT_EQ(w->text->origin_y, 336 + 48);
  struct Case {
    size_t bytes;
    int32_t x, y;
  };
  // 456 pixels hold 57 characters of 8 pixels on a line.
  const Case cases[] = {
      {10, 88 + (465 - 90) / 2, 336 + 48},
      {50, 88 + (465 - 450) / 2, 336 + 48},
      {51, 88 + 16, 336 + 48},
      {100, 88 + 16, 336 + 38},
      {150, 88 + 16, 336 + 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TextLayout* old = w->text;
    const std::string s(c.bytes, 'w');
    w->SetText(s.c_str());
    ASSERT_NE(w->text, nullptr);
    EXPECT_NE(w->text, old);
    EXPECT_EQ(w->text->origin_x, c.x);
    EXPECT_EQ(w->text->origin_y, c.y);
    // Lets the replaced text be removed, so that a single layout is left at the end.
    Step();
  }
  EXPECT_EQ(Objects<TextLayout>().size(), 1u) << "each text replaces the one before";
  EXPECT_STREQ(w->initial, "first");
}

TEST_F(CaptionDetailTest, TheScriptOpensWritesIntoAndClosesTheDetailWindow) {
  // The second close finds no window. If it waited for one, variable 100 would never be set.
  Run(Cmd(81, {}) + Cmd(93, {"\"Got it\""}) + Cmd(82, {}) + Cmd(82, {}) + Cmd(97, {"100", "1"}));
  ASSERT_NE(Detail(), nullptr);
  EXPECT_EQ(WaitKind, WAIT_DETAIL_OPEN);
  StepsUntil([] { return WaitKind != WAIT_DETAIL_OPEN; });
  EXPECT_EQ(WaitKind, WAIT_KEY);
  ASSERT_NE(Detail()->text, nullptr);
  EXPECT_EQ(Detail()->text->text, "Got it");
  // With no press the wait for a key must hold, and the text stays up.
  Steps(5);
  EXPECT_EQ(WaitKind, WAIT_KEY);
  Step({0, PAD_BUTTON1, 0});
  Step();
  EXPECT_EQ(WaitKind, WAIT_DETAIL_GONE);
  StepsUntil([this] { return Var(100) == 1; }, 30);
  EXPECT_EQ(Detail(), nullptr);
  EXPECT_EQ(Var(100), 1) << "the second close has no window and does not wait";
}

TEST_F(CaptionDetailTest, AnItemGainAndACompletedDevelopmentWriteIntoTheWindow) {
  std::snprintf(gItemInfo[5].name, sizeof gItemInfo[5].name, "Key");
  Run(Cmd(81, {}) + Cmd(32, {"5"}) + Cmd(82, {}));
  StepsUntil([] { return WaitKind == WAIT_KEY; });
  ASSERT_NE(Detail(), nullptr);
  ASSERT_NE(Detail()->text, nullptr);
  // "『Key』を手に入れました"
  EXPECT_EQ(Detail()->text->text,
            "\x81wKey\x81x\x82\xf0\x8e\xe8\x82\xc9\x93\xfc\x82\xea\x82\xdc\x82\xb5\x82\xbd");
  SoundLog sounds = TakeSounds();
  // The opening of the window is logged too, so the gain's sound is searched for among the others.
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "System09.wav play"), sounds.end());
  Step({0, PAD_BUTTON1, 0});
  // Both conditions are needed: right after the press the script may not have reached the close
  // yet, and then the wait kind alone would end the loop too soon.
  StepsUntil([] { return WaitKind != WAIT_DETAIL_GONE && !gCurrentScreens.detail_window; }, 30);
  EXPECT_EQ(Detail(), nullptr);

  // The development: once the window has opened its text is announced, the
  // order is done, and a press closes the window; the script goes on when it
  // has gone.
  gGameContext->pending_development = 3;
  Run(Cmd(30, {}) + Cmd(97, {"100", "1"}));
  EXPECT_EQ(WaitKind, WAIT_DEVELOPED);
  // The window may not exist yet in the first frames, so it is tested before its text.
  StepsUntil([this] { return Detail() && Detail()->text; }, 60);
  ASSERT_NE(Detail(), nullptr);
  // "…の開発が完了しました"
  EXPECT_NE(Detail()->text->text.find("\x82\xcc\x8aJ\x94\xad\x82\xaa\x8a\xae\x97\xb9"),
            std::string::npos);
  EXPECT_EQ(gGameContext->pending_development, -1);
  DetailWindow* w = Detail();
  // The text is there before the window has finished opening, so the test waits for the shown
  // state before it presses.
  StepsUntil([w] { return w->state == DetailWindow::STATE_SHOWN; });
  EXPECT_EQ(w->state, DetailWindow::STATE_SHOWN);
  EXPECT_EQ(Var(100), 0);
  Step({MOUSE_LEFT_PRESSED, 0, 0});
  EXPECT_EQ(w->state, DetailWindow::STATE_CLOSING);
  StepsUntil([this] { return Var(100) == 1; }, 30);
  EXPECT_EQ(Var(100), 1);
  EXPECT_EQ(Detail(), nullptr);
}

}  // namespace
