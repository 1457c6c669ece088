/*
 * Holds which AI data and which of its rows are being edited, and applies list operations to it.
 * Row lookups and edits go through Edit_CpuData first, which drops the editing state once the data
 * is no longer the loaded one. A button press then gets its list's functions and row numbers from
 * Ops, changes the rows, moves the edit reference with Follow and finishes in RowsChanged; that
 * order matters, since each step relies on the numbers the previous one left. The text functions
 * only read the rows passed to them and build Shift-JIS lines whose index equals the row number.
 */
#include "debug/edit_cpu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/cpu_ai.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "debug/edit.h"
#include "stage/se.h"

CpuData* EditCpu = nullptr;
int32_t EditCpuMove = -1;
int32_t EditCpuCombo = -1;
int32_t EditCpuAttack = -1;
int32_t EditCpuCounter = -1;
// These are plain row numbers that inserts, deletes and Edit_SetCpuData leave alone, so a copy
// takes whichever row has the number at that moment. The attack number is shared by all combos:
// remembered in one combo, it can be copied from in another.
int32_t RememberedCpuMove = 0;
int32_t RememberedCpuCombo = 0;
int32_t RememberedCpuAttack = 0;
int32_t RememberedCpuCounter = 0;

// "(´-｀).o○（新規作成）"
const char kCpuNewRowLine[] = "(\x81L-\x81M).o\x81\x9b\x81i\x90V\x8bK\x8d\xec\x90\xac\x81j";
// "まずコンボを登録すれ。"
const char kCpuNoComboLine[] =
    "\x82\xdc\x82\xb8\x83R\x83\x93\x83{\x82\xf0\x93o\x98^\x82\xb7\x82\xea\x81"
    "B";

