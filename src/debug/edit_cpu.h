// The enemy AI editor: the header, move rows, combos with their attacks and
// counterattack rows of the edited model's AI data, edited in place (a
// running battle uses every change at its next decision) and saved to
// "Dat\Cpu\%s.cpu".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/cpu.h"
#include "debug/edit_form.h"
#include "host/dialog.h"

// The AI data of EditMeka while the AI editor is open, else null.
extern CpuData* EditCpu;
// The rows the lists and row windows edit, as row numbers (-1 none): the
// rows live in arrays that inserts and deletes rebuild, so the editor never
// keeps a pointer into them. EditCpuAttack is an attack of EditCpuCombo.
extern int32_t EditCpuMove;
extern int32_t EditCpuCombo;
extern int32_t EditCpuAttack;
extern int32_t EditCpuCounter;
// The rows the lists' "記憶" buttons remembered, 0 at start.
extern int32_t RememberedCpuMove;
extern int32_t RememberedCpuCombo;
extern int32_t RememberedCpuAttack;
extern int32_t RememberedCpuCounter;

// EditCpu while it is still the loaded data of EditMeka, else null (and
// the editing state cleared).
CpuData* Edit_CpuData();
// The edit references as rows of EditCpu, or null when they name none.
CpuMove* Edit_CpuMoveRow();
CpuCombo* Edit_CpuComboRow();
CpuAttack* Edit_CpuAttackRow();
CpuCounter* Edit_CpuCounterRow();

// Points the editing state at the AI data of a model (null: closed) and
// clears the edit references.
void Edit_SetCpuData(int32_t mecha, CpuData* data);

// ---------------------------------------------------------------------------
// Row texts (Shift-JIS).

// The new-row line that ends every list.
extern const char kCpuNewRowLine[];
// With no combo the attack list holds only this line.
extern const char kCpuNoComboLine[];

// "[%02d] %03d%%｜%03df｜..." of move `row`; empty when there is no such row.
std::string Edit_FormatCpuMoveRow(const CpuData* data, int32_t row);
std::string Edit_FormatCpuComboRow(const CpuData* data, int32_t row);
// An attack row names its technique among those of model `mecha`; a
// number the model has no technique of names nothing.
std::string Edit_FormatCpuAttackRow(const CpuCombo* combo, int32_t row, int32_t mecha);
std::string Edit_FormatCpuCounterRow(const CpuData* data, int32_t row);
// The name of technique n of a model, empty when it has none of that number.
std::string Edit_TechniqueName(int32_t mecha, int32_t n);

// The whole lists, with the new-row line when asked (the list chooser lists
// the moves without it).
std::vector<std::string> Edit_CpuMoveRows(const CpuData* data, bool new_row);
std::vector<std::string> Edit_CpuComboRows(const CpuData* data);
std::vector<std::string> Edit_CpuAttackRows(const CpuCombo* combo, int32_t mecha);
std::vector<std::string> Edit_CpuCounterRows(const CpuData* data);

// ---------------------------------------------------------------------------
// The lists' buttons. `selected` is the list's selection (-1 none; the
// count = the new-row line); each gives the selection after the rebuild, and
// keeps the edit references on the rows they named (a deleted row's
// reference moves to the row now in its place).

enum CpuList : int32_t { CPU_LIST_MOVES, CPU_LIST_COMBOS, CPU_LIST_ATTACKS, CPU_LIST_COUNTERS };
enum CpuListButton : int32_t {
  CPU_BUTTON_INSERT,
  CPU_BUTTON_DELETE,
  CPU_BUTTON_REMEMBER,
  CPU_BUTTON_COPY,
};

// The rows of a list as it stands (the attacks are those of EditCpuCombo).
int32_t Edit_CpuListCount(CpuList list);
int32_t Edit_CpuListButton(CpuList list, CpuListButton button, int32_t selected);
// A double click on the new-row line: a default row appended, the list's
// edit reference on it. The new row, or -1 when nothing was added.
int32_t Edit_CpuListAppend(CpuList list);
// A selection in the list: the reference on an existing row; 1, or 0 on
// the new-row line (nothing changes).
int32_t Edit_CpuListSelect(CpuList list, int32_t row);

