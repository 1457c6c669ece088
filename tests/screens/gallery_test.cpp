// The picture and scene galleries of script commands 3 and 4: page counts
// and their wrap, the tiles' lists of seen pictures and their cycle, the
// viewer, moves over the grid and its buttons, the scene gallery's locks,
// its result in variable 63 and the page it keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "platform/shell/input.h"
#include "screens/galleries/cg_gallery.h"
#include "screens/galleries/scene_gallery.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::Cmd;
using tvo_test::FrameInput;
using tvo_test::SoundLog;

class GalleryTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Three 80 x 24 buttons; digits and the slash of the page indicator.
    AddAni("CGMode.Ani", {{{80, 24}, {80, 24}, {80, 24}},
                          {},
                          std::vector<tvo_test::CellSpec>(14, {8, 12}),
                          {{8, 12}}});
    AddPicture("Thum_Nodata.bmp", 128, 96, 0x404040);
    for (int32_t id : {10, 13, 20, 30}) Thumbnail(id);
    gThumbnailFileSystem = gMainFileSystem;
    for (CgInfo& c : gCgInfo) {
      for (int32_t& v : c.visuals) v = -1;
    }
    for (SceneInfoRecord& s : gSceneInfo) s = SceneInfoRecord{};
    for (SceneInfoRecord& s : gSceneInfo) {
      for (int32_t& n : s.nodes) n = -1;
      for (int32_t& p : s.pictures) p = -1;
    }
    saved_count_ = gCgCount;
    gCgCount = 174;
    gSceneGalleryPage = 0;
  }
  void TearDown() override {
    gThumbnailFileSystem = nullptr;
    gCgCount = saved_count_;
    gSceneGalleryPage = 0;
    for (CgInfo& c : gCgInfo) c = CgInfo{};
    for (SceneInfoRecord& s : gSceneInfo) s = SceneInfoRecord{};
    ScreenTest::TearDown();
  }
  void Thumbnail(int32_t id) {
    char name[32];
    std::snprintf(name, sizeof name, "Thum_%03d.bmp", id);
    AddPicture(name, 128, 96, 0x100000 * (id % 16) + 0x80);
  }
  // Opens the gallery of the command and runs it until the grid takes input.
  template <typename T>
  T* Open(int32_t command, ScreenObject** slot) {
    Run(Cmd(command, {}) + Cmd(97, {"100", "7"}));
    auto* gallery = static_cast<T*>(*slot);
    EXPECT_NE(gallery, nullptr);
    if (!gallery) return nullptr;
    StepsUntil([gallery] { return gallery->focused_tile >= 0 || gallery->focused_button >= 0; });
    TakeSounds();
    return gallery;
  }
  CgGallery* OpenCg() { return Open<CgGallery>(3, &gCurrentScreens.cg_gallery); }
  SceneGallery* OpenScenes() { return Open<SceneGallery>(4, &gCurrentScreens.scene_gallery); }
  // One pad press (or repeat pulse), then frames until the grid takes input
  // again (every tile revealed, no fade running).
  template <typename T>
  void Press(T* gallery, uint16_t pressed, uint16_t repeat = 0) {
    Step({0, pressed, repeat});
    StepsUntil([gallery] {
      if (gallery->state != 2 || gCurrentScreens.effect) return false;
      for (const ThumbnailTile* t : gallery->tiles) {
        if (t && t->state != ThumbnailTile::STATE_SHOWN) return false;
      }
      return true;
    });
  }
  void WaitGone(ScreenObject** slot) {
    StepsUntil([slot] { return *slot == nullptr; });
    EXPECT_EQ(*slot, nullptr);
    Steps(2);
  }

  int32_t saved_count_ = 0;
};

