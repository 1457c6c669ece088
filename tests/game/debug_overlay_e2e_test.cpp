// The debug overlay in the running game: debug mode typed into the window,
// the hot keys read from the keyboard, and the windows and link lines in the
// presented frame, through the game's own frame tasks and render root.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "debug/dbg.h"
#include "game/game.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/headless/display_control.h"
#include "host/headless/headless.h"
#include "host/headless/input_control.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/draw.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/stage_fixture.h"
#include "stage/task.h"

namespace {

// The font sheet: the cell of character c filled with the colour c.
void WriteFontSheet() {
  const int32_t chars = 'z' - '!' + 1;
  GrpImage image;
  image.bpp = 16;
  image.width = chars * 8;
  image.height = 8;
  image.data.resize(static_cast<size_t>(image.width) * 8 * 2);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const uint16_t c = static_cast<uint16_t>('!' + x / 8);
      const size_t i = (static_cast<size_t>(y) * image.width + x) * 2;
      image.data[i] = static_cast<uint8_t>(c & 0xFF);
      image.data[i + 1] = static_cast<uint8_t>(c >> 8);
    }
  }
  host::CreateDirectory("Bmp");
  ASSERT_EQ(WriteGrp("Bmp\\DebugEft.grp", &image, false), 1);
}

class DebugOverlayGame : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    InstallGameHooks();
    int32_t fullscreen = 0;
    ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
    ASSERT_EQ(InitInput(), 1);
    WriteFontSheet();
    std::memset(DebugSwitches, 0, sizeof DebugSwitches);
    DebugKeyTimer = IntervalTimer{};
    DebugModeFlag = 0;
    DBG_Init();
    ASSERT_GE(DebugFontSlot, 0);
    ASSERT_NE(DRAW_Create_Root(), nullptr);
  }
  void TearDown() override {
    DBG_Release();
    DebugModeFlag = 0;
    host::headless::ReleaseAllKeys();
    ReleaseInput();
    ReleaseDisplay();
    StageTest::TearDown();
  }
  // One frame 40 ms after the last with these keys held.
  static void Frame(std::initializer_list<int32_t> keys = {}) {
    host::headless::ReleaseAllKeys();
    for (int32_t k : keys) host::headless::SetKeyDown(k, true);
    host::headless::AdvanceClock(40);
    ReadKeyboard();
    RunFrameTasks();
  }
  static uint16_t Shown(int32_t x, int32_t y) {
    const host::headless::PresentedFrame& f = host::headless::LastPresentedFrame();
    return f.pixels.empty() ? 0xDEAD : f.pixels[static_cast<size_t>(y) * f.width + x];
  }
  // The character drawn at the cell starting at (x, y), or ' '.
  static char ShownChar(int32_t x, int32_t y) {
    const uint16_t v = Shown(x + 3, y + 3);
    return v >= '!' && v <= 'z' ? static_cast<char>(v) : ' ';
  }
};

TEST_F(DebugOverlayGame, TheInfoWindowShowsOnlyOnceDebugModeIsTyped) {
  // The info window's first name, "       FPS", puts 'F' in its eighth cell.
  const int32_t fx = 8 + 7 * DBG_FONT_ADVANCE, fy = 8;
  for (int32_t i = 0; i < 20; ++i) Frame({DIK_1});
  EXPECT_EQ(ShownChar(fx, fy), ' ');
  EXPECT_EQ(DebugWindowTasks[0], nullptr);

  host::headless::PushText("velquorbint");
  PumpMessages();
  ASSERT_EQ(DebugModeFlag, 1);
  Frame();  // the windows are made, hidden
  EXPECT_EQ(ShownChar(fx, fy), ' ');
  Frame({DIK_1});
  Frame();
  EXPECT_EQ(DBG_Switch_Get(0), 1);
  EXPECT_EQ(ShownChar(fx, fy), 'F');
  EXPECT_EQ(ShownChar(fx + DBG_FONT_ADVANCE, fy), 'P');
  EXPECT_EQ(ShownChar(fx + 2 * DBG_FONT_ADVANCE, fy), 'S');
  // Pressed again after the 300 ms wait, the window goes.
  for (int32_t i = 0; i < 8; ++i) Frame();
  Frame({DIK_1});
  Frame();
  EXPECT_EQ(DBG_Switch_Get(0), 0);
  EXPECT_EQ(ShownChar(fx, fy), ' ');
}

TEST_F(DebugOverlayGame, LinkLinesAreDrawnOnTheFrameWhileTheirSwitchIsOn) {
  TaskRecord* leader = TASK_Create(TASK_CAT_EFFECT, TASK_GROUP_SYSTEM, 0);
  TaskRecord* follower = TASK_Create(TASK_CAT_EFFECT, TASK_GROUP_SYSTEM, 0);
  const int32_t picture = stage_test::MakeFilledSlot(2, 2, 0);
  for (TaskRecord* t : {leader, follower}) {
    TASK_Spr_Create(t)->instance = SPR_Find_Free();
    SPR_Create_Image(t->sprite->instance, t->tNo, 1, 0, 0, picture, nullptr);
    SPR_Get(t->sprite->instance)->visible = 0;
  }
  SPR_Get(leader->sprite->instance)->x = 100;
  SPR_Get(leader->sprite->instance)->y = 300;
  SPR_Get(follower->sprite->instance)->x = 200;
  SPR_Get(follower->sprite->instance)->y = 300;
  follower->links[0] = leader;
  TASK_Exec_Create(follower, 1);
  follower->rows[1]->steps[0].kind = TASK_TIMED_FOLLOW;
  follower->rows[1]->steps[0].p[0] = 0;
  // A step that stays on itself keeps the row on its follow step.
  follower->rows[1]->steps[0].per_frame = TASK_Func_Nop;
  const uint16_t red = PackScreenColor(255, 0, 0);

  DebugModeFlag = 1;
  Frame();  // the key wait starts
  Frame({DIK_O});
  Frame();
  EXPECT_EQ(DBG_Switch_Get(DBG_SW_TASK_LINKS), 1);
  EXPECT_EQ(Shown(150, 300), red);
  EXPECT_NE(Shown(150, 301), red);
  for (int32_t i = 0; i < 8; ++i) Frame();
  Frame({DIK_O});
  Frame();
  EXPECT_EQ(DBG_Switch_Get(DBG_SW_TASK_LINKS), 0);
  EXPECT_NE(Shown(150, 300), red);
}

}  // namespace
