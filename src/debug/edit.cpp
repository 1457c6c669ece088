/*
 * Runs the frame that the debug editors share: modeless windows stacked by level, dialog text
 * turned into clamped record bytes, and the mecha list from which an edit starts. A level names a
 * slot, and the slot holds the window handle, so a window is found by level and forgotten by
 * handle. Choosing a mecha takes references to its data, which stay held until the list opens
 * again. Form code moves values between controls and raw record bytes by offset. Before records
 * move in memory, callers must first stop the battle objects that point into them.
 */
#include "debug/edit.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "battle/cpu.h"
#include "battle/meka.h"
#include "battle/tama.h"
#include "battle/waza_step.h"
#include "debug/edit_form.h"
#include "host/files.h"
#include "host/text.h"
#include "stage/se.h"
#include "stage/task.h"

// Stores copy the low bytes of a number into record fields in place.
static_assert(std::endian::native == std::endian::little);

host::DialogHandle EditorWindowTable[EDIT_WINDOW_COUNT] = {};
// Each level needs its own -1 here, because an element left out would start as 0, which is a real
// slot number.
int8_t EditorLevelSlots[EDIT_LEVEL_COUNT] = {-1, -1, -1, -1, -1};
int32_t EditMeka = -1;
int32_t EditMode = EDIT_MODE_NONE;
WazaRecord* EditRecords = nullptr;
int32_t EditSpriteSet = -1;
char ActionNames[EDIT_ACTION_COUNT][EDIT_ACTION_NAME_SIZE];
int32_t ListChooserMode = 0;
int32_t ListChooserSelection = 0;

namespace {

// The references the last mecha edit took, so that reopening the list
// releases exactly those: a missing or empty technique file gives its
// reference back at once.
int32_t g_held_meka = -1;
bool g_held_waza = false;
bool g_held_cpu = false;

const char kActionPlaceholder[] = "---------------";

// Ids only have to differ within one dialog, so this list and the chooser's list can both be 1128.
enum : int32_t { kMekaList = 1128, kMekaWaza = 1040, kMekaCpu = 1041 };
enum : int32_t { kChooserList = 1128 };

// Calling it twice is harmless: the first call sets the mecha to -1, so the second finds nothing
// to give back.
void ReleaseHeld() {
  if (g_held_meka >= 0) {
    if (g_held_waza) WAZA_Release(g_held_meka);
    if (g_held_cpu) CPU_Release(g_held_meka);
  }
  g_held_meka = -1;
  g_held_waza = g_held_cpu = false;
}

void CloseAllLevels() {
  for (int32_t level = 0; level < EDIT_LEVEL_COUNT; ++level) Edit_CloseLevel(level);
}

// Takes the references of an edit of mecha `meka`.
void HoldMeka(int32_t meka) {
  // The old mecha's references go back before the new ones overwrite the record of what is held;
  // otherwise nothing would remember to release them.
  ReleaseHeld();
  g_held_meka = meka;
  // Only a result of 1 counts as a held reference. For any other result ReleaseHeld must not call
  // WAZA_Release, or it would give back a reference that this edit does not own.
  g_held_waza = WAZA_Acquire(meka) == 1;
  CPU_Load(meka);  // keeps its reference whether or not the file was read
  g_held_cpu = true;
}

}  // namespace

// Forgets handles and references without destroying a window or releasing data. It therefore suits
// a start or a full reset, not the closing of a running editor.
void Edit_Init() {
  for (host::DialogHandle& window : EditorWindowTable) window = 0;
  for (int8_t& slot : EditorLevelSlots) slot = -1;
  EditMeka = -1;
  EditMode = EDIT_MODE_NONE;
  EditRecords = nullptr;
  g_held_meka = -1;
  g_held_waza = g_held_cpu = false;
}

// The slot found is not reserved: it still reads as free until the new window's init message
// stores its handle there.
int32_t Edit_FindFreeWindow() {
  for (int32_t i = 0; i < EDIT_WINDOW_COUNT; ++i) {
    if (EditorWindowTable[i] == 0) return i;
  }
  return -1;
}

// Also gives 0 for a level whose slot is chosen but whose window has not yet had its init message.
host::DialogHandle Edit_LevelWindow(int32_t level) {
  if (level < 0 || level >= EDIT_LEVEL_COUNT || EditorLevelSlots[level] < 0) return 0;
  return EditorWindowTable[EditorLevelSlots[level]];
}

