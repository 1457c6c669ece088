// The AI editor against a running AI: rows inserted and deleted under a
// fight never leave the AI on a row that has gone, and a move row added in
// the editor with a trigger condition is saved, read back, and taken by the
// next AI-against-AI fight exactly when its condition holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/cpu.h"
#include "battle/cpu_ai.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "debug/edit.h"
#include "debug/edit_cpu.h"
#include "host/dialog.h"
#include "host/headless/dialog_control.h"
#include "platform/shell/random.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

using battle_test::CpuBuilder;
using battle_test::MekaSprite;
using battle_test::MekaWorldTest;
using battle_test::TimedEntry;

class EditCpuFightTest : public MekaWorldTest {
 protected:
  void SetUp() override {
    MekaWorldTest::SetUp();
    WriteSprite(1, MekaSprite(1, {0}, {{6, {0}}, {26, {0}}}));
    CpuDebug = {1, 1};
  }
  void TearDown() override {
    host::headless::ResetDialogs();
    Edit_Init();
    Edit_SetCpuData(-1, nullptr);
    MekaWorldTest::TearDown();
  }
  static WazaRecord Technique() {
    WazaRecord r;
    WAZA_Record_Init(&r);
    r.heat_cost = 0;
    r.steps[0].flags = 0;
    r.steps[0].entries = {TimedEntry(5, -1)};
    return r;
  }
  static TaskRecord* Mecha(int32_t id, int32_t x, int32_t y) {
    TaskRecord* t = MEKA_Create(id & 1, id, 1, 0, 4, x, y, 0, 0, 4);
    EXPECT_NE(t, nullptr);
    return t;
  }
  static void Aim(TaskRecord* from, TaskRecord* at) {
    WazaTarget& t = from->technique->targets[WAZA_TARGET_MOVE];
    t.object = at;
    t.x = at->motion->x;
    t.y = at->motion->y;
    t.z = at->motion->z;
  }
  static CpuState* Cpu(TaskRecord* t) { return MEKA_Actor(t)->cpu; }
};

// Every box of the state dialog cleared: no state keeps the row off.
void ClearStates(host::DialogHandle dialog) {
  for (int32_t id = 3193; id <= 3256; ++id) {
    if (host::DialogGetCheck(dialog, id)) host::headless::Click(dialog, id);
  }
}

TEST_F(EditCpuFightTest, RowEditsUnderARunningAiLeaveItNoStaleRow) {
  CpuData data = CpuBuilder(3, {2, 2}, 2, false);
  // The first row outranks the others, so it runs its time through.
  for (CpuMove& m : data.moves) {
    m.trigger.priority = static_cast<int8_t>(&m - data.moves.data() + 1);
    m.move_time = 200;
    m.trigger.chance = 1000;
    m.trigger.own_mask = m.trigger.target_mask = 0;
    m.attack_chance = 1000;
    m.gait = 1;
  }
  for (CpuCombo& c : data.combos) {
    for (CpuAttack& a : c.attacks) {
      a.technique = 0;
      a.trigger.chance = 1000;
      a.trigger.own_mask = a.trigger.target_mask = 0;
      a.time = 30;
    }
  }
  WriteWaza(1, {Technique()});
  WriteCpu(1, data);
  MEKA_Type_Load(1, 0);
  TaskRecord* a = Mecha(1, 100, 100);
  TaskRecord* b = Mecha(2, 140, 100);
  Edit_SetCpuData(1, CPU_Data(1));
  GameSrand(7);
  // The edits come while the mecha are in the middle of moves and
  // combos; the AI then runs on over the rebuilt rows.
  const struct {
    CpuList list;
    CpuListButton button;
  } edits[] = {
      {CPU_LIST_MOVES, CPU_BUTTON_DELETE},  {CPU_LIST_MOVES, CPU_BUTTON_INSERT},
      {CPU_LIST_COMBOS, CPU_BUTTON_DELETE}, {CPU_LIST_ATTACKS, CPU_BUTTON_DELETE},
      {CPU_LIST_COMBOS, CPU_BUTTON_INSERT}, {CPU_LIST_COUNTERS, CPU_BUTTON_DELETE},
      {CPU_LIST_MOVES, CPU_BUTTON_DELETE},  {CPU_LIST_MOVES, CPU_BUTTON_DELETE},
      {CPU_LIST_MOVES, CPU_BUTTON_DELETE},
  };
  int32_t held = 0;
  for (const auto& e : edits) {
    for (int32_t frame = 0; frame < 40; ++frame) {
      Aim(a, b);
      Aim(b, a);
      for (TaskRecord* t : {a, b}) {
        CPU_Exec(t);
        Frame(t);
      }
    }
    for (TaskRecord* t : {a, b}) held += Cpu(t)->move || Cpu(t)->attack;
    EditCpuCombo = 0;
    Edit_CpuListButton(e.list, e.button, 0);
    for (TaskRecord* t : {a, b}) {
      const CpuState* s = Cpu(t);
      EXPECT_EQ(s->move, nullptr);
      EXPECT_EQ(s->attack, nullptr);
      EXPECT_EQ(s->counter, nullptr);
      EXPECT_EQ(s->combo_index, -1);
    }
  }
  EXPECT_GT(held, 4);
  // With every move gone the AI stands and chooses nothing.
  ASSERT_TRUE(EditCpu->moves.empty());
  for (int32_t frame = 0; frame < 40; ++frame) {
    for (TaskRecord* t : {a, b}) CPU_Exec(t);
  }
  EXPECT_EQ(Cpu(a)->move, nullptr);
  TASK_Delete(a);
  TASK_Delete(b);
}

