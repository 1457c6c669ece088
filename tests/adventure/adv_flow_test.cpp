// The adventure flow machine through the real scheduler, frame by frame: a
// press or button 1 ends a message once its text is shown, skipping ends
// each message without using the press, a load rebuilds the saved windows
// and restarts the saved label at once or after its window has opened, the
// practice stage ignores Escape while a fade runs, and the states' steps as
// a table.
#include "adventure/base/flow_state.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/run/save_game.h"
#include "adventure/scene/scene_layers.h"
#include "adventure/scene/transition_starters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adventure/adv_test_folder.h"
#include "adventure/fake_screens.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_kernel.h"
#include "adventure/run/adv_startup.h"
#include "adventure/scene/dimmer_effect.h"
#include "adventure/scene/transition.h"
#include "adventure/scene/transition_test_seams.h"
#include "adventure/script/script_assembler.h"
#include "adventure/script/script_commands.h"
#include "adventure/script/script_executor.h"
#include "adventure/script_fixture.h"
#include "adventure/text/message_window.h"
#include "adventure/text/text_layout.h"
#include "host/files.h"
#include "host/text.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/sprite.h"

namespace {

using tvo_test::Cmd;
using tvo_test::FakeScreen;

std::string SetVar(int32_t n, int32_t value) {
  return Cmd(97, {std::to_string(n), std::to_string(value)});
}
std::string OpenWindow(int32_t id) {
  return Cmd(77, {std::to_string(id), "0", "10", "300", "630", "460"});
}
std::string Text(int32_t id, const std::string& text, int32_t command = 83) {
  return Cmd(command, {std::to_string(id), "1", "\"" + text + "\""});
}

constexpr const char* kLongText = "The evening light fell across the room";

// The title's labels mark which one ran in variable 150.
std::string TitleScript() {
  std::string s;
  for (int32_t label : {1, 2, 3, 9})
    s += ".label " + std::to_string(label) + "\n" + SetVar(150, label) + "  end\n";
  return ".label 0\n  end\n" + s;
}

struct HookLog {
  std::vector<int32_t> active, shown;
};
HookLog gHooks;
int32_t RecordActive(int32_t flag) {
  gHooks.active.push_back(flag);
  return 1;
}
void RecordShown(int32_t flag) {
  gHooks.shown.push_back(flag);
}
int32_t NoMap() {
  return 0;
}

class FlowTest : public tvo_test::ScriptTest {
 public:
  using ScriptTest::Fake;
  using ScriptTest::Frame;

 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    int32_t fullscreen = 0;
    ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
    AdvKernelCreate();
    gGameContext->Reset();
    gHooks = {};
    gTransitionTestSeams = {RecordActive, RecordShown, NoMap};
    AddScript("Title.bin", TitleScript());
  }
  void TearDown() override {
    ResetTransitionTestSeams();
    KeyboardState[DIK_ESCAPE] = 0;
    AdvKernelDestroy();
    for (int32_t i = 0; i < SURFACE_SLOT_COUNT; ++i) {
      while (SurfaceTable[i].refs > 0) {
        int32_t slot = i;
        SPR_Surf_Release(&slot);
      }
    }
    ReleaseDisplay();
    ScriptTest::TearDown();
  }

  // The script started and run until it waits on its first message.
  void StartMessages(const std::string& body) {
    AddScript("Story.bin", ".label 0\n" + body);
    Start("Story.bin");
    Frame();
    FramesWhile(WAIT_WINDOW_OPEN);
    ASSERT_EQ(WaitKind, WAIT_MESSAGE);
  }
  // Two messages in window 0, each followed by a mark.
  void StartTwoMessages() {
    StartMessages(OpenWindow(0) + Text(0, kLongText) + SetVar(100, 1) + Text(0, "Second line") +
                  SetVar(101, 1));
  }
  // A registered game menu in the menu slot; reset scenes take it away.
  static adv_test::FakeGameMenu* Menu(int32_t state, int32_t kind = 0) {
    adv_test::InstallFakeScreens();
    auto* menu = new adv_test::FakeGameMenu();
    AddScreenObject(menu, nullptr);
    FlushScreenObjects();
    menu->state = state;
    menu->kind = kind;
    gCurrentScreens.game_menu = menu;
    return menu;
  }
  TextLayout* Shown() const { return gWindowTexts[0]; }
  bool Typing() const { return Shown() && !Shown()->IsTypingDone(); }

