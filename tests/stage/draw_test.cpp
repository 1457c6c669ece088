// The render root: its rows as start-up sets them, the depth and front
// sorts, picture slots and captures, the scene drawing through a camera's
// view, the animation update, and whole frames through FrameStep with the
// mouse cursor.
#include "stage/draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/files.h"
#include "host/headless/display_control.h"
#include "host/headless/headless.h"
#include "host/headless/input_control.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/battle_view.h"
#include "stage/camera.h"
#include "stage/cursor.h"
#include "stage/map.h"
#include "stage/map_fixture.h"
#include "stage/stage_fixture.h"

namespace {

using stage_test::PixelAt;
using stage_test::SolidGrp;

// Draws small solid pictures through the render root and reads single pixels back to see what was
// drawn, where and in which order. The fixture opens the display first, then writes and loads a
// sprite set and creates the root; tests add tasks with sprite instances and either call the sorts
// and the scene drawing directly or run the root's rows. Grey is filled in beforehand to mark
// pixels that nothing touched, while a cleared frame reads as colour 1. Two derived fixtures add
// battle hooks with a pair of real cameras, and whole frames driven by FrameStep.
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kGrey = 0x8410;

// The image number is an index into the picture names of the set. dst places the part relative to
// the instance's position, and src is the area taken from the picture.
SpriteFrame OnePartFrame(uint16_t image, const Rect& dst, const Rect& src) {
  SpriteFrame frame{};
  frame.parts = {SpritePart{image, dst, src, 0}};
  return frame;
}

// Reads through RenderRootTask, which is null once the root is deleted, so it must not be called
// after that.
RenderRoot* RootData() {
  return static_cast<RenderRoot*>(RenderRootTask->data);
}

class DrawTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    int32_t fullscreen = 0;
    ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
    // Parents come before their subfolders, so that each folder has somewhere to go.
    for (const char* dir : {"Bmp", "Bmp\\Test", "Bmp\\Cursor"}) host::CreateDirectory(dir);
    GrpImage red = SolidGrp(4, 8, kRed), green = SolidGrp(4, 8, kGreen);
    ASSERT_EQ(WriteGrp("Bmp\\Test\\Red.grp", &red, false), 1);
    ASSERT_EQ(WriteGrp("Bmp\\Test\\Green.grp", &green, false), 1);
    // Frame 0 red and frame 1 green, each one 4 x 8 part from the origin;
    // sequences 0 and 52 play them in turn.
    SprFile set;
    set.images = {"Red", "Green"};
    set.frames = {OnePartFrame(0, Rect{0, 0, 4, 8}, Rect{0, 0, 4, 8}),
                  OnePartFrame(1, Rect{0, 0, 4, 8}, Rect{0, 0, 4, 8})};
    set.sequences[0] = {AnimStep{0, 0, {}}, AnimStep{1, 0, {}}};
    set.sequences[52] = set.sequences[0];
    ASSERT_TRUE(SprFileWrite("Bmp\\Test\\Scene.spr", set));
    // Loaded as set 0, the number FrameTask passes on; frame 0 then draws red and frame 1 green.
    ASSERT_EQ(SPR_Set_Load(0, "Bmp\\Test\\Scene.spr", 0), 1);
    root_ = DRAW_Create_Root();
    ASSERT_NE(root_, nullptr);
  }
  void TearDown() override {
    // The display goes before the base fixture is torn down, the reverse of SetUp.
    ReleaseDisplay();
    StageTest::TearDown();
  }

  // A task of the category with an image instance of a filled slot.
  TaskRecord* ImageTask(int32_t category, int32_t priority, int32_t x, int32_t y, uint16_t colour,
                        int32_t w = 8, int32_t h = 8) {
    TaskRecord* task = TASK_Create(category, TASK_GROUP_SYSTEM, 0);
    TaskSprite* sprite = TASK_Spr_Create(task);
    sprite->surface_slot = stage_test::MakeFilledSlot(w, h, colour);
    // The free number is stored first and then filled by the create call, which also records the
    // task's number as owner.
    sprite->instance = SPR_Find_Free();
    EXPECT_EQ(SPR_Create_Image(sprite->instance, task->tNo, priority, x, y, sprite->surface_slot,
                               nullptr),
              1);
    return task;
  }
  TaskRecord* FrameTask(int32_t category, int32_t priority, int32_t x, int32_t y,
                        int32_t frame = 0) {
    TaskRecord* task = TASK_Create(category, TASK_GROUP_SYSTEM, 0);
    TaskSprite* sprite = TASK_Spr_Create(task);
    sprite->instance = SPR_Find_Free();
    EXPECT_EQ(SPR_Create_Frame(sprite->instance, task->tNo, priority, x, y, 0, frame), 1);
    return task;
  }
  // A camera task whose view starts at (left, top) of the map.
  TaskRecord* FakeCamera(int32_t left, int32_t top) {
    TaskRecord* cam =
        TASK_Create(TASK_CAT_MAP, TASK_GROUP_BATTLE, static_cast<int32_t>(sizeof(CameraState)));
    CameraState* cs = static_cast<CameraState*>(cam->data);
    // The state is filled by hand in place of CAM_Create. With equal view and zoomed sizes and
    // scale 256, which is full size, a map point lands on the screen at its position minus (left,
    // top).
    cs->view_left = left;
    cs->view_top = top;
    cs->view_width = cs->zoomed_width = 640;
    cs->view_height = cs->zoomed_height = 480;
    cs->scale_x = cs->scale_y = 256;
    return cam;
  }
  SpriteInstance* Sprite(TaskRecord* task) { return SPR_Get(task->sprite->instance); }
  uint16_t Back(int32_t x, int32_t y) { return PixelAt(BackBuffer, x, y); }
  // The rows of the render root for one frame.
  void RunRoot() { TASK_Run(root_); }

  TaskRecord* root_ = nullptr;
};