namespace {

// Short names of a move row's bytes 0-3 in its list text.
constexpr const char* kGait[4] = {"\x92\xe2", "\x95\xe0", "\x82\x63", "\x82r"};  // 停 歩 Ｄ Ｓ
// Widths count bytes, two per Shift-JIS character, so these four-byte names exactly fill their %4s
// column.
constexpr const char* kAim[4] = {"\x93K\x93\x96", "\x96\xda\x95W", "\x96\xa1\x95\xfb",
                                 "\x96\xa2\x92\xe8"};  // 適当 目標 味方 未定
constexpr const char* kPosition[4] = {"\x81|", "\x89\xf1", "\x96\xa2\x92\xe8",
                                      "\x96\xa2\x92\xe8"};  // － 回 未定 未定
constexpr const char* kWalk[4] = {"\x81|\x81|", "\x95\xc7\x94\xf0", "\x96\xa2\x92\xe8",
                                  "\x96\xa2\x92\xe8"};  // －－ 壁避 未定 未定
constexpr const char* kSpeed[4] = {"\x81|\x81|", "\x8a\xb5\x90\xab", "\x96\xa2\x92\xe8",
                                   "\x96\xa2\x92\xe8"};  // －－ 慣性 未定 未定
constexpr const char* kRise[4] = {"\x81|", "\x82i", "\x95\x82",
                                  "\x96\xa2\x92\xe8"};  // － Ｊ 浮 未定

// A byte from the file may hold any value: only 0-3 have a name.
const char* Short(const char* const (&names)[4], uint8_t value) {
  // The empty name still takes its column's width in the %2s and %4s fields, so the columns after
  // it stay aligned.
  return value < 4 ? names[value] : "";
}

// Row n as a pointer, or null for a null list or a number outside it: with 3 rows, 0 to 2 are
// found, -1 and 3 are not. The pointer holds only until the next insert or delete, so fetch it
// again after each change.
template <typename T>
T* Row(std::vector<T>* rows, int32_t n) {
  return rows && n >= 0 && n < static_cast<int32_t>(rows->size()) ? &(*rows)[static_cast<size_t>(n)]
                                                                  : nullptr;
}

// The size argument is evaluated before the null test here, so a caller must check its pointer
// before it writes list->size().
int32_t Count(const void* list, size_t size) {
  return list ? static_cast<int32_t>(size) : 0;
}

// A reference after a row was inserted at or deleted from `at`: it stays on
// its row; the reference of a deleted row moves to the row now in its place,
// or to the last one, or to none.
void Follow(int32_t* ref, int32_t at, bool inserted, int32_t count_after) {
  if (*ref < 0) return;
  if (inserted) {
    // An insert at the referenced row pushes that row down too: reference 3 becomes 4 for an
    // insert at 3, and stays 3 for one at 4.
    if (at <= *ref) ++*ref;
  } else if (at < *ref) {
    // Only a delete above the reference shifts it: reference 3 becomes 2 after deleting row 1,
    // while deleting row 3 itself leaves 3, now the following row.
    --*ref;
  }
  // Deleting the last of 5 rows with the reference on it gives 4, cut to 3; deleting the only row
  // gives -1, which is "none".
  if (*ref >= count_after) *ref = count_after - 1;
}

// What differs between the four lists, so the button code is written once. insert and del return
// zero when nothing was changed; ref and remembered point at the globals themselves, so writing
// through them changes the editor's state.
struct ListOps {
  int32_t (*insert)(int32_t at);
  int32_t (*del)(int32_t at);
  int32_t (*copy)(int32_t from, int32_t to);
  int32_t* ref;
  int32_t* remembered;
};

ListOps Ops(CpuList list) {
  switch (list) {
    case CPU_LIST_MOVES:
      return {[](int32_t at) { return CPU_Move_Insert(EditCpu, at); },
              [](int32_t at) { return CPU_Move_Del(EditCpu, at); },
              [](int32_t f, int32_t t) { return CPU_Move_Copy(EditCpu, f, t); }, &EditCpuMove,
              &RememberedCpuMove};
    case CPU_LIST_COMBOS:
      return {[](int32_t at) { return CPU_Combo_Insert(EditCpu, at); },
              [](int32_t at) { return CPU_Combo_Del(EditCpu, at); },
              [](int32_t f, int32_t t) { return CPU_Combo_Copy(EditCpu, f, t); }, &EditCpuCombo,
              &RememberedCpuCombo};
    case CPU_LIST_ATTACKS:
      // The combo is looked up when the function is called, not when the table is built, so it
      // follows EditCpuCombo and its current address.
      return {[](int32_t at) { return CPU_Attack_Insert(Edit_CpuComboRow(), at); },
              [](int32_t at) { return CPU_Attack_Del(Edit_CpuComboRow(), at); },
              [](int32_t f, int32_t t) { return CPU_Attack_Copy(Edit_CpuComboRow(), f, t); },
              &EditCpuAttack, &RememberedCpuAttack};
    case CPU_LIST_COUNTERS:
      break;
  }
  return {[](int32_t at) { return CPU_Counter_Insert(EditCpu, at); },
          [](int32_t at) { return CPU_Counter_Del(EditCpu, at); },
          [](int32_t f, int32_t t) { return CPU_Counter_Copy(EditCpu, f, t); }, &EditCpuCounter,
          &RememberedCpuCounter};
}

// After a change of the rows: the attack reference stays inside its combo,
// and the AI of every mecha using the data lets go of the rows it held.
void RowsChanged() {
  const CpuCombo* combo = Edit_CpuComboRow();
  if (!combo) {
    EditCpuAttack = -1;
  } else if (EditCpuAttack >= static_cast<int32_t>(combo->attacks.size())) {
    // A combo without attacks gives 0 - 1 = -1, the same "none" as having no combo.
    EditCpuAttack = static_cast<int32_t>(combo->attacks.size()) - 1;
  }
  CPU_Rows_Changed(EditCpu);
}

}  // namespace

// Compares the stored address with what CPU_Data now gives for EditMeka. A mismatch clears EditCpu
// and all four row numbers, so even a plain lookup can change the editing state.
CpuData* Edit_CpuData() {
  // The data goes with the last reference to it (the mecha list's F9, a
  // battle's end): the editor then edits nothing rather than freed rows.
  if (EditCpu && CPU_Data(EditMeka) != EditCpu) Edit_SetCpuData(EditMeka, nullptr);
  return EditCpu;
}