void Edit_CloseLevel(int32_t level) {
  host::DialogHandle window = Edit_LevelWindow(level);
  if (window) host::DialogDestroy(window);
  // The level is emptied even when it held no window, so a slot number left without a handle does
  // not stay behind.
  if (level >= 0 && level < EDIT_LEVEL_COUNT) EditorLevelSlots[level] = -1;
}

void Edit_ForgetWindow(host::DialogHandle dialog) {
  for (int32_t slot = 0; slot < EDIT_WINDOW_COUNT; ++slot) {
    if (EditorWindowTable[slot] != dialog) continue;
    EditorWindowTable[slot] = 0;
    // A level still naming the freed slot would take over whichever window is put in that slot
    // next.
    for (int8_t& level : EditorLevelSlots) {
      if (level == slot) level = -1;
    }
  }
}

// The level gets its slot number before the dialog is created, and the wrapper around `proc` fills
// in the handle. An editor can thus find its own and its neighbours' windows by level from its
// init message on.
host::DialogHandle Edit_OpenAtLevel(int32_t level, const host::DialogTemplate& dialog,
                                    host::DialogProc proc) {
  if (level < 0 || level >= EDIT_LEVEL_COUNT) return 0;
  // Closing comes before the search, so the slot of the window being replaced can be used again
  // once its destroy message has freed it.
  Edit_CloseLevel(level);
  const int32_t slot = Edit_FindFreeWindow();
  if (slot < 0) return 0;
  EditorLevelSlots[level] = static_cast<int8_t>(slot);
  // The window is in its slot before its own procedure first runs, and
  // every modeless editor leaves it the same way: the close command
  // destroys it, the destroy message frees its slot and level.
  auto wrapped = [slot, proc](host::DialogHandle h, const host::DialogEvent& e) {
    if (e.message == host::DLG_MSG_INIT) EditorWindowTable[slot] = h;
    // The editor's own procedure runs between the two bookkeeping steps: after the handle is
    // stored on init, and before it is forgotten on destroy. It also sees the close command before
    // the window goes.
    proc(h, e);
    if (e.message == host::DLG_MSG_DESTROY) Edit_ForgetWindow(h);
    if (e.message == host::DLG_MSG_COMMAND && e.control == host::DLG_ID_CANCEL) {
      host::DialogDestroy(h);
    }
  };
  host::DialogHandle handle = host::DialogCreate(dialog, wrapped);
  // If creation fails, the level is given back, but only while it still names this slot, so that a
  // window opened there in the meantime is not lost.
  if (!handle && EditorLevelSlots[level] == slot) EditorLevelSlots[level] = -1;
  return handle;
}

// On failure `value` is left untouched. For example, " -5" gives -5 when signed but fails when
// unsigned, and "12a" fails in both cases.
bool Edit_ParseDlgInt(const std::string& text, bool is_signed, int32_t* value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (is_signed && i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  // Empty text, blanks alone and a lone minus sign all end here as not a number.
  if (i >= text.size()) return false;
  int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
    // Testing after each digit keeps the 64-bit sum from overflowing however long the text is.
    if (n > 0xFFFFFFFFLL) return false;
  }
  if (negative) n = -n;
  // The 64-bit sum lets "-2147483648" through while "2147483648" fails as a signed number.
  if (is_signed && (n < INT32_MIN || n > INT32_MAX)) return false;
  // An unsigned number above the signed range stays above every bound.
  *value = n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
  return true;
}

// Text outside 32 bits counts as no number, so it yields the minimum and not the maximum. With
// bounds -128 and 127, "200" stores 127, while "99999999999" stores -128. The text in the control
// is not corrected, and `minimum` must not exceed `maximum`.
int32_t Edit_GetClampedInt(host::DialogHandle dialog, int32_t control, bool is_signed,
                           int32_t minimum, int32_t maximum, void* dest, int32_t size) {
  int32_t value = 0;
  if (!Edit_ParseDlgInt(host::DialogGetText(dialog, control), is_signed, &value)) {
    value = minimum;
  }
  value = std::clamp(value, minimum, maximum);
  // A null `dest` or another size skips the store and still returns the number. Copying the low
  // bytes keeps the sign in a small field: -1 in one byte becomes 255.
  if (dest && (size == 1 || size == 2 || size == 4)) std::memcpy(dest, &value, size);
  return value;
}

