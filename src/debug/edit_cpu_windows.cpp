// The enemy AI editor's windows: the header window with its sound
// drop-downs and the buttons that open the lists, the move, combo and
// counterattack lists, the row windows they open and the two modal
// condition dialogs.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/cpu.h"
#include "battle/waza.h"
#include "debug/edit.h"
#include "debug/edit_cpu.h"
#include "debug/edit_form.h"
#include "debug/edit_voice.h"
#include "host/dialog.h"
#include "stage/se.h"

namespace {

using namespace host;

// The numbers are unique only within one window. 1875 is the remember button of the attack list
// and also the first cancel button of the attack row window, and 1041 is a button of both the move
// window and dialog 180. Each window procedure must therefore test only its own window's names.
enum : int32_t {
  // Window 138.
  kSave = 1040,
  kVoices = 1042,
  kMoves = 1043,
  kCombos = 1044,
  kCounters = 1045,
  // Move list 183.
  kMoveList = 1868,
  kMoveRemember = 1869,
  kMoveCopy = 1870,
  kMoveInsert = 1871,
  kMoveDelete = 1872,
  // Combo list 184.
  kComboList = 1129,
  kComboFlag = 1865,
  kComboRemember = 1887,
  kComboCopy = 1888,
  kComboInsert = 1889,
  kComboDelete = 1890,
  kAttackList = 1245,
  kAttackInsert = 1873,
  kAttackDelete = 1874,
  kAttackRemember = 1875,
  kAttackCopy = 1876,
  // Counter list 188.
  kCounterList = 1942,
  kCounterInsert = 1943,
  kCounterDelete = 1944,
  kCounterRemember = 1945,
  kCounterCopy = 1946,
  // Row windows.
  kMoveTrigger = 1041,
  kMoveEnd = 1054,
  kAttackTechniques = 1891,
  kAttackTrigger = 1886,
  kAttackCancel = 1875,
  kCounterType = 1921,
  kCounterAction = 1925,
  kCounterChange = 1926,
  kCounterState = 1933,
  // Dialog 180.
  kTriggerOwn = 1040,
  kTriggerTarget = 1041,
};

// The place in this table is the index into the header's `sounds`, and the labels in
// AlgorithmTemplate follow the same order. The numbers have gaps, so a slot cannot be computed
// from a control number.
constexpr int32_t kSoundControls[CPU_SOUNDS] = {1947, 1053, 1054, 1056, 1057, 1058};

// A record's bytes, as the forms address them.
template <typename T>
uint8_t* Bytes(T* record) {
  return reinterpret_cast<uint8_t*>(record);
}

// Several kinds of window take turns at one level, so finding a window there is not enough: the id
// must match before it is refreshed as that kind. The result is 0 for an empty level and for
// another window.
DialogHandle LevelWindow(int32_t level, int32_t id) {
  const DialogHandle window = Edit_LevelWindow(level);
  return window && DialogId(window) == id ? window : 0;
}

// Rebuilds the list from nothing and selects last, since the row to select must exist by then.
// Callers pass -1 when no row is to be selected.
void Fill(DialogHandle dialog, int32_t control, const std::vector<std::string>& rows,
          int32_t selection) {
  DialogListReset(dialog, control);
  for (const std::string& row : rows) DialogListAdd(dialog, control, row);
  DialogListSelect(dialog, control, selection);
}

// ---------------------------------------------------------------------------
// Templates

DialogControl Button(int32_t id, const char* label, uint32_t flags = 0) {
  return {id, DLG_BUTTON, label, 0, flags};
}
DialogControl Edit(int32_t id, const char* label, uint32_t flags = 0) {
  return {id, DLG_EDIT, label, 0, flags};
}
DialogControl Group(const char* label) {
  // Headings share the number 0, as no procedure here needs to address them.
  return {0, DLG_GROUP, label, 0, DLG_NEW_LINE};
}
// Radios `first`.. of one group, or check boxes; a clear bit of `enabled`
// disables the button in that place (a value with no meaning yet).
void Radios(std::vector<DialogControl>* c, int32_t first, std::vector<const char*> labels,
            uint32_t enabled) {
  // Numbers the buttons upwards from `first` in label order, which must be the order of the stored
  // values. With four labels and 0x3, the third and fourth buttons are shown disabled. Each button
  // also carries `first`, the same for the whole group.
  for (size_t n = 0; n < labels.size(); ++n) {
    const uint32_t off = (enabled >> n) & 1 ? 0u : uint32_t{DLG_DISABLED};
    c->push_back({first + static_cast<int32_t>(n), DLG_RADIO, labels[n], first, off});
  }
}
void Checks(std::vector<DialogControl>* c, int32_t first, std::vector<const char*> labels,
            uint32_t enabled) {
  for (size_t n = 0; n < labels.size(); ++n) {
    uint32_t flags = (enabled >> n) & 1 ? 0u : uint32_t{DLG_DISABLED};
    // Four boxes go on a line: sixteen flags fill four lines, and the nine distances are set as
    // four, four and one.
    if (n % 4 == 0) flags |= DLG_NEW_LINE;
    c->push_back({first + static_cast<int32_t>(n), DLG_CHECK, labels[n], 0, flags});
  }
}
// The list buttons, in the order remember, copy, insert, delete.
void ListButtons(std::vector<DialogControl>* c, int32_t remember, int32_t copy, int32_t insert,
                 int32_t del) {
  // The four numbers are plain integers, so a call with two of them swapped still compiles. The
  // declared ids do not all follow this order: in the counter list insert is 1943 and remember is
  // 1945.
  c->push_back(Button(remember, "\x8bL\x89\xaf", DLG_NEW_LINE));  // 記憶
  c->push_back(Button(copy, "\xba\xcb\xdf\xb0"));                 // ｺﾋﾟｰ
  c->push_back(Button(insert, "\x91}\x93\xfc"));                  // 挿入
  c->push_back(Button(del, "\x8d\xed\x8f\x9c"));                  // 削除
}

// Labels for places in a group that have no meaning yet. They keep the later buttons at their
// proper value or bit, so they cannot simply be left out.
const char kUnset[] = "\x96\xa2\x92\xe8";           // 未定
const char kUnsetBracket[] = "(\x96\xa2\x92\xe8)";  // (未定)

// ---------------------------------------------------------------------------
// The forms: the controls of each window on the bytes of its record.

// The tables below address the records by their file offsets: the records
// are laid out as the file holds them.
static_assert(offsetof(CpuParam, shot_heat) == 24 && offsetof(CpuParam, form) == 32);
// A member that is moved or resized stops the build here. Without these checks the tables would go
// on compiling and a control would change the bytes of another field.
static_assert(offsetof(CpuMove, gait) == 2 && offsetof(CpuMove, aim) == 3 &&
              offsetof(CpuMove, variable1) == 4 && offsetof(CpuMove, position) == 8 &&
              offsetof(CpuMove, spin_angle) == 12 && offsetof(CpuMove, speed_kind) == 16 &&
              offsetof(CpuMove, speed) == 20 && offsetof(CpuMove, inertia) == 24 &&
              offsetof(CpuMove, rise) == 28 && offsetof(CpuMove, rise_height) == 32 &&
              offsetof(CpuMove, rise_limit) == 36 && offsetof(CpuMove, walk) == 40 &&
              offsetof(CpuMove, variable5) == 44 && offsetof(CpuMove, pre_gap) == 48 &&
              offsetof(CpuMove, move_time) == 50 && offsetof(CpuMove, attack_chance) == 52 &&
              offsetof(CpuMove, end_mask) == 92);
static_assert(offsetof(CpuTrigger, hp_limit) == 4 && offsetof(CpuTrigger, distance) == 8 &&
              offsetof(CpuTrigger, height) == 16 && offsetof(CpuTrigger, own_mask) == 24 &&
              offsetof(CpuTrigger, target_mask) == 28 && offsetof(CpuTrigger, chance) == 32 &&
              offsetof(CpuTrigger, chance_step) == 34);
static_assert(offsetof(CpuAttack, technique) == 2 && offsetof(CpuAttack, cancel) == 4 &&
              offsetof(CpuAttack, time) == 6 && offsetof(CpuAttack, level_correction) == 8 &&
              offsetof(CpuAttack, interrupt_chance) == 10 && offsetof(CpuAttack, trigger) == 12);
static_assert(offsetof(CpuCounter, target) == 2 && offsetof(CpuCounter, priority) == 4 &&
              offsetof(CpuCounter, level) == 5 && offsetof(CpuCounter, chance) == 6 &&
              offsetof(CpuCounter, chance_step) == 8 && offsetof(CpuCounter, delay) == 10 &&
              offsetof(CpuCounter, delay_step) == 12 && offsetof(CpuCounter, attack_kinds) == 14 &&
              offsetof(CpuCounter, directions) == 16 && offsetof(CpuCounter, own_mask) == 20);

// The columns are control, offset in the record, size in bytes, signedness, lowest and highest
// value. Control 1203, for example, is the unsigned two-byte field at offset 4, held to 0 through
// 9999.
constexpr EditField kParamFields[] = {
    {1201, 0, 2, true, -9, 130},   {1226, 2, 2, false, 0, 9999},  {1203, 4, 2, false, 0, 9999},
    {1228, 6, 2, false, 0, 9999},  {1263, 8, 2, false, 0, 9999},  {1265, 10, 2, false, 0, 9999},
    {1213, 12, 2, false, 0, 20},   {1238, 14, 2, false, 0, 9999}, {1217, 16, 2, false, 0, 9999},
    {1242, 18, 2, false, 0, 9999}, {1219, 20, 2, false, 0, 20},   {1244, 22, 2, false, 0, 9999},
    {1223, 24, 2, false, 0, 9999}, {1249, 26, 2, false, 0, 9999},
};
constexpr EditRadios kParamRadios[] = {{1033, 4, 32, 0}};

constexpr int32_t kLo = -9999;
constexpr int32_t kHi = 9999;
// The one-byte priority and level fields: their neighbours' bounds would
// not fit a byte, so they keep to the byte's own range.
constexpr int32_t kByteLo = -128;
constexpr int32_t kByteHi = 127;

constexpr EditField kMoveFields[] = {
    {1868, 4, 4, true, kLo, kHi},  {1869, 12, 4, true, kLo, kHi}, {1872, 20, 4, true, kLo, kHi},
    {1874, 24, 4, true, kLo, kHi}, {1870, 32, 4, true, kLo, kHi}, {1871, 36, 4, true, kLo, kHi},
    {1873, 44, 4, true, kLo, kHi}, {1875, 48, 2, true, kLo, kHi}, {1876, 50, 2, true, kLo, kHi},
    {1877, 52, 2, true, kLo, kHi},
};
// Each row gives the first button, the number of buttons and the offset of the field they share.
// The last row covers buttons 3193 to 3196 and the field at offset 40.
constexpr EditRadios kMoveRadios[] = {
    {6400, 5, 2, 0},  {3161, 4, 3, 0},  {3177, 4, 8, 0},
    {3185, 4, 16, 0}, {3201, 4, 28, 0}, {3193, 4, 40, 0},
};
// The last column is the size in bytes: sixteen boxes from 6500 share the two bytes at offset 0.
constexpr EditChecks kMoveChecks[] = {{6500, 16, 0, 2}};

constexpr EditField kTriggerFields[] = {
    {1863, 0, 1, true, kByteLo, kByteHi}, {1864, 1, 1, true, kByteLo, kByteHi},
    {1865, 4, 4, true, kLo, kHi},         {1867, 8, 4, true, kLo, kHi},
    {1868, 12, 4, true, kLo, kHi},        {1869, 16, 4, true, kLo, kHi},
    {1870, 20, 4, true, kLo, kHi},        {1871, 32, 2, true, kLo, kHi},
    {1873, 34, 2, true, kLo, kHi},
};

// The state word's groups: bits 0-15, 16-23 and 24-31, each box the bit of
// its place in the group.
constexpr EditChecks kStateChecks[] = {{3193, 16, 0, 2}, {3225, 8, 2, 1}, {3249, 8, 3, 1}};

// "いつｷｬﾝｾﾙさせる？" is a 16-bit field: its radios are stored apart.
constexpr EditField kAttackFields[] = {
    {1883, 6, 2, true, kLo, kHi}, {1884, 8, 2, true, kLo, kHi}, {1874, 10, 2, true, kLo, kHi}};
// Eight boxes on the single byte at offset 0. The template enables only the first of them.
constexpr EditChecks kAttackChecks[] = {{1037, 8, 0, 1}};

constexpr EditField kCounterFields[] = {
    {1927, 4, 1, true, kByteLo, kByteHi}, {1928, 5, 1, true, kByteLo, kByteHi},
    {1929, 6, 2, true, kLo, kHi},         {1930, 8, 2, true, kLo, kHi},
    {1931, 10, 2, true, kLo, kHi},        {1932, 12, 2, true, kLo, kHi},
};
constexpr EditRadios kCounterRadios[] = {{kCounterType, 4, 0, 0}};
// Boxes from 1913 use the byte at offset 14, and the nine from 6300 need the two bytes at offset
// 16, since the last of them is bit 8.
constexpr EditChecks kCounterChecks[] = {{1913, 8, 14, 1}, {6300, 9, 16, 2}};

}  // namespace