// ---------------------------------------------------------------------------
// Sorting

TEST_F(DrawTest, SceneAndFrontListsFollowPriorityThenDepth) {
  // Within this test the name hides the fixture's Sprite function, so instances are reached
  // through the task.
  struct Sprite {
    int32_t priority, y;
  };
  struct Case {
    const char* name;
    std::vector<Sprite> walk;    // in task creation order
    std::vector<int32_t> scene;  // positions in the walk, in drawing order
    std::vector<int32_t> front;
  };
  // Priorities from 128 up go to the scene list and lower ones to the front list. A background
  // goes ahead of entries with lower priority, but an actor at 128 is placed by y even against a
  // background: y 100 goes ahead of a background at y 300, while y 10 stays behind one at y 0. The
  // result therefore depends on the walk order too.
  const Case cases[] = {
      {"greater y drawn later", {{128, 200}, {128, 150}}, {1, 0}, {}},
      {"equal y keeps creation order", {{128, 90}, {128, 90}, {128, 90}}, {0, 1, 2}, {}},
      {"higher background priority first", {{150, 0}, {200, 0}}, {1, 0}, {}},
      {"below 128 only in the front list", {{200, 0}, {50, 0}, {128, 10}}, {0, 2}, {1}},
      {"actor walked after a background moves ahead of it", {{200, 300}, {128, 100}}, {1, 0}, {}},
      {"background walked after actors moves ahead of all",
       {{128, 100}, {128, 50}, {200, 0}},
       {2, 1, 0},
       {}},
      {"front list by descending priority, ties in order",
       {{0, 0}, {50, 0}, {10, 0}, {50, 0}},
       {},
       {1, 3, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Maps a position in the walk to its instance number, because the sorts give back instance
    // numbers.
    std::vector<int16_t> instance_of;
    for (const Sprite& s : c.walk) {
      TaskRecord* t = ImageTask(TASK_CAT_PARTS, s.priority, 0, s.y, kRed);
      instance_of.push_back(static_cast<int16_t>(t->sprite->instance));
    }
    // Turns a list back into walk positions. The list ends at its first negative entry, so no
    // count is needed.
    auto positions = [&](const int16_t* list) {
      std::vector<int32_t> out;
      for (int32_t i = 0; list[i] >= 0; ++i) {
        for (size_t k = 0; k < instance_of.size(); ++k) {
          if (instance_of[k] == list[i]) out.push_back(static_cast<int32_t>(k));
        }
      }
      return out;
    };
    // One entry more than DRAW_LIST_MAX leaves room for the negative end mark of a full list.
    int16_t scene[DRAW_LIST_MAX + 1], front[DRAW_LIST_MAX + 1];
    EXPECT_EQ(DRAW_Scene_Sort(scene), static_cast<int32_t>(c.scene.size()));
    EXPECT_EQ(DRAW_Front_Sort(front), static_cast<int32_t>(c.front.size()));
    EXPECT_EQ(positions(scene), c.scene);
    EXPECT_EQ(positions(front), c.front);
    // The next case starts with no other task than the root.
    for (int32_t n = TASK_Live_Head(); n >= 0;) {
      TaskRecord* t = TASK_Get(n);
      // The next number is taken before the deletion, since the link lives in the record being
      // deleted.
      n = t->live_next;
      if (t != root_) TASK_Delete(t);
    }
  }
}

TEST_F(DrawTest, ListsSkipInvisibleSpritesAndTakeTheSecondInstance) {
  TaskRecord* hidden = ImageTask(TASK_CAT_PARTS, 128, 0, 0, kRed);
  Sprite(hidden)->visible = 0;
  TaskRecord* both = ImageTask(TASK_CAT_PARTS, 128, 0, 0, kRed);
  // The first instance has priority 128 and would belong to the scene list. That list staying
  // empty shows that the second one, with priority 20, is looked at in its place.
  both->sprite->instance2 = SPR_Find_Free();
  ASSERT_EQ(SPR_Create_Image(both->sprite->instance2, both->tNo, 20, 0, 0,
                             both->sprite->surface_slot, nullptr),
            1);
  ImageTask(TASK_CAT_PARTS, 30, 0, 0, kGreen);  // no second instance: its first
  int16_t scene[DRAW_LIST_MAX + 1], front[DRAW_LIST_MAX + 1];
  EXPECT_EQ(DRAW_Scene_Sort(scene), 0);
  ASSERT_EQ(DRAW_Front_Sort(front), 2);
  // 30 comes before 20, since the front list runs from high to low priority.
  EXPECT_EQ(SPR_Get(front[0])->priority, 30);
  EXPECT_EQ(front[1], both->sprite->instance2);
}

// ---------------------------------------------------------------------------
// The rows

TEST_F(DrawTest, AFrameClearsDrawsFrontSpritesByPriorityAndPresents) {
  // The 8 x 8 squares cover 100 to 107, 104 to 111 and 96 to 103 in both directions. Drawing runs
  // by falling priority, so green (90) comes first, then blue (40), then red (0), and red wins
  // wherever it overlaps another.
  ImageTask(TASK_CAT_PARTS, 0, 100, 100, kRed);  // on top
  ImageTask(TASK_CAT_PARTS, 90, 104, 104, kGreen);
  ImageTask(TASK_CAT_PARTS, 40, 96, 96, kBlue);
  // Leftover grey would show that the frame was not cleared.
  FillSurfaceRect(BackBuffer, nullptr, kGrey);
  uint32_t presents = host::headless::PresentCount();
  RunRoot();
  EXPECT_EQ(host::headless::PresentCount(), presents + 1);
  EXPECT_EQ(Back(0, 0), 1);  // cleared to colour 1
  EXPECT_EQ(Back(97, 97), kBlue);
  EXPECT_EQ(Back(101, 101), kRed);  // red over blue
  EXPECT_EQ(Back(106, 106), kRed);  // red over green and blue
  EXPECT_EQ(Back(110, 110), kGreen);
  const auto& shown = host::headless::LastPresentedFrame();
  ASSERT_EQ(shown.width, 640);
  // The presented pixels lie row after row, so (106, 106) is at 106 * 640 + 106. This checks what
  // reached the screen, not just the back buffer.
  EXPECT_EQ(shown.pixels[106 * 640 + 106], kRed);
  EXPECT_EQ(shown.pixels[0], 1);
}

TEST_F(DrawTest, ASkippedPassDrawsAndPresentsNothing) {
  ImageTask(TASK_CAT_PARTS, 0, 10, 10, kRed);
  FillSurfaceRect(BackBuffer, nullptr, kGrey);
  uint32_t presents = host::headless::PresentCount();
  // While this is above 0 the root stops before its drawing rows: the grey stays and the present
  // count does not move.
  FrameSkipCount = 1;
  TASK_Run_All();
  EXPECT_EQ(host::headless::PresentCount(), presents);
  EXPECT_EQ(Back(0, 0), kGrey);
  EXPECT_EQ(Back(12, 12), kGrey);
  EXPECT_EQ(root_->stop_rows, 0);  // the stop holds for that pass only
  // Set back by hand, since the test drives TASK_Run_All without FrameStep. The next pass must
  // then draw again with no other repair.
  FrameSkipCount = 0;
  TASK_Run_All();
  EXPECT_EQ(host::headless::PresentCount(), presents + 1);
  EXPECT_EQ(Back(12, 12), kRed);
}

TEST_F(DrawTest, BackImageRowCopiesThePictureWithoutKey) {
  GrpImage back = SolidGrp(640, 480, kBlue);
  // A transparent-valued pixel is copied too: the back picture has no key.
  back.data[0] = back.data[1] = 0;
  ASSERT_EQ(WriteGrp("Bmp\\Test\\Back.grp", &back, false), 1);
  ASSERT_EQ(DRAW_Image_Load(3, "Bmp\\Test\\Back.grp"), 1);
  DRAW_Set_Back_Image(3);
  EXPECT_EQ(RootData()->prev_back_picture, 0);
  // Step 2 of the back row copies the picture. Step 1, the one set at start-up, clears the frame,
  // and step 0 is idle.
  TASK_Func_Change(root_, DRAW_ROW_BACK, 2);
  RunRoot();
  EXPECT_EQ(Back(0, 0), 0);
  EXPECT_EQ(Back(300, 200), kBlue);

  DRAW_Set_Back_Image(12);  // not a picture slot: refused
  EXPECT_EQ(RootData()->back_picture, 3);
  // Unlike 12, -1 is accepted, and it means that there is no picture. The grey fill below removes
  // the blue of the last frame, so that a copy would be noticed.
  DRAW_Set_Back_Image(-1);  // no back picture: nothing is drawn
  FillSurfaceRect(BackBuffer, nullptr, kGrey);
  RunRoot();
  EXPECT_EQ(Back(300, 200), kGrey);
}

TEST_F(DrawTest, SceneSetAndShowMoveTheBackAndSceneRows) {
  // Gives the current step of the back row and then of the scene row; 0 is idle and 1 is the
  // normal drawing.
  auto steps = [&] {
    return std::vector<int32_t>{root_->rows[DRAW_ROW_BACK]->current,
                                root_->rows[DRAW_ROW_SCENE]->current};
  };
  DRAW_Scene_Set(1);
  DRAW_Scene_Show(0);
  EXPECT_EQ(steps(), (std::vector<int32_t>{0, 0}));
  // Showing puts back the steps that hiding had remembered, here 1 and 1.
  DRAW_Scene_Show(1);
  EXPECT_EQ(steps(), (std::vector<int32_t>{1, 1}));
  DRAW_Scene_Set(0);
  EXPECT_EQ(steps(), (std::vector<int32_t>{0, 0}));
  DRAW_Scene_Show(1);  // the remembered steps are the idle ones
  EXPECT_EQ(steps(), (std::vector<int32_t>{0, 0}));

  // With the back row idle nothing clears the frame.
  FillSurfaceRect(BackBuffer, nullptr, kGrey);
  RunRoot();
  EXPECT_EQ(Back(5, 5), kGrey);

  TASK_Delete(root_);
  EXPECT_EQ(RenderRootTask, nullptr);
  DRAW_Scene_Show(1);  // no root: nothing happens
  DRAW_Scene_Set(1);
}

// ---------------------------------------------------------------------------
// Picture slots and captures

TEST_F(DrawTest, PictureSlotsLoadOnceAndRefuseBadNumbers) {
  // The two sizes differ, so the width alone tells which picture a slot holds.
  GrpImage a = SolidGrp(6, 5, kRed), b = SolidGrp(3, 2, kGreen);
  ASSERT_EQ(WriteGrp("Bmp\\Test\\A.grp", &a, false), 1);
  ASSERT_EQ(WriteGrp("Bmp\\Test\\B.grp", &b, false), 1);
  ASSERT_EQ(DRAW_Image_Load(2, "Bmp\\Test\\A.grp"), 1);
  // A copy, so that the surface number is still at hand after the slot is freed.
  const RenderPicture kept = RootData()->pictures[2];
  EXPECT_EQ(kept.width, 6);
  EXPECT_EQ(kept.height, 5);
  EXPECT_EQ(DRAW_Image_Load(2, "Bmp\\Test\\B.grp"), 0);  // used: the old picture stays
  EXPECT_EQ(RootData()->pictures[2].surface, kept.surface);
  EXPECT_EQ(RootData()->pictures[2].width, 6);
  // Slots run from 0 to 11, so -1 and 12 are the nearest bad numbers. Freeing one has no result to
  // check; it just has to return.
  for (int32_t bad : {-1, 12, 1000}) {
    EXPECT_EQ(DRAW_Image_Load(bad, "Bmp\\Test\\B.grp"), 0) << bad;
    EXPECT_EQ(DRAW_Capture(bad), 0) << bad;
    DRAW_Image_Free(bad);
  }
  EXPECT_EQ(DRAW_Image_Load(4, "Bmp\\Test\\Missing.grp"), 0);
  // A failed load leaves the slot empty, marked by surface -1.
  EXPECT_EQ(RootData()->pictures[4].surface, -1);

  DRAW_Image_Free(2);
  EXPECT_EQ(RootData()->pictures[2].surface, -1);
  // The surface has no user left once the slot is freed, and the slot can be loaded again.
  EXPECT_EQ(SurfaceTable[kept.surface].refs, 0);
  EXPECT_EQ(DRAW_Image_Load(2, "Bmp\\Test\\B.grp"), 1);
  EXPECT_EQ(RootData()->pictures[2].width, 3);
}

TEST_F(DrawTest, CaptureMakesAScreenPictureInSlotTenAndPutsItKeyed) {
  // Red at (0, 0) would cover the pixel (2, 2) checked below if front sprites got into the
  // capture.
  ImageTask(TASK_CAT_PARTS, 0, 0, 0, kRed);  // a front sprite
  ASSERT_EQ(DRAW_Capture(10), 1);
  const RenderPicture pic = RootData()->pictures[10];
  EXPECT_EQ(RootData()->capture_slot, 10);
  EXPECT_EQ(pic.width, 640);
  EXPECT_EQ(pic.height, 480);
  DisplaySurface* captured = SPR_Surf_Get(pic.surface);
  ASSERT_NE(captured, nullptr);
  // Without a loaded map no scene is drawn: the picture stays transparent,
  // and the front sprites are never part of a capture.
  EXPECT_EQ(PixelAt(captured, 2, 2), 0);
  EXPECT_EQ(PixelAt(captured, 600, 400), 0);
  // The rows are left as they were.
  for (int32_t row = 0; row < 6; ++row) EXPECT_EQ(root_->rows[row]->current, 1) << row;

  // An occupied slot is left alone.
  EXPECT_EQ(DRAW_Capture(10), 0);
  // The refused capture must not have replaced the surface already in the slot.
  EXPECT_EQ(RootData()->pictures[10].surface, pic.surface);

  // The captured picture is all 0 here, so one pixel is coloured to give the keyed copy something
  // to show.
  stage_test::SetPixel(captured, 5, 6, kGreen);
  // This surface belongs to the test, which releases it at the end.
  DisplaySurface* into = CreateSurface(640, 480, SURFACE_CAPS_SYSTEM);
  FillSurfaceRect(into, nullptr, kGrey);
  DRAW_Capture_Put(into);
  EXPECT_EQ(PixelAt(into, 5, 6), kGreen);
  EXPECT_EQ(PixelAt(into, 6, 6), kGrey);  // keyed: colour 0 leaves the picture

  DRAW_Image_Free(10);
  // Freeing the slot that holds the capture also clears capture_slot, so DRAW_Capture_Put finds
  // nothing to copy.
  EXPECT_EQ(RootData()->capture_slot, -1);
  // The green of the first copy is painted over; if it were left, it would look like a second
  // copy.
  stage_test::SetPixel(into, 5, 6, kGrey);
  DRAW_Capture_Put(into);  // no capture any more
  EXPECT_EQ(PixelAt(into, 5, 6), kGrey);
  ReleaseSurface(into);
}

TEST_F(DrawTest, DestroyingTheRootReleasesItsPictures) {
  GrpImage a = SolidGrp(4, 4, kRed);
  ASSERT_EQ(WriteGrp("Bmp\\Test\\A.grp", &a, false), 1);
  ASSERT_EQ(DRAW_Image_Load(0, "Bmp\\Test\\A.grp"), 1);
  ASSERT_EQ(DRAW_Capture(10), 1);
  // Taken before the deletion, as RootData has no root to read from afterwards.
  int32_t s0 = RootData()->pictures[0].surface, s10 = RootData()->pictures[10].surface;
  TASK_Delete(root_);
  EXPECT_EQ(RenderRootTask, nullptr);
  EXPECT_EQ(SurfaceTable[s0].refs, 0);
  EXPECT_EQ(SurfaceTable[s10].refs, 0);
  // Without a root, capturing and loading both give 0 and create nothing.
  EXPECT_EQ(DRAW_Capture(10), 0);
  EXPECT_EQ(DRAW_Image_Load(0, "Bmp\\Test\\A.grp"), 0);
}

TEST_F(DrawTest, StripeFillDrawsEverySecondRowFromTheCorner) {
  int32_t slot = stage_test::MakeFilledSlot(10, 8, kGrey);
  // The corners (2, 3) and (7, 8) give just the size, 7 - 2 by 8 - 3. Drawing starts at (0, 0) of
  // the surface, not at (2, 3).
  DRAW_Stripe_Fill(slot, 2, 3, 7, 8);  // 5 x 5
  DisplaySurface* s = SPR_Surf_Get(slot);
  const uint16_t stripe = PixelAt(s, 0, 0);
  EXPECT_NE(stripe, kGrey);
  // Red 16, green 16 and blue 64 packed as 5-6-5: 2 << 11, 4 << 5 and 8 give 0x1088.
  EXPECT_EQ(stripe, static_cast<uint16_t>((16 >> 3) << 11 | (16 >> 2) << 5 | (64 >> 3)));
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      // Rows 0, 2 and 4 are drawn over columns 0 to 4; everything else keeps its grey.
      bool on = y < 5 && y % 2 == 0 && x < 5;
      EXPECT_EQ(PixelAt(s, x, y), on ? stripe : kGrey) << x << "," << y;
    }
  }
}