// All names are reset first, so a short or unreadable file leaves none from the previous list.
// Lines starting with "/" take no number, while blank lines do and keep the placeholder. The lines
// "/x", "walk 1", "" and "jump" give 0 "walk", 1 the placeholder and 2 "jump".
int32_t Edit_ReadActList(const std::string& stem) {
  for (char* name : ActionNames)
    std::snprintf(name, EDIT_ACTION_NAME_SIZE, "%s", kActionPlaceholder);
  std::vector<uint8_t> bytes;
  if (!host::ReadWholeFile("Dat\\ActList\\" + stem + ".txt", &bytes)) return 0;
  // Whole lines, the last one too when it has no line break; Windows line
  // ends. A long line is one name, so later numbers never shift.
  int32_t number = 0;
  size_t start = 0;
  while (start < bytes.size() && number < EDIT_ACTION_COUNT) {
    size_t end = start;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    std::string line(bytes.begin() + start, bytes.begin() + end);
    // Steps over the line break. After a last line without one, this passes the end of the data
    // and stops the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '/') continue;
    size_t word = line.find_first_not_of(" \t");
    if (word != std::string::npos) {
      size_t word_end = line.find_first_of(" \t", word);
      std::string name =
          line.substr(word, word_end == std::string::npos ? std::string::npos : word_end - word);
      std::snprintf(ActionNames[number], EDIT_ACTION_NAME_SIZE, "%s", name.c_str());
    }
    // Counted for blank lines too, since a name's number is its position among the lines that are
    // not comments.
    ++number;
  }
  return 1;
}

int32_t Edit_FileDialog(std::string* path, const std::string& folder, const std::string& extension,
                        int32_t mode) {
  return host::DialogChooseFile(folder, extension, mode == 1, path) ? 1 : 0;
}

// Types without a row get the "not usable" label. Some literals are split before a digit because a
// hex escape in C++ takes every hex digit that follows, so "\xcb1" would not be two characters.
std::string Edit_EffectLabel(int32_t type) {
  static const struct {
    int32_t type;
    const char* label;
  } kLabels[] = {
      // "煙（地上）" "メカ落下煙" "ｼｮｯﾄｶﾞﾝ煙" "土ころ"
      {2, "\x89\x8c\x81\x69\x92\x6e\x8f\xe3\x81\x6a"},
      {3, "\x83\x81\x83\x4a\x97\x8e\x89\xba\x89\x8c"},
      {5, "\xbc\xae\xaf\xc4\xb6\xde\xdd\x89\x8c"},
      {6, "\x93\x79\x82\xb1\x82\xeb"},
      // "水しぶき" "ﾋｯﾄﾏｰｸ(小)" "ﾋｯﾄﾏｰｸ(中)" "ﾋｯﾄﾏｰｸ(大)"
      {9, "\x90\x85\x82\xb5\x82\xd4\x82\xab"},
      {10, "\xcb\xaf\xc4\xcf\xb0\xb8(\x8f\xac)"},
      {11, "\xcb\xaf\xc4\xcf\xb0\xb8(\x92\x86)"},
      {12, "\xcb\xaf\xc4\xcf\xb0\xb8(\x91\xe5)"},
      // "ﾋｯﾄﾏｰｸ(特大)" "機銃発射1" "機銃発射2" "機銃発射3"
      {13, "\xcb\xaf\xc4\xcf\xb0\xb8(\x93\xc1\x91\xe5)"},
      {14,
       "\x8b\x40\x8f\x65\x94\xad\x8e\xcb"
       "1"},
      {15,
       "\x8b\x40\x8f\x65\x94\xad\x8e\xcb"
       "2"},
      {16,
       "\x8b\x40\x8f\x65\x94\xad\x8e\xcb"
       "3"},
      // "ﾋｯﾄﾏｰｸ(機銃ﾋｯﾄ)" "ﾋｯﾄﾏｰｸ(ﾚｰｻﾞｰ1)" "ﾋｯﾄﾏｰｸ(ﾚｰｻﾞｰ2)" "ﾋｯﾄﾏｰｸ(実弾)"
      {17, "\xcb\xaf\xc4\xcf\xb0\xb8(\x8b\x40\x8f\x65\xcb\xaf\xc4)"},
      {18,
       "\xcb\xaf\xc4\xcf\xb0\xb8(\xda\xb0\xbb\xde\xb0"
       "1)"},
      {19,
       "\xcb\xaf\xc4\xcf\xb0\xb8(\xda\xb0\xbb\xde\xb0"
       "2)"},
      {20, "\xcb\xaf\xc4\xcf\xb0\xb8(\x8e\xc0\x92\x65)"},
      // "電撃(青)" "電撃(緑)" "メカ大破爆発" "相殺1"
      {21, "\x93\x64\x8c\x82(\x90\xc2)"},
      {22, "\x93\x64\x8c\x82(\x97\xce)"},
      {24, "\x83\x81\x83\x4a\x91\xe5\x94\x6a\x94\x9a\x94\xad"},
      {25,
       "\x91\x8a\x8e\x45"
       "1"},
      // "相殺2" "衝撃波" "火花1" "火花2"
      {26,
       "\x91\x8a\x8e\x45"
       "2"},
      {27, "\x8f\xd5\x8c\x82\x94\x67"},
      {28,
       "\x89\xce\x89\xd4"
       "1"},
      {29,
       "\x89\xce\x89\xd4"
       "2"},
      // "超技効果線" "煙（空中）" "煙（空中:大）"
      {30, "\x92\xb4\x8b\x5a\x8c\xf8\x89\xca\x90\xfc"},
      {34, "\x89\x8c\x81\x69\x8b\xf3\x92\x86\x81\x6a"},
      {35, "\x89\x8c\x81\x69\x8b\xf3\x92\x86:\x91\xe5\x81\x6a"},
  };
  for (const auto& l : kLabels) {
    if (l.type == type) return l.label;
  }
  // "【使用不可】"
  return "\x81\x79\x8e\x67\x97\x70\x95\x73\x89\xc2\x81\x7a";
}

