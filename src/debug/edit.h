// The dialog editors: the shell they share (the table of open editor
// windows with its five levels, the clamped number read, the action names,
// the combo fillers, the mecha list and the list chooser), and the state of
// the technique, bullet, algorithm and step editors built over it.
#pragma once

#include <cstdint>
#include <string>

#include "battle/waza.h"
#include "host/dialog.h"

enum : int32_t { EDIT_WINDOW_COUNT = 8, EDIT_LEVEL_COUNT = 5 };
enum : int32_t { EDIT_ACTION_COUNT = 512, EDIT_ACTION_NAME_SIZE = 260 };

// What the editors edit (EditMode).
enum : int32_t { EDIT_MODE_NONE = 0, EDIT_MODE_WAZA = 1, EDIT_MODE_TAMA = 2, EDIT_MODE_CPU = 3 };

// Open modeless editor dialogs; 0 = free slot.
extern host::DialogHandle EditorWindowTable[EDIT_WINDOW_COUNT];
// Per editor level, the slot of EditorWindowTable holding its window; -1 none.
extern int8_t EditorLevelSlots[EDIT_LEVEL_COUNT];
// The mecha number (0-79) whose data the editors edit, -1 none.
extern int32_t EditMeka;
extern int32_t EditMode;
// The technique or bullet shown, null none.
extern WazaRecord* EditRecords;
// The sprite set whose animations the editors name and preview, -1 none.
extern int32_t EditSpriteSet;
extern char ActionNames[EDIT_ACTION_COUNT][EDIT_ACTION_NAME_SIZE];
// The list chooser: what it lists (0 the enemy AI's move rows, 1 the
// techniques of EditMeka) and its selected row, in and out.
extern int32_t ListChooserMode;
extern int32_t ListChooserSelection;

// The record editors' selections.
extern int32_t EditWazaIndex;
extern int32_t EditTamaIndex;
extern int32_t EditStepIndex;
extern int32_t EditLoopIndex;
extern int32_t RememberedTama;  // -1 none
extern int32_t RememberedStep;  // -1 none
extern bool WazaClipboardFull;

// Dialog ids.
enum : int32_t {
  DLG_MEKA_LIST = 137,
  DLG_LIST_CHOOSER = 142,
  DLG_WAZA_BRAIN = 113,
  DLG_TAMA_BRAIN = 118,
  DLG_ALG_LIST = 162,
  DLG_ALG_BRAIN = 165,
  DLG_SPEED = 167,
  DLG_MOVE_DIR = 168,
  DLG_CHIP_DIR = 169,
  DLG_JUMP = 170,
  DLG_CAMERA = 171,
  DLG_ZOOM = 172,
  DLG_EFFECT = 173,
  DLG_BULLET_FIRE = 174,
  DLG_VIBRATION = 175,
  DLG_TARGET = 176,
  DLG_JUDGE = 177,
  DLG_LASER_CHIP_DIR = 178,
  DLG_LASER_FIRE = 179,
  DLG_AFTERIMAGE = 186,
  DLG_HIT = 107,
  DLG_NOKE = 164,
  DLG_FIRE = 119,
  DLG_SPR_BRAIN = 115,
};
// The status line that the record windows show a failed save in.
constexpr int32_t EDIT_STATUS_CONTROL = 1999;
// Shows in a window's status line that the file at `path` could not be
// saved (`saved` 0), or clears the line.
void Edit_ReportSave(host::DialogHandle dialog, int32_t saved, const std::string& path);

void Edit_Init();
// The first free slot of EditorWindowTable, -1 when all are used.
int32_t Edit_FindFreeWindow();
// Opens a modeless editor at `level`: the window there is destroyed first.
// 0 (nothing opened) when no slot is free.
host::DialogHandle Edit_OpenAtLevel(int32_t level, const host::DialogTemplate& dialog,
                                    host::DialogProc proc);
// Destroys the window of a level, when it holds one.
void Edit_CloseLevel(int32_t level);
// What every modeless editor does on its destroy message.
void Edit_ForgetWindow(host::DialogHandle dialog);

// A control's text read as the system's number fields read it: blanks
// first, then a sign (only when `is_signed`) and decimal digits to the end,
// within 32 bits. False for anything else.
bool Edit_ParseDlgInt(const std::string& text, bool is_signed, int32_t* value);
// Stores the control's number into the low `size` bytes (1, 2 or 4, little
// endian) of `dest`: clamped to [minimum, maximum], the minimum for text
// that is not a number. Returns the value stored.
int32_t Edit_GetClampedInt(host::DialogHandle dialog, int32_t control, bool is_signed,
                           int32_t minimum, int32_t maximum, void* dest, int32_t size);