const EditForm CpuParamForm{kParamFields, kParamRadios, {}};
const EditForm CpuMoveForm{kMoveFields, kMoveRadios, kMoveChecks};
const EditForm CpuTriggerForm{kTriggerFields, {}, {}};
// Only this form works on a bare 32-bit mask and not on a whole record, which lets one dialog edit
// the masks of moves, triggers and counterattacks.
const EditForm CpuStateForm{{}, {}, kStateChecks};
const EditForm CpuAttackForm{kAttackFields, {}, kAttackChecks};
const EditForm CpuCounterForm{kCounterFields, kCounterRadios, kCounterChecks};

namespace {

// The label literals are broken after some hex escapes on purpose. An escape takes in every
// hexadecimal digit that follows, so "\x83" directly before a letter A would be read as one longer
// escape. The break ends it, and the compiler joins the pieces again.
DialogTemplate AlgorithmTemplate() {
  DialogTemplate t{DLG_CPU_ALGORITHM,
                   "\x93G\x83"
                   "A\x83\x8b\x83S\x83\x8a\x83Y\x83\x80\x8d\xec\x90\xac",
                   0,
                   505,
                   {}};  // 敵アルゴリズム作成
  auto& c = t.controls;
  const struct {
    const char* label;
    int32_t first, second;
  } rows[] = {
      {"\x91\xcf\x8bv\x97\xcd", 1201, 1226},
      {"\x91\x95\x8d"
       "b",
       1203, 1228},  // 耐久力 装甲
      {"\x96h\x8c\xe4\x97\xcd", 1263, 1265},
      {"\x91\xc5\x8c\x82\x81"
       "F\x88\xd0\x97\xcd",
       1213, 1238},  // 防御力 打撃：威力
      {"\x91\xc5\x8c\x82\x81"
       "F\xcb\xb0\xc4\x97\xa6",
       1217, 1242},
      {"\x8e\xcb\x8c\x82\x81"
       "F\x88\xd0\x97\xcd",
       1219, 1244},  // 打撃：ﾋｰﾄ率 射撃：威力
      {"\x8e\xcb\x8c\x82\x81"
       "F\xcb\xb0\xc4\x97\xa6",
       1223, 1249},
      {"\x93\xfc\x8e\xe8\x8b\xe0\x8az", 1251, 1253},  // 射撃：ﾋｰﾄ率 入手金額
  };
  for (const auto& r : rows) {
    // Only the first box of a pair starts a line and carries the label; the second stands beside
    // it with an empty one.
    c.push_back(Edit(r.first, r.label, DLG_NEW_LINE));
    c.push_back(Edit(r.second, ""));
  }
  c.push_back(Group("\xd2\xb6\x82\xcc\x8c^"));  // ﾒｶの型
  // Mask 0x3 leaves the first two buttons usable, in agreement with the four places that
  // kParamRadios reserves for the field.
  Radios(&c, 1033,
         {"\xbd\xc0\xdd\xc0\xde\xb0\xc4\xde", "\x91\xbd\x8br\x8c^", kUnsetBracket, kUnsetBracket},
         0x3);  // ｽﾀﾝﾀﾞｰﾄﾞ 多脚型
  const char* sounds[CPU_SOUNDS] = {"\x95\xe0\x8ds",
                                    "\xc0\xde\xaf\xbc\xad"
                                    "1",
                                    "\xc0\xde\xaf\xbc\xad"
                                    "2",  // 歩行 ﾀﾞｯｼｭ1 ﾀﾞｯｼｭ2
                                    "\xc0\xde\xaf\xbc\xad"
                                    "3",
                                    "S\xc0\xde\xaf\xbc\xad",
                                    "\xc0\xde\xb3\xdd"};  // ﾀﾞｯｼｭ3 Sﾀﾞｯｼｭ ﾀﾞｳﾝ
  // Slots 0, 2 and 4 start a line, so the drop-downs stand in pairs. They are created empty;
  // Edit_CpuAlgorithmProc fills them when the window opens.
  for (int32_t n = 0; n < CPU_SOUNDS; ++n) {
    c.push_back({kSoundControls[n], DLG_COMBO, sounds[n], 0, n % 2 ? 0u : DLG_NEW_LINE});
  }
  c.push_back(Button(kSave, "\x95\xdb\x91\xb6", DLG_NEW_LINE));                   // 保存
  c.push_back(Button(kVoices, "\x89\xb9\x90\xba\x90\xdd\x92\xe8"));               // 音声設定
  c.push_back(Button(kMoves, "\x88\xda\x93\xae\x90\xdd\x92\xe8", DLG_NEW_LINE));  // 移動設定
  c.push_back(Button(kCombos, "\x8dU\x8c\x82\x90\xdd\x92\xe8"));                  // 攻撃設定
  c.push_back(Button(kCounters, "\x8c}\x8c\x82\x90\xdd\x92\xe8"));                // 迎撃設定
  c.push_back({EDIT_STATUS_CONTROL, DLG_STATIC, "", 0, DLG_NEW_LINE});
  return t;
}

DialogTemplate MoveListTemplate() {
  DialogTemplate t{DLG_CPU_MOVE_LIST,
                   "\x82"
                   "b\x82o\x82t\x88\xda\x93\xae\x83\x8a\x83X\x83g",
                   264,
                   505,
                   {}};  // ＣＰＵ移動リスト
  // The list starts empty and gets its rows from Edit_CpuMoveListProc. That procedure also moves
  // the window to 264, 505, so a new position has to be changed in both places.
  t.controls.push_back({kMoveList, DLG_LIST, "", 16});
  ListButtons(&t.controls, kMoveRemember, kMoveCopy, kMoveInsert, kMoveDelete);
  return t;
}

// Puts two lists in one window: the combos above, and below them the attacks of the combo being
// edited. Each list has its own set of four button ids, which is how Edit_CpuComboListProc tells
// which list a click belongs to.
DialogTemplate ComboListTemplate() {
  DialogTemplate t{DLG_CPU_COMBO_LIST,
                   "\x82"
                   "b\x82o\x82t\x83R\x83\x93\x83{\x83\x8a\x83X\x83g",
                   266,
                   505,
                   {}};  // ＣＰＵコンボリスト
  auto& c = t.controls;
  c.push_back({kComboList, DLG_LIST, "", 8});
  ListButtons(&c, kComboRemember, kComboCopy, kComboInsert, kComboDelete);
  c.push_back({kComboFlag, DLG_CHECK,
               "OFF\x81"
               "F\x92P\x91\xcc  ON\x81"
               "F\x8a\x84\x82\xe8\x8d\x9e\x82\xdd\x89\xc2",
               0, DLG_NEW_LINE});  // OFF：単体  ON：割り込み可
  c.push_back({kAttackList, DLG_LIST, "", 8, DLG_NEW_LINE});
  ListButtons(&c, kAttackRemember, kAttackCopy, kAttackInsert, kAttackDelete);
  return t;
}

DialogTemplate CounterListTemplate() {
  DialogTemplate t{DLG_CPU_COUNTER_LIST,
                   "\x82"
                   "b\x82o\x82t\x94\xbd\x8c\x82\x83\x8a\x83X\x83g",
                   264,
                   505,
                   {}};  // ＣＰＵ反撃リスト
  t.controls.push_back({kCounterList, DLG_LIST, "", 16});
  ListButtons(&t.controls, kCounterRemember, kCounterCopy, kCounterInsert, kCounterDelete);
  return t;
}

DialogTemplate MoveTemplate() {
  DialogTemplate t{DLG_CPU_MOVE,
                   "CPU"
                   "\x88\xda\x93\xae",
                   646,
                   0,
                   {}};  // 移動
  auto& c = t.controls;
  c.push_back(Group("\xcc\xd7\xb8\xde"));  // ﾌﾗｸﾞ
  // All sixteen places start as unset and the known ones are overwritten by index. The index is
  // the bit number in the flag word, so each label has to stay at its place.
  std::vector<const char*> flags(16, kUnset);
  flags[0] =
      "\xc0\xb2\xcc\xdf\x81"
      "F\xc0\xde\xaf\xbc\xad\x8d"
      "d\x92\xbc\x82\xc8\x82\xb5";  // ﾀｲﾌﾟ：ﾀﾞｯｼｭ硬直なし
  flags[1] =
      "\x95W\x93I\x81"
      "F\x90\x8f\x8e\x9e\xc1\xaa\xaf\xb8";  // 標的：随時ﾁｪｯｸ
  flags[2] =
      "\x88\xca\x92u\x89\xc1\x8dH\x81"
      "F\x90\x8f\x8e\x9e\xc1\xaa\xaf\xb8";  // 位置加工：随時ﾁｪｯｸ
  flags[3] =
      "\x88\xca\x92u\x89\xc1\x8dH\x81"
      "F\x95\xfb\x8c\xfc\x81}\xd7\xdd\xc0\xde\xd1";  // 位置加工：方向±ﾗﾝﾀﾞﾑ
  flags[13] =
      "\x8f\xe3\x8f\xb8\x81"
      "F\x8a\xae\x91S\x95\x82\x97V";  // 上昇：完全浮遊
  // 0x200F has bits 0 to 3 and 13 set, the five places that were given labels above. A newly named
  // flag needs its label and its bit here together.
  Checks(&c, 6500, flags, 0x200F);
  c.push_back(Group("\xc0\xb2\xcc\xdf"));  // ﾀｲﾌﾟ
  Radios(&c, 6400,
         {"\x92\xe2\x8e~", "\x95\xe0\x8ds", "\xc0\xde\xaf\xbc\xad",
          "\xbc\xae\xb0\xc4\xc0\xde\xaf\xbc\xad", kUnsetBracket},
         0xF);                       // 停止 歩行 ﾀﾞｯｼｭ ｼｮｰﾄﾀﾞｯｼｭ
  c.push_back(Group("\x95W\x93I"));  // 標的
  Radios(&c, 3161,
         {"\xd7\xdd\xc0\xde\xd1\x88\xca\x92u", "\x8dU\x8c\x82\x96\xda\x95W", "\x96\xa1\x95\xfb",
          kUnset},
         0x7);                                       // ﾗﾝﾀﾞﾑ位置 攻撃目標 味方
  c.push_back(Edit(1868, "\x95\xcf\x90\x94"));       // 変数
  c.push_back(Group("\x88\xca\x92u\x89\xc1\x8dH"));  // 位置加工
  Radios(&c, 3177, {"\x82\xc8\x82\xb5", "\x89\xf1\x93]", kUnset, kUnset}, 0x3);     // なし 回転
  c.push_back(Edit(1869, "\x95\xcf\x90\x94"));                                      // 変数
  c.push_back(Group("\x91\xac\x93x"));                                              // 速度
  Radios(&c, 3185, {"\x92\xca\x8f\xed", "\x8a\xb5\x90\xab", kUnset, kUnset}, 0x3);  // 通常 慣性
  c.push_back(Edit(1872, "\x88\xda\x93\xae\x91\xac\x93x", DLG_NEW_LINE));           // 移動速度
  c.push_back(Edit(1874, "\x8a\xb5\x90\xab\x8bK\x96\xcd"));                         // 慣性規模
  c.push_back(Group("\x8f\xe3\x8f\xb8"));                                           // 上昇
  // The value chosen here is stored at offset 28, while the two boxes that follow are separate
  // numbers at offsets 32 and 36.
  Radios(&c, 3201,
         {"\x82\xb5\x82\xc8\x82\xa2", "\xbc\xde\xac\xdd\xcc\xdf", "\x95\x82\x97V", kUnset},
         0x7);                                                // しない ｼﾞｬﾝﾌﾟ 浮遊
  c.push_back(Edit(1870, "\x95\xcf\x90\x94", DLG_NEW_LINE));  // 変数
  c.push_back(Edit(1871, "\x95\xcf\x90\x94"));                // 変数
  c.push_back(Group("\x88\xda\x93\xae\xb1\xd9\xba\xde\xd8\xbd\xde\xd1"));  // 移動ｱﾙｺﾞﾘｽﾞﾑ
  Radios(&c, 3193, {"\x92\xca\x8f\xed", "\x95\xc7\x82\xe6\x82\xaf", kUnset, kUnset},
         0x3);                                  // 通常 壁よけ
  c.push_back(Edit(1873, "\x95\xcf\x90\x94"));  // 変数
  c.push_back(Edit(1875, "\x88\xda\x93\xae\x91O\x82\xcc\x8c\x84", DLG_NEW_LINE));  // 移動前の隙
  c.push_back(Edit(1876, "\x88\xda\x93\xae\x8e\x9e\x8a\xd4"));                     // 移動時間
  c.push_back(Edit(1877, "\x8dU\x8c\x82\x8am\x97\xa6"));                           // 攻撃確率
  c.push_back(Button(kMoveTrigger, "\x94\xad\x93\xae\x8f\xf0\x8c\x8f", DLG_NEW_LINE));  // 発動条件
  c.push_back(Button(kMoveEnd, "\x8fI\x97\xb9\x8f\xf0\x8c\x8f"));  // 終了条件
  return t;
}

DialogTemplate AttackTemplate() {
  DialogTemplate t{DLG_CPU_ATTACK,
                   "CPU"
                   "\x8dU\x8c\x82",
                   646,
                   0,
                   {}};  // 攻撃
  auto& c = t.controls;
  c.push_back(Group("\xcc\xd7\xb8\xde"));  // ﾌﾗｸﾞ
  std::vector<const char*> flags(8, kUnsetBracket);
  flags[0] = "\x93\xae\x82\xa9\x82\xc8\x82\xad\x82\xb7\x82\xe9";  // 動かなくする
  Checks(&c, 1037, flags, 0x1);
  // The techniques depend on the unit being edited, so the list is left empty here and filled by
  // Edit_RefreshCpuAttack.
  c.push_back({kAttackTechniques, DLG_LIST, "", 8, DLG_NEW_LINE});
  c.push_back(Group(
      "\x82\xa2\x82\xc2\xb7\xac\xdd\xbe\xd9\x82\xb3\x82\xb9\x82\xe9\x81H"));  // いつｷｬﾝｾﾙさせる？
  // Eight buttons run from 1875 to 1882, with the first four enabled. They belong to no form
  // table: Edit_RefreshCpuAttack sets them and Edit_CpuAttackProc stores them.
  Radios(&c, kAttackCancel,
         {"\x8f\xf0\x8c\x8f\x82\xc8\x82\xb5", "\x93G\x92\x85\x92n\x8c\xe3",
          "\x8e\xa9\x95\xaa\x92\x85\x92n\x8c\xe3", "\xcb\xaf\xc4\x8c\xe3", kUnset, kUnset,
          kUnset,  // 条件なし 敵着地後 自分着地後 ﾋｯﾄ後
          kUnset},
         0xF);
  c.push_back(Edit(1883, "\x8e\x9e\x8a\xd4", DLG_NEW_LINE));  // 時間
  c.push_back(Edit(1884,
                   "CPU"
                   "\xda\xcd\xde\xd9\x95\xe2\x90\xb3\x92l"));  // ﾚﾍﾞﾙ補正値
  c.push_back(Edit(1874, "\x8a\x84\x82\xe8\x8d\x9e\x82\xdc\x82\xb9\x8am\x97\xa6",
                   DLG_NEW_LINE));  // 割り込ませ確率
  c.push_back(
      Button(kAttackTrigger, "\x94\xad\x93\xae\x8f\xf0\x8c\x8f", DLG_NEW_LINE));  // 発動条件
  return t;
}

DialogTemplate CounterTemplate() {
  DialogTemplate t{DLG_CPU_COUNTER, "\x94\xbd\x8c\x82", 646, 0, {}};  // 反撃
  auto& c = t.controls;
  c.push_back(Group("\xc0\xb2\xcc\xdf"));  // ﾀｲﾌﾟ
  // The place of the button is the stored action, so the order 0, 1, 2 matters:
  // Edit_CpuCounterProc derives the mode of the list chooser from it.
  Radios(&c, kCounterType,
         {"\x89\xbd\x82\xe0\x82\xb5\x82\xc8\x82\xa2", "\x88\xda\x93\xae", "\x8bZ", kUnset},
         0x7);  // 何もしない 移動 技
  c.push_back(Button(kCounterChange, "\x8ds\x93\xae\x95\xcf\x8dX", DLG_NEW_LINE));  // 行動変更
  // Empty until Edit_RefreshCpuCounter writes the text of the current action into it.
  c.push_back({kCounterAction, DLG_STATIC, ""});
  c.push_back(Edit(1927,
                   "\x8bZ\x82\xcc\x89\xbf\x92l\x81i\x97"
                   "D\x90\xe6\x8f\x87\x88\xca\x81j",
                   DLG_NEW_LINE));                           // 技の価値（優先順位）
  c.push_back(Edit(1928, "\x95K\x97vCPU\xda\xcd\xde\xd9"));  // 必要CPUﾚﾍﾞﾙ
  c.push_back(Edit(1929, "\x94\xad\x93\xae\x8am\x97\xa6", DLG_NEW_LINE));  // 発動確率
  c.push_back(Edit(
      1930,
      "CPU\xda\xcd\xde\xd9\x94\xad\x93\xae\x8am\x97\xa6\x95\xcf\x89\xbb"));  // CPUﾚﾍﾞﾙ発動確率変化
  c.push_back(Edit(1931, "\x8fo\x82\xe9\x82\xdc\x82\xc5\x82\xcc\x8e\x9e\x8a\xd4\x8d\xb7",
                   DLG_NEW_LINE));  // 出るまでの時間差
  c.push_back(Edit(
      1932, "CPU\xda\xcd\xde\xd9\x8e\x9e\x8a\xd4\x8d\xb7\x95\xcf\x89\xbb"));  // CPUﾚﾍﾞﾙ時間差変化
  c.push_back(Group("\x8dU\x8c\x82"));                                        // 攻撃
  Checks(
      &c, 1913,
      {"\x91\xc5\x8c\x82(\x89\xba\x92i)", "\x91\xc5\x8c\x82(\x92\x86\x92i)",
       "\x91\xc5\x8c\x82(\x8f\xe3\x92i)", "\x8e\xcb\x8c\x82(\x89\xba\x92i)",
       "\x8e\xcb\x8c\x82(\x92\x86\x92i)",  // 打撃(下段) 打撃(中段) 打撃(上段) 射撃(下段) 射撃(中段)
       "\x8e\xcb\x8c\x82(\x8f\xe3\x92i)", kUnset, kUnset},  // 射撃(上段)
      0x3F);
  c.push_back(Group("\x8b\x97\x97\xa3"));  // 距離
  // The order is fixed by the bits: three directions for near, then three for middle, then three
  // for far. Box 6304, place 4, is therefore middle distance from below and stands for 0x10.
  Checks(&c, 6300,
         {"\x8b\xdf\x8b\x97\x97\xa3(\x89\xa1\x82\xa9\x82\xe7)",
          "\x8b\xdf\x8b\x97\x97\xa3(\x89\xba\x95\xfb\x82\xa9\x82\xe7)",
          "\x8b\xdf\x8b\x97\x97\xa3(\x8f\xe3\x8b\xf3\x82\xa9\x82\xe7)",
          "\x92\x86\x8b\x97\x97\xa3(\x89\xa1\x82\xa9\x82\xe7)",  // 近距離(横から) 近距離(下方から)
                                                                 // 近距離(上空から) 中距離(横から)
          "\x92\x86\x8b\x97\x97\xa3(\x89\xba\x95\xfb\x82\xa9\x82\xe7)",
          "\x92\x86\x8b\x97\x97\xa3(\x8f\xe3\x8b\xf3\x82\xa9\x82\xe7)",
          "\x89\x93\x8b\x97\x97\xa3(\x89\xa1\x82\xa9\x82\xe7)",
          "\x89\x93\x8b\x97\x97\xa3(\x89\xba\x95\xfb\x82\xa9\x82\xe7)",   // 中距離(下方から)
                                                                          // 中距離(上空から)
                                                                          // 遠距離(横から)
                                                                          // 遠距離(下方から)
          "\x89\x93\x8b\x97\x97\xa3(\x8f\xe3\x8b\xf3\x82\xa9\x82\xe7)"},  // 遠距離(上空から)
         0x1FF);
  c.push_back(Button(kCounterState, "\x94\xad\x93\xae\x8f\xf0\x8c\x8f", DLG_NEW_LINE));  // 発動条件
  return t;
}

// One dialog serves the triggers of both moves and attacks. Its two condition buttons each open
// the state dialog on one of the trigger's masks.
DialogTemplate TriggerTemplate() {
  DialogTemplate t{DLG_CPU_TRIGGER, "\x94\xad\x93\xae\x8f\xf0\x8c\x8f", -1, -1, {}};  // 発動条件
  auto& c = t.controls;
  c.push_back(Edit(1863,
                   "\x97"
                   "D\x90\xe6\x8f\x87\x88\xca",
                   DLG_NEW_LINE));                           // 優先順位
  c.push_back(Edit(1864, "\x95K\x97vCPU\xda\xcd\xde\xd9"));  // 必要CPUﾚﾍﾞﾙ
  c.push_back(Edit(1865, "\x8ew\x92\xe8HP\x88\xc8\x89\xba\x82\xc5\x94\xad\x93\xae",
                   DLG_NEW_LINE));  // 指定HP以下で発動
  c.push_back(Edit(1867, "\x94\xad\x93\xae\x94\xcd\x88\xcd", DLG_NEW_LINE));  // 発動範囲
  c.push_back(Edit(1868, "\x81`"));                                           // ～
  c.push_back(Edit(1869, "\x8d\x82\x82\xb3\x94\xcd\x88\xcd", DLG_NEW_LINE));  // 高さ範囲
  c.push_back(Edit(1870, "\x81`"));                                           // ～
  c.push_back(Edit(1871, "\x94\xad\x93\xae\x8am\x97\xa6", DLG_NEW_LINE));     // 発動確率
  c.push_back(Edit(1873,
                   "\x94\xad\x93\xae\x8am\x97\xa6"
                   "CPU\x95\xe2\x90\xb3"));  // 発動確率CPU補正
  c.push_back(
      Button(kTriggerOwn, "\x8f\xf0\x8c\x8f(\x8e\xa9\x95\xaa)", DLG_NEW_LINE));  // 条件(自分)
  c.push_back(Button(kTriggerTarget, "\x8f\xf0\x8c\x8f(\x93G)"));                // 条件(敵)
  c.push_back(Button(DLG_ID_OK, "OK", DLG_NEW_LINE));
  return t;
}

// The groups of 16, 8 and 8 boxes together cover all 32 bits of one mask word. Their order and
// lengths have to match kStateChecks, because a box's place in its group gives its bit.
DialogTemplate StateTemplate() {
  DialogTemplate t{
      DLG_CPU_STATE,
      "\x83\x81\x83J\x8f\xf3\x91\xd4\x82\xc9\x82\xe6\x82\xe9\x94\xad\x93\xae\x8f\xf0\x8c\x8f",
      -1,
      -1,
      {}};  // メカ状態による発動条件
  auto& c = t.controls;
  c.push_back(Group("\x88\xda\x93\xae\x8f\xf3\x91\xd4"));  // 移動状態
  Checks(
      &c, 3193,
      {"\x92n\x8f\xe3\x81"
       "F\x92\xe2\x8e~",
       "\x92n\x8f\xe3\x81"
       "F\x95\xe0\x8ds",
       "\x92n\x8f\xe3\x81"
       "F\xc0\xde\xaf\xbc\xad",
       "\x92n\x8f\xe3\x81"
       "FS\xc0\xde\xaf\xbc\xad",
       "\x8b\xf3\x92\x86\x81"
       "F\x92\xe2\x8e~",  // 地上：停止 地上：歩行 地上：ﾀﾞｯｼｭ 地上：Sﾀﾞｯｼｭ 空中：停止
       "\x8b\xf3\x92\x86\x81"
       "F\x95\xe0\x8ds",
       "\x8b\xf3\x92\x86\x81"
       "F\xc0\xde\xaf\xbc\xad",
       "\x8b\xf3\x92\x86\x81"
       "FS\xc0\xde\xaf\xbc\xad",
       "\x82\xcc\x82\xaf\x82\xbc\x82\xe8",
       "\x90\x81\x82\xab\x94\xf2\x82\xd1",  // 空中：歩行 空中：ﾀﾞｯｼｭ 空中：Sﾀﾞｯｼｭ のけぞり 吹き飛び
       "\x83_\x83"
       "E\x83\x93",
       "\x8bN\x82\xab\x8f\xe3\x82\xaa\x82\xe8", kUnset, kUnset, kUnset,
       kUnset},  // ダウン 起き上がり
      0x0FFF);
  c.push_back(Group("\x8dU\x8c\x82\x8f\xf3\x91\xd4"));  // 攻撃状態
  // The labels start at box 3225 on bit 16 of the word, so the second one, 3226, is bit 17. Mask
  // 0x3F disables the last two boxes.
  Checks(&c, 3225,
         {"\xcb\xb0\xc4\xb9\xde\xb0\xbc\xde\x82O", "\x8bZ\x8eg\x97p\x92\x86",
          "\x92\xb4\x8bZ\x8eg\x97p\x92\x86", "\x83R\x83\x93\x83{\x8f\x88\x97\x9d\x92\x86",
          "\xcb\xb0\xc4\xb9\xde\xb0\xbc\xde\x8d\xc5\x91\xe5",  // ﾋｰﾄｹﾞｰｼﾞ０ 技使用中 超技使用中
                                                               // コンボ処理中 ﾋｰﾄｹﾞｰｼﾞ最大
          "\xcb\xb0\xc4\xb9\xde\xb0\xbc\xde\x8c\xb8\x8f\xad\x92\x86", kUnset,
          kUnset},  // ﾋｰﾄｹﾞｰｼﾞ減少中
         0x3F);
  c.push_back(Group("\x82\xbb\x82\xcc\x91\xbc"));  // その他
  Checks(&c, 3249,
         {"\x8f\xe1\x8aQ\x95\xa8\x82\xa0\x82\xe9\x8e\x9e",
          "\x8f\xe1\x8aQ\x95\xa8\x82\xc8\x82\xa2\x8e\x9e", kUnset, kUnset, kUnset, kUnset, kUnset,
          kUnset},  // 障害物ある時 障害物ない時
         0x3);
  c.push_back(Button(DLG_ID_OK, "OK", DLG_NEW_LINE));
  return t;
}

// ---------------------------------------------------------------------------
// Shared steps

// The row window of level 3 shows the edited rows again after a change of
// the rows; it closes when its list no longer names a row.
void RefreshRowWindow() {
  // Level 3 holds one window at a time, so at most one branch applies. Testing the kind first
  // keeps a change in one list from filling a window of another kind. When nothing is open at
  // level 3 the call does nothing.
  if (DialogHandle w = LevelWindow(3, DLG_CPU_MOVE)) {
    if (Edit_CpuMoveRow()) {
      Edit_RefreshCpuMove(w);
    } else {
      Edit_CloseLevel(3);
    }
  } else if (DialogHandle w = LevelWindow(3, DLG_CPU_ATTACK)) {
    if (Edit_CpuAttackRow()) {
      Edit_RefreshCpuAttack(w);
    } else {
      Edit_CloseLevel(3);
    }
  } else if (DialogHandle w = LevelWindow(3, DLG_CPU_COUNTER)) {
    if (Edit_CpuCounterRow()) {
      Edit_RefreshCpuCounter(w);
    } else {
      Edit_CloseLevel(3);
    }
  }
}

// The row windows take no row as an argument: each procedure asks for the current row of its kind
// when it starts. The current index must therefore be set before this call. Any other id opens
// nothing.
void OpenRowWindow(int32_t id) {
  if (id == DLG_CPU_MOVE) Edit_OpenAtLevel(3, MoveTemplate(), Edit_CpuMoveProc);
  if (id == DLG_CPU_ATTACK) Edit_OpenAtLevel(3, AttackTemplate(), Edit_CpuAttackProc);
  if (id == DLG_CPU_COUNTER) Edit_OpenAtLevel(3, CounterTemplate(), Edit_CpuCounterProc);
}

// A list of rows with the four buttons and a new-row line, for moves and
// counters.
struct RowList {
  CpuList list;
  // Filled by position in kMoveRows and the tables like it, so the order here is also the order of
  // their initializers.
  int32_t control, remember, copy, insert, del;
  int32_t window;  // the row window it opens
  // A function and not a finished list, because the texts have to be built again after each
  // change.
  std::vector<std::string> (*rows)();
};

void ListCommand(const RowList& l, DialogHandle dialog, const DialogEvent& event) {
  // The new-row line comes after the last row, so its index equals the count. With three moves,
  // rows 0 to 2 are moves and row 3 is the new-row line.
  const int32_t selected = DialogListSelection(dialog, l.control);
  const int32_t count = Edit_CpuListCount(l.list);
  if (event.control == l.control) {
    // The row window is refreshed only when the selection was accepted as a row; otherwise it
    // keeps what it shows.
    if (event.notify == DLG_SELCHANGE && Edit_CpuListSelect(l.list, selected)) RefreshRowWindow();
    if (event.notify == DLG_DBLCLK && selected == count) {
      // Only a double click on the new-row line adds a row. A negative result means that none was
      // added, and then the list and the windows stay as they are.
      const int32_t row = Edit_CpuListAppend(l.list);
      if (row < 0) return;
      // The append comes first so that a window opened here already finds its row. An open window
      // is kept, and the refresh below brings it up to date.
      if (!Edit_LevelWindow(3)) OpenRowWindow(l.window);
      Fill(dialog, l.control, l.rows(), row);
      RefreshRowWindow();
    }
    return;
  }
  if (event.notify != DLG_CLICKED) return;
  CpuListButton button;
  if (event.control == l.remember) {
    button = CPU_BUTTON_REMEMBER;
  } else if (event.control == l.copy) {
    button = CPU_BUTTON_COPY;
  } else if (event.control == l.insert) {
    button = CPU_BUTTON_INSERT;
  } else if (event.control == l.del) {
    button = CPU_BUTTON_DELETE;
  } else {
    // Clicks on controls that are not buttons of this list end here, before any edit is made.
    return;
  }
  // The edit returns the row to select afterwards. The list is rebuilt from the changed data
  // before the row window is refreshed, since inserting or deleting shifts the rows below.
  const int32_t after = Edit_CpuListButton(l.list, button, selected);
  Fill(dialog, l.control, l.rows(), after);
  RefreshRowWindow();
}

// The lambda reads EditCpu on each call, so the table stays valid when another unit's data is
// loaded. It asks for the new-row line, which ListCommand expects at the end.
const RowList kMoveRows{
    CPU_LIST_MOVES, kMoveList,   kMoveRemember, kMoveCopy,
    kMoveInsert,    kMoveDelete, DLG_CPU_MOVE,  [] { return Edit_CpuMoveRows(EditCpu, true); }};
const RowList kCounterRows{CPU_LIST_COUNTERS, kCounterList,
                           kCounterRemember,  kCounterCopy,
                           kCounterInsert,    kCounterDelete,
                           DLG_CPU_COUNTER,   [] { return Edit_CpuCounterRows(EditCpu); }};

// The rows come from the combo that is current at the time of the call, so the same table serves
// whichever combo is chosen.
std::vector<std::string> AttackRows() {
  return Edit_CpuAttackRows(Edit_CpuComboRow(), EditMeka);
}
const RowList kAttackRows{CPU_LIST_ATTACKS, kAttackList,   kAttackRemember, kAttackCopy,
                          kAttackInsert,    kAttackDelete, DLG_CPU_ATTACK,  AttackRows};

void ShowComboFlag(DialogHandle dialog) {
  const CpuCombo* combo = Edit_CpuComboRow();
  // Without a current combo the box is cleared, and any flag value other than zero shows as
  // checked.
  DialogSetCheck(dialog, kComboFlag, combo && combo->flag != 0);
}

// Opens a list at level 2 in place of the one there; the row window of
// the old list closes, and one opens on the list's first row when it has
// one.
void OpenList(const DialogTemplate& list, DialogProc proc, bool first_row, int32_t row_window) {
  // The caller must have set the current row already: the new windows read it when they fill
  // themselves. Closing level 3 before opening the row window removes a window of another kind,
  // and with an empty list nothing opens in its place.
  Edit_OpenAtLevel(2, list, std::move(proc));
  Edit_CloseLevel(3);
  if (first_row) OpenRowWindow(row_window);
}

}  // namespace

