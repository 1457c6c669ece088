#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "host/sdl/sdl_internal.h"

namespace host {

bool Startup() {
  // SDL turns SIGINT and SIGTERM into a quit event, which the game handles
  // like a click on the window's close button.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "tvo: cannot start SDL video: %s\n", SDL_GetError());
    return false;
  }
  return true;
}

void Shutdown() {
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
