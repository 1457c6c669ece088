/*
 * Passes the request for removable drives straight to the shared ScanRemovableDrives.
 */
#include "host/drives.h"
#include "host/common/removable_drives.h"

namespace host {

std::vector<RemovableDrive> ListRemovableDrives() {
  return ScanRemovableDrives();
}

}  // namespace host
