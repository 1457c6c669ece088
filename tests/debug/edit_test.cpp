// The dialog editors driven through the headless dialogs: the shared
// number read, action names, window levels and reference keeping, the
// record windows, the algorithm list and step window, the block dialogs
// and the step entry dialog, and an edit of the sample's player model
// saved and read back.
#include "debug/edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/meka.h"
#include "battle/tama.h"
#include "debug/edit_cpu.h"
#include "debug/edit_form.h"
#include "host/common/dialog_model.h"
#include "host/files.h"
#include "host/headless/dialog_control.h"
#include "host/text.h"
#include "lib/text/battle_text.h"
#include "stage/se.h"

namespace {

using battle_test::Bytes;
using battle_test::WazaBuilder;
using battle_test::WazaFile;
namespace hl = host::headless;

std::string J(const char* utf8) {
  return host::Utf8ToSjis(utf8);
}

class EditTest : public battle_test::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    Edit_Init();
    EditTamaIndex = 0;
    RememberedTama = RememberedStep = -1;
    WazaClipboardFull = false;
    hl::SetModalHandler([this](host::DialogHandle h) {
      auto it = modal_.find(host::DialogId(h));
      if (it != modal_.end()) it->second(h);
    });
  }
  void TearDown() override {
    hl::ResetDialogs();
    Edit_Init();
    BattleTest::TearDown();
  }
  static std::string Path(int32_t type) {
    return "Dat\\Waza\\Meka0" + std::to_string(type) + ".waz";
  }
  static void Install(int32_t type, const std::vector<WazaRecord>& records) {
    Write(Path(type), WazaFile(records));
  }
  // Opens the technique editor of `type` through the mecha list.
  static void EditMekaOf(int32_t type) {
    Edit_OpenMekaList();
    host::DialogHandle list = hl::FindDialog(DLG_MEKA_LIST);
    ASSERT_NE(list, 0);
    hl::Select(list, 1128, type);
    hl::Click(list, 1040);
  }
  static int32_t WazaRefs(int32_t type) { return MEKA_Battle_Data(type)->waza_refs; }
  std::map<int32_t, std::function<void(host::DialogHandle)>> modal_;
};

// A dialog with one edit, for the number read.
host::DialogHandle OneEdit() {
  return host::DialogCreate({900, "", -1, -1, {{10, host::DLG_EDIT, ""}}},
                            [](host::DialogHandle, const host::DialogEvent&) {});
}

