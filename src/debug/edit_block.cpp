// The modal dialogs of a step's parameter blocks: the calculation blocks
// (speed, move direction, facing, jump, camera, zoom, vibration, after-
// image), effect, lock coordinate and judge, and the hit, knockback and
// bullet-fire blocks with the fire details. Each edits its block in place,
// from tables that tie its controls to the block's bytes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "battle/tama.h"
#include "debug/edit.h"
#include "debug/edit_form.h"
#include "debug/edit_internal.h"
#include "stage/se.h"
#include "stage/sprite.h"

namespace {

using host::DialogControl;
using host::DialogHandle;
using host::DialogTemplate;

// kS16 is also a value with a meaning in these blocks: the note shown in several dialogs says that
// -32768 means no update. A range that must let the user type it therefore has to start at kS16,
// even where its upper end is tighter, as with the 360 of the move direction.
constexpr int32_t kS16 = -32768, kS16Max = 32767;
// 359 * 256 = 91904. The fields that use this limit are four bytes wide, because the scaled angle
// does not fit in 16 bits.
constexpr int32_t kTurn = 91904;  // 359 degrees in 1/256

// Ties a button to a nested block dialog. When `control` is clicked, Edit_RunBlockDialog calls
// itself with `dialog` and the address block + offset, so the nested dialog edits bytes inside the
// parent's own block and nothing is copied back afterwards.
struct SubDialog {
  int32_t control;
  int32_t dialog;
  // Counted in bytes from the start of the parent block. The nested block's own tables count from
  // zero again.
  int32_t offset;
};

// A run of captions for controls with consecutive ids: label i belongs to control first + i. A
// control whose id breaks the run needs a group of its own.
struct Labels {
  int32_t first;
  std::vector<const char*> labels;
};

// All that is needed to build and run one table-driven dialog. The form says which bytes the
// controls edit, while the label lists say what is drawn. The two are matched by control id alone,
// so a control drawn without a form entry shows up but stores nothing, unless code in
// Edit_RunBlockDialog handles it.
struct BlockSpec {
  int32_t id;
  const char* caption;
  // Used twice: Edit_FormFill loads the controls from the block when the dialog opens, and
  // Edit_FormCommand gets the first chance at each later command.
  EditForm form;
  std::vector<Labels> radios;  // each a radio group
  std::vector<Labels> checks;
  // Id and label of each number field, in screen order. An empty label keeps the field on the line
  // of the one before it, which is how pairs are formed. The label must not be null, since
  // MakeTemplate reads its first character.
  std::vector<std::pair<int32_t, const char*>> edits;
  std::vector<std::pair<int32_t, const char*>> buttons;
  std::vector<const char*> notes;
  // A view of one of the static tables above, not a copy, so the table has to live as long as the
  // spec. It is empty for dialogs that open no nested block through a fixed button.
  std::span<const SubDialog> subs;
};

// ---- 167 speed
constexpr EditField kSpeedFields[] = {
    {1523, 0, 2, true, kS16, kS16Max}, {1524, 2, 2, true, kS16, kS16Max},
    {1525, 4, 2, true, kS16, kS16Max}, {1526, 6, 2, true, kS16, kS16Max},
    {1527, 8, 2, true, kS16, kS16Max}, {1528, 10, 2, true, kS16, kS16Max},
    {1529, 12, 1, true, -99, 99},      {1530, 13, 1, true, -99, 99},
    {1531, 14, 1, true, -99, 99},
};
// ---- 168 move direction
constexpr EditField kMoveDirFields[] = {
    {1532, 2, 2, true, kS16, 360},      {1533, 4, 2, true, kS16, 360},
    {1534, 6, 2, true, kS16, 360},      {1535, 8, 2, true, kS16, 360},
    {1536, 12, 4, true, -kTurn, kTurn}, {1537, 16, 4, true, -kTurn, kTurn},
    {1538, 20, 1, true, -99, 99},       {1539, 21, 1, true, -99, 99},
    {1540, 22, 1, true, -99, 99},
};
// The radios 5100 to 5107 share byte 0 and the checks from 4000 share byte 1, which is why the
// number fields start at offset 2. No control in these tables covers bytes 10 and 11, just before
// the first four-byte field at 12.
constexpr EditRadios kMoveDirRadios[] = {{5100, 8, 0, 0}};
constexpr EditChecks kMoveDirChecks[] = {{4000, 8, 1, 1}};
// ---- 169 facing
constexpr EditField kChipFields[] = {
    {1545, 2, 2, true, kS16, kS16Max},  {1546, 4, 2, true, kS16, kS16Max},
    {1547, 6, 2, true, kS16, kS16Max},  {1548, 8, 2, true, kS16, kS16Max},
    {1549, 12, 4, true, -kTurn, kTurn}, {1550, 16, 4, true, -kTurn, kTurn},
    {1551, 20, 1, true, -99, 99},       {1552, 21, 1, true, -99, 99},
    {1553, 22, 1, true, -99, 99},
};
// "敵座標（常時）" (1558) and "未定" (1559) store nothing.
constexpr EditRadios kChipRadios[] = {{1554, 4, 0, 0}};
// Flags sit in byte 1, beside the type in byte 0, as in the move direction block. The ids 1037 to
// 1044 turn up again in other dialogs with other meanings. That does no harm, because an id is
// looked up only in the spec of the dialog that is open.
constexpr EditChecks kChipChecks[] = {{1037, 8, 1, 1}};
// ---- 178 laser facing
constexpr EditField kLaserChipFields[] = {
    {1809, 2, 2, true, kS16, kS16Max},  {1812, 4, 2, true, kS16, kS16Max},
    {1810, 6, 2, true, kS16, kS16Max},  {1813, 8, 2, true, kS16, kS16Max},
    {1811, 12, 4, true, -kTurn, kTurn}, {1814, 16, 4, true, -kTurn, kTurn},
    {1815, 20, 1, true, -99, 99},       {1816, 21, 1, true, -99, 99},
    {1817, 22, 1, true, -99, 99},
};
// Four radios for byte 0, with ids 1793 to 1796. The field offsets are those of the plain facing
// block, but the control ids do not rise with the offsets: 1809 and 1812 edit bytes 2 and 4, while
// 1810 edits byte 6.
constexpr EditRadios kLaserChipRadios[] = {{1793, 4, 0, 0}};
constexpr EditChecks kLaserChipChecks[] = {{1801, 8, 1, 1}};
// ---- 170 jump
constexpr EditField kJumpFields[] = {
    {1577, 1, 1, true, -128, 127},      {1580, 2, 1, true, -128, 127},
    {1571, 4, 2, true, kS16, kS16Max},  {1572, 6, 2, true, -9999, 9999},
    {1573, 8, 2, true, -9999, 9999},    {1574, 10, 2, true, -9999, 9999},
    {1575, 12, 2, true, kS16, kS16Max}, {1576, 14, 2, true, kS16, kS16Max},
    {1578, 16, 2, true, kS16, kS16Max}, {1581, 18, 2, true, kS16, kS16Max},
    {1568, 20, 1, true, -99, 99},       {1569, 21, 1, true, -99, 99},
    {1570, 22, 1, true, -99, 99},
};
// This block has no type radios, so its flags take byte 0 instead of byte 1. The two single-byte
// start positions follow at 1 and 2, and the 16-bit fields begin at 4.
constexpr EditChecks kJumpChecks[] = {{1724, 8, 0, 1}};
// ---- 171 camera (its check ids repeat edit ids of the jump dialog)
constexpr EditField kCameraFields[] = {
    {1582, 2, 2, true, kS16, kS16Max},
    {1583, 4, 2, true, kS16, kS16Max},
    {1584, 6, 2, true, kS16, kS16Max},
};
// Five radios, 6200 to 6204, for byte 0. The flags are in byte 1 and the three 16-bit numbers fill
// bytes 2 to 7.
constexpr EditRadios kCameraRadios[] = {{6200, 5, 0, 0}};
constexpr EditChecks kCameraChecks[] = {{1574, 8, 1, 1}};
// ---- 172 zoom
constexpr EditField kZoomFields[] = {
    {1710, 2, 2, true, kS16, kS16Max},  {1711, 4, 2, true, kS16, kS16Max},
    {1712, 6, 2, true, kS16, kS16Max},  {1713, 8, 2, true, kS16, kS16Max},
    {1714, 10, 2, true, kS16, kS16Max}, {1715, 12, 2, true, kS16, kS16Max},
};
// Type in byte 0, flags in byte 1, then six 16-bit numbers up to byte 13, so the tables reach 14
// bytes. The hit block embeds such a block at offset 34, which makes any change of layout here a
// change there as well.
constexpr EditRadios kZoomRadios[] = {{1585, 4, 0, 0}};
constexpr EditChecks kZoomChecks[] = {{1590, 8, 1, 1}};
// ---- 175 vibration
constexpr EditField kVibrationFields[] = {{1737, 1, 1, true, -128, 127},
                                          {1739, 2, 1, true, -128, 127}};
// The shortest block: the choice in byte 0 and two signed bytes after it. It has no flags.
constexpr EditRadios kVibrationRadios[] = {{1732, 4, 0, 0}};
// ---- 186 after-image
constexpr EditField kAfterimageFields[] = {
    {1898, 2, 2, true, kS16, kS16Max},  {1899, 4, 2, true, kS16, kS16Max},
    {1900, 6, 2, true, kS16, kS16Max},  {1901, 8, 2, true, kS16, kS16Max},
    {1902, 10, 2, true, kS16, kS16Max}, {1903, 12, 2, true, kS16, kS16Max},
};
// Same shape as the zoom block: type, flags, then six 16-bit numbers in three pairs at offsets 2
// to 12.
constexpr EditRadios kAfterimageRadios[] = {{1893, 4, 0, 0}};
constexpr EditChecks kAfterimageChecks[] = {{1904, 8, 1, 1}};
// ---- 173 effect (the type is the drop-down's)
constexpr EditField kEffectFields[] = {{1615, 3, 1, false, 0, 255}, {1616, 4, 1, true, -99, 99}};
// This drop-down is not in the form, since its value needs a row shift. Edit_RunBlockDialog adds
// the control and itself moves the 16-bit number at bytes 0 and 1, which is why the form fields
// begin at offset 3.
constexpr int32_t kEffectCombo = 1613;
// ---- 176 lock coordinate
constexpr EditField kTargetFields[] = {{1790, 4, 4, true, kS16, kS16Max},
                                       {1815, 8, 4, true, kS16, kS16Max}};
// Two independent choices of sixteen: ids 1765 to 1780 go to byte 1 and ids 1799 to 1814 to byte
// 2. The second run ends just below 1815, the id of an edit, so neither group can be made longer
// without new ids.
constexpr EditRadios kTargetRadios[] = {{1765, 16, 1, 0}, {1799, 16, 2, 0}};
constexpr EditChecks kTargetChecks[] = {{1833, 8, 0, 1}};
// The four bytes of the judge block sit at 12 to 15, right after the four-byte fields at 4 and 8.
// That gives 16 bytes in all, which is the room the fire block leaves between its offsets 60 and
// 76.
constexpr SubDialog kTargetSubs[] = {{1042, DLG_JUDGE, 12}};
// ---- 177 judge (boxes handled by its own code)
constexpr EditRadios kJudgeRadios[] = {{5900, 8, 0, 0}, {1784, 4, 1, 0}};
// ---- 107 hit
constexpr EditField kHitFields[] = {
    {1524, 4, 2, true, 0, 9999},  {1526, 6, 2, true, 0, 9999},  {1528, 8, 2, true, 0, 9999},
    {1515, 10, 1, true, 0, 255},  {1513, 11, 1, true, 0, 255},  {1509, 12, 1, true, 0, 255},
    {1511, 13, 1, true, 0, 255},  {1512, 14, 2, true, 0, 9999}, {1542, 16, 2, false, 0, 9999},
    {1529, 20, 1, false, 0, 100},
};
// The ids of the two groups touch: 1517 to 1519 for byte 2 and 1520 to 1523 for byte 1, followed
// by the edit 1524. Bytes 18 and 19 are left out of these tables because they hold the sound
// number, which its own drop-down edits.
constexpr EditRadios kHitRadios[] = {{1520, 4, 1, 0}, {1517, 3, 2, 0}};
constexpr EditChecks kHitChecks[] = {{1500, 8, 0, 1}};
// Two effect blocks and a zoom block lie inside the hit block. The effect blocks start 6 bytes
// apart, at 22 and 28, and the zoom block follows at 34. The same effect dialog serves both
// buttons; only the offset tells it which one it edits.
constexpr SubDialog kHitSubs[] = {
    {1040, DLG_EFFECT, 22}, {1042, DLG_EFFECT, 28}, {1041, DLG_ZOOM, 34}};
constexpr int32_t kHitSe = 1547;
// ---- 164 knockback. The jump scales are single bytes whose edits take a
// wider range: the low byte of the clamped number is stored (300 keeps 44).
constexpr EditField kNokeFields[] = {
    {1533, 2, 1, false, 0, 100},      {1532, 3, 1, true, -128, 127},
    {1602, 4, 1, true, -99, 99},      {1603, 6, 2, true, -9999, 9999},
    {1604, 8, 2, true, -9999, 9999},  {1605, 10, 2, true, -9999, 9999},
    {1534, 12, 1, true, -9999, 9999}, {1535, 13, 1, true, -9999, 9999},
};
// The direction is in byte 1 here, because the flags of this block take byte 0.
constexpr EditRadios kNokeRadios[] = {{1033, 8, 1, 0}};
// The eighth flag box (1048) stores nothing.
constexpr EditChecks kNokeChecks[] = {{1606, 7, 0, 1}};
// ---- 119 fire
constexpr EditRadios kFireRadios[] = {{3018, 6, 2, 0}, {1041, 2, 3, 0}};
constexpr EditChecks kFireChecks[] = {{1051, 8, 6, 1}};
// The target block runs from 60 to 75 and the effect block starts at 76. Nesting adds the offsets:
// the judge block reached through the target dialog lies at 60 + 12 = 72 of the fire block.
constexpr SubDialog kFireSubs[] = {{1673, DLG_TARGET, 60}, {1672, DLG_EFFECT, 76}};
// The ids 1703 and 1709 are also number fields of the bullet details dialog, although both dialogs
// can be open at once. Each dialog handles commands with its own spec, so the two uses do not
// meet.
constexpr int32_t kFireSe = 3000, kFireBullets = 1709, kFireDetail = 1703;
// ---- 174 bullet fire details
constexpr EditField kBulletFireFields[] = {
    {1667, 14, 2, false, 0, 9999},      {1703, 16, 2, false, 0, 9999},
    {1704, 18, 2, false, 0, 9999},      {1705, 20, 2, true, kS16, kS16Max},
    {1706, 22, 2, false, 0, 9999},      {1707, 24, 2, false, 0, 9999},
    {1708, 26, 2, true, kS16, kS16Max}, {1712, 28, 2, true, kS16, kS16Max},
    {1713, 30, 2, true, kS16, kS16Max}, {1714, 32, 4, true, -kTurn, kTurn},
    {1709, 36, 2, true, kS16, kS16Max}, {1710, 38, 2, true, kS16, kS16Max},
    {1711, 40, 4, true, -kTurn, kTurn}, {1722, 44, 2, true, kS16, kS16Max},
    {1723, 46, 2, true, kS16, kS16Max}, {1724, 48, 4, true, -kTurn, kTurn},
    {1719, 52, 2, true, kS16, kS16Max}, {1720, 54, 2, true, kS16, kS16Max},
    {1721, 56, 4, true, -kTurn, kTurn},
};
// Two of these groups write the same byte. Ids 1033 to 1037 give byte 12 the values 0 to 4, and
// ids 1046 to 1048 give it 13 to 15, the last number being the value of the group's first radio.
// The values 5 to 12 have no radio. The third group writes byte 13.
constexpr EditRadios kBulletFireRadios[] = {{1033, 5, 12, 0}, {1046, 3, 12, 13}, {1049, 8, 13, 0}};
// The details flags use byte 7, next to byte 6 with the flags of the fire dialog itself. The
// details tables count from the start of the whole fire block, not from a block of their own.
constexpr EditChecks kBulletFireChecks[] = {{1038, 8, 7, 1}};
// ---- 179 laser fire details
constexpr EditField kLaserFireFields[] = {
    {1839, 14, 2, true, -9999, 9999},   {1840, 16, 2, false, 0, 9999},
    {1841, 18, 2, false, 0, 9999},      {1842, 20, 2, true, kS16, kS16Max},
    {1843, 22, 2, false, 0, 9999},      {1844, 24, 2, false, 0, 9999},
    {1845, 26, 2, true, kS16, kS16Max}, {1846, 28, 2, true, -359, 359},
    {1847, 30, 2, true, -359, 359},     {1848, 32, 4, true, -kTurn, kTurn},
    {1849, 36, 2, true, -359, 359},     {1850, 38, 2, true, -359, 359},
    {1851, 40, 4, true, -kTurn, kTurn},
};
// The laser details reuse bytes 7, 12, 13 and 14 onward of the same fire block, with some ranges
// and labels that differ from the bullet details. Numbers entered for one kind of shot are
// therefore the ones the other dialog shows after the kind in byte 2 is switched.
constexpr EditRadios kLaserFireRadios[] = {{1948, 8, 12, 0}, {1956, 8, 13, 0}};
constexpr EditChecks kLaserFireChecks[] = {{1852, 8, 7, 1}};

// "(未定)" "(未定)" "(未定)" "(未定)"
const char* const kUndecided8[] = {
    "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)",
    // "(未定)" "(未定)" "(未定)" "(未定)"
    "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)"};
// Returns the first n placeholder labels. The array has eight, and n is not checked, so a larger n
// would read past its end.
std::vector<const char*> Undecided(size_t n) {
  return {kUndecided8, kUndecided8 + n};
}

// Builds the list on the first call and keeps it for the rest of the run. The dialog callbacks
// hold a pointer to an entry while they run, so the list must not be changed or rebuilt after that
// first call.
const std::vector<BlockSpec>& Specs() {
  static const std::vector<BlockSpec> specs = [] {
    // Captions are given as Shift-JIS bytes. A hex escape takes in every hex digit that follows
    // it, so where the next character is a digit or a letter from A to F the literal is cut in
    // two: "\x57" and "1(" stay apart, whereas "\x571(" would be read as one number too large for
    // a char.
    std::vector<BlockSpec> s;
    // "※-32768で更新しない"
    const char* keep = "\x81\xa6-32768\x82\xc5\x8d\x58\x90\x56\x82\xb5\x82\xc8\x82\xa2";
    // Each filled label starts a line and the empty one after it adds a second field there: 1523
    // and 1524 stand side by side, then 1525 and 1526. The last three have short labels and a line
    // each.
    s.push_back({DLG_SPEED,
                 // "計算（速度）"
                 "\x8c\x76\x8e\x5a\x81\x69\x91\xac\x93\x78\x81\x6a",
                 {kSpeedFields, {}, {}},
                 {},
                 {},
                 // "初期値"
                 {{1523, "\x8f\x89\x8a\xfa\x92\x6c"},
                  {1524, ""},
                  // "最終値"
                  {1525, "\x8d\xc5\x8f\x49\x92\x6c"},
                  {1526, ""},
                  // "増分"
                  {1527, "\x91\x9d\x95\xaa"},
                  {1528, ""},
                  // "移"
                  {1529, "\x88\xda"},
                  // "喰"
                  {1530, "\x8b\xf2"},
                  // "風"
                  {1531, "\x95\x97"}},
                 {},
                 {keep},
                 {}});
    // The order of the labels is part of the data format. The sixth radio label gets id 5105 and
    // so stands for the value 5 in byte 0; moving a label would change what existing blocks appear
    // to contain.
    s.push_back({DLG_MOVE_DIR,
                 // "計算（移動方向）"
                 "\x8c\x76\x8e\x5a\x81\x69\x88\xda\x93\xae\x95\xfb\x8c\xfc\x81\x6a",
                 {kMoveDirFields, kMoveDirRadios, kMoveDirChecks},
                 {{5100,
                   // "前回の設定" "現在の進行方向" "ﾛｯｸｵﾝした敵方向" "壁避け" "壁避け(敵ｻｰﾁ)"
                   {"\x91\x4f\x89\xf1\x82\xcc\x90\xdd\x92\xe8",
                    "\x8c\xbb\x8d\xdd\x82\xcc\x90\x69\x8d\x73\x95\xfb\x8c\xfc",
                    "\xdb\xaf\xb8\xb5\xdd\x82\xb5\x82\xbd\x93\x47\x95\xfb\x8c\xfc",
                    "\x95\xc7\x94\xf0\x82\xaf", "\x95\xc7\x94\xf0\x82\xaf(\x93\x47\xbb\xb0\xc1)",
                    // "常に標的位置" "先頭ﾚｰｻﾞｰ角度" "未定"
                    "\x8f\xed\x82\xc9\x95\x57\x93\x49\x88\xca\x92\x75",
                    "\x90\xe6\x93\xaa\xda\xb0\xbb\xde\xb0\x8a\x70\x93\x78", "\x96\xa2\x92\xe8"}}},
                 {{4000,
                   // "最短ﾙｰﾄ自動ﾁｪｯｸ" "常に方向ﾁｪｯｸ" "常に標的位置＋α" "方向間隔で速度減少"
                   {"\x8d\xc5\x92\x5a\xd9\xb0\xc4\x8e\xa9\x93\xae\xc1\xaa\xaf\xb8",
                    "\x8f\xed\x82\xc9\x95\xfb\x8c\xfc\xc1\xaa\xaf\xb8",
                    "\x8f\xed\x82\xc9\x95\x57\x93\x49\x88\xca\x92\x75\x81\x7b\x83\xbf",
                    "\x95\xfb\x8c\xfc\x8a\xd4\x8a\x75\x82\xc5\x91\xac\x93\x78\x8c\xb8\x8f\xad",
                    // "最終値：ﾗﾝﾀﾞﾑ間なし" "(未定)" "(未定)" "(未定)"
                    "\x8d\xc5\x8f\x49\x92\x6c\x81\x46\xd7\xdd\xc0\xde\xd1\x8a\xd4\x82\xc8\x82\xb5",
                    "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)"}}},
                 // "初期値"
                 {{1532, "\x8f\x89\x8a\xfa\x92\x6c"},
                  {1533, ""},
                  // "最終値"
                  {1534, "\x8d\xc5\x8f\x49\x92\x6c"},
                  {1535, ""},
                  // "増分"
                  {1536, "\x91\x9d\x95\xaa"},
                  {1537, ""},
                  // "移"
                  {1538, "\x88\xda"},
                  // "喰"
                  {1539, "\x8b\xf2"},
                  // "風"
                  {1540, "\x95\x97"}},
                 {},
                 {keep},
                 {}});
    // There are six radio labels against four radios in kChipRadios, so the group draws more
    // choices than the form handles. The number of labels and the count in the table are separate
    // and have to be kept in step by hand.
    s.push_back(
        {DLG_CHIP_DIR,
         // "計算（チップ方向）"
         "\x8c\x76\x8e\x5a\x81\x69\x83\x60\x83\x62\x83\x76\x95\xfb\x8c\xfc\x81\x6a",
         {kChipFields, kChipRadios, kChipChecks},
         {{1554,
           // "向き修正なし" "ﾛｯｸｵﾝした敵方向" "移動方向(空中用)" "敵座標（１回）"
           {"\x8c\xfc\x82\xab\x8f\x43\x90\xb3\x82\xc8\x82\xb5",
            "\xdb\xaf\xb8\xb5\xdd\x82\xb5\x82\xbd\x93\x47\x95\xfb\x8c\xfc",
            "\x88\xda\x93\xae\x95\xfb\x8c\xfc(\x8b\xf3\x92\x86\x97\x70)",
            "\x93\x47\x8d\xc0\x95\x57\x81\x69\x82\x50\x89\xf1\x81\x6a",
            // "敵座標（常時）" "未定"
            "\x93\x47\x8d\xc0\x95\x57\x81\x69\x8f\xed\x8e\x9e\x81\x6a", "\x96\xa2\x92\xe8"}}},
         {{1037,
           // "最短ﾙｰﾄ自動ﾁｪｯｸ" "常に方向ﾁｪｯｸ" "(未定)" "(未定)" "(未定)" "(未定)"
           {"\x8d\xc5\x92\x5a\xd9\xb0\xc4\x8e\xa9\x93\xae\xc1\xaa\xaf\xb8",
            "\x8f\xed\x82\xc9\x95\xfb\x8c\xfc\xc1\xaa\xaf\xb8", "(\x96\xa2\x92\xe8)",
            "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)",
            // "未定" "未定"
            "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8"}}},
         // "初期値"
         {{1545, "\x8f\x89\x8a\xfa\x92\x6c"},
          {1546, ""},
          // "最終値"
          {1547, "\x8d\xc5\x8f\x49\x92\x6c"},
          {1548, ""},
          // "増分"
          {1549, "\x91\x9d\x95\xaa"},
          {1550, ""},
          // "移"
          {1551, "\x88\xda"},
          // "喰"
          {1552, "\x8b\xf2"},
          // "風"
          {1553, "\x95\x97"}},
         {},
         {keep},
         {}});
    // The number fields are listed in screen order, not by id: 1809 and 1812 share the first line,
    // 1810 and 1813 the second. They were laid out this way to match the offsets 2, 4, 6 and 8 in
    // kLaserChipFields.
    s.push_back(
        {DLG_LASER_CHIP_DIR,
         // "計算（チップ方向：レーザー用）"
         "\x8c\x76\x8e\x5a\x81\x69\x83\x60\x83\x62\x83\x76\x95\xfb\x8c\xfc\x81\x46\x83\x8c\x81\x5b"
         "\x83\x55\x81\x5b\x97\x70\x81\x6a",
         {kLaserChipFields, kLaserChipRadios, kLaserChipChecks},
         // "ノーマル" "ウネウネ" "(未定)" "(未定)"
         {{1793,
           {"\x83\x6d\x81\x5b\x83\x7d\x83\x8b", "\x83\x45\x83\x6c\x83\x45\x83\x6c",
            "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)"}}},
         {{1801,
           // "増分：ﾗﾝﾀﾞﾑ間なし" "常に方向ﾁｪｯｸ" "ｳﾈｳﾈ増分：常にﾗﾝﾀﾞﾑ" "未定" "未定"
           {"\x91\x9d\x95\xaa\x81\x46\xd7\xdd\xc0\xde\xd1\x8a\xd4\x82\xc8\x82\xb5",
            "\x8f\xed\x82\xc9\x95\xfb\x8c\xfc\xc1\xaa\xaf\xb8",
            "\xb3\xc8\xb3\xc8\x91\x9d\x95\xaa\x81\x46\x8f\xed\x82\xc9\xd7\xdd\xc0\xde\xd1",
            "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8",
            // "(未定)" "(未定)" "(未定)"
            "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)"}}},
         // "前の枝との角度差分"
         {{1809, "\x91\x4f\x82\xcc\x8e\x7d\x82\xc6\x82\xcc\x8a\x70\x93\x78\x8d\xb7\x95\xaa"},
          {1812, ""},
          // "ｳﾈｳﾈ：開始/終了"
          {1810, "\xb3\xc8\xb3\xc8\x81\x46\x8a\x4a\x8e\x6e/\x8f\x49\x97\xb9"},
          {1813, ""},
          // "ｳﾈｳﾈ：増分"
          {1811, "\xb3\xc8\xb3\xc8\x81\x46\x91\x9d\x95\xaa"},
          {1814, ""},
          // "移"
          {1815, "\x88\xda"},
          // "喰"
          {1816, "\x8b\xf2"},
          // "風"
          {1817, "\x95\x97"}},
         {},
         {keep},
         {}});
    // The first two lines are single-byte fields limited to -128 to 127, so the -32768 of the note
    // cannot be typed there. Nor can it be typed in 1572 to 1574, whose range stops at -9999.
    s.push_back(
        {DLG_JUMP,
         // "計算（ジャンプ）"
         "\x8c\x76\x8e\x5a\x81\x69\x83\x57\x83\x83\x83\x93\x83\x76\x81\x6a",
         {kJumpFields, {}, kJumpChecks},
         {},
         {{1724,
           // "ﾊﾞｳﾝﾄﾞ(1/2)" "最低高さを直値に" "軌道をそのままに" "高さ差分を強引に足す"
           {"\xca\xde\xb3\xdd\xc4\xde(1/2)",
            "\x8d\xc5\x92\xe1\x8d\x82\x82\xb3\x82\xf0\x92\xbc\x92\x6c\x82\xc9",
            "\x8b\x4f\x93\xb9\x82\xf0\x82\xbb\x82\xcc\x82\xdc\x82\xdc\x82\xc9",
            "\x8d\x82\x82\xb3\x8d\xb7\x95\xaa\x82\xf0\x8b\xad\x88\xf8\x82\xc9\x91\xab\x82\xb7",
            // "上昇・下降ﾘﾐｯﾄ解除" "(未定)" "(未定)" "(未定)"
            "\x8f\xe3\x8f\xb8\x81\x45\x89\xba\x8d\x7e\xd8\xd0\xaf\xc4\x89\xf0\x8f\x9c",
            "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)"}}},
         // "二次関数の x 開始位置"
         {{1577, "\x93\xf1\x8e\x9f\x8a\xd6\x90\x94\x82\xcc x \x8a\x4a\x8e\x6e\x88\xca\x92\x75"},
          {1580, ""},
          // "二次関数の x の増分 初期値"
          {1571,
           "\x93\xf1\x8e\x9f\x8a\xd6\x90\x94\x82\xcc x \x82\xcc\x91\x9d\x95\xaa "
           "\x8f\x89\x8a\xfa\x92\x6c"},
          {1572, ""},
          // "最終値"
          {1573, "\x8d\xc5\x8f\x49\x92\x6c"},
          {1574, ""},
          // "増分"
          {1575, "\x91\x9d\x95\xaa"},
          {1576, ""},
          // "最低高さ差分"
          {1578, "\x8d\xc5\x92\xe1\x8d\x82\x82\xb3\x8d\xb7\x95\xaa"},
          {1581, ""},
          // "移"
          {1568, "\x88\xda"},
          // "喰"
          {1569, "\x8b\xf2"},
          // "風"
          {1570, "\x95\x97"}},
         {},
         {keep},
         {}});
    // The three number fields have a label each, so each stands on a line of its own, unlike the
    // paired fields of the other calculation dialogs.
    s.push_back({DLG_CAMERA,
                 // "計算（カメラ）"
                 "\x8c\x76\x8e\x5a\x81\x69\x83\x4a\x83\x81\x83\x89\x81\x6a",
                 {kCameraFields, kCameraRadios, kCameraChecks},
                 // "変化なし" "自分と標的の間へ" "ヒット位置へ" "自分の位置へ" "敵の位置へ"
                 {{6200,
                   {"\x95\xcf\x89\xbb\x82\xc8\x82\xb5",
                    "\x8e\xa9\x95\xaa\x82\xc6\x95\x57\x93\x49\x82\xcc\x8a\xd4\x82\xd6",
                    "\x83\x71\x83\x62\x83\x67\x88\xca\x92\x75\x82\xd6",
                    "\x8e\xa9\x95\xaa\x82\xcc\x88\xca\x92\x75\x82\xd6",
                    "\x93\x47\x82\xcc\x88\xca\x92\x75\x82\xd6"}}},
                 {{1574, Undecided(8)}},
                 // "初期値" "最終値" "増分"
                 {{1582, "\x8f\x89\x8a\xfa\x92\x6c"},
                  {1583, "\x8d\xc5\x8f\x49\x92\x6c"},
                  {1584, "\x91\x9d\x95\xaa"}},
                 {},
                 {keep},
                 {}});
    s.push_back({DLG_ZOOM,
                 // "計算（ズーム）"
                 "\x8c\x76\x8e\x5a\x81\x69\x83\x59\x81\x5b\x83\x80\x81\x6a",
                 {kZoomFields, kZoomRadios, kZoomChecks},
                 // "なし" "処理する" "(未定)" "(未定)"
                 {{1585,
                   {"\x82\xc8\x82\xb5", "\x8f\x88\x97\x9d\x82\xb7\x82\xe9", "(\x96\xa2\x92\xe8)",
                    "(\x96\xa2\x92\xe8)"}}},
                 {{1590, Undecided(8)}},
                 // "初期値" "最終値" "増分"
                 {{1710, "\x8f\x89\x8a\xfa\x92\x6c"},
                  {1711, ""},
                  {1712, "\x8d\xc5\x8f\x49\x92\x6c"},
                  {1713, ""},
                  {1714, "\x91\x9d\x95\xaa"},
                  {1715, ""}},
                 {},
                 {keep},
                 {}});
    // No flags and no note: the two numbers are single bytes, for which -32768 is out of range.
    s.push_back(
        {DLG_VIBRATION,
         // "計算（振動）"
         "\x8c\x76\x8e\x5a\x81\x69\x90\x55\x93\xae\x81\x6a",
         {kVibrationFields, kVibrationRadios, {}},
         // "なし" "初回" "着地時" "弾発射時"
         {{1732,
           {"\x82\xc8\x82\xb5", "\x8f\x89\x89\xf1", "\x92\x85\x92\x6e\x8e\x9e",
            "\x92\x65\x94\xad\x8e\xcb\x8e\x9e"}}},
         {},
         // "停止時間" "振動規模"
         {{1737, "\x92\xe2\x8e\x7e\x8e\x9e\x8a\xd4"}, {1739, "\x90\x55\x93\xae\x8b\x4b\x96\xcd"}},
         {},
         {},
         {}});
    // The note here is a line of colour letters instead of the one about -32768. It is plain text,
    // and its spaces are what sets the letters apart.
    s.push_back({DLG_AFTERIMAGE,
                 // "計算（残像）"
                 "\x8c\x76\x8e\x5a\x81\x69\x8e\x63\x91\x9c\x81\x6a",
                 {kAfterimageFields, kAfterimageRadios, kAfterimageChecks},
                 // "なし" "ノーマル残像" "色残像" "(未定)"
                 {{1893,
                   {"\x82\xc8\x82\xb5", "\x83\x6d\x81\x5b\x83\x7d\x83\x8b\x8e\x63\x91\x9c",
                    "\x90\x46\x8e\x63\x91\x9c", "(\x96\xa2\x92\xe8)"}}},
                 {{1904, Undecided(8)}},
                 // "初期値" "最終値" "増分"
                 {{1898, "\x8f\x89\x8a\xfa\x92\x6c"},
                  {1899, ""},
                  {1900, "\x8d\xc5\x8f\x49\x92\x6c"},
                  {1901, ""},
                  {1902, "\x91\x9d\x95\xaa"},
                  {1903, ""}},
                 {},
                 {"             R | G      B"},
                 {}});
    // The drop-down for the effect number is missing from this list because it is no edit, radio,
    // check or button. Edit_RunBlockDialog puts it in front of these controls.
    s.push_back(
        {DLG_EFFECT,
         // "計算（エフェクト）"
         "\x8c\x76\x8e\x5a\x81\x69\x83\x47\x83\x74\x83\x46\x83\x4e\x83\x67\x81\x6a",
         {kEffectFields, {}, {}},
         {},
         {},
         // "出現規模" "判定番号"
         {{1615, "\x8f\x6f\x8c\xbb\x8b\x4b\x96\xcd"}, {1616, "\x94\xbb\x92\xe8\x94\xd4\x8d\x86"}},
         {{host::DLG_ID_OK, "OK"}},
         {},
         {}});
    // Both radio groups need all sixteen labels, placeholders included, because the later choices
    // get their value from their position: the label for the object that was hit is the fourteenth
    // in both lists, and so has the value 13 in both.
    s.push_back(
        {DLG_TARGET,
         // "計算（標的）"
         "\x8c\x76\x8e\x5a\x81\x69\x95\x57\x93\x49\x81\x6a",
         {kTargetFields, kTargetRadios, kTargetChecks},
         {{1765,
           // "前回の設定(更新)" "自分" "親" "ﾛｯｸ座標1(原点)" "ﾛｯｸ座標2(移動目標)"
           {"\x91\x4f\x89\xf1\x82\xcc\x90\xdd\x92\xe8(\x8d\x58\x90\x56)", "\x8e\xa9\x95\xaa",
            "\x90\x65",
            "\xdb\xaf\xb8\x8d\xc0\x95\x57"
            "1(\x8c\xb4\x93\x5f)",
            "\xdb\xaf\xb8\x8d\xc0\x95\x57"
            "2(\x88\xda\x93\xae\x96\xda\x95\x57)",
            // "ﾛｯｸ座標3(攻撃目標)" "弾(前)" "弾(後)" "弾(最初)" "弾(最後)" "大元の親であるメカ"
            "\xdb\xaf\xb8\x8d\xc0\x95\x57"
            "3(\x8d\x55\x8c\x82\x96\xda\x95\x57)",
            "\x92\x65(\x91\x4f)", "\x92\x65(\x8c\xe3)", "\x92\x65(\x8d\xc5\x8f\x89)",
            "\x92\x65(\x8d\xc5\x8c\xe3)",
            "\x91\xe5\x8c\xb3\x82\xcc\x90\x65\x82\xc5\x82\xa0\x82\xe9\x83\x81\x83\x4a",
            // "現情報＋相対座標" "最も近い物体(OBJ)" "ヒットした物体" "発射目標(固定)"
            "\x8c\xbb\x8f\xee\x95\xf1\x81\x7b\x91\x8a\x91\xce\x8d\xc0\x95\x57",
            "\x8d\xc5\x82\xe0\x8b\xdf\x82\xa2\x95\xa8\x91\xcc(OBJ)",
            "\x83\x71\x83\x62\x83\x67\x82\xb5\x82\xbd\x95\xa8\x91\xcc",
            "\x94\xad\x8e\xcb\x96\xda\x95\x57(\x8c\xc5\x92\xe8)",
            // "前回の設定(非更新)"
            "\x91\x4f\x89\xf1\x82\xcc\x90\xdd\x92\xe8(\x94\xf1\x8d\x58\x90\x56)"}},
          {1799,
           // "なし" "未定" "親" "ﾛｯｸ座標1(原点)" "ﾛｯｸ座標2(移動目標)" "ﾛｯｸ座標3(攻撃目標)"
           {"\x82\xc8\x82\xb5", "\x96\xa2\x92\xe8", "\x90\x65",
            "\xdb\xaf\xb8\x8d\xc0\x95\x57"
            "1(\x8c\xb4\x93\x5f)",
            "\xdb\xaf\xb8\x8d\xc0\x95\x57"
            "2(\x88\xda\x93\xae\x96\xda\x95\x57)",
            "\xdb\xaf\xb8\x8d\xc0\x95\x57"
            "3(\x8d\x55\x8c\x82\x96\xda\x95\x57)",
            // "弾(前)" "弾(後)" "弾(最初)" "弾(最後)" "大元の親であるメカ" "未定"
            "\x92\x65(\x91\x4f)", "\x92\x65(\x8c\xe3)", "\x92\x65(\x8d\xc5\x8f\x89)",
            "\x92\x65(\x8d\xc5\x8c\xe3)",
            "\x91\xe5\x8c\xb3\x82\xcc\x90\x65\x82\xc5\x82\xa0\x82\xe9\x83\x81\x83\x4a",
            "\x96\xa2\x92\xe8",
            // "最も近い物体(OBJ)" "ヒットした物体" "発射目標(固定)" "未定"
            "\x8d\xc5\x82\xe0\x8b\xdf\x82\xa2\x95\xa8\x91\xcc(OBJ)",
            "\x83\x71\x83\x62\x83\x67\x82\xb5\x82\xbd\x95\xa8\x91\xcc",
            "\x94\xad\x8e\xcb\x96\xda\x95\x57(\x8c\xc5\x92\xe8)", "\x96\xa2\x92\xe8"}}},
         {{1833,
           // "ｚ軸は変更しない" "判定ではなく座標差分を採用" "処理しない" "(未定)" "(未定)"
           {"\x82\x9a\x8e\xb2\x82\xcd\x95\xcf\x8d\x58\x82\xb5\x82\xc8\x82\xa2",
            "\x94\xbb\x92\xe8\x82\xc5\x82\xcd\x82\xc8\x82\xad\x8d\xc0\x95\x57\x8d\xb7\x95\xaa\x82"
            "\xf0\x8d\xcc\x97\x70",
            "\x8f\x88\x97\x9d\x82\xb5\x82\xc8\x82\xa2", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)",
            // "(未定)" "(未定)" "(未定)"
            "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)"}}},
         // "階層の深さ" "階層の深さ"
         {{1790, "\x8a\x4b\x91\x77\x82\xcc\x90\x5b\x82\xb3"},
          {1815, "\x8a\x4b\x91\x77\x82\xcc\x90\x5b\x82\xb3"}},
         // "判定"
         {{1042, "\x94\xbb\x92\xe8"}},
         {},
         kTargetSubs});
    // The notes give two hit counts a special meaning, 254 for no hit and 255 for endless hits.
    // The two count fields, 1509 and 1511, therefore accept the full 0 to 255. The ids of the
    // first three buttons must equal the control ids in kHitSubs, or a click opens nothing.
    s.push_back({DLG_HIT,
                 // "技：ヒット情報(WAZA_HIT)"
                 "\x8b\x5a\x81\x46\x83\x71\x83\x62\x83\x67\x8f\xee\x95\xf1(WAZA_HIT)",
                 {kHitFields, kHitRadios, kHitChecks},
                 // "無" "炎" "氷" "雷" "未定" "未定"
                 {{1520, {"\x96\xb3", "\x89\x8a", "\x95\x58", "\x97\x8b"}},
                  {1517, {"NORMAL", "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8"}}},
                 {{1500,
                   // "ﾋｯﾄ中も高さ可変" "鉄と鉄のぶつかるSE" "ﾀﾞﾒｰｼﾞ大ﾎﾞｲｽ" "装甲へのﾀﾞﾒｰｼﾞ2倍"
                   {"\xcb\xaf\xc4\x92\x86\x82\xe0\x8d\x82\x82\xb3\x89\xc2\x95\xcf",
                    "\x93\x53\x82\xc6\x93\x53\x82\xcc\x82\xd4\x82\xc2\x82\xa9\x82\xe9SE",
                    "\xc0\xde\xd2\xb0\xbc\xde\x91\xe5\xce\xde\xb2\xbd",
                    "\x91\x95\x8d\x62\x82\xd6\x82\xcc\xc0\xde\xd2\xb0\xbc\xde"
                    "2\x94\x7b",
                    // "HIT規模を全弾更新" "ﾀﾞﾒｰｼﾞ処理をしない" "全ﾋｯﾄ後装甲を維持" "未定"
                    "HIT\x8b\x4b\x96\xcd\x82\xf0\x91\x53\x92\x65\x8d\x58\x90\x56",
                    "\xc0\xde\xd2\xb0\xbc\xde\x8f\x88\x97\x9d\x82\xf0\x82\xb5\x82\xc8\x82\xa2",
                    "\x91\x53\xcb\xaf\xc4\x8c\xe3\x91\x95\x8d\x62\x82\xf0\x88\xdb\x8e\x9d",
                    "\x96\xa2\x92\xe8"}}},
                 // "威力"
                 {{1524, "\x88\xd0\x97\xcd"},
                  // "最低威力"
                  {1526, "\x8d\xc5\x92\xe1\x88\xd0\x97\xcd"},
                  // "ｺﾝﾎﾞ補正"
                  {1528, "\xba\xdd\xce\xde\x95\xe2\x90\xb3"},
                  // "ﾋｯﾄｳｪｲﾄ"
                  {1515, "\xcb\xaf\xc4\xb3\xaa\xb2\xc4"},
                  // "HIT規模"
                  {1513, "HIT\x8b\x4b\x96\xcd"},
                  // "HIT数(ｷｬﾗ)"
                  {1509, "HIT\x90\x94(\xb7\xac\xd7)"},
                  // "HIT数(兵器)"
                  {1511, "HIT\x90\x94(\x95\xba\x8a\xed)"},
                  // "振動規模"
                  {1512, "\x90\x55\x93\xae\x8b\x4b\x96\xcd"},
                  // "時限爆破"
                  {1542, "\x8e\x9e\x8c\xc0\x94\x9a\x94\x6a"},
                  // "やられ声確率"
                  {1529, "\x82\xe2\x82\xe7\x82\xea\x90\xba\x8a\x6d\x97\xa6"}},
                 // "ｴﾌｪｸﾄ：ﾒｶ" "ｴﾌｪｸﾄ：弾" "拡大縮小"
                 {{1040, "\xb4\xcc\xaa\xb8\xc4\x81\x46\xd2\xb6"},
                  {1042, "\xb4\xcc\xaa\xb8\xc4\x81\x46\x92\x65"},
                  {1041, "\x8a\x67\x91\xe5\x8f\x6b\x8f\xac"},
                  {host::DLG_ID_OK, "OK"}},
                 // "※HIT数(254)：当たらない" "※HIT数(255)：無限ﾋｯﾄ"
                 {"\x81\xa6HIT\x90\x94(254)\x81\x46\x93\x96\x82\xbd\x82\xe7\x82\xc8\x82\xa2",
                  "\x81\xa6HIT\x90\x94(255)\x81\x46\x96\xb3\x8c\xc0\xcb\xaf\xc4"},
                 kHitSubs});
    // The box 1048 is a group of its own because its id does not follow 1612, the last of the
    // seven before it. It has no group caption, so it starts a new line without opening another
    // box.
    s.push_back({DLG_NOKE,
                 // "技：のけぞり情報(WAZA_NOKE)"
                 "\x8b\x5a\x81\x46\x82\xcc\x82\xaf\x82\xbc\x82\xe8\x8f\xee\x95\xf1(WAZA_NOKE)",
                 {kNokeFields, kNokeRadios, kNokeChecks},
                 {{1033,
                   // "のけぞらない" "自分→相手" "自分の移動方向" "自分の親→相手" "大元のﾒｶ→相手"
                   {"\x82\xcc\x82\xaf\x82\xbc\x82\xe7\x82\xc8\x82\xa2",
                    "\x8e\xa9\x95\xaa\x81\xa8\x91\x8a\x8e\xe8",
                    "\x8e\xa9\x95\xaa\x82\xcc\x88\xda\x93\xae\x95\xfb\x8c\xfc",
                    "\x8e\xa9\x95\xaa\x82\xcc\x90\x65\x81\xa8\x91\x8a\x8e\xe8",
                    "\x91\xe5\x8c\xb3\x82\xcc\xd2\xb6\x81\xa8\x91\x8a\x8e\xe8",
                    // "(未定)" "(未定)" "(未定)"
                    "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)"}}},
                 {{1606,
                   // "親速度>のけぞり速度" "(未定)" "(未定)" "(未定)" "(未定)" "(未定)" "(未定)"
                   {"\x90\x65\x91\xac\x93\x78>\x82\xcc\x82\xaf\x82\xbc\x82\xe8\x91\xac\x93\x78",
                    "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)",
                    "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)"}},
                  // "(未定)"
                  {1048, {"(\x96\xa2\x92\xe8)"}}},
                 // "吹き飛び蓄積量"
                 {{1533, "\x90\x81\x82\xab\x94\xf2\x82\xd1\x92\x7e\x90\xcf\x97\xca"},
                  // "のけぞり回数"
                  {1532, "\x82\xcc\x82\xaf\x82\xbc\x82\xe8\x89\xf1\x90\x94"},
                  // "移動妨害率"
                  {1602, "\x88\xda\x93\xae\x96\x57\x8a\x51\x97\xa6"},
                  // "速度 初期値"
                  {1603, "\x91\xac\x93\x78 \x8f\x89\x8a\xfa\x92\x6c"},
                  // "最終値"
                  {1604, "\x8d\xc5\x8f\x49\x92\x6c"},
                  // "増分"
                  {1605, "\x91\x9d\x95\xaa"},
                  // "規模"
                  {1534, "\x8b\x4b\x96\xcd"},
                  // "規模(ﾀﾞｳﾝ時)"
                  {1535, "\x8b\x4b\x96\xcd(\xc0\xde\xb3\xdd\x8e\x9e)"}},
                 {{host::DLG_ID_OK, "OK"}},
                 {},
                 {}});
    // The form has no number fields; they are all in the two details dialogs. The details button
    // is absent from kFireSubs because its target is not fixed: it depends on byte 2 at the time
    // of the click.
    s.push_back(
        {DLG_FIRE,
         // "弾：発射情報(TAMA_FIRE)"
         "\x92\x65\x81\x46\x94\xad\x8e\xcb\x8f\xee\x95\xf1(TAMA_FIRE)",
         {{}, kFireRadios, kFireChecks},
         // "弾(通常)" "ﾚｰｻﾞｰ(通常)" "ﾚｰｻﾞｰ(ｳﾈｳﾈ)" "未定" "未定" "未定"
         {{3018,
           {"\x92\x65(\x92\xca\x8f\xed)", "\xda\xb0\xbb\xde\xb0(\x92\xca\x8f\xed)",
            "\xda\xb0\xbb\xde\xb0(\xb3\xc8\xb3\xc8)", "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8",
            "\x96\xa2\x92\xe8"}},
          // "打撃" "射撃"
          {1041, {"\x91\xc5\x8c\x82", "\x8e\xcb\x8c\x82"}}},
         {{1051,
           // "壁あれば撃たない" "効果音確率1/2" "(未定)" "(未定)" "(未定)" "(未定)"
           {"\x95\xc7\x82\xa0\x82\xea\x82\xce\x8c\x82\x82\xbd\x82\xc8\x82\xa2",
            "\x8c\xf8\x89\xca\x89\xb9\x8a\x6d\x97\xa6"
            "1/2",
            "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)",
            // "(未定)" "(未定)"
            "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)"}}},
         {},
         // "発射位置"
         {{1673, "\x94\xad\x8e\xcb\x88\xca\x92\x75"},
          // "発射位置ｴﾌｪｸﾄ"
          {1672, "\x94\xad\x8e\xcb\x88\xca\x92\x75\xb4\xcc\xaa\xb8\xc4"},
          // "詳細情報"
          {kFireDetail, "\x8f\xda\x8d\xd7\x8f\xee\x95\xf1"},
          {host::DLG_ID_OK, "OK"}},
         {},
         kFireSubs});
    // The first two radio groups are one choice to the user, split only because their ids and
    // values are not consecutive. MakeTemplate joins them again. The check ids from 1038 to 1045
    // lie exactly between the two runs.
    s.push_back(
        {DLG_BULLET_FIRE,
         // "指定方向に発射"
         "\x8e\x77\x92\xe8\x95\xfb\x8c\xfc\x82\xc9\x94\xad\x8e\xcb",
         {kBulletFireFields, kBulletFireRadios, kBulletFireChecks},
         // "追尾" "相対位置" "絶対位置" "前回の弾方向" "未定"
         {{1033,
           {"\x92\xc7\x94\xf6", "\x91\x8a\x91\xce\x88\xca\x92\x75",
            "\x90\xe2\x91\xce\x88\xca\x92\x75", "\x91\x4f\x89\xf1\x82\xcc\x92\x65\x95\xfb\x8c\xfc",
            "\x96\xa2\x92\xe8"}},
          // "未定" "未定" "未定"
          {1046, {"\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8"}},
          // "発射方向" "標的方向" "親方向" "未定" "未定" "未定" "未定" "未定"
          {1049,
           {"\x94\xad\x8e\xcb\x95\xfb\x8c\xfc", "\x95\x57\x93\x49\x95\xfb\x8c\xfc",
            "\x90\x65\x95\xfb\x8c\xfc", "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8",
            "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8"}}},
         {{1038,
           // "１発単位で更新（角度補正）" "１発単位で更新（ﾗﾝﾀﾞﾑ角度）" "角度補正往復ﾙｰﾌﾟ"
           {"\x82\x50\x94\xad\x92\x50\x88\xca\x82\xc5\x8d\x58\x90\x56\x81\x69\x8a\x70\x93\x78\x95"
            "\xe2\x90\xb3\x81\x6a",
            "\x82\x50\x94\xad\x92\x50\x88\xca\x82\xc5\x8d\x58\x90\x56\x81\x69\xd7\xdd\xc0\xde\xd1"
            "\x8a\x70\x93\x78\x81\x6a",
            "\x8a\x70\x93\x78\x95\xe2\x90\xb3\x89\x9d\x95\x9c\xd9\xb0\xcc\xdf",
            // "発射目標(相対座標)をメカ座標→標的座標に" "親ﾁｯﾌﾟ反転時、角度補正の値をﾁｯﾌﾟに対応"
            "\x94\xad\x8e\xcb\x96\xda\x95\x57(\x91\x8a\x91\xce\x8d\xc0\x95\x57)"
            "\x82\xf0\x83\x81\x83\x4a\x8d\xc0\x95\x57\x81\xa8\x95\x57\x93\x49\x8d\xc0\x95\x57\x82"
            "\xc9",
            "\x90\x65\xc1\xaf\xcc\xdf\x94\xbd\x93\x5d\x8e\x9e\x81\x41\x8a\x70\x93\x78\x95\xe2\x90"
            "\xb3\x82\xcc\x92\x6c\x82\xf0\xc1\xaf\xcc\xdf\x82\xc9\x91\xce\x89\x9e",
            // "１発単位で更新（座標補正）" "１発単位で更新（高さ補正）" "未定"
            "\x82\x50\x94\xad\x92\x50\x88\xca\x82\xc5\x8d\x58\x90\x56\x81\x69\x8d\xc0\x95\x57\x95"
            "\xe2\x90\xb3\x81\x6a",
            "\x82\x50\x94\xad\x92\x50\x88\xca\x82\xc5\x8d\x58\x90\x56\x81\x69\x8d\x82\x82\xb3\x95"
            "\xe2\x90\xb3\x81\x6a",
            "\x96\xa2\x92\xe8"}}},
         // "ループ数"
         {{1667, "\x83\x8b\x81\x5b\x83\x76\x90\x94"},
          // "同時発射数"
          {1703, "\x93\xaf\x8e\x9e\x94\xad\x8e\xcb\x90\x94"},
          {1704, ""},
          {1705, ""},
          // "発射間隔"
          {1706, "\x94\xad\x8e\xcb\x8a\xd4\x8a\x75"},
          {1707, ""},
          {1708, ""},
          // "角度補正"
          {1712, "\x8a\x70\x93\x78\x95\xe2\x90\xb3"},
          {1713, ""},
          {1714, ""},
          // "ﾗﾝﾀﾞﾑ角度"
          {1709, "\xd7\xdd\xc0\xde\xd1\x8a\x70\x93\x78"},
          {1710, ""},
          {1711, ""},
          // "座標補正"
          {1722, "\x8d\xc0\x95\x57\x95\xe2\x90\xb3"},
          {1723, ""},
          {1724, ""},
          // "高さ補正"
          {1719, "\x8d\x82\x82\xb3\x95\xe2\x90\xb3"},
          {1720, ""},
          {1721, ""}},
         {{host::DLG_ID_OK, "OK"}},
         {},
         {}});
    // Here the directions are eight radios in a row, 1948 to 1955, with the values 0 to 7, so no
    // joining of groups is needed. The last four check labels are placeholders that still have
    // form entries.
    s.push_back(
        {DLG_LASER_FIRE,
         // "指定方向に発射"
         "\x8e\x77\x92\xe8\x95\xfb\x8c\xfc\x82\xc9\x94\xad\x8e\xcb",
         {kLaserFireFields, kLaserFireRadios, kLaserFireChecks},
         // "追尾" "相対位置" "絶対位置" "前回の弾方向" "未定" "未定" "未定" "未定"
         {{1948,
           {"\x92\xc7\x94\xf6", "\x91\x8a\x91\xce\x88\xca\x92\x75",
            "\x90\xe2\x91\xce\x88\xca\x92\x75", "\x91\x4f\x89\xf1\x82\xcc\x92\x65\x95\xfb\x8c\xfc",
            "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8"}},
          // "発射方向" "標的方向" "親方向" "未定" "未定" "未定" "未定" "未定"
          {1956,
           {"\x94\xad\x8e\xcb\x95\xfb\x8c\xfc", "\x95\x57\x93\x49\x95\xfb\x8c\xfc",
            "\x90\x65\x95\xfb\x8c\xfc", "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8",
            "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8"}}},
         {{1852,
           // "１発単位で更新（角度補正）" "１発単位で更新（ﾗﾝﾀﾞﾑ角度）" "角度補正往復ﾙｰﾌﾟ"
           {"\x82\x50\x94\xad\x92\x50\x88\xca\x82\xc5\x8d\x58\x90\x56\x81\x69\x8a\x70\x93\x78\x95"
            "\xe2\x90\xb3\x81\x6a",
            "\x82\x50\x94\xad\x92\x50\x88\xca\x82\xc5\x8d\x58\x90\x56\x81\x69\xd7\xdd\xc0\xde\xd1"
            "\x8a\x70\x93\x78\x81\x6a",
            "\x8a\x70\x93\x78\x95\xe2\x90\xb3\x89\x9d\x95\x9c\xd9\xb0\xcc\xdf",
            // "最大数で開始し、発射数だけ減らす" "未定" "未定" "未定" "未定"
            "\x8d\xc5\x91\xe5\x90\x94\x82\xc5\x8a\x4a\x8e\x6e\x82\xb5\x81\x41\x94\xad\x8e\xcb\x90"
            "\x94\x82\xbe\x82\xaf\x8c\xb8\x82\xe7\x82\xb7",
            "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8", "\x96\xa2\x92\xe8"}}},
         // "最大出現数"
         {{1839, "\x8d\xc5\x91\xe5\x8f\x6f\x8c\xbb\x90\x94"},
          // "同時発射数"
          {1840, "\x93\xaf\x8e\x9e\x94\xad\x8e\xcb\x90\x94"},
          {1841, ""},
          {1842, ""},
          // "発射間隔"
          {1843, "\x94\xad\x8e\xcb\x8a\xd4\x8a\x75"},
          {1844, ""},
          {1845, ""},
          // "角度補正"
          {1846, "\x8a\x70\x93\x78\x95\xe2\x90\xb3"},
          {1847, ""},
          {1848, ""},
          // "ﾗﾝﾀﾞﾑ角度"
          {1849, "\xd7\xdd\xc0\xde\xd1\x8a\x70\x93\x78"},
          {1850, ""},
          {1851, ""}},
         {{host::DLG_ID_OK, "OK"}},
         {},
         {}});
    return s;
  }();
  return specs;
}

