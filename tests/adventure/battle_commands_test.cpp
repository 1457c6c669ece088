// The script's battle commands on a real battle stage: a fight set up by
// the script starts after its checkpoint save, stage commands without a
// battle and a fight that cannot start leave the script running, the
// outcome commands answer, the waiting commands park the script, and a
// retry from the checkpoint starts the fight again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/base/flow_state.h"
#include "adventure/base/wait_state.h"
#include "adventure/records/save_slot.h"
#include "adventure/script/script_commands.h"
#include "adventure/script_fixture.h"
#include "battle/battle_fixture.h"
#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/mscr.h"
#include "battle/tama.h"
#include "battle/waza.h"
#include "battle/waza_step.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "host/text.h"
#include "platform/shell/app.h"
#include "stage/battle_view.h"
#include "stage/map.h"
#include "stage/map_fixture.h"
#include "stage/sprite.h"
#include "stage/stage_fixture.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

using tvo_test::Cmd;

// One system call with integer arguments, its result kept in variable 200.
std::string Call(int32_t command, std::initializer_list<int32_t> args) {
  std::string s = "  push 200\n";
  for (int32_t a : args) s += "  push " + std::to_string(a) + "\n";
  s += "  sys " + std::to_string(command) + ", " + std::to_string(args.size()) + "\n";
  s += "  sys 97, 2\n  clear\n";
  return s;
}

// The script's set-up of a fight on the map "Field": both models loaded,
// the player's mecha (model 0) and an AI enemy (model 1), a knock-out
// event for each.
std::string SetUpFight(const std::string& map = "Field") {
  return Cmd(132, {}) + Cmd(152, {"\"" + map + "\"", "0"}) + Cmd(164, {"0", "-1", "0"}) +
         Cmd(164, {"1", "-1", "0"}) + Cmd(167, {"0", "0", "0", "0", "0", "300", "400", "0"}) +
         Cmd(167, {"1", "1", "1", "0", "4", "380", "400", "0"}) + Cmd(206, {}) +
         Cmd(207, {"0", "2", "1", "0"}) + Cmd(207, {"1", "2", "0", "0"});
}

int32_t TraceCount(const std::string& utf8) {
  const std::string sjis = host::Utf8ToSjis(utf8);
  int32_t n = 0;
  for (const std::string& line : host::headless::TraceLines()) {
    n += line.find(sjis) != std::string::npos;
  }
  return n;
}

class BattleCommandsTest : public tvo_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    for (int32_t type : {0, 1}) {
      MekaType& t = MekaTypeTable[type];
      t = MekaType{};
      std::snprintf(t.file_stem, sizeof t.file_stem, "Model%d", type);
      std::snprintf(t.name, sizeof t.name, "Model%d", type);
    }
    // The battle stage as the game wires it.
    ASSERT_EQ(TASK_Init(), 1);
    ASSERT_EQ(SPR_Init(), 1);
    BattleViewHooks = BattleViewHookTable{};
    BattleViewHooks.super_count = [] { return int32_t{SuperWazaCount}; };
    BattleViewHooks.state_alloc = WAZA_State_Alloc;
    BattleViewHooks.state_free = WAZA_State_Free;
    BattleViewHooks.anim_ended = WAZA_Anim_Ended;
    BattleViewHooks.step_time = WAZA_Step_Time;
    BattleViewHooks.speed_classes = WAZA_Speed_Classes;
    BattleViewHooks.bullet_follow = TAMA_Follow_Refs;
    BattleViewHooks.meka_task = [](int32_t id) { return MekaSlots[id]; };
    MEKA_Init();
    MEKA_Battle_Data_Clear();
    mode_ = CurMainMode;
    map_test::WriteChipPicture(64, 64);
    map_test::WriteMap("Field", map_test::MakeMap(80, 30, {}));
    host::CreateDirectory("Bmp\\Meka");
    for (int32_t type : {0, 1}) {
      ASSERT_TRUE(SprFileWrite("Bmp\\Meka\\Model" + std::to_string(type) + ".spr",
                               battle_test::MekaSprite(1, {0}, {{6, {0}}, {26, {0}}})));
    }
    Map_Init();
    BattleScriptHooks = BattleScriptHookTable{};
    BattleScriptHooks.set_wait_kind = [](int32_t kind) {
      parks_.push_back({kind, host::FileExists(SaveSlotPath(SLOT_BEFORE_FIGHT))});
      SetWaitKind(kind);
    };
    parks_.clear();
    Battle_Reset();
  }
  void TearDown() override {
    Battle_End();
    BattleScriptHooks = BattleScriptHookTable{};
    CurMainMode = mode_;
    MEKA_Battle_Data_Clear();
    SPR_Release_All();
    TASK_Release();
    stage_test::ClearSurfaceTable();
    BattleViewHooks = BattleViewHookTable{};
    for (int32_t type : {0, 1}) MekaTypeTable[type] = MekaType{};
    ScriptTest::TearDown();
  }
  int32_t mode_ = 0;
  int32_t Result() const { return Var(200); }

  struct Park {
    int32_t kind;
    bool saved;  // the checkpoint file existed when the script was parked
  };
  static std::vector<Park> parks_;
};

