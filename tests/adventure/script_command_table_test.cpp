// The table of script commands: every number 0-210 goes to the group that
// runs it, numbers outside have none, and the executor hands the screens'
// commands, and only those, to the screens' table.
#include "adventure/script/script_command_table.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <initializer_list>
#include <vector>

#include "adventure/base/adv_hooks.h"
#include "adventure/script/script_commands.h"
#include "adventure/script/script_engine.h"
#include "adventure/script/script_executor.h"
#include "adventure/script_fixture.h"

namespace {

struct GroupCommands {
  ScriptCommandGroup group;
  std::vector<int32_t> commands;
};

// Written out by number, as the script knows them.
const GroupCommands kGroups[] = {
    {SCRIPT_GROUP_CONTROL, {5, 6, 10, 11, 31, 94, 95, 96, 99, 100, 104, 105, 123, 136, 166}},
    {SCRIPT_GROUP_FLAGS, {26, 27, 28, 29, 32, 33, 34, 35, 41, 97, 98, 101, 102, 103}},
    {SCRIPT_GROUP_VISUAL, {12, 36, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53,
                           54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 65, 66, 67}},
    {SCRIPT_GROUP_STAND, {71, 72, 73, 74, 75, 76}},
    {SCRIPT_GROUP_WINDOW, {77, 78, 79, 80, 83, 84, 85, 86, 87, 89, 90}},
    {SCRIPT_GROUP_SOUND,
     {106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120}},
    {SCRIPT_GROUP_TITLE, {0, 1, 2, 3, 4, 7, 8, 9, 13, 14, 37, 209}},
    {SCRIPT_GROUP_DATABASE, {15, 16, 17, 18, 19, 20, 21, 22, 23}},
    {SCRIPT_GROUP_BOX, {24, 25, 30, 81, 82, 88, 91, 92, 93, 131}},
    {SCRIPT_GROUP_EFFECT, {38, 39, 40, 64, 68, 69, 70}},
    {SCRIPT_GROUP_SPRITE, {121, 122, 124, 125, 126, 127, 128}},
    {SCRIPT_GROUP_ENDING, {129, 130}},
    // 132-210 but for the no-ops 136 and 166 and the staged scene's 209.
    {SCRIPT_GROUP_BATTLE,
     [] {
       std::vector<int32_t> v;
       for (int32_t n = 132; n <= 210; ++n) {
         if (n != 136 && n != 166 && n != 209) v.push_back(n);
       }
       return v;
     }()},
};

bool IsScreens(ScriptCommandGroup group) {
  return group >= SCRIPT_GROUP_TITLE && group <= SCRIPT_GROUP_ENDING;
}

TEST(ScriptCommandTable, EveryNumberGoesToTheGroupThatRunsIt) {
  std::array<ScriptCommandGroup, SCRIPT_COMMAND_COUNT> expected{};
  for (const GroupCommands& g : kGroups) {
    for (int32_t n : g.commands) {
      ASSERT_EQ(expected[n], SCRIPT_GROUP_NONE) << "listed twice: " << n;
      expected[n] = g.group;
    }
  }
  for (int32_t n = 0; n < SCRIPT_COMMAND_COUNT; ++n) {
    EXPECT_NE(expected[n], SCRIPT_GROUP_NONE) << "not listed: " << n;
    EXPECT_EQ(ScriptCommandGroupOf(n), expected[n]) << "command " << n;
  }
  EXPECT_EQ(SCRIPT_COMMAND_COUNT, 211);
  EXPECT_EQ(CMD_HELL_ENTER, 210);
}

TEST(ScriptCommandTable, NumbersOutsideTheTableHaveNoGroup) {
  for (int32_t n : {INT32_MIN, -1024, -1, 211, 1000, INT32_MAX}) {
    EXPECT_EQ(ScriptCommandGroupOf(n), SCRIPT_GROUP_NONE) << n;
  }
}

// The screens' table as a recorder: it claims what it is given (or not) and
// writes a result either way.
std::vector<int32_t> g_asked;
bool g_claims = true;

bool RecordScreenCommand(int32_t command, const ScriptCell*, int32_t* result) {
  g_asked.push_back(command);
  *result = 1000 + command;
  return g_claims;
}

class ScriptCommandDispatchTest : public tvo_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    g_asked.clear();
    g_claims = true;
    gAdvScreenHooks.run_command = RecordScreenCommand;
  }
  void TearDown() override {
    gAdvScreenHooks.run_command = nullptr;
    ScriptTest::TearDown();
  }
  int32_t Execute(int32_t command) { return ExecuteScriptCommand(command, cells_.data()); }

  std::array<ScriptCell, 64> cells_{};
};

TEST_F(ScriptCommandDispatchTest, ScreensCommandsGoToTheScreensTableWithTheirResult) {
  for (const GroupCommands& g : kGroups) {
    if (!IsScreens(g.group)) continue;
    for (int32_t n : g.commands) {
      g_asked.clear();
      EXPECT_EQ(Execute(n), 1000 + n);
      EXPECT_EQ(g_asked, std::vector<int32_t>{n});
    }
  }
}

TEST_F(ScriptCommandDispatchTest, OtherCommandsNeverReachTheScreens) {
  // The commands that do nothing, 136 and 166 among the battle's numbers:
  // no trace of a battle not set up, no screen asked.
  for (int32_t n : {31, 99, 100, 123, 136, 166}) {
    EXPECT_EQ(Execute(n), 0) << n;
  }
  // A flag and a battle command with results of their own.
  cells_[0].value = 14;
  Execute(32);
  EXPECT_EQ(Execute(34), 1);
  EXPECT_EQ(Execute(150), 0);
  EXPECT_TRUE(g_asked.empty());
}

TEST_F(ScriptCommandDispatchTest, AScreensCommandRefusedOrWithoutScreensAnswersZero) {
  g_claims = false;
  EXPECT_EQ(Execute(19), 0);
  EXPECT_EQ(g_asked, std::vector<int32_t>{19});
  gAdvScreenHooks.run_command = nullptr;
  EXPECT_EQ(Execute(209), 0);
}

TEST_F(ScriptCommandDispatchTest, UnknownNumbersAreNeitherCarriedOutNorCounted) {
  const int32_t last = gLastCommand, count = gCommandCount;
  for (int32_t n : {-1, 211, 1000}) EXPECT_EQ(Execute(n), 0);
  EXPECT_EQ(gLastCommand, last);
  EXPECT_EQ(gCommandCount, count);
  EXPECT_TRUE(g_asked.empty());
}

}  // namespace