// The "none" row comes first, so type n is at row n + 1: type 0 at row 1 and type 42 at row 43.
// Unusable types keep their rows to hold this mapping.
void Edit_FillEffectCombo(host::DialogHandle dialog, int32_t control) {
  // "無し"
  host::DialogListAdd(dialog, control, "\x96\xb3\x82\xb5");
  for (int32_t type = 0; type <= 42; ++type) {
    host::DialogListAdd(dialog, control, Edit_EffectLabel(type));
  }
  host::DialogListSelect(dialog, control, 0);
}

void Edit_FillSeCombo(host::DialogHandle dialog, int32_t control) {
  // "無し"
  host::DialogListAdd(dialog, control, "\x96\xb3\x82\xb5");
  for (int32_t n = 0; n <= SE_COUNT; ++n) {
    const SoundEffectEntry* entry = SE_Entry(n);
    // A number without an entry adds a blank row, so that sound n stays at row n + 1.
    host::DialogListAdd(dialog, control, entry ? entry->name : "");
  }
  host::DialogListSelect(dialog, control, 0);
}

void Edit_FillVoiceKindCombo(host::DialogHandle dialog, int32_t control) {
  // "無し" "攻撃" "回避" "迎撃" "超技使用"
  static const char* const kKinds[] = {
      "\x96\xb3\x82\xb5", "\x8d\x55\x8c\x82", "\x89\xf1\x94\xf0", "\x8c\x7d\x8c\x82",
      "\x92\xb4\x8b\x5a\x8e\x67\x97\x70",
      // "ﾀﾞﾒｰｼﾞ小" "ﾀﾞﾒｰｼﾞ大" "復帰時" "戦闘開始時" "勝利時"
      "\xc0\xde\xd2\xb0\xbc\xde\x8f\xac", "\xc0\xde\xd2\xb0\xbc\xde\x91\xe5",
      "\x95\x9c\x8b\x41\x8e\x9e", "\x90\xed\x93\xac\x8a\x4a\x8e\x6e\x8e\x9e",
      "\x8f\x9f\x97\x98\x8e\x9e",
      // "ＫＯ時" "挑発" "その他"
      "\x82\x6a\x82\x6e\x8e\x9e", "\x92\xa7\x94\xad", "\x82\xbb\x82\xcc\x91\xbc"};
  for (const char* kind : kKinds) host::DialogListAdd(dialog, control, kind);
  host::DialogListSelect(dialog, control, 0);
}

