// Test controls of the headless host's system cursor.
#pragma once

#include <cstdint>

namespace host::headless {

// Whether the system's cursor shows over the window (it does after a reset).
bool SystemCursorShown();
// How often it was switched between shown and hidden since the reset.
int32_t SystemCursorChanges();
void ResetSystemCursor();

}  // namespace host::headless