CpuMove* Edit_CpuMoveRow() {
  // The condition runs before EditCpu is dereferenced, so the member address is formed only for
  // data that passed the check.
  return Row(Edit_CpuData() ? &EditCpu->moves : nullptr, EditCpuMove);
}
CpuCombo* Edit_CpuComboRow() {
  return Row(Edit_CpuData() ? &EditCpu->combos : nullptr, EditCpuCombo);
}
CpuAttack* Edit_CpuAttackRow() {
  CpuCombo* combo = Edit_CpuComboRow();
  // Goes through the combo, so an attack number alone names nothing when no combo is being edited.
  return Row(combo ? &combo->attacks : nullptr, EditCpuAttack);
}
CpuCounter* Edit_CpuCounterRow() {
  return Row(Edit_CpuData() ? &EditCpu->counters : nullptr, EditCpuCounter);
}

void Edit_SetCpuData(int32_t mecha, CpuData* data) {
  EditMeka = mecha;
  EditCpu = data;
  // Row numbers mean nothing in another model's data, so all four restart at none.
  EditCpuMove = EditCpuCombo = EditCpuAttack = EditCpuCounter = -1;
}

std::string Edit_FormatCpuMoveRow(const CpuData* data, int32_t row) {
  if (!data || row < 0 || row >= static_cast<int32_t>(data->moves.size())) return std::string();
  const CpuMove& m = data->moves[static_cast<size_t>(row)];
  // The column bar is the byte pair 0x81 0x62, the second being the letter b. The literals below
  // are split after \x81 because b is also a hex digit and would otherwise be read as part of the
  // escape.
  char text[128];
  // "[%02d] %03d%%｜%03df｜%2s｜%4s｜%2s｜%4s｜%4s｜%2s"
  snprintf(text, sizeof text,
           "[%02d] %03d%%\x81"
           "b%03df\x81"
           "b%2s\x81"
           "b%4s\x81"
           "b%2s\x81"
           "b%4s\x81"
           "b%4s\x81"
           "b%2s",
           row, m.trigger.chance, m.move_time, Short(kGait, m.gait), Short(kAim, m.aim),
           Short(kPosition, m.position), Short(kWalk, m.walk), Short(kSpeed, m.speed_kind),
           Short(kRise, m.rise));
  return text;
}

std::string Edit_FormatCpuComboRow(const CpuData* data, int32_t row) {
  if (!data || row < 0 || row >= static_cast<int32_t>(data->combos.size())) return std::string();
  char text[64];
  snprintf(text, sizeof text, "[%02d]  %02d wpn", row,
           static_cast<int32_t>(data->combos[static_cast<size_t>(row)].attacks.size()));
  return text;
}

std::string Edit_TechniqueName(int32_t mecha, int32_t n) {
  const std::vector<WazaRecord>* table = WAZA_Table(mecha);
  if (!table || n < 0 || n >= static_cast<int32_t>(table->size())) return std::string();
  const char* name = (*table)[static_cast<size_t>(n)].name;
  // The length is bounded because a name that fills its whole field has no terminating zero.
  return std::string(name, strnlen(name, WAZA_NAME_SIZE));
}

std::string Edit_FormatCpuAttackRow(const CpuCombo* combo, int32_t row, int32_t mecha) {
  if (!combo || row < 0 || row >= static_cast<int32_t>(combo->attacks.size())) {
    return std::string();
  }
  const CpuAttack& a = combo->attacks[static_cast<size_t>(row)];
  char text[160];
  // A negative technique means none is set, and the chances are left out as well. A number the
  // model lacks still shows both chances, with an empty name.
  if (a.technique < 0) {
    snprintf(text, sizeof text, "[%02d]  -------------------", row);
  } else {
    // "[%02d] (確率%04d %%) (割込%04d %%) %s"
    snprintf(text, sizeof text, "[%02d] (\x8am\x97\xa6%04d %%) (\x8a\x84\x8d\x9e%04d %%) %s", row,
             a.trigger.chance, a.interrupt_chance, Edit_TechniqueName(mecha, a.technique).c_str());
  }
  return text;
}

