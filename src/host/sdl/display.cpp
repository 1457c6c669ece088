#include "host/display.h"

#include <cstdio>

#include "host/sdl/sdl_internal.h"

namespace host {
namespace {

SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
SDL_Window* g_renderer_window = nullptr;  // the window g_renderer draws into
bool g_open = false;
int32_t g_width = 0, g_height = 0;
int32_t g_texture_width = 0, g_texture_height = 0;
PixelLayout g_texture_layout = PIXEL_LAYOUT_565;

void DropRenderer() {
  if (g_texture) SDL_DestroyTexture(g_texture);
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  g_texture = nullptr;
  g_renderer = nullptr;
  g_renderer_window = nullptr;
  g_texture_width = g_texture_height = 0;
}

// A renderer for the current window. Without one (no window, or a video
// driver that offers none) presentation is silently skipped: the game still
// runs and draws into its own memory.
bool EnsureRenderer() {
  SDL_Window* window = sdl::Window();
  if (g_renderer && g_renderer_window == window) return true;
  DropRenderer();
  if (!window) return false;
  g_renderer = SDL_CreateRenderer(window, -1, 0);
  if (!g_renderer) g_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!g_renderer) {
    std::fprintf(stderr, "tvo: no renderer for the window: %s\n", SDL_GetError());
    return false;
  }
  g_renderer_window = window;
  // Keeps the picture's aspect: scaled to the window, with bars in full screen.
  SDL_RenderSetLogicalSize(g_renderer, g_width, g_height);
  return true;
}

bool EnsureTexture(int32_t width, int32_t height, PixelLayout layout) {
  if (g_texture && g_texture_width == width && g_texture_height == height &&
      g_texture_layout == layout) {
    return true;
  }
  if (g_texture) SDL_DestroyTexture(g_texture);
  g_texture = SDL_CreateTexture(
      g_renderer, layout == PIXEL_LAYOUT_565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555,
      SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!g_texture) return false;
  g_texture_width = width;
  g_texture_height = height;
  g_texture_layout = layout;
  return true;
}

}  // namespace

namespace sdl {
void DisplayWindowClosing() {
  DropRenderer();
}
}  // namespace sdl

bool DisplayOpen(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return false;
  DropRenderer();
  g_width = width;
  g_height = height;
  g_open = true;
  EnsureRenderer();
  return true;
}

void DisplayClose() {
  DropRenderer();
  g_open = false;
}

bool DisplayIsOpen() {
  return g_open;
}
PixelLayout DisplayPixelLayout() {
  return PIXEL_LAYOUT_565;
}

void DisplayPresent(const uint16_t* pixels, int32_t pitch_bytes, int32_t width, int32_t height,
                    PixelLayout layout) {
  if (!g_open || !pixels || width <= 0 || height <= 0) return;
  if (!EnsureRenderer() || !EnsureTexture(width, height, layout)) return;
  SDL_UpdateTexture(g_texture, nullptr, pixels, pitch_bytes);
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
  SDL_RenderPresent(g_renderer);
}

}  // namespace host
