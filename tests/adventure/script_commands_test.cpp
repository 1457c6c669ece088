// The script command executor: the counting frame with the read positions
// and the resume pass-over, the flag, variable and item commands, scripts
// and labels, scene and sound commands on the headless audio, the index
// checks, and a save taken mid-script that resumes at its command.
#include "adventure/script/script_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/flow_state.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/fake_screens.h"
#include "adventure/gfx/dib.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/run/music.h"
#include "adventure/run/save_game.h"
#include "adventure/run/script_loading.h"
#include "adventure/scene/stand_image.h"
#include "adventure/script/game_script_engine.h"
#include "adventure/script/script_engine.h"
#include "adventure/script/script_executor.h"
#include "adventure/script_fixture.h"
#include "adventure/text/message_window.h"
#include "battle/battle_script.h"
#include "host/audio.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/random.h"
#include "platform/sound/music_stream.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"

namespace {

uint32_t Status(SoundBuffer* sound) {
  host::Voice* v = sound ? sound->Buffer() : nullptr;
  return v ? host::VoiceGetStatus(v) : 0;
}

// One system call with integer arguments, its result kept in variable 200.
std::string Call(int32_t command, std::initializer_list<int32_t> args) {
  std::string s = "  push 200\n";
  for (int32_t a : args) s += "  push " + std::to_string(a) + "\n";
  s += "  sys " + std::to_string(command) + ", " + std::to_string(args.size()) + "\n";
  s += "  sys 97, 2\n  clear\n";
  return s;
}

using tvo_test::Cmd;

std::string Quote(const std::string& text) {
  return "\"" + text + "\"";
}

class ScriptCommandsTest : public tvo_test::ScriptTest {
 protected:
  // A row of ScriptInfo.dat: the script index of that name.
  void ListScript(int32_t row, const char* name) {
    std::snprintf(gScriptInfo[row].name, sizeof gScriptInfo[row].name, "%s", name);
  }
  int32_t Result() const { return Var(200); }
};

TEST_F(ScriptCommandsTest, ScriptSetsFlagsAndVariablesAndBranchesOnThem) {
  // Item 14 obtained and variable 10 at 5 take the first way; otherwise the
  // second.
  const char* script = R"(
.label 0
  push 10
  push 5
  sys 97, 2
  clear
  push 14
  sys 32, 1
  clear
  push 14
  sys 34, 1
  push 10
  sys 98, 1
  push 5
  eq
  and
  jz other
  push 20
  push 1
  sys 97, 2
  clear
  end
other:
  push 20
  push 2
  sys 97, 2
  clear
)";
  AddScript("Branch.bin", script);
  Start("Branch.bin");
  Frame();
  EXPECT_EQ(Var(10), 5);
  EXPECT_EQ(gSystemData.item_obtained[14], 1);
  EXPECT_EQ(Var(20), 1);
  EXPECT_EQ(WaitKind, WAIT_IDLE);

  // The other way.
  AddScript("Branch2.bin", R"(
.label 0
  push 10
  push 4
  sys 97, 2
  clear
  push 10
  sys 98, 1
  push 5
  eq
  jz other
  push 20
  push 1
  sys 97, 2
  clear
  end
other:
  push 20
  push 2
  sys 97, 2
  clear
)");
  Start("Branch2.bin");
  Frame();
  EXPECT_EQ(Var(20), 2);
}

TEST_F(ScriptCommandsTest, ResumedLabelPassesOverCommandsBelowTheSavedPosition) {
  gSystemData.item_obtained[3] = 1;
  gSystemData.item_active[3] = 1;
  gGameContext->variables[7] = 42;
  AddScript("Resume.bin", R"(
.label 0
  push 1
  push 11
  sys 97, 2
  clear
  local 0
  push 3
  sys 34, 1
  assign
  clear
  local 1
  push 7
  sys 98, 1
  assign
  clear
  local 2
  push 3
  sys 35, 1
  assign
  clear
  push 2
  local 0
  sys 97, 2
  clear
  push 3
  local 1
  sys 97, 2
  clear
  push 4
  local 2
  sys 97, 2
  clear
)");
  Start("Resume.bin");
  // As a load leaves it: the label restarted, the saved position 5.
  gGameContext->position = 5;
  Frame();
  EXPECT_EQ(Var(1), 0);   // command 1: passed over
  EXPECT_EQ(Var(2), 1);   // command 34 answered while passing over
  EXPECT_EQ(Var(3), 42);  // so did command 98
  EXPECT_EQ(Var(4), 0);   // command 35 answered 0
  // From the fifth command on the position follows the count.
  EXPECT_EQ(gGameContext->position, 7);
  EXPECT_EQ(gCommandCount, 7);
}

