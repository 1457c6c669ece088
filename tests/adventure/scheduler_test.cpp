// The script scheduler: each wait kind's release condition, the frame and
// sound waits, the voice mark, the development message, the confirmation
// waits and the skip rules, with scenario scripts run frame by frame through
// the real script engine.
#include "adventure/run/scheduler.h"
#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/run/music.h"
#include "adventure/run/script_loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adventure/adv_test_folder.h"
#include "adventure/fake_screens.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/script/game_script_engine.h"
#include "adventure/script/script_assembler.h"
#include "adventure/script/script_executor.h"
#include "adventure/script_fixture.h"
#include "adventure/text/message_window.h"
#include "host/audio.h"
#include "host/headless/headless.h"
#include "host/text.h"
#include "platform/formats/archive.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/sound/music_stream.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"

namespace {

using tvo_test::FakeScreen;

// Marks that the script ran on: variable 100 = 1.
constexpr const char* kMarkAndEnd = R"(
.label 0
  push 100
  push 1
  sys 97, 2
  clear
  end
)";

// Trace lines of a frame's run cut at the jump budget.
int64_t JumpBudgetTraces() {
  const std::string line =
      host::Utf8ToSjis("スクリプトが1フレームに" + std::to_string(SCRIPT_JUMPS_PER_FRAME) +
                       "回を超えてジャンプしたので次のフレームに続けます");
  const auto& traces = host::headless::TraceLines();
  return std::count(traces.begin(), traces.end(), line);
}

bool Playing(SoundBuffer* sound) {
  host::Voice* v = sound ? sound->Buffer() : nullptr;
  return v && (host::VoiceGetStatus(v) & (host::VOICE_PLAYING | host::VOICE_LOOPING));
}

class SchedulerTest : public tvo_test::ScriptTest {
 public:
  using ScriptTest::Fake;

 protected:
  // The marking script, started, then parked on `kind` as a command would.
  void ParkOn(int32_t kind) {
    AddScript("Mark.bin", kMarkAndEnd);
    Start("Mark.bin");
    WaitKind = kind;
  }
  bool Ran() const { return Var(100) == 1; }
};

// A wait held by the world as `hold` leaves it and met once `release` has
// changed it; the script then runs in that same frame.
struct ReleaseCase {
  const char* name;
  int32_t kind;
  std::function<void(SchedulerTest*)> hold;
  std::function<void(SchedulerTest*)> release;
  uint32_t release_mouse = 0;  // a press in the releasing frame
};

MessageWindow* gTestWindow = nullptr;

