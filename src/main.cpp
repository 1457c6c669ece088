// The game on SDL.
#include "game/game.h"
#include "host/host.h"

int main() {
  if (!host::Startup()) return 1;
  int code = WinMain();
  host::Shutdown();
  return code;
}