// With the random choice at row 0, the row number of each other choice equals the number in its
// text, 1 to 4.
void Edit_FillVoiceVariantCombo(host::DialogHandle dialog, int32_t control) {
  // "ﾗﾝﾀﾞﾑ"
  host::DialogListAdd(dialog, control, "\xd7\xdd\xc0\xde\xd1");
  char row[32];
  for (int32_t n = 1; n <= 4; ++n) {
    // "音声%d"
    std::snprintf(row, sizeof row, "\x89\xb9\x90\xba%d", n);
    host::DialogListAdd(dialog, control, row);
  }
  host::DialogListSelect(dialog, control, 0);
}

// Rows are added in table order with none skipped, so the selected row is itself the mecha number.
void Edit_FillMekaList(host::DialogHandle dialog, int32_t selection) {
  host::DialogListReset(dialog, kMekaList);
  for (int32_t n = 0; n < MEKA_TYPE_COUNT; ++n) {
    const char* name = MekaTypeTable[n].name;
    host::DialogListAdd(dialog, kMekaList, Edit_NumberedRow("%3d : ", n, name, MEKA_NAME_SIZE));
  }
  host::DialogListSelect(dialog, kMekaList, selection);
}

void Edit_MekaListProc(host::DialogHandle dialog, const host::DialogEvent& event) {
  if (event.message == host::DLG_MSG_INIT) {
    host::DialogMove(dialog, 0, 505);
    // A mecha number still set means that the user comes back from an editor. Its references are
    // released and its row is selected again before the number is cleared.
    if (EditMeka >= 0) {
      ReleaseHeld();
      Edit_FillMekaList(dialog, EditMeka);
      EditMeka = -1;
    } else {
      Edit_FillMekaList(dialog, 0);
    }
    return;
  }
  if (event.message != host::DLG_MSG_COMMAND || event.notify != host::DLG_CLICKED) return;
  if (event.control != kMekaWaza && event.control != kMekaCpu) return;
  const int32_t selection = host::DialogListSelection(dialog, kMekaList);
  EditMeka = selection < 0 ? 0 : selection;
  HoldMeka(EditMeka);
  // The choice is read before the windows close, because closing destroys this dialog too, and
  // neither it nor its event should be needed afterwards.
  const bool waza = event.control == kMekaWaza;
  CloseAllLevels();  // the list itself included
  if (waza) {
    Edit_OpenWazaEditor();
  } else {
    Edit_OpenCpuEditor();
  }
}

// EditMeka is left as it is, because the list's init message needs it to release the held data and
// to select the same row again.
void Edit_OpenMekaList() {
  EditMode = EDIT_MODE_NONE;
  EditRecords = nullptr;
  CloseAllLevels();
  host::DialogTemplate dialog{DLG_MEKA_LIST,
                              // "メカ一覧"
                              "\x83\x81\x83\x4a\x88\xea\x97\x97",
                              0,
                              505,
                              {{kMekaList, host::DLG_LIST, "", 20},
                               // "技"
                               {kMekaWaza, host::DLG_BUTTON, "\x8b\x5a", 0, host::DLG_NEW_LINE},
                               // "行動"
                               {kMekaCpu, host::DLG_BUTTON, "\x8d\x73\x93\xae"}}};
  Edit_OpenAtLevel(0, dialog, Edit_MekaListProc);
}

// In any mode but 0 the rows are the techniques of EditMeka, and a missing table leaves the list
// empty. A double click stores its row and then closes as OK.
void Edit_ListChooserProc(host::DialogHandle dialog, const host::DialogEvent& event) {
  if (event.message == host::DLG_MSG_INIT) {
    if (ListChooserMode == 0) {
      for (int32_t n = 0; n < Edit_CpuMoveRowCount(); ++n) {
        host::DialogListAdd(dialog, kChooserList, Edit_FormatCpuMoveRow(n));
      }
    } else if (const std::vector<WazaRecord>* table = WAZA_Table(EditMeka)) {
      for (size_t n = 0; n < table->size(); ++n) {
        host::DialogListAdd(
            dialog, kChooserList,
            Edit_NumberedRow("%3d : ", static_cast<int32_t>(n), (*table)[n].name, WAZA_NAME_SIZE));
      }
    }
    host::DialogListSelect(dialog, kChooserList, ListChooserSelection);
    return;
  }
  if (event.message != host::DLG_MSG_COMMAND) return;
  if (event.control == kChooserList) {
    if (event.notify == host::DLG_SELCHANGE || event.notify == host::DLG_DBLCLK) {
      ListChooserSelection = host::DialogListSelection(dialog, kChooserList);
    }
    if (event.notify == host::DLG_DBLCLK) host::DialogEnd(dialog, host::DLG_ID_OK);
  } else if (event.control == host::DLG_ID_OK || event.control == host::DLG_ID_CANCEL) {
    // Both keep the last selection.
    host::DialogEnd(dialog, event.control);
  }
}