TEST_F(GalleryTest, PagesWrapAndTheLastPagesMissingEntriesAreEmptyButFocusable) {
  struct Case {
    int32_t entries, pages, first_empty_slot;
  } cases[] = {{174, 11, 14}, {180, 12, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    gCgCount = c.entries;
    CgGallery* gallery = OpenCg();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->page, 0);
    EXPECT_EQ(gallery->focused_tile, 0);
    // Up to the previous-page button, which goes from the first page to the
    // last.
    Press(gallery, 0, PAD_UP);
    EXPECT_EQ(gallery->focused_button, 0);
    Press(gallery, PAD_BUTTON1);
    EXPECT_EQ(gallery->page, c.pages - 1);
    EXPECT_EQ(TakeSounds(), (SoundLog{"System01.wav play", "System02.wav play"}));
    for (int32_t slot = 0; slot < 16; ++slot) {
      EXPECT_EQ(gallery->tiles[slot]->empty, slot >= c.first_empty_slot ? 1 : 0) << slot;
      EXPECT_EQ(gallery->tiles[slot]->entry, (c.pages - 1) * 16 + slot);
    }
    // Down to the bottom row's last tile, empty, which refuses.
    Press(gallery, 0, PAD_DOWN);
    Press(gallery, 0, PAD_LEFT);
    EXPECT_EQ(gallery->focused_tile, 3);
    for (int32_t i = 0; i < 3; ++i) Press(gallery, 0, PAD_DOWN);
    EXPECT_EQ(gallery->focused_tile, 15);
    TakeSounds();
    Press(gallery, PAD_BUTTON1);
    EXPECT_EQ(TakeSounds(), SoundLog{"System05.wav play"});
    EXPECT_EQ(gallery->state, CgGallery::STATE_BROWSING);
    // Down to the buttons (the previous-page one, remembered), right to the
    // next-page one: from the last page to the first.
    Press(gallery, 0, PAD_DOWN);
    Press(gallery, 0, PAD_RIGHT);
    EXPECT_EQ(gallery->focused_button, 1);
    Press(gallery, PAD_BUTTON1);
    EXPECT_EQ(gallery->page, 0);
    Step({MOUSE_RIGHT_PRESSED});
    EXPECT_EQ(TakeSounds().back(), "System04.wav play");
    WaitGone(&gCurrentScreens.cg_gallery);
    EXPECT_EQ(Var(100), 7);
  }
}

TEST_F(GalleryTest, ATileCyclesThroughTheSeenPicturesAndTheViewerShowsExactlyThose) {
  // Entry 0: variations 0 and 3 seen with thumbnails; 1 seen without a
  // visual; 5 seen but its thumbnail missing; 6 has a thumbnail but is not
  // seen. Entry 1: nothing seen (locked).
  CgInfo& e = gCgInfo[0];
  e.visuals[0] = 10;
  e.visuals[3] = 13;
  e.visuals[5] = 15;
  e.visuals[6] = 20;
  gCgInfo[1].visuals[0] = 30;
  for (int32_t j : {0, 1, 3, 5}) gSystemData.cg_seen[0][j] = 1;
  CgGallery* gallery = OpenCg();
  ASSERT_NE(gallery, nullptr);
  auto* tile = static_cast<CgThumbnailTile*>(gallery->tiles[0]);
  EXPECT_EQ(tile->viewable, 1);
  ASSERT_EQ(tile->thumbnails.size(), 2u);
  EXPECT_EQ(tile->visuals[0], 10);
  EXPECT_EQ(tile->visuals[1], 13);
  EXPECT_EQ(tile->visuals[2], -1);
  EXPECT_EQ(gallery->tiles[1]->viewable, 0);
  EXPECT_EQ(gallery->tiles[1]->surface, gallery->tiles[1]->no_data);
  // Every 16 frames the other picture.
  std::vector<int32_t> shown;
  for (int32_t i = 0; i < 64; ++i) {
    Step();
    if (shown.empty() || shown.back() != tile->shown) shown.push_back(tile->shown);
  }
  EXPECT_GE(shown.size(), 4u);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]);
  // A locked tile refuses.
  Press(gallery, 0, PAD_RIGHT);
  Press(gallery, PAD_BUTTON1);
  EXPECT_EQ(TakeSounds(), (SoundLog{"System01.wav play", "System05.wav play"}));
  Press(gallery, 0, PAD_LEFT);
  TakeSounds();
  // The viewer: 10, then 13, then back to the grid.
  Step({0, PAD_BUTTON1});
  EXPECT_EQ(gallery->state, CgGallery::STATE_VIEWER_OPENING);
  EXPECT_EQ(tile->visible, 0);
  StepsUntil([&] { return gallery->state == CgGallery::STATE_VIEWER && !gCurrentScreens.effect; });
  EXPECT_EQ(gGameContext->visual, 10);
  Step({0, PAD_BUTTON1});
  StepsUntil([&] { return !gCurrentScreens.effect; });
  EXPECT_EQ(gGameContext->visual, 13);
  EXPECT_EQ(gallery->state, CgGallery::STATE_VIEWER);
  Step({MOUSE_LEFT_PRESSED});
  EXPECT_EQ(gallery->state, CgGallery::STATE_VIEWER_CLOSING);
  StepsUntil([&] { return gallery->state == CgGallery::STATE_BROWSING; });
  EXPECT_EQ(gGameContext->visual, 916);
  EXPECT_EQ(tile->visible, 1);
  EXPECT_EQ(TakeSounds(),
            (SoundLog{"System02.wav play", "System02.wav play", "System02.wav play"}));
  // The galleries never write the settings.
  EXPECT_EQ(gSystemData.cg_seen[0][6], 0);
}