TEST_F(EditCpuFightTest, AnInsertedMoveIsSavedAndTakenWhenItsConditionHolds) {
  // Row 0 stands still and may always be chosen, but never cuts into a
  // row of a higher priority (a smaller number).
  CpuData data = CpuBuilder(1, {}, 0, false);
  data.moves[0].trigger.priority = 9;
  data.moves[0].trigger.chance = 1000;
  data.moves[0].trigger.own_mask = data.moves[0].trigger.target_mask = 0;
  data.moves[0].move_time = 20;
  data.moves[0].end_mask = 0;
  WriteWaza(1, {Technique()});
  WriteCpu(1, data);
  MEKA_Type_Load(1, 0);

  // In the editor's windows: a walk appended to the move list that fires
  // only within 120 of its target, in no state kept off, then saved.
  Edit_Init();
  host::headless::ResetDialogs();
  Edit_OpenMekaList();
  host::DialogHandle meka_list = host::headless::FindDialog(137);
  host::headless::Select(meka_list, 1128, 1);
  host::headless::Click(meka_list, 1041);
  host::DialogHandle root = host::headless::FindDialog(DLG_CPU_ALGORITHM);
  ASSERT_NE(root, 0);
  host::headless::Click(root, 1043);
  host::DialogHandle list = host::headless::FindDialog(DLG_CPU_MOVE_LIST);
  host::headless::DoubleClick(list, 1868, 1);
  ASSERT_EQ(EditCpuMove, 1);
  host::DialogHandle row = host::headless::FindDialog(DLG_CPU_MOVE);
  host::headless::Click(row, 6401);       // 歩行
  host::headless::Type(row, 1876, "15");  // 移動時間
  host::headless::Type(row, 1872, "2");   // 移動速度
  host::headless::SetModalHandler([](host::DialogHandle h) {
    if (host::DialogId(h) == DLG_CPU_TRIGGER) {
      host::headless::Type(h, 1867, "0");     // 発動範囲
      host::headless::Type(h, 1868, "120");   // ～
      host::headless::Type(h, 1871, "1000");  // 発動確率
      host::headless::Click(h, 1040);         // 条件(自分)
      host::headless::Click(h, 1041);         // 条件(敵)
    } else if (host::DialogId(h) == DLG_CPU_STATE) {
      ClearStates(h);
    }
  });
  host::headless::Click(row, 1041);  // 発動条件
  host::headless::Click(row, 1054);  // 終了条件
  const CpuMove edited = CPU_Data(1)->moves[1];
  EXPECT_EQ(edited.gait, 1);
  EXPECT_EQ(edited.trigger.own_mask | edited.trigger.target_mask | edited.end_mask, 0u);
  host::headless::Click(root, 1040);  // 保存
  // F9: the mecha list again, which gives back the edit's references.
  Edit_OpenMekaList();
  host::headless::ResetDialogs();

  // The file read back holds the new row as edited.
  const battle_test::Bytes file = Read("Dat\\Cpu\\Meka01.cpu");
  CpuData back;
  ASSERT_TRUE(DecodeCpuFile(file.data(), file.size(), &back));
  ASSERT_EQ(back.moves.size(), 2u);
  CpuData expected = back;
  expected.moves[1] = edited;
  EXPECT_EQ(EncodeCpuFile(back), EncodeCpuFile(expected));
  EXPECT_EQ(back.moves[1].trigger.distance[1], 120);

  // The next fight loads the saved data. Each frame the trace notes when
  // a mecha starts the new row and how far its target was.
  MEKA_Type_Unload(1);
  ASSERT_EQ(CPU_Data(1), nullptr);
  MEKA_Type_Load(1, 0);
  ASSERT_EQ(CPU_Data(1)->moves.size(), 2u);
  struct Start {
    int32_t frame;
    int64_t distance;
  };
  auto fight = [&](int32_t gap) {
    TaskRecord* a = Mecha(1, 100, 100);
    TaskRecord* b = Mecha(2, 100 + gap, 100);
    GameSrand(20261219);
    std::vector<Start> trace;
    int64_t nearest = INT64_MAX;
    for (int32_t frame = 0; frame < 600; ++frame) {
      for (TaskRecord* t : {a, b}) {
        TaskRecord* other = t == a ? b : a;
        Aim(t, other);
        const int64_t dx = other->motion->x - t->motion->x;
        const int64_t dy = other->motion->y - t->motion->y;
        const int64_t d2 = dx * dx + dy * dy;
        nearest = std::min(nearest, d2);
        const CpuMove* before = Cpu(t)->move;
        CPU_Exec(t);
        Frame(t);
        const CpuMove* now = Cpu(t)->move;
        if (now && now != before && now == &CPU_Data(1)->moves[1]) trace.push_back({frame, d2});
      }
    }
    TASK_Delete(a);
    TASK_Delete(b);
    return std::make_pair(trace, nearest);
  };
  const auto [far_trace, far_nearest] = fight(300);
  EXPECT_GT(far_nearest, 120 * 120);
  EXPECT_TRUE(far_trace.empty());
  const auto [near_trace, near_nearest] = fight(60);
  EXPECT_FALSE(near_trace.empty());
  for (const Start& s : near_trace) EXPECT_LE(s.distance, 120 * 120) << s.frame;
  MEKA_Type_Unload(1);
}

}  // namespace
