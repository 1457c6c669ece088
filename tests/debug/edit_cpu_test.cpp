// The enemy AI editor: the list rows, the list buttons and where they leave
// the selection and the edited rows, every control of the header and row
// windows landing on its byte of the file, the clamps, the sound drop-downs
// and the counterattack window's action text.
#include "debug/edit_cpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/cpu.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "debug/edit.h"
#include "debug/edit_form.h"
#include "host/dialog.h"
#include "host/headless/dialog_control.h"
#include "stage/se.h"

namespace {

using battle_test::Bytes;
using battle_test::CpuBuilder;

class EditCpuTest : public battle_test::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    host::headless::ResetDialogs();
    RememberedCpuMove = RememberedCpuCombo = RememberedCpuAttack = RememberedCpuCounter = 0;
  }
  void TearDown() override {
    host::headless::ResetDialogs();
    Edit_SetCpuData(-1, nullptr);
    MEKA_Battle_Data_Clear();
    BattleTest::TearDown();
  }
  // Model 1's loaded AI data, edited.
  void Edit(const CpuData& d) {
    MekaBattleData* model = MEKA_Battle_Data(1);
    model->cpu = std::make_unique<CpuData>(d);
    model->cpu_refs = 1;
    Edit_SetCpuData(1, model->cpu.get());
  }
  static CpuData& Data() { return *MEKA_Battle_Data(1)->cpu; }
};

// "[00] 500%｜050f｜停｜適当｜－｜－－｜－－｜－"
const std::string kDefaultMove =
    "[00] 500%\x81"
    "b050f\x81"
    "b\x92\xe2\x81"
    "b\x93K\x93\x96\x81"
    "b\x81|\x81"
    "b\x81|\x81|"
    "\x81"
    "b\x81|\x81|\x81"
    "b\x81|";
// "(´-｀).o○（新規作成）"
const std::string kNewRow = "(\x81L-\x81M).o\x81\x9b\x81i\x90V\x8bK\x8d\xec\x90\xac\x81j";

TEST_F(EditCpuTest, ListRowsFollowTheirFormats) {
  CpuData d;
  CPU_Data_Default(&d);
  EXPECT_EQ(Edit_CpuMoveRows(&d, true), (std::vector<std::string>{kDefaultMove, kNewRow}));
  EXPECT_EQ(Edit_CpuMoveRows(&d, false), std::vector<std::string>{kDefaultMove});
  // No combo: the attack list holds only its hint.
  EXPECT_EQ(Edit_CpuAttackRows(nullptr, 1),
            std::vector<std::string>{"\x82\xdc\x82\xb8\x83R\x83\x93\x83{\x82\xf0\x93o\x98^\x82\xb7"
                                     "\x82\xea\x81\x42"});
  CPU_Counter_Insert(&d, 0);
  EXPECT_EQ(Edit_CpuCounterRows(&d), (std::vector<std::string>{"[00]      TEST", kNewRow}));
  CPU_Combo_Insert(&d, 0);
  CpuCombo& combo = d.combos[0];
  CPU_Attack_Insert(&combo, 0);
  CPU_Attack_Insert(&combo, 1);
  CPU_Attack_Insert(&combo, 2);
  EXPECT_EQ(Edit_CpuComboRows(&d), (std::vector<std::string>{"[00]  03 wpn", kNewRow}));

  MekaBattleData* model = MEKA_Battle_Data(1);
  WazaRecord w;
  WAZA_Record_Init(&w);
  memset(w.name, 0, sizeof w.name);
  memcpy(w.name, "Slash", 5);
  model->waza = {w};
  model->waza_refs = 1;
  combo.attacks[1].technique = 0;
  combo.attacks[1].trigger.chance = 7;
  combo.attacks[1].interrupt_chance = 300;
  combo.attacks[2].technique = 5;  // the model has no technique 5
  const std::vector<std::string> attacks = Edit_CpuAttackRows(&combo, 1);
  ASSERT_EQ(attacks.size(), 4u);
  EXPECT_EQ(attacks[0], "[00]  -------------------");
  // "[01] (確率0007 %) (割込0300 %) Slash"
  EXPECT_EQ(attacks[1],
            "[01] (\x8am\x97\xa6"
            "0007 %) (\x8a\x84\x8d\x9e"
            "0300 %) Slash");
  EXPECT_EQ(attacks[2],
            "[02] (\x8am\x97\xa6"
            "0500 %) (\x8a\x84\x8d\x9e"
            "0100 %) ");
  EXPECT_EQ(attacks[3], kNewRow);

  // Bytes beyond the named values show blanks of the column's width.
  d.moves[0].gait = 9;
  d.moves[0].rise = 200;
  d.moves[0].aim = 3;
  const std::string row = Edit_FormatCpuMoveRow(&d, 0);
  EXPECT_NE(row.find("\x81"
                     "b  \x81"
                     "b\x96\xa2\x92\xe8"),
            std::string::npos)
      << row;
  EXPECT_EQ(row.substr(row.size() - 2), "  ");
  EXPECT_EQ(Edit_FormatCpuMoveRow(&d, 1), "");
}

