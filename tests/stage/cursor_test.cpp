// The mouse cursor task: its sprite set and instance, following the mouse,
// hiding off the screen, the animations and the system cursor.
#include "stage/cursor.h"

#include <gtest/gtest.h>

#include "host/files.h"
#include "host/headless/cursor_control.h"
#include "host/headless/input_control.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "stage/stage_fixture.h"

namespace {

// Builds a small cursor set on disk, makes the cursor task from it and then plays mouse positions
// into it through the headless input. One run of the task follows each position, and the results
// are read from its sprite instance and from MouseMoved and MouseCursorTaskNo. SetUp has to come
// first, because the task is created from the set file and the set names its picture by file. A
// test that deletes the file gets a task without a sprite instance, so Sprite must not be used
// there.
class CursorTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    host::CreateDirectory("Bmp");
    host::CreateDirectory("Bmp\\Cursor");
    GrpImage pic;
    pic.bpp = 16;
    pic.width = 2;
    pic.height = 2;
    // 2 x 2 pixels of two bytes make 8 bytes. Each pixel becomes 0x1F1F, which is not the
    // transparent value 0.
    pic.data.assign(8, 0x1F);
    ASSERT_EQ(WriteGrp("Bmp\\Cursor\\Arrows.grp", &pic, false), 1);
    // Frames 0-4, sequence n showing frame n then frame 0.
    SprFile set;
    // The name has to match Arrows.grp, written above into the folder of the set.
    set.images = {"Arrows"};
    for (int32_t n = 0; n < 5; ++n) {
      SpriteFrame frame{};
      frame.parts = {SpritePart{0, Rect{0, 0, 2, 2}, Rect{0, 0, 2, 2}, 0}};
      set.frames.push_back(frame);
      set.sequences[n] = {AnimStep{static_cast<uint16_t>(n), 4, {}}, AnimStep{0, 4, {}}};
    }
    ASSERT_TRUE(SprFileWrite("Bmp\\Cursor\\Cursor.spr", set));
  }

  // Returns null when creation fails, so that the test can check it. Otherwise row 0 gets the
  // cursor function as step 0 and an idle step 1, and step 0 is selected so that TASK_Run reaches
  // MouseCursorTask.
  TaskRecord* Make() {
    TaskRecord* task = CreateMouseCursor("Bmp\\Cursor\\Cursor.spr");
    if (task) {
      TASK_Exec_Create(task, 0);
      TASK_Func_Set(task, 0, 0, MouseCursorTask, nullptr);
      TASK_Func_Set(task, 0, 1, TASK_Func_Nop, nullptr);
      TASK_Func_Change(task, 0, 0);
    }
    return task;
  }
  SpriteInstance* Sprite(TaskRecord* task) { return SPR_Get(task->sprite->instance); }
  // The position must be set before the run, since it is the run that moves the sprite and updates
  // MouseMoved.
  void MoveTo(TaskRecord* task, int32_t x, int32_t y) {
    host::headless::SetMouse(x, y, 0);
    TASK_Run(task);
  }
};

TEST_F(CursorTest, CreationShowsTheSetOnTopAtTheScreenCentre) {
  TaskRecord* task = Make();
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->category, TASK_CAT_MOUSECURSOR);
  EXPECT_EQ(task->group_mask, TASK_GROUP_SYSTEM);
  EXPECT_EQ(task->layer, 4);
  EXPECT_EQ(MouseCursorTaskNo, task->tNo);
  SpriteInstance* sp = Sprite(task);
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->kind, SPR_KIND_FRAME);
  EXPECT_EQ(sp->priority, 0);
  // The middle of the 640 x 480 screen: 640 / 2 and 480 / 2.
  EXPECT_EQ(sp->x, 320);
  EXPECT_EQ(sp->y, 240);
  EXPECT_EQ(sp->visible, 1);
  EXPECT_EQ(sp->ground_clip, 1);
  EXPECT_EQ(sp->running, 1);
  EXPECT_EQ(sp->sequence, 0);
  EXPECT_EQ(sp->loop, 1);
  // Copied now, because the instance that holds the set number is gone after TASK_Delete.
  const int32_t set = sp->set;
  EXPECT_NE(SPR_Set_Get(set), nullptr);

  TASK_Delete(task);
  EXPECT_EQ(MouseCursorTaskNo, -1);
  EXPECT_EQ(SPR_Set_Get(set), nullptr);
  EXPECT_EQ(SPR_Count(), 0);
}

