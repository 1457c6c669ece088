// The AI editor's windows driven as a user would on the headless host:
// opened from the mecha list, header boxes clamped, the lists and their
// row windows, the condition dialogs, the sound drop-downs and saving.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/cpu.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "debug/edit.h"
#include "debug/edit_cpu.h"
#include "host/dialog.h"
#include "host/files.h"
#include "host/headless/dialog_control.h"
#include "stage/se.h"

namespace {

using battle_test::Bytes;
using battle_test::CpuBuilder;
namespace hl = host::headless;

class EditCpuDialogTest : public battle_test::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    hl::ResetDialogs();
    Edit_Init();
  }
  void TearDown() override {
    hl::ResetDialogs();
    Edit_Init();
    Edit_SetCpuData(-1, nullptr);
    MEKA_Battle_Data_Clear();
    BattleTest::TearDown();
  }
  // Model 1's AI editor, opened from the mecha list's "行動".
  host::DialogHandle Open(const CpuData* data) {
    if (data) Write("Dat\\Cpu\\Meka01.cpu", EncodeCpuFile(*data));
    Edit_OpenMekaList();
    host::DialogHandle list = hl::FindDialog(137);
    EXPECT_NE(list, 0);
    hl::Select(list, 1128, 1);
    hl::Click(list, 1041);
    EXPECT_EQ(EditMeka, 1);
    return hl::FindDialog(DLG_CPU_ALGORITHM);
  }
  static std::vector<std::string> Rows(host::DialogHandle dialog, int32_t list) {
    std::vector<std::string> rows;
    for (int32_t n = 0; n < host::DialogListCount(dialog, list); ++n) {
      rows.push_back(host::DialogListRow(dialog, list, n));
    }
    return rows;
  }
  static bool IsOpen(int32_t id) { return hl::FindDialog(id) != 0; }
  // Answers the modal dialogs by their ids.
  static void OnModal(std::function<void(int32_t id, host::DialogHandle)> answer) {
    hl::SetModalHandler([answer](host::DialogHandle h) { answer(host::DialogId(h), h); });
  }
};

// "(´-｀).o○（新規作成）"
const std::string kNewRow =
    "(\x81L-\x81M).o\x81\x9b\x81i\x90V\x8bK\x8d\xec\x90\xac\x81j";  // (´-｀).o○（新規作成）
// "まずコンボを登録すれ。"
const std::string kNoCombo =
    "\x82\xdc\x82\xb8\x83R\x83\x93\x83{\x82\xf0\x93o\x98^\x82\xb7\x82\xea\x81"
    "B";  // まずコンボを登録すれ。

TEST_F(EditCpuDialogTest, HeaderBoxesStoreClampedAndSaveWritesTheFile) {
  host::DialogHandle w = Open(nullptr);  // no file: the defaults
  ASSERT_NE(w, 0);
  EXPECT_EQ(Read("Dat\\Cpu\\Meka01.cpu").size(), 152u);
  CpuData* cpu = CPU_Data(1);
  ASSERT_EQ(EditCpu, cpu);
  EXPECT_EQ(host::DialogGetText(w, 1201), "10");
  // Word n of the header (耐久力 first 0, second 1; 打撃：威力 first 6).
  const struct {
    int32_t control;
    const char* typed;
    int32_t word, stored;
  } cases[] = {
      {1201, "200", 0, 130}, {1201, "-20", 0, -9}, {1201, "abc", 0, -9},
      {1213, "25", 6, 20},   {1226, "-5", 1, 0},   {1226, "12345", 1, 9999},
  };
  for (const auto& c : cases) {
    hl::Type(w, c.control, c.typed);
    EXPECT_EQ((&cpu->param.durability[0])[c.word], c.stored) << c.control << " " << c.typed;
  }
  hl::Click(w, 1034);  // 多脚型
  EXPECT_EQ(cpu->param.form, 1);
  hl::Click(w, 1035);  // (未定): disabled
  EXPECT_EQ(cpu->param.form, 1);
  hl::Click(w, 1040);
  EXPECT_EQ(host::DialogGetText(w, EDIT_STATUS_CONTROL), "");
  EXPECT_EQ(Read("Dat\\Cpu\\Meka01.cpu"), EncodeCpuFile(*cpu));
  // A file that cannot be replaced: the window says so.
  ASSERT_TRUE(host::DeleteFile("Dat\\Cpu\\Meka01.cpu"));
  ASSERT_TRUE(host::CreateDirectory("Dat\\Cpu\\Meka01.cpu"));
  hl::Click(w, 1040);
  // "セーブできませんでした：" and the file
  EXPECT_EQ(host::DialogGetText(w, EDIT_STATUS_CONTROL),
            "\x83\x5a\x81\x5b\x83\x75\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82"
            "\xbd\x81\x46" +
                CPU_File_Path(1));
}

