// The task pool and its scheduler.
#pragma once

#include <cstdint>

struct TaskRecord;
using TaskFunc = int32_t (*)(TaskRecord* task);

enum : int32_t { TASK_KILL = -999, TASK_NEXT = 999 };
enum : uint8_t { TASK_GROUP_SYSTEM = 1, TASK_GROUP_BATTLE = 4 };

extern uint8_t TaskRunMask;

int32_t TASK_Init();
void TASK_Release();
TaskRecord* TASK_Create(int32_t category, int32_t group_mask, int32_t data_size);
void TASK_Exec_Create(TaskRecord* task, int32_t row);
int32_t TASK_Func_Set(TaskRecord* task, int32_t row, int32_t step, TaskFunc per_frame,
                      TaskFunc enter);
int32_t TASK_Func_Change(TaskRecord* task, int32_t row, int32_t step);
int32_t TASK_Func_Nop(TaskRecord* task);
void TASK_Run_All();
TaskRecord* TASK_Mouse_Hit(int32_t mouse_x, int32_t mouse_y);
