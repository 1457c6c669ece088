// The adventure start-up and its per-frame update: failing cleanly on a
// missing archive, table or font, a complete start on a minimal folder, the
// request flags, play time, screen shake and the title's escape.
#include "adventure/run/adv_startup.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/flow_state.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "adventure/adv_test_folder.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/text/glyph_font.h"
#include "battle/replay.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "support/test_support.h"

namespace {

// The fixture runs the real start-up on a minimal folder, then drives single frames through
// AdvFrameUpdate with the input a test sets. Tests read the results from the adventure's globals,
// from files in the test folder and from the message boxes the headless host records. Tests of a
// failing start call AdvStartup themselves instead of Start.
class AdvStartupTest : public tvo_test::HostTest {
 protected:
  // Runs after failed starts and after tests that have already shut down, so AdvShutdown has to
  // accept being called with nothing started. It comes before the base teardown because it may
  // still write Save\Config.dat.
  void TearDown() override {
    AdvShutdown();
    HostTest::TearDown();
  }
  // A failed ASSERT in here leaves just this helper, and the calling test runs on. The records are
  // cleared last, so later checks on message boxes see what happened after the start.
  void Start() {
    ASSERT_TRUE(tvo_test::WriteMinimalAdventure(game_dir_));
    ASSERT_EQ(AdvStartup(), 1);
    host::headless::ClearRecords();
  }
  // Sets mouse buttons and pad anew for every frame: an argument left out is zero, so a press
  // lasts one frame. KeyboardState, MouseX and MouseY are left alone and keep their values between
  // frames.
  static void Frame(uint32_t mouse = 0, uint16_t pressed = 0, uint16_t held = 0) {
    MouseButtonState = mouse;
    GamePad.pressed = pressed;
    GamePad.held = held;
    AdvFrameUpdate();
  }
};

TEST_F(AdvStartupTest, AnEmptyFolderShowsTheDiscMessageAndStartsNothing) {
  EXPECT_EQ(AdvStartup(), 0);
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(host::headless::MessageBoxes()[0].text_sjis.substr(0, 6), "Update");
  EXPECT_EQ(host::headless::MessageBoxes()[0].caption_sjis, "TARVO VEKKE");
  EXPECT_EQ(AdvStarted(), 0);
  EXPECT_EQ(StartupFailed, 1);
  EXPECT_EQ(gGameContext, nullptr);
  // Nothing of the adventure side runs, and shutting down writes nothing.
  AdvFrameUpdate();
  // Drawing and updating must tolerate the null gGameContext that a failed start leaves behind.
  DrawAdvOverlay();
  AdvShutdown();
  EXPECT_FALSE(host::FileExists("Save\\Config.dat"));
  EXPECT_EQ(gMainFileSystem, nullptr);
}

TEST_F(AdvStartupTest, AMissingTableShowsItsMessage) {
  ASSERT_TRUE(tvo_test::WriteMinimalAdventure(game_dir_, INFO_FLOW));
  EXPECT_EQ(AdvStartup(), 0);
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  // The box joins the table's own failure text and the file name with a line break.
  EXPECT_EQ(host::headless::MessageBoxes()[0].text_sjis,
            std::string(kInfoTableFiles[INFO_FLOW].failure) + "\nFlowInfo.dat");
  EXPECT_EQ(AdvStarted(), 0);
}

// A font the start-up cannot use (gone, or cut short) is named in a box,
// and the program is to end with a failure.
TEST_F(AdvStartupTest, AMissingOrDamagedFontIsNamedAndFailsTheStartUp) {
  for (bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "missing");
    // Each round needs a fresh folder and empty records, or the second would count two boxes. The
    // first TearDown ends the set-up made by the test framework, whose final TearDown then ends
    // the last one made here.
    TearDown();
    SetUp();
    ASSERT_TRUE(tvo_test::WriteMinimalAdventure(game_dir_));
    if (damaged) {
      // Three bytes make a file that exists and opens, so this round gets past a mere existence
      // check.
      const uint8_t cut[3] = {1, 2, 3};
      ASSERT_TRUE(host::WriteFileAtomic("Font\\g1224.fnt", cut, sizeof cut));
    } else {
      ASSERT_TRUE(host::DeleteFile("Font\\g1224.fnt"));
    }
    EXPECT_EQ(AdvStartup(), 0);
    EXPECT_EQ(AdvStarted(), 0);
    EXPECT_EQ(StartupFailed, 1);
    ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
    EXPECT_NE(host::headless::MessageBoxes()[0].text_sjis.find("g1224.fnt"), std::string::npos);
  }
}