void Edit_ReportSave(host::DialogHandle dialog, int32_t saved, const std::string& path) {
  host::DialogSetText(dialog, EDIT_STATUS_CONTROL,
                      // "セーブできませんでした："
                      saved ? std::string()
                            : "\x83\x5a\x81\x5b\x83\x75\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82"
                              "\xc5\x82\xb5\x82\xbd\x81\x46" +
                                  path);
}

// The caller sets the mode and the starting row first. Cancelling does not restore the old row, so
// the result must be checked before ListChooserSelection is used.
int32_t Edit_RunListChooser() {
  host::DialogTemplate dialog{DLG_LIST_CHOOSER,
                              // "ﾀﾞｲｱﾛｸﾞ"
                              "\xc0\xde\xb2\xb1\xdb\xb8\xde",
                              -1,
                              -1,
                              {{kChooserList, host::DLG_LIST, "", 16},
                               {host::DLG_ID_OK, host::DLG_BUTTON, "OK", 0, host::DLG_NEW_LINE},
                               // "ｷｬﾝｾﾙ"
                               {host::DLG_ID_CANCEL, host::DLG_BUTTON, "\xb7\xac\xdd\xbe\xd9"}}};
  return host::DialogRunModal(dialog, Edit_ListChooserProc);
}

std::vector<WazaRecord>* Edit_Table() {
  if (EditMode == EDIT_MODE_WAZA) return WAZA_Table(EditMeka);
  if (EditMode == EDIT_MODE_TAMA) return &TamaTable;
  return nullptr;
}

// Works in two passes: the first walks the live tasks and collects those running a record of the
// table, and the second ends them. Stopping tasks during the walk could change the list being
// followed.
void Edit_Quiesce() {
  const std::vector<WazaRecord>* table = Edit_Table();
  if (!table || table->empty()) return;
  const WazaRecord* first = table->data();
  const WazaRecord* last = first + table->size();
  auto in_table = [&](const void* p) {
    for (const WazaRecord& record : *table) {
      for (const WazaStep& step : record.steps) {
        if (p == &step.mecha_knockback || p == &step.bullet_knockback) return true;
      }
    }
    return false;
  };
  std::vector<TaskRecord*> users;
  for (int32_t t = TASK_Live_Head(), n = 0; t >= 0 && n < TASK_MAX; ++n) {
    TaskRecord* task = TASK_Get(t);
    if (!task) break;
    WazaState* w = task->technique;
    // Checked for every task, not only those running an edited technique, since the knockback
    // block of a step can be referenced from another object's state.
    if (w && w->knockback && in_table(w->knockback)) w->knockback = nullptr;
    if (w && w->technique >= first && w->technique < last) users.push_back(task);
    t = task->live_next;
  }
  for (TaskRecord* task : users) {
    // Ending one task may already have ended another in the list, so each is tested again.
    if (!task->live || !task->technique) continue;
    if (task->technique->object_kind == 0) {
      WAZA_Stop(task);
    } else {
      // A bullet is nothing but its technique: it goes with it.
      TASK_Delete(task);
    }
  }
}

// Takes no reference itself. It only records that the technique reference of the held mecha must
// be given back by the next ReleaseHeld.
void Edit_HoldAdoptedTechniques() {
  if (g_held_meka == EditMeka) g_held_waza = true;
}

