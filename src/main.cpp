// The game on SDL.
#include "host/host.h"
#include "platform/app.h"

int main() {
  if (!host::Startup()) return 1;
  int code = WinMain();
  host::Shutdown();
  return code;
}
