// Test controls of the headless removable media: none unless a test sets
// them.
#pragma once

#include <vector>

#include "host/drives.h"

namespace host::headless {

void SetRemovableDrives(const std::vector<RemovableDrive>& drives);
// Back to no removable media.
void ResetDrives();

}  // namespace host::headless
