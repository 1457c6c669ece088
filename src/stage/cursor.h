// The mouse cursor sprite.
#pragma once

#include <cstdint>

#include "stage/task.h"

TaskRecord* CreateMouseCursor(const char* spr_path);
void SetMouseCursorAnim(int32_t n);
int32_t MouseCursorTask(TaskRecord* task, int32_t row);
