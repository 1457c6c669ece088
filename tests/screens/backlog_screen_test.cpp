// The backlog screen: its stack of entries built from the backlog records
// over the held dimmer, the keys' focus walk, voice replay on a decide, and
// the close that stops the voice.
#include "screens/menus/backlog_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/system_data.h"
#include "adventure/scene/dimmer_effect.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/text/backlog.h"
#include "adventure/text/text_layout.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/ptr_list.h"
#include "screens/screen_fixture.h"
#include "screens/widgets/scroll_bar.h"

namespace {

using tvo_test::FrameInput;
using tvo_test::SoundLog;

class BacklogScreenTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    AddAni("BackLog.ani", {{{16, 16}, {16, 16}, {16, 16}}, {{8, 8}, {8, 8, 8, 8}}});
    AddAni("MenuTitle.ani", {{{200, 40}, {200, 40}, {200, 40}, {200, 40}, {200, 40}}, {{48, 32}}});
    AddAni("ScrollBar.ani", {{{28, 40}, {28, 40, 0, 40}, {16, 40}}});
    AddWav("0001.wav", 100);
    // The face of "@f01AAAA" for speaker 1.
    AddPicture("ST_010AA.bmp", 48, 48, 0x808080);
    gVoiceFileSystem = gMainFileSystem;
    gFaceFileSystem = gMainFileSystem;
    // The rig's voice buffer is replaced by one that logs; the rig deletes
    // whichever it finds.
    delete gVoiceBuffer;
    gVoiceBuffer = new tvo_test::LoggedSound("voice", &sounds_);
  }
  void TearDown() override {
    ScreenTest::TearDown();
    gVoiceFileSystem = nullptr;
    gFaceFileSystem = nullptr;
  }
  BacklogScreen* Open() {
    auto* screen = static_cast<BacklogScreen*>(AddScreenObject(NewBacklogScreen(), nullptr));
    StepsUntil([&] { return screen->state == BacklogScreen::STATE_INPUT; }, 100);
    EXPECT_EQ(screen->state, BacklogScreen::STATE_INPUT);
    TakeSounds();
    return screen;
  }
  int32_t Current(const BacklogScreen* s) { return s->current ? s->current->index : -1; }
};

TEST_F(BacklogScreenTest, EntriesStackNewestAtTheBottomEdge) {
  AppendBacklog(1, "OLDEST");
  AppendBacklog(1, "TWO@nLINES");
  AppendBacklog(1, "@f01AAAAFACE");
  AppendBacklog(2, "NEWEST");
  BacklogScreen* screen = Open();
  ASSERT_EQ(screen->entry_count, 4);
  BacklogEntry** e = screen->items;
  EXPECT_EQ(e[0]->text->text, "NEWEST");
  EXPECT_EQ(e[3]->text->text, "OLDEST");
  // One line of font 1 with its ruby row (12 + 16 + 3) and 8 around it; a
  // face keeps its entry 56 high.
  const int32_t line = e[0]->height;
  EXPECT_EQ(e[2]->height - line, 31);
  EXPECT_EQ(e[1]->height, 56);
  EXPECT_EQ(e[1]->face_missing, 0);
  int32_t s = 0, total = 0;
  for (int32_t i = 0; i < 4; ++i) {
    s -= e[i]->height;
    total += e[i]->height;
    EXPECT_EQ(e[i]->home_y, s);
    EXPECT_EQ(e[i]->y, s + BACKLOG_VIEW_BOTTOM);
    // The text rides 21 below the entry's top.
    EXPECT_EQ(e[i]->text->origin_y, e[i]->y + 21);
  }
  EXPECT_EQ(screen->total_height, total);
  EXPECT_EQ(screen->scroll_bar, nullptr);
  EXPECT_EQ(Current(screen), 0);
}

TEST_F(BacklogScreenTest, AMissingFaceIsNoiseOfItsOwn) {
  AppendBacklog(1, "@f01ZZZZGONE");
  BacklogScreen* screen = Open();
  ASSERT_EQ(screen->entry_count, 1);
  EXPECT_EQ(screen->items[0]->face_missing, 1);
  EXPECT_EQ(screen->items[0]->height, 56);
}