// ---------------------------------------------------------------------------
// Window 138 and the lists

void Edit_OpenCpuEditor() {
  EditMode = EDIT_MODE_CPU;
  // The data is set before the windows are rebuilt, because the header window fills itself from it
  // when it opens.
  Edit_SetCpuData(EditMeka, CPU_Data(EditMeka));
  // The list and row windows go first, as they show rows of the data that was current until now.
  Edit_CloseLevel(2);
  Edit_CloseLevel(3);
  Edit_CloseLevel(1);
  Edit_OpenAtLevel(1, AlgorithmTemplate(), Edit_CpuAlgorithmProc);
}

std::string Edit_FormatCpuMoveRow(int32_t row) {
  return Edit_FormatCpuMoveRow(Edit_CpuData(), row);
}

int32_t Edit_CpuMoveRowCount() {
  return Edit_CpuListCount(CPU_LIST_MOVES);
}

void Edit_RefreshCpuForm(DialogHandle dialog) {
  // The check comes before EditCpu is used, so a call without loaded data leaves the window as it
  // is.
  if (!Edit_CpuData()) return;
  Edit_FormFill(CpuParamForm, dialog, Bytes(&EditCpu->param));
  for (int32_t n = 0; n < CPU_SOUNDS; ++n) {
    const int32_t row = EditCpu->param.sounds[n] + 1;
    DialogListSelect(dialog, kSoundControls[n], row >= 0 && row <= SE_COUNT + 1 ? row : -1);
  }
}

