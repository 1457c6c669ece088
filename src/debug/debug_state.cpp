#include "debug/debug_state.h"

#include <algorithm>

#include "debug/dbg.h"
#include "debug/edit.h"
#include "debug/edit_cpu.h"
#include "screens/screens_state.h"
#include "stage/task.h"

namespace {

// Whether the task pool still holds this record: a test that released the
// pool leaves the window table pointing at freed records.
bool InTaskPool(const TaskRecord* task) {
  for (int32_t n = 0; task && n < TASK_MAX; ++n) {
    if (TASK_Get(n) == task) return true;
  }
  return false;
}

}  // namespace

void ResetDebugState() {
  // The overlay's windows, font sheet and key sound go first.
  for (TaskRecord*& task : DebugWindowTasks) {
    if (!InTaskPool(task)) task = nullptr;
  }
  DBG_Release();
  std::fill(std::begin(DebugSwitches), std::end(DebugSwitches), 0);
  std::fill(std::begin(DebugSwitchLevels), std::end(DebugSwitchLevels), 0);
  std::fill(std::begin(DebugWindowTasks), std::end(DebugWindowTasks), nullptr);
  DebugKeyTimer = IntervalTimer{};
  DebugFontSlot = -1;
  // The editors' windows, levels and the model they hold (whose data the
  // battle layer's reset frees).
  Edit_Init();
  EditSpriteSet = -1;
  ListChooserMode = ListChooserSelection = 0;
  EditStepIndex = EditLoopIndex = 0;
  Edit_Entry_Index_Clear();
  EditCpu = nullptr;
  EditCpuMove = EditCpuCombo = EditCpuAttack = EditCpuCounter = -1;
  EditWazaIndex = EditTamaIndex = 0;
  WazaClipboardFull = false;
  ResetScreensState();
}