// Returns null for an id without a spec. DLG_JUDGE is such an id, since its dialog is built by
// hand, and must be dealt with before this lookup. The pointer stays valid for the rest of the run
// because the list is static.
const BlockSpec* FindSpec(int32_t id) {
  for (const BlockSpec& spec : Specs()) {
    if (spec.id == id) return &spec;
  }
  return nullptr;
}

// The group boxes of the templates: the caption of the box around the
// radio or check group that starts at `first`.
struct GroupCaption {
  int32_t dialog;
  // Must be the first id of a group exactly as it stands in the spec. An id from the middle of a
  // group never matches.
  int32_t first;
  const char* caption;
};
// A group without an entry here gets no box and simply starts a new line after the controls before
// it, as the zoom checks from 1590 do. Some second bytes of Shift-JIS characters are written as
// the letter they equal, for example "\x83J" for "\x83\x4a"; both spellings give the same bytes.
constexpr GroupCaption kGroupCaptions[] = {
    // "移動ﾀｲﾌﾟ"
    {DLG_MOVE_DIR, 5100, "\x88\xda\x93\xae\xc0\xb2\xcc\xdf"},
    // "ﾌﾗｸﾞ"
    {DLG_MOVE_DIR, 4000, "\xcc\xd7\xb8\xde"},
    // "向きﾀｲﾌﾟ"
    {DLG_CHIP_DIR, 1554, "\x8c\xfc\x82\xab\xc0\xb2\xcc\xdf"},
    // "向きﾀｲﾌﾟ"
    {DLG_LASER_CHIP_DIR, 1793, "\x8c\xfc\x82\xab\xc0\xb2\xcc\xdf"},
    // "カメラ移動"
    {DLG_CAMERA, 6200, "\x83J\x83\x81\x83\x89\x88\xda\x93\xae"},
    // "ﾀｲﾌﾟ"
    {DLG_ZOOM, 1585, "\xc0\xb2\xcc\xdf"},
    // "振動させる個所"
    {DLG_VIBRATION, 1732, "\x90U\x93\xae\x82\xb3\x82\xb9\x82\xe9\x8c\xc2\x8f\x8a"},
    // "ﾀｲﾌﾟ"
    {DLG_AFTERIMAGE, 1893, "\xc0\xb2\xcc\xdf"},
    // "ﾌﾗｸﾞ"
    {DLG_TARGET, 1833, "\xcc\xd7\xb8\xde"},
    // "標的ﾀｲﾌﾟ①"
    {DLG_TARGET, 1765, "\x95W\x93I\xc0\xb2\xcc\xdf\x87@"},
    // "標的ﾀｲﾌﾟ②"
    {DLG_TARGET, 1799,
     "\x95W\x93I\xc0\xb2\xcc\xdf\x87"
     "A"},
    // "ﾌﾗｸﾞ"
    {DLG_HIT, 1500, "\xcc\xd7\xb8\xde"},
    // "属性"
    {DLG_HIT, 1520, "\x91\xae\x90\xab"},
    // "ﾀﾞﾒｰｼﾞﾀｲﾌﾟ"
    {DLG_HIT, 1517, "\xc0\xde\xd2\xb0\xbc\xde\xc0\xb2\xcc\xdf"},
    // "ﾌﾗｸﾞ"
    {DLG_NOKE, 1606, "\xcc\xd7\xb8\xde"},
    // "のけぞり方向"
    {DLG_NOKE, 1033, "\x82\xcc\x82\xaf\x82\xbc\x82\xe8\x95\xfb\x8c\xfc"},
    // "発射ﾀｲﾌﾟ"
    {DLG_FIRE, 3018, "\x94\xad\x8e\xcb\xc0\xb2\xcc\xdf"},
    // "射程ﾀｲﾌﾟ"
    {DLG_FIRE, 1041, "\x8e\xcb\x92\xf6\xc0\xb2\xcc\xdf"},
    // "ﾌﾗｸﾞ"
    {DLG_FIRE, 1051, "\xcc\xd7\xb8\xde"},
    // "発射方向"
    {DLG_BULLET_FIRE, 1033, "\x94\xad\x8e\xcb\x95\xfb\x8c\xfc"},
    // "ﾁｯﾌﾟ向き"
    {DLG_BULLET_FIRE, 1049, "\xc1\xaf\xcc\xdf\x8c\xfc\x82\xab"},
    // "各ﾌﾗｸﾞ"
    {DLG_BULLET_FIRE, 1038,
     "\x8a"
     "e\xcc\xd7\xb8\xde"},
    // "発射方向"
    {DLG_LASER_FIRE, 1948, "\x94\xad\x8e\xcb\x95\xfb\x8c\xfc"},
    // "ﾁｯﾌﾟ向き"
    {DLG_LASER_FIRE, 1956, "\xc1\xaf\xcc\xdf\x8c\xfc\x82\xab"},
    // "各ﾌﾗｸﾞ"
    {DLG_LASER_FIRE, 1852,
     "\x8a"
     "e\xcc\xd7\xb8\xde"},
};