TEST_F(EditTest, ClampedIntReadsAsTheNumberFieldsDoAndStoresTheLowBytes) {
  const struct {
    const char* text;
    bool is_signed;
    int32_t min, max, size;
    std::vector<uint8_t> bytes;  // the 4 bytes after the store (from 0xAA)
  } cases[] = {
      {"-5", false, 0, 255, 1, {0x00, 0xAA, 0xAA, 0xAA}},
      {"300", false, 0, 255, 1, {0xFF, 0xAA, 0xAA, 0xAA}},
      {"abc", false, 7, 255, 1, {0x07, 0xAA, 0xAA, 0xAA}},
      {"255", true, -99, 99, 1, {0x63, 0xAA, 0xAA, 0xAA}},
      {"  -2", true, -9999, 9999, 2, {0xFE, 0xFF, 0xAA, 0xAA}},
      {"12x", true, -5, 5, 2, {0xFB, 0xFF, 0xAA, 0xAA}},
      {"4294967295", false, 0, 65535, 2, {0xFF, 0xFF, 0xAA, 0xAA}},
      {"99999999999", true, -3, 3, 4, {0xFD, 0xFF, 0xFF, 0xFF}},
      {"-91904", true, -91904, 91904, 4, {0x00, 0x99, 0xFE, 0xFF}},
      {"", true, 1, 9, 4, {0x01, 0x00, 0x00, 0x00}},
  };
  host::DialogHandle h = OneEdit();
  for (const auto& c : cases) {
    uint8_t dest[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    hl::Type(h, 10, c.text);
    Edit_GetClampedInt(h, 10, c.is_signed, c.min, c.max, dest, c.size);
    EXPECT_EQ(std::vector<uint8_t>(dest, dest + 4), c.bytes) << c.text;
  }
}

TEST_F(EditTest, ActListNamesWholeLinesIncludingTheLastAndKeepsPlaceholders) {
  const std::string placeholder = "---------------";
  std::string file = "/ comment\r\nPunch two words\r\n\r\n   \r\n" + std::string(300, 'L') +
                     "\r\nKick";  // no line break after the last name
  ASSERT_TRUE(host::CreateDirectory("Dat\\ActList"));
  Write("Dat\\ActList\\Meka01.txt", Bytes(file.begin(), file.end()));
  ASSERT_EQ(Edit_ReadActList("Meka01"), 1);
  EXPECT_STREQ(ActionNames[0], "Punch");
  EXPECT_EQ(ActionNames[1], placeholder);
  EXPECT_EQ(ActionNames[2], placeholder);
  EXPECT_EQ(std::string(ActionNames[3]), std::string(259 - 0, 'L').substr(0, 259));
  EXPECT_STREQ(ActionNames[4], "Kick");  // not shifted by the long line
  EXPECT_EQ(ActionNames[5], placeholder);

  std::string many;
  for (int i = 0; i < 600; ++i) many += "n" + std::to_string(i) + "\n";
  Write("Dat\\ActList\\Meka02.txt", Bytes(many.begin(), many.end()));
  ASSERT_EQ(Edit_ReadActList("Meka02"), 1);
  EXPECT_STREQ(ActionNames[511], "n511");

  EXPECT_EQ(Edit_ReadActList("Missing"), 0);
  EXPECT_EQ(ActionNames[0], placeholder);
}

TEST_F(EditTest, EachLevelHoldsOneWindowAndAFullTableOpensNothing) {
  auto proc = [](host::DialogHandle, const host::DialogEvent&) {};
  host::DialogHandle first = Edit_OpenAtLevel(1, {901, "", -1, -1, {}}, proc);
  host::DialogHandle second = Edit_OpenAtLevel(1, {902, "", -1, -1, {}}, proc);
  EXPECT_FALSE(host::DialogExists(first));
  EXPECT_EQ(Edit_LevelWindow(1), second);
  hl::Close(second);  // the close box frees the level and the slot
  EXPECT_EQ(Edit_LevelWindow(1), 0);
  EXPECT_EQ(EditorLevelSlots[1], -1);
  EXPECT_EQ(Edit_FindFreeWindow(), 0);

  for (host::DialogHandle& slot : EditorWindowTable) slot = 12345;
  EXPECT_EQ(Edit_OpenAtLevel(2, {903, "", -1, -1, {}}, proc), 0);
  EXPECT_EQ(hl::FindDialog(903), 0);
  EXPECT_EQ(EditorLevelSlots[2], -1);
  for (host::DialogHandle& slot : EditorWindowTable) slot = 0;
}

TEST_F(EditTest, EffectComboRowThreeIsGroundSmokeAndStoresTypeTwo) {
  EffectSpec spec{};
  spec.type = -1;
  std::string row3;
  modal_[DLG_EFFECT] = [&](host::DialogHandle h) {
    EXPECT_EQ(host::DialogListSelection(h, 1613), 0);  // -1 shows "無し"
    row3 = host::DialogListRow(h, 1613, 3);
    hl::Select(h, 1613, 3);
  };
  Edit_RunBlockDialog(DLG_EFFECT, reinterpret_cast<uint8_t*>(&spec));
  EXPECT_EQ(row3, J("煙（地上）"));
  EXPECT_EQ(spec.type, 2);
}

TEST_F(EditTest, TheMechaListTakesAndGivesBackOnlyTheReferencesItHolds) {
  Install(1, {WazaBuilder("A").Build()});
  EditMekaOf(1);
  EXPECT_EQ(EditMeka, 1);
  EXPECT_EQ(WazaRefs(1), 1);
  EXPECT_EQ(hl::OpenDialogIds(),
            (std::vector<int32_t>{DLG_WAZA_BRAIN, DLG_ALG_LIST, DLG_ALG_BRAIN}));
  // F9 again: the editors close, the references go back, the list shows
  // the edited model.
  Edit_OpenMekaList();
  EXPECT_EQ(hl::OpenDialogIds(), (std::vector<int32_t>{DLG_MEKA_LIST}));
  EXPECT_EQ(host::DialogListSelection(hl::FindDialog(DLG_MEKA_LIST), 1128), 1);
  EXPECT_EQ(EditMeka, -1);
  EXPECT_EQ(WazaRefs(1), 0);
  EXPECT_EQ(MEKA_Battle_Data(1)->cpu_refs, 0);

  // A model whose file is missing holds no technique reference while it is
  // edited; a battle that loads it meanwhile keeps its own.
  EditMekaOf(3);
  EXPECT_EQ(WazaRefs(3), 0);
  Install(3, {WazaBuilder("B").Build()});
  ASSERT_EQ(WAZA_Acquire(3), 1);
  Edit_OpenMekaList();
  EXPECT_EQ(WazaRefs(3), 1);
}

TEST_F(EditTest, TechniqueWindowCommands) {
  Install(1, {WazaBuilder("T0").Build(), WazaBuilder("T1").Build(), WazaBuilder("T2").Build(),
              WazaBuilder("T3").Build(), WazaBuilder("T4").Build()});
  EditMekaOf(1);
  host::DialogHandle w = hl::FindDialog(DLG_WAZA_BRAIN);
  std::vector<WazaRecord>& t = *WAZA_Table(1);
  EXPECT_EQ(host::DialogListRow(w, 1862, 5), J("--- (ﾟ∀ﾟ).o○（新規作成） ---"));

  // Remember 2, copy twice: 3 and 4 become copies while 2 stays shown.
  hl::Select(w, 1862, 2);
  t[2].heat_cost = 321;
  hl::Click(w, 1860);
  EXPECT_TRUE(host::DialogIsEnabled(w, 1861));
  hl::Click(w, 1861);
  hl::Click(w, 1861);
  EXPECT_EQ(t[3].heat_cost, 321);
  EXPECT_EQ(t[4].heat_cost, 321);
  EXPECT_STREQ(t[4].name, "T2");
  EXPECT_EQ(host::DialogGetText(w, 1492), "T2");
  EXPECT_EQ(EditRecords, &t[2]);

  // Typed values are clamped into the record at once; a long name keeps
  // 39 bytes without half a double-byte character.
  hl::Select(w, 1862, 0);
  hl::Type(w, 1496, "1500");
  EXPECT_EQ(t[0].heat_cost, 1000);
  hl::Type(w, 1492, std::string(45, 'n'));
  EXPECT_EQ(std::strlen(t[0].name), 39u);
  hl::Type(w, 1492, std::string(38, 'n') + J("技"));
  EXPECT_EQ(std::string(t[0].name), std::string(38, 'n'));

  // Deleting the last of the list selects the new last one.
  hl::Select(w, 1862, 4);
  hl::Click(w, 1042);
  hl::Select(w, 1862, 3);
  hl::Click(w, 1042);
  hl::Select(w, 1862, 2);
  hl::Click(w, 1042);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(EditWazaIndex, 1);
  EXPECT_EQ(EditRecords, &t[1]);
}

TEST_F(EditTest, TheNewRowOfAModelWithoutTechniquesSavesAndCreatesTheFirst) {
  Write(Path(2), Bytes{0, 0});
  EditMekaOf(2);
  host::DialogHandle w = hl::FindDialog(DLG_WAZA_BRAIN);
  EXPECT_EQ(hl::FindDialog(DLG_ALG_LIST), 0);
  hl::DoubleClick(w, 1862, 0);
  ASSERT_NE(WAZA_Table(2), nullptr);
  ASSERT_EQ(WAZA_Table(2)->size(), 1u);
  EXPECT_EQ(std::string(WAZA_Table(2)->at(0).name), J("（■新規技）"));
  EXPECT_NE(hl::FindDialog(DLG_ALG_LIST), 0);
  EXPECT_NE(hl::FindDialog(DLG_ALG_BRAIN), 0);
  EXPECT_EQ(host::DialogGetText(w, EDIT_STATUS_CONTROL), "");
  EXPECT_EQ(Read(Path(2)), (Bytes{0, 0}));  // written before the new one
  Edit_OpenMekaList();
  EXPECT_EQ(WazaRefs(2), 0);  // the reference the edit took went back
}

TEST_F(EditTest, TheBulletEditorTakesLevelsOneToThreeAlsoWithoutBullets) {
  // The AI editor's header, move list and move window are open.
  Write("Dat\\Cpu\\Meka01.cpu", EncodeCpuFile(battle_test::CpuBuilder(1, {}, 0, false)));
  Edit_OpenMekaList();
  hl::Select(hl::FindDialog(DLG_MEKA_LIST), 1128, 1);
  hl::Click(hl::FindDialog(DLG_MEKA_LIST), 1041);
  hl::Click(hl::FindDialog(DLG_CPU_ALGORITHM), 1043);
  ASSERT_NE(hl::FindDialog(DLG_CPU_MOVE), 0);
  ASSERT_TRUE(TamaTable.empty());
  Edit_OpenTamaEditor();
  EXPECT_EQ(hl::OpenDialogIds(), (std::vector<int32_t>{DLG_TAMA_BRAIN}));
  for (int32_t level = 0; level < EDIT_LEVEL_COUNT; ++level) {
    EXPECT_EQ(Edit_LevelWindow(level) != 0, level == 1) << level;
  }
}

TEST_F(EditTest, BulletWindowShowsTheGroupAndRefusesToSaveWithoutATable) {
  Write(TAMA_FILE, WazaFile({WazaBuilder("keep").Build()}));
  const Bytes before = Read(TAMA_FILE);
  EditTamaIndex = 7;  // from an earlier, longer table
  Edit_OpenTamaEditor();
  host::DialogHandle w = hl::FindDialog(DLG_TAMA_BRAIN);
  EXPECT_EQ(EditTamaIndex, 0);
  EXPECT_EQ(EditRecords, nullptr);
  hl::Click(w, 1042);
  hl::DoubleClick(w, 1128, 0);
  EXPECT_EQ(Read(TAMA_FILE), before);
  EXPECT_TRUE(TamaTable.empty());
  EXPECT_NE(host::DialogGetText(w, EDIT_STATUS_CONTROL), "");

  TamaTable = {WazaBuilder("a").Build(), WazaBuilder("b").Group(1).HeatCost(1500).Build()};
  Edit_OpenTamaEditor();
  w = hl::FindDialog(DLG_TAMA_BRAIN);
  hl::Select(w, 1128, 1);
  EXPECT_TRUE(host::DialogGetCheck(w, 1741));
  EXPECT_FALSE(host::DialogIsEnabled(w, 1741));
  // The overheat cost is shown, not edited: showing it stores nothing.
  EXPECT_EQ(host::DialogGetText(w, 1753), "1500");
  EXPECT_EQ(TamaTable[1].heat_cost, 1500);
  hl::Click(w, 1740);  // disabled: nothing changes
  EXPECT_EQ(TamaTable[1].group, 1);
  // The battle frees the table while the editor stays open.
  TamaTable.clear();
  hl::Type(w, 1754, "5");
  hl::Click(w, 1665);
  EXPECT_EQ(EditRecords, nullptr);
}

// A record of three steps for the list tests.
WazaRecord ThreeSteps() {
  WazaRecord r = WazaBuilder("R").Steps({1, 2, 0}).Build();
  for (WazaStep& step : r.steps) {
    for (WazaStepEntry& entry : step.entries) entry.duration[0] = entry.duration[1] = 4;
  }
  r.steps[1].entries[1].flags |= 8;  // fires
  return r;
}

TEST_F(EditTest, AlgorithmListSlotsLoopsAndSteps) {
  Install(1, {ThreeSteps()});
  EditMekaOf(1);
  host::DialogHandle a = hl::FindDialog(DLG_ALG_LIST);
  WazaRecord& r = WAZA_Table(1)->at(0);
  std::fill(std::begin(r.slots), std::end(r.slots), WAZA_SLOT_EMPTY);
  Edit_RefreshAlgList(a, &r);

  hl::Select(a, 1102, 0);
  hl::Select(a, 1103, 2);
  hl::Click(a, 1040);
  hl::Select(a, 1103, 0);
  hl::Click(a, 1040);
  EXPECT_EQ(r.slots[0], 2);
  EXPECT_EQ(r.slots[1], 0);
  EXPECT_EQ(host::DialogListSelection(a, 1102), 2);
  EXPECT_EQ(host::DialogListRow(a, 1102, 0), "[00]  02");
  EXPECT_EQ(host::DialogListRow(a, 1102, 2), "[02]  -----");
  // A chosen empty slot far down moves back to the first empty one.
  hl::Select(a, 1102, 20);
  EXPECT_EQ(host::DialogListSelection(a, 1102), 2);

  EXPECT_EQ(host::DialogListRow(a, 1103, 1), J("[01]  ○   弾"));
  EXPECT_EQ(host::DialogListRow(a, 1103, 0), J("[00]  ○   --"));
  EXPECT_EQ(host::DialogListRow(a, 1103, 2), "[02]  -------");

  // Loops 1-3 and 2-2: one marker on 1 and 3, two on 2. Bounds reach one
  // past the last slot (32, the technique's end) and are clamped there.
  hl::Select(a, 1128, 0);
  hl::Type(a, 1202, "1");
  hl::Type(a, 1200, "3");
  hl::Type(a, 1205, "2");
  hl::Click(a, 1044);
  hl::Type(a, 1202, "2");
  hl::Type(a, 1200, "2");
  hl::Click(a, 1044);
  hl::Type(a, 1202, "40");
  hl::Type(a, 1200, "33");
  hl::Click(a, 1044);
  EXPECT_EQ(r.loops[2][0], 32);
  EXPECT_EQ(r.loops[2][1], 32);
  EXPECT_EQ(Edit_SlotRow(r, 1), "[01] |   00");
  EXPECT_EQ(Edit_SlotRow(r, 2), "[02] |  |   -----");
  EXPECT_EQ(Edit_SlotRow(r, 3), "[03] |   -----");
  EXPECT_EQ(Edit_SlotRow(r, 4), "[04]  -----");
  EXPECT_EQ(host::DialogListRow(a, 1128, 0), J("[0]  01→03  002"));
  // Deleting loop 0 moves the others up and frees loop 3.
  hl::Select(a, 1128, 0);
  hl::Click(a, 1045);
  EXPECT_EQ(r.loops[0][1], 2);
  EXPECT_EQ(r.loops[1][0], 32);
  EXPECT_EQ(r.loops[2][0], WAZA_SLOT_EMPTY);
  EXPECT_EQ(host::DialogListRow(a, 1128, 3), "[3]  -----------");

  // The new-step row appends; the selected step is not moved to it.
  hl::Select(a, 1103, 1);
  hl::DoubleClick(a, 1103, 3);
  EXPECT_EQ(r.steps.size(), 4u);
  EXPECT_EQ(EditStepIndex, 2);
}

TEST_F(EditTest, StepWindowEntriesAndFields) {
  Install(1, {ThreeSteps()});
  EditMekaOf(1);
  host::DialogHandle s = hl::FindDialog(DLG_ALG_BRAIN);
  WazaRecord& r = WAZA_Table(1)->at(0);
  WazaStepEntry& e = r.steps[0].entries[0];
  e.animation = -1;
  e.flags = 4 | 8;
  e.se = 3;
  e.hit_box_mask = 0;
  e.facing_sector = 7;
  e.end_kind = 2;
  e.duration[0] = 5;
  e.duration[1] = 9;
  e.armor_rate = 1;
  EXPECT_EQ(Edit_EntryRow(e, 0),
            J("[0]  的 弾 -- 音  dir:7   ループ　(wait: 005-009)(armor:001)  (-1)（変更しない）"));
  e.duration[0] = -1;
  EXPECT_EQ(Edit_EntryRow(e, 0), "[0]  ----------------------------------------------");
  Edit_RefreshStepForm(s, &r);
  EXPECT_EQ(host::DialogListRow(s, 1300, 1), J("(´-｀).o○（新規作成）"));

  hl::Type(s, 1016, "200");
  EXPECT_EQ(r.steps[0].branches[0], 127);
  hl::Type(s, 1025, "-20000");
  EXPECT_EQ(r.steps[0].conditions[0], -9999);
  hl::Click(s, 6102);  // 滑 for enemy mecha
  EXPECT_EQ(r.steps[0].switches[1], 2);
  hl::Click(s, 6103);  // 無 is disabled
  EXPECT_EQ(r.steps[0].switches[1], 2);
  hl::DoubleClick(s, 1300, 1);
  EXPECT_EQ(r.steps[0].entries.size(), 2u);
}

TEST_F(EditTest, BlockDialogsStoreTheirFieldsClampedAtTheirOffsets) {
  const struct {
    int32_t dialog;
    size_t block;  // offset of the block in the step
    int32_t control;
    const char* text;  // empty: a click
    size_t at;         // offset in the step
    int width;
    int32_t value;
  } cases[] = {
      {DLG_MOVE_DIR, 56, 1532, "400", 58, 2, 360},
      {DLG_MOVE_DIR, 56, 1536, "99999", 68, 4, 91904},
      {DLG_MOVE_DIR, 56, 5103, "", 56, 1, 3},
      {DLG_MOVE_DIR, 56, 4002, "", 57, 1, 4},
      {DLG_SPEED, 38, 1529, "-100", 50, 1, -99},
      {DLG_CHIP_DIR, 80, 1558, "", 80, 1, 0},  // "敵座標（常時）" stores nothing
      {DLG_CAMERA, 142, 1584, "-40000", 148, 2, -32768},
      {DLG_JUMP, 104, 1572, "12345", 110, 2, 9999},
      // The jump scales keep the low byte of the clamped number.
      {DLG_NOKE, 198, 1534, "300", 210, 1, 44},
      {DLG_NOKE, 198, 1535, "-300", 211, 1, -44},
      {DLG_NOKE, 198, 1535, "99999", 211, 1, static_cast<int8_t>(9999 & 0xFF)},
      {DLG_NOKE, 198, 1602, "-120", 202, 1, -99},
      {DLG_HIT, 150, 1524, "-5", 154, 2, 0},
      {DLG_HIT, 150, 1529, "101", 170, 1, 100},
      {DLG_BULLET_FIRE, 240, 1046, "", 252, 1, 13},
      {DLG_BULLET_FIRE, 240, 1035, "", 252, 1, 2},
      {DLG_LASER_FIRE, 240, 1846, "-500", 268, 2, -359},
      {DLG_TARGET, 344, 1780, "", 345, 1, 15},
      {DLG_AFTERIMAGE, 328, 1903, "77", 340, 2, 77},
  };
  for (const auto& c : cases) {
    WazaStep step;
    WAZA_Step_Init(&step);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&step);
    modal_[c.dialog] = [&](host::DialogHandle h) {
      if (*c.text) {
        hl::Type(h, c.control, c.text);
      } else {
        hl::Click(h, c.control);
      }
    };
    Edit_RunBlockDialog(c.dialog, bytes + c.block);
    int32_t got =
        c.width == 1 ? static_cast<int8_t>(bytes[c.at])
        : c.width == 2
            ? static_cast<int16_t>(bytes[c.at] | bytes[c.at + 1] << 8)
            : static_cast<int32_t>(bytes[c.at] | bytes[c.at + 1] << 8 | bytes[c.at + 2] << 16 |
                                   static_cast<uint32_t>(bytes[c.at + 3]) << 24);
    EXPECT_EQ(got, c.value) << "dialog " << c.dialog << " control " << c.control;
    modal_.erase(c.dialog);
  }
  // A new step's speed keeps its -32768 on opening.
  WazaStep step;
  WAZA_Step_Init(&step);
  std::string shown;
  modal_[DLG_SPEED] = [&](host::DialogHandle h) { shown = host::DialogGetText(h, 1523); };
  Edit_RunBlockDialog(DLG_SPEED, reinterpret_cast<uint8_t*>(&step) + 38);
  EXPECT_EQ(shown, "-32768");
  EXPECT_EQ(step.speed.start[0], -32768);
}