TEST_F(CursorTest, FollowsTheMouseAndReportsMovement) {
  TaskRecord* task = Make();
  MoveTo(task, 100, 50);
  EXPECT_EQ(Sprite(task)->x, 100);
  EXPECT_EQ(Sprite(task)->y, 50);
  EXPECT_EQ(MouseMoved, 1);
  // The same position again: MouseMoved falls back to 0, so it tells of the latest run and does
  // not add up.
  MoveTo(task, 100, 50);
  EXPECT_EQ(MouseMoved, 0);
  // The last column and row still count as on the screen; 640 is the first x outside.
  MoveTo(task, 639, 479);
  EXPECT_EQ(MouseMoved, 1);
  EXPECT_EQ(Sprite(task)->x, 639);
  EXPECT_EQ(Sprite(task)->visible, 1);
  // Off the screen it moves no more and is hidden; the movement still counts.
  MoveTo(task, 640, 479);
  EXPECT_EQ(MouseMoved, 1);
  EXPECT_EQ(Sprite(task)->x, 639);
  EXPECT_EQ(Sprite(task)->visible, 0);
}

TEST_F(CursorTest, ComesBackOnTheScreenUnlessHiddenOnPurpose) {
  struct Case {
    const char* name;
    void (*hide)();  // before leaving the screen, or null
    int32_t visible_back;
  };
  const Case cases[] = {
      {"plain", nullptr, 1},
      {"hidden by animation -1", [] { SetMouseCursorAnim(-1); }, 0},
      {"hidden by ShowMouseCursor (0)", [] { ShowMouseCursor(0); }, 0},
      {"animation 5 is ignored", [] { SetMouseCursorAnim(5); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh task for each case, so that a cursor hidden on purpose does not carry over into the
    // next one.
    TaskRecord* task = Make();
    MoveTo(task, 10, 10);
    if (c.hide) c.hide();
    // Leaves by the left, the bottom and the top in turn; 480 is the first row below the screen.
    for (auto [x, y] : {std::pair{-1, 10}, std::pair{10, 480}, std::pair{10, -5}}) {
      MoveTo(task, x, y);
      EXPECT_EQ(Sprite(task)->visible, 0);
    }
    MoveTo(task, 20, 30);
    EXPECT_EQ(Sprite(task)->visible, c.visible_back);
    TASK_Delete(task);
  }
}

TEST_F(CursorTest, AnimationsStartTheirSequenceAndIgnoreOtherNumbers) {
  TaskRecord* task = Make();
  SpriteInstance* sp = Sprite(task);
  auto anim = [&] { return static_cast<MouseCursorData*>(task->data)->anim; };
  SetMouseCursorAnim(3);
  EXPECT_EQ(anim(), 3);
  EXPECT_EQ(sp->sequence, 3);
  EXPECT_EQ(sp->frame, 3);
  EXPECT_EQ(sp->step, 0);
  // Moved on by hand: a restart would put the step back to 0, as the first start did.
  sp->step = 1;
  SetMouseCursorAnim(3);  // the same one: nothing restarts
  EXPECT_EQ(sp->step, 1);
  // The numbers in use end at 4 and -1 means hidden, so 5 and -2 are the nearest ones outside.
  for (int32_t ignored : {5, -2, 100}) {
    SetMouseCursorAnim(ignored);
    EXPECT_EQ(anim(), 3) << ignored;
    EXPECT_EQ(sp->sequence, 3) << ignored;
  }
  SetMouseCursorAnim(-1);
  EXPECT_EQ(anim(), -1);
  EXPECT_EQ(sp->visible, 0);
  EXPECT_EQ(sp->ground_clip, 1);  // the wished visibility is kept
  MoveTo(task, 5, 5);
  EXPECT_EQ(sp->visible, 0);
  // A real animation ends the hiding at once, without another run of the task.
  SetMouseCursorAnim(1);
  EXPECT_EQ(sp->visible, 1);
  EXPECT_EQ(sp->frame, 1);
}

TEST_F(CursorTest, TheSystemCursorHidesWhileTheSpriteIsOverTheWindow) {
  EXPECT_TRUE(host::headless::SystemCursorShown());
  TaskRecord* task = Make();
  MoveTo(task, 50, 50);
  EXPECT_FALSE(host::headless::SystemCursorShown());
  MoveTo(task, 60, 50);
  // The second move finds the system cursor already hidden and must not change it again, so the
  // count stays at 1.
  EXPECT_EQ(host::headless::SystemCursorChanges(), 1);
  TASK_Delete(task);
  EXPECT_TRUE(host::headless::SystemCursorShown());
}

TEST_F(CursorTest, AMissingSetLeavesTheTaskWithoutASpriteAndTheSystemCursor) {
  host::DeleteFile("Bmp\\Cursor\\Cursor.spr");
  TaskRecord* task = Make();
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->sprite->instance, -1);
  EXPECT_EQ(SPR_Set_Count(), 0);
  MoveTo(task, 50, 50);
  EXPECT_EQ(MouseMoved, 1);
  EXPECT_TRUE(host::headless::SystemCursorShown());
  // Neither call has an instance to work on. They must return quietly and leave the task fit to be
  // deleted.
  SetMouseCursorAnim(2);
  ShowMouseCursor(0);
  TASK_Delete(task);
  EXPECT_EQ(MouseCursorTaskNo, -1);
}

}  // namespace
