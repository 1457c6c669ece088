/*
 * Keeps the voice names of the model in EditMeka in EditVoiceNames and lets a dialog change them.
 * Opening the window loads the table. A double-click on a row picks a wave, plays it, stores its
 * file name and writes a status text, and OK sends the table to disk. One index n serves as list
 * row and record number throughout: kind times VOICE_VARIANTS plus variant. Picking and clearing
 * change memory alone, so the file stays as it was until OK.
 */
#include "debug/edit_voice.h"

#include <cstdio>
#include <cstring>

#include "battle/data_file.h"
#include "battle/meka.h"
#include "debug/edit.h"
#include "host/files.h"
#include "platform/shell/path_sjis.h"
#include "platform/shell/util.h"
#include "platform/sound/battle_sound.h"

BatVoiceTable EditVoiceNames = {};

namespace {

// The order is the kind number: Edit_FormatVoiceRow picks a label by n / VOICE_VARIANTS, so moving
// an entry relabels four records without moving their names.
constexpr const char* kKindLabels[VOICE_KINDS] = {
    "\x8dU\x8c\x82",                       // "攻撃"
    "\x89\xf1\x94\xf0",                    // "回避"
    "\x8c}\x8c\x82",                       // "迎撃"
    "\x92\xb4\x8bZ\x8eg\x97p",             // "超技使用"
    "\xc0\xde\xd2\xb0\xbc\xde\x8f\xac",    // "ﾀﾞﾒｰｼﾞ小"
    "\xc0\xde\xd2\xb0\xbc\xde\x91\xe5",    // "ﾀﾞﾒｰｼﾞ大"
    "\x95\x9c\x8b\x41\x8e\x9e",            // "復帰時"
    "\x90\xed\x93\xac\x8aJ\x8en\x8e\x9e",  // "戦闘開始時"
    "\x8f\x9f\x97\x98\x8e\x9e",            // "勝利時"
    "\x82j\x82n\x8e\x9e",                  // "ＫＯ時"
    "\x92\xa7\x94\xad",                    // "挑発"
    "\x82\xbb\x82\xcc\x91\xbc",            // "その他"
};

// The one preview buffer this code owns; null when none is loaded.
SoundBufferHandle* Preview = nullptr;

// The name part of a chosen path: the chooser may give either separator.
std::string FileName(const std::string& path) {
  // Searching for a plain '/' byte works on Shift-JIS text because a trail byte is 0x40 or higher
  // and '/' is 0x2F. A backslash, 0x5C, can be a trail byte, so that split is left to
  // PathFilePart.
  std::string name = PathFilePart(path);
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::string Edit_VoiceTablePath(int32_t type) {
  const char* stem = MEKA_File_Stem(type);
  return stem ? MakePath("Dat\\BatVoice\\%s.dat", stem) : std::string();
}

int32_t Edit_LoadVoiceTable() {
  const std::string path = Edit_VoiceTablePath(EditMeka);
  std::vector<uint8_t> bytes;
  BatVoiceTable table;
  // Decoding goes into a local table, so a failed decode cannot leave EditVoiceNames half filled.
  if (!path.empty() && ReadDataFile(path, &bytes) == DATA_FILE_READ &&
      DecodeBatVoiceTable(bytes.data(), bytes.size(), &table)) {
    EditVoiceNames = table;
    return 1;
  }
  // Bytes without a decoded table mean damaged content, which is traced. With no bytes at all, as
  // for a model without a stem, the table is emptied silently.
  if (!bytes.empty()) TraceDamagedDataFile(path);
  EditVoiceNames = BatVoiceTable{};
  return 0;
}

int32_t Edit_SaveVoiceTable() {
  const std::string path = Edit_VoiceTablePath(EditMeka);
  if (path.empty()) return 0;
  // A game folder without voices yet gets the table's folder and the one
  // the battle loads the voices from.
  for (const char* folder : {"Dat", "Dat\\BatVoice", "Se", "Se\\Voice"}) {
    // Parents stand before their children in the list, since "Dat\BatVoice" cannot be made until
    // "Dat" exists.
    if (!host::IsDirectory(folder)) host::CreateDirectory(folder);
  }
  return SaveDataFile(path, EncodeBatVoiceTable(EditVoiceNames));
}

std::string Edit_FormatVoiceRow(int32_t n) {
  if (n < 0 || n >= BATVOICE_RECORDS) return std::string();
  const std::string name = BatVoice_Record_Name(EditVoiceNames, n);
  char row[96];
  // With 4 variants, n = 6 gives kind 6 / 4 = 1 and variant 6 % 4 + 1 = 3. The width in %10s
  // counts bytes, so that kind's two double-byte characters get six spaces in front. Labels reach
  // 10 bytes at most, which keeps a row of a 31-byte name well inside 96.
  snprintf(row, sizeof row, "%10s(%d) : %s", kKindLabels[n / VOICE_VARIANTS],
           n % VOICE_VARIANTS + 1, name.empty() ? "------" : name.c_str());
  return row;
}

std::vector<std::string> Edit_VoiceRows() {
  std::vector<std::string> rows;
  for (int32_t n = 0; n < BATVOICE_RECORDS; ++n) rows.push_back(Edit_FormatVoiceRow(n));
  return rows;
}

VoiceChoice Edit_SetVoiceFile(int32_t n, const std::string& path) {
  if (n < 0 || n >= BATVOICE_RECORDS) return VOICE_CHOICE_BAD_ROW;
  const std::string name = FileName(path);
  // The length test runs before the record is touched, so a refused name leaves the old one in
  // place. Equality is refused too, which keeps one byte for the terminator.
  if (name.size() >= static_cast<size_t>(BATVOICE_RECORD_SIZE)) return VOICE_CHOICE_TOO_LONG;
  char* record = EditVoiceNames.names[n];
  // Zeroing the whole record removes the tail of a longer earlier name and supplies the terminator
  // that memcpy does not copy.
  memset(record, 0, BATVOICE_RECORD_SIZE);
  memcpy(record, name.data(), name.size());
  // The battle loads the name from "Se\Voice" only, wherever it was picked.
  const bool there =
      IsPlainFileName(name) && host::FileExists(MakePath("Se\\Voice\\%s", name.c_str()));
  return there ? VOICE_CHOICE_STORED : VOICE_CHOICE_NOT_IN_SE;
}

int32_t Edit_ClearVoiceRow(int32_t n) {
  if (n < 0 || n >= BATVOICE_RECORDS) return 0;
  // A zero first byte makes the name an empty C string. The bytes behind it stay until a new name
  // is stored or the table is loaded again.
  EditVoiceNames.names[n][0] = 0;
  return 1;
}

int32_t Edit_PreviewVoice(const std::string& path) {
  Edit_ReleaseVoicePreview();
  // After a failed load Preview is null, so the next release has nothing to free.
  Preview = LoadSoundBuffer(path.c_str());
  if (!Preview) return 0;
  SetSoundBufferPosition(Preview, 0);
  PlaySoundBuffer(Preview, 0);
  return 1;
}

void Edit_ReleaseVoicePreview() {
  if (Preview) ReleaseSoundBuffer(Preview);
  // Resetting to null lets this run repeatedly without releasing one buffer twice.
  Preview = nullptr;
}

std::string Edit_VoiceChoiceText(VoiceChoice choice, bool heard, const std::string& path) {
  const std::string name = FileName(path);
  char text[320];
  // The literals are split because a hex escape swallows all hex digits after it: "\x83C" would be
  // read as the single value 0x83C, not as byte 0x83 and the letter C.
  if (choice == VOICE_CHOICE_TOO_LONG) {
    // "ファイル名が長すぎます（31バイトまで）。"
    return "\x83t\x83@\x83"
           "C\x83\x8b\x96\xbc\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xdc\x82\xb7"
           "\x81i31\x83o\x83"
           "C\x83g\x82\xdc\x82\xc5\x81j\x81"
           "B";
  }
  if (choice == VOICE_CHOICE_BAD_ROW) return std::string();
  // Tested before the folder check, so a wave that neither loads nor lies in "Se\Voice" gets the
  // "not found" text.
  if (!heard) {
    // "%s が、見つかりません。"
    snprintf(text, sizeof text,
             "%s \x82\xaa\x81"
             "A\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
             "B",
             name.c_str());
    return text;
  }
  if (choice == VOICE_CHOICE_NOT_IN_SE) {
    // "%s は Se\Voice にないので、戦闘では鳴りません。"
    snprintf(text, sizeof text,
             "%s \x82\xcd Se\\Voice \x82\xc9\x82\xc8\x82\xa2\x82\xcc\x82\xc5\x81"
             "A\x90\xed\x93\xac\x82\xc5\x82\xcd\x96\xc2\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
             "B",
             name.c_str());
    return text;
  }
  return std::string();
}

// ---------------------------------------------------------------------------
// Window 166

namespace {

enum : int32_t { kVoiceList = 1515, kVoiceClear = 1040 };

void FillVoiceList(host::DialogHandle dialog, int32_t selection) {
  host::DialogListReset(dialog, kVoiceList);
  for (const std::string& row : Edit_VoiceRows()) host::DialogListAdd(dialog, kVoiceList, row);
  host::DialogListSelect(dialog, kVoiceList, selection);
}

}  // namespace

host::DialogTemplate Edit_VoiceTemplate() {
  using namespace host;
  return {DLG_VOICE,
          "\x83\x81\x83J\x82\xcc\x83{\x83"
          "C\x83X\x90\xdd\x92\xe8",  // メカのボイス設定
          16,
          16,
          {{kVoiceList, DLG_LIST, "", 16},
           {kVoiceClear, DLG_BUTTON, "\x8d\xed\x8f\x9c", 0, DLG_NEW_LINE},  // 削除
           {DLG_ID_OK, DLG_BUTTON, "OK"},
           {DLG_ID_CANCEL, DLG_BUTTON, "\xb7\xac\xdd\xbe\xd9"},  // ｷｬﾝｾﾙ
           {EDIT_STATUS_CONTROL, DLG_STATIC, "", 0, DLG_NEW_LINE}}};
}

void Edit_FillVoiceList(host::DialogHandle dialog) {
  FillVoiceList(dialog, -1);
}

void Edit_ChooseVoiceFile(host::DialogHandle dialog, int32_t row) {
  if (row < 0 || row >= BATVOICE_RECORDS) return;
  // The battle loads the names from "Se\Voice": the chooser starts there.
  std::string path;
  // Leaving the chooser without a file ends here, with the previous preview, the record and the
  // status line unchanged.
  if (!Edit_FileDialog(&path, "Se\\Voice", ".wav", 0)) return;
  const bool heard = Edit_PreviewVoice(path) != 0;
  // The name is stored even when the wave did not load; `heard` affects the status text alone.
  const VoiceChoice choice = Edit_SetVoiceFile(row, path);
  host::DialogSetText(dialog, EDIT_STATUS_CONTROL, Edit_VoiceChoiceText(choice, heard, path));
  FillVoiceList(dialog, row);
}

void Edit_VoiceProc(host::DialogHandle dialog, const host::DialogEvent& event) {
  using namespace host;
  if (event.message == DLG_MSG_INIT) {
    DialogMove(dialog, 16, 16);
    Edit_LoadVoiceTable();
    Edit_FillVoiceList(dialog);
    return;
  }
  if (event.message != DLG_MSG_COMMAND) return;
  // The row can be negative when nothing is selected; both users of it below check the range
  // themselves.
  const int32_t row = DialogListSelection(dialog, kVoiceList);
  if (event.control == kVoiceList && event.notify == DLG_DBLCLK) {
    Edit_ChooseVoiceFile(dialog, row);
  } else if (event.control == kVoiceClear && event.notify == DLG_CLICKED) {
    if (Edit_ClearVoiceRow(row)) FillVoiceList(dialog, row);
  } else if (event.control == DLG_ID_OK && event.notify == DLG_CLICKED) {
    // A table that could not be written keeps the window open with the
    // edits, and says so.
    const int32_t saved = Edit_SaveVoiceTable();
    Edit_ReportSave(dialog, saved, Edit_VoiceTablePath(EditMeka));
    if (saved) DialogDestroy(dialog);
  }
}