TEST_F(EditTest, FieldsWithoutNegativeValuesShowTheirBytesUnsigned) {
  const struct {
    EditField field;
    uint32_t stored;
    int32_t shown;
  } cases[] = {
      {{1509, 0, 1, true, 0, 255}, 0xFF, 255},   // signed read, 0..255
      {{1533, 0, 1, false, 0, 100}, 0xFF, 255},  // unsigned read
      {{1602, 0, 1, true, -99, 99}, 0xFF, -1},
      {{1226, 0, 2, false, 0, 9999}, 40000, 40000},
      {{1524, 0, 2, true, 0, 9999}, 0xFFFF, -1},
      {{1151, 0, 2, false, -999, 9999}, 0xFFFF, -1},  // negative values exist
      {{1572, 0, 2, true, 0, 65535}, 0xFFFF, 65535},
  };
  for (const auto& c : cases) {
    uint8_t bytes[4] = {};
    std::memcpy(bytes, &c.stored, sizeof bytes);
    EXPECT_EQ(Edit_FieldValue(c.field, bytes), c.shown) << c.field.control;
  }

  // The hit dialog's four count bytes at 255 ("unlimited") are shown and
  // kept as they are, through OK and through the close box alike.
  for (const int32_t leave : {host::DLG_ID_OK, host::DLG_ID_CANCEL}) {
    WazaStep step;
    WAZA_Step_Init(&step);
    uint8_t* hit = reinterpret_cast<uint8_t*>(&step) + 150;
    for (int32_t at = 10; at <= 13; ++at) hit[at] = 255;
    const WazaStep before = step;
    std::string shown;
    modal_[DLG_HIT] = [&](host::DialogHandle h) {
      shown = host::DialogGetText(h, 1509);
      hl::Click(h, leave);
    };
    Edit_RunBlockDialog(DLG_HIT, hit);
    EXPECT_EQ(shown, "255");
    EXPECT_EQ(std::memcmp(static_cast<const WazaStepData*>(&before),
                          static_cast<const WazaStepData*>(&step), sizeof(WazaStepData)),
              0)
        << leave;
  }
}

