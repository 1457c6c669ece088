// The script scheduler's wait kind and skip state.
#pragma once

#include <cstdint>

enum WaitKindValue : int32_t { WAIT_IDLE = 0, WAIT_RUN = 1 };

void SetWaitKind(int32_t kind);
int32_t GetWaitKind();
// The adventure's skip mode: tasks run several passes a frame while it is on.
extern int32_t gSkipActive;