std::vector<BattleCommandsTest::Park> BattleCommandsTest::parks_;

TEST_F(BattleCommandsTest, AFightStartsOnlyAfterItsCheckpointIsSaved) {
  Run(SetUpFight() + Cmd(135, {}) + Cmd(97, {"100", "1"}));
  ASSERT_TRUE(Map_Is_Loaded());
  ASSERT_NE(MekaSlots[0], nullptr);
  ASSERT_NE(MekaSlots[1], nullptr);
  EXPECT_EQ(CurMainMode, MAIN_MODE_BATTLE);
  EXPECT_EQ(WaitKind, WAIT_SUSPENDED);
  EXPECT_EQ(Var(100), 0) << "the script rests until the fight ends";
  ASSERT_EQ(parks_.size(), 1u);
  EXPECT_EQ(parks_[0].kind, WAIT_SUSPENDED);
  EXPECT_TRUE(parks_[0].saved) << "\"Save\\Save999.dat\" is written before the fight starts";
  EXPECT_EQ(SaveSlotPath(SLOT_BEFORE_FIGHT), "Save\\Save999.dat");
}

TEST_F(BattleCommandsTest, StageCommandsWithoutABattleAreIgnoredAndTheScriptGoesOn) {
  // The fight's start, an effect, the map, a model, a mecha, a scripted
  // move, a battle wait and a spawner row.
  const std::vector<std::string> commands = {
      Cmd(135, {}),
      Cmd(142, {"0", "100", "100", "0"}),
      Cmd(152, {"\"Field\"", "0"}),
      Cmd(164, {"0", "-1", "0"}),
      Cmd(167, {"0", "0", "0", "0", "0", "300", "400", "0"}),
      Cmd(186, {"0", "400", "400", "0", "8"}),
      Cmd(195, {}),
      Cmd(205, {"10", "1", "1", "1", "0", "0", "-1"}),
  };
  std::string body;
  for (const std::string& c : commands) body += c;
  Run(body + Cmd(97, {"100", "1"}));
  EXPECT_EQ(Var(100), 1);
  EXPECT_EQ(CurMainMode, mode_);
  EXPECT_FALSE(Map_Is_Loaded());
  EXPECT_EQ(MekaSlots[0], nullptr);
  EXPECT_FALSE(host::FileExists(SaveSlotPath(SLOT_BEFORE_FIGHT)));
  EXPECT_EQ(TraceCount("戦闘が準備されていないので無視しました"),
            static_cast<int32_t>(commands.size()));
}