// The search needs both numbers because first ids repeat between dialogs: 1033 starts the
// directions of the knockback dialog as well as those of the bullet details. Null means that no
// box is wanted.
const char* GroupCaptionOf(int32_t dialog, int32_t first) {
  for (const GroupCaption& g : kGroupCaptions) {
    if (g.dialog == dialog && g.first == first) return g.caption;
  }
  return nullptr;
}

// Lays the controls out in a fixed order: notes, radio groups, check groups, then edits and
// buttons. Order matters, as a group box is put in front of the controls it holds. Lists and
// drop-downs are not covered; Edit_RunBlockDialog adds them to the result.
DialogTemplate MakeTemplate(const BlockSpec& spec) {
  DialogTemplate t{spec.id, spec.caption, -1, -1, {}};
  auto& c = t.controls;
  for (const char* note : spec.notes)
    c.push_back({0, host::DLG_STATIC, note, 0, host::DLG_NEW_LINE});
  for (const Labels& group : spec.radios) {
    // A group that continues another (the fire directions 13-15) shares
    // its first id, so that one radio of both is checked.
    int32_t first = group.first;
    // For the group at 1046 the radios 1046 to 1048 are created with 1033 as their group, so
    // choosing one of them clears 1033 to 1037. Without this a direction could be marked in both
    // runs at once, though both write byte 12.
    if (spec.id == DLG_BULLET_FIRE && group.first == 1046) first = 1033;
    // Looks up the group's own first id, not the shared one. For 1046 nothing is found, so those
    // radios carry on in the box opened for 1033 instead of getting a second box with the same
    // caption.
    if (const char* caption = GroupCaptionOf(spec.id, group.first)) {
      c.push_back({0, host::DLG_GROUP, caption, 0, host::DLG_NEW_LINE});
    }
    // The first radio starts a new line and the others follow it. Each id is the first id plus the
    // position, so the group at 1554 with six labels creates 1554 to 1559.
    for (size_t i = 0; i < group.labels.size(); ++i) {
      c.push_back({group.first + static_cast<int32_t>(i), host::DLG_RADIO, group.labels[i], first,
                   i == 0 ? uint32_t{host::DLG_NEW_LINE} : 0u});
    }
  }
  for (const Labels& group : spec.checks) {
    if (const char* caption = GroupCaptionOf(spec.id, group.first)) {
      c.push_back({0, host::DLG_GROUP, caption, 0, host::DLG_NEW_LINE});
    }
    // Checks have 0 where radios have their group, since each one is switched on its own.
    for (size_t i = 0; i < group.labels.size(); ++i) {
      c.push_back({group.first + static_cast<int32_t>(i), host::DLG_CHECK, group.labels[i], 0,
                   i == 0 ? uint32_t{host::DLG_NEW_LINE} : 0u});
    }
  }
  // The edits and buttons stand outside the boxes.
  c.push_back({0, host::DLG_GROUP, "", 0, host::DLG_NEW_LINE});
  // Only a field with a text starts a new line. With the labels "A", "", "B", "" this gives two
  // lines of two fields.
  for (const auto& [id, label] : spec.edits) {
    c.push_back({id, host::DLG_EDIT, label, 0, *label ? uint32_t{host::DLG_NEW_LINE} : 0u});
  }
  for (const auto& [id, label] : spec.buttons) {
    c.push_back({id, host::DLG_BUTTON, label, 0});
  }
  return t;
}