TEST_F(EditCpuDialogTest, TheMoveListEditsRowsAndItsWindowFollows) {
  CpuData data = CpuBuilder(5, {}, 0, false);
  host::DialogHandle w = Open(&data);
  hl::Click(w, 1043);
  host::DialogHandle list = hl::FindDialog(DLG_CPU_MOVE_LIST);
  ASSERT_NE(list, 0);
  ASSERT_TRUE(IsOpen(DLG_CPU_MOVE));
  EXPECT_EQ(Rows(list, 1868).size(), 6u);
  EXPECT_EQ(Rows(list, 1868).back(), kNewRow);
  EXPECT_EQ(host::DialogListSelection(list, 1868), 0);
  // Insert on row 3 of 5.
  hl::Select(list, 1868, 3);
  hl::Click(list, 1871);
  EXPECT_EQ(CPU_Data(1)->moves.size(), 6u);
  EXPECT_EQ(host::DialogListSelection(list, 1868), 4);
  EXPECT_EQ(CPU_Data(1)->moves[4].speed, 103);
  // The window shows the selected row and stores into it.
  host::DialogHandle row = hl::FindDialog(DLG_CPU_MOVE);
  EXPECT_EQ(host::DialogGetText(row, 1872), "103");
  hl::Type(row, 1876, "10000");  // 移動時間
  EXPECT_EQ(CPU_Data(1)->moves[4].move_time, 9999);
  hl::Click(row, 6402);  // ﾀﾞｯｼｭ
  EXPECT_EQ(CPU_Data(1)->moves[4].gait, 2);
  hl::Click(row, 6404);  // (未定)
  EXPECT_EQ(CPU_Data(1)->moves[4].gait, 2);
  hl::Click(row, 6513);  // 上昇：完全浮遊
  EXPECT_EQ(CPU_Data(1)->moves[4].flags, 0x2000);
  // Remember 2, copy onto 0.
  hl::Select(list, 1868, 2);
  hl::Click(list, 1869);
  EXPECT_EQ(host::DialogListSelection(list, 1868), 3);
  hl::Select(list, 1868, 0);
  hl::Click(list, 1870);
  EXPECT_EQ(host::DialogListSelection(list, 1868), 1);
  EXPECT_EQ(CPU_Data(1)->moves[0].speed, 102);
  // Deleting every row closes the row window.
  while (!CPU_Data(1)->moves.empty()) {
    hl::Select(list, 1868, 0);
    hl::Click(list, 1872);
  }
  EXPECT_FALSE(IsOpen(DLG_CPU_MOVE));
  EXPECT_EQ(Rows(list, 1868), std::vector<std::string>{kNewRow});
  // The new-row line appends a row and opens its window.
  hl::DoubleClick(list, 1868, 0);
  EXPECT_EQ(CPU_Data(1)->moves.size(), 1u);
  EXPECT_TRUE(IsOpen(DLG_CPU_MOVE));
  EXPECT_EQ(host::DialogListSelection(list, 1868), 0);
}

TEST_F(EditCpuDialogTest, ConditionDialogsStoreTheTriggerAndStateBits) {
  CpuData data = CpuBuilder(1, {}, 0, false);
  host::DialogHandle w = Open(&data);
  hl::Click(w, 1043);
  host::DialogHandle row = hl::FindDialog(DLG_CPU_MOVE);
  ASSERT_NE(row, 0);
  std::vector<int32_t> seen;
  OnModal([&](int32_t id, host::DialogHandle h) {
    seen.push_back(id);
    if (id == DLG_CPU_TRIGGER) {
      hl::Type(h, 1867, "-10000");  // 発動範囲
      hl::Type(h, 1863, "300");     // 優先順位: a byte
      hl::Type(h, 1864, "-300");
      hl::Type(h, 1871, "750");
      hl::Click(h, 1040);  // 条件(自分)
    } else if (id == DLG_CPU_STATE) {
      for (int32_t box : {3197, 3225, 3249}) hl::Click(h, box);
      hl::Click(h, 3205);  // 未定: disabled
      hl::Click(h, 1);
    }
  });
  CpuMove& m = CPU_Data(1)->moves[0];
  m.trigger.own_mask = 0;
  hl::Click(row, 1041);
  EXPECT_EQ(seen, (std::vector<int32_t>{DLG_CPU_TRIGGER, DLG_CPU_STATE}));
  EXPECT_EQ(m.trigger.distance[0], -9999);
  EXPECT_EQ(m.trigger.priority, 127);
  EXPECT_EQ(m.trigger.level, -128);
  EXPECT_EQ(m.trigger.chance, 750);
  // 空中：停止 4, ﾋｰﾄｹﾞｰｼﾞ０ 16, 障害物ある時 24.
  EXPECT_EQ(m.trigger.own_mask, (1u << 4) | (1u << 16) | (1u << 24));
  // "終了条件" edits the row's end bits the same way.
  m.end_mask = 0;
  seen.clear();
  hl::Click(row, 1054);
  EXPECT_EQ(seen, std::vector<int32_t>{DLG_CPU_STATE});
  EXPECT_EQ(m.end_mask, (1u << 4) | (1u << 16) | (1u << 24));
  EXPECT_EQ(Edit_FormatCpuMoveRow(CPU_Data(1), 0).substr(0, 9), "[00] 750%");
}