void Edit_CpuAlgorithmProc(DialogHandle dialog, const DialogEvent& event) {
  if (event.message == DLG_MSG_INIT) {
    DialogMove(dialog, 0, 505);
    // The drop-downs need their lines before Edit_RefreshCpuForm can select one of them.
    for (int32_t control : kSoundControls) Edit_FillSeCombo(dialog, control);
    Edit_RefreshCpuForm(dialog);
    return;
  }
  if (event.message != DLG_MSG_COMMAND || !Edit_CpuData()) return;
  const int32_t id = event.control;
  // Sound controls are handled completely here and never reach the form code, which has no entry
  // for them.
  if (Edit_CpuSoundSlot(id) >= 0) {
    // Only a new choice acts: the other notifications of a drop-down would
    // load and release its sounds again and again.
    if (event.notify == DLG_SELCHANGE) Edit_CpuSoundSelect(id, DialogListSelection(dialog, id));
    return;
  }
  if (event.notify == DLG_CLICKED) {
    switch (id) {
      case kSave:
        Edit_ReportSave(dialog, CPU_Save(EditMeka), CPU_File_Path(EditMeka));
        return;
      case kVoices:
        Edit_OpenAtLevel(2, Edit_VoiceTemplate(), Edit_VoiceProc);
        return;
      case kMoves:
        // The index is 0 or -1 before the list opens, and the same value decides whether a row
        // window follows.
        EditCpuMove = EditCpu->moves.empty() ? -1 : 0;
        OpenList(MoveListTemplate(), Edit_CpuMoveListProc, EditCpuMove == 0, DLG_CPU_MOVE);
        return;
      case kCombos:
        EditCpuCombo = EditCpu->combos.empty() ? -1 : 0;
        // The combo has to be chosen first, because the attacks counted here are those of the
        // current combo. The row window shows an attack and not a combo, so a first combo without
        // attacks opens none.
        EditCpuAttack = Edit_CpuListCount(CPU_LIST_ATTACKS) > 0 ? 0 : -1;
        OpenList(ComboListTemplate(), Edit_CpuComboListProc, EditCpuAttack == 0, DLG_CPU_ATTACK);
        return;
      case kCounters:
        EditCpuCounter = EditCpu->counters.empty() ? -1 : 0;
        OpenList(CounterListTemplate(), Edit_CpuCounterListProc, EditCpuCounter == 0,
                 DLG_CPU_COUNTER);
        return;
      default:
        break;
    }
  }
  // What is left goes to the form, including the notifications of the number boxes, which are not
  // clicks.
  Edit_FormCommand(CpuParamForm, dialog, event, Bytes(&EditCpu->param));
}