// Radio and check groups are boxed with their captions: the box control
// stands right before the group's first control, so that the target
// dialog's two groups of sixteen targets can be told apart.
TEST_F(EditTest, GroupsOfChoicesStandInCaptionedBoxes) {
  const struct {
    int32_t dialog;
    int32_t first;
    const char* caption_utf8;
  } cases[] = {
      {DLG_TARGET, 1765, "標的ﾀｲﾌﾟ①"},
      {DLG_TARGET, 1799, "標的ﾀｲﾌﾟ②"},
      {DLG_HIT, 1500, "ﾌﾗｸﾞ"},
      {DLG_HIT, 1520, "属性"},
      {DLG_HIT, 1517, "ﾀﾞﾒｰｼﾞﾀｲﾌﾟ"},
      {DLG_MOVE_DIR, 5100, "移動ﾀｲﾌﾟ"},
      {DLG_NOKE, 1033, "のけぞり方向"},
      {DLG_CAMERA, 6200, "カメラ移動"},
      {DLG_VIBRATION, 1732, "振動させる個所"},
      {DLG_FIRE, 3018, "発射ﾀｲﾌﾟ"},
      {DLG_FIRE, 1041, "射程ﾀｲﾌﾟ"},
      {DLG_BULLET_FIRE, 1033, "発射方向"},
      {DLG_BULLET_FIRE, 1049, "ﾁｯﾌﾟ向き"},
      {DLG_LASER_FIRE, 1956, "ﾁｯﾌﾟ向き"},
  };
  for (const auto& c : cases) {
    std::string caption;
    modal_[c.dialog] = [&](host::DialogHandle h) {
      const std::vector<host::common::ControlState>& controls =
          host::common::FindDialog(h)->controls;
      for (size_t i = 1; i < controls.size(); ++i) {
        if (controls[i].control.id == c.first && controls[i - 1].control.kind == host::DLG_GROUP) {
          caption = host::SjisToUtf8(controls[i - 1].control.label);
        }
      }
    };
    WazaStep step;
    WAZA_Step_Init(&step);
    // The block offset does not matter here: nothing is typed.
    Edit_RunBlockDialog(c.dialog, reinterpret_cast<uint8_t*>(&step) + 240);
    EXPECT_EQ(caption, c.caption_utf8) << c.dialog << " " << c.first;
    modal_.erase(c.dialog);
  }
}