TEST_F(EditCpuDialogTest, CombosNeedOneBeforeAttacksAndAttacksNameTechniques) {
  WazaRecord w0;
  WAZA_Record_Init(&w0);
  memset(w0.name, 0, sizeof w0.name);
  memcpy(w0.name, "Punch", 5);
  Write("Dat\\Waza\\Meka01.waz", battle_test::WazaFile({w0, w0}));
  CpuData data = CpuBuilder(1, {}, 0, false);
  host::DialogHandle w = Open(&data);
  hl::Click(w, 1044);
  host::DialogHandle list = hl::FindDialog(DLG_CPU_COMBO_LIST);
  ASSERT_NE(list, 0);
  EXPECT_FALSE(IsOpen(DLG_CPU_ATTACK));
  EXPECT_EQ(Rows(list, 1245), std::vector<std::string>{kNoCombo});
  EXPECT_FALSE(host::DialogGetCheck(list, 1865));
  // Without a combo the attack list and its buttons do nothing.
  hl::DoubleClick(list, 1245, 0);
  hl::Click(list, 1865);
  EXPECT_TRUE(CPU_Data(1)->combos.empty());
  EXPECT_FALSE(host::DialogGetCheck(list, 1865));
  // A combo from the new-row line, then an attack of it.
  hl::DoubleClick(list, 1129, 0);
  ASSERT_EQ(CPU_Data(1)->combos.size(), 1u);
  EXPECT_TRUE(host::DialogGetCheck(list, 1865));
  EXPECT_EQ(Rows(list, 1245), std::vector<std::string>{kNewRow});
  hl::DoubleClick(list, 1245, 0);
  ASSERT_EQ(CPU_Data(1)->combos[0].attacks.size(), 1u);
  host::DialogHandle attack = hl::FindDialog(DLG_CPU_ATTACK);
  ASSERT_NE(attack, 0);
  // A new attack names no technique: no row of the technique list.
  EXPECT_EQ(Rows(attack, 1891), (std::vector<std::string>{"  0 : Punch", "  1 : Punch"}));
  EXPECT_EQ(host::DialogListSelection(attack, 1891), -1);
  EXPECT_EQ(Rows(list, 1245)[0], "[00]  -------------------");
  hl::Select(attack, 1891, 1);
  EXPECT_EQ(CPU_Data(1)->combos[0].attacks[0].technique, 1);
  hl::Click(attack, 1878);  // ﾋｯﾄ後
  EXPECT_EQ(CPU_Data(1)->combos[0].attacks[0].cancel, 3);
  hl::Click(attack, 1879);  // 未定
  EXPECT_EQ(CPU_Data(1)->combos[0].attacks[0].cancel, 3);
  hl::Click(list, 1865);
  EXPECT_EQ(CPU_Data(1)->combos[0].flag, 0);
  // Another combo chosen: its empty attack list, no attack window.
  hl::DoubleClick(list, 1129, 1);
  hl::Select(list, 1129, 0);
  EXPECT_TRUE(IsOpen(DLG_CPU_ATTACK));
  hl::Select(list, 1129, 1);
  EXPECT_FALSE(IsOpen(DLG_CPU_ATTACK));
  // The new-row line chosen: only the hint, and the attack list and the
  // flag leave the combo edited before alone.
  hl::Select(list, 1129, 2);
  EXPECT_EQ(Rows(list, 1245), std::vector<std::string>{kNoCombo});
  hl::DoubleClick(list, 1245, 0);
  hl::Click(list, 1865);
  EXPECT_TRUE(CPU_Data(1)->combos[1].attacks.empty());
  EXPECT_EQ(CPU_Data(1)->combos[1].flag, 1);
  // Deleting the combo an attack window edits closes it.
  hl::Select(list, 1129, 0);
  ASSERT_TRUE(IsOpen(DLG_CPU_ATTACK));
  hl::Click(list, 1890);
  EXPECT_EQ(CPU_Data(1)->combos.size(), 1u);
  EXPECT_FALSE(IsOpen(DLG_CPU_ATTACK));
}