// ---- the sound-effect drop-downs and the effect drop-down

void FillSeCombo(DialogHandle dialog, int32_t control, int16_t value) {
  // The rows have to exist before one can be selected. Row 0 stands for no sound, so the stored
  // number is moved up by one: -1 selects row 0 and 5 selects row 6. Edit_SeComboChanged takes the
  // one off again.
  Edit_FillSeCombo(dialog, control);
  host::DialogListSelect(dialog, control, value + 1);
}

// ---- the bullet list of the fire dialog

void FillBulletList(DialogHandle dialog, const uint8_t* block) {
  // "---（弾は撃たない）---"
  host::DialogListAdd(dialog, kFireBullets,
                      "---\x81\x69\x92\x65\x82\xcd\x8c\x82\x82\xbd\x82\xc8\x82\xa2\x81\x6a---");
  // The line for no bullet was added first, so bullet n lands in row n + 1. BulletChosen relies on
  // this shift, and nothing may be added in front or sorted.
  for (size_t n = 0; n < TamaTable.size(); ++n) {
    host::DialogListAdd(
        dialog, kFireBullets,
        Edit_NumberedRow("%3d  ", static_cast<int32_t>(n), TamaTable[n].name, WAZA_NAME_SIZE));
  }
  // The number is copied out because the block is a plain byte pointer, with no promise of
  // alignment for a 16-bit read. It is signed, so that -1 can mean no bullet.
  int16_t bullet;
  std::memcpy(&bullet, block, 2);
  // A bullet the table does not hold shows no selection.
  const int32_t row_of =
      bullet >= -1 && bullet < static_cast<int32_t>(TamaTable.size()) ? bullet + 1 : -1;
  // The editor's current bullet follows the block only for a number the table holds. With -1 or a
  // number past the end it keeps its earlier value, so it is not set to an index outside the table
  // here.
  if (bullet >= 0 && bullet < static_cast<int32_t>(TamaTable.size())) EditTamaIndex = bullet;
  host::DialogListSelect(dialog, kFireBullets, row_of);
  // With a table of 10, bullet 9 gives row 10 and is scrolled to, -1 gives row 0, and bullet 10
  // gives -1, for which there is no row to scroll to.
  if (row_of >= 0) Edit_ScrollTo(dialog, kFireBullets, row_of, 22, 11);
}