TEST_F(AdvStartupTest, AMinimalFolderStartsAtTheTitleScript) {
  host::CreateDirectory("Bmp");
  host::CreateDirectory("Bmp\\Meka");
  // One byte is enough for the picture to count. Its number, 005, sets gExtraPicture5, while
  // gExtraPicture4 stays 0 because no such file was written.
  ASSERT_TRUE(host::WriteFileAtomic("Bmp\\Meka\\zako_w48_005.grp", "x", 1));
  Start();
  EXPECT_EQ(AdvStarted(), 1);
  ASSERT_NE(gGameContext, nullptr);
  EXPECT_STREQ(gGameContext->script_name, "Title.bin");
  EXPECT_EQ(gGameContext->script_index, 0);
  EXPECT_EQ(WaitKind, WAIT_IDLE);
  EXPECT_EQ(gCgCount, 180);
  EXPECT_EQ(gExtraPicture5, 1);
  EXPECT_EQ(gExtraPicture4, 0);
  EXPECT_TRUE(host::IsDirectory("Save"));
  EXPECT_TRUE(host::IsDirectory("Replay"));
  EXPECT_EQ(gGlyphFont1632->half_width, 16);
  EXPECT_EQ(gGlyphFont0612->height, 12);
  // A chapter or stage of -1 marks an empty slot.
  EXPECT_EQ(gSaveSummaries[0].chapter, -1);
  EXPECT_EQ(gReplaySummaries[99].stage, -1);
  EXPECT_TRUE(host::headless::MessageBoxes().empty());

  AdvShutdown();
  EXPECT_TRUE(host::FileExists("Save\\Config.dat"));
  EXPECT_EQ(gGameContext, nullptr);
}

// The kept replays list the wave each reached; one that cannot be read is
// an empty slot, and the record is left empty.
TEST_F(AdvStartupTest, KeptReplaysListTheWaveTheyReached) {
  ASSERT_TRUE(host::CreateDirectory("Replay"));
  Replay->wave_reached = 7;
  Replay_Rec();
  // Replay numbers start at 1 and the summaries at 0: replay 3 is listed in gReplaySummaries[2],
  // and the unreadable Replay004.dat in gReplaySummaries[3].
  ASSERT_EQ(Replay_Save(3, 1), 1);
  ASSERT_TRUE(host::WriteFileAtomic("Replay\\Replay004.dat", "bad", 3));
  // Empties the record in memory, so the 7 found after the start must have been read from the
  // file.
  Replay_Clear();
  Start();
  EXPECT_EQ(gReplaySummaries[2].stage, 7);
  EXPECT_GE(gReplaySummaries[2].year, 2000);
  EXPECT_EQ(gReplaySummaries[3].stage, -1);
  EXPECT_EQ(gReplaySummaries[1].stage, -1);
  EXPECT_EQ(Replay_Wave_Get(), 0);
  EXPECT_EQ(Replay->word_count, 0u);
}

TEST_F(AdvStartupTest, ThirtyFramesMakeASecondAndSixtySecondsAMinute) {
  Start();
  for (int i = 0; i < 29; ++i) Frame();
  EXPECT_EQ(gGameContext->play_seconds, 0);
  Frame();
  EXPECT_EQ(gGameContext->play_seconds, 1);
  // 1770 frames are 59 seconds at 30 frames each. With the second already counted that makes 60,
  // so the seconds wrap to 0 and the minute goes up.
  for (int i = 0; i < 1770; ++i) Frame();
  EXPECT_EQ(gGameContext->play_seconds, 0);
  EXPECT_EQ(gGameContext->play_minutes, 1);
  // The frames so far total 1800, a whole number of seconds, so exactly 30 more carry 59:59 into
  // the hour.
  gGameContext->play_minutes = 59;
  gGameContext->play_seconds = 59;
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(gGameContext->play_hours, 1);
  EXPECT_EQ(gGameContext->play_minutes, 0);
}