// ---------------------------------------------------------------------------
// Drawing through a camera

TEST_F(DrawTest, SceneListDrawsThroughTheCameraView) {
  TaskRecord* cam = FakeCamera(100, 50);
  TaskRecord* mecha = FrameTask(TASK_CAT_MEKA, 128, 150, 80);
  (void)mecha;
  TaskRecord* image = ImageTask(TASK_CAT_PARTS, 200, 300, 250, kGreen, 4, 4);
  // Height lifts the picture on the screen without moving its ground point, so it is drawn from y
  // 240 of the map.
  Sprite(image)->z = 10;
  FillSurfaceRect(BackBuffer, nullptr, kGrey);
  int16_t list[DRAW_LIST_MAX + 1];
  DRAW_Scene_Sort(list);
  DRAW_Scene_List(cam, list);
  EXPECT_EQ(Back(50, 30), kRed);  // (150, 80) - (100, 50)
  // The last pixel of the 4 x 8 part, 50 + 3 and 30 + 7; x 54 is the first one past it.
  EXPECT_EQ(Back(53, 37), kRed);
  EXPECT_EQ(Back(54, 30), kGrey);
  EXPECT_EQ(Back(200, 190), kGreen);  // (300, 250 - 10) - (100, 50)
  // Where the picture would begin if z were left out.
  EXPECT_EQ(Back(200, 200), kGrey);
}

