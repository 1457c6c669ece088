// The enemy AI editor on the sample game: the raider's AI gets a move row
// through the editor's windows, with a trigger condition, and is saved; the
// file read back holds it, and the next AI-against-AI fight of two raiders
// takes the row exactly when its condition holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/cpu.h"
#include "battle/cpu_ai.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "debug/edit.h"
#include "debug/edit_cpu.h"
#include "game/headless_run.h"
#include "game/meka_models.h"
#include "game/sample_editor_fixture.h"
#include "host/dialog.h"
#include "host/files.h"
#include "host/headless/dialog_control.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

namespace hl = host::headless;

constexpr int32_t kRaider = 1;

class EditCpuSampleTest : public tvo_test::SampleEditorTest {
 protected:
  static void Aim(TaskRecord* from, TaskRecord* at) {
    WazaTarget& t = from->technique->targets[WAZA_TARGET_MOVE];
    t.object = at;
    t.x = at->motion->x;
    t.y = at->motion->y;
    t.z = at->motion->z;
  }
};

// Every box of the state dialog cleared.
void ClearStates(host::DialogHandle dialog) {
  for (int32_t id = 3193; id <= 3256; ++id) {
    if (host::DialogGetCheck(dialog, id)) hl::Click(dialog, id);
  }
}

TEST_F(EditCpuSampleTest, AMoveRowAddedInTheEditorIsTakenWhenItsConditionHolds) {
  const std::vector<uint8_t> before = Read("Dat\\Cpu\\Raider.cpu");
  CpuData original;
  ASSERT_TRUE(DecodeCpuFile(before.data(), before.size(), &original));
  const size_t rows = original.moves.size();

  // The mecha list, "行動" on the raider, "移動設定", the new-row line.
  Edit_OpenMekaList();
  host::DialogHandle meka_list = hl::FindDialog(137);
  ASSERT_NE(meka_list, 0);
  hl::Select(meka_list, 1128, kRaider);
  hl::Click(meka_list, 1041);
  host::DialogHandle root = hl::FindDialog(DLG_CPU_ALGORITHM);
  ASSERT_NE(root, 0);
  hl::Click(root, 1043);
  host::DialogHandle list = hl::FindDialog(DLG_CPU_MOVE_LIST);
  ASSERT_NE(list, 0);
  hl::DoubleClick(list, 1868, static_cast<int32_t>(rows));
  ASSERT_EQ(EditCpuMove, static_cast<int32_t>(rows));
  // A walk at the target, ahead of the standing rows (priority 7), only
  // within 120 of it.
  host::DialogHandle row = hl::FindDialog(DLG_CPU_MOVE);
  ASSERT_NE(row, 0);
  hl::Click(row, 6401);       // 歩行
  hl::Click(row, 3162);       // 攻撃目標
  hl::Type(row, 1876, "15");  // 移動時間
  hl::Type(row, 1872, "2");   // 移動速度
  hl::SetModalHandler([](host::DialogHandle h) {
    if (host::DialogId(h) == DLG_CPU_TRIGGER) {
      hl::Type(h, 1863, "7");     // 優先順位
      hl::Type(h, 1867, "0");     // 発動範囲
      hl::Type(h, 1868, "120");   // ～
      hl::Type(h, 1871, "1000");  // 発動確率
      hl::Click(h, 1040);         // 条件(自分)
      hl::Click(h, 1041);         // 条件(敵)
    } else if (host::DialogId(h) == DLG_CPU_STATE) {
      ClearStates(h);
    }
  });
  hl::Click(row, 1041);  // 発動条件
  hl::Click(row, 1054);  // 終了条件
  const CpuMove edited = CPU_Data(kRaider)->moves[rows];
  hl::Click(root, 1040);  // 保存
  EXPECT_EQ(host::DialogGetText(root, EDIT_STATUS_CONTROL), "");
  // F9: the mecha list again gives the edit's references back.
  Edit_OpenMekaList();
  hl::ResetDialogs();

  // The file read back: the rows it had and the new one as edited.
  const std::vector<uint8_t> after = Read("Dat\\Cpu\\Raider.cpu");
  CpuData back;
  ASSERT_TRUE(DecodeCpuFile(after.data(), after.size(), &back));
  ASSERT_EQ(back.moves.size(), rows + 1);
  CpuData expected = original;
  expected.moves.push_back(edited);
  EXPECT_EQ(after, EncodeCpuFile(expected));
  EXPECT_EQ(back.moves[rows].trigger.distance[1], 120);
  EXPECT_EQ(back.moves[rows].trigger.priority, 7);
  EXPECT_EQ(back.moves[rows].gait, 1);

  // The next fight: two raiders loaded from the saved file, AI against AI.
  // The trace notes each start of the new row with the distance to the
  // target at that frame.
  ASSERT_EQ(CPU_Data(kRaider), nullptr);
  MEKA_Type_Load(kRaider, 0);
  ASSERT_NE(CPU_Data(kRaider), nullptr);
  ASSERT_EQ(CPU_Data(kRaider)->moves.size(), rows + 1);
  struct Start {
    int32_t frame;
    int64_t distance2;
  };
  auto fight = [&](int32_t gap) {
    TaskRecord* a = MEKA_Create(0, 1, kRaider, 0, 4, 100, 100, 0, 0, 4);
    TaskRecord* b = MEKA_Create(1, 2, kRaider, 0, 4, 100 + gap, 100, 0, 0, 4);
    EXPECT_TRUE(a && b);
    std::vector<Start> trace;
    if (!a || !b) return trace;
    GameSrand(20261219);
    for (int32_t frame = 0; frame < 600; ++frame) {
      for (TaskRecord* t : {a, b}) {
        TaskRecord* other = t == a ? b : a;
        Aim(t, other);
        const int64_t dx = other->motion->x - t->motion->x;
        const int64_t dy = other->motion->y - t->motion->y;
        const CpuMove* was = MEKA_Actor(t)->cpu->move;
        CPU_Exec(t);
        Frame(t);
        const CpuMove* now = MEKA_Actor(t)->cpu->move;
        if (now && now != was && now == &CPU_Data(kRaider)->moves[rows]) {
          trace.push_back({frame, dx * dx + dy * dy});
        }
      }
    }
    TASK_Delete(a);
    TASK_Delete(b);
    return trace;
  };
  // Placed 300 apart the raiders walk up to each other before the row can
  // start; placed 60 apart it starts at once.
  const std::vector<Start> far = fight(300);
  const std::vector<Start> near = fight(60);
  ASSERT_FALSE(near.empty());
  EXPECT_EQ(near.front().frame, 0);
  if (!far.empty()) {
    EXPECT_GT(far.front().frame, 0);
  }
  for (const std::vector<Start>* starts : {&far, &near}) {
    for (const Start& s : *starts) EXPECT_LE(s.distance2, 120 * 120) << s.frame;
  }
  MEKA_Type_Unload(kRaider);
}

}  // namespace