TEST_F(ScriptCommandsTest, ExecuteAllCarriesOutCommandsBelowThePosition) {
  gExecuteAll = 1;
  AddScript("All.bin", ".label 0\n" + Cmd(97, {"1", "11"}) + Cmd(97, {"2", "12"}));
  Start("All.bin");
  gGameContext->position = 5;
  Frame();
  EXPECT_EQ(Var(1), 11);
  EXPECT_EQ(Var(2), 12);
  // The position is not moved back or forward below it.
  EXPECT_EQ(gGameContext->position, 5);
}

TEST_F(ScriptCommandsTest, ReadPositionOnlyGrowsAndIsSkippedOutsideTheTable) {
  ListScript(9, "Read.bin");
  AddScript("Read.bin", ".label 0\n" + Cmd(31, {}) + Cmd(31, {}) + Cmd(31, {}) + Cmd(94, {"1000"}) +
                            Cmd(31, {}));
  Start("Read.bin");
  Frame();
  ASSERT_EQ(gGameContext->script_index, 9);
  EXPECT_EQ(*ReadPositionEntry(9, 0), 4);
  WaitKind = WAIT_RUN;
  Frame();
  EXPECT_EQ(*ReadPositionEntry(9, 0), 5);
  // Entering the label again from its start does not lower it.
  Start("Read.bin");
  Frame();
  EXPECT_EQ(gGameContext->position, 4);
  EXPECT_EQ(*ReadPositionEntry(9, 0), 5);

  // A label or script index outside the table (a damaged save) marks
  // nothing and breaks nothing.
  std::vector<int32_t> before(gSystemData.read_positions,
                              gSystemData.read_positions + SD_SCRIPTS * SD_LABELS);
  for (auto [script, label] : {std::pair{9, 576}, {9, -1}, {261, 0}, {-1, 0}}) {
    Start("Read.bin");
    gGameContext->script_index = script;
    gGameContext->label = label;
    Frame();
    EXPECT_EQ(gGameContext->position, 4);
  }
  EXPECT_TRUE(std::equal(before.begin(), before.end(), gSystemData.read_positions));
}

TEST_F(ScriptCommandsTest, ObtainingAnItemSetsItsFlagsSwitchesAndSpecialSelection) {
  struct Case {
    const char* name;
    int32_t item;
    int32_t special_before;
    int32_t active_29;
    int32_t special_after;
    int32_t active_after;
    int32_t switch_index;  // -1: none
  };
  const Case cases[] = {
      {"special, none selected", 14, 0, 0, 2, 1, -1},
      {"special, the same selected", 14, 2, 0, 2, 1, -1},
      {"special, another selected", 14, 3, 0, 3, 0, -1},
      {"first special", 13, 0, 0, 1, 1, -1},
      {"last special", 18, 0, 0, 6, 1, -1},
      {"plain item", 12, 0, 0, 0, 1, -1},
      {"item 24", 24, 0, 0, 0, 1, 0},
      {"item 25", 25, 0, 0, 0, 1, 2},
      {"item 26", 26, 0, 0, 0, 1, 1},
      {"item 27", 27, 0, 0, 0, 1, 3},
      {"item 28 after 29", 28, 0, 1, 0, 0, -1},
      {"item 28 alone", 28, 0, 0, 0, 1, -1},
      {"item 29", 29, 0, 0, 0, 0, -1},
      {"last flag", 57, 0, 0, 0, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    gSystemData.special_item = c.special_before;
    gSystemData.item_active[29] = c.active_29;
    Run(Cmd(32, {std::to_string(c.item)}));
    EXPECT_EQ(gSystemData.item_obtained[c.item], 1);
    EXPECT_EQ(gSystemData.item_active[c.item], c.active_after);
    EXPECT_EQ(gSystemData.special_item, c.special_after);
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(gSystemData.item_switches[i], i == c.switch_index ? 1 : 0);
    }
    // Without a detail window the script runs on.
    EXPECT_EQ(WaitKind, WAIT_IDLE);
    // The flags are kept at once.
    EXPECT_TRUE(host::FileExists(CONFIG_PATH));
  }
}