TEST_F(EditCpuTest, ListButtonsMoveTheSelectionAndKeepTheEditedRows) {
  Edit(CpuBuilder(5, {}, 0, false));
  EditCpuMove = 3;
  // Insert on row 3 of 5: a default row there, the selection and the edit
  // on the former row 3.
  EXPECT_EQ(Edit_CpuListButton(CPU_LIST_MOVES, CPU_BUTTON_INSERT, 3), 4);
  ASSERT_EQ(Data().moves.size(), 6u);
  EXPECT_EQ(Data().moves[3].speed, 12);
  EXPECT_EQ(Data().moves[4].speed, 103);
  EXPECT_EQ(EditCpuMove, 4);
  EXPECT_EQ(Edit_CpuMoveRow(), &Data().moves[4]);
  // Remember 2, copy onto 0: row 0 becomes row 2, the selection moves on.
  EXPECT_EQ(Edit_CpuListButton(CPU_LIST_MOVES, CPU_BUTTON_REMEMBER, 2), 3);
  EXPECT_EQ(Edit_CpuListButton(CPU_LIST_MOVES, CPU_BUTTON_COPY, 0), 1);
  EXPECT_EQ(Data().moves[0].speed, 102);
  // Delete the edited row: the edit moves to the row now in its place.
  EXPECT_EQ(Edit_CpuListButton(CPU_LIST_MOVES, CPU_BUTTON_DELETE, 4), 4);
  EXPECT_EQ(EditCpuMove, 4);
  EXPECT_EQ(Data().moves[4].speed, 104);
  EXPECT_EQ(Edit_CpuListButton(CPU_LIST_MOVES, CPU_BUTTON_DELETE, 4), 4);
  EXPECT_EQ(EditCpuMove, 3);  // the last row
  // The new-row line and no selection: nothing happens.
  const size_t rows = Data().moves.size();
  for (int32_t selected : {-1, static_cast<int32_t>(rows)}) {
    for (CpuListButton b : {CPU_BUTTON_INSERT, CPU_BUTTON_DELETE, CPU_BUTTON_COPY}) {
      EXPECT_EQ(Edit_CpuListButton(CPU_LIST_MOVES, b, selected), selected);
    }
  }
  EXPECT_EQ(Data().moves.size(), rows);
  // A remembered row that is gone: no copy.
  RememberedCpuMove = 10;
  EXPECT_EQ(Edit_CpuListButton(CPU_LIST_MOVES, CPU_BUTTON_COPY, 0), 0);
  // The new-row line appends and edits the new row.
  EXPECT_EQ(Edit_CpuListAppend(CPU_LIST_MOVES), static_cast<int32_t>(rows));
  EXPECT_EQ(EditCpuMove, static_cast<int32_t>(rows));
  while (!Data().moves.empty()) Edit_CpuListButton(CPU_LIST_MOVES, CPU_BUTTON_DELETE, 0);
  EXPECT_EQ(EditCpuMove, -1);
  EXPECT_EQ(Edit_CpuMoveRow(), nullptr);
}