TEST_F(EditCpuDialogTest, TheCounterWindowShowsAndChangesItsAction) {
  WazaRecord w0;
  WAZA_Record_Init(&w0);
  memset(w0.name, 0, sizeof w0.name);
  memcpy(w0.name, "Kick", 4);
  Write("Dat\\Waza\\Meka01.waz", battle_test::WazaFile({w0}));
  CpuData data = CpuBuilder(2, {}, 0, false);
  host::DialogHandle w = Open(&data);
  hl::Click(w, 1045);
  host::DialogHandle list = hl::FindDialog(DLG_CPU_COUNTER_LIST);
  ASSERT_NE(list, 0);
  EXPECT_FALSE(IsOpen(DLG_CPU_COUNTER));
  hl::DoubleClick(list, 1942, 0);
  EXPECT_EQ(Rows(list, 1942), (std::vector<std::string>{"[00]      TEST", kNewRow}));
  host::DialogHandle c = hl::FindDialog(DLG_CPU_COUNTER);
  ASSERT_NE(c, 0);
  CpuCounter& row = CPU_Data(1)->counters[0];
  EXPECT_EQ(host::DialogGetText(c, 1925), "-------");
  EXPECT_FALSE(host::DialogIsEnabled(c, 1926));
  hl::Click(c, 1922);  // 移動
  EXPECT_EQ(row.action, 1);
  EXPECT_TRUE(host::DialogIsEnabled(c, 1926));
  EXPECT_EQ(host::DialogGetText(c, 1925), Edit_FormatCpuMoveRow(CPU_Data(1), 0));
  // The chooser lists the move rows; a cancel leaves the action as it was.
  std::vector<std::string> listed;
  bool confirm = false;
  OnModal([&](int32_t id, host::DialogHandle h) {
    if (id != DLG_LIST_CHOOSER) return;
    listed = Rows(h, 1128);
    hl::Select(h, 1128, 1);
    hl::Click(h, confirm ? 1 : 2);
  });
  hl::Click(c, 1926);
  EXPECT_EQ(listed.size(), 2u);
  EXPECT_EQ(row.target, 0);
  confirm = true;
  hl::Click(c, 1926);
  EXPECT_EQ(row.target, 1);
  EXPECT_EQ(host::DialogGetText(c, 1925), Edit_FormatCpuMoveRow(CPU_Data(1), 1));
  hl::Click(c, 1923);  // 技: technique 1 does not exist
  EXPECT_EQ(host::DialogGetText(c, 1925), "");
  row.target = 0;
  Edit_RefreshCpuCounter(c);
  EXPECT_EQ(host::DialogGetText(c, 1925), "Kick");
  hl::Type(c, 1927, "200");  // a byte
  EXPECT_EQ(row.priority, 127);
  hl::Click(c, 6308);
  EXPECT_EQ(row.directions, 0x100);
  hl::Click(c, 1919);  // 未定
  EXPECT_EQ(row.attack_kinds, 0);
}

TEST_F(EditCpuDialogTest, SoundDropDownsActOnANewChoiceOnly) {
  ASSERT_EQ(SE_Init(), 1);
  CpuData data = CpuBuilder(1, {}, 0, false);
  data.param.sounds[1] = -1;
  host::DialogHandle w = Open(&data);
  EXPECT_EQ(host::DialogListSelection(w, 1053), 0);
  EXPECT_EQ(host::DialogListSelection(w, 1947), data.param.sounds[0] + 1);
  const int32_t before = SE_Entry(50)->load_count;
  hl::Select(w, 1053, 0);  // none again: nothing released
  hl::Select(w, 1053, 51);
  EXPECT_EQ(CPU_Data(1)->param.sounds[1], 50);
  EXPECT_EQ(SE_Entry(50)->load_count, before + 1);
  hl::Select(w, 1053, 0);
  EXPECT_EQ(CPU_Data(1)->param.sounds[1], -1);
  EXPECT_EQ(SE_Entry(50)->load_count, before);
  SE_Release_All();
}

}  // namespace