TEST_F(GalleryTest, MovesOverTheGridAndButtonsRememberColumnAndButton) {
  struct Case {
    std::vector<uint16_t> keys;
    int32_t button, tile;
  } cases[] = {
      {{}, -1, 0},
      {{PAD_UP}, 0, -1},
      {{PAD_UP, PAD_LEFT}, 2, -1},
      {{PAD_UP, PAD_LEFT, PAD_LEFT}, 1, -1},
      {{PAD_UP, PAD_LEFT, PAD_LEFT, PAD_LEFT}, 0, -1},
      {{PAD_UP, PAD_RIGHT}, 1, -1},
      {{PAD_UP, PAD_RIGHT, PAD_RIGHT, PAD_RIGHT}, 0, -1},
      {{PAD_RIGHT, PAD_RIGHT, PAD_RIGHT}, -1, 3},
      {{PAD_RIGHT, PAD_RIGHT, PAD_RIGHT, PAD_RIGHT}, -1, 0},
      {{PAD_LEFT}, -1, 3},
      {{PAD_DOWN, PAD_LEFT}, -1, 7},
      {{PAD_DOWN, PAD_DOWN, PAD_DOWN}, -1, 12},
      {{PAD_DOWN, PAD_DOWN, PAD_DOWN, PAD_DOWN}, 0, -1},
      {{PAD_DOWN, PAD_DOWN, PAD_DOWN, PAD_UP}, -1, 8},
      // The column left for the buttons is where the grid is entered again.
      {{PAD_RIGHT, PAD_RIGHT, PAD_UP, PAD_DOWN}, -1, 2},
      {{PAD_RIGHT, PAD_RIGHT, PAD_UP, PAD_UP}, -1, 14},
      // And the button left for the grid is where the buttons are entered.
      {{PAD_UP, PAD_RIGHT, PAD_DOWN, PAD_UP}, 1, -1},
      {{PAD_UP, PAD_LEFT, PAD_UP, PAD_DOWN}, 2, -1},
      {{PAD_UP, PAD_LEFT, PAD_UP, PAD_DOWN, PAD_DOWN}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys to " << c.button << "/" << c.tile);
    CgGallery* gallery = OpenCg();
    ASSERT_NE(gallery, nullptr);
    for (uint16_t key : c.keys) Step({0, 0, key});
    EXPECT_EQ(gallery->focused_button, c.button);
    EXPECT_EQ(gallery->focused_tile, c.tile);
    EXPECT_EQ(TakeSounds(), SoundLog(c.keys.size(), "System01.wav play"));
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(gallery->buttons[i]->focused, i == c.button ? 1 : 0);
    }
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(gallery->tiles[i]->focused, i == c.tile ? 1 : 0);
    Step({0, PAD_BUTTON2});
    WaitGone(&gCurrentScreens.cg_gallery);
  }
}

