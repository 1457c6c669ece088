// Event ranges: hit priority by group and index, hover states, the hover
// and input callbacks, ranges that follow task sprites, and refused numbers.
#include "stage/evr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/raster/display.h"
#include "stage/stage_fixture.h"

namespace {

using stage_test::PixelAt;

struct Call {
  int32_t kind, button, index;
  bool operator==(const Call&) const = default;
};
// The callbacks get only a range number and a task, so they report through these globals. The
// lists grow until cleared: SetUp empties them for each test, and tests that run in steps clear
// them again before each step.
std::vector<Call> g_inputs;
std::vector<std::string> g_hovers;

// K and B are the event kind and button of the slot the function is registered in. The arguments
// do not carry them, so one instantiation per slot is what lets a test see that the wrong slot was
// called.
template <int32_t K, int32_t B>
int32_t Input(int32_t index, TaskRecord*) {
  g_inputs.push_back(Call{K, B, index});
  return 0;
}

template <int32_t B>
void SetButton(int32_t n) {
  EXPECT_EQ(EVR_Set_Input_Func(n, B, Input<EVENT_PRESSED, B>, Input<EVENT_REPEAT, B>,
                               Input<EVENT_HELD, B>, Input<EVENT_RELEASED, B>),
            1);
}
void SetAllButtons(int32_t n) {
  SetButton<0>(n);
  SetButton<1>(n);
  SetButton<2>(n);
  SetButton<3>(n);
  SetButton<4>(n);
}

// Indexed by the position of a callback in EVR_Set_Hover_Func, so the order must match Hover<0> to
// Hover<3> in SetHovers.
const char* const kHoverNames[4] = {"entered", "staying", "left", "idle"};
template <int32_t S>
int32_t Hover(int32_t index, TaskRecord*) {
  g_hovers.push_back(std::to_string(index) + ":" + kHoverNames[S]);
  return 0;
}
void SetHovers(int32_t n) {
  EXPECT_EQ(EVR_Set_Hover_Func(n, Hover<0>, Hover<1>, Hover<2>, Hover<3>), 1);
}

int32_t HoverOf(int32_t n) {
  return EVR_Get(n)->hover;
}

VirtualPad Pad(uint16_t pressed = 0, uint16_t repeat = 0, uint16_t held = 0,
               uint16_t released = 0) {
  VirtualPad pad{};
  pad.pressed = pressed;
  pad.repeat = repeat;
  pad.held = held;
  pad.released = released;
  return pad;
}

class EvrTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    // An empty table makes the first range number 0 and the next one 1, which the expected call
    // lists rely on.
    EVR_Init();
    g_inputs.clear();
    g_hovers.clear();
  }
  // Task -1 ties the range to no task, so the rectangle is in screen coordinates. A full table
  // gives -999.
  int32_t AddRect(int32_t group, int32_t l, int32_t t, int32_t r, int32_t b) {
    Rect rect{l, t, r, b};
    return EVR_Add(EVR_KIND_RECT, -1, group, &rect);
  }
};

TEST_F(EvrTest, FirstHitWinsByLowestGroupThenLowestIndex) {
  int32_t a = AddRect(1, 0, 0, 100, 100);
  int32_t b = AddRect(0, 50, 50, 150, 150);
  int32_t c = AddRect(0, 60, 60, 160, 160);
  int32_t d = AddRect(7, 0, 0, 639, 479);
  EXPECT_EQ(EVR_Hit_Test(70, 70), b);    // group 0 beats the lower index of group 1
  EXPECT_EQ(EVR_Hit_Test(155, 155), c);  // only c in group 0 holds it
  EXPECT_EQ(EVR_Hit_Test(10, 10), a);
  EXPECT_EQ(EVR_Hit_Test(100, 100), b);  // edges belong to the rectangle
  EXPECT_EQ(EVR_Hit_Test(400, 400), d);
  EXPECT_EQ(EVR_Hit_Test(640, 100), -1);
  // The test at (400, 400) hovered d and the miss after it moved d on to left, so a miss changes
  // states too.
  EXPECT_EQ(HoverOf(d), HOVER_LEFT);
  // A group outside 0-7 is never tested.
  int32_t e = AddRect(8, 600, 0, 639, 10);
  EXPECT_NE(EVR_Hit_Test(620, 5), e);
}

