// The real scan behind host::ListRemovableDrives, shared by the backends
// that look at the machine's media.
#pragma once

#include <vector>

#include "host/drives.h"

namespace host {

std::vector<RemovableDrive> ScanRemovableDrives();

}  // namespace host