void Edit_FillCpuMoveList(DialogHandle dialog, const CpuData* data, int32_t selection,
                          bool new_row) {
  // `new_row` decides whether the line for adding a move is appended; ListCommand relies on it, so
  // the editor's own list passes true.
  Fill(dialog, kMoveList, Edit_CpuMoveRows(data, new_row), selection);
}
void Edit_FillCpuComboList(DialogHandle dialog, const CpuData* data, int32_t selection) {
  Fill(dialog, kComboList, Edit_CpuComboRows(data), selection);
}
void Edit_FillCpuAttackList(DialogHandle dialog, const CpuCombo* combo, int32_t selection) {
  Fill(dialog, kAttackList, Edit_CpuAttackRows(combo, EditMeka), selection);
}
void Edit_FillCpuCounterList(DialogHandle dialog, const CpuData* data, int32_t selection) {
  Fill(dialog, kCounterList, Edit_CpuCounterRows(data), selection);
}

void Edit_CpuMoveListProc(DialogHandle dialog, const DialogEvent& event) {
  if (event.message == DLG_MSG_INIT) {
    DialogMove(dialog, 264, 505);
    // Selects row 0 to agree with the index set by the button that opened the list. With no moves,
    // row 0 is the new-row line, while EditCpuMove is -1.
    Edit_FillCpuMoveList(dialog, EditCpu, 0, true);
    return;
  }
  if (event.message == DLG_MSG_COMMAND && Edit_CpuData()) ListCommand(kMoveRows, dialog, event);
}

