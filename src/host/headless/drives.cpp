/*
 * Answers drive queries from one list in memory. Callers get a copy, so a later change does not
 * reach a list already handed out.
 */
#include "host/drives.h"
#include "host/headless/drives_control.h"

namespace host {

namespace {

std::vector<RemovableDrive>& Drives() {
  static std::vector<RemovableDrive> drives;
  return drives;
}

}  // namespace

std::vector<RemovableDrive> ListRemovableDrives() {
  return Drives();
}

namespace headless {

void SetRemovableDrives(const std::vector<RemovableDrive>& drives) {
  Drives() = drives;
}
void ResetDrives() {
  Drives().clear();
}

}  // namespace headless

}  // namespace host