TEST_F(SchedulerTest, EachWaitHoldsUntilItsConditionThenRunsTheScriptThatFrame) {
  auto slot = [](ScreenObject** s) { return [s](SchedulerTest* t) { t->Fake(s, 0); }; };
  auto clear = [](ScreenObject** s) {
    return [s](SchedulerTest*) {
      (*s)->Kill();
      *s = nullptr;
    };
  };
  auto to_state = [](ScreenObject** s, int32_t state) {
    return [s, state](SchedulerTest*) { (*s)->state = state; };
  };
  CurrentScreens& c = gCurrentScreens;
  auto window_hold = [](SchedulerTest*) {
    gWaitWindow = 3;
    gTestWindow = new MessageWindow();
    ScreenObjectParams p{};
    p.words[1] = 3;
    AddScreenObject(gTestWindow, &p);
    FlushScreenObjects();
    gMessageWindows[3] = gTestWindow;
  };
  auto stand_hold = [](int32_t state) {
    return [state](SchedulerTest* t) {
      gWaitStandSlot = 4;
      t->Fake(&gStandSlots[4], state);
    };
  };
  const ReleaseCase cases[] = {
      {"effect gone", WAIT_EFFECT_GONE, slot(&c.effect), clear(&c.effect)},
      {"window open", WAIT_WINDOW_OPEN, window_hold,
       [](SchedulerTest*) { gTestWindow->state = 1; }},
      {"window gone", WAIT_WINDOW_GONE, window_hold,
       [](SchedulerTest*) {
         gTestWindow->Kill();
         gMessageWindows[3] = nullptr;
       }},
      {"stand shown", WAIT_STAND_SHOWN, stand_hold(0), to_state(&gStandSlots[4], 1)},
      {"stand gone", WAIT_STAND_GONE, stand_hold(1), clear(&gStandSlots[4])},
      {"stand pose", WAIT_STAND_POSE, stand_hold(3), to_state(&gStandSlots[4], 1)},
      {"choice", WAIT_CHOICE, slot(&c.choice_menu), clear(&c.choice_menu)},
      {"effect ready", WAIT_EFFECT_READY, slot(&c.effect), to_state(&c.effect, 1)},
      {"effect end", WAIT_EFFECT_END, slot(&c.effect), clear(&c.effect)},
      {"chapter screen", WAIT_CHAPTER_SCREEN, slot(&c.chapter_screen), clear(&c.chapter_screen)},
      {"movie", WAIT_MOVIE, slot(&c.movie), clear(&c.movie)},
      {"demo logo", WAIT_DEMO_LOGO, slot(&c.demo_logo), clear(&c.demo_logo)},
      {"cg gallery", WAIT_CG_GALLERY, slot(&c.cg_gallery), clear(&c.cg_gallery)},
      {"scene gallery", WAIT_SCENE_GALLERY, slot(&c.scene_gallery), clear(&c.scene_gallery)},
      {"sound mode", WAIT_SOUND_MODE, slot(&c.sound_mode), clear(&c.sound_mode)},
      {"ranking", WAIT_RANKING, slot(&c.ranking_screen), clear(&c.ranking_screen)},
      {"database open", WAIT_DATABASE_OPEN, slot(&c.database), to_state(&c.database, 1)},
      {"database gone", WAIT_DATABASE_GONE, slot(&c.database), clear(&c.database)},
      {"database entry", WAIT_DATABASE_ENTRY, slot(&c.database), to_state(&c.database, 9)},
      {"database list", WAIT_DATABASE_LIST, slot(&c.database), to_state(&c.database, 3)},
      {"database side", WAIT_DATABASE_SIDE, slot(&c.database), to_state(&c.database, 3)},
      {"database result a", WAIT_DATABASE_RESULT_A, slot(&c.database), to_state(&c.database, 3)},
      {"database result b", WAIT_DATABASE_RESULT_B, slot(&c.database), to_state(&c.database, 3)},
      {"confirm", WAIT_CONFIRM, slot(&c.confirmation), clear(&c.confirmation)},
      {"save menu", WAIT_SAVE_MENU, slot(&c.save_menu), clear(&c.save_menu)},
      {"replay menu", WAIT_REPLAY_MENU, slot(&c.save_menu), clear(&c.save_menu)},
      {"caption", WAIT_CAPTION, slot(&c.caption_box), clear(&c.caption_box)},
      {"shake", WAIT_SHAKE,
       [](SchedulerTest*) {
         gGameContext->shake_amplitude = 1000;
         gGameContext->shake_decay = 1;
       },
       [](SchedulerTest*) { gGameContext->shake_amplitude = 0; }},
      {"key", WAIT_KEY, [](SchedulerTest*) {}, [](SchedulerTest*) {}, MOUSE_LEFT_PRESSED},
      {"detail open", WAIT_DETAIL_OPEN, slot(&c.detail_window), to_state(&c.detail_window, 2)},
      {"detail gone", WAIT_DETAIL_GONE, slot(&c.detail_window), clear(&c.detail_window)},
  };
  for (const ReleaseCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    TearDown();
    SetUp();
    ParkOn(rc.kind);
    rc.hold(this);
    Frames(3);
    EXPECT_EQ(WaitKind, rc.kind);
    EXPECT_FALSE(Ran());
    rc.release(this);
    Frame(rc.release_mouse);
    EXPECT_TRUE(Ran());
    EXPECT_EQ(WaitKind, WAIT_IDLE);
  }
}

TEST_F(SchedulerTest, WaitsOnAnObjectThatIsGoneAreMet) {
  // Waiting on would hold the story for good.
  const int32_t kinds[] = {WAIT_WINDOW_OPEN,       WAIT_STAND_SHOWN,       WAIT_STAND_POSE,
                           WAIT_EFFECT_READY,      WAIT_SPRITE_FADE,       WAIT_DATABASE_OPEN,
                           WAIT_DATABASE_ENTRY,    WAIT_DATABASE_LIST,     WAIT_DATABASE_SIDE,
                           WAIT_DATABASE_RESULT_A, WAIT_DATABASE_RESULT_B, WAIT_DETAIL_OPEN};
  for (int32_t kind : kinds) {
    SCOPED_TRACE(kind);
    TearDown();
    SetUp();
    ParkOn(kind);
    // Ids outside the tables name no object either.
    gWaitWindow = 200;
    gWaitStandSlot = -1;
    Frame();
    EXPECT_TRUE(Ran());
  }
}