void Edit_CpuCounterListProc(DialogHandle dialog, const DialogEvent& event) {
  if (event.message == DLG_MSG_INIT) {
    DialogMove(dialog, 264, 505);
    Edit_FillCpuCounterList(dialog, EditCpu, 0);
    return;
  }
  if (event.message == DLG_MSG_COMMAND && Edit_CpuData()) ListCommand(kCounterRows, dialog, event);
}

// Steers two dependent lists. A change in the combo list first settles the current combo, then its
// flag, then the attack list and last the row window, since each of these reads the one before.
// The attack list's own events are passed to ListCommand.
void Edit_CpuComboListProc(DialogHandle dialog, const DialogEvent& event) {
  if (event.message == DLG_MSG_INIT) {
    DialogMove(dialog, 266, 505);
    ShowComboFlag(dialog);
    Edit_FillCpuComboList(dialog, EditCpu, 0);
    Edit_FillCpuAttackList(dialog, Edit_CpuComboRow(), 0);
    return;
  }
  if (event.message != DLG_MSG_COMMAND || !Edit_CpuData()) return;
  const int32_t id = event.control;
  const int32_t selected = DialogListSelection(dialog, kComboList);
  const int32_t combos = Edit_CpuListCount(CPU_LIST_COMBOS);
  if (id == kComboList && event.notify == DLG_SELCHANGE) {
    if (!Edit_CpuListSelect(CPU_LIST_COMBOS, selected)) {
      // The new-row line has no attacks, so the lower list shows one line of explanation with
      // nothing selected.
      Fill(dialog, kAttackList, {kCpuNoComboLine}, -1);
      return;
    }
    ShowComboFlag(dialog);
    Edit_FillCpuAttackList(dialog, Edit_CpuComboRow(), 0);
    // The open window belongs to an attack of the previous combo. It is closed, and a new one
    // opens only if the chosen combo has an attack.
    Edit_CloseLevel(3);
    if (Edit_CpuAttackRow()) OpenRowWindow(DLG_CPU_ATTACK);
    return;
  }
  if (id == kComboList && event.notify == DLG_DBLCLK) {
    // Only the line after the last combo adds one; a double click on an existing combo does
    // nothing more.
    if (selected != combos) return;
    const int32_t row = Edit_CpuListAppend(CPU_LIST_COMBOS);
    Edit_FillCpuComboList(dialog, EditCpu, row);
    ShowComboFlag(dialog);
    Edit_FillCpuAttackList(dialog, Edit_CpuComboRow(), 0);
    // The current attack may have changed with the new combo, so an open attack window is filled
    // again, or closed when no attack is current.
    RefreshRowWindow();
    return;
  }
  // The flag and the attacks act only while the list shows a combo: with
  // the new-row line chosen the attack list holds only its hint.
  const bool shown = selected >= 0 && selected < combos && Edit_CpuComboRow();
  if (id == kComboFlag && event.notify == DLG_CLICKED) {
    // Any value other than zero turns into 0, and 0 turns into 1.
    if (shown) Edit_CpuComboRow()->flag = Edit_CpuComboRow()->flag == 0 ? 1 : 0;
    // Runs even when nothing was switched, so the box shows the record's flag again whatever the
    // click did to it.
    ShowComboFlag(dialog);
    return;
  }
  if (id == kAttackList || id == kAttackRemember || id == kAttackCopy || id == kAttackInsert ||
      id == kAttackDelete) {
    if (shown) ListCommand(kAttackRows, dialog, event);
    return;
  }
  if (event.notify != DLG_CLICKED) return;
  CpuListButton button;
  if (id == kComboRemember) {
    button = CPU_BUTTON_REMEMBER;
  } else if (id == kComboCopy) {
    button = CPU_BUTTON_COPY;
  } else if (id == kComboInsert) {
    button = CPU_BUTTON_INSERT;
  } else if (id == kComboDelete) {
    button = CPU_BUTTON_DELETE;
  } else {
    return;
  }
  // The selection is passed on as the list reports it, possibly none or the new-row line; the
  // edit's result gives the row to show next.
  const int32_t after = Edit_CpuListButton(CPU_LIST_COMBOS, button, selected);
  Edit_FillCpuComboList(dialog, EditCpu, after);
  // The attack list follows the edited combo when a change moved or
  // removed it, so that it never shows attacks of a combo it does not edit.
  if (button != CPU_BUTTON_REMEMBER) {
    ShowComboFlag(dialog);
    // Keeps the current attack selected where there is one. An index of -1 becomes row 0, the
    // first line of the rebuilt list.
    Edit_FillCpuAttackList(dialog, Edit_CpuComboRow(), EditCpuAttack < 0 ? 0 : EditCpuAttack);
    RefreshRowWindow();
  }
}

