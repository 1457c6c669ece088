// The overlay's drawing: the debug font, the four windows and the task link
// lines, read back from the surfaces they draw into.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle/battle_script_fixture.h"
#include "battle/cpu_ai.h"
#include "battle/meka.h"
#include "battle/replay.h"
#include "debug/dbg.h"
#include "host/headless/headless.h"
#include "platform/raster/display.h"
#include "platform/raster/draw_prim.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/camera.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"

namespace {

// A font sheet whose cell for character c is filled with the colour c, so
// that text drawn with it can be read back pixel by pixel.
constexpr int32_t kSheetChars = 'z' - '!' + 1;

int32_t MakeSheet() {
  const int32_t slot = SPR_Surf_Create(kSheetChars * DBG_FONT_CELL, DBG_FONT_CELL, 0);
  DisplaySurface* s = SPR_Surf_Get(slot);
  for (int32_t c = '!'; c <= 'z'; ++c) {
    const Rect cell{(c - '!') * 8, 0, (c - '!') * 8 + 8, 8};
    FillSurfaceRect(s, &cell, static_cast<uint16_t>(c));
  }
  return slot;
}

uint16_t Pixel(int32_t slot, int32_t x, int32_t y) {
  SurfaceDesc d;
  DisplaySurface* s = SPR_Surf_Get(slot);
  if (!s || LockSurface(s, &d) != SURFACE_OK) return 0xDEAD;
  uint16_t v = 0xDEAD;
  if (x >= 0 && y >= 0 && x < d.width && y < d.height) {
    v = d.pixels[y * (d.pitch / 2) + x];
  }
  UnlockSurface(s);
  return v;
}

// The n characters printed from (x, y): each read in its cell's middle
// column, which the next character does not cover; a blank reads ' '.
std::string ReadText(int32_t slot, int32_t x, int32_t y, int32_t n) {
  std::string text;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t v = Pixel(slot, x + DBG_FONT_ADVANCE * i + 3, y + 3);
    text += v == 0 ? ' ' : static_cast<char>(v);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class DbgOverlayTest : public battle_test::BattleScriptTest {
 protected:
  void SetUp() override {
    BattleScriptTest::SetUp();
    std::memset(DebugSwitches, 0, sizeof DebugSwitches);
    DebugKeyTimer = IntervalTimer{};
    DebugFontSlot = MakeSheet();
    // The battle fixture turns debug mode on for its notices; here it is off
    // until a test switches it on.
    DebugModeFlag = 0;
  }
  void TearDown() override {
    DBG_Release();
    DebugModeFlag = 0;
    Replay_Set_Mode(REPLAY_OFF);
    BattleScriptTest::TearDown();
  }
  // Debug mode comes on after start-up; the first frame of the keys then
  // makes the windows.
  void SwitchDebugModeOn() {
    DebugModeFlag = 1;
    DBG_Keys_Poll([](int32_t) { return 0; });
  }
  static int32_t Slot(int32_t window) { return DebugWindowTasks[window]->sprite->surface_slot; }
  static const DebugWindow& Window(int32_t window) {
    return *static_cast<const DebugWindow*>(DebugWindowTasks[window]->data);
  }
  static void Step(int32_t window) {
    TaskRecord* t = DebugWindowTasks[window];
    TaskExec* row = t->rows[0];
    row->steps[row->current].per_frame(t, 0);
  }
};

TEST_F(DbgOverlayTest, PrintSpacesCharactersSevenPixelsApartAndSkipsThoseWithoutACell) {
  const int32_t target = SPR_Surf_Create(100, 10, 0);
  DBG_Print(target, 2, 1, "A B");
  EXPECT_EQ(Pixel(target, 2, 1), 'A');
  EXPECT_EQ(Pixel(target, 2 + 7, 1), 'A');  // the cell's last column stays A
  EXPECT_EQ(Pixel(target, 2 + 8, 1), 0);    // the blank draws nothing
  EXPECT_EQ(Pixel(target, 2 + 13, 1), 0);
  EXPECT_EQ(Pixel(target, 2 + 14, 1), 'B');
  // Bytes of a Shift-JIS character have no cell on the sheet: nothing is
  // drawn for them, nothing is read beyond the sheet, and they advance.
  const int32_t second = SPR_Surf_Create(100, 10, 0);
  DBG_Print(second, 0, 0, "%s%d", "\x83\x9f", 7);
  EXPECT_EQ(ReadText(second, 0, 0, 3), "  7");
  // Long texts are cut at 255 characters rather than overrun.
  DBG_Print(target, 0, 0, "%s", std::string(600, 'x').c_str());
  // Without the sheet nothing is drawn.
  const int32_t blank = SPR_Surf_Create(20, 10, 0);
  SPR_Surf_Release(&DebugFontSlot);
  DebugFontSlot = -1;
  DBG_Print(blank, 0, 0, "A");
  EXPECT_EQ(Pixel(blank, 3, 3), 0);
}

TEST_F(DbgOverlayTest, WindowsAreMadeHiddenWhenDebugModeIsFoundOnAndFollowTheirSwitches) {
  DBG_Keys_Poll([](int32_t) { return 0; });
  for (TaskRecord* t : DebugWindowTasks) EXPECT_EQ(t, nullptr) << "made outside debug mode";
  SwitchDebugModeOn();
  const struct {
    int32_t x, y, width, height, name_width, side;
  } expected[] = {
      {8, 8, 166, 88, 86, -999},
      {480, 8, 168, 261, 112, -999},
      {8, 300, 705, 108, 65, 0},
      {8, 200, 705, 108, 65, 1},
  };
  for (int32_t i = 0; i < DBG_WINDOW_COUNT; ++i) {
    ASSERT_NE(DebugWindowTasks[i], nullptr) << i;
    EXPECT_EQ(DebugWindowTasks[i]->category, TASK_CAT_DEBUG_MAIN);
    const DebugWindow& w = Window(i);
    EXPECT_EQ(w.width, expected[i].width) << i;
    EXPECT_EQ(w.height, expected[i].height) << i;
    EXPECT_EQ(w.name_width, expected[i].name_width) << i;
    EXPECT_EQ(w.side, expected[i].side) << i;
    const SpriteInstance* sp = SPR_Get(DebugWindowTasks[i]->sprite->instance);
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->x, expected[i].x);
    EXPECT_EQ(sp->y, expected[i].y);
    EXPECT_EQ(sp->visible, 0) << i;
  }
  // The names are written right-aligned at x 0.
  EXPECT_EQ(ReadText(Slot(0), 0, 0, 10), "       FPS");
  EXPECT_EQ(ReadText(Slot(1), 0, 9 * 28, 13), "          ALL");
  EXPECT_EQ(ReadText(Slot(2), 0, 9 * 11, 7), "DEADCNT");
  // A second frame makes no second set.
  TaskRecord* first = DebugWindowTasks[0];
  DBG_Keys_Poll([](int32_t) { return 0; });
  EXPECT_EQ(DebugWindowTasks[0], first);
  EXPECT_EQ(TaskCounts[TASK_CAT_DEBUG_MAIN], 4);

  DBG_Switch_Set(0, 1);
  EXPECT_EQ(SPR_Get(DebugWindowTasks[0]->sprite->instance)->visible, 1);
  DBG_Switch_Set(0, 2);
  EXPECT_EQ(SPR_Get(DebugWindowTasks[0]->sprite->instance)->visible, 0);
  DBG_Switch_Set(3, 1);
  EXPECT_EQ(SPR_Get(DebugWindowTasks[3]->sprite->instance)->visible, 1);

  DBG_Release();
  EXPECT_EQ(TaskCounts[TASK_CAT_DEBUG_MAIN], 0);
  for (TaskRecord* t : DebugWindowTasks) EXPECT_EQ(t, nullptr);
}

TEST_F(DbgOverlayTest, InfoWindowFallsBackWithoutCameraOrMecha) {
  SwitchDebugModeOn();
  const int32_t x = Window(0).name_width;
  Step(0);  // switch off: nothing drawn
  EXPECT_EQ(ReadText(Slot(0), x, 8 * 10, 5), "");
  DBG_Switch_Set(0, 1);
  MouseX = 12;
  MouseY = 345;
  Step(0);
  EXPECT_EQ(ReadText(Slot(0), x, 8 * 2, 9), "  12: 345");
  for (int32_t row : {7, 8, 9}) EXPECT_EQ(ReadText(Slot(0), x, 8 * row, 9), "----:----") << row;
  EXPECT_EQ(ReadText(Slot(0), x, 8 * 10, 10), "LV.--");

  TaskRecord* mecha = Place(0, 0);
  ASSERT_NE(mecha, nullptr);
  MekaActor* a = MEKA_Actor(mecha);
  const struct {
    int8_t choice;
    const char* text;
  } levels[] = {{-1, "LV.DEFAULT"}, {0, "LV.1"}, {2, "LV.3"}};
  for (const auto& l : levels) {
    a->level_choice = l.choice;
    Step(0);
    EXPECT_EQ(ReadText(Slot(0), x, 8 * 10, 10), l.text) << int32_t{l.choice};
  }
}

TEST_F(DbgOverlayTest, TaskWindowBlanksEmptyCategoriesAndTotalsEveryCategory) {
  SwitchDebugModeOn();
  DBG_Switch_Set(1, 1);
  TASK_Create(TASK_CAT_TAMA, 1, 0);
  TASK_Create(TASK_CAT_TAMA, 1, 0);
  Step(1);
  const int32_t x = Window(1).name_width;
  int32_t total = 0;
  for (int32_t c = 0; c < TASK_CATEGORY_COUNT; ++c) total += TaskCounts[c];
  EXPECT_EQ(ReadText(Slot(1), x, 9 * TASK_CAT_TAMA, 4), "   2");
  EXPECT_EQ(ReadText(Slot(1), x, 9 * TASK_CAT_DEBUG_MAIN, 4), "   4");
  EXPECT_EQ(ReadText(Slot(1), x, 9 * TASK_CAT_HELP, 4), "");
  EXPECT_EQ(std::stoi(ReadText(Slot(1), x, 9 * TASK_CATEGORY_COUNT, 4)), total);
}

TEST_F(DbgOverlayTest, MechaTableShowsOneColumnPerMechaOfItsSideAndClipsTheSeventh) {
  SwitchDebugModeOn();
  DBG_Switch_Set(2, 1);
  for (int32_t id = 0; id < 7; ++id) ASSERT_NE(Place(0, id * 2, 0, 1, 100 + id, 50), nullptr);
  ASSERT_NE(Place(1, 1, 4), nullptr);  // the other side's
  Step(2);
  const DebugWindow& w = Window(2);
  // Six columns fit the 640-pixel value area; the seventh starts beyond the
  // surface.
  for (int32_t c = 0; c < 6; ++c) {
    const int32_t x = w.name_width + 108 * c;
    EXPECT_EQ(std::stoi(ReadText(Slot(2), x, 0, 3)), c * 2) << "column " << c;
    EXPECT_EQ(ReadText(Slot(2), x, 9 * 3, 4), " " + std::to_string(100 + c)) << "column " << c;
  }
  EXPECT_GE(w.name_width + 108 * 6, w.width);
  EXPECT_EQ(ReadText(Slot(2), w.name_width, 9 * 1, 10), "( 1)MEKA01");
  EXPECT_EQ(ReadText(Slot(2), w.name_width, 9 * 9, 3), "---");  // no AI state
  EXPECT_EQ(Pixel(Slot(2), w.name_width + 107, 50), PackScreenColor(32, 32, 32));
  // Side 1's table holds the one mecha of that side.
  DBG_Switch_Set(3, 1);
  Step(3);
  EXPECT_EQ(std::stoi(ReadText(Slot(3), Window(3).name_width, 0, 3)), 1);
  EXPECT_EQ(ReadText(Slot(3), Window(3).name_width + 108, 0, 3), "");
}

TEST_F(DbgOverlayTest, LinkLinesJoinAFollowingTaskToTheTaskItFollows) {
  TaskRecord* leader = TASK_Create(TASK_CAT_EFFECT, 1, 0);
  TaskRecord* follower = TASK_Create(TASK_CAT_EFFECT, 1, 0);
  const int32_t picture = SPR_Surf_Create(4, 4, 0);
  for (TaskRecord* t : {leader, follower}) {
    TASK_Spr_Create(t);
    t->sprite->instance = SPR_Find_Free();
    SPR_Create_Image(t->sprite->instance, t->tNo, 1, 0, 0, picture, nullptr);
  }
  SPR_Get(leader->sprite->instance)->x = 10;
  SPR_Get(leader->sprite->instance)->y = 20;
  SPR_Get(follower->sprite->instance)->x = 30;
  SPR_Get(follower->sprite->instance)->y = 20;
  follower->links[0] = leader;
  TASK_Exec_Create(follower, 2);
  follower->rows[2]->steps[0].kind = TASK_TIMED_FOLLOW;
  follower->rows[2]->steps[0].p[0] = 0;

  DisplaySurface* frame = CreateSurface(64, 64, SURFACE_CAPS_SYSTEM);
  const uint16_t red = PackScreenColor(255, 0, 0);
  auto at = [&](int32_t x, int32_t y) {
    SurfaceDesc d;
    LockSurface(frame, &d);
    const uint16_t v = d.pixels[y * (d.pitch / 2) + x];
    UnlockSurface(frame);
    return v;
  };
  DBG_Draw_Links(frame);
  EXPECT_EQ(at(20, 20), 0) << "drawn with the switch off";
  DBG_Switch_Set(DBG_SW_TASK_LINKS, 1);
  DBG_Draw_Links(frame);
  for (int32_t x : {10, 20, 30}) EXPECT_EQ(at(x, 20), red) << x;
  EXPECT_EQ(at(31, 20), 0);
  // A row that is not running, or a link to a task without a sprite, draws
  // nothing.
  FillSurfaceRect(frame, nullptr, 0);
  follower->rows[2]->state = TASK_ROW_BLOCKED;
  DBG_Draw_Links(frame);
  EXPECT_EQ(at(20, 20), 0);
  follower->rows[2]->state = TASK_ROW_RUN;
  follower->links[0] = TASK_Create(TASK_CAT_EFFECT, 1, 0);
  DBG_Draw_Links(frame);
  EXPECT_EQ(at(20, 20), 0);
  ReleaseSurface(frame);
}

TEST_F(DbgOverlayTest, KeysRestWhileAFightIsRecordedOrReplayedAndDriveTheAi) {
  DebugModeFlag = 1;
  host::headless::SetClock(0);
  DBG_Keys_Poll([](int32_t) { return 0; });
  const uint8_t thinking = CpuDebug.thinking;
  for (int32_t mode : {REPLAY_RECORDING, REPLAY_PLAYING}) {
    Replay_Set_Mode(mode);
    host::headless::SetClock(1000u * static_cast<uint32_t>(mode));
    EXPECT_EQ(DBG_Keys_Poll([](int32_t dik) { return dik == DIK_1 || dik == DIK_F8 ? 1 : 0; }), 0);
    EXPECT_EQ(DBG_Switch_Get(0), 0) << mode;
    EXPECT_EQ(CpuDebug.thinking, thinking) << mode;
  }
  Replay_Set_Mode(REPLAY_OFF);
  host::headless::SetClock(5000);
  EXPECT_EQ(DBG_Keys_Poll([](int32_t dik) { return dik == DIK_F8 ? 1 : 0; }), 1);
  EXPECT_NE(CpuDebug.thinking, thinking);
  // Yen steps the first mecha's level choice: 0, 1, 2, automatic.
  TaskRecord* mecha = Place(0, 0);
  ASSERT_NE(mecha, nullptr);
  MEKA_Actor(mecha)->level_choice = 2;
  host::headless::SetClock(6000);
  EXPECT_EQ(DBG_Keys_Poll([](int32_t dik) { return dik == DIK_YEN ? 1 : 0; }), 1);
  EXPECT_EQ(MEKA_Actor(mecha)->level_choice, -1);
  CPU_Debug_Set(1, 1);
}

}  // namespace