TEST_F(SchedulerTest, KindsThatOthersEndAreNeverMetHere) {
  const int32_t kinds[] = {
      WAIT_IDLE, WAIT_SUSPENDED, WAIT_TITLE, WAIT_DIAGNOSIS, WAIT_DOWNLOAD, 26, 34, 47, -3};
  for (int32_t kind : kinds) {
    SCOPED_TRACE(kind);
    TearDown();
    SetUp();
    ParkOn(kind);
    Frames(5);
    EXPECT_FALSE(Ran());
    EXPECT_EQ(WaitKind, kind);
  }
}

TEST_F(SchedulerTest, MessageWaitHandsTheFrameToTheFlowMachine) {
  ParkOn(WAIT_MESSAGE);
  Frames(3);
  EXPECT_FALSE(Ran());
  // The flow machine ends the message by setting the run wait itself.
  WaitKind = WAIT_RUN;
  Frame();
  EXPECT_TRUE(Ran());
}

TEST_F(SchedulerTest, FrameWaitCountsDownAndEndsOnPressOrSkip) {
  struct Case {
    const char* name;
    int32_t counter;
    uint32_t first_mouse;
    uint32_t first_pad;
    int32_t toggle;
    int32_t run_on_call;  // the call of the scheduler on which the script runs
  };
  const Case cases[] = {
      {"counter 3", 3, 0, 0, 0, 4},
      {"counter 0", 0, 0, 0, 0, 1},
      {"negative counter", -7, 0, 0, 0, 1},
      {"left press", 3, MOUSE_LEFT_PRESSED, 0, 0, 1},
      {"right press", 50, MOUSE_RIGHT_PRESSED, 0, 0, 1},
      {"middle press", 50, MOUSE_MIDDLE_PRESSED, 0, 0, 1},
      {"pad button 3", 50, 0, PAD_BUTTON3, 0, 1},
      {"pad button 4 is no confirm press", 2, 0, PAD_BUTTON4, 0, 3},
      {"skip", 50, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    gSystemData.skip_read_only = 0;
    ParkOn(WAIT_FRAMES);
    gWaitCounter = c.counter;
    gSkipToggle = c.toggle;
    int32_t call = 0;
    while (!Ran() && call < 100) {
      ++call;
      if (call == 1) {
        Frame(c.first_mouse, c.first_pad);
      } else {
        Frame();
      }
    }
    EXPECT_EQ(call, c.run_on_call);
    // Any end of the wait uses up the frame's press.
    EXPECT_EQ(gClickConsumed, 1);
  }
}

TEST_F(SchedulerTest, ScriptWithoutWaitsRunsToItsEndInOneFrame) {
  AddScript("Many.bin", R"(
.label 0
  push 10
  push 1
  sys 97, 2
  clear
  push 11
  push 2
  sys 97, 2
  clear
  sys 31, 0
  clear
  push 100
  push 1
  sys 97, 2
  clear
)");
  Start("Many.bin");
  Frame();
  EXPECT_EQ(Var(10), 1);
  EXPECT_EQ(Var(11), 2);
  EXPECT_TRUE(Ran());
  EXPECT_EQ(WaitKind, WAIT_IDLE);
  EXPECT_EQ(gCommandCount, 4);
}

TEST_F(SchedulerTest, ScriptThatNeverWaitsGivesTheFrameBackAndGoesOnNextFrame) {
  AddScript("Loop.bin", R"(
.label 0
top:
  sys 31, 0
  clear
  jmp top
)");
  Start("Loop.bin");
  Frame();
  EXPECT_EQ(WaitKind, WAIT_RUN);
  EXPECT_EQ(gCommandCount, SCRIPT_COMMANDS_PER_FRAME);
  Frame();
  EXPECT_EQ(gCommandCount, 2 * SCRIPT_COMMANDS_PER_FRAME);
}

// A script that jumps to itself without ever calling the game gives each
// frame back once it has spent the frame's jumps, with one trace line a
// frame, and goes on where it stood; another script can still replace it.
TEST_F(SchedulerTest, ALoopWithoutCommandsGivesEachFrameBackAtItsJumpBudget) {
  AddScript("Self.bin", ".label 0\ntop:\n  jmp top\n");
  AddScript("Mark.bin", kMarkAndEnd);
  Start("Self.bin");
  for (int32_t frame = 1; frame <= 3; ++frame) {
    Frame();
    EXPECT_EQ(WaitKind, WAIT_RUN);
    EXPECT_EQ(JumpBudgetTraces(), frame);
    EXPECT_EQ(gScriptEngine->CurrentFrame()->label, 0);
  }
  LoadScript("Mark.bin", 0);
  Frame();
  EXPECT_TRUE(Ran());
  EXPECT_EQ(WaitKind, WAIT_IDLE);
}

// A loop of a frame and a half of jumps ends in its second frame with its
// count whole; a loop within the budget ends in its first, without a trace.
TEST_F(SchedulerTest, ALoopCutByTheJumpBudgetCountsOnInTheNextFrame) {
  struct {
    int32_t rounds, frames;
  } cases[] = {{1000, 1}, {SCRIPT_JUMPS_PER_FRAME / 2 * 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rounds);
    TearDown();
    SetUp();
    AddScript("Count.bin", R"(
.label 0
  local 0
  push )" + std::to_string(c.rounds) +
                               R"(
  assign
top:
  local 1
  inc
  local 0
  dec
  local 0
  jnz top
  push 101
  local 1
  sys 97, 2
  clear
  push 100
  push 1
  sys 97, 2
  clear
)");
    Start("Count.bin");
    int32_t frames = 0;
    while (!Ran() && frames < 5) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(Var(101), c.rounds);
    EXPECT_EQ(JumpBudgetTraces(), c.frames - 1);
  }
}

