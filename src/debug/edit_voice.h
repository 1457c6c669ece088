// The battle voice editor: the voice table of the edited mecha model (12
// kinds x 4 variants of wave names under "Se\Voice"), a picked wave heard
// once, and the table written back to "Dat\BatVoice\%s.dat".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/bat_voice.h"
#include "host/dialog.h"

// The editor's copy of the table of EditMeka, all empty at start.
extern BatVoiceTable EditVoiceNames;

// "Dat\BatVoice\%s.dat" of a model from its file stem; empty without one.
std::string Edit_VoiceTablePath(int32_t type);

// 1 when the table of EditMeka was read. 0 when it is missing or damaged:
// the table is then emptied, so that "OK" never writes another model's
// voices under this one's name.
int32_t Edit_LoadVoiceTable();
// 1 when the 1,536 bytes were written (through a temporary file); 0 when
// there is no model or the write failed (reported).
int32_t Edit_SaveVoiceTable();

// The list row of record n: "%10s(%d) : %s", the kind's label right-aligned
// to 10 bytes, the variant from 1 and the name or "------".
std::string Edit_FormatVoiceRow(int32_t n);
std::vector<std::string> Edit_VoiceRows();

enum VoiceChoice : int32_t {
  VOICE_CHOICE_STORED,     // stored, and the battle finds it in "Se\Voice"
  VOICE_CHOICE_NOT_IN_SE,  // stored, but "Se\Voice" has no such file
  VOICE_CHOICE_TOO_LONG,   // not stored: the name does not fit a record
  VOICE_CHOICE_BAD_ROW,    // not stored: no such record
};
// Stores the file part of a chosen path into record n. A name of more than
// 31 bytes is refused rather than run into the next record.
VoiceChoice Edit_SetVoiceFile(int32_t n, const std::string& path);
// Empties record n; 0 outside the table.
int32_t Edit_ClearVoiceRow(int32_t n);

// Plays a chosen wave once; the previous preview is released first. 1 when
// it loaded, 0 when it could not be (nothing plays).
int32_t Edit_PreviewVoice(const std::string& path);
void Edit_ReleaseVoicePreview();

// The dialog's words for a choice (Shift-JIS), empty when all is well.
std::string Edit_VoiceChoiceText(VoiceChoice choice, bool heard, const std::string& path);

// Window 166 "メカのボイス設定", opened at level 2 by the AI editor.
enum : int32_t { DLG_VOICE = 166 };
host::DialogTemplate Edit_VoiceTemplate();
void Edit_VoiceProc(host::DialogHandle dialog, const host::DialogEvent& event);
void Edit_FillVoiceList(host::DialogHandle dialog);
// Picks a wave for record `row`, plays it once and stores its name; the
// window's status line says when it cannot be heard or the battle would not
// find it.
void Edit_ChooseVoiceFile(host::DialogHandle dialog, int32_t row);