TEST_F(GalleryTest, ScenesOpenOnceOneOfTheirNodesIsFinishedAndHandTheirNumberBack) {
  // Scene 1 through its second node; scene 2's node only reached; scene 3's
  // nodes out of the table but for the last node, which is finished.
  gSceneInfo[1].nodes[1] = 5;
  gSceneInfo[1].pictures[0] = 20;
  gSceneInfo[1].pictures[4] = 30;
  gSceneInfo[2].nodes[0] = 7;
  gSceneInfo[2].pictures[0] = 20;
  gSceneInfo[3].nodes[0] = 1000;
  gSceneInfo[3].nodes[1] = -5;
  gSceneInfo[3].nodes[2] = SD_SCENE_COUNT;
  gSceneInfo[3].nodes[3] = SD_SCENE_COUNT - 1;
  gSystemData.scene_records[5][2] = 1;
  gSystemData.scene_records[7][0] = 1;
  gSystemData.scene_records[SD_SCENE_COUNT - 1][2] = 1;
  EXPECT_FALSE(SceneEntryViewable(0));
  EXPECT_TRUE(SceneEntryViewable(1));
  EXPECT_FALSE(SceneEntryViewable(2));
  EXPECT_TRUE(SceneEntryViewable(3));
  EXPECT_FALSE(SceneEntryViewable(41));
  EXPECT_FALSE(SceneEntryViewable(-1));

  gGameContext->mono_filter = 1;
  SceneGallery* gallery = OpenScenes();
  ASSERT_NE(gallery, nullptr);
  EXPECT_EQ(gGameContext->mono_filter, 0);
  EXPECT_EQ(WaitKind, WAIT_SCENE_GALLERY);
  EXPECT_EQ(gallery->tiles[1]->thumbnails.size(), 2u);
  EXPECT_EQ(gallery->tiles[2]->viewable, 0);
  EXPECT_EQ(gallery->balloon, nullptr);
  // The balloon follows the focus onto a scene that opens.
  Press(gallery, 0, PAD_RIGHT);
  EXPECT_NE(gallery->balloon, nullptr);
  Press(gallery, 0, PAD_RIGHT);
  EXPECT_EQ(gallery->balloon, nullptr);
  Press(gallery, PAD_BUTTON1);
  EXPECT_EQ(TakeSounds().back(), "System05.wav play");
  Press(gallery, 0, PAD_LEFT);
  Step({0, PAD_BUTTON1});
  EXPECT_EQ(Var(63), 1);
  WaitGone(&gCurrentScreens.scene_gallery);
  EXPECT_EQ(Var(100), 7);

  // Cancel leaves -1.
  gallery = OpenScenes();
  ASSERT_NE(gallery, nullptr);
  Step({MOUSE_RIGHT_PRESSED});
  EXPECT_EQ(Var(63), -1);
  EXPECT_EQ(TakeSounds().back(), "System04.wav play");
  WaitGone(&gCurrentScreens.scene_gallery);
}

TEST_F(GalleryTest, TheSceneGalleryReopensOnItsPageAndThePictureGalleryOnTheFirst) {
  SceneGallery* scenes = OpenScenes();
  ASSERT_NE(scenes, nullptr);
  Press(scenes, 0, PAD_UP);
  Press(scenes, PAD_BUTTON1);
  EXPECT_EQ(scenes->page, 2);
  EXPECT_EQ(scenes->tiles[8]->entry, 40);
  EXPECT_EQ(scenes->tiles[9]->empty, 1);
  Step({0, PAD_BUTTON2});
  WaitGone(&gCurrentScreens.scene_gallery);
  scenes = OpenScenes();
  ASSERT_NE(scenes, nullptr);
  EXPECT_EQ(scenes->page, 2);
  Press(scenes, 0, PAD_UP);
  Press(scenes, 0, PAD_RIGHT);
  Press(scenes, PAD_BUTTON1);
  EXPECT_EQ(scenes->page, 0);
  Step({0, PAD_BUTTON2});
  WaitGone(&gCurrentScreens.scene_gallery);

  CgGallery* pictures = OpenCg();
  ASSERT_NE(pictures, nullptr);
  Press(pictures, 0, PAD_UP);
  Press(pictures, PAD_BUTTON1);
  EXPECT_EQ(pictures->page, 10);
  Step({0, PAD_BUTTON2});
  WaitGone(&gCurrentScreens.cg_gallery);
  pictures = OpenCg();
  ASSERT_NE(pictures, nullptr);
  EXPECT_EQ(pictures->page, 0);
}

}  // namespace