// Values are copied out bytewise because an offset need not be aligned. The byte 255 reads as 255
// for a field from 0 to 255, but as -1 for a field from -128 to 127. Any width other than 1 or 2
// is read as four bytes.
int32_t Edit_FieldValue(const EditField& field, const uint8_t* block) {
  const uint8_t* p = block + field.offset;
  switch (field.width) {
    case 1:
      // A field without negative values that is read unsigned, or whose
      // range reaches past the signed byte, shows its byte unsigned: 255
      // must read back as 255, not as -1 clamped to 0.
      if (field.minimum >= 0 && (!field.read_signed || field.maximum > INT8_MAX)) return p[0];
      return static_cast<int8_t>(p[0]);
    case 2: {
      uint16_t u;
      std::memcpy(&u, p, 2);
      if (field.minimum >= 0 && (!field.read_signed || field.maximum > INT16_MAX)) return u;
      return static_cast<int16_t>(u);
    }
    default: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

void Edit_FormFill(const EditForm& form, host::DialogHandle dialog, const uint8_t* block) {
  for (const EditField& field : form.fields) {
    host::DialogSetInt(dialog, field.control, Edit_FieldValue(field, block));
  }
  for (const EditRadios& radios : form.radios) {
    // A byte outside the group's range leaves all its buttons unchecked, and the block keeps that
    // value until one is clicked.
    const int32_t value = block[radios.offset];
    for (int32_t i = 0; i < radios.count; ++i) {
      host::DialogSetCheck(dialog, radios.first + i, value == radios.base + i);
    }
  }
  for (const EditChecks& checks : form.checks) {
    // Starts at 0 because a width below four bytes fills only the low part.
    uint32_t bits = 0;
    std::memcpy(&bits, block + checks.offset, checks.width);
    for (int32_t i = 0; i < checks.count; ++i) {
      host::DialogSetCheck(dialog, checks.first + i, ((bits >> i) & 1) != 0);
    }
  }
}

// Returns true when the control belongs to the form and the block has been written. Number fields
// react to changed text, radios and checks to clicks, so an event of the other kind is not taken.
bool Edit_FormCommand(const EditForm& form, host::DialogHandle dialog,
                      const host::DialogEvent& event, uint8_t* block) {
  if (event.message != host::DLG_MSG_COMMAND) return false;
  const int32_t id = event.control;
  if (event.notify == host::DLG_CHANGED) {
    for (const EditField& f : form.fields) {
      if (f.control != id) continue;
      Edit_GetClampedInt(dialog, id, f.read_signed, f.minimum, f.maximum, block + f.offset,
                         f.width);
      return true;
    }
    return false;
  }
  if (event.notify != host::DLG_CLICKED) return false;
  for (const EditRadios& radios : form.radios) {
    if (id < radios.first || id >= radios.first + radios.count) continue;
    block[radios.offset] = static_cast<uint8_t>(radios.base + id - radios.first);
    return true;
  }
  for (const EditChecks& checks : form.checks) {
    if (id < checks.first || id >= checks.first + checks.count) continue;
    uint32_t bits = 0;
    std::memcpy(&bits, block + checks.offset, checks.width);
    const uint32_t bit = 1u << (id - checks.first);
    // Only the clicked bit changes, and the others go back as read. The third box of a group
    // stands for bit 2, so checking it adds 4.
    bits = host::DialogGetCheck(dialog, id) ? bits | bit : bits & ~bit;
    std::memcpy(block + checks.offset, &bits, checks.width);
    return true;
  }
  return false;
}

// Copies whole characters, so a two-byte one that does not fit is dropped and not cut in half.
// With size 4, "ab" plus a two-byte character stores just "ab". `size` must be at least 1 for the
// terminator.
void Edit_StoreName(const std::string& text, char* dest, int32_t size) {
  size_t n = 0;
  const size_t limit = static_cast<size_t>(size - 1);
  while (n < text.size() && n < limit && text[n] != 0) {
    const bool lead = host::IsSjisLeadByte(static_cast<unsigned char>(text[n]));
    const size_t step = lead && n + 1 < text.size() ? 2 : 1;
    if (n + step > limit) break;
    n += step;
  }
  std::memcpy(dest, text.data(), n);
  dest[n] = 0;
}

// The name may fill its field without a terminator, so its length is capped at `size`. The format
// must take exactly one int: "%3d : " with 7 and "ABC" gives "  7 : ABC".
std::string Edit_NumberedRow(const char* number_format, int32_t number, const char* name,
                             size_t size) {
  char head[32];
  std::snprintf(head, sizeof head, number_format, number);
  return head + std::string(name, strnlen(name, size));
}

// A selection within `span` rows below the top leaves the list where it is. With top 0, span 10
// and back 5, selection 15 makes row 10 the top, and selection 8 scrolls nothing.
void Edit_ScrollTo(host::DialogHandle dialog, int32_t control, int32_t selection, int32_t span,
                   int32_t back) {
  const int32_t top = host::DialogListTop(dialog, control);
  if (selection < top || selection > top + span) {
    host::DialogListSetTop(dialog, control, selection - back < 0 ? 0 : selection - back);
  }
}