// Handles a new choice in the bullet list: stores the number in bytes 0 and 1 of the fire block,
// then swaps the sounds and effects that are loaded for the old bullet for those of the new one.
void BulletChosen(DialogHandle dialog, uint8_t* block) {
  const int32_t row = host::DialogListSelection(dialog, kFireBullets);
  // No selection is not the same as row 0. Row 0 is the choice of no bullet and stores -1, while
  // no selection leaves the block as it is.
  if (row < 0) return;
  int16_t previous;
  std::memcpy(&previous, block, 2);
  const int16_t bullet = static_cast<int16_t>(row - 1);
  // Choosing the same bullet again must not go on, or its resources would be loaded and freed for
  // no change.
  if (bullet == previous) return;
  std::memcpy(block, &bullet, 2);
  // Loading comes before the freeing below, so that resources used by both bullets are taken for
  // the new one before the old one gives them up. For -1 there is nothing to load, and the current
  // bullet of the editor stays where it was.
  if (bullet >= 0) {
    EditTamaIndex = bullet;
    const TamaRecord* record = TAMA_Get(bullet);
    WAZA_Se_Load(record);
    WAZA_Eft_Load(record);
  }
  if (previous >= 0) {
    // The number found in the block may be one the table does not hold, as FillBulletList also
    // allows for, so the record is tested before its resources are freed.
    if (const TamaRecord* record = TAMA_Get(previous)) {
      WAZA_Se_Free(record);
      WAZA_Eft_Free(record);
    }
  }
}

