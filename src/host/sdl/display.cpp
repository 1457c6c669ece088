#include "host/display.h"

#include <cstdio>
#include <vector>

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
// Every 16-bit pixel of the texture's layout as 32-bit XRGB.
std::vector<uint32_t> g_to_xrgb;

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

// The texture is 32-bit XRGB whatever the picture's layout, filled through
// a table: the software renderer then copies it to the window as it is,
// where SDL's general converter from 16 bits took a large share of a core
// at 30 frames a second.
bool EnsureTexture(int32_t width, int32_t height, PixelLayout layout) {
  if (g_texture && g_texture_width == width && g_texture_height == height &&
      g_texture_layout == layout) {
    return true;
  }
  if (g_texture) SDL_DestroyTexture(g_texture);
  g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
  if (!g_texture) return false;
  g_texture_width = width;
  g_texture_height = height;
  g_texture_layout = layout;
  const bool is565 = layout == PIXEL_LAYOUT_565;
  g_to_xrgb.resize(65536);
  for (uint32_t v = 0; v < 65536; ++v) {
    const uint32_t r5 = is565 ? v >> 11 : (v >> 10) & 31;
    const uint32_t g = is565 ? (v >> 5) & 63 : (v >> 5) & 31;
    const uint32_t b5 = v & 31;
    const uint32_t g8 = is565 ? (g << 2) | (g >> 4) : (g << 3) | (g >> 2);
    g_to_xrgb[v] = (((r5 << 3) | (r5 >> 2)) << 16) | (g8 << 8) | ((b5 << 3) | (b5 >> 2));
  }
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
  void* out = nullptr;
  int out_pitch = 0;
  if (SDL_LockTexture(g_texture, nullptr, &out, &out_pitch) != 0) return;
  for (int32_t y = 0; y < height; ++y) {
    const uint16_t* from = reinterpret_cast<const uint16_t*>(
        reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitch_bytes);
    uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) +
                                               static_cast<size_t>(y) * out_pitch);
    for (int32_t x = 0; x < width; ++x) to[x] = g_to_xrgb[from[x]];
  }
  SDL_UnlockTexture(g_texture);
  // Only a window of another size than the picture shows bars to clear.
  int out_w = 0, out_h = 0;
  if (SDL_GetRendererOutputSize(g_renderer, &out_w, &out_h) != 0 || out_w != width ||
      out_h != height) {
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
  }
  SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
  SDL_RenderPresent(g_renderer);
}

}  // namespace host
