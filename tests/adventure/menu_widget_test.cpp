// The sliding menu item base: its picture from an .ani cell, the eased
// slide in and out with its fade, the focus flash, and its life in the
// screen-object manager.
#include <gtest/gtest.h>

#include <vector>

#include "adv_surface_fixture.h"
#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/run/adv_kernel.h"
#include "adventure/scene/menu_widget.h"

namespace {

class MenuWidgetTest : public tvo_test::AdvDisplayTest {
 protected:
  // The two cells split the 6 x 2 picture at column 4: cell 0 is the red part, cell 1 the blue
  // one. The animation shows each for one tick, so the tick parameter picks the cell. The files
  // and the file system are in place before the kernel is created.
  void SetUp() override {
    tvo_test::AdvDisplayTest::SetUp();
    // A 4 x 2 item picture: red with one black (transparent) pixel.
    WriteMember("Menu.bmp", Bmp24(6, 2,
                                  {0xF80000, 0xF80000, 0xF80000, 0x000000, 0x0000F8, 0x0000F8,
                                   0xF80000, 0xF80000, 0xF80000, 0xF80000, 0x0000F8, 0x0000F8}));
    AniFile f;
    f.picture = "Menu.bmp";
    f.cells = {{0, 0, 4, 2, 0, 0, 0}, {4, 0, 2, 2, 0, 0, 0}};
    f.animations = {{{0, 1}, {1, 1}}};
    WriteMember("Menu.ani", EncodeAniFile(f));
    fs_ = Mount();
    gMainFileSystem = fs_.get();
    ASSERT_EQ(AdvKernelCreate(), 1);
  }
  // The kernel is destroyed while the file system it was created with is still set. The file
  // system object itself lives on in fs_ until the fixture goes.
  void TearDown() override {
    AdvKernelDestroy();
    gMainFileSystem = nullptr;
    tvo_test::AdvDisplayTest::TearDown();
  }
  // Slots 2 and 3 hold the start, 4 and 5 the resting place, 8 and 9 the point the item leaves to,
  // and 11 the tick. The layout name is upper case although the member was written as "Menu.ani",
  // so the lookup has to ignore case.
  ScreenObjectParams Params(int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t ex, int32_t ey,
                            int32_t tick = 0) {
    ScreenObjectParams p{};
    p.words[1] = 5;
    p.words[2] = sx;
    p.words[3] = sy;
    p.words[4] = tx;
    p.words[5] = ty;
    p.words[8] = ex;
    p.words[9] = ey;
    p.words[10] = 0;
    p.words[11] = tick;
    p.SetPointer(17, "MENU.ANI");
    return p;
  }
  std::unique_ptr<ArchiveFileSystem> fs_;
};

TEST_F(MenuWidgetTest, CreateRendersTheCellAndItsWhiteSilhouette) {
  MenuWidget w;
  const ScreenObjectParams p = Params(0, 100, 200, 100, 0, 0);
  w.Reset();
  w.Create(&p);
  EXPECT_EQ(w.index, 5);
  EXPECT_EQ(w.x, 0);
  EXPECT_EQ(w.y, 100);
  ASSERT_NE(w.surface, nullptr);
  ASSERT_NE(w.white, nullptr);
  EXPECT_EQ(w.surface->Width(), 4);
  EXPECT_EQ(w.surface->Height(), 2);
  EXPECT_EQ(Px(w.surface, 0, 0), Rgb5(31, 0, 0));
  EXPECT_EQ(Px(w.surface, 3, 0), 0);
  // The silhouette turns opaque pixels white, which is 0xFFFF in 565 and 0x7FFF in 555, and keeps
  // transparent ones at 0. A flash drawn from it therefore has the outline of the item.
  EXPECT_EQ(Px(w.white, 0, 0), is565_ ? 0xFFFF : 0x7FFF);
  EXPECT_EQ(Px(w.white, 3, 0), 0);
  // The set was given back once the picture was made.
  EXPECT_EQ(gAniCache->Count(), 0);
  EXPECT_EQ(gPictureCache->Count(), 0);
  // Both hit tests use the item's rectangle.
  EXPECT_EQ(w.HitTestCell(3, 101), 1);
  EXPECT_EQ(w.HitTestCell(4, 101), 0);
  w.Destroy();
  EXPECT_EQ(w.surface, nullptr);

  // Tick 1 takes the second cell.
  MenuWidget w2;
  const ScreenObjectParams p2 = Params(0, 0, 0, 0, 0, 0, 1);
  w2.Reset();
  w2.Create(&p2);
  ASSERT_NE(w2.surface, nullptr);
  EXPECT_EQ(w2.surface->Width(), 2);
  EXPECT_EQ(Px(w2.surface, 0, 0), Rgb5(0, 0, 31));
}

TEST_F(MenuWidgetTest, SlidesInFastFirstAndFadesUp) {
  MenuWidget w;
  const ScreenObjectParams p = Params(0, 100, 200, 100, 0, 0);
  w.Reset();
  w.Create(&p);
  // The slide starts at progress 8 of 36, so the level is already 256 x 8 / 36 = 56 while x is
  // still at the start. The first update moves to progress 15, giving x = 200 x 15 / 36 = 83 and
  // level 106. Seven updates therefore reach 36, and later ones change nothing.
  EXPECT_EQ(w.SlideLevel(), 56);
  struct Step {
    int32_t x, level, state;
  };
  const Step steps[] = {{83, 106, 0},  {116, 149, 0}, {144, 184, 0}, {166, 213, 0},
                        {183, 234, 0}, {194, 248, 0}, {200, 256, 1}, {200, 256, 1}};
  for (const Step& s : steps) {
    w.Update();
    EXPECT_EQ(w.x, s.x);
    EXPECT_EQ(w.y, 100);
    EXPECT_EQ(w.SlideLevel(), s.level);
    EXPECT_EQ(w.state, s.state);
  }
  // At rest it draws opaquely at its position.
  w.Draw();
  EXPECT_EQ(Px(gBackBuffer, 200, 100), Rgb5(31, 0, 0));
  EXPECT_EQ(Px(gBackBuffer, 203, 100), 0);
  EXPECT_EQ(w.GetStartX(), 0);
}

TEST_F(MenuWidgetTest, CloseSlidesOutOverTwelveUpdatesThenKills) {
  MenuWidget w;
  const ScreenObjectParams p = Params(0, 0, 100, 0, 100, 780);
  w.Reset();
  w.Create(&p);
  for (int i = 0; i < 7; ++i) w.Update();
  w.FocusOn();
  w.Close();
  EXPECT_EQ(w.flash_on, 0);
  // Close makes the place the item has reached the start of the way out, so GetStartX changes from
  // 0 to 100. It also cancels a running flash.
  EXPECT_EQ(w.GetStartX(), 100);
  // The way out has twelve steps adding 12, 11, 10 and so on, 78 in all. The distance of 780 makes
  // each unit of progress exactly 10 pixels, so rounding can't hide an error. The item must stay
  // alive until the twelfth update has put it at the exit.
  const int32_t progress[] = {12, 23, 33, 42, 50, 57, 63, 68, 72, 75, 77, 78};
  for (int32_t i = 0; i < 12; ++i) {
    EXPECT_EQ(w.dead, 0) << i;
    w.Update();
    EXPECT_EQ(w.y, progress[i] * 10) << i;
    EXPECT_EQ(w.x, 100);
  }
  EXPECT_EQ(w.dead, 1);
}

TEST_F(MenuWidgetTest, FocusFlashRunsEightUpdates) {
  MenuWidget w;
  const ScreenObjectParams p = Params(10, 10, 10, 10, 0, 0);
  w.Reset();
  w.Create(&p);
  for (int i = 0; i < 7; ++i) w.Update();
  w.FocusOn();
  // The two counters share the same eight steps but ease in opposite ways: the progress adds 8, 7,
  // 6 and slows down, the rise adds 1, 2, 3 and speeds up. Both stop at 36, and the ninth update
  // checks that they stay there.
  const int32_t progress[] = {8, 15, 21, 26, 30, 33, 35, 36, 36};
  const int32_t rise[] = {1, 3, 6, 10, 15, 21, 28, 36, 36};
  for (int32_t i = 0; i < 9; ++i) {
    w.Update();
    EXPECT_EQ(w.flash_progress, progress[i]) << i;
    EXPECT_EQ(w.flash_rise, rise[i]) << i;
  }
  // At the end of the flash the item is drawn half-way to white.
  FillSurfaceRect(BackBuffer, nullptr, 0);
  w.Draw();
  const uint16_t lit = Px(gBackBuffer, 10, 10);
  // Half-way from red to white leaves red near 31 and lifts green to about the middle. The bounds
  // are loose to allow for rounding in the blend. After FocusOff the very next draw is plain red,
  // without an update in between.
  EXPECT_GE(Red5(lit), 28u);
  EXPECT_GT(Green5(lit), 0u);
  EXPECT_LT(Green5(lit), 31u);
  w.FocusOff();
  w.Draw();
  EXPECT_EQ(Px(gBackBuffer, 10, 10), Rgb5(31, 0, 0));
}

TEST_F(MenuWidgetTest, LivesAndDiesInTheManager) {
  const ScreenObjectParams p = Params(0, 0, 0, 0, 0, 0);
  auto* w = new MenuWidget;
  gScreenObjects->Add(w, &p);
  gScreenObjects->FlushPending();
  EXPECT_EQ(gScreenObjects->CountInLayer(8), 1);
  // Closing works before the slide in has finished: twelve manager updates are enough here too.
  // The dead flag is read before ReapDead, since the item leaves the manager there and the test
  // never deletes it.
  w->Close();
  for (int i = 0; i < 12; ++i) gScreenObjects->Update();
  EXPECT_EQ(w->dead, 1);
  gScreenObjects->ReapDead();
  EXPECT_EQ(gScreenObjects->CountInLayer(8), 0);
  // A missing layout gives an item without a picture, which draws nothing.
  ScreenObjectParams bad = p;
  bad.SetPointer(17, "Nothing.ani");
  auto* v = new MenuWidget;
  gScreenObjects->Add(v, &bad);
  EXPECT_EQ(v->surface, nullptr);
  v->Update();
  v->Draw();
}

}  // namespace
