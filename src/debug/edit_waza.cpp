// The record windows of the technique editor "技：本体(WAZA_BRAIN)" and the
// bullet editor "弾：本体(TAMA_BRAIN)".
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/meka.h"
#include "battle/tama.h"
#include "debug/edit.h"
#include "debug/edit_form.h"
#include "host/text.h"
#include "stage/effect.h"

// The selected list row, from 0 up to and including the table size. The top value is the "new
// record" row, which has no record behind it, so remember and copy refuse it.
int32_t EditWazaIndex = 0;
int32_t EditTamaIndex = 0;
// A row number, not a copy of the record; -1 means nothing is remembered. It outlives the window,
// so opening the bullet editor checks it against the current table size.
int32_t RememberedTama = -1;
bool WazaClipboardFull = false;

namespace {

// A copy of the record itself, so later inserts and deletes in the table do not change what gets
// pasted. It counts as filled once WazaClipboardFull is set.
WazaRecord WazaClipboard;

// The index in the edited table of the record EditRecords shows.
int32_t g_record_index = -1;
// Whether the bullet editor was opened on a loaded table: a save of an
// empty table would replace the bullet file with nothing.
bool g_tama_loaded = false;

// The numbers overlap between the two windows: 1041 inserts a technique but deletes a bullet, and
// 1042 deletes a technique but saves the bullets. Each set has meaning only inside its own window
// procedure.
enum : int32_t {
  kWazaList = 1862,
  kWazaRemember = 1860,
  kWazaCopy = 1861,
  kWazaInsert = 1041,
  kWazaDelete = 1042,
  kWazaSave = 1512,
  kWazaName = 1492,
  kTamaList = 1128,
  kTamaRemember = 1665,
  kTamaCopy = 1666,
  kTamaInsert = 1040,
  kTamaDelete = 1041,
  kTamaSave = 1042,
  kTamaName = 1159,
};

// "--- (ﾟ∀ﾟ).o○（新規作成） ---"
const char kNewRecordRow[] =
    "--- (\xdf\x81\xcd\xdf).o\x81\x9b\x81\x69\x90\x56\x8b\x4b\x8d\xec\x90\xac\x81\x6a ---";

// A missing table counts as empty, so callers need no null test before comparing rows.
int32_t TableCount() {
  const std::vector<WazaRecord>* table = Edit_Table();
  return table ? static_cast<int32_t>(table->size()) : 0;
}

// The one place that moves g_record_index. An index of -1, or one past the table, makes
// Edit_Resolve set EditRecords to null, which is how an empty table is shown.
void Show(int32_t index) {
  g_record_index = index;
  Edit_Resolve();
}

// The header fields of both windows: control, offset, width, read signed,
// bounds.
const EditField kWazaFields[] = {
    {1496, 42, 2, false, 0, 1000},    {1497, 44, 2, false, 0, 9999},
    {1498, 48, 2, false, 0, 9999},    {1499, 46, 2, false, 0, 65535},
    {1508, 52, 4, true, -9999, 9999}, {1509, 56, 4, true, -9999, 9999},
};
// First control and count match the template: 6210 to 6212 and 1493 to 1495. The controls of a set
// must keep consecutive IDs.
const EditRadios kWazaRadios[] = {{6210, 3, 40, 0}, {1493, 3, 41, 0}};
// Eight boxes per set, 1934 to 1941 and 1921 to 1928, though the template enables just the first
// three of each.
const EditChecks kWazaChecks[] = {{1934, 8, 60, 1}, {1921, 8, 61, 1}};

// These share offsets 44 and 46 with controls 1497 and 1499 of the technique window, as both
// windows edit a WazaRecord. Heat cost and experience are left out because Edit_RefreshTama only
// displays them.
const EditField kTamaFields[] = {
    {1754, 44, 2, false, 0, 9999},
    {1756, 46, 2, false, 0, 65535},
};
// The group radios (1740, 1741, 1044) only show the bullet's group.
const EditRadios kTamaRadios[] = {{1742, 3, 41, 0}};

const EditForm kWazaForm{kWazaFields, kWazaRadios, kWazaChecks};
const EditForm kTamaForm{kTamaFields, kTamaRadios, {}};

void StoreName(host::DialogHandle dialog, int32_t control, WazaRecord* record) {
  if (!record) return;
  Edit_StoreName(host::DialogGetText(dialog, control), record->name, WAZA_NAME_SIZE);
}

// Rebuilds the whole list. The "new record" row goes in after the last record, so its row number
// equals the table size: with 5 records it is row 5. The window procedures rely on that to
// recognise it.
void FillList(host::DialogHandle dialog, int32_t control, int32_t selection) {
  host::DialogListReset(dialog, control);
  if (const std::vector<WazaRecord>* table = Edit_Table()) {
    for (size_t n = 0; n < table->size(); ++n) {
      host::DialogListAdd(
          dialog, control,
          Edit_NumberedRow("%3d : ", static_cast<int32_t>(n), (*table)[n].name, WAZA_NAME_SIZE));
    }
  }
  host::DialogListAdd(dialog, control, kNewRecordRow);
  host::DialogListSelect(dialog, control, selection);
  Edit_ScrollTo(dialog, control, selection, 26, 13);
}

// Passes the current EditRecords, possibly null, to the level 2 and 3 windows; a level without an
// open window is skipped. Call it after Edit_Resolve, or they would get an outdated pointer.
void RefreshAlgWindows() {
  if (host::DialogHandle list = Edit_LevelWindow(2)) Edit_RefreshAlgList(list, EditRecords);
  if (host::DialogHandle step = Edit_LevelWindow(3)) Edit_RefreshStepForm(step, EditRecords);
}

// Handles the technique window. List events and buttons return as soon as they are done; what
// remains goes to the name field or to the generic form, which writes straight into the record.
void WazaProc(host::DialogHandle dialog, const host::DialogEvent& event) {
  if (event.message == host::DLG_MSG_INIT) {
    host::DialogMove(dialog, 0, 505);
    host::DialogEnable(dialog, kWazaCopy, WazaClipboardFull);
    EditWazaIndex = 0;
    Edit_RefreshWaza(dialog);
    return;
  }
  if (event.message != host::DLG_MSG_COMMAND) return;
  // Resolved anew for each command because the pointer leads into a vector, and an insert, append
  // or delete can move its elements. After such a change `record` and `count` are out of date and
  // the handlers below must not use them.
  WazaRecord* record = Edit_Resolve();
  const int32_t count = TableCount();
  const int32_t id = event.control;
  if (id == kWazaList &&
      (event.notify == host::DLG_SELCHANGE || event.notify == host::DLG_DBLCLK)) {
    int32_t row = host::DialogListSelection(dialog, kWazaList);
    // A double-click on the row behind the last record appends one. With 3 records that is row 3;
    // once the append has made the count 4, the same row passes the range test below and the new
    // record is shown.
    if (event.notify == host::DLG_DBLCLK && row == count) {
      // A model without a table has nothing to append to, so it must take an empty one first.
      if (!Edit_Table()) Edit_AdoptEmptyTechniques();
      Edit_Quiesce();
      Edit_ReportSave(dialog, WAZA_Append(EditMeka), WAZA_File_Path(EditMeka));
    }
    if (row >= 0 && row < TableCount()) {
      EditWazaIndex = row;
      Show(row);
    }
    // The first record of an empty table arrives here, and the list and step windows were not
    // opened for an empty table.
    if (TableCount() == 1) Edit_OpenAlgWindows();
    Edit_RefreshWaza(dialog);
    return;
  }
  if (event.notify == host::DLG_CLICKED) {
    switch (id) {
      case kWazaInsert:
        Edit_Quiesce();
        if (!Edit_Table()) Edit_AdoptEmptyTechniques();
        WAZA_Insert(EditMeka, EditWazaIndex);
        // The selection can stand on the "new record" row or the table can still be empty, so the
        // index is capped; with no records it becomes -1 and shows nothing.
        Show(std::min(EditWazaIndex, TableCount() - 1));
        Edit_RefreshWaza(dialog);
        return;
      case kWazaDelete:
        Edit_Quiesce();
        WAZA_Delete(EditMeka, EditWazaIndex);
        // Deleting the last row moves the selection up: with 3 records and row 2, the count drops
        // to 2 and min(2, 1) gives row 1. For an emptied table min gives -1 and max brings it back
        // to 0, while Show gets -1.
        EditWazaIndex = std::max(0, std::min(EditWazaIndex, TableCount() - 1));
        Show(TableCount() > 0 ? EditWazaIndex : -1);
        Edit_RefreshWaza(dialog);
        return;
      case kWazaRemember:
        if (!record || EditWazaIndex >= count) return;
        // Copies the record in view, then moves the selection on so that a following copy goes to
        // the next row. Remember on row 2 of 5 selects row 3; copy then pastes at 3 and selects 4.
        // The record in view stays the same during this, as Show is not called.
        WazaClipboard = *record;
        WazaClipboardFull = true;
        host::DialogEnable(dialog, kWazaCopy, true);
        EditWazaIndex = std::min(EditWazaIndex + 1, count);
        Edit_RefreshWaza(dialog);
        return;
      case kWazaCopy:
        if (!WazaClipboardFull || EditWazaIndex >= count) return;
        Edit_Quiesce();
        WAZA_Paste(EditMeka, &WazaClipboard, EditWazaIndex);
        // Pasting on the last row leaves the selection on the "new record" row, where the test
        // above stops a further copy.
        EditWazaIndex = std::min(EditWazaIndex + 1, count);
        Edit_Resolve();
        Edit_RefreshWaza(dialog);
        return;
      case kWazaSave:
        Edit_ReportSave(dialog, WAZA_Save(EditMeka), WAZA_File_Path(EditMeka));
        return;
      default:
        break;
    }
  }
  // The name and form fields below write through this pointer, so without a record their events
  // are dropped.
  if (!record) return;
  if (id == kWazaName && event.notify == host::DLG_CHANGED) {
    StoreName(dialog, id, record);
    return;
  }
  // The form works on raw bytes at the offsets in kWazaForm, so a change to the layout of
  // WazaRecord has to be carried over to those tables.
  Edit_FormCommand(kWazaForm, dialog, event, reinterpret_cast<uint8_t*>(record));
}

// Follows the same course as WazaProc, with two differences: append and save are refused unless
// the bullets were loaded, and remember keeps a row number where WazaProc keeps a record.
void TamaProc(host::DialogHandle dialog, const host::DialogEvent& event) {
  if (event.message == host::DLG_MSG_INIT) {
    host::DialogMove(dialog, 0, 505);
    // The template creates the copy button disabled; a row remembered in an earlier session of the
    // window enables it again.
    host::DialogEnable(dialog, kTamaCopy, RememberedTama >= 0);
    Edit_RefreshTama(dialog);
    return;
  }
  if (event.message != host::DLG_MSG_COMMAND) return;
  WazaRecord* record = Edit_Resolve();
  const int32_t count = TableCount();
  const int32_t id = event.control;
  if (id == kTamaList &&
      (event.notify == host::DLG_SELCHANGE || event.notify == host::DLG_DBLCLK)) {
    int32_t row = host::DialogListSelection(dialog, kTamaList);
    if (event.notify == host::DLG_DBLCLK && row == count) {
      // Stops before TAMA_Append, whose result is reported against the bullet file just as a save
      // is.
      if (!g_tama_loaded) {
        host::DialogSetText(dialog, EDIT_STATUS_CONTROL,
                            // "弾データが読み込まれていないのでセーブしません"
                            "\x92\x65\x83\x66\x81\x5b\x83\x5e\x82\xaa\x93\xc7\x82\xdd\x8d\x9e\x82"
                            "\xdc\x82\xea\x82\xc4\x82\xa2\x82\xc8\x82\xa2\x82\xcc\x82\xc5\x83\x5a"
                            "\x81\x5b\x83\x75\x82\xb5\x82\xdc\x82\xb9\x82\xf1");
        return;
      }
      Edit_Quiesce();
      Edit_ReportSave(dialog, TAMA_Append(), TAMA_FILE);
    }
    if (row >= 0 && row < TableCount()) {
      EditTamaIndex = row;
      Show(row);
    }
    if (TableCount() == 1) Edit_OpenAlgWindows();
    Edit_RefreshTama(dialog);
    return;
  }
  if (event.notify == host::DLG_CLICKED) {
    switch (id) {
      case kTamaInsert:
        Edit_Quiesce();
        TAMA_Insert(EditTamaIndex);
        Show(std::min(EditTamaIndex, TableCount() - 1));
        Edit_RefreshTama(dialog);
        return;
      case kTamaDelete:
        Edit_Quiesce();
        TAMA_Remove(EditTamaIndex);
        EditTamaIndex = std::max(0, std::min(EditTamaIndex, TableCount() - 1));
        Show(TableCount() > 0 ? EditTamaIndex : -1);
        Edit_RefreshTama(dialog);
        return;
      case kTamaRemember:
        if (!record || EditTamaIndex >= count) return;
        RememberedTama = EditTamaIndex;
        EditTamaIndex = std::min(EditTamaIndex + 1, count);
        host::DialogEnable(dialog, kTamaCopy, true);
        Edit_RefreshTama(dialog);
        return;
      case kTamaCopy:
        // The remembered row is checked again at this point because deletes may have shortened the
        // table since. Copying a row onto itself is refused as well.
        if (EditTamaIndex >= count || RememberedTama < 0 || RememberedTama >= count ||
            RememberedTama == EditTamaIndex) {
          return;
        }
        Edit_Quiesce();
        TAMA_Copy(RememberedTama, EditTamaIndex);
        EditTamaIndex = std::min(EditTamaIndex + 1, count);
        Edit_Resolve();
        Edit_RefreshTama(dialog);
        return;
      case kTamaSave:
        if (!g_tama_loaded) {
          host::DialogSetText(dialog, EDIT_STATUS_CONTROL,
                              // "弾データが読み込まれていないのでセーブしません"
                              "\x92\x65\x83\x66\x81\x5b\x83\x5e\x82\xaa\x93\xc7\x82\xdd\x8d\x9e\x82"
                              "\xdc\x82\xea\x82\xc4\x82\xa2\x82\xc8\x82\xa2\x82\xcc\x82\xc5\x83\x5a"
                              "\x81\x5b\x83\x75\x82\xb5\x82\xdc\x82\xb9\x82\xf1");
          return;
        }
        Edit_ReportSave(dialog, TAMA_Save(), TAMA_FILE);
        return;
      default:
        break;
    }
  }
  if (!record) return;
  if (id == kTamaName && event.notify == host::DLG_CHANGED) {
    StoreName(dialog, id, record);
    return;
  }
  Edit_FormCommand(kTamaForm, dialog, event, reinterpret_cast<uint8_t*>(record));
}

// The record list and the controls over it that the technique and bullet
// windows share: the list, remember, copy, insert, delete, save and the
// record's name.
struct RecordListIds {
  int32_t list, remember, copy, insert, remove, save, name;
};

// Adds the controls in the order they appear in the window. Copy starts disabled, and the init
// branch of each window procedure decides whether there is something to paste.
void AddRecordList(std::vector<host::DialogControl>& c, const RecordListIds& ids,
                   const char* save_label) {
  using namespace host;
  c.push_back({ids.list, DLG_LIST, "", 14});
  // "記憶"
  c.push_back({ids.remember, DLG_BUTTON, "\x8b\x4c\x89\xaf", 0, DLG_NEW_LINE});
  // "ｺﾋﾟｰ"
  c.push_back({ids.copy, DLG_BUTTON, "\xba\xcb\xdf\xb0", 0, DLG_DISABLED});
  // "挿入"
  c.push_back({ids.insert, DLG_BUTTON, "\x91\x7d\x93\xfc"});
  // "削除"
  c.push_back({ids.remove, DLG_BUTTON, "\x8d\xed\x8f\x9c"});
  c.push_back({ids.save, DLG_BUTTON, save_label});
  // "名前"
  c.push_back({ids.name, DLG_EDIT, "\x96\xbc\x91\x4f", 0, DLG_NEW_LINE});
}

host::DialogTemplate WazaTemplate() {
  using namespace host;
  // "技：本体(WAZA_BRAIN)"
  DialogTemplate t{DLG_WAZA_BRAIN, "\x8b\x5a\x81\x46\x96\x7b\x91\xcc(WAZA_BRAIN)", 0, 505, {}};
  auto& c = t.controls;
  // "セーブ"
  AddRecordList(
      c, {kWazaList, kWazaRemember, kWazaCopy, kWazaInsert, kWazaDelete, kWazaSave, kWazaName},
      "\x83\x5a\x81\x5b\x83\x75");
  // "技ｸﾞﾙｰﾌﾟ"
  c.push_back({0, DLG_GROUP, "\x8b\x5a\xb8\xde\xd9\xb0\xcc\xdf"});
  // "通常技"
  c.push_back({6210, DLG_RADIO, "\x92\xca\x8f\xed\x8b\x5a", 6210});
  // "超技"
  c.push_back({6211, DLG_RADIO, "\x92\xb4\x8b\x5a", 6210});
  // "回避技"
  c.push_back({6212, DLG_RADIO, "\x89\xf1\x94\xf0\x8b\x5a", 6210});
  // "技ﾀｲﾌﾟ"
  c.push_back({0, DLG_GROUP, "\x8b\x5a\xc0\xb2\xcc\xdf"});
  // "打撃"
  c.push_back({1493, DLG_RADIO, "\x91\xc5\x8c\x82", 1493});
  // "射撃"
  c.push_back({1494, DLG_RADIO, "\x8e\xcb\x8c\x82", 1493});
  // "特殊"
  c.push_back({1495, DLG_RADIO, "\x93\xc1\x8e\xea", 1493});
  // "消費OH"
  c.push_back({1496, DLG_EDIT, "\x8f\xc1\x94\xefOH", 0, DLG_NEW_LINE});
  // "最大HIT数"
  c.push_back({1497, DLG_EDIT, "\x8d\xc5\x91\xe5HIT\x90\x94"});
  // "ＥＸＰ"
  c.push_back({1498, DLG_EDIT, "\x82\x64\x82\x77\x82\x6f", 0, DLG_NEW_LINE});
  // "総合行動カウンタ"
  c.push_back({1499, DLG_EDIT, "\x91\x8d\x8d\x87\x8d\x73\x93\xae\x83\x4a\x83\x45\x83\x93\x83\x5e"});
  // "距離"
  c.push_back({1508, DLG_EDIT, "\x8b\x97\x97\xa3", 0, DLG_NEW_LINE});
  // "高さ"
  c.push_back({1509, DLG_EDIT, "\x8d\x82\x82\xb3"});
  // "距離"
  c.push_back({0, DLG_GROUP, "\x8b\x97\x97\xa3"});
  // "近距離" "中距離" "遠距離"
  static const char* const kRange[] = {"\x8b\xdf\x8b\x97\x97\xa3", "\x92\x86\x8b\x97\x97\xa3",
                                       "\x89\x93\x8b\x97\x97\xa3"};
  // Bits 3 to 7 have no meaning assigned and are disabled, but they still get a control so that
  // the IDs cover the eight that kWazaChecks names.
  for (int32_t bit = 0; bit < 8; ++bit) {
    // "未定"
    c.push_back({1934 + bit, DLG_CHECK, bit < 3 ? kRange[bit] : "\x96\xa2\x92\xe8", 0,
                 bit < 3 ? 0u : static_cast<uint32_t>(DLG_DISABLED)});
  }
  // "高さ"
  c.push_back({0, DLG_GROUP, "\x8d\x82\x82\xb3"});
  // "上" "中" "下"
  static const char* const kHeight[] = {"\x8f\xe3", "\x92\x86", "\x89\xba"};
  for (int32_t bit = 0; bit < 8; ++bit) {
    // "未定"
    c.push_back({1921 + bit, DLG_CHECK, bit < 3 ? kHeight[bit] : "\x96\xa2\x92\xe8", 0,
                 bit < 3 ? 0u : static_cast<uint32_t>(DLG_DISABLED)});
  }
  c.push_back({EDIT_STATUS_CONTROL, DLG_STATIC, "", 0, DLG_NEW_LINE});
  return t;
}

// The group radios, 1753 and 1755 are created disabled because this window merely displays them.
// The type radios and the other two number fields can be edited.
host::DialogTemplate TamaTemplate() {
  using namespace host;
  // "弾：本体(TAMA_BRAIN)"
  DialogTemplate t{DLG_TAMA_BRAIN, "\x92\x65\x81\x46\x96\x7b\x91\xcc(TAMA_BRAIN)", 0, 505, {}};
  auto& c = t.controls;
  AddRecordList(
      c, {kTamaList, kTamaRemember, kTamaCopy, kTamaInsert, kTamaDelete, kTamaSave, kTamaName},
      "Save");
  // "技ｸﾞﾙｰﾌﾟ"
  c.push_back({0, DLG_GROUP, "\x8b\x5a\xb8\xde\xd9\xb0\xcc\xdf"});
  // "通常技"
  c.push_back({1740, DLG_RADIO, "\x92\xca\x8f\xed\x8b\x5a", 1740, DLG_DISABLED});
  // "超技"
  c.push_back({1741, DLG_RADIO, "\x92\xb4\x8b\x5a", 1740, DLG_DISABLED});
  // "回避技"
  c.push_back({1044, DLG_RADIO, "\x89\xf1\x94\xf0\x8b\x5a", 1740, DLG_DISABLED});
  // "技ﾀｲﾌﾟ"
  c.push_back({0, DLG_GROUP, "\x8b\x5a\xc0\xb2\xcc\xdf"});
  // "打撃"
  c.push_back({1742, DLG_RADIO, "\x91\xc5\x8c\x82", 1742});
  // "射撃"
  c.push_back({1743, DLG_RADIO, "\x8e\xcb\x8c\x82", 1742});
  // "特殊"
  c.push_back({1744, DLG_RADIO, "\x93\xc1\x8e\xea", 1742});
  // "消費OH"
  c.push_back({1753, DLG_EDIT, "\x8f\xc1\x94\xefOH", 0, DLG_NEW_LINE | DLG_DISABLED});
  // "最大HIT数"
  c.push_back({1754, DLG_EDIT, "\x8d\xc5\x91\xe5HIT\x90\x94"});
  // "ＥＸＰ"
  c.push_back({1755, DLG_EDIT, "\x82\x64\x82\x77\x82\x6f", 0, DLG_NEW_LINE | DLG_DISABLED});
  // "総合行動カウンタ"
  c.push_back({1756, DLG_EDIT, "\x91\x8d\x8d\x87\x8d\x73\x93\xae\x83\x4a\x83\x45\x83\x93\x83\x5e"});
  c.push_back({EDIT_STATUS_CONTROL, DLG_STATIC, "", 0, DLG_NEW_LINE});
  return t;
}

}  // namespace