TEST_F(EditTest, TheFireDetailsDialogFollowsTheFireType) {
  WazaStep step;
  WAZA_Step_Init(&step);
  std::vector<int32_t> opened;
  modal_[DLG_FIRE] = [&](host::DialogHandle h) {
    hl::Click(h, 3019);  // ﾚｰｻﾞｰ(通常)
    hl::Click(h, 1703);
    hl::Click(h, 3018);
    hl::Click(h, 1703);
  };
  modal_[DLG_LASER_FIRE] = [&](host::DialogHandle) { opened.push_back(DLG_LASER_FIRE); };
  modal_[DLG_BULLET_FIRE] = [&](host::DialogHandle) { opened.push_back(DLG_BULLET_FIRE); };
  Edit_RunBlockDialog(DLG_FIRE, reinterpret_cast<uint8_t*>(&step.emitter));
  EXPECT_EQ(opened, (std::vector<int32_t>{DLG_LASER_FIRE, DLG_BULLET_FIRE}));
}

TEST_F(EditTest, FireDialogBulletListMovesTheBulletsReferences) {
  TamaTable = {WazaBuilder("t0").Build(), WazaBuilder("t1").EntrySound(0, 20, -1).Build(),
               WazaBuilder("t2").EntrySound(0, 21, -1).Build()};
  WazaStep step;
  WAZA_Step_Init(&step);
  step.emitter.bullet = 1;
  SE_Load(20);  // the step's bullet holds its sound
  modal_[DLG_FIRE] = [&](host::DialogHandle h) {
    EXPECT_EQ(host::DialogListSelection(h, 1709), 2);
    hl::Select(h, 1709, 3);
  };
  Edit_RunBlockDialog(DLG_FIRE, reinterpret_cast<uint8_t*>(&step.emitter));
  EXPECT_EQ(step.emitter.bullet, 2);
  EXPECT_EQ(EditTamaIndex, 2);
  EXPECT_EQ(SE_Entry(20)->load_count, 0);
  EXPECT_EQ(SE_Entry(21)->load_count, 1);
  // A bullet outside the table selects nothing.
  step.emitter.bullet = 40;
  modal_[DLG_FIRE] = [&](host::DialogHandle h) {
    EXPECT_EQ(host::DialogListSelection(h, 1709), -1);
  };
  Edit_RunBlockDialog(DLG_FIRE, reinterpret_cast<uint8_t*>(&step.emitter));
  EXPECT_EQ(step.emitter.bullet, 40);
}