TEST_F(EvrTest, HoverStatesMoveWithThePointerAndDriveTheHoverCallbacks) {
  int32_t a = AddRect(0, 0, 0, 10, 10);
  int32_t b = AddRect(0, 20, 0, 30, 10);
  SetHovers(a);
  SetHovers(b);
  struct Frame {
    int32_t x, y, hit, hover_a, hover_b;
    std::vector<std::string> calls;
  };
  // The rows run in order on the same two ranges, each starting from the states the row before
  // left. Entered and left last for one hit test: a goes through none, entered, staying, left and
  // none as the pointer comes to (5, 5), stays, moves to b and remains there. The last row hits a
  // exactly on its corner.
  const Frame frames[] = {
      {50, 50, -1, HOVER_NONE, HOVER_NONE, {"0:idle", "1:idle"}},
      {5, 5, a, HOVER_ENTERED, HOVER_NONE, {"0:entered", "1:idle"}},
      {6, 5, a, HOVER_STAYING, HOVER_NONE, {"0:staying", "1:idle"}},
      {25, 5, b, HOVER_LEFT, HOVER_ENTERED, {"0:left", "1:entered"}},
      {25, 5, b, HOVER_NONE, HOVER_STAYING, {"0:idle", "1:staying"}},
      {50, 50, -1, HOVER_NONE, HOVER_LEFT, {"0:idle", "1:left"}},
      {50, 50, -1, HOVER_NONE, HOVER_NONE, {"0:idle", "1:idle"}},
      {10, 10, a, HOVER_ENTERED, HOVER_NONE, {"0:entered", "1:idle"}},
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    const Frame& f = frames[i];
    SCOPED_TRACE(i);
    g_hovers.clear();
    EXPECT_EQ(EVR_Hit_Test(f.x, f.y), f.hit);
    EXPECT_EQ(HoverOf(a), f.hover_a);
    EXPECT_EQ(HoverOf(b), f.hover_b);
    EVR_Update();
    EXPECT_EQ(g_hovers, f.calls);
  }
}

TEST_F(EvrTest, ADisabledRangeIsNotHitAndGetsNoCallbacks) {
  int32_t top = AddRect(0, 0, 0, 100, 100);
  int32_t under = AddRect(1, 0, 0, 100, 100);
  SetHovers(top);
  SetAllButtons(top);
  SetAllButtons(under);
  EXPECT_EQ(EVR_Hit_Test(5, 5), top);
  EXPECT_EQ(EVR_Set_Disable(top, 1), top);
  EXPECT_EQ(EVR_Is_Disabled(top), 1);
  EXPECT_EQ(EVR_Hit_Test(5, 5), under);
  // Disabling does not freeze the state: the next hit test still takes top from hovered to left,
  // and the one after that to none.
  EXPECT_EQ(HoverOf(top), HOVER_LEFT);
  EXPECT_EQ(EVR_Hit_Test(5, 5), under);
  EXPECT_EQ(HoverOf(top), HOVER_NONE);
  EVR_Update();
  // Only top has hover callbacks, so an empty list means that a disabled range misses even its
  // idle call.
  EXPECT_TRUE(g_hovers.empty());
  EXPECT_EQ(EVR_Input(Pad(), MOUSE_LEFT | MOUSE_LEFT_PRESSED), under);
  EXPECT_EQ(g_inputs, (std::vector<Call>{{EVENT_PRESSED, EVR_BUTTON_MOUSE_LEFT, under}}));
}