// Turns g_record_index back into a pointer and publishes it in EditRecords. Call it after anything
// that may resize or replace the table; a missing table or an index out of range gives null.
WazaRecord* Edit_Resolve() {
  std::vector<WazaRecord>* table = Edit_Table();
  EditRecords = table && g_record_index >= 0 && g_record_index < static_cast<int32_t>(table->size())
                    ? &(*table)[static_cast<size_t>(g_record_index)]
                    : nullptr;
  return EditRecords;
}

void Edit_AdoptEmptyTechniques() {
  // A model whose technique file is empty holds no reference to its
  // techniques; the edit takes one so that it can add the first.
  if (!WAZA_Adopt_Empty(EditMeka)) return;
  Edit_HoldAdoptedTechniques();
}

// Resets the step and loop selection, which belonged to the record shown before, then fills
// fields, list and dependent windows. Without a record the fields keep their last contents, while
// the list is still rebuilt.
void Edit_RefreshWaza(host::DialogHandle dialog) {
  EditStepIndex = 0;
  EditLoopIndex = 0;
  if (WazaRecord* record = Edit_Resolve()) {
    // The length is bounded because a name that fills all WAZA_NAME_SIZE bytes has no terminator.
    host::DialogSetText(dialog, kWazaName,
                        std::string(record->name, strnlen(record->name, WAZA_NAME_SIZE)));
    Edit_FormFill(kWazaForm, dialog, reinterpret_cast<uint8_t*>(record));
  }
  FillList(dialog, kWazaList, EditWazaIndex);
  RefreshAlgWindows();
}