TEST_F(ScriptCommandsTest, ObtainingAnItemWithADetailWindowWaitsForAKeyWithTheSystemSound) {
  AddWav("System09.wav", 300);
  gSystemSounds[8] = gSoundCache->Get(gMainFileSystem, "System09.wav");
  std::snprintf(gItemInfo[5].name, sizeof gItemInfo[5].name, "Key");
  adv_test::InstallFakeScreens();
  auto* window = new adv_test::FakeDetailWindow();
  AddScreenObject(window, nullptr);
  gCurrentScreens.detail_window = window;
  Run(Cmd(32, {"5"}) + Cmd(97, {"100", "1"}));
  EXPECT_EQ(WaitKind, WAIT_KEY);
  EXPECT_NE(Status(gSystemSounds[8]) & host::VOICE_PLAYING, 0u);
  EXPECT_EQ(Var(100), 0);
  Frame(MOUSE_LEFT_PRESSED);
  EXPECT_EQ(Var(100), 1);
}

TEST_F(ScriptCommandsTest, ReadingCommandsAnswerFromTheirTables) {
  gSystemData.item_obtained[6] = 1;
  gSystemData.item_active[6] = 0;
  gSystemData.item_active[7] = 1;
  gGameContext->variables[231] = -8;
  struct Case {
    int32_t command;
    int32_t arg;
    int32_t result;
  };
  const Case cases[] = {
      {34, 6, 1},
      {34, 7, 0},
      {35, 6, 0},
      {35, 7, 1},
      {98, 231, -8},
      {34, 58, 0},
      {35, -1, 0},
      {98, 232, 0},
      {98, -5, 0},
      // Wave 0 of the wave mode is not above 29.
      {98, 998, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.arg);
    gGameContext->variables[200] = 12345;
    Run(Call(c.command, {c.arg}));
    EXPECT_EQ(Result(), c.result);
  }
}