TEST_F(BacklogScreenTest, KeysWrapOverTheEntriesAndNeverReachTheReturnButton) {
  for (const char* t : {"A", "B", "C"}) AppendBacklog(1, t);
  BacklogScreen* screen = Open();
  struct Move {
    uint16_t key;
    int32_t want;
  };
  const Move moves[] = {{PAD_DOWN, 2}, {PAD_DOWN, 1}, {PAD_UP, 2}, {PAD_UP, 0}, {PAD_UP, 1}};
  for (const Move& m : moves) {
    Step(FrameInput{0, 0, m.key});
    EXPECT_EQ(Current(screen), m.want);
    EXPECT_EQ(TakeSounds(), (SoundLog{"System01.wav play"}));
  }
  // Only the mouse focuses the return button; a key from it goes back to
  // the stack's ends.
  MenuWidget* back = screen->return_button;
  PointAt(back->x + 2, back->y + 2);
  Step();
  EXPECT_EQ(screen->current, back);
  Step(FrameInput{0, 0, PAD_UP});
  EXPECT_EQ(Current(screen), 0);
  Step(FrameInput{0, 0, PAD_DOWN});
  Step(FrameInput{0, 0, PAD_DOWN});
  EXPECT_EQ(Current(screen), 1);
}

TEST_F(BacklogScreenTest, DecideReplaysTheVoiceAndCloseStopsIt) {
  AppendBacklog(1, "@v0001VOICED");
  AppendBacklog(1, "@v0009MISSING");
  AppendBacklog(1, "SILENT");
  BacklogScreen* screen = Open();
  struct Case {
    int32_t entry;
    SoundLog want;
  };
  const Case cases[] = {
      {0, {"System05.wav play"}},
      {1, {"System05.wav play"}},
      {2, {"voice play", "System02.wav play"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    while (Current(screen) != c.entry) Step(FrameInput{0, 0, PAD_UP});
    TakeSounds();
    Step(FrameInput{0, PAD_BUTTON1, 0});
    EXPECT_EQ(TakeSounds(), c.want);
  }
  Step(FrameInput{0, PAD_BUTTON2, 0});
  EXPECT_EQ(TakeSounds(), (SoundLog{"voice stop", "System04.wav play"}));
  EXPECT_EQ(gCurrentScreens.backlog_screen, nullptr);
  EXPECT_EQ(screen->state, BacklogScreen::STATE_CLOSED);
  // The entries collapse in 8 frames; the screen itself lives on a while.
  Steps(10);
  EXPECT_TRUE(Objects<BacklogEntry>().empty());
  EXPECT_TRUE(Alive(screen));
  Steps(260);
  EXPECT_FALSE(Alive(screen));
}

TEST_F(BacklogScreenTest, WaitsForTheDimmerToHoldAndTakesItsPicture) {
  AppendBacklog(1, "A");
  StartScreenDim(0, 0);
  auto* screen = static_cast<BacklogScreen*>(AddScreenObject(NewBacklogScreen(), nullptr));
  EXPECT_EQ(gCurrentScreens.backlog_screen, screen);
  Step();
  EXPECT_EQ(screen->state, BacklogScreen::STATE_WAIT_DIMMER);
  EXPECT_EQ(screen->entry_count, 0);
  StepsUntil([&] { return screen->state != BacklogScreen::STATE_WAIT_DIMMER; }, 50);
  const auto* dimmer = dynamic_cast<const DimmerEffect*>(gCurrentScreens.effect);
  ASSERT_NE(dimmer, nullptr);
  EXPECT_EQ(dimmer->state, DIMMER_HOLDING);
  EXPECT_EQ(screen->entry_count, 1);
  ASSERT_NE(screen->picture, nullptr);
  ASSERT_NE(dimmer->cache, nullptr);
  // The dimmed (black) scene with the green tint added.
  EXPECT_EQ(Pixel(5, 5, dimmer->cache), 0);
  EXPECT_EQ(Pixel(5, 5, screen->picture), Colour(16, 48, 16));
}

// Entries are 8 + 31 per line high, or 56 with a face and one line.
TEST_F(BacklogScreenTest, ABarComesOnlyWhenTheStackOutgrowsTheView) {
  struct Case {
    std::vector<const char*> texts;
    int32_t total;
    bool bar;
  };
  const char* face = "@f01AAAAF";
  const char* four = "A@nA@nA@nA";
  const Case cases[] = {
      {{face, face, face, four, four}, 432, false},
      {{face, face, face, "A", "A", "A", "A", "A", "A@nA"}, 433, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    ClearBacklog();
    for (const char* t : c.texts) AppendBacklog(1, t);
    BacklogScreen* screen = Open();
    EXPECT_EQ(screen->total_height, c.total);
    EXPECT_EQ(screen->scroll_bar != nullptr, c.bar);
    // The view starts at the bottom of the stack.
    EXPECT_EQ(screen->view_position, c.bar ? 1 : 0);
    if (c.bar) {
      EXPECT_EQ(screen->scroll_bar->position, 1);
      EXPECT_EQ(screen->scroll_bar->page, BACKLOG_VIEW_HEIGHT);
    }
    // The newest entry's bottom edge is the view's.
    BacklogEntry* newest = screen->items[0];
    EXPECT_EQ(newest->y + newest->height, BACKLOG_VIEW_BOTTOM);
    Step(FrameInput{0, PAD_BUTTON2, 0});
    Steps(12);
  }
}

TEST_F(BacklogScreenTest, PageClicksAndTheThumbMoveTheView) {
  // 26 one-line entries: 1014 pixels, the view at 582.
  for (int32_t i = 0; i < 26; ++i) AppendBacklog(1, "A");
  BacklogScreen* screen = Open();
  ASSERT_NE(screen->scroll_bar, nullptr);
  ScrollBar* bar = screen->scroll_bar;
  StepsUntil([&] { return bar->state == ScrollBar::STATE_SHOWN; }, 20);
  const int32_t total = screen->total_height;
  ASSERT_EQ(total, 26 * 39);
  EXPECT_EQ(screen->view_position, total - BACKLOG_VIEW_HEIGHT);
  BacklogEntry* newest = screen->items[0];
  auto click_at = [&](int32_t y) {
    PointAt(bar->rect.left + 15, y, false);
    Step(FrameInput{MOUSE_LEFT_PRESSED | MOUSE_LEFT, 0, 0});
  };
  // Above the thumb a page up, exactly 432, then clamped at the top.
  click_at(bar->rect.top + 30);
  EXPECT_EQ(screen->view_position, total - 2 * BACKLOG_VIEW_HEIGHT);
  EXPECT_EQ(newest->y + newest->height, BACKLOG_VIEW_BOTTOM + BACKLOG_VIEW_HEIGHT);
  click_at(bar->rect.top + 30);
  EXPECT_EQ(screen->view_position, 0);
  EXPECT_EQ(newest->y + newest->height, BACKLOG_VIEW_BOTTOM + total - BACKLOG_VIEW_HEIGHT);
  // Below it a page down.
  click_at(bar->rect.bottom - 30);
  EXPECT_EQ(screen->view_position, BACKLOG_VIEW_HEIGHT);
  // The thumb drags the view by the track's share of the stack, clamped.
  Step();
  click_at(bar->thumb.top + 1);
  EXPECT_EQ(screen->state, BacklogScreen::STATE_DRAG);
  const int32_t start_y = MouseY;
  PointAt(bar->rect.left + 15, start_y + 40);
  Step(FrameInput{MOUSE_LEFT, 0, 0});
  EXPECT_EQ(screen->view_position, BACKLOG_VIEW_HEIGHT + 40 * total / 376);
  PointAt(bar->rect.left + 15, start_y + 400);
  Step(FrameInput{MOUSE_LEFT, 0, 0});
  EXPECT_EQ(screen->view_position, total - BACKLOG_VIEW_HEIGHT);
  EXPECT_EQ(newest->y + newest->height, BACKLOG_VIEW_BOTTOM);
  Step();
  EXPECT_EQ(screen->state, BacklogScreen::STATE_INPUT);
}

TEST_F(BacklogScreenTest, AKeyMoveCentresTheNewEntryInTheView) {
  for (int32_t i = 0; i < 26; ++i) AppendBacklog(1, "A");
  BacklogScreen* screen = Open();
  ASSERT_NE(screen->scroll_bar, nullptr);
  const int32_t total = screen->total_height;
  // Up from the newest: entry 1, still at the bottom (clamped).
  Step(FrameInput{0, 0, PAD_UP});
  EXPECT_EQ(screen->view_position, total - BACKLOG_VIEW_HEIGHT);
  // Down from the newest wraps to the oldest, at the top (clamped at 0).
  Step(FrameInput{0, 0, PAD_DOWN});
  Step(FrameInput{0, 0, PAD_DOWN});
  EXPECT_EQ(Current(screen), 25);
  EXPECT_EQ(screen->view_position, 0);
  // Entry 12 of 26 centred: its middle at the view's middle.
  while (Current(screen) != 12) Step(FrameInput{0, 0, PAD_DOWN});
  const BacklogEntry* e = screen->items[12];
  EXPECT_EQ(screen->view_position, total + e->home_y + e->height / 2 - 216);
  EXPECT_EQ(e->y + e->height / 2, BACKLOG_VIEW_TOP + 216);
}

TEST_F(BacklogScreenTest, BuildsNoMoreThan256Entries) {
  gSystemData.backlog_size = 300;
  for (int32_t i = 0; i < 300; ++i) AppendBacklog(1, "X");
  BacklogScreen* screen = Open();
  EXPECT_EQ(screen->entry_count, BACKLOG_ENTRIES_MAX);
}

}  // namespace