TEST_F(EditCpuTest, AttacksBelongToTheEditedComboAndNeedOne) {
  Edit(CpuBuilder(1, {}, 0, false));
  // No combo: the attack list's buttons and its new-row line do nothing.
  EXPECT_EQ(Edit_CpuListAppend(CPU_LIST_ATTACKS), -1);
  EXPECT_EQ(Edit_CpuListButton(CPU_LIST_ATTACKS, CPU_BUTTON_INSERT, 0), 0);
  EXPECT_EQ(Edit_CpuListAppend(CPU_LIST_COMBOS), 0);
  EXPECT_EQ(Data().combos[0].flag, 1);
  EXPECT_EQ(EditCpuCombo, 0);
  EXPECT_EQ(Edit_CpuListAppend(CPU_LIST_ATTACKS), 0);
  EXPECT_EQ(Edit_CpuListAppend(CPU_LIST_ATTACKS), 1);
  EXPECT_EQ(Edit_CpuAttackRow(), &Data().combos[0].attacks[1]);
  EXPECT_EQ(Edit_CpuListAppend(CPU_LIST_COMBOS), 1);
  EXPECT_EQ(EditCpuAttack, -1);
  EXPECT_EQ(Edit_CpuListSelect(CPU_LIST_COMBOS, 0), 1);
  EXPECT_EQ(EditCpuAttack, 0);
  // A copy onto the edited combo replaces its attacks: the attack edited
  // stays inside the new array.
  EXPECT_EQ(Edit_CpuListSelect(CPU_LIST_ATTACKS, 1), 1);
  RememberedCpuCombo = 1;
  EXPECT_EQ(Edit_CpuListButton(CPU_LIST_COMBOS, CPU_BUTTON_COPY, 0), 1);
  EXPECT_TRUE(Data().combos[0].attacks.empty());
  EXPECT_EQ(EditCpuAttack, -1);
  // Deleting the edited combo leaves no attack edited.
  EditCpuCombo = 1;
  EXPECT_EQ(Edit_CpuListButton(CPU_LIST_COMBOS, CPU_BUTTON_DELETE, 1), 1);
  EXPECT_EQ(EditCpuCombo, 0);
  EXPECT_EQ(Edit_CpuListButton(CPU_LIST_COMBOS, CPU_BUTTON_DELETE, 0), 0);
  EXPECT_EQ(EditCpuCombo, -1);
  EXPECT_EQ(Edit_CpuAttackRow(), nullptr);
  EXPECT_EQ(Edit_CpuAttackRows(Edit_CpuComboRow(), 1).size(), 1u);
  EXPECT_EQ(Edit_CpuListSelect(CPU_LIST_COMBOS, 0), 0);  // the new-row line
}

// One move, one combo of one attack and one counter: where their records
// start in the file.
constexpr size_t kMoveAt = 52;
constexpr size_t kAttackAt = kMoveAt + 96 + 2 + 6;
constexpr size_t kCounterAt = kAttackAt + 48 + 2;

int32_t FileValue(const Bytes& file, size_t at, int32_t size) {
  uint32_t v = 0;
  for (int32_t n = size - 1; n >= 0; --n) v = v << 8 | file[at + static_cast<size_t>(n)];
  if (size == 1) return static_cast<int8_t>(v);
  if (size == 2) return static_cast<int16_t>(v);
  return static_cast<int32_t>(v);
}

// A window of the form's edit boxes over a record, storing as the editor's
// windows do.
host::DialogHandle FormWindow(const EditForm& form, uint8_t* record) {
  host::DialogTemplate t{900, "form", -1, -1, {}};
  for (const EditField& f : form.fields) t.controls.push_back({f.control, host::DLG_EDIT, ""});
  return host::DialogCreate(t, [&form, record](host::DialogHandle h, const host::DialogEvent& e) {
    Edit_FormCommand(form, h, e, record);
  });
}

TEST_F(EditCpuTest, EveryBoxLandsOnItsFileOffsetClamped) {
  CpuData d = CpuBuilder(1, {1}, 1, false);
  struct Form {
    const EditForm* form;
    void* record;
    size_t at;
  };
  const Form forms[] = {
      {&CpuParamForm, &d.param, 0},
      {&CpuMoveForm, &d.moves[0], kMoveAt},
      {&CpuTriggerForm, &d.moves[0].trigger, kMoveAt + 56},
      {&CpuAttackForm, &d.combos[0].attacks[0], kAttackAt},
      {&CpuTriggerForm, &d.combos[0].attacks[0].trigger, kAttackAt + 12},
      {&CpuCounterForm, &d.counters[0], kCounterAt},
  };
  for (const Form& f : forms) {
    host::DialogHandle w = FormWindow(*f.form, static_cast<uint8_t*>(f.record));
    ASSERT_NE(w, 0);
    for (const EditField& field : f.form->fields) {
      SCOPED_TRACE(field.control);
      for (int32_t typed : {field.minimum + 1, field.maximum + 1, field.minimum - 1, 123}) {
        host::headless::Type(w, field.control, std::to_string(typed));
        const int32_t expected = std::clamp(typed, field.minimum, field.maximum);
        const Bytes file = EncodeCpuFile(d);
        EXPECT_EQ(FileValue(file, f.at + static_cast<size_t>(field.offset), field.width), expected)
            << typed;
      }
    }
    host::DialogDestroy(w);
  }
}