TEST_F(EditTest, HitSoundDropDownMovesOneReferenceAndNoneReleasesIt) {
  WazaStep step;
  WAZA_Step_Init(&step);
  ASSERT_EQ(step.hit.se, -1);
  modal_[DLG_HIT] = [&](host::DialogHandle h) {
    hl::Select(h, 1547, 21);  // sound 20
    EXPECT_EQ(SE_Entry(20)->load_count, 1);
    hl::Select(h, 1547, 21);  // the same again: nothing more taken
    EXPECT_EQ(SE_Entry(20)->load_count, 1);
    hl::Select(h, 1547, 0);  // "無し"
    hl::Select(h, 1547, 0);
  };
  Edit_RunBlockDialog(DLG_HIT, reinterpret_cast<uint8_t*>(&step.hit));
  EXPECT_EQ(step.hit.se, -1);
  EXPECT_EQ(SE_Entry(20)->load_count, 0);
}

TEST_F(EditTest, JudgeDialogBoxesFollowTheType) {
  uint8_t judge[4] = {3, 0, 0, 0};
  modal_[DLG_JUDGE] = [&](host::DialogHandle h) {
    EXPECT_FALSE(host::DialogIsEnabled(h, 1784));
    hl::Click(h, 5605);
    EXPECT_EQ(judge[2], 6);
    hl::Click(h, 5605);
    EXPECT_EQ(judge[2], 0);
    hl::Click(h, 5902);  // several boxes
    EXPECT_TRUE(host::DialogIsEnabled(h, 1784));
    hl::Click(h, 5601);
    hl::Click(h, 5620);  // above 15: nothing
    // No sprite set: every coordinate text is greyed.
    EXPECT_FALSE(host::DialogIsEnabled(h, 1792));
  };
  Edit_RunBlockDialog(DLG_JUDGE, judge);
  EXPECT_EQ(judge[0], 2);
  EXPECT_EQ(judge[2] | judge[3] << 8, 2);
}