// ---------------------------------------------------------------------------
// The row windows and the condition dialogs

void Edit_RefreshCpuMove(DialogHandle dialog) {
  // Does nothing when no move is current, so the window can be opened or refreshed without a check
  // by the caller.
  if (CpuMove* row = Edit_CpuMoveRow()) Edit_FormFill(CpuMoveForm, dialog, Bytes(row));
}

void Edit_CpuMoveProc(DialogHandle dialog, const DialogEvent& event) {
  if (event.message == DLG_MSG_INIT) {
    DialogMove(dialog, 646, 0);
    Edit_RefreshCpuMove(dialog);
    return;
  }
  // The row is looked up for each event and not kept between events, because edits in the list
  // window can move or remove rows while this window is open.
  CpuMove* row = Edit_CpuMoveRow();
  if (event.message != DLG_MSG_COMMAND || !row) return;
  if (event.notify == DLG_CLICKED && event.control == kMoveTrigger) {
    Edit_RunCpuTrigger(&row->trigger);
  } else if (event.notify == DLG_CLICKED && event.control == kMoveEnd) {
    // Gives the dialog the address of the mask inside the move, so its changes go straight into
    // the record with no copying back.
    Edit_RunCpuState(&row->end_mask);
  } else {
    Edit_FormCommand(CpuMoveForm, dialog, event, Bytes(row));
  }
}

