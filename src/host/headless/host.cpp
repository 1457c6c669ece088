/*
 * The headless backend has nothing to start, so start-up always succeeds.
 */
#include "host/host.h"

namespace host {

bool Startup() {
  return true;
}
void Shutdown() {}
const char* BackendName() {
  return "headless";
}

}  // namespace host