TEST_F(EditTest, SpriteEntryDialogClampsOnOpenAndCancelPutsEverythingBack) {
  EditMode = EDIT_MODE_WAZA;
  WazaStepEntry entry;
  WAZA_Entry_Init(&entry);
  ASSERT_EQ(entry.duration[0], -1);
  modal_[DLG_SPR_BRAIN] = [&](host::DialogHandle h) {
    hl::Click(h, 6604);  // 中段3
    hl::Click(h, host::DLG_ID_OK);
  };
  EXPECT_EQ(Edit_RunSprBrain(&entry), 1);
  EXPECT_EQ(entry.duration[0], -999);
  EXPECT_EQ(entry.duration[1], -999);
  EXPECT_EQ(entry.hit_box_mask, 1u << 16);

  WAZA_Entry_Init(&entry);
  const WazaStepEntry before = entry;
  Edit_ReadActList("Missing");  // every name the placeholder
  std::string row;
  modal_[DLG_SPR_BRAIN] = [&](host::DialogHandle h) {
    row = host::DialogListRow(h, 1300, 1);
    hl::Select(h, 1051, 4);
    hl::Select(h, 1052, 21);  // sound 20 loaded and played
    EXPECT_EQ(SE_Entry(20)->load_count, 1);
    hl::Click(h, host::DLG_ID_CANCEL);
  };
  EXPECT_EQ(Edit_RunSprBrain(&entry), 0);
  EXPECT_EQ(std::memcmp(&entry, &before, sizeof entry), 0);
  EXPECT_EQ(SE_Entry(20)->load_count, 0);
  EXPECT_EQ(row, "000  (P:00)  (F:000)  ---------------");
}

