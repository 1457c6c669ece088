#include <cstdio>
#include <cstring>

#include "host/common/hangup.h"
#include "host/host.h"
#include "host/sdl/sdl_internal.h"

namespace host {

bool Startup() {
  // SDL turns SIGINT and SIGTERM into a quit event, which the game handles
  // like a click on the window's close button; a hang-up (the terminal
  // closed) gives the same event (see Pump).
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "tvo: cannot start SDL video: %s\n", SDL_GetError());
    return false;
  }
  common::CatchHangup();
  return true;
}

void Shutdown() {
  common::ReleaseHangup();
  SDL_Quit();
}

const char* BackendName() {
  return "sdl";
}

namespace sdl {

bool HasRealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

}  // namespace sdl
}  // namespace host