TEST_F(SchedulerTest, SoundWaitEndsByPressBySkipOrWhenTheSoundStops) {
  struct Case {
    const char* name;
    const char* sound;    // what command 106 plays
    int32_t press_frame;  // 0: never
    int32_t toggle;
    int32_t min_frames, max_frames;  // frames until the script runs on
    int32_t consumed;
  };
  const Case cases[] = {
      {"plays out", "Se.wav", 0, 0, 5, 9, 0},
      {"press", "Se.wav", 2, 0, 2, 2, 1},
      // The first frame runs the two commands; the wait is tested from the
      // second on.
      {"skip", "Se.wav", 0, 1, 2, 2, 1},
      {"no such sound", "Missing.wav", 0, 0, 2, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    gSystemData.skip_read_only = 0;
    AddWav("Se.wav", 200);
    AddScript("Sound.bin", std::string(R"(
.label 0
  push ")") + c.sound + R"("
  sys 106, 1
  clear
  sys 111, 0
  clear
  push 100
  push 1
  sys 97, 2
  clear
)");
    Start("Sound.bin");
    gSkipToggle = c.toggle;
    int32_t frames = 0;
    while (!Ran() && frames < 60) {
      ++frames;
      Frame(frames == c.press_frame ? static_cast<uint32_t>(MOUSE_LEFT_PRESSED) : 0u);
    }
    EXPECT_GE(frames, c.min_frames);
    EXPECT_LE(frames, c.max_frames);
    EXPECT_EQ(gClickConsumed, c.consumed);
    EXPECT_FALSE(Playing(gScriptSound));
  }
}

TEST_F(SchedulerTest, BgmPositionWaitEndsWhenTheMusicGetsThereOrDoesNotPlay) {
  AddWav("Music.wav", 3000);
  std::snprintf(gBgmInfo[0].file, sizeof gBgmInfo[0].file, "Music.wav");
  gBgmInfo[0].loop = -1;
  AddScript("Bgm.bin", R"(
.label 0
  push 0
  sys 112, 1
  clear
  push 500
  sys 95, 1
  clear
  push 100
  push 1
  sys 97, 2
  clear
)");
  Start("Bgm.bin");
  Frame();
  ASSERT_EQ(WaitKind, WAIT_BGM_POSITION);
  int32_t frames = 1;
  while (!Ran() && frames < 100) {
    EXPECT_LT(gBgmStream->GetPosition(), 500);
    Frame();
    ++frames;
  }
  EXPECT_TRUE(Ran());
  EXPECT_GE(gBgmStream->GetPosition(), 500);
  EXPECT_GE(frames, 12);
  EXPECT_LE(frames, 20);

  // Music that is not playing never gets there: the wait ends at once.
  StopBgm();
  gGameContext->variables[100] = 0;
  ParkOn(WAIT_BGM_POSITION);
  gWaitCounter = 500;
  Frame();
  EXPECT_TRUE(Ran());
}

TEST_F(SchedulerTest, ShakeWaitWithoutDecayEnds) {
  ParkOn(WAIT_SHAKE);
  gGameContext->shake_amplitude = 500;
  gGameContext->shake_decay = 0;
  Frame();
  EXPECT_TRUE(Ran());
}

TEST_F(SchedulerTest, ConfirmWaitStoresTheAnswerAndRunsOnThatFrame) {
  struct Case {
    int32_t answer;
    int32_t variable;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{2, 0}}) {
    SCOPED_TRACE(c.answer);
    TearDown();
    SetUp();
    ParkOn(WAIT_CONFIRM);
    gGameContext->variables[VAR_CONFIRM_ANSWER] = 7;
    FakeScreen* box = Fake(&gCurrentScreens.confirmation);
    Frame();
    EXPECT_EQ(Var(VAR_CONFIRM_ANSWER), 7);
    gConfirmAnswer = c.answer;
    box->Kill();
    gCurrentScreens.confirmation = nullptr;
    Frame();
    EXPECT_EQ(Var(VAR_CONFIRM_ANSWER), c.variable);
    EXPECT_TRUE(Ran());
  }
}

