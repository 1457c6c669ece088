#include "stage/task.h"

#include "platform/pending.h"

uint8_t TaskRunMask = 0xFF;

int32_t TASK_Init() {
  PENDING();
  return 0;
}
void TASK_Release() { PENDING(); }
TaskRecord* TASK_Create(int32_t, int32_t, int32_t) {
  PENDING();
  return nullptr;
}
void TASK_Exec_Create(TaskRecord*, int32_t) { PENDING(); }
int32_t TASK_Func_Set(TaskRecord*, int32_t, int32_t, TaskFunc, TaskFunc) {
  PENDING();
  return 0;
}
int32_t TASK_Func_Change(TaskRecord*, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t TASK_Func_Nop(TaskRecord*) {
  PENDING();
  return -1;
}
void TASK_Run_All() { PENDING(); }
TaskRecord* TASK_Mouse_Hit(int32_t, int32_t) {
  PENDING();
  return nullptr;
}