TEST_F(EditCpuTest, SoundDropDownsKeepTheLoadedSoundsInStep) {
  ASSERT_EQ(SE_Init(), 1);
  Edit(CpuBuilder(1, {}, 0, false));
  Data().param.sounds[1] = -1;
  const int32_t before = SE_Entry(50)->load_count;
  // "none" again: no change, and never a release of "none".
  EXPECT_EQ(Edit_CpuSoundSelect(1053, 0), 0);
  EXPECT_EQ(Edit_CpuSoundSelect(1053, 51), 1);
  EXPECT_EQ(Data().param.sounds[1], 50);
  EXPECT_EQ(SE_Entry(50)->load_count, before + 1);
  EXPECT_EQ(Edit_CpuSoundSelect(1053, 51), 0);  // the same row again
  EXPECT_EQ(SE_Entry(50)->load_count, before + 1);
  EXPECT_EQ(Edit_CpuSoundSelect(1053, 0), 1);
  EXPECT_EQ(Data().param.sounds[1], -1);
  EXPECT_EQ(SE_Entry(50)->load_count, before);
  EXPECT_EQ(Edit_CpuSoundSelect(1201, 3), 0);  // not a drop-down
  // The last row is the table's last sound; nothing lies beyond it.
  EXPECT_EQ(Edit_CpuSoundSelect(1053, SE_COUNT + 1), 1);
  EXPECT_EQ(Data().param.sounds[1], SE_COUNT);
  EXPECT_EQ(Edit_CpuSoundSelect(1053, SE_COUNT + 2), 0);
  EXPECT_EQ(Data().param.sounds[1], SE_COUNT);
  SE_Release_All();
}

TEST_F(EditCpuTest, TheCounterWindowNamesItsAction) {
  Edit(CpuBuilder(1, {}, 1, false));
  MekaBattleData* model = MEKA_Battle_Data(1);
  WazaRecord w;
  WAZA_Record_Init(&w);
  memset(w.name, 0, sizeof w.name);
  memcpy(w.name, "Kick", 4);
  model->waza = {w};
  model->waza_refs = 1;
  CpuCounter& c = Data().counters[0];
  const struct {
    uint8_t action;
    int16_t target;
    std::string text;
  } cases[] = {
      {0, 0, "-------"}, {1, 0, Edit_FormatCpuMoveRow(&Data(), 0)},
      {1, 1, ""},        {2, 0, "Kick"},
      {2, 1, ""},        {2, -999, ""},
      {3, 0, ""},
  };
  for (const auto& k : cases) {
    c.action = k.action;
    c.target = k.target;
    EXPECT_EQ(Edit_CpuCounterActionText(&c, 1), k.text) << int{k.action} << " " << k.target;
  }
  EXPECT_EQ(Edit_CpuCounterActionText(nullptr, 1), "");
}

TEST_F(EditCpuTest, DefaultsSaveAs152BytesAndReadBack) {
  ASSERT_EQ(CPU_Load(1), 0);  // no file: the defaults, written out
  EXPECT_EQ(Read("Dat\\Cpu\\Meka01.cpu").size(), 152u);
  Edit_SetCpuData(1, CPU_Data(1));
  EXPECT_EQ(Edit_CpuListAppend(CPU_LIST_COUNTERS), 0);
  Edit_CpuCounterRow()->delay = 42;
  ASSERT_EQ(CPU_Save(1), 1);
  const Bytes file = Read("Dat\\Cpu\\Meka01.cpu");
  EXPECT_EQ(file.size(), 152u + 24u);
  CpuData back;
  ASSERT_TRUE(DecodeCpuFile(file.data(), file.size(), &back));
  ASSERT_EQ(back.counters.size(), 1u);
  EXPECT_EQ(back.counters[0].delay, 42);
  // The last reference gone, the editor holds nothing of the freed data.
  CPU_Release(1);
  EXPECT_EQ(Edit_CpuCounterRow(), nullptr);
  EXPECT_EQ(Edit_CpuListAppend(CPU_LIST_MOVES), -1);
  EXPECT_EQ(EditCpu, nullptr);
}

}  // namespace