// A fight whose map, player's mecha or any mecha placed is missing is not
// started: the script runs on and finds no fired event, the branch of a
// lost fight.
TEST_F(BattleCommandsTest, AFightThatCannotBeSetUpLetsTheScriptTakeTheLossBranch) {
  struct Case {
    const char* name;
    std::string setup;
  };
  const Case cases[] = {
      {"no such map", SetUpFight("Nowhere")},
      {"a map name leading out of the map folder", SetUpFight("..\\\\Field")},
      {"no player's mecha", SetUpFight() + Cmd(168, {"0"})},
      {"a mecha that could not be placed",
       SetUpFight() + Cmd(167, {"5", "2", "1", "0", "4", "500", "400", "0"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Run(c.setup + Cmd(135, {}) + Call(208, {}) + Cmd(97, {"100", "1"}));
    EXPECT_EQ(Var(100), 1);
    EXPECT_EQ(Result(), -1);
    EXPECT_EQ(CurMainMode, mode_);
    EXPECT_EQ(TraceCount("戦闘を始められません"), 1);
  }
}

TEST_F(BattleCommandsTest, OutcomeCommandsAnswerAndTheEmptyCommandsDoNothing) {
  Run(SetUpFight() + Call(208, {}));
  EXPECT_EQ(Result(), -1) << "no event has fired";
  Run(Call(150, {}));
  const int32_t kills = Result();
  Run(Call(179, {}));
  EXPECT_EQ(Result(), kills);
  Run(Call(178, {0}));
  EXPECT_EQ(Result(), 100) << "the player's mecha at full HP";
  for (int32_t command : {136, 166}) {
    SCOPED_TRACE(command);
    gGameContext->variables[200] = 7;
    Run(Call(command, {}));
    EXPECT_EQ(Result(), 0);
  }
}

// The preparation, the wave mode and the battle waits park the script: the
// command after them does not run in the same frame.
TEST_F(BattleCommandsTest, SuspendingAndWaitingCommandsParkTheScript) {
  struct Case {
    std::string body;
    int32_t wait_kind;
  };
  const Case cases[] = {
      {Cmd(139, {}), WAIT_SUSPENDED}, {Cmd(141, {"0"}), WAIT_SUSPENDED},
      {Cmd(195, {}), WAIT_IDLE},      {Cmd(196, {"0"}), WAIT_IDLE},
      {Cmd(197, {"1"}), WAIT_IDLE},   {Cmd(198, {}), WAIT_IDLE},
      {Cmd(199, {"0"}), WAIT_IDLE},   {Cmd(200, {"10", "20"}), WAIT_IDLE},
      {Cmd(201, {"0"}), WAIT_IDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    TearDown();
    SetUp();
    Run(SetUpFight() + c.body + Cmd(97, {"100", "1"}));
    EXPECT_EQ(Var(100), 0);
    EXPECT_EQ(WaitKind, c.wait_kind);
  }
}

}  // namespace

namespace {

// A retry after a lost fight: the restart from the checkpoint loads
// "Save\Save999.dat", which rebuilds the stage as it stood before the
// fight, and the script resumes at the fight's start, which starts it again.
TEST_F(BattleCommandsTest, ARetryFromTheCheckpointStartsTheFightAgainFromItsStart) {
  Run(SetUpFight() + Cmd(135, {}) + Cmd(97, {"100", "1"}));
  ASSERT_EQ(CurMainMode, MAIN_MODE_BATTLE);
  // The fight goes on somewhere else, then ends lost.
  mSCR_Chr_Pos_Set(0, 700, 420, 0);
  ASSERT_EQ(MekaSlots[0]->motion->x, 700);
  Battle_Stop();
  Frame();
  ASSERT_EQ(Var(100), 1) << "the script went on after the fight";

  gChosenSlot = SLOT_BEFORE_FIGHT;
  gFlowState = FLOW_RESTART;
  WaitKind = WAIT_MESSAGE;
  // The restart waits for the load's fade before it rebuilds the scene.
  for (int32_t i = 0; i < 200 && CurMainMode != MAIN_MODE_BATTLE; ++i) Frame();
  EXPECT_EQ(CurMainMode, MAIN_MODE_BATTLE);
  EXPECT_EQ(WaitKind, WAIT_SUSPENDED);
  EXPECT_EQ(Var(100), 0) << "the script rests at the fight's start again";
  ASSERT_NE(MekaSlots[0], nullptr);
  ASSERT_NE(MekaSlots[1], nullptr);
  EXPECT_EQ(MekaSlots[0]->motion->x, 300);
  EXPECT_EQ(MekaSlots[0]->motion->y, 400);
  EXPECT_TRUE(Map_Is_Loaded());
}

}  // namespace