TEST_F(SchedulerTest, SaveConfirmYesWaitsForTheSaveMenuBeforeRunning) {
  ParkOn(WAIT_SAVE_CONFIRM);
  gConfirmAnswer = 0;
  Frame();
  // The save menu is asked for and the script rests this frame.
  EXPECT_EQ(WaitKind, WAIT_SAVE_MENU);
  EXPECT_FALSE(Ran());
  Frame();
  EXPECT_TRUE(Ran());

  TearDown();
  SetUp();
  ParkOn(WAIT_SAVE_CONFIRM);
  gConfirmAnswer = 1;
  Frame();
  EXPECT_TRUE(Ran());
}

TEST_F(SchedulerTest, DevelopmentWaitAnnouncesOnOpenClosesOnPressAndEndsWhenGone) {
  AddWav("System09.wav", 300);
  gSystemSounds[8] = gSoundCache->Get(gMainFileSystem, "System09.wav");
  ASSERT_NE(gSystemSounds[8], nullptr);
  ParkOn(WAIT_DEVELOPED);
  gWaitCounter = 0;
  gGameContext->pending_development = 12;
  adv_test::InstallFakeScreens();
  auto* window = new adv_test::FakeDetailWindow();
  AddScreenObject(window, nullptr);
  FlushScreenObjects();
  gCurrentScreens.detail_window = window;

  // Step 0 waits for the window to open.
  Frames(2);
  EXPECT_EQ(gWaitCounter, 0);
  EXPECT_EQ(gGameContext->pending_development, 12);
  window->state = 2;
  Frame();
  EXPECT_EQ(gWaitCounter, 1);
  EXPECT_EQ(gGameContext->pending_development, -1);
  EXPECT_TRUE(Playing(gSystemSounds[8]));

  // Step 1 closes the window on a press.
  Frames(2);
  EXPECT_EQ(window->closes, 0);
  Frame(0, PAD_BUTTON1);
  EXPECT_EQ(window->closes, 1);
  EXPECT_EQ(gWaitCounter, 2);

  // Step 2 ends once the window has gone.
  Frame();
  EXPECT_FALSE(Ran());
  window->Kill();
  gCurrentScreens.detail_window = nullptr;
  Frame();
  EXPECT_TRUE(Ran());
}

TEST_F(SchedulerTest, DevelopmentWaitWithAnIndexOutsideTheRecordsOnlyClearsIt) {
  ParkOn(WAIT_DEVELOPED);
  gWaitCounter = 0;
  gGameContext->pending_development = 5000;
  Frame();
  EXPECT_EQ(gGameContext->pending_development, -1);
  EXPECT_EQ(gWaitCounter, 1);
}