TEST_F(DrawTest, EachCameraDrawsOnlyItsOwnMapSprite) {
  TaskRecord* cam = FakeCamera(0, 0);
  // Both views start at (0, 0), so the other map sprite lies inside the first camera's view too
  // and position cannot be what keeps it out.
  TaskRecord* other = FakeCamera(0, 0);
  TASK_Spr_Create(cam);
  TASK_Spr_Create(other);
  auto map_sprite = [&](TaskRecord* owner, int32_t x, uint16_t colour) {
    owner->sprite->surface_slot = stage_test::MakeFilledSlot(4, 4, colour);
    owner->sprite->instance = SPR_Find_Free();
    SPR_Create_Image(owner->sprite->instance, owner->tNo, 250, x, 0, owner->sprite->surface_slot,
                     nullptr);
  };
  map_sprite(cam, 0, kRed);
  map_sprite(other, 10, kGreen);
  FillSurfaceRect(BackBuffer, nullptr, kGrey);
  int16_t list[DRAW_LIST_MAX + 1];
  // The sort takes both map sprites. It is DRAW_Scene_List that leaves out the one owned by
  // another camera.
  ASSERT_EQ(DRAW_Scene_Sort(list), 2);
  DRAW_Scene_List(cam, list);
  EXPECT_EQ(Back(1, 1), kRed);
  EXPECT_EQ(Back(11, 1), kGrey);
}

