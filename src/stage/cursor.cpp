#include "stage/cursor.h"

#include "platform/pending.h"

TaskRecord* CreateMouseCursor(const char*) {
  PENDING();
  return nullptr;
}
void SetMouseCursorAnim(int32_t) { PENDING(); }
int32_t MouseCursorTask(TaskRecord*) {
  PENDING();
  return -1;
}