// ---- the judge dialog

constexpr int32_t kJudgeType = 5900, kJudgeOrder = 1784, kJudgeBox = 5600, kJudgeText = 1792;

// Sets the box checks and the order radios from the block, which stays the only source of truth.
// It is called again after each click that changes the boxes, so a tick the block cannot hold
// disappears at once.
void JudgeBoxes(DialogHandle dialog, const uint8_t* block) {
  const int32_t type = block[0];
  // Bytes 2 and 3 are read in two ways. In type 2 they are a mask with one bit per box; in type 3
  // they hold one box number plus 1, with 0 for none. The value 5 thus ticks boxes 0 and 2 in type
  // 2, but only box 4 in type 3.
  uint16_t boxes;
  std::memcpy(&boxes, block + 2, 2);
  for (int32_t box = 0; box < SPRITE_BOX_COUNT; ++box) {
    // The boxes can be used in the two types that store any. In the other types they are greyed
    // and, as `checked` stays false, also unticked.
    host::DialogEnable(dialog, kJudgeBox + box, type == 2 || type == 3);
    bool checked = false;
    // The mask has 16 bits, so boxes from 16 up cannot be part of a multiple choice. The test on
    // `box` also keeps the shift inside the bits that were read. Those boxes can be chosen only in
    // type 3.
    if (type == 2) checked = box < 16 && ((boxes >> box) & 1) != 0;
    if (type == 3) checked = boxes == box + 1;
    host::DialogSetCheck(dialog, kJudgeBox + box, checked);
  }
  // The order matters only where several boxes can be chosen, hence type 2. The loop covers the
  // first three radios and leaves the fourth, a placeholder, untouched.
  for (int32_t order = 0; order < 3; ++order)
    host::DialogEnable(dialog, kJudgeOrder + order, type == 2);
}