// The sound-effect drop-downs of window 138 (control -> the header's sound
// slot), -1 for other controls.
int32_t Edit_CpuSoundSlot(int32_t control);
// A new selection (row 0 none, row n sound n - 1): the header's sound
// changes, the new one is loaded and heard, the old one released, so the
// references CPU_Load took stay in step with the header. 1 when it changed.
int32_t Edit_CpuSoundSelect(int32_t control, int32_t row);

// Window 141's static: "-------" for no action, the move row text or the
// technique name it names, nothing when that does not exist.
std::string Edit_CpuCounterActionText(const CpuCounter* counter, int32_t mecha);

// ---------------------------------------------------------------------------
// The windows.

enum : int32_t {
  DLG_CPU_ALGORITHM = 138,
  DLG_CPU_COUNTER = 141,
  DLG_CPU_TRIGGER = 180,
  DLG_CPU_STATE = 181,
  DLG_CPU_MOVE = 182,
  DLG_CPU_MOVE_LIST = 183,
  DLG_CPU_COMBO_LIST = 184,
  DLG_CPU_ATTACK = 185,
  DLG_CPU_COUNTER_LIST = 188,
};

// The controls of each window on the bytes of its record (the records are
// laid out as in the file): window 138 (CpuParam), 182 (CpuMove), 185
// (CpuAttack, all but its 16-bit radio group), 141 (CpuCounter), dialog
// 180 (the trigger block) and 181 (a state word).
extern const EditForm CpuParamForm;
extern const EditForm CpuMoveForm;
extern const EditForm CpuAttackForm;
extern const EditForm CpuCounterForm;
extern const EditForm CpuTriggerForm;
extern const EditForm CpuStateForm;

// Window 138 "敵アルゴリズム作成" and its fill.
void Edit_CpuAlgorithmProc(host::DialogHandle dialog, const host::DialogEvent& event);
void Edit_RefreshCpuForm(host::DialogHandle dialog);
// The lists "ＣＰＵ移動リスト", "ＣＰＵコンボリスト" and "ＣＰＵ反撃リスト".
void Edit_CpuMoveListProc(host::DialogHandle dialog, const host::DialogEvent& event);
void Edit_CpuComboListProc(host::DialogHandle dialog, const host::DialogEvent& event);
void Edit_CpuCounterListProc(host::DialogHandle dialog, const host::DialogEvent& event);
void Edit_FillCpuMoveList(host::DialogHandle dialog, const CpuData* data, int32_t selection,
                          bool new_row);
void Edit_FillCpuComboList(host::DialogHandle dialog, const CpuData* data, int32_t selection);
void Edit_FillCpuAttackList(host::DialogHandle dialog, const CpuCombo* combo, int32_t selection);
void Edit_FillCpuCounterList(host::DialogHandle dialog, const CpuData* data, int32_t selection);
// The row windows "CPU移動", "CPU攻撃" and "反撃" on the edited rows.
void Edit_CpuMoveProc(host::DialogHandle dialog, const host::DialogEvent& event);
void Edit_CpuAttackProc(host::DialogHandle dialog, const host::DialogEvent& event);
void Edit_CpuCounterProc(host::DialogHandle dialog, const host::DialogEvent& event);
void Edit_RefreshCpuMove(host::DialogHandle dialog);
void Edit_RefreshCpuAttack(host::DialogHandle dialog);
void Edit_RefreshCpuCounter(host::DialogHandle dialog);
// The modal "発動条件" on a trigger block and "メカ状態による発動条件" on a
// state word; every change is stored at once, whichever way they close.
void Edit_CpuTriggerProc(CpuTrigger* block, host::DialogHandle dialog,
                         const host::DialogEvent& event);
void Edit_CpuStateProc(uint32_t* block, host::DialogHandle dialog, const host::DialogEvent& event);
void Edit_RunCpuTrigger(CpuTrigger* block);
void Edit_RunCpuState(uint32_t* block);
