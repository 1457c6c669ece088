// The sample's passage between its two chapters, end to end on the game
// folder tvo-sample makes: its label 20 plays the first chapter's end and
// the second chapter's title, opens the database terminal, lays out two
// entries and the exit plate, lets the player read the second entry's page
// and keeps the chosen entry in a script variable. The scenario map is then
// opened as the game menu opens it and shows both chapters with the current
// one marked, and zooms into the scenes. Each step is checked on the frame
// the overlay drew.
#include <gtest/gtest.h>

#include <string>

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/run/script_loading.h"
#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "host/headless/headless.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "screens/database/database_panels.h"
#include "screens/database/database_screen.h"
#include "screens/menus/chapter_end_screen.h"
#include "screens/menus/chapter_title_screen.h"
#include "screens/menus/flow_nodes.h"
#include "screens/menus/flow_screen.h"
#include "screens/screen_commands.h"
#include "support/test_support.h"

namespace {

constexpr int32_t kStoryLabel = 20;
constexpr int32_t kChosenVariable = 103;

class SampleStoryScreens : public tvo_test::SampleRunTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SampleRunTest::SetUp());
    int32_t fullscreen = 0;
    ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
    ASSERT_EQ(AdvStartup(), 1);
    InstallAdventureScreens();
  }
  void TearDown() override {
    AdvShutdown();
    ReleaseDisplay();
    SampleRunTest::TearDown();
  }
  // One adventure frame as the game loop runs it, with this frame's pad
  // words.
  void Frame(uint16_t pressed = 0, uint16_t held = 0) {
    host::headless::AdvanceClock(33);
    GamePad.pressed = pressed;
    GamePad.held = held;
    MouseButtonState = 0;
    AdvFrameUpdate();
    DrawAdvOverlay();
    GamePad.pressed = GamePad.held = 0;
  }
  template <typename F>
  bool FramesUntil(F done, int32_t limit = 1200) {
    for (int32_t i = 0; i < limit && !done(); ++i) Frame();
    return done();
  }
  // The back buffer's pixel as 8-bit channels.
  static void Rgb(int32_t x, int32_t y, int32_t out[3]) {
    ASSERT_TRUE(gBackBuffer->Lock());
    const uint16_t p = gBackBuffer->pixels()[y * gBackBuffer->pitch() + x];
    gBackBuffer->Unlock();
    const PixelFormatInfo& f = ScreenPixelFormat;
    for (int32_t i = 0; i < 3; ++i) out[2 - i] = ((p >> f.shift[i]) & f.max[i]) << f.loss[i];
  }
  static DatabaseScreen* Db() { return static_cast<DatabaseScreen*>(gCurrentScreens.database); }
};