std::string Edit_FormatCpuCounterRow(const CpuData* data, int32_t row) {
  if (!data || row < 0 || row >= static_cast<int32_t>(data->counters.size())) return std::string();
  char text[32];
  snprintf(text, sizeof text, "[%02d]  %8s", row, "TEST");
  return text;
}

std::vector<std::string> Edit_CpuMoveRows(const CpuData* data, bool new_row) {
  std::vector<std::string> rows;
  for (int32_t n = 0; data && n < static_cast<int32_t>(data->moves.size()); ++n) {
    rows.push_back(Edit_FormatCpuMoveRow(data, n));
  }
  // This line's index equals the row count, which is how the button code tells it from a real row.
  if (new_row) rows.push_back(kCpuNewRowLine);
  return rows;
}

std::vector<std::string> Edit_CpuComboRows(const CpuData* data) {
  std::vector<std::string> rows;
  for (int32_t n = 0; data && n < static_cast<int32_t>(data->combos.size()); ++n) {
    rows.push_back(Edit_FormatCpuComboRow(data, n));
  }
  rows.push_back(kCpuNewRowLine);
  return rows;
}

std::vector<std::string> Edit_CpuAttackRows(const CpuCombo* combo, int32_t mecha) {
  // This line is a message, not a row: the count for the attack list is then 0, so selecting it is
  // refused.
  if (!combo) return {kCpuNoComboLine};
  std::vector<std::string> rows;
  for (int32_t n = 0; n < static_cast<int32_t>(combo->attacks.size()); ++n) {
    rows.push_back(Edit_FormatCpuAttackRow(combo, n, mecha));
  }
  rows.push_back(kCpuNewRowLine);
  return rows;
}

std::vector<std::string> Edit_CpuCounterRows(const CpuData* data) {
  std::vector<std::string> rows;
  for (int32_t n = 0; data && n < static_cast<int32_t>(data->counters.size()); ++n) {
    rows.push_back(Edit_FormatCpuCounterRow(data, n));
  }
  rows.push_back(kCpuNewRowLine);
  return rows;
}

int32_t Edit_CpuListCount(CpuList list) {
  if (!Edit_CpuData()) return 0;
  switch (list) {
    case CPU_LIST_MOVES:
      return Count(EditCpu, EditCpu->moves.size());
    case CPU_LIST_COMBOS:
      return Count(EditCpu, EditCpu->combos.size());
    case CPU_LIST_ATTACKS: {
      const CpuCombo* combo = Edit_CpuComboRow();
      return combo ? Count(combo, combo->attacks.size()) : 0;
    }
    case CPU_LIST_COUNTERS:
      return Count(EditCpu, EditCpu->counters.size());
  }
  return 0;
}

int32_t Edit_CpuListButton(CpuList list, CpuListButton button, int32_t selected) {
  // Without a combo the attack list has no rows and its buttons do nothing.
  if (!Edit_CpuData() || (list == CPU_LIST_ATTACKS && !Edit_CpuComboRow())) return selected;
  const ListOps ops = Ops(list);
  // Taken before the change, hence the count + 1 and count - 1 handed to Follow.
  const int32_t count = Edit_CpuListCount(list);
  // False for no selection and for the new-row line, where selected equals count.
  const bool row = selected >= 0 && selected < count;
  switch (button) {
    case CPU_BUTTON_INSERT:
      if (!row || !ops.insert(selected)) return selected;
      Follow(ops.ref, selected, true, count + 1);
      RowsChanged();
      // The new row takes the selected place, so adding one keeps the selection on the row that
      // was there: with 2 selected, the old row 2 is now 3.
      return selected + 1;
    case CPU_BUTTON_DELETE:
      if (!row || !ops.del(selected)) return selected;
      Follow(ops.ref, selected, false, count - 1);
      if (list == CPU_LIST_COMBOS && EditCpuCombo < 0) EditCpuAttack = -1;
      // Must come after Follow: if the edited combo was deleted, EditCpuCombo now names another
      // one, which may have fewer attacks than EditCpuAttack needs.
      RowsChanged();
      // The same number now selects the next row, or the new-row line if the last row went:
      // deleting row 3 of 4 leaves 3, the new count.
      return selected;
    case CPU_BUTTON_REMEMBER:
      // The new-row line may be remembered too, but a copy does nothing until the list has grown
      // past that number.
      if (selected < 0 || selected > count) return selected;
      *ops.remembered = selected;
      return std::min(selected + 1, count);
    case CPU_BUTTON_COPY:
      if (!row || *ops.remembered < 0 || *ops.remembered >= count) return selected;
      ops.copy(*ops.remembered, selected);
      // Copying shifts no row numbers, so Follow is not needed, but a copied combo can change how
      // many attacks the edited one has.
      RowsChanged();
      // Moving on lets repeated presses fill downwards: from row 2 of 4 they write rows 2 and 3,
      // then stop on the new-row line at 4.
      return std::min(selected + 1, count);
  }
  return selected;
}