// The sample's player model: its technique file edited through the mecha
// list, the speed of a step changed in its dialog and saved. The file read
// back differs from the old one in exactly the bytes of that field.
TEST_F(EditTest, EditingTheSamplePlayersStepSpeedSavesOnlyThatChange) {
  std::ifstream in(std::string(TVO_SOURCE_DIR) + "/sample/battle/vanguard.waz.txt");
  ASSERT_TRUE(in);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  TextBytes file;
  std::string error;
  ASSERT_TRUE(BuildWazaText(text, &file, &error)) << error;
  std::snprintf(MekaTypeTable[0].file_stem, MEKA_NAME_SIZE, "Vanguard");
  const std::string path = "Dat\\Waza\\Vanguard.waz";
  Write(path, Bytes(file.begin(), file.end()));
  const Bytes before = Read(path);

  EditMekaOf(0);
  host::DialogHandle w = hl::FindDialog(DLG_WAZA_BRAIN);
  ASSERT_NE(w, 0);
  hl::Select(w, 1862, 1);
  host::DialogHandle s = hl::FindDialog(DLG_ALG_BRAIN);
  modal_[DLG_SPEED] = [](host::DialogHandle h) { hl::Type(h, 1527, "300"); };
  hl::Click(s, 5702);
  EXPECT_EQ(WAZA_Table(0)->at(1).steps[0].speed.step[0], 300);
  hl::Click(w, 1512);
  EXPECT_EQ(host::DialogGetText(w, EDIT_STATUS_CONTROL), "");

  const Bytes after = Read(path);
  ASSERT_EQ(after.size(), before.size());
  // Technique 1 starts after the count and technique 0's bytes.
  const WazaRecord& t0 = WAZA_Table(0)->at(0);
  size_t at = 2 + 108;
  for (const WazaStep& step : t0.steps) at += 396 + 48 * step.entries.size();
  const size_t field = at + 108 + 38 + 8;  // the step's speed increment, left
  std::vector<size_t> differing;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) differing.push_back(i);
  }
  ASSERT_FALSE(differing.empty());
  for (size_t i : differing) EXPECT_TRUE(i == field || i == field + 1) << i;
  EXPECT_EQ(after[field] | after[field + 1] << 8, 300);

  // The next battle loads the edited step from the file.
  Edit_OpenMekaList();
  ASSERT_EQ(WazaRefs(0), 0);
  ASSERT_EQ(WAZA_Acquire(0), 1);
  EXPECT_EQ(WAZA_Get(0, 1)->steps[0].speed.step[0], 300);
}

}  // namespace