TEST_F(SampleStoryScreens, TheChaptersChangeTheTerminalReturnsTheEntryAndTheMapShowsBoth) {
  LoadScript("Title.bin", kStoryLabel);
  WaitKind = WAIT_RUN;
  Frame();
  // The first chapter's end: grey static over the whole screen.
  auto* end = dynamic_cast<ChapterEndScreen*>(gCurrentScreens.chapter_screen);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(WaitKind, WAIT_CHAPTER_SCREEN);
  EXPECT_NE(end->picture, nullptr) << "Chapter00_end.bmp";
  ASSERT_TRUE(FramesUntil([end] { return end->state == 1; }, 30));
  for (const auto& at : {std::pair{5, 5}, {320, 240}, {600, 50}}) {
    int32_t c[3];
    Rgb(at.first, at.second, c);
    EXPECT_NEAR(c[0], c[1], 8);
    EXPECT_NEAR(c[1], c[2], 8);
    EXPECT_LE(c[1], 152);
  }

  // Then the second chapter's title with its four letters.
  ASSERT_TRUE(FramesUntil(
      [] { return dynamic_cast<ChapterTitleScreen*>(gCurrentScreens.chapter_screen) != nullptr; },
      300));
  auto* title = static_cast<ChapterTitleScreen*>(gCurrentScreens.chapter_screen);
  EXPECT_EQ(title->chapter, 1);
  ASSERT_EQ(title->letter_count, 4);
  ASSERT_TRUE(FramesUntil([title] { return title->LastLetterRests(); }, 60));
  {
    // A letter at rest is added over the captured scene: brighter green.
    const ChapterTitleLetter* l = title->letters[0];
    int32_t c[3];
    Rgb(l->x, l->y, c);
    EXPECT_GE(c[1], 0xE0 - 8);
  }

  // The terminal opens from the script and lays out its plates.
  ASSERT_TRUE(FramesUntil([] { return Db() && Db()->state == DatabaseScreen::STATE_CHOOSING; }));
  DatabaseScreen* db = Db();
  EXPECT_EQ(WaitKind, WAIT_DATABASE_ENTRY);
  ASSERT_NE(db->side_panel, nullptr);
  EXPECT_EQ(db->side_panel->access_level, 3);
  ASSERT_NE(db->plates[2], nullptr);
  EXPECT_EQ(db->plates[2]->entry, DATABASE_EXIT_ENTRY);
  EXPECT_EQ(db->plates[3], nullptr);
  FramesUntil([db] { return db->plates[0]->state == 2; }, 60);
  Frame();
  {
    int32_t c[3];
    Rgb(504 + 2, 72 + 2, c);  // the plate's green, added over the scene
    EXPECT_GE(c[1], 179 - 8);
  }
  // Down to the second entry, confirm, and read its one page.
  Frame(0, 0);
  GamePad.repeat = PAD_DOWN;
  Frame();
  GamePad.repeat = 0;
  ASSERT_EQ(db->chosen->slot, 1);
  Frame(PAD_BUTTON1);
  ASSERT_EQ(db->state, DatabaseScreen::STATE_NOTICE);
  ASSERT_TRUE(FramesUntil([db] { return db->state == DatabaseScreen::STATE_READING; }, 400));
  ASSERT_NE(db->page_text, nullptr);
  EXPECT_NE(db->face, nullptr) << "entry 1 has face frame 0";
  Frame(PAD_BUTTON1);
  // The reading ends; the script reads the chosen entry and closes.
  ASSERT_TRUE(FramesUntil([] { return Db() == nullptr; }, 100));
  EXPECT_EQ(gGameContext->variables[kChosenVariable], 1);
  FramesUntil([] { return WaitKind == WAIT_IDLE; }, 60);

  // The map, opened as the game menu's item 2 opens it, with the scene
  // item owned.
  gSystemData.item_obtained[FLOW_ITEM_SCENES] = 1;
  ASSERT_TRUE(RegisterScreen(NewFlowScreen(), nullptr));
  auto* map = static_cast<FlowScreen*>(gCurrentScreens.scenario_map);
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(FramesUntil([map] { return map->state == FlowScreen::STATE_CHAPTERS; }, 30));
  ASSERT_NE(map->chapters[0], nullptr);
  ASSERT_NE(map->chapters[1], nullptr);
  EXPECT_EQ(map->chapters[0]->kind, FLOW_REACHED_NOW);
  EXPECT_EQ(map->chapters[1]->kind, FLOW_CURRENT);
  EXPECT_EQ(map->focused_chapter, map->chapters[1]);
  Frame();
  {
    // Chapter 1's box: its left block in colour kind 3's fill (96, 128,
    // 192), brightened by the focus pulse added over it.
    const ChapterNode* n = map->chapters[1];
    int32_t c[3];
    Rgb(n->x - gChapterCamera.x - 84, n->y - gChapterCamera.y, c);
    EXPECT_GE(c[2], 192 - 8);
    EXPECT_LT(c[0], c[2]);
  }
  Frame(0, PAD_BUTTON1);
  ASSERT_TRUE(FramesUntil([map] { return map->state == FlowScreen::STATE_SCENES; }, 30));
  EXPECT_EQ(map->scenes[2]->kind, FLOW_CURRENT);
  EXPECT_EQ(map->scenes[1]->kind, FLOW_REACHED_NOW);
  EXPECT_EQ(map->focused_scene, map->scenes[2]);
  Frame(0, PAD_BUTTON2);
  ASSERT_TRUE(FramesUntil([map] { return map->state == FlowScreen::STATE_CHAPTERS; }, 30));
  Frame(0, PAD_BUTTON2);
  EXPECT_EQ(gCurrentScreens.scenario_map, nullptr);
  Frame();
}

}  // namespace