int32_t Edit_CpuListAppend(CpuList list) {
  if (!Edit_CpuData() || (list == CPU_LIST_ATTACKS && !Edit_CpuComboRow())) return -1;
  const ListOps ops = Ops(list);
  const int32_t count = Edit_CpuListCount(list);
  if (!ops.insert(count)) return -1;
  *ops.ref = count;
  // The old attack number belonged to the previously edited combo.
  if (list == CPU_LIST_COMBOS) EditCpuAttack = -1;
  RowsChanged();
  return count;
}

int32_t Edit_CpuListSelect(CpuList list, int32_t row) {
  if (!Edit_CpuData() || row < 0 || row >= Edit_CpuListCount(list)) return 0;
  *Ops(list).ref = row;
  // Runs after the reference is set, because the attack count is that of the combo just selected.
  // Editing starts on its first attack, or on none if it is empty.
  if (list == CPU_LIST_COMBOS) EditCpuAttack = Edit_CpuListCount(CPU_LIST_ATTACKS) > 0 ? 0 : -1;
  return 1;
}

int32_t Edit_CpuSoundSlot(int32_t control) {
  // The position in this array is the slot number, so the order must match param.sounds: 1054
  // gives slot 2, and 1055, which is not listed, gives -1.
  constexpr int32_t kControls[CPU_SOUNDS] = {1947, 1053, 1054, 1056, 1057, 1058};
  for (int32_t n = 0; n < CPU_SOUNDS; ++n) {
    if (kControls[n] == control) return n;
  }
  return -1;
}

int32_t Edit_CpuSoundSelect(int32_t control, int32_t row) {
  const int32_t slot = Edit_CpuSoundSlot(control);
  if (!Edit_CpuData() || slot < 0 || row < 0 || row > SE_COUNT + 1) return 0;
  int16_t& sound = EditCpu->param.sounds[slot];
  const int32_t before = sound;
  const int32_t after = row - 1;
  // Choosing the same sound again must neither load nor release it, or the reference count would
  // no longer match the header.
  if (after == before) return 0;
  sound = static_cast<int16_t>(after);
  // The new sound is loaded before it is played and before the old one is released. Going from
  // sound 4 to row 8 stores 7, loads and plays 7, then releases 4.
  if (after >= 0) {
    SE_Load(after);
    SE_Play(after, 0);
  }
  // Never a release for "none": that was never loaded.
  if (before >= 0) SE_Release(before);
  return 1;
}

std::string Edit_CpuCounterActionText(const CpuCounter* counter, int32_t mecha) {
  if (!counter) return std::string();
  // The action decides what target counts: a move row of the edited data for 1, a technique of
  // mecha for 2. Any other non-zero action gives empty text.
  switch (counter->action) {
    case 0:
      return "-------";
    case 1:
      return Edit_FormatCpuMoveRow(Edit_CpuData(), counter->target);
    case 2:
      return Edit_TechniqueName(mecha, counter->target);
    default:
      return std::string();
  }
}