TEST_F(ScriptCommandsTest, CommandNinetyEightAnswersTheEndingQuestions) {
  struct Case {
    const char* name;
    int32_t scene_323_reached;
    std::vector<int32_t> kind_4;   // FlowInfo records of kind 4
    std::vector<int32_t> reached;  // scene records with [1] set
    int32_t answer_999, answer_1000;
  };
  const Case cases[] = {
      {"nothing of kind 4", 0, {}, {}, 0, 1},
      {"all of kind 4 reached", 1, {3, 40, 325}, {3, 40, 325}, 1, 1},
      {"one of kind 4 not reached", 0, {3, 40}, {3}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    gSystemData.scene_records[323][0] = c.scene_323_reached;
    for (int32_t i : c.kind_4) gFlowInfo[i].kind = 4;
    gFlowInfo[7].kind = 3;  // other kinds do not count
    for (int32_t i : c.reached) gSystemData.scene_records[i][1] = 1;
    Run(Call(98, {999}));
    EXPECT_EQ(Result(), c.answer_999);
    Run(Call(98, {1000}));
    EXPECT_EQ(Result(), c.answer_1000);
  }
}

TEST_F(ScriptCommandsTest, ChaptersAndScenesAreEnteredAndLeftInBothRecords) {
  Run(Cmd(102, {"5"}) + Cmd(103, {"300"}));
  const GameContext& c = *gGameContext;
  EXPECT_EQ(c.map_chapter, 5);
  EXPECT_EQ(gSystemData.chapter_records[5][0], 1);
  EXPECT_EQ(gSystemData.chapter_records[5][1], 1);
  EXPECT_EQ(gSystemData.chapter_records[5][2], 0);
  EXPECT_EQ(c.chapter_records[5][5], 1);
  EXPECT_EQ(c.chapter_records[5][6], 1);
  EXPECT_EQ(c.chapter_records[5][7], 0);
  EXPECT_EQ(c.map_scene, 300);
  EXPECT_EQ(gSystemData.scene_records[300][1], 1);

  // The next chapter leaves the current one. A scene beyond the settings
  // block's records lives in the context only.
  Run(Cmd(102, {"93"}) + Cmd(103, {"359"}));
  EXPECT_EQ(gSystemData.chapter_records[5][2], 1);
  EXPECT_EQ(c.chapter_records[5][7], 1);
  EXPECT_EQ(c.map_chapter, 93);
  EXPECT_EQ(gSystemData.scene_records[300][2], 1);
  EXPECT_EQ(c.scene_records[300][7], 1);
  EXPECT_EQ(c.map_scene, 359);
  EXPECT_EQ(c.scene_records[359][5], 1);
}

TEST_F(ScriptCommandsTest, IndicesOutsideTheirTablesDoNothing) {
  struct Case {
    const char* name;
    std::string body;
  };
  const std::string long_text = Quote(std::string(40, 'n'));
  const Case cases[] = {
      {"variable 232", Cmd(97, {"232", "1"})},
      {"variable -1", Cmd(97, {"-1", "1"})},
      {"item 58", Cmd(32, {"58"})},
      {"item -3", Cmd(32, {"-3"})},
      {"hint 58", Cmd(33, {"58"})},
      {"scene gallery 41", Cmd(101, {"41"})},
      {"chapter 94", Cmd(102, {"94"})},
      {"scene 360", Cmd(103, {"360"})},
      {"speaker 20", Cmd(87, {"20", long_text})},
      {"choice 5", Cmd(90, {"5", long_text})},
      {"stand slot 5", Cmd(71, {"5", "3"})},
      {"stand slot -1", Cmd(75, {"-1"})},
      {"window 16", Cmd(77, {"16", "0", "0", "0", "10", "10"})},
      {"window -1", Cmd(83, {"-1", "0", long_text})},
      {"sprite 128", Cmd(121, {"128", Quote("a.ani"), "0", "0", "0"})},
      {"choice variable 232", Cmd(88, {"232", "\"a\"", "\"b\"", "\"\"", "\"\"", "\"\""})},
      {"staff roll entry 16", Cmd(129, {"6", "0", "16", "0", "0", "0", "0"})},
      {"bgm 30", Cmd(112, {"30"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    gGameContext->script_index = -1;  // no read marks
    SystemData settings = gSystemData;
    GameContextRecord before{};
    gGameContext->ToRecord(&before);
    AddScript("T.bin", ".label 0\n" + c.body + Cmd(97, {"100", "1"}));
    LoadScript("T.bin", 0);
    gGameContext->script_index = -1;
    WaitKind = WAIT_RUN;
    Frame();
    EXPECT_EQ(Var(100), 1);
    EXPECT_EQ(WaitKind, WAIT_IDLE);
    gGameContext->variables[100] = 0;
    gGameContext->position = 0;
    GameContextRecord after{};
    gGameContext->ToRecord(&after);
    std::memset(before.saved_time, 0, sizeof before.saved_time);
    std::memset(after.saved_time, 0, sizeof after.saved_time);
    std::memset(before.script_name, 0, sizeof before.script_name);
    std::memset(after.script_name, 0, sizeof after.script_name);
    after.script_index = before.script_index;
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&settings, &gSystemData, sizeof settings), 0);
  }
}

TEST_F(ScriptCommandsTest, TextArgumentsAreCutToTheirFieldsAtWholeCharacters) {
  // 40 double-byte characters: "あ" x 40.
  std::string sjis;
  for (int i = 0; i < 40; ++i) sjis += "\\x82\\xa0";
  Run(Cmd(87, {"3", Quote(sjis)}) + Cmd(90, {"4", Quote(sjis)}) + Cmd(90, {"0", "\"yes\""}));
  const GameContext& c = *gGameContext;
  // 31 bytes of room: 15 whole characters.
  EXPECT_EQ(std::strlen(c.speaker_names[3]), 30u);
  EXPECT_EQ(std::strlen(c.choices[4]), 62u);
  EXPECT_STREQ(c.choices[0], "yes");
  Run(Cmd(89, {}));
  for (const auto& choice : c.choices) EXPECT_STREQ(choice, "");
}

TEST_F(ScriptCommandsTest, ScriptAndLabelCommandsMoveTheScript) {
  ListScript(2, "Other.bin");
  AddScript("Other.bin", R"(
.label 0
  end
.label 1
  push 30
  push 1
  sys 97, 2
  clear
  push 2
  sys 105, 1
  clear
  push 30
  push 9
  sys 97, 2
  clear
.label 2
  push 31
  push 1
  sys 97, 2
  clear
)");
  AddScript("Replay03.bin", ".label 0\n" + Cmd(97, {"32", "1"}));
  Run(Cmd(104, {"\"Other.bin\"", "1"}));
  EXPECT_EQ(Var(30), 1);  // the jump to label 2 passed over the rest of label 1
  EXPECT_EQ(Var(31), 1);
  EXPECT_STREQ(gGameContext->script_name, "Other.bin");
  EXPECT_EQ(gGameContext->script_index, 2);
  EXPECT_EQ(gGameContext->label, 2);

  Run(Cmd(5, {"2"}));
  EXPECT_EQ(Var(32), 1);
  EXPECT_STREQ(gGameContext->script_name, "Replay03.bin");

  Run(Cmd(11, {}) + Cmd(97, {"33", "1"}));
  EXPECT_EQ(CurMainMode, MAIN_MODE_QUIT);
  EXPECT_EQ(WaitKind, WAIT_IDLE);
  EXPECT_EQ(Var(33), 0);
}

TEST_F(ScriptCommandsTest, UnknownCommandNumbersDoNothingAndAreNotCounted) {
  Run(Call(211, {1}) + Call(1000, {1}));
  EXPECT_EQ(Result(), 0);
  // Only the two commands 97 that store the results are counted.
  EXPECT_EQ(gCommandCount, 2);
}

TEST_F(ScriptCommandsTest, SceneCommandsSetTheirWaitsAndContext) {
  struct Case {
    const char* name;
    std::string body;
    int32_t wait;  // left by the command
    bool ends;     // by itself within a few seconds (the effect plays out)
  };
  const Case cases[] = {
      {"fade in", Cmd(46, {"20"}), WAIT_EFFECT_GONE, true},
      {"fade out", Cmd(47, {"20"}), WAIT_EFFECT_GONE, true},
      {"fade kind 2", Cmd(48, {"9"}), WAIT_EFFECT_GONE, true},
      {"fade kind 3", Cmd(49, {"9"}), WAIT_EFFECT_GONE, true},
      {"fade kind 4", Cmd(52, {"9"}), WAIT_EFFECT_GONE, true},
      {"fade kind 5", Cmd(53, {"9"}), WAIT_EFFECT_GONE, true},
      {"no effect", Cmd(58, {"1", "2"}), WAIT_EFFECT_GONE, true},
      {"cross fade", Cmd(60, {"7", "20"}), WAIT_EFFECT_GONE, true},
      {"quake", Cmd(61, {"100", "5", "0", "0"}), WAIT_EFFECT_GONE, true},
      {"dim", Cmd(51, {"0"}), WAIT_EFFECT_READY, true},
      {"undim", Cmd(50, {"0"}), WAIT_EFFECT_END, true},
      {"shake", Cmd(62, {"64", "8"}), WAIT_SHAKE, true},
      {"frames", Cmd(94, {"3"}), WAIT_FRAMES, true},
      {"message", Cmd(96, {}), WAIT_MESSAGE, false},
      {"sound", Cmd(111, {}), WAIT_SOUND, true},
      {"visual and flow", Cmd(12, {}), WAIT_MESSAGE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Run(c.body + Cmd(97, {"100", "1"}));
    EXPECT_EQ(WaitKind, c.wait);
    EXPECT_EQ(Var(100), 0);
    FramesWhile(c.wait, 150);
    EXPECT_EQ(Var(100), c.ends ? 1 : 0);
  }
}

TEST_F(ScriptCommandsTest, TileAndStoryTransitionsHoldTheScriptUntilTheyHaveRun) {
  // The frames after the command's own until the script goes on: an effect
  // that gives its slot up when it ends lets the script run in the next
  // frame; the logout and the abort give it up at the reap, a frame later.
  struct Case {
    const char* name;
    std::string body;
    int32_t frames;
    int32_t fill_mode;
  };
  const Case cases[] = {
      // The last tiles (delay 34) are full on update 52, the effect ends on
      // the 53rd.
      {"tile dissolve in", Cmd(54, {"9"}), 53, 0},
      {"tile dissolve out", Cmd(55, {"9"}), 53, 1},
      // 62 updates, then the reap.
      {"logout", Cmd(66, {}), 63, 1},
      // 16 + 16 + 8 + 16 updates, then the reap.
      {"abort", Cmd(67, {}), 57, 1},
      // The gate on update 128, open 32 updates later; the white-out rises
      // for 16 updates and falls for 16.
      {"dive", Cmd(65, {}), 192, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Run(c.body + Cmd(97, {"100", "1"}));
    EXPECT_EQ(WaitKind, WAIT_EFFECT_GONE);
    EXPECT_EQ(FramesWhile(WAIT_EFFECT_GONE, 300), c.frames);
    EXPECT_EQ(Var(100), 1);
    EXPECT_EQ(gGameContext->fill_mode, c.fill_mode);
  }
}

TEST_F(ScriptCommandsTest, DiamondTilesHoldTheScriptUntilTheLastRandomTileIsDone) {
  for (int32_t out : {0, 1}) {
    SCOPED_TRACE(out ? "out" : "in");
    TearDown();
    SetUp();
    // The 81 delays are the generator's next draws, modulo 8.
    GameSrand(31337);
    uint32_t state = 31337;
    int32_t longest = 0;
    for (int32_t i = 0; i < 81; ++i) {
      state = state * 214013u + 2531011u;
      longest = std::max(longest, static_cast<int32_t>((state >> 16) & 0x7FFF) % 8);
    }
    Run(Cmd(56 + out, {"9"}) + Cmd(97, {"100", "1"}));
    EXPECT_EQ(WaitKind, WAIT_EFFECT_GONE);
    // A tile of delay d changes on update d + 1 and is done 8 updates later;
    // the effect ends on the next.
    EXPECT_EQ(FramesWhile(WAIT_EFFECT_GONE, 100), longest + 10);
    EXPECT_EQ(Var(100), 1);
    EXPECT_EQ(gGameContext->fill_mode, out);
  }
}

TEST_F(ScriptCommandsTest, SceneCommandsKeepTheirStateInTheContext) {
  Run(Cmd(26, {}) + Cmd(28, {}) + Cmd(63, {"64", "8"}) + Cmd(86, {"12"}) + Cmd(60, {"7", "1"}));
  const GameContext& c = *gGameContext;
  EXPECT_EQ(c.mono_filter, 1);
  EXPECT_EQ(c.colour_shift, 1);
  EXPECT_EQ(c.shake_amplitude, 64);
  EXPECT_EQ(c.shake_decay, 8);
  EXPECT_EQ(c.chapter_screen_no, 12);
  EXPECT_EQ(c.visual, 7);
  Run(Cmd(27, {}) + Cmd(29, {}) + Cmd(51, {"0"}));
  EXPECT_EQ(c.mono_filter, 0);
  EXPECT_EQ(c.colour_shift, 0);
  EXPECT_EQ(c.dim_flag, 1);
  Run(Cmd(46, {"10"}));
  EXPECT_EQ(c.dim_flag, 0);
  EXPECT_EQ(gFlowState, 0);
  Run(Cmd(12, {}));
  EXPECT_EQ(gFlowState, 17);
}

// Arguments at the ends of the integer range are computed without
// overflow: the replay's file number, the screen shake (growing without end
// it is held at the highest amplitude) and a quake's flash.
TEST_F(ScriptCommandsTest, ArgumentsAtTheIntegerLimitsStaySound) {
  const std::string max = std::to_string(INT32_MAX), min = std::to_string(INT32_MIN);
  struct Case {
    const char* name;
    std::string body;
    const char* script;  // the script that runs on, or null
    int32_t amplitude;   // the shake amplitude three frames later
  };
  const Case cases[] = {
      {"replay after the highest number", Cmd(5, {max}), "Replay2147483648.bin", 0},
      {"replay of the lowest number", Cmd(5, {min}), "Replay-2147483647.bin", 0},
      {"shake grown by the lowest decay", Cmd(63, {"1", min}), nullptr, INT32_MAX},
      {"shake from the lowest amplitude", Cmd(63, {min, "1"}), nullptr, 0},
      {"lowest amplitude less the highest decay", Cmd(63, {min, max}), nullptr, 0},
      {"waited shake with the lowest decay", Cmd(62, {"64", min}), nullptr, INT32_MAX},
      {"quake flash less the lowest decay", Cmd(61, {"64", "8", "100", min}), nullptr, 0},
      {"quake flash from the lowest level", Cmd(61, {"64", "8", min, "1"}), nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    AddScript("Replay2147483648.bin", ".label 0\n" + Cmd(97, {"100", "1"}));
    AddScript("Replay-2147483647.bin", ".label 0\n" + Cmd(97, {"100", "1"}));
    Run(c.body + Cmd(97, {"100", "1"}));
    Frames(3);
    if (c.script) {
      EXPECT_STREQ(gGameContext->script_name, c.script);
    }
    EXPECT_EQ(gGameContext->shake_amplitude, c.amplitude);
    EXPECT_LE(std::abs(gShakeX), gGameContext->shake_amplitude / 16 + 1);
    EXPECT_LE(std::abs(gShakeY), gGameContext->shake_amplitude / 16 + 1);
    // A quake of 64 less 8 a frame is over within ten frames.
    FramesWhile(WAIT_EFFECT_GONE, 10);
    EXPECT_EQ(Var(100), 1);
  }
}

TEST_F(ScriptCommandsTest, StandCommandsLeaveAnOccupiedSlotAloneAndWaitOnlyOverAPicture) {
  GameContext& c = *gGameContext;
  // An occupied slot: nothing changes, not even the context.
  auto* image = new StandImage();
  ScreenObjectParams p{};
  p.words[1] = 2;
  AddScreenObject(image, &p);
  FlushScreenObjects();
  image->state = 1;
  gStandSlots[2] = image;
  c.stand[2] = 5;
  Run(Cmd(71, {"2", "9"}) + Cmd(72, {"2", "9"}));
  EXPECT_EQ(c.stand[2], 5);
  EXPECT_EQ(WaitKind, WAIT_IDLE);

  // An empty slot without a visual: the picture number is kept, no wait.
  Run(Cmd(71, {"1", "8"}));
  EXPECT_EQ(c.stand[1], 8);
  EXPECT_EQ(WaitKind, WAIT_IDLE);

  // With a visual current the script waits for the image to show.
  Fake(&gCurrentScreens.visual);
  Run(Cmd(71, {"3", "4"}));
  EXPECT_EQ(WaitKind, WAIT_STAND_SHOWN);
  EXPECT_EQ(gWaitStandSlot, 3);

  // A pose change over a visual waits for the pose.
  Run(Cmd(73, {"2", "6"}));
  EXPECT_EQ(WaitKind, WAIT_STAND_POSE);
  EXPECT_EQ(gWaitStandSlot, 2);
  EXPECT_EQ(c.stand[2], 6);
  // On an empty slot it does nothing.
  Run(Cmd(73, {"0", "6"}));
  EXPECT_EQ(WaitKind, WAIT_IDLE);
  EXPECT_EQ(c.stand[0], -1);

  // Removal closes the image and waits for the slot to empty.
  Run(Cmd(75, {"2"}));
  EXPECT_EQ(WaitKind, WAIT_STAND_GONE);
  EXPECT_EQ(gWaitStandSlot, 2);
  EXPECT_EQ(c.stand[2], -1);
}

TEST_F(ScriptCommandsTest, MessageCommandsWaitOnTheirWindow) {
  auto* window = new MessageWindow();
  ScreenObjectParams p{};
  p.words[1] = 4;
  AddScreenObject(window, &p);
  gMessageWindows[4] = window;
  Run(Cmd(77, {"4", "0", "10", "10", "200", "100"}));
  EXPECT_EQ(WaitKind, WAIT_WINDOW_OPEN);
  EXPECT_EQ(gWaitWindow, 4);
  Run(Cmd(83, {"4", "1", "\"text\""}));
  EXPECT_EQ(WaitKind, WAIT_MESSAGE);
  EXPECT_EQ(gWaitWindow, 4);
  // A voice pause in the text leaves the voice-mark wait the text set.
  gWaitWindow = 0;
  Run(Cmd(83, {"4", "1", "\"ab@w300cd\""}));
  EXPECT_EQ(WaitKind, WAIT_VOICE_MARK);
  EXPECT_EQ(gWaitWindow, 4);
  EXPECT_EQ(gWaitCounter, 300);
  // A message for a window that does not exist would never end: the script
  // runs on.
  Run(Cmd(83, {"6", "1", "\"text\""}) + Cmd(97, {"100", "1"}));
  EXPECT_EQ(Var(100), 1);
  EXPECT_EQ(WaitKind, WAIT_IDLE);
  Run(Cmd(79, {"9"}));
  EXPECT_EQ(WaitKind, WAIT_WINDOW_GONE);
  EXPECT_EQ(gWaitWindow, 9);
}

TEST_F(ScriptCommandsTest, SoundCommandsPlayOnTheAudioDeviceAndKeepLoopNames) {
  AddWav("Once.wav", 500);
  AddWav("LoopA.wav", 200);
  AddWav("LoopB.wav", 200);
  const std::string long_name(40, 'x');
  Run(Cmd(106, {"\"Once.wav\""}) + Cmd(107, {"\"LoopA.wav\""}) + Cmd(108, {"\"LoopB.wav\""}));
  const GameContext& c = *gGameContext;
  EXPECT_EQ(Status(gScriptSound), host::VOICE_PLAYING);
  EXPECT_EQ(Status(gScriptLoopA), host::VOICE_PLAYING | host::VOICE_LOOPING);
  EXPECT_EQ(Status(gScriptLoopB), host::VOICE_PLAYING | host::VOICE_LOOPING);
  EXPECT_STREQ(c.loop_sound_a, "LoopA.wav");
  EXPECT_STREQ(c.loop_sound_b, "LoopB.wav");
  // The loops go on after their sound's length.
  Frames(20);
  EXPECT_EQ(Status(gScriptSound), 0u);
  EXPECT_NE(Status(gScriptLoopA) & host::VOICE_PLAYING, 0u);

  Run(Cmd(109, {}));
  EXPECT_EQ(Status(gScriptLoopA), 0u);
  EXPECT_STREQ(c.loop_sound_a, "");
  EXPECT_NE(Status(gScriptLoopB) & host::VOICE_PLAYING, 0u);
  Run(Cmd(110, {}));
  EXPECT_EQ(Status(gScriptLoopB), 0u);
  EXPECT_STREQ(c.loop_sound_b, "");

  // A name longer than the context's field is cut there; the sound of that
  // name is still asked for in full.
  Run(Cmd(107, {Quote(long_name)}));
  EXPECT_EQ(gScriptLoopA, nullptr);
  EXPECT_EQ(std::strlen(c.loop_sound_a), 31u);
}

TEST_F(ScriptCommandsTest, MusicCommandsPlayTheTrackAndKeepItInTheContext) {
  AddWav("Track0.wav", 3000);
  AddWav("Track1.wav", 3000);
  std::snprintf(gBgmInfo[0].file, sizeof gBgmInfo[0].file, "Track0.wav");
  std::snprintf(gBgmInfo[1].file, sizeof gBgmInfo[1].file, "Track1.wav");
  gBgmInfo[0].loop = -1;
  gBgmInfo[1].loop = 100;
  struct Case {
    int32_t command;
    int32_t track;
    int32_t context_bgm;
    int32_t playing;  // -1: a fade-out, not checked
  };
  const Case cases[] = {
      {112, 0, 0, 1}, {114, 0, -1, 0},  {113, 1, 1, 1},  {117, 0, -1, -1},
      {115, 0, 0, 1}, {120, 0, -1, -1}, {116, 1, 1, 1},  {114, 0, -1, 0},
      {118, 0, 0, 1}, {119, 1, 1, 1},   {112, 30, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.track);
    const bool takes_track = c.command != 114 && c.command != 117 && c.command != 120;
    Run(takes_track ? Cmd(c.command, {std::to_string(c.track)}) : Cmd(c.command, {}));
    EXPECT_EQ(gGameContext->bgm, c.context_bgm);
    if (c.playing >= 0) {
      EXPECT_EQ(gBgmStream->State() == MUSIC_PLAYING, c.playing == 1);
      EXPECT_EQ((Status(gBgmStream) & host::VOICE_PLAYING) != 0, c.playing == 1);
    }
  }
}

TEST_F(ScriptCommandsTest, DevelopmentCommandWithoutPendingDevelopmentDoesNothing) {
  gGameContext->pending_development = -1;
  Run(Cmd(30, {}) + Cmd(97, {"100", "1"}));
  EXPECT_EQ(Var(100), 1);
}

TEST_F(ScriptCommandsTest, SaveTakenMidScriptResumesAtTheSavedCommand) {
  ListScript(1, "Story.bin");
  AddScript("Story.bin", ".label 0\n.label 1\n" + Cmd(97, {"10", "1"}) + Cmd(97, {"11", "2"}) +
                             Cmd(96, {}) + Cmd(97, {"12", "3"}));
  Start("Story.bin", 1);
  Frame();
  ASSERT_EQ(WaitKind, WAIT_MESSAGE);
  ASSERT_EQ(gGameContext->position, 3);
  ASSERT_EQ(SaveSlot(4, 0), 1);

  // The story goes on, then the save is loaded.
  WaitKind = WAIT_RUN;
  Frame();
  EXPECT_EQ(Var(12), 3);
  gGameContext->variables[10] = gGameContext->variables[11] = gGameContext->variables[12] = 0;
  ASSERT_EQ(LoadSlot(4), 1);
  EXPECT_EQ(Var(10), 1);
  EXPECT_EQ(Var(11), 2);
  EXPECT_EQ(Var(12), 0);
  EXPECT_EQ(gFlowState, 8);
  // The flow machine's rebuild restarts the saved label.
  gScriptEngine->LoadFile(gMainFileSystem, gGameContext->script_name);
  gScriptEngine->JumpToLabel(gGameContext->label);
  gCommandCount = 0;
  WaitKind = WAIT_RUN;
  gGameContext->variables[10] = 0;
  Frame();
  // The first two commands were passed over; the message command at the
  // saved position is carried out again.
  EXPECT_EQ(Var(10), 0);
  EXPECT_EQ(WaitKind, WAIT_MESSAGE);
  EXPECT_EQ(gGameContext->position, 3);
  WaitKind = WAIT_RUN;
  Frame();
  EXPECT_EQ(Var(12), 3);
}

}  // namespace
