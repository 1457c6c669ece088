#include "stage/cursor.h"

#include "platform/pending.h"

TaskRecord* CreateMouseCursor(const char*) {
  PENDING();
  return nullptr;
}
void SetMouseCursorAnim(int32_t) { PENDING(); }
int32_t MouseCursorTask(TaskRecord*, int32_t) {
  PENDING();
  return -1;
}