// Shows beside each box its position in the sprites of the step being edited. It goes through the
// step's entries, the animation of each and the frames of that animation, all taken from the
// editor's current state and not from the judge block.
void JudgeTexts(DialogHandle dialog) {
  // Records whether a box had a value other than zero in at least one frame. Only those texts are
  // enabled at the end.
  bool used[SPRITE_BOX_COUNT] = {};
  const SpriteSet* set = SPR_Set_Get(EditSpriteSet);
  const WazaRecord* record = EditRecords;
  // Without a sprite set, a record or a valid step there is nothing to read. The texts then stay
  // empty, and the last loop disables them all.
  if (set && record && EditStepIndex >= 0 &&
      EditStepIndex < static_cast<int32_t>(record->steps.size())) {
    for (const WazaStepEntry& entry : record->steps[static_cast<size_t>(EditStepIndex)].entries) {
      // Only animations the set has: the action number is any 16-bit value.
      if (entry.animation < 0 || entry.animation >= ANIM_SEQUENCE_COUNT) continue;
      for (const AnimStep& step : set->sequences[static_cast<size_t>(entry.animation)]) {
        // The frame number comes from the animation data and may lie past the frames of this set;
        // such steps are skipped so the lookup below stays in range.
        if (step.frame >= set->frames.size()) continue;
        const SpriteFrame& frame = set->frames[step.frame];
        for (int32_t box = 0; box < SPRITE_BOX_COUNT; ++box) {
          // The same text is written again for each frame, so the one that remains is from the
          // last frame visited. The third number is a height, bottom minus top: a box from 20 to
          // 50 shows 030.
          const Rect& r = frame.boxes[box];
          char text[64];
          std::snprintf(text, sizeof text, "x%03dy:%03dz:%03d", r.left, r.top, r.bottom - r.top);
          host::DialogSetText(dialog, kJudgeText + box, text);
          if (r.left != 0 || r.top != 0 || r.bottom - r.top != 0) used[box] = true;
        }
      }
    }
  }
  for (int32_t box = 0; box < SPRITE_BOX_COUNT; ++box)
    host::DialogEnable(dialog, kJudgeText + box, used[box]);
}

// Finds out what was clicked from the id range: types 5900 to 5907, orders 1784 to 1787, boxes
// from 5600. Other ids are ignored. Each click is written to the block straight away.
void JudgeCommand(DialogHandle dialog, const host::DialogEvent& event, uint8_t* block) {
  const int32_t id = event.control;
  if (id >= kJudgeType && id < kJudgeType + 8) {
    block[0] = static_cast<uint8_t>(id - kJudgeType);
    // The box bytes are cleared because the two types read them differently. A mask of 4, meaning
    // box 2, would otherwise turn into the single number 4, meaning box 3. Clicking the type that
    // is already set clears them too.
    if (block[0] == 2 || block[0] == 3) {
      block[2] = block[3] = 0;
      JudgeBoxes(dialog, block);
    }
  } else if (id >= kJudgeOrder && id < kJudgeOrder + 4) {
    block[1] = static_cast<uint8_t>(id - kJudgeOrder);
  } else if (id >= kJudgeBox && id < kJudgeBox + SPRITE_BOX_COUNT) {
    const int32_t box = id - kJudgeBox;
    uint16_t boxes;
    std::memcpy(&boxes, block + 2, 2);
    // The check has already changed when the click arrives, so its new state is copied into the
    // bit. A box from 16 up falls through with the mask unchanged, and the refresh below removes
    // its tick.
    if (block[0] == 2 && box < 16) {
      const uint16_t bit = static_cast<uint16_t>(1u << box);
      boxes = host::DialogGetCheck(dialog, id) ? boxes | bit : boxes & ~bit;
    } else if (block[0] == 3) {
      // Makes the checks act as a single choice that can also be undone. Clicking box 4 stores 5,
      // a second click on it stores 0, and a click on another box replaces the number.
      boxes = boxes == box + 1 ? 0 : static_cast<uint16_t>(box + 1);
    }
    std::memcpy(block + 2, &boxes, 2);
    // Needed above all in type 3, where the box chosen before still has its tick on the screen
    // until the block is shown again.
    JudgeBoxes(dialog, block);
  }
}