// Flash state and super techniques as the battle side would report them.
struct FakeBattle {
  int32_t super = 0;
  int32_t pattern = -1, counter = 0, restored = 0;
};
// The hook lambdas capture nothing, so they share their state through this global.
FakeBattle gFake;

// Puts fakes behind the battle hooks and makes two real cameras. The hook table is global, so the
// saved copy has to go back in TearDown, or later tests would run with the fakes.
class TwoCameraTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    saved_ = BattleViewHooks;
    // Starts each test with no super technique, no flash and a restore count of 0.
    gFake = FakeBattle{};
    BattleViewHooks.super_count = [] { return gFake.super; };
    // Hands out the shared state and returns 1. Since flash_put writes to that same state, what
    // one camera's pass stores is what the next pass reads.
    BattleViewHooks.flash_get = [](TaskRecord*, int32_t* pattern, int32_t* counter) {
      *pattern = gFake.pattern;
      *counter = gFake.counter;
      return int32_t{1};
    };
    BattleViewHooks.flash_put = [](TaskRecord*, int32_t pattern, int32_t counter) {
      gFake.pattern = pattern;
      gFake.counter = counter;
    };
    BattleViewHooks.flash_restore = [](TaskRecord*) { ++gFake.restored; };
    // Side by side over the top half of the screen; the bottom half is in
    // no camera's view.
    left_ = CAM_Create(0, 0, 0, 320, 240, 0);
    right_ = CAM_Create(1, 320, 0, 320, 240, 0);
    ASSERT_NE(left_, nullptr);
    ASSERT_NE(right_, nullptr);
  }
  void TearDown() override {
    BattleViewHooks = saved_;
    // Releases the map that one of the tests loads, while the display and the task system are
    // still up.
    Map_Free();
    DrawTest::TearDown();
  }
  BattleViewHookTable saved_{};
  TaskRecord* left_ = nullptr;
  TaskRecord* right_ = nullptr;
};