TEST_F(SchedulerTest, VoiceMarkCompletesTheTextAndHandsOverToTheMessageWait) {
  struct Case {
    const char* name;
    bool load, play, stop_at_frame_2;
    uint32_t mouse_at_frame_2;
    int32_t toggle;
    int32_t min_frames, max_frames;
  };
  const Case cases[] = {
      {"mark passed", true, true, false, 0, 0, 9, 12},
      {"voice stopped", true, true, true, 0, 0, 2, 2},
      {"press", true, true, false, MOUSE_LEFT_PRESSED, 0, 2, 2},
      {"skip", true, true, false, 0, 1, 1, 1},
      {"voice not playing", true, false, false, 0, 0, 1, 1},
      {"no voice", false, false, false, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    gSystemData.skip_read_only = 0;
    AddWav("Voice.wav", 1000);
    ParkOn(WAIT_VOICE_MARK);
    gWaitCounter = 300;  // ms into the voice
    gSkipToggle = c.toggle;
    if (c.load) {
      ASSERT_TRUE(gVoiceBuffer->Load(gMainFileSystem, "Voice.wav"));
    }
    if (c.play) gVoiceBuffer->Play();
    int32_t frames = 0;
    while (WaitKind == WAIT_VOICE_MARK && frames < 60) {
      ++frames;
      if (frames == 2 && c.stop_at_frame_2) gVoiceBuffer->Stop();
      Frame(frames == 2 ? c.mouse_at_frame_2 : 0);
    }
    EXPECT_EQ(WaitKind, WAIT_MESSAGE);
    EXPECT_GE(frames, c.min_frames);
    EXPECT_LE(frames, c.max_frames);
    // The script does not run in the frame of the hand-over.
    EXPECT_FALSE(Ran());
  }
}

TEST_F(SchedulerTest, SkipIsAllowedByTheOptionTheReplayMenuOrTextAlreadyRead) {
  struct Case {
    const char* name;
    int32_t wait;
    int32_t read_only;
    int32_t menu_kind;  // -1: no game menu
    int32_t script_index;
    int32_t read_entry;
    int32_t position;
    int32_t held, toggle;
    int32_t allowed, active;
  };
  const Case cases[] = {
      {"option off", WAIT_IDLE, 0, -1, 3, 0, 5, 1, 0, 1, 1},
      {"option off, nothing asked", WAIT_IDLE, 0, -1, 3, 0, 5, 0, 0, 1, 0},
      {"option off, toggle", WAIT_IDLE, 0, -1, 3, 0, 5, 0, 1, 1, 1},
      {"choice never skips", WAIT_CHOICE, 0, 2, 3, 99, 5, 1, 1, 0, 0},
      {"replay menu", WAIT_IDLE, 1, 2, 3, 0, 5, 1, 0, 1, 1},
      {"other menu kind", WAIT_IDLE, 1, 0, 3, 0, 5, 1, 0, 0, 0},
      {"read further than here", WAIT_IDLE, 1, 0, 3, 6, 5, 1, 0, 1, 1},
      {"read up to here only", WAIT_IDLE, 1, -1, 3, 5, 5, 1, 0, 0, 0},
      {"not read", WAIT_IDLE, 1, -1, 3, 0, 5, 1, 0, 0, 0},
      {"script outside the table", WAIT_IDLE, 1, -1, 261, 0, 5, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    gSystemData.skip_read_only = c.read_only;
    if (c.menu_kind >= 0) {
      adv_test::InstallFakeScreens();
      auto* menu = new adv_test::FakeGameMenu();
      AddScreenObject(menu, nullptr);
      menu->kind = c.menu_kind;
      gCurrentScreens.game_menu = menu;
    }
    if (c.wait == WAIT_CHOICE) Fake(&gCurrentScreens.choice_menu);
    gGameContext->script_index = c.script_index;
    gGameContext->label = 7;
    gGameContext->position = c.position;
    if (int32_t* entry = ReadPositionEntry(3, 7)) *entry = c.read_entry;
    WaitKind = c.wait;
    gSkipHeld = c.held;
    gSkipToggle = c.toggle;
    RunScriptScheduler();
    EXPECT_EQ(gSkipAllowed, c.allowed);
    EXPECT_EQ(gSkipActive, c.active);
  }
}

TEST_F(SchedulerTest, SkippingStopsAtTextNotYetRead) {
  // A label read once up to its third command: skipping runs through the
  // first two waits and stops at the third, which is new.
  gSystemData.skip_read_only = 1;
  std::snprintf(gScriptInfo[4].name, sizeof gScriptInfo[4].name, "Read.bin");
  AddScript("Read.bin", R"(
.label 0
  push 1000
  sys 94, 1
  clear
  push 1000
  sys 94, 1
  clear
  push 1000
  sys 94, 1
  clear
  push 100
  push 1
  sys 97, 2
  clear
)");
  Start("Read.bin");
  ASSERT_EQ(gGameContext->script_index, 4);
  *ReadPositionEntry(4, 0) = 3;
  gSkipToggle = 1;
  Frame();  // runs command 1, rests on its frame wait
  EXPECT_EQ(gGameContext->position, 1);
  Frame();  // read further: skipped
  EXPECT_EQ(gGameContext->position, 2);
  EXPECT_EQ(gSkipActive, 1);
  Frame();  // still before the read position: skipped to command 3
  EXPECT_EQ(gGameContext->position, 3);
  Frames(5);  // at the read position: the wait holds
  EXPECT_EQ(gSkipActive, 0);
  EXPECT_EQ(gSkipAllowed, 0);
  EXPECT_EQ(WaitKind, WAIT_FRAMES);
  EXPECT_FALSE(Ran());
}

// The same through the adventure's own start-up and frame update: the
// title script of a minimal game folder runs, waits its frames, marks what
// was read and skips it the second time with Ctrl held.
class AdventureFrameTest : public tvo_test::HostTest {
 protected:
  void TearDown() override {
    AdvShutdown();
    HostTest::TearDown();
  }
};

TEST_F(AdventureFrameTest, TitleScriptRunsWaitsAndSkipsWhatWasRead) {
  ASSERT_TRUE(tvo_test::WriteMinimalAdventure(game_dir_));
  std::vector<uint8_t> title;
  std::string error;
  ASSERT_TRUE(ScriptAssembler::Assemble(R"(
.label 0
  push 10
  push 1
  sys 97, 2
  clear
  push 30
  sys 94, 1
  clear
  push 11
  push 2
  sys 97, 2
  clear
  push 30
  sys 94, 1
  clear
  push 12
  push 3
  sys 97, 2
  clear
)",
                                        &title, &error))
      << error;
  ASSERT_TRUE(tvo_test::WriteTestFile(game_dir_ + "/Script/Title.bin", title));
  ASSERT_EQ(AdvStartup(), 1);
  gSystemData.skip_read_only = 1;
  // Main mode 0 starts the script.
  WaitKind = WAIT_RUN;
  AdvFrameUpdate();
  EXPECT_EQ(gGameContext->variables[10], 1);
  EXPECT_EQ(WaitKind, WAIT_FRAMES);
  for (int32_t i = 0; i < 30; ++i) AdvFrameUpdate();
  EXPECT_EQ(gGameContext->variables[11], 0);
  AdvFrameUpdate();
  EXPECT_EQ(gGameContext->variables[11], 2);
  for (int32_t i = 0; i < 31; ++i) AdvFrameUpdate();
  EXPECT_EQ(gGameContext->variables[12], 3);
  EXPECT_EQ(WaitKind, WAIT_IDLE);
  EXPECT_EQ(*ReadPositionEntry(0, 0), 5);

  // Again, with Ctrl held: the waits of text already read are skipped.
  std::memset(gGameContext->variables, 0, sizeof gGameContext->variables);
  LoadScript("Title.bin", 0);
  WaitKind = WAIT_RUN;
  KeyboardState[DIK_LCONTROL] = 0x80;
  AdvFrameUpdate();
  EXPECT_EQ(gSkipActive, 1);
  AdvFrameUpdate();
  AdvFrameUpdate();
  KeyboardState[DIK_LCONTROL] = 0;
  EXPECT_EQ(gGameContext->variables[12], 3);
  EXPECT_EQ(WaitKind, WAIT_IDLE);
}

}  // namespace