void Edit_RefreshCpuAttack(DialogHandle dialog) {
  // Fills the window in three parts: the form's boxes, the cancel buttons that the form leaves
  // out, and the technique list of the current unit.
  CpuAttack* attack = Edit_CpuAttackRow();
  if (!attack) return;
  Edit_FormFill(CpuAttackForm, dialog, Bytes(attack));
  // All eight buttons are set, so an earlier choice is cleared. A stored value outside 0 to 7
  // leaves none of them checked.
  for (int32_t n = 0; n < 8; ++n) DialogSetCheck(dialog, kAttackCancel + n, attack->cancel == n);
  DialogListReset(dialog, kAttackTechniques);
  // Without a table the list stays empty. Rows are added in table order, so the row number is the
  // technique number that the attack stores.
  if (const std::vector<WazaRecord>* table = WAZA_Table(EditMeka)) {
    for (size_t n = 0; n < table->size(); ++n) {
      DialogListAdd(
          dialog, kAttackTechniques,
          Edit_NumberedRow("%3d : ", static_cast<int32_t>(n), (*table)[n].name, WAZA_NAME_SIZE));
    }
  }
  // Any negative technique counts as no choice and is turned into -1 for the list.
  DialogListSelect(dialog, kAttackTechniques, attack->technique < 0 ? -1 : attack->technique);
}

void Edit_CpuAttackProc(DialogHandle dialog, const DialogEvent& event) {
  if (event.message == DLG_MSG_INIT) {
    DialogMove(dialog, 646, 0);
    Edit_RefreshCpuAttack(dialog);
    return;
  }
  CpuAttack* attack = Edit_CpuAttackRow();
  if (event.message != DLG_MSG_COMMAND || !attack) return;
  const int32_t id = event.control;
  if (id == kAttackTechniques) {
    const int32_t row = DialogListSelection(dialog, kAttackTechniques);
    // A selection of -1 must not overwrite the technique. Other notifications of the list end in
    // this branch and change nothing.
    if (event.notify == DLG_SELCHANGE && row >= 0) attack->technique = static_cast<int16_t>(row);
  } else if (event.notify == DLG_CLICKED && id >= kAttackCancel && id < kAttackCancel + 8) {
    // The distance from the first button is the value: 1877 stores 2. The upper limit matters
    // because 1883, the time box, belongs to the form.
    attack->cancel = static_cast<int16_t>(id - kAttackCancel);
  } else if (event.notify == DLG_CLICKED && id == kAttackTrigger) {
    Edit_RunCpuTrigger(&attack->trigger);
  } else {
    Edit_FormCommand(CpuAttackForm, dialog, event, Bytes(attack));
  }
}

void Edit_RefreshCpuCounter(DialogHandle dialog) {
  CpuCounter* counter = Edit_CpuCounterRow();
  if (!counter) return;
  Edit_FormFill(CpuCounterForm, dialog, Bytes(counter));
  // The text is built from the action and its target, so it has to be set again after either of
  // them changes.
  DialogSetText(dialog, kCounterAction, Edit_CpuCounterActionText(counter, EditMeka));
  // Action 0 has no target to choose, so the change button is usable only for the others.
  DialogEnable(dialog, kCounterChange, counter->action != 0);
}

void Edit_CpuCounterProc(DialogHandle dialog, const DialogEvent& event) {
  if (event.message == DLG_MSG_INIT) {
    DialogMove(dialog, 646, 0);
    Edit_RefreshCpuCounter(dialog);
    return;
  }
  CpuCounter* counter = Edit_CpuCounterRow();
  if (event.message != DLG_MSG_COMMAND || !counter) return;
  const int32_t id = event.control;
  if (event.notify == DLG_CLICKED && id == kCounterChange) {
    if (counter->action == 0) return;
    // The chooser works through shared variables, which have to be set before it runs. Its modes
    // start at 0 and the actions with a target at 1: action 1 gives mode 0 and action 2 gives mode
    // 1. The present target is offered as the starting selection.
    ListChooserMode = counter->action - 1;
    ListChooserSelection = counter->target;
    // A cancelled choice leaves the action as it was.
    if (Edit_RunListChooser() == DLG_ID_OK) {
      // The choice comes back in the same variable the selection was passed in, and is cut to the
      // record's 16 bits.
      counter->target = static_cast<int16_t>(ListChooserSelection);
    }
    Edit_RefreshCpuCounter(dialog);
  } else if (event.notify == DLG_CLICKED && id == kCounterState) {
    Edit_RunCpuState(&counter->own_mask);
  } else if (Edit_FormCommand(CpuCounterForm, dialog, event, Bytes(counter)) &&
             id >= kCounterType && id < kCounterType + 4) {
    // Reached only after the form has taken a click on one of the type buttons 1921 to 1924. The
    // new action is then already in the record, so the text and the change button follow it; edits
    // of other fields skip this.
    DialogSetText(dialog, kCounterAction, Edit_CpuCounterActionText(counter, EditMeka));
    DialogEnable(dialog, kCounterChange, counter->action != 0);
  }
}

void Edit_CpuTriggerProc(CpuTrigger* block, DialogHandle dialog, const DialogEvent& event) {
  if (event.message == DLG_MSG_INIT) {
    // The dialog works on the caller's trigger itself and keeps no copy, so each edit takes effect
    // at once.
    Edit_FormFill(CpuTriggerForm, dialog, Bytes(block));
    return;
  }
  if (event.message != DLG_MSG_COMMAND) return;
  if (event.notify == DLG_CLICKED && event.control == kTriggerOwn) {
    Edit_RunCpuState(&block->own_mask);
  } else if (event.notify == DLG_CLICKED && event.control == kTriggerTarget) {
    Edit_RunCpuState(&block->target_mask);
  } else if (event.control == DLG_ID_OK || event.control == DLG_ID_CANCEL) {
    // Both ways of closing do the same to the data: cancelling does not bring back earlier values,
    // as they were not saved anywhere. Only the result code differs.
    DialogEnd(dialog, event.control);
  } else {
    Edit_FormCommand(CpuTriggerForm, dialog, event, Bytes(block));
  }
}

void Edit_CpuStateProc(uint32_t* block, DialogHandle dialog, const DialogEvent& event) {
  if (event.message == DLG_MSG_INIT) {
    // The mask word stands in for a record here. The form's groups address its bytes 0 to 3, so
    // box 3227 is bit 2 of byte 2, which is bit 18 of the word on a little-endian machine.
    Edit_FormFill(CpuStateForm, dialog, Bytes(block));
    return;
  }
  if (event.message != DLG_MSG_COMMAND) return;
  // Closing is tested before the form so that the two closing buttons are not handed on as
  // ordinary controls. The boxes clicked until then are already in the mask.
  if (event.control == DLG_ID_OK || event.control == DLG_ID_CANCEL) {
    DialogEnd(dialog, event.control);
  } else {
    Edit_FormCommand(CpuStateForm, dialog, event, Bytes(block));
  }
}

void Edit_RunCpuTrigger(CpuTrigger* block) {
  // A null block opens no dialog, as the procedure uses the pointer without a check of its own.
  if (!block) return;
  // The lambda holds only the address, so the move or attack that owns the trigger must stay in
  // place until the dialog ends. Being modal, the dialog keeps the list windows from changing the
  // rows meanwhile.
  DialogRunModal(TriggerTemplate(), [block](DialogHandle dialog, const DialogEvent& event) {
    Edit_CpuTriggerProc(block, dialog, event);
  });
}

void Edit_RunCpuState(uint32_t* block) {
  if (!block) return;
  // May run on top of the trigger dialog, which opens it for either of its masks. Moves pass their
  // end mask and counterattacks their own mask directly.
  DialogRunModal(StateTemplate(), [block](DialogHandle dialog, const DialogEvent& event) {
    Edit_CpuStateProc(block, dialog, event);
  });
}