TEST_F(AdvStartupTest, InputBecomesMenuSkipAndBacklogRequests) {
  Start();
  // The middle button does what the option says: 0 skip, 1 menu, 2 backlog. Holding it is enough
  // for skip, while the backlog needs the press itself. A held right button blocks the middle
  // press, and flow state 11 blocks skip from the pad.
  struct {
    const char* name;
    int32_t middle_option;
    uint32_t mouse;
    uint16_t pressed, held;
    int32_t flow;
    int32_t menu, skip, backlog;
  } cases[] = {
      {"right press", 0, MOUSE_RIGHT_PRESSED | MOUSE_RIGHT, 0, 0, 0, 1, 0, 0},
      {"middle press, option skip", 0, MOUSE_MIDDLE_PRESSED, 0, 0, 0, 0, 1, 0},
      {"middle held, option skip", 0, MOUSE_MIDDLE, 0, 0, 0, 0, 1, 0},
      {"middle press, option menu", 1, MOUSE_MIDDLE_PRESSED, 0, 0, 0, 1, 0, 0},
      {"middle press, option backlog", 2, MOUSE_MIDDLE_PRESSED, 0, 0, 0, 0, 0, 1},
      {"middle held, option backlog", 2, MOUSE_MIDDLE, 0, 0, 0, 0, 0, 0},
      {"middle press while right held", 1, MOUSE_MIDDLE_PRESSED | MOUSE_RIGHT, 0, 0, 0, 0, 0, 0},
      {"pad button 3", 0, 0, PAD_BUTTON3, 0, 0, 0, 0, 1},
      {"pad button 4 held", 0, 0, 0, PAD_BUTTON4, 0, 0, 1, 0},
      {"pad button 4 in flow state 11", 0, 0, 0, PAD_BUTTON4, 11, 0, 0, 0},
      {"nothing", 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gSystemData.middle_button = c.middle_option;
    gFlowState = c.flow;
    // Requests are worked out afresh each frame. The backlog request of the "middle press, option
    // backlog" row, for example, must be gone in the next row, where the button is merely held.
    Frame(c.mouse, c.pressed, c.held);
    EXPECT_EQ(gMenuRequest, c.menu);
    EXPECT_EQ(gSkipHeld, c.skip);
    EXPECT_EQ(gBacklogRequest, c.backlog);
  }
  gFlowState = 0;
}

TEST_F(AdvStartupTest, EitherCtrlKeyHeldAsksForSkip) {
  Start();
  for (int32_t key : {DIK_LCONTROL, DIK_RCONTROL}) {
    // The high bit marks a key as down. Skip follows the key itself, so it ends in the first frame
    // after release.
    KeyboardState[key] = 0x80;
    Frame();
    EXPECT_EQ(gSkipHeld, 1) << key;
    KeyboardState[key] = 0;
    Frame();
    EXPECT_EQ(gSkipHeld, 0) << key;
  }
}

TEST_F(AdvStartupTest, AConfirmPressEndsSkipModeAndTheMouseMoveIsNoticed) {
  Start();
  gSkipToggle = 1;
  gClickConsumed = 1;
  // A frame without input clears gClickConsumed but keeps skip mode on.
  Frame();
  EXPECT_EQ(gSkipToggle, 1);
  EXPECT_EQ(gClickConsumed, 0);
  Frame(MOUSE_LEFT_PRESSED);
  EXPECT_EQ(gSkipToggle, 0);

  MouseX = 10;
  MouseY = 10;
  Frame();
  EXPECT_EQ(gMouseMoved, 1);
  Frame();
  EXPECT_EQ(gMouseMoved, 0);
  // An x of 700 lies outside a 640-pixel-wide screen, so this move does not count.
  MouseX = 700;
  Frame();
  EXPECT_EQ(gMouseMoved, 0);
}

TEST_F(AdvStartupTest, TheScreenShakesWhileItsAmplitudeLasts) {
  Start();
  GameSrand(1);
  gGameContext->shake_amplitude = 96;
  gGameContext->shake_decay = 32;
  // The decay is taken off before the offsets are drawn: 96 - 32 leaves 64, the amplitude used
  // below.
  Frame();  // 64
  // The same seed repeats the numbers the frame drew, provided it drew x first, then y, and
  // nothing before them. At 64 each offset is a remainder of 5 less 2, so it runs from -2 to 2.
  GameSrand(1);
  int32_t x = GameRand() % (64 / 16 + 1) - 64 / 32;
  int32_t y = GameRand() % (64 / 16 + 1) - 64 / 32;
  EXPECT_EQ(gShakeX, x);
  EXPECT_EQ(gShakeY, y);
  Frame();  // 32
  Frame();  // 0: over
  EXPECT_EQ(gGameContext->shake_amplitude, 0);
  EXPECT_EQ(gShakeX, 0);
  EXPECT_EQ(gShakeY, 0);
  // One frame more shows that the amplitude stops at 0 instead of falling to -32.
  Frame();
  EXPECT_EQ(gGameContext->shake_amplitude, 0);
}

TEST_F(AdvStartupTest, APressOnTheTitlesExtraPagesLeavesForLabelSeven) {
  Start();
  // Each label answers to its own scenes: 136 and 183 count for label 5 but 136 does not for label
  // 6, which takes 324. Label 4 never leaves, and without a press nothing happens.
  struct {
    int32_t label, scene;
    uint32_t mouse;
    bool escapes;
  } cases[] = {{5, 136, MOUSE_LEFT_PRESSED, true},  {5, 183, MOUSE_LEFT_PRESSED, true},
               {6, 324, MOUSE_LEFT_PRESSED, true},  {6, 136, MOUSE_LEFT_PRESSED, false},
               {5, 323, MOUSE_LEFT_PRESSED, false}, {5, 136, 0, false},
               {4, 136, MOUSE_LEFT_PRESSED, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.label) + " " + std::to_string(c.scene));
    // Leaves a single scene marked, so no earlier case can cause the escape.
    std::memset(gSystemData.scene_records, 0, sizeof gSystemData.scene_records);
    gSystemData.scene_records[c.scene][2] = 1;
    // Upper case on purpose: the start-up stores "Title.bin", so the comparison has to ignore
    // case.
    std::strcpy(gGameContext->script_name, "TITLE.BIN");
    gGameContext->label = c.label;
    // An escape leaves a 20-frame wait behind, which would otherwise carry over into the next
    // case.
    WaitKind = WAIT_IDLE;
    gWaitCounter = 0;
    Frame(c.mouse);
    EXPECT_EQ(gGameContext->label, c.escapes ? 7 : c.label);
    EXPECT_EQ(WaitKind, c.escapes ? WAIT_FRAMES : WAIT_IDLE);
    EXPECT_EQ(gWaitCounter, c.escapes ? 20 : 0);
  }
}

}  // namespace
