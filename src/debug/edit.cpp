#include "debug/edit.h"

#include "platform/pending.h"

EditorWindow* EditorWindowTable[EDIT_WINDOW_COUNT] = {};
int8_t EditorLevelSlots[EDIT_LEVEL_COUNT] = {-1, -1, -1, -1, -1};
int32_t EditMeka = -1;

void Edit_Init() {
  for (EditorWindow*& window : EditorWindowTable) window = nullptr;
  for (int8_t& slot : EditorLevelSlots) slot = -1;
  EditMeka = -1;
}

void Edit_OpenMekaList() {
  PENDING();
}
void Edit_OpenTamaEditor() {
  PENDING();
}
