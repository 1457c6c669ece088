// The dialog editors' shell: the table of open editor windows and the entry
// points the function keys use.
#pragma once

#include <cstdint>

// An open modeless editor dialog.
struct EditorWindow;

enum : int32_t { EDIT_WINDOW_COUNT = 8, EDIT_LEVEL_COUNT = 5 };

// Open editor windows; null = free slot.
extern EditorWindow* EditorWindowTable[EDIT_WINDOW_COUNT];
// Per editor level, the slot of EditorWindowTable holding its window; -1 none.
extern int8_t EditorLevelSlots[EDIT_LEVEL_COUNT];
// The mecha number (0-79) whose data the editors edit, -1 none.
extern int32_t EditMeka;

void Edit_Init();
void Edit_OpenMekaList();
void Edit_OpenTamaEditor();