// Reads "Dat\ActList\<stem>.txt" into ActionNames. 1, or 0 (every name the
// placeholder) when the file cannot be read.
int32_t Edit_ReadActList(const std::string& stem);
// A file of the game chosen by the user; `path` is the proposed name in and
// the chosen game path out. 1 chosen, 0 cancelled.
int32_t Edit_FileDialog(std::string* path, const std::string& folder, const std::string& extension,
                        int32_t mode);

// Combo fillers: rows in order, row 0 selected.
void Edit_FillEffectCombo(host::DialogHandle dialog, int32_t control);
void Edit_FillSeCombo(host::DialogHandle dialog, int32_t control);
void Edit_FillVoiceKindCombo(host::DialogHandle dialog, int32_t control);
void Edit_FillVoiceVariantCombo(host::DialogHandle dialog, int32_t control);
// The label of effect type 0-42 in the editors.
std::string Edit_EffectLabel(int32_t type);

// The mecha list "メカ一覧".
void Edit_OpenMekaList();
void Edit_MekaListProc(host::DialogHandle dialog, const host::DialogEvent& event);
void Edit_FillMekaList(host::DialogHandle dialog, int32_t selection);
// The modal list chooser; reads and sets ListChooserSelection.
// Gives how it closed: 1 (OK or a double click) or 2 (ｷｬﾝｾﾙ, the close box).
int32_t Edit_RunListChooser();
void Edit_ListChooserProc(host::DialogHandle dialog, const host::DialogEvent& event);
// The enemy AI editor and its move rows (listed by the chooser in mode 0).
void Edit_OpenCpuEditor();
std::string Edit_FormatCpuMoveRow(int32_t row);
int32_t Edit_CpuMoveRowCount();

// The technique and bullet editors.
void Edit_OpenWazaEditor();
void Edit_OpenTamaEditor();
void Edit_RefreshWaza(host::DialogHandle dialog);
void Edit_RefreshTama(host::DialogHandle dialog);
// The table the editors edit (the techniques of EditMeka or the bullets),
// or null.
std::vector<WazaRecord>* Edit_Table();
// Ends every running technique and bullet of the edited table before a
// change that moves its records, steps or entries in memory, so that no
// battle object keeps pointing into them.
void Edit_Quiesce();
// Points EditRecords again at the record it shows, found by its index in
// the table as the table now stands (null when the table no longer holds
// it: a battle may have freed the bullets while the editor stayed open).
WazaRecord* Edit_Resolve();

// The algorithm list and the step window.
void Edit_WazaAlgListProc(host::DialogHandle dialog, const host::DialogEvent& event);
void Edit_WazaAlgBrainProc(host::DialogHandle dialog, const host::DialogEvent& event);
// Opens (again) both windows on EditRecords.
void Edit_OpenAlgWindows();
void Edit_RefreshAlgList(host::DialogHandle dialog, WazaRecord* record);
void Edit_RefreshStepForm(host::DialogHandle dialog, WazaRecord* record);
void Edit_FillStepList(host::DialogHandle dialog, WazaRecord* record, int32_t selection);
void Edit_FillSlotList(host::DialogHandle dialog, WazaRecord* record, int32_t selection);
void Edit_FillLoopList(host::DialogHandle dialog, WazaRecord* record, int32_t selection);
void Edit_FillEntryList(host::DialogHandle dialog, WazaRecord* record, int32_t selection);
void Edit_ShowLoop(host::DialogHandle dialog, int32_t loop);
// The algorithm editor's entry selection back to the first.
void Edit_Entry_Index_Clear();
// Row texts.
std::string Edit_SlotRow(const WazaRecord& record, int32_t slot);
std::string Edit_StepRow(const WazaRecord& record, int32_t step);
std::string Edit_EntryRow(const WazaStepEntry& entry, int32_t index);
// The window open at a level, 0 none.
host::DialogHandle Edit_LevelWindow(int32_t level);

// The modal block dialogs, each on the block at `block`.
void Edit_RunBlockDialog(int32_t dialog_id, uint8_t* block);
// The step entry dialog; 1 closed by OK, 0 cancelled (the entry restored).
int32_t Edit_RunSprBrain(WazaStepEntry* entry);
// The action list row of animation n of EditSpriteSet.
std::string Edit_ActionRow(int32_t animation);
