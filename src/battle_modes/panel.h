// The list-panel kit of the battle preparation menu, and the do-nothing
// handler that tasks and the map gimmick tables use program-wide.
#pragma once

#include <cstdint>

struct TaskRecord;

// Does nothing and reports done: a destroy callback with nothing to release,
// or a gimmick part that finishes on its first frame.
int32_t Handler_True(TaskRecord* task);