void Edit_RefreshTama(host::DialogHandle dialog) {
  EditStepIndex = 0;
  EditLoopIndex = 0;
  if (WazaRecord* record = Edit_Resolve()) {
    host::DialogSetText(dialog, kTamaName,
                        std::string(record->name, strnlen(record->name, WAZA_NAME_SIZE)));
    Edit_FormFill(kTamaForm, dialog, reinterpret_cast<uint8_t*>(record));
    // Shown only: the bullet window does not edit these.
    host::DialogSetInt(dialog, 1753, static_cast<uint16_t>(record->heat_cost));
    host::DialogSetInt(dialog, 1755, static_cast<uint16_t>(record->exp));
    // Radio 1044 lies outside the range 1740 to 1741, so it has to be cleared on its own.
    host::DialogCheckRadio(dialog, 1740, 1741, -1);
    host::DialogSetCheck(dialog, 1044, false);
    static const int32_t kGroupRadios[] = {1740, 1741, 1044};
    // Group 2 checks 1044, for example. A value of 3 or more has no radio, and all three stay off.
    if (record->group < 3) host::DialogSetCheck(dialog, kGroupRadios[record->group], true);
  }
  FillList(dialog, kTamaList, EditTamaIndex);
  RefreshAlgWindows();
}

void Edit_OpenWazaEditor() {
  EditWazaIndex = 0;
  EditStepIndex = 0;
  EditLoopIndex = 0;
  EditMode = EDIT_MODE_WAZA;
  MekaBattleData* data = MEKA_Battle_Data(EditMeka);
  EditSpriteSet = data ? data->sprite_set : -1;
  // Must come before the window opens, since its init branch fills the fields from the record
  // chosen here. With an empty table row 0 resolves to null.
  Show(0);
  const char* stem = MEKA_File_Stem(EditMeka);
  Edit_ReadActList(stem ? stem : "");
  Edit_OpenAtLevel(1, WazaTemplate(), WazaProc);
  if (TableCount() > 0) Edit_OpenAlgWindows();
}

void Edit_OpenTamaEditor() {
  // Whatever editor held levels 1-3 goes, also when no bullet opens the
  // list and step windows in its place.
  for (int32_t level = 1; level <= 3; ++level) Edit_CloseLevel(level);
  EditSpriteSet = EffectSpriteSet;
  EditStepIndex = 0;
  EditLoopIndex = 0;
  EditMode = EDIT_MODE_TAMA;
  g_tama_loaded = !TamaTable.empty();
  // The index is kept from the last use; the table may be shorter now.
  EditTamaIndex = std::clamp(EditTamaIndex, 0, std::max(0, TableCount() - 1));
  if (RememberedTama >= TableCount()) RememberedTama = -1;
  Show(TableCount() > 0 ? EditTamaIndex : -1);
  // "ｴﾌｪｸﾄ"
  Edit_ReadActList("\xb4\xcc\xaa\xb8\xc4");
  Edit_OpenAtLevel(1, TamaTemplate(), TamaProc);
  if (TableCount() > 0) Edit_OpenAlgWindows();
}