  // Frames until no transition is current (at most `limit`).
  int32_t FramesWhileEffect(int32_t limit = 200) {
    int32_t n = 0;
    while (gCurrentScreens.effect && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
  // Frames until the flow machine is back in its message state.
  int32_t FramesUntilMessageState(int32_t limit = 200) {
    int32_t n = 0;
    while (gFlowState != FLOW_MESSAGE && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
  // As the load menu does: the slot chosen, a fade out, the restart state.
  void ChooseLoad(int32_t slot) {
    gChosenSlot = slot;
    FadeOut(20);
    WaitKind = WAIT_MESSAGE;
    gFlowState = FLOW_RESTART;
  }
};

struct PressCase {
  const char* name;
  uint32_t mouse;
  uint32_t pad;
  int32_t menu_state;  // -1: no game menu
  bool advances;
};

TEST_F(FlowTest, APressShowsTheTypingTextAndASecondEndsTheMessageInThatFrame) {
  const PressCase cases[] = {
      {"left press, no game menu", MOUSE_LEFT_PRESSED, 0, -1, true},
      {"left press, game menu idle", MOUSE_LEFT_PRESSED, 0, 0, true},
      {"left press, game menu busy", MOUSE_LEFT_PRESSED, 0, 1, false},
      {"button 1, game menu busy", 0, PAD_BUTTON1, 1, true},
      {"button 1", 0, PAD_BUTTON1, -1, true},
      {"right press", MOUSE_RIGHT_PRESSED, 0, -1, false},
      {"middle press", MOUSE_MIDDLE_PRESSED, 0, -1, false},
      {"button 2", 0, PAD_BUTTON2, -1, false},
      {"left held, not pressed", MOUSE_LEFT, 0, -1, false},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScene();
    StartTwoMessages();
    if (c.menu_state >= 0) Menu(c.menu_state);
    ASSERT_TRUE(Typing());
    // While the text types, a press only shows the rest of it.
    Frame(c.mouse, c.pad);
    EXPECT_EQ(Typing(), !c.advances);
    EXPECT_EQ(gClickConsumed, c.advances ? 1 : 0);
    EXPECT_EQ(WaitKind, WAIT_MESSAGE);
    EXPECT_EQ(Var(100), 0);
    if (!c.advances) continue;
    Frames(3);
    EXPECT_EQ(Var(100), 0) << "a shown message waits for the press";
    // The next press ends it and the script runs on in the same frame.
    Frame(c.mouse, c.pad);
    EXPECT_EQ(Var(100), 1);
    EXPECT_EQ(gClickConsumed, 1);
    EXPECT_EQ(WaitKind, WAIT_MESSAGE);
    EXPECT_EQ(Shown()->plain, "Second line");
    gGameContext->variables[100] = 0;
  }
}

TEST_F(FlowTest, AMessageTypedToItsEndStillWaitsForThePress) {
  StartTwoMessages();
  Frames(200);
  EXPECT_FALSE(Typing());
  EXPECT_EQ(Var(100), 0);
  EXPECT_EQ(WaitKind, WAIT_MESSAGE);
  Frame(MOUSE_LEFT_PRESSED);
  EXPECT_EQ(Var(100), 1);
}

TEST_F(FlowTest, SkippingEndsEachMessageAsItCompletesWithoutUsingThePress) {
  gSystemData.skip_read_only = 0;
  StartTwoMessages();
  // A message already shown whole ends in the first frame of skipping.
  Frame(MOUSE_LEFT_PRESSED);
  ASSERT_FALSE(Typing());
  gSkipToggle = 1;
  Frame();
  EXPECT_EQ(gSkipActive, 1);
  EXPECT_EQ(Var(100), 1);
  EXPECT_EQ(gClickConsumed, 0);
  // The next one, still typing, is shown whole in the next frame and ended
  // in the frame after: the frame in which it stands complete.
  ASSERT_TRUE(Typing());
  Frame();
  EXPECT_FALSE(Typing());
  EXPECT_EQ(Var(101), 0);
  EXPECT_EQ(gClickConsumed, 0);
  Frame();
  EXPECT_EQ(Var(101), 1);
  EXPECT_EQ(gClickConsumed, 0);
  EXPECT_EQ(WaitKind, WAIT_IDLE);
}

TEST_F(FlowTest, APressWithoutTheWaitedWindowLeavesTheWaitAndThePress) {
  StartTwoMessages();
  for (int32_t id : {3, -1, 16}) {
    gWaitWindow = id;
    Frame(MOUSE_LEFT_PRESSED);
    EXPECT_EQ(WaitKind, WAIT_MESSAGE) << id;
    EXPECT_EQ(gClickConsumed, 0) << id;
    EXPECT_TRUE(Typing()) << id;
  }
}

// A story saved while its first message waits: window 0 is the waited one
// (its text comes back with the command), window 1 keeps its own text.
class FlowLoadTest : public FlowTest {
 protected:
  void SaveStory(bool with_windows) {
    const std::string body = with_windows ? OpenWindow(1) + Text(1, "Beside", 84) + OpenWindow(0) +
                                                Text(0, "Saved here") + SetVar(12, 3)
                                          : SetVar(10, 1) + Cmd(96, {}) + SetVar(12, 3);
    AddScript("Story.bin", ".label 0\n  end\n.label 1\n" + body + "  end\n");
    Start("Story.bin", 1);
    Frame();
    FramesWhile(WAIT_WINDOW_OPEN);
    ASSERT_EQ(WaitKind, WAIT_MESSAGE);
    ASSERT_EQ(SaveSlot(4, 0), 1);
    // The story goes on and leaves the scene.
    WaitKind = WAIT_RUN;
    Frame();
    ASSERT_EQ(Var(12), 3);
    ResetScene();
    gGameContext->variables[12] = 0;
  }
};

TEST_F(FlowLoadTest, ASaveWithoutWindowsRestartsItsLabelAtOnce) {
  SaveStory(false);
  ChooseLoad(4);
  // The load menu's fade first, then the load and its own fade in.
  Frame();
  EXPECT_EQ(gFlowState, FLOW_RESTART);
  FramesWhileEffect();
  Frame();
  ASSERT_EQ(gFlowState, FLOW_LOADED);
  EXPECT_NE(gCurrentScreens.effect, nullptr);
  EXPECT_EQ(gGameContext->label, 1);
  FramesWhileEffect();
  EXPECT_EQ(gFlowState, FLOW_LOADED);
  Frame();
  EXPECT_EQ(gFlowState, FLOW_REBUILD);
  // The rebuild frame restarts label 1; its first command is passed over
  // and the message command runs again in the same frame.
  Frame();
  EXPECT_EQ(gFlowState, FLOW_MESSAGE);
  EXPECT_EQ(WaitKind, WAIT_MESSAGE);
  EXPECT_EQ(gGameContext->position, 2);
  EXPECT_EQ(gCommandCount, 2);
  EXPECT_EQ(Var(12), 0);
  EXPECT_EQ(gMessageWindows[0], nullptr);
  // With no window, a press does not end the restored wait.
  Frame(MOUSE_LEFT_PRESSED);
  EXPECT_EQ(Var(12), 0);
}

TEST_F(FlowLoadTest, ASaveWithWindowsWaitsUntilTheWaitedWindowHasOpened) {
  SaveStory(true);
  ChooseLoad(4);
  FramesWhileEffect();
  Frame();
  ASSERT_EQ(gFlowState, FLOW_LOADED);
  FramesWhileEffect();
  Frame();
  ASSERT_EQ(gFlowState, FLOW_REBUILD);
  Frame();
  EXPECT_EQ(gFlowState, FLOW_MESSAGE);
  EXPECT_EQ(WaitKind, WAIT_WINDOW_OPEN);
  EXPECT_EQ(gWaitWindow, 0);
  EXPECT_EQ(gCommandCount, 0) << "the script waits for the window";
  ASSERT_NE(gMessageWindows[0], nullptr);
  ASSERT_NE(gMessageWindows[1], nullptr);
  EXPECT_EQ(gMessageWindows[0]->x1, 10);
  EXPECT_EQ(gMessageWindows[0]->y2, 460);
  // The other window's text comes back with the window; the waited one's
  // comes back with its command.
  ASSERT_NE(gWindowTexts[1], nullptr);
  EXPECT_EQ(gWindowTexts[1]->plain, "Beside");
  EXPECT_EQ(gWindowTexts[0], nullptr);
  const int32_t frames = FramesWhile(WAIT_WINDOW_OPEN);
  EXPECT_GE(frames, 2);
  EXPECT_LE(frames, 10);
  EXPECT_EQ(gMessageWindows[0]->state, MSGWIN_OPEN);
  EXPECT_EQ(WaitKind, WAIT_MESSAGE);
  ASSERT_NE(gWindowTexts[0], nullptr);
  EXPECT_EQ(gWindowTexts[0]->plain.substr(0, 1), "S");
  EXPECT_EQ(gGameContext->position, 4);
  EXPECT_EQ(Var(12), 0);
  // And the story goes on from there.
  Frame(MOUSE_LEFT_PRESSED);
  Frame(MOUSE_LEFT_PRESSED);
  EXPECT_EQ(Var(12), 3);
}

TEST_F(FlowLoadTest, ADimmedSaveBringsTheDimmerBackAndRebuildsOnceItHolds) {
  SaveStory(false);
  gGameContext->dim_flag = 1;
  ASSERT_EQ(SaveSlot(5, 0), 1);
  LoadSlot(5);
  ASSERT_EQ(gFlowState, FLOW_LOADED);
  WaitKind = WAIT_MESSAGE;
  FramesWhileEffect();
  Frame();
  EXPECT_EQ(gFlowState, FLOW_REBUILD);
  ASSERT_NE(dynamic_cast<DimmerEffect*>(gCurrentScreens.effect), nullptr);
  const int32_t frames = FramesUntilMessageState();
  EXPECT_LT(frames, 50);
  EXPECT_EQ(gCurrentScreens.effect->state, 1) << "the dimmer stays, held";
}

TEST_F(FlowLoadTest, ALoadThatCannotResumeGoesBackToTheTitle) {
  struct Case {
    const char* name;
    int32_t slot;
    const char* script;  // the save's script name, null to keep it
  };
  const Case cases[] = {
      {"the slot no longer reads", 50, nullptr},
      {"the saved script is gone", 4, "Gone.bin"},
  };
  SaveStory(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.script) {
      LoadSlot(4);
      std::strcpy(gGameContext->script_name, c.script);
      ASSERT_EQ(SaveSlot(c.slot, 0), 1);
    }
    gGameContext->variables[150] = 0;
    ChooseLoad(c.slot);
    FramesUntilMessageState();
    EXPECT_EQ(Var(150), 1) << "the title script ran from label 1";
    EXPECT_STREQ(gGameContext->script_name, "Title.bin");
    EXPECT_EQ(WaitKind, WAIT_IDLE);
  }
}

TEST_F(FlowTest, ThePracticeStageIgnoresEscapeWhileAFadeRuns) {
  StartTwoMessages();
  gFlowState = FLOW_PRACTICE_ENTER;
  Frame();
  EXPECT_EQ(gFlowState, FLOW_PRACTICE);
  ASSERT_NE(gCurrentScreens.effect, nullptr) << "the practice stage fades in";
  KeyboardState[DIK_ESCAPE] = 0x80;
  int32_t frames = 0;
  while (gCurrentScreens.effect && frames < 200) {
    Frame();
    ++frames;
    if (gCurrentScreens.effect) {
      EXPECT_EQ(gFlowState, FLOW_PRACTICE);
    }
  }
  // Escape held counts once the fade has ended: the stage fades out...
  Frame();
  EXPECT_EQ(gFlowState, FLOW_PRACTICE_LEFT);
  EXPECT_NE(gCurrentScreens.effect, nullptr);
  KeyboardState[DIK_ESCAPE] = 0;
  // ...the preparation's picture fades in and the menu takes over.
  FramesWhileEffect();
  Frame();
  EXPECT_EQ(gFlowState, FLOW_PREPARE_MENU);
  EXPECT_NE(gCurrentScreens.visual, nullptr);
  FramesWhileEffect();
  Frame();
  EXPECT_EQ(gFlowState, FLOW_MESSAGE);
}

// One frame of a state with the world as `setup` leaves it.
struct StateCase {
  const char* name;
  int32_t state;
  std::function<void(FlowTest*)> setup;
  int32_t expected_state;
  std::function<void(FlowTest*)> check;
  uint32_t mouse = 0;
};

TEST_F(FlowTest, EachStateStepsAsItsConditionsAllow) {
  auto effect = [](FlowTest* t) { t->Fake(&gCurrentScreens.effect, 0); };
  auto none = [](FlowTest*) {};
  auto story_ran = [](FlowTest* t) {
    EXPECT_EQ(WaitKind, WAIT_IDLE) << "the run wait was set";
    EXPECT_EQ(gGameContext->variables[100], 1);
    (void)t;
  };
  auto story_waits = [](FlowTest*) {
    EXPECT_EQ(WaitKind, WAIT_MESSAGE);
    EXPECT_EQ(gGameContext->variables[100], 0);
  };
  auto title_ran = [](int32_t label) {
    return [label](FlowTest*) {
      EXPECT_EQ(gGameContext->variables[150], label);
      EXPECT_STREQ(gGameContext->script_name, "Title.bin");
      EXPECT_EQ(gMessageWindows[0], nullptr) << "the scene was reset";
    };
  };
  auto replay_menu = [](FlowTest*) { Menu(0, 2); };
  const StateCase cases[] = {
      {"1 belongs to the game menu", 1, none, 1, story_waits, MOUSE_LEFT_PRESSED},
      {"5 belongs to the game menu", 5, none, 5, story_waits, MOUSE_LEFT_PRESSED},
      {"6 belongs to the game menu", 6, none, 6, story_waits, MOUSE_LEFT_PRESSED},
      {"2 while the game menu exists", 2, [](FlowTest*) { Menu(0); }, 2, story_waits},
      {"2 once the game menu has gone", 2, none, 3, story_waits},
      {"3 while a fade runs", 3, effect, 3, none},
      {"3 shows every window", 3, [](FlowTest*) { gMessageWindows[0]->Hide(); }, 4,
       [](FlowTest*) { EXPECT_EQ(gMessageWindows[0]->state, MSGWIN_SHOWING); }},
      {"4 while the window opens", 4, [](FlowTest*) { gMessageWindows[0]->state = MSGWIN_SHOWING; },
       4, none},
      {"4 once the window is open", 4, none, 0, story_waits},
      {"4 with the waited window gone", 4, [](FlowTest*) { gWaitWindow = 7; }, 0, story_waits},
      {"7 after a replayed scene", 7, [](FlowTest*) { gExecuteAll = 1; }, 0, title_ran(3)},
      {"7 after a replayed ending", 7, [](FlowTest*) { gExecuteAll = 5; }, 0, title_ran(9)},
      {"7 while a fade runs", 7, effect, 7, story_waits},
      {"8 while a fade runs", 8, effect, 8, none},
      {"8 without the dim flag", 8, none, 9,
       [](FlowTest*) { EXPECT_EQ(gCurrentScreens.effect, nullptr); }},
      {"9 while a fade runs", 9, effect, 9, none},
      {"10 to the title menu", 10, none, 0, title_ran(1)},
      {"10 from a replay", 10, replay_menu, 0, title_ran(2)},
      {"10 while a fade runs", 10, effect, 10, story_waits},
      {"11 without Escape or a right press", 11, none, 11, none},
      {"11 on a right press", 11, none, 12,
       [](FlowTest*) { EXPECT_NE(gCurrentScreens.effect, nullptr); }, MOUSE_RIGHT_PRESSED},
      {"11 ignores a right press while a fade runs", 11, effect, 11, none, MOUSE_RIGHT_PRESSED},
      {"12 while a fade runs", 12, effect, 12, none},
      {"13 while a fade runs", 13, effect, 13, none},
      {"14 while a fade runs", 14, effect, 14, none},
      {"14 hands over to the menu", 14, none, 0, story_waits},
      {"15 until the practice input answers", 15, none, 15, none},
      {"16 leaves the preparation", 16, [](FlowTest*) { gGameContext->dive_flag = 1; }, 0,
       [story_ran](FlowTest* t) {
         story_ran(t);
         EXPECT_EQ(gGameContext->dive_flag, 0);
       }},
      {"16 while a fade runs", 16, effect, 16, story_waits},
      {"17 enters the preparation", 17, none, 0,
       [](FlowTest*) {
         EXPECT_EQ(gGameContext->dive_flag, 1);
         EXPECT_EQ(WaitKind, WAIT_MESSAGE);
         GameContextRecord record;
         ASSERT_EQ(ReadSaveSlot(&record, SLOT_CHECKPOINT, 1), 1) << "the checkpoint was saved";
         // "【ダイブポイント】"
         EXPECT_EQ(std::string(record.title), host::Utf8ToSjis("【ダイブポイント】"));
       }},
      {"17 while a fade runs", 17, effect, 17, story_waits},
      {"18 returns to the story", 18, none, 0,
       [story_ran](FlowTest* t) {
         story_ran(t);
         EXPECT_EQ(gMessageWindows[0], nullptr) << "the scene was reset";
         EXPECT_EQ(gHooks.active, std::vector<int32_t>{1});
         EXPECT_EQ(gHooks.shown, std::vector<int32_t>{1});
       }},
      {"18 while a fade runs", 18, effect, 18, story_waits},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScene();
    gFlowState = FLOW_MESSAGE;
    gExecuteAll = 0;
    gGameContext->dive_flag = 0;
    host::DeleteFile(SaveSlotPath(SLOT_CHECKPOINT));
    // A message shown whole in window 0, then a mark.
    StartMessages(OpenWindow(0) + Text(0, "Hi") + SetVar(100, 1));
    Frames(20);
    gGameContext->variables[100] = gGameContext->variables[150] = 0;
    c.setup(this);
    gFlowState = c.state;
    gHooks = {};
    Frame(c.mouse);
    EXPECT_EQ(gFlowState, c.expected_state);
    c.check(this);
  }
}

// The adventure's own frame: skipping cannot be held on the practice stage.
class FlowFrameTest : public tvo_test::HostTest {
 protected:
  void TearDown() override {
    KeyboardState[DIK_LCONTROL] = 0;
    AdvShutdown();
    gFlowState = 0;
    HostTest::TearDown();
  }
};

TEST_F(FlowFrameTest, SkipHeldDoesNotCountOnThePracticeStage) {
  ASSERT_TRUE(tvo_test::WriteMinimalAdventure(game_dir_));
  std::vector<uint8_t> title;
  std::string error;
  ASSERT_TRUE(ScriptAssembler::Assemble(".label 0\n" + Cmd(96, {}), &title, &error)) << error;
  ASSERT_TRUE(tvo_test::WriteTestFile(game_dir_ + "/Script/Title.bin", title));
  ASSERT_EQ(AdvStartup(), 1);
  gSystemData.skip_read_only = 0;
  WaitKind = WAIT_RUN;
  AdvFrameUpdate();
  ASSERT_EQ(WaitKind, WAIT_MESSAGE);
  KeyboardState[DIK_LCONTROL] = 0x80;
  gFlowState = FLOW_PRACTICE;
  AdvFrameUpdate();
  EXPECT_EQ(gSkipActive, 0);
  gFlowState = FLOW_MESSAGE;
  AdvFrameUpdate();
  EXPECT_EQ(gSkipActive, 1);
}

}  // namespace