TEST_F(TwoCameraTest, FlashesCountDownInEveryCamerasPass) {
  FrameTask(TASK_CAT_TAMA, 128, 10, 10);
  // The counter is left at 0, so the flash is due to run out at once. Both cameras are drawn by
  // the single call below, which makes two passes over the same state.
  gFake.pattern = 5;
  DRAW_Battle_Scene(root_, 2);
  // The first pass takes the pattern; the second, with the world running,
  // gives the normal drawing back.
  EXPECT_EQ(gFake.pattern, -1);
  EXPECT_EQ(gFake.counter, 0);
  EXPECT_EQ(gFake.restored, 1);
}

TEST_F(TwoCameraTest, ASuperTechniqueBlanksTheWholeRenderTarget) {
  TaskRecord* map = TASK_Create(TASK_CAT_MAP, TASK_GROUP_SYSTEM, 0);
  TaskSprite* sprite = TASK_Spr_Create(map);
  sprite->surface_slot = stage_test::MakeFilledSlot(4, 4, kRed);
  sprite->instance = SPR_Find_Free();
  ASSERT_EQ(SPR_Create_Image(sprite->instance, map->tNo, 250, 0, 0, sprite->surface_slot, nullptr),
            1);
  FillSurfaceRect(BackBuffer, nullptr, kGrey);
  gFake.super = 1;
  DRAW_Battle_Scene(root_, 2);
  // One point in the left view, one in the right view and two in the lower half that no camera
  // covers. All of them read colour 1, so the blanking is not limited to the views.
  for (auto [x, y] : {std::pair{10, 10}, {500, 100}, {10, 400}, {630, 470}}) {
    EXPECT_EQ(Back(x, y), 1) << x << "," << y;
  }
}

TEST_F(TwoCameraTest, ACaptureDoesNotStepTheZoomAgain) {
  map_test::WriteMap("Grid", map_test::MakeMap(40, 30, {}, {}, {}, false));
  // Loading a map deletes the cameras there were.
  ASSERT_EQ(Map_Load("Grid"), 1);
  left_ = CAM_Create(0, 0, 0, 320, 240, 0);
  right_ = CAM_Create(1, 320, 0, 320, 240, 0);
  ASSERT_NE(left_, nullptr);
  ASSERT_NE(right_, nullptr);
  // Gives both cameras a zoom that is still under way after one drawing, so that a further step
  // would be seen in the scale.
  for (TaskRecord* cam : {left_, right_}) CAM_Set_Zoom(cam, 100, 200, 16, 16);
  const CameraState* cs[2] = {static_cast<CameraState*>(left_->data),
                              static_cast<CameraState*>(right_->data)};
  const int32_t set = cs[0]->scale_x;
  DRAW_Battle_Scene(root_, 2);
  // The scales after one step. The capture below draws the scene too and must leave them as they
  // are.
  const int32_t stepped[2] = {cs[0]->scale_x, cs[1]->scale_x};
  ASSERT_NE(stepped[0], set);
  ASSERT_EQ(DRAW_Capture(10), 1);
  EXPECT_EQ(cs[0]->scale_x, stepped[0]);
  EXPECT_EQ(cs[1]->scale_x, stepped[1]);
  // The scale moves again with the next drawing. This rules out that it held still during the
  // capture because the zoom was over.
  DRAW_Battle_Scene(root_, 2);
  EXPECT_NE(cs[0]->scale_x, stepped[0]);
}

TEST_F(DrawTest, GroundClipCutsPartsAtTheGroundLine) {
  TaskRecord* cam = FakeCamera(0, 0);
  TaskRecord* t = FrameTask(TASK_CAT_PARTS, 128, 20, 40);
  SpriteInstance* sp = Sprite(t);
  // The part is 8 rows high and starts 3 above the ground line at y 40: rows 37 to 39 stay and 40
  // to 44 are cut.
  sp->z = 3;
  sp->ground_clip = 1;
  FillSurfaceRect(BackBuffer, nullptr, kGrey);
  int16_t list[DRAW_LIST_MAX + 1];
  DRAW_Scene_Sort(list);
  DRAW_Scene_List(cam, list);
  // Drawn from y - z = 37; only the 3 rows above the ground line show.
  EXPECT_EQ(Back(20, 36), kGrey);
  EXPECT_EQ(Back(20, 37), kRed);
  EXPECT_EQ(Back(23, 39), kRed);
  EXPECT_EQ(Back(20, 40), kGrey);
  EXPECT_EQ(Back(20, 44), kGrey);

  // On the ground the part lies wholly at or below z: it is skipped.
  sp->z = 0;
  FillSurfaceRect(BackBuffer, nullptr, kGrey);
  // The list can be used again without sorting, since it holds instance numbers and neither y nor
  // priority has changed.
  DRAW_Scene_List(cam, list);
  EXPECT_EQ(Back(20, 41), kGrey);
  // Without the flag it is drawn whole.
  sp->ground_clip = 0;
  DRAW_Scene_List(cam, list);
  // With z at 0 the 8 rows run from 40 to 47, so this is the last one.
  EXPECT_EQ(Back(20, 47), kRed);
}