// Built by hand instead of from a spec because each box is a pair, a check and a text that is
// filled in later, with ids that run in step from 5600 and 1792.
DialogTemplate JudgeTemplate() {
  // "判定設定"
  DialogTemplate t{DLG_JUDGE, "\x94\xbb\x92\xe8\x90\xdd\x92\xe8", -1, -1, {}};
  auto& c = t.controls;
  // "使用しない" "前回の判定" "設定（複数）" "設定（単体）"
  static const char* const kTypes[] = {
      "\x8e\x67\x97\x70\x82\xb5\x82\xc8\x82\xa2", "\x91\x4f\x89\xf1\x82\xcc\x94\xbb\x92\xe8",
      "\x90\xdd\x92\xe8\x81\x69\x95\xa1\x90\x94\x81\x6a",
      "\x90\xdd\x92\xe8\x81\x69\x92\x50\x91\xcc\x81\x6a",
      // "(未定)" "(未定)" "(未定)" "(未定)"
      "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)"};
  // "処理タイプ"
  c.push_back({0, host::DLG_GROUP, "\x8f\x88\x97\x9d\x83\x5e\x83\x43\x83\x76"});
  // The types and the orders each use their own first id as group, so choosing an order leaves the
  // type alone.
  for (int32_t i = 0; i < 8; ++i)
    c.push_back({kJudgeType + i, host::DLG_RADIO, kTypes[i], kJudgeType});
  // "判定複数時"
  c.push_back({0, host::DLG_GROUP, "\x94\xbb\x92\xe8\x95\xa1\x90\x94\x8e\x9e"});
  // "順番" "ﾙｰﾌﾟ" "ﾗﾝﾀﾞﾑ" "(未定)"
  static const char* const kOrders[] = {"\x8f\x87\x94\xd4", "\xd9\xb0\xcc\xdf",
                                        "\xd7\xdd\xc0\xde\xd1", "(\x96\xa2\x92\xe8)"};
  for (int32_t i = 0; i < 4; ++i)
    c.push_back({kJudgeOrder + i, host::DLG_RADIO, kOrders[i], kJudgeOrder});
  // Indexed by box number, so the position of each name counts. The names with brackets are cut
  // before the last digit, which would otherwise be read as part of the hex escape in front of it.
  static const char* const kNamed[SPRITE_BOX_COUNT] = {
      // "01(下段1)" "02(中段1)" "04(上段1)" "05(火器1)" "06(火器2)"
      "00",
      "01(\x89\xba\x92\x69"
      "1)",
      "02(\x92\x86\x92\x69"
      "1)",
      "03",
      "04(\x8f\xe3\x92\x69"
      "1)",
      "05(\x89\xce\x8a\xed"
      "1)",
      "06(\x89\xce\x8a\xed"
      "2)",
      // "07(火器3)" "08(火器4)" "10(下段2)" "11(中段2)" "12(上段2)"
      "07(\x89\xce\x8a\xed"
      "3)",
      "08(\x89\xce\x8a\xed"
      "4)",
      "09",
      "10(\x89\xba\x92\x69"
      "2)",
      "11(\x92\x86\x92\x69"
      "2)",
      "12(\x8f\xe3\x92\x69"
      "2)",
      "13",
      // "16(中段3)" "17(中段4)" "18(中段5)"
      "14", "15",
      "16(\x92\x86\x92\x69"
      "3)",
      "17(\x92\x86\x92\x69"
      "4)",
      "18(\x92\x86\x92\x69"
      "5)",
      "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31"};
  // One line per box. The text beside the check starts empty, and JudgeTexts writes to it once the
  // dialog is open.
  for (int32_t box = 0; box < SPRITE_BOX_COUNT; ++box) {
    c.push_back({kJudgeBox + box, host::DLG_CHECK, kNamed[box], 0, host::DLG_NEW_LINE});
    c.push_back({kJudgeText + box, host::DLG_STATIC, "", 0});
  }
  c.push_back({host::DLG_ID_OK, host::DLG_BUTTON, "OK", 0, host::DLG_NEW_LINE});
  return t;
}

// Runs the judge dialog on the four bytes at `block`. The callback keeps the pointer, so the bytes
// must stay where they are until the dialog has closed.
void RunJudge(uint8_t* block) {
  // Used only to mark the right radios at the start. Later clicks go to JudgeCommand, because a
  // change of type must also reset the boxes. It is static, so the callback can use it without
  // capturing it.
  static const EditForm kJudgeForm{{}, kJudgeRadios, {}};
  host::DialogRunModal(JudgeTemplate(), [block](DialogHandle h, const host::DialogEvent& e) {
    if (e.message == host::DLG_MSG_INIT) {
      Edit_FormFill(kJudgeForm, h, block);
      JudgeBoxes(h, block);
      JudgeTexts(h);
      return;
    }
    if (e.message != host::DLG_MSG_COMMAND || e.notify != host::DLG_CLICKED) return;
    // OK and cancel do the same. Every change is in the block by then, and no earlier copy exists
    // to go back to.
    if (e.control == host::DLG_ID_OK || e.control == host::DLG_ID_CANCEL) {
      host::DialogEnd(h, e.control);
      return;
    }
    JudgeCommand(h, e, block);
  });
}

}  // namespace

// Stores the sound chosen in a drop-down and moves the load from the old sound to the new one.
// `field` points at two bytes holding a signed number, with -1 for none. The journal may be null;
// if there is one, it gets an entry with +1 or -1 for each sound loaded or released.
void Edit_SeComboChanged(DialogHandle dialog, int32_t control, uint8_t* field,
                         EditJournal* journal) {
  const int32_t row = host::DialogListSelection(dialog, control);
  // Nothing selected leaves the field alone. Only row 0 stores -1, the value for no sound.
  if (row < 0) return;
  int16_t previous;
  std::memcpy(&previous, field, 2);
  const int16_t value = static_cast<int16_t>(row - 1);
  // Only a change moves references: the previous sound is released only
  // when there was one.
  if (value == previous) return;
  std::memcpy(field, &value, 2);
  // The new sound is loaded before it is played, so the user hears the choice at once, and also
  // before the old one is released. Going from 3 to 7 loads 7, plays it and then releases 3, which
  // a journal records as +1 for 7 and -1 for 3.
  if (value >= 0) {
    SE_Load(value);
    if (journal) journal->push_back({EDIT_RES_SE, value, +1});
    SE_Play(value, 0);
  }
  if (previous >= 0) {
    SE_Release(previous);
    if (journal) journal->push_back({EDIT_RES_SE, previous, -1});
  }
}

// The entry point for the block dialogs, also used by them for nested blocks. `block` must point
// at the first byte of a block of the kind `dialog_id` names, long enough for its tables, and must
// stay valid until the call returns. A null block or an unknown id opens nothing.
void Edit_RunBlockDialog(int32_t dialog_id, uint8_t* block) {
  if (!block) return;
  // Has to come before the lookup, which would find no spec for this id and return without a
  // dialog.
  if (dialog_id == DLG_JUDGE) {
    RunJudge(block);
    return;
  }
  const BlockSpec* spec = FindSpec(dialog_id);
  if (!spec) return;
  // A fresh template for each call, so the lists and drop-downs added below do not pile up in the
  // shared spec.
  DialogTemplate t = MakeTemplate(*spec);
  if (dialog_id == DLG_EFFECT)
    // "番号"
    t.controls.insert(t.controls.begin(), {kEffectCombo, host::DLG_COMBO, "\x94\xd4\x8d\x86"});
  if (dialog_id == DLG_HIT)
    // "効果音"
    t.controls.push_back(
        {kHitSe, host::DLG_COMBO, "\x8c\xf8\x89\xca\x89\xb9", 0, host::DLG_NEW_LINE});
  if (dialog_id == DLG_FIRE) {
    // The list goes in front, ahead of the radios, while the sound drop-down is added at the end
    // on a line of its own, after the buttons.
    t.controls.insert(t.controls.begin(), {kFireBullets, host::DLG_LIST, "", 12});
    // "発射効果音"
    t.controls.push_back({kFireSe, host::DLG_COMBO, "\x94\xad\x8e\xcb\x8c\xf8\x89\xca\x89\xb9", 0,
                          host::DLG_NEW_LINE});
  }
  // The callback holds two plain pointers. The spec is in the static list, and the block belongs
  // to the caller, who waits here until the modal dialog ends.
  host::DialogRunModal(t, [spec, block](DialogHandle h, const host::DialogEvent& e) {
    if (e.message == host::DLG_MSG_INIT) {
      // The form fills only the controls in its tables. The numbers shown in lists and drop-downs
      // are set afterwards by the branches below, which must use the same offsets as the branches
      // for a changed selection further down.
      Edit_FormFill(spec->form, h, block);
      int16_t value;
      if (spec->id == DLG_EFFECT) {
        Edit_FillEffectCombo(h, kEffectCombo);
        // The effect number is in bytes 0 and 1 and is shown one row further down, so -1 selects
        // row 0 and 3 selects row 4.
        std::memcpy(&value, block, 2);
        host::DialogListSelect(h, kEffectCombo, value + 1);
      } else if (spec->id == DLG_HIT) {
        // Bytes 18 and 19 of the hit block hold its sound number, in the gap between the form
        // fields at 16 and 20.
        std::memcpy(&value, block + 18, 2);
        FillSeCombo(h, kHitSe, value);
      } else if (spec->id == DLG_FIRE) {
        FillBulletList(h, block);
        std::memcpy(&value, block + 4, 2);
        FillSeCombo(h, kFireSe, value);
      }
      return;
    }
    if (e.message != host::DLG_MSG_COMMAND) return;
    // Closing is checked before the form sees the command. Both buttons keep the changes, because
    // the controls write to the block as they are used; a caller that wants to offer a way back
    // must save a copy first.
    if (e.notify == host::DLG_CLICKED &&
        (e.control == host::DLG_ID_OK || e.control == host::DLG_ID_CANCEL)) {
      host::DialogEnd(h, e.control);
      return;
    }
    // If the form takes the command, nothing below runs. A control that needs extra work on a
    // click or a new selection must therefore stay out of the form tables.
    if (Edit_FormCommand(spec->form, h, e, block)) return;
    if (e.notify == host::DLG_SELCHANGE) {
      if (spec->id == DLG_EFFECT && e.control == kEffectCombo) {
        // The reverse of the shift used when the dialog opened: row 4 stores 3. Only the number is
        // written; unlike a change of sound or bullet, this branch loads and frees nothing.
        const int16_t value = static_cast<int16_t>(host::DialogListSelection(h, kEffectCombo) - 1);
        std::memcpy(block, &value, 2);
      } else if (spec->id == DLG_HIT && e.control == kHitSe) {
        // No journal is passed from here, so the sound is swapped without a record of the load and
        // the release. The same goes for the sound of the fire dialog.
        Edit_SeComboChanged(h, kHitSe, block + 18, nullptr);
      } else if (spec->id == DLG_FIRE && e.control == kFireSe) {
        Edit_SeComboChanged(h, kFireSe, block + 4, nullptr);
      } else if (spec->id == DLG_FIRE && e.control == kFireBullets) {
        BulletChosen(h, block);
      }
      return;
    }
    if (e.notify != host::DLG_CLICKED) return;
    if (spec->id == DLG_FIRE && e.control == kFireDetail) {
      // Byte 2 is read at the time of the click, so a kind chosen a moment ago already counts: 0
      // opens the bullet details, any other value the laser details. The block is passed without
      // an offset because the details tables count from the start of the fire block.
      Edit_RunBlockDialog(block[2] == 0 ? DLG_BULLET_FIRE : DLG_LASER_FIRE, block);
      return;
    }
    // Opens the nested dialog on its part of the block. A click on 1042 in the hit dialog passes
    // block + 28 to the effect dialog, while the same id in the target dialog passes block + 12 to
    // the judge dialog. Other ids match nothing and are ignored.
    for (const SubDialog& sub : spec->subs) {
      if (sub.control == e.control) Edit_RunBlockDialog(sub.dialog, block + sub.offset);
    }
  });
}