TEST_F(EvrTest, InputDispatchesTheFirstEventOfTheFrameToTheHoveredRange) {
  struct Step {
    uint32_t mouse;
    VirtualPad pad;
    std::vector<Call> calls;
  };
  // A mouse release has no flag of its own in these steps: it shows as a button held in one step
  // and gone in the next. The steps of a case therefore share state and cannot be reordered.
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const int32_t L = EVR_BUTTON_MOUSE_LEFT, R = EVR_BUTTON_MOUSE_RIGHT;
  // One event goes out per frame, and the order of the buttons counts before the kind of event.
  // With left held and right just pressed, the left hold is sent and the right press is not made
  // up for later; then come the left release and the right hold. On the pad, the release of button
  // 1 likewise beats a new press of button 3 in the same frame.
  const Case cases[] = {
      {"left click: pressed, held, released once",
       {{MOUSE_LEFT | MOUSE_LEFT_PRESSED, Pad(), {{EVENT_PRESSED, L, 0}}},
        {MOUSE_LEFT, Pad(), {{EVENT_HELD, L, 0}}},
        {0, Pad(), {{EVENT_RELEASED, L, 0}}},
        {0, Pad(), {}}}},
      {"right click: pressed, held, released once",
       {{MOUSE_RIGHT | MOUSE_RIGHT_PRESSED, Pad(), {{EVENT_PRESSED, R, 0}}},
        {MOUSE_RIGHT, Pad(), {{EVENT_HELD, R, 0}}},
        {0, Pad(), {{EVENT_RELEASED, R, 0}}},
        {0, Pad(), {}}}},
      {"the middle button is no left release",
       {{MOUSE_MIDDLE | MOUSE_MIDDLE_PRESSED, Pad(), {}},
        {MOUSE_MIDDLE, Pad(), {}},
        {0, Pad(), {}}}},
      {"a mouse press wins over a pad press",
       {{MOUSE_LEFT | MOUSE_LEFT_PRESSED,
         Pad(PAD_BUTTON1, 0, PAD_BUTTON1),
         {{EVENT_PRESSED, L, 0}}}}},
      {"the left button goes before the right",
       {{MOUSE_LEFT | MOUSE_RIGHT | MOUSE_RIGHT_PRESSED, Pad(), {{EVENT_HELD, L, 0}}},
        {MOUSE_RIGHT, Pad(), {{EVENT_RELEASED, L, 0}}},
        {MOUSE_RIGHT, Pad(), {{EVENT_HELD, R, 0}}}}},
      {"pad buttons in turn, pressed before repeat, held and released",
       {{0, Pad(PAD_BUTTON2, PAD_BUTTON2, PAD_BUTTON2), {{EVENT_PRESSED, EVR_BUTTON_PAD2, 0}}},
        {0, Pad(0, PAD_BUTTON3, PAD_BUTTON3), {{EVENT_REPEAT, EVR_BUTTON_PAD3, 0}}},
        {0, Pad(0, 0, PAD_BUTTON1 | PAD_BUTTON3), {{EVENT_HELD, EVR_BUTTON_PAD1, 0}}},
        {0, Pad(PAD_BUTTON3, 0, PAD_BUTTON3, PAD_BUTTON1), {{EVENT_RELEASED, EVR_BUTTON_PAD1, 0}}},
        {0, Pad(0, 0, 0, PAD_BUTTON2), {{EVENT_RELEASED, EVR_BUTTON_PAD2, 0}}},
        {0, Pad(0, 0, PAD_BUTTON4), {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the numbering at 0 again, which the expected calls name. The case before may also end
    // with a button held, and that must not turn into a release here.
    EVR_Init();
    int32_t n = AddRect(0, 0, 0, 100, 100);
    SetAllButtons(n);
    ASSERT_EQ(EVR_Hit_Test(50, 50), n);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      g_inputs.clear();
      EXPECT_EQ(EVR_Input(c.steps[i].pad, c.steps[i].mouse), c.steps[i].calls.empty() ? -1 : n);
      EXPECT_EQ(g_inputs, c.steps[i].calls);
    }
  }
}

TEST_F(EvrTest, InputNeedsAHoveredRangeWithACallbackForTheEvent) {
  int32_t a = AddRect(0, 0, 0, 10, 10);
  int32_t b = AddRect(0, 20, 0, 30, 10);
  SetAllButtons(a);
  EXPECT_EQ(EVR_Set_Input_Func(b, EVR_BUTTON_MOUSE_LEFT, nullptr, nullptr,
                               Input<EVENT_HELD, EVR_BUTTON_MOUSE_LEFT>, nullptr),
            1);
  EXPECT_EQ(EVR_Set_Input_Func(b, 5, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(EVR_Set_Input_Func(b, -1, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(EVR_Hit_Test(50, 50), -1);
  EXPECT_EQ(EVR_Input(Pad(), MOUSE_LEFT | MOUSE_LEFT_PRESSED), -1);  // nothing hovered
  EXPECT_EQ(EVR_Hit_Test(25, 5), b);
  EXPECT_EQ(EVR_Input(Pad(), MOUSE_LEFT), b);
  EXPECT_EQ(EVR_Input(Pad(), 0), -1);  // b has no release callback
  EXPECT_EQ(EVR_Input(Pad(), 0), -1);
  EXPECT_EQ(g_inputs, (std::vector<Call>{{EVENT_HELD, EVR_BUTTON_MOUSE_LEFT, b}}));
  // A deleted range keeps nothing of its callbacks.
  EVR_Delete(a);
  // The new range gets the number a had, and with it the same entry. The press at the end would
  // reach an old callback if deleting had left one there.
  EXPECT_EQ(EVR_Add(EVR_KIND_RECT, -1, 0, nullptr), a);
  EVR_Set_Rect(a, 0, 0, 10, 10);
  EXPECT_EQ(EVR_Hit_Test(5, 5), a);
  EXPECT_EQ(EVR_Input(Pad(), MOUSE_LEFT | MOUSE_LEFT_PRESSED), -1);
}

TEST_F(EvrTest, SetRectKeepsTheValuesGivenAsMinus999) {
  int32_t n = AddRect(0, 1, 2, 3, 4);
  // Here -999 stands for a single edge to leave alone: (1, 2, 3, 4) becomes (1, 10, 3, 20).
  EXPECT_EQ(EVR_Set_Rect(n, -999, 10, -999, 20), n);
  Rect r;
  EVR_Get_Rect(n, &r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 20);
}

TEST_F(EvrTest, AFullTableRefusesAnotherRangeAndNumbersOutsideItAreRefused) {
  // Each range gets its own number as its left edge, so the loop further down can tell whether a
  // refused call wrote into one of them.
  for (int32_t i = 0; i < EVR_COUNT; ++i) ASSERT_EQ(AddRect(0, i, 0, i, 0), i);
  host::headless::ClearRecords();
  int32_t n = AddRect(0, 0, 0, 10, 10);
  EXPECT_EQ(n, -999);
  // "イベント範囲情報が最大数を超えました！"
  EXPECT_TRUE(stage_test::TraceContains(
      "\x83\x43\x83x\x83\x93\x83g\x94\xcd\x88\xcd\x8f\xee\x95\xf1\x82\xaa\x8d\xc5\x91\xe5\x90\x94"
      "\x82\xf0\x92\xb4\x82\xa6\x82\xdc\x82\xb5\x82\xbd\x81I"));
  // A caller chaining on the refused number writes nowhere.
  for (int32_t bad : {-999, -1, 64}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(EVR_Set_Rect(bad, 0, 0, 5, 5), -999);
    EXPECT_EQ(EVR_Set_Disable(bad, 1), -999);
    EXPECT_EQ(EVR_Is_Disabled(bad), 1);
    EXPECT_EQ(EVR_Set_Hover_Func(bad, Hover<0>, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(EVR_Set_Input_Func(bad, 0, Input<0, 0>, nullptr, nullptr, nullptr), 0);
    // Filled with 7 to show that a refused number leaves the caller's rectangle as it was.
    Rect r{7, 7, 7, 7};
    EVR_Get_Rect(bad, &r);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(EVR_Get_Screen_Rect(bad, &r), 0);
    EXPECT_EQ(EVR_Get(bad), nullptr);
    EVR_Delete(bad);
  }
  for (int32_t i = 0; i < EVR_COUNT; ++i) {
    Rect r;
    EVR_Get_Rect(i, &r);
    EXPECT_EQ(r.left, i);
    EXPECT_EQ(EVR_Is_Disabled(i), 0);
  }
  // A free entry takes no callbacks.
  EVR_Delete(3);
  EXPECT_EQ(EVR_Set_Hover_Func(3, Hover<0>, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(AddRect(0, 0, 0, 1, 1), 3);
}

TEST_F(EvrTest, RangesFollowTheirTasksSpriteUntilTheTaskGoes) {
  TaskRecord* task = TASK_Create(TASK_CAT_MENU_PARTS, TASK_GROUP_SYSTEM, 0);
  TaskSprite* sprite = TASK_Spr_Create(task);
  sprite->surface_slot = stage_test::MakeFilledSlot(8, 6, 0x1234);
  sprite->instance = SPR_Find_Free();
  ASSERT_EQ(
      SPR_Create_Image(sprite->instance, task->tNo, 10, 100, 50, sprite->surface_slot, nullptr), 1);
  // The offsets are added to the edges of what the sprite covers. For the 8 x 6 image at (100, 50)
  // the rectangle kind gives 100 - 2 to 108 + 2 and 50 - 1 to 56 + 1; the position kind adds them
  // to the point alone, giving (98, 49)-(102, 51).
  Rect offsets{-2, -1, 2, 1};
  int32_t box = EVR_Add(EVR_KIND_SPRITE_RECT, task->tNo, 0, &offsets);
  int32_t point = EVR_Add(EVR_KIND_SPRITE_POS, task->tNo, 1, &offsets);
  Rect r;
  ASSERT_EQ(EVR_Get_Screen_Rect(box, &r), 1);
  EXPECT_EQ(r.left, 98);
  EXPECT_EQ(r.top, 49);
  EXPECT_EQ(r.right, 110);
  EXPECT_EQ(r.bottom, 57);
  ASSERT_EQ(EVR_Get_Screen_Rect(point, &r), 1);
  EXPECT_EQ(r.left, 98);
  EXPECT_EQ(r.top, 49);
  EXPECT_EQ(r.right, 102);
  EXPECT_EQ(r.bottom, 51);

  SPR_Get(sprite->instance)->x = 200;  // the range moves with the sprite
  // The box is now (198, 49)-(210, 57), so its old place at x 105 is a miss.
  EXPECT_EQ(EVR_Hit_Test(209, 56), box);
  EXPECT_EQ(EVR_Hit_Test(105, 52), -1);
  EXPECT_EQ(EVR_Hit_Test(201, 50), box);  // group 0 first
  TASK_Delete(task);
  // The ranges outlive the task: their numbers stay valid, but without the sprite there is no
  // rectangle, so the next hit test misses and moves box to left.
  EXPECT_EQ(EVR_Get_Screen_Rect(box, &r), 0);
  EXPECT_EQ(EVR_Hit_Test(201, 50), -1);
  EXPECT_EQ(HoverOf(box), HOVER_LEFT);
}

TEST_F(EvrTest, AFrameWithoutPartsGivesNoRectangle) {
  SprFile empty;
  // One frame with no parts: there is nothing to take a width and height from.
  empty.frames = {SpriteFrame{}};
  host::CreateDirectory("Bmp");
  ASSERT_TRUE(SprFileWrite("Bmp\\Empty.spr", empty));
  ASSERT_EQ(SPR_Set_Load(0, "Bmp\\Empty.spr", 0), 1);
  TaskRecord* task = TASK_Create(TASK_CAT_MENU_PARTS, TASK_GROUP_SYSTEM, 0);
  TaskSprite* sprite = TASK_Spr_Create(task);
  sprite->instance = SPR_Find_Free();
  ASSERT_EQ(SPR_Create_Frame(sprite->instance, task->tNo, 10, 5, 5, 0, 0), 1);
  int32_t n = EVR_Add(EVR_KIND_SPRITE_RECT, task->tNo, 0, nullptr);
  Rect r;
  EXPECT_EQ(EVR_Get_Screen_Rect(n, &r), 0);
  EXPECT_EQ(EVR_Hit_Test(5, 5), -1);
  // A position range needs no parts.
  int32_t p = EVR_Add(EVR_KIND_SPRITE_POS, task->tNo, 0, nullptr);
  // Without offsets the range is the single point (5, 5), which is hit because edges count.
  EXPECT_EQ(EVR_Hit_Test(5, 5), p);
}

TEST_F(EvrTest, DebugOutlinesShowEachRangeInItsHoverColour) {
  int32_t fullscreen = 0;
  ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
  DisplaySurface* s = CreateSurface(64, 64, SURFACE_CAPS_SYSTEM);
  int32_t idle = AddRect(0, 2, 2, 10, 10);
  int32_t hovered = AddRect(0, 20, 20, 30, 30);
  int32_t off = AddRect(0, 40, 40, 50, 50);
  EVR_Set_Disable(off, 1);
  // Two tests at the same point: the first gives entered and the second staying, the state that is
  // drawn in red.
  EVR_Hit_Test(25, 25);
  EVR_Hit_Test(25, 25);
  ASSERT_EQ(HoverOf(hovered), HOVER_STAYING);
  (void)idle;
  EVR_Debug_Draw(s);
  EXPECT_EQ(PixelAt(s, 2, 2), 0);  // switch 11 off
  stage_test::SetDebugSwitch(DBG_SW_EVENT_RANGES, 1);
  EVR_Debug_Draw(s);
  EXPECT_EQ(PixelAt(s, 2, 2), 0x07E0);    // green
  EXPECT_EQ(PixelAt(s, 20, 25), 0xF800);  // red
  EXPECT_EQ(PixelAt(s, 5, 5), 0);
  EXPECT_EQ(PixelAt(s, 40, 40), 0);  // disabled: not drawn
  ReleaseSurface(s);
  ReleaseDisplay();
}

}  // namespace