TEST_F(DrawTest, AFlattenedShadowUsesYScale127) {
  TaskRecord* cam = FakeCamera(0, 0);
  // A 4 x 16 part, so that scale 127 and scale 128 give 7 and 8 rows.
  SprFile tall;
  tall.images = {"Tall"};
  GrpImage red = SolidGrp(4, 16, kRed);
  ASSERT_EQ(WriteGrp("Bmp\\Test\\Tall.grp", &red, false), 1);
  tall.frames = {OnePartFrame(0, Rect{0, 0, 4, 16}, Rect{0, 0, 4, 16})};
  ASSERT_TRUE(SprFileWrite("Bmp\\Test\\Tall.spr", tall));
  // Set 0 is taken by the fixture's own set, so this one goes into 1.
  ASSERT_EQ(SPR_Set_Load(1, "Bmp\\Test\\Tall.spr", 0), 1);
  TaskRecord* t = TASK_Create(TASK_CAT_PARTS, TASK_GROUP_SYSTEM, 0);
  TaskSprite* sprite = TASK_Spr_Create(t);
  sprite->shadow_mode = 1;
  sprite->instance = SPR_Find_Free();
  ASSERT_EQ(SPR_Create_Frame(sprite->instance, t->tNo, 128, 100, 100, 1, 0), 1);
  SPR_Get(sprite->instance)->z = 40;  // lifted clear of its shadow
  FillSurfaceRect(BackBuffer, nullptr, kGrey);
  int16_t list[DRAW_LIST_MAX + 1];
  DRAW_Scene_Sort(list);
  DRAW_Scene_List(cam, list);
  int32_t shadow_rows = 0;
  // Counts the rows of column 101 that are neither background nor sprite. The sprite is drawn from
  // 100 - 40 = 60 down to 75, outside the rows looked at.
  for (int32_t y = 90; y < 130; ++y) shadow_rows += Back(101, y) != kGrey && Back(101, y) != kRed;
  // 16 * 127 / 256 is 7.9 and is cut to 7; 128 would give 8. The shadow fills rows 100 to 106,
  // which is why 107 is grey again.
  EXPECT_EQ(shadow_rows, 7);
  EXPECT_NE(Back(101, 100), kGrey);  // the shadow lies at the ground point
  EXPECT_EQ(Back(101, 107), kGrey);
  EXPECT_EQ(Back(101, 60), kRed);  // the sprite itself, 40 higher
}

// ---------------------------------------------------------------------------
// Animation

TEST_F(DrawTest, AnimationUpdateHoldsActorsAndEffectsByTheirFlags) {
  struct Case {
    const char* name;
    int32_t category;  // -1: no owner
    int32_t sequence;
    // Passed to DRAW_Anim_Update in this order: whether actors and whether effects may move on.
    int32_t actors, effects;
    bool advances;
  };
  // Mechas and bullets follow the first flag, effects the second. Sequence 52 lets an effect run
  // although its flag is 0, and the other categories and sprites without an owner ignore both
  // flags.
  const Case cases[] = {
      {"no owner always", -1, 0, 0, 0, true},
      {"mecha with actors", TASK_CAT_MEKA, 0, 1, 0, true},
      {"mecha held in a hit-stop", TASK_CAT_MEKA, 0, 0, 1, false},
      {"bullet held in a hit-stop", TASK_CAT_TAMA, 0, 0, 1, false},
      {"effect with effects", TASK_CAT_EFFECT, 0, 0, 1, true},
      {"effect held", TASK_CAT_EFFECT, 0, 1, 0, false},
      {"effect opening sequence runs on", TASK_CAT_EFFECT, 52, 0, 0, true},
      {"other categories always", TASK_CAT_PARTS, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t index = SPR_Find_Free();
    TaskRecord* owner = c.category >= 0 ? TASK_Create(c.category, TASK_GROUP_BATTLE, 0) : nullptr;
    ASSERT_EQ(SPR_Create_Frame(index, owner ? owner->tNo : -1, 128, 0, 0, 0, 0), 1);
    // Begins with the timer at 1. The first update takes it to 0, still within the step, and the
    // second takes it below 0, which moves on to frame 1. A held sprite keeps timer 1 and frame 0.
    ASSERT_EQ(SPR_Anim_Start(index, c.sequence, 1, 1), 1);
    SpriteInstance* sp = SPR_Get(index);
    ASSERT_EQ(sp->timer, 1);
    DRAW_Anim_Update(c.actors, c.effects);
    EXPECT_EQ(sp->timer, c.advances ? 0 : 1);
    DRAW_Anim_Update(c.actors, c.effects);  // below 0: the next step
    EXPECT_EQ(sp->frame, c.advances ? 1 : 0);
    // The instance was not entered in the owner's TaskSprite, so the test deletes it itself before
    // the owner goes.
    SPR_Delete(&index);
    if (owner) TASK_Delete(owner);
  }
}

TEST_F(DrawTest, EffectOpeningSequencesRunOnlyThroughTheirFirstSevenSteps) {
  TaskRecord* owner = TASK_Create(TASK_CAT_EFFECT, TASK_GROUP_BATTLE, 0);
  int32_t index = SPR_Find_Free();
  ASSERT_EQ(SPR_Create_Frame(index, owner->tNo, 128, 0, 0, 0, 0), 1);
  ASSERT_EQ(SPR_Anim_Start(index, 53, 1, 1), 1);
  SpriteInstance* sp = SPR_Get(index);
  // Steps count from 0, so 7 is the eighth: the effect is held there and the timer stays at 5.
  // Step 6 is the last of the seven that run on.
  sp->step = 7;
  sp->timer = 5;
  // The effects flag is 0, so any movement comes from the exception for opening sequences.
  DRAW_Anim_Update(1, 0);
  EXPECT_EQ(sp->timer, 5);
  sp->step = 6;
  DRAW_Anim_Update(1, 0);
  EXPECT_EQ(sp->timer, 4);
}

// ---------------------------------------------------------------------------
// Whole frames

class DrawFrameTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    // A 4 x 4 cursor picture with its hot spot at the top-left.
    GrpImage arrow = SolidGrp(4, 4, kRed);
    ASSERT_EQ(WriteGrp("Bmp\\Cursor\\Arrow.grp", &arrow, false), 1);
    SprFile set;
    set.images = {"Arrow"};
    set.frames = {OnePartFrame(0, Rect{0, 0, 4, 4}, Rect{0, 0, 4, 4})};
    // A single step, so the cursor looks the same however many frames have passed.
    set.sequences[0] = {AnimStep{0, 10, {}}};
    ASSERT_TRUE(SprFileWrite("Bmp\\Cursor\\Cursor.spr", set));
    cursor_ = CreateMouseCursorTask("Bmp\\Cursor\\Cursor.spr");
    ASSERT_NE(cursor_, nullptr);
    // The frame of a mode as far as the stage goes: input, the tasks (the
    // render root among them) and the animation step.
    AppHooks.mode_step = [] {
      // The mouse is read before the tasks run, so the cursor is drawn at this frame's position.
      // The animations move on after the drawing, so a step is shown before its timer counts down.
      ReadMouse();
      GetMouseState(&MouseX, &MouseY, &MouseButtonState);
      TASK_Mouse_Hit(MouseX, MouseY);
      TASK_Run_All();
      DRAW_Anim_Update(1, 1);
      return true;
    };
  }
  void Frame() {
    // One more than the frame period, so that FrameStep finds a whole frame's time gone by.
    host::headless::AdvanceClock(static_cast<uint32_t>(FramePeriodMs) + 1);
    FrameStep();
  }
  // Reads the last presented frame, not the back buffer, so after a skipped frame it still gives
  // the older picture. The position has to lie within the frame, as it is not checked.
  uint16_t Shown(int32_t x, int32_t y) {
    const auto& f = host::headless::LastPresentedFrame();
    return f.pixels[static_cast<size_t>(y) * f.width + x];
  }
  TaskRecord* cursor_ = nullptr;
};

TEST_F(DrawFrameTest, PresentedFramesFollowTheMouseAndASkippedFrameShowsNothing) {
  host::headless::SetMouse(100, 100, 0);
  uint32_t presents = host::headless::PresentCount();
  Frame();
  ASSERT_EQ(host::headless::PresentCount(), presents + 1);
  EXPECT_EQ(Shown(100, 100), kRed);
  // The far corner of the 4 x 4 cursor, whose top-left pixel lies on the mouse position.
  EXPECT_EQ(Shown(103, 103), kRed);
  EXPECT_EQ(Shown(300, 300), 1);

  host::headless::SetMouse(300, 300, 0);
  Frame();
  EXPECT_EQ(host::headless::PresentCount(), presents + 2);
  EXPECT_EQ(Shown(300, 300), kRed);
  // The clear at the start of the frame removes the cursor from its old place.
  EXPECT_EQ(Shown(100, 100), 1);
  EXPECT_EQ(MouseMoved, 1);

  // Asks for one skipped frame. It is not set back here, yet the second Frame call below presents
  // again.
  FrameSkipRequest = 1;
  host::headless::SetMouse(50, 60, 0);
  Frame();  // skipped: nothing presented
  EXPECT_EQ(host::headless::PresentCount(), presents + 2);
  EXPECT_EQ(Shown(300, 300), kRed);
  EXPECT_EQ(Shown(50, 60), 1);

  Frame();
  EXPECT_EQ(host::headless::PresentCount(), presents + 3);
  // The mouse moved during the skipped frame, and the next frame that is shown has the cursor at
  // the new place.
  EXPECT_EQ(Shown(50, 60), kRed);
  EXPECT_EQ(Shown(300, 300), 1);

  // Off the screen the cursor is not drawn.
  host::headless::SetMouse(-20, 60, 0);
  Frame();
  // The cursor has left its last place, and the pixel at the edge shows that it was not held at x
  // 0 either.
  EXPECT_EQ(Shown(50, 60), 1);
  EXPECT_EQ(Shown(0, 60), 1);
}

}  // namespace
