/*
 * Owns the game window and turns SDL's events into the game's own. PollEvent and PeekEvent call
 * Pump when g_pending is empty; Pump drains SDL's queue, offers each event to the dialogs first,
 * and passes the rest to both the input module and Translate, which appends to g_pending. The
 * window functions do nothing or return neutral values while g_window is null. Placement works
 * with the outer rectangle, whereas SDL works with the client area, so Borders supplies the
 * difference.
 */
#include <cstring>
#include <deque>

#include "host/common/hangup.h"
#include "host/sdl/sdl_internal.h"
#include "host/text.h"
#include "host/window.h"

namespace host {
namespace {

SDL_Window* g_window = nullptr;
// Taken from the front, so the game sees events in the order they were translated.
std::deque<Event> g_pending;  // translated events not yet taken

// Maps by the key's position, not by the letter the keyboard layout puts on it. Returns 0 for a
// key without a code here. The ranges rely on SDL's consecutive scancodes: F4 is three after F1,
// so 0x70 + 3 = 0x73, which is VK_CODE_F4.
int32_t VirtualKeyFromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 0x41 + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 0x31 + (sc - SDL_SCANCODE_1);
  // SDL places 0 after 9, while the virtual-key codes place it before 1, so it cannot join the
  // range above.
  if (sc == SDL_SCANCODE_0) return 0x30;
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 0x70 + (sc - SDL_SCANCODE_F1);
  switch (sc) {
    case SDL_SCANCODE_RETURN:
      return 0x0D;
    case SDL_SCANCODE_ESCAPE:
      return 0x1B;
    case SDL_SCANCODE_BACKSPACE:
      return 0x08;
    case SDL_SCANCODE_TAB:
      return 0x09;
    case SDL_SCANCODE_SPACE:
      return 0x20;
    case SDL_SCANCODE_LEFT:
      return 0x25;
    case SDL_SCANCODE_UP:
      return 0x26;
    case SDL_SCANCODE_RIGHT:
      return 0x27;
    case SDL_SCANCODE_DOWN:
      return 0x28;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return 0x10;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return 0x11;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return 0x12;
    case SDL_SCANCODE_INTERNATIONAL5:
      return VK_CODE_NONCONVERT;
    case SDL_SCANCODE_INSERT:
      return 0x2D;
    case SDL_SCANCODE_DELETE:
      return 0x2E;
    case SDL_SCANCODE_HOME:
      return 0x24;
    case SDL_SCANCODE_END:
      return 0x23;
    case SDL_SCANCODE_PAGEUP:
      return 0x21;
    case SDL_SCANCODE_PAGEDOWN:
      return 0x22;
    default:
      return 0;
  }
}

// Searches the forward mapping, so the two directions cannot disagree. The lowest scancode wins
// where keys share a code: 0x10 gives the left shift. Code 0 matches scancode 0 at once, which is
// SDL_SCANCODE_UNKNOWN.
SDL_Scancode ScancodeFromVirtualKey(int32_t vk) {
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    if (VirtualKeyFromScancode(static_cast<SDL_Scancode>(sc)) == vk) {
      return static_cast<SDL_Scancode>(sc);
    }
  }
  return SDL_SCANCODE_UNKNOWN;
}

void Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      g_pending.push_back({EVENT_QUIT, 0});
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          g_pending.push_back({EVENT_CLOSE, 0});
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          g_pending.push_back({EVENT_EXPOSE, 0});
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          g_pending.push_back({EVENT_FOCUS, 1});
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          g_pending.push_back({EVENT_FOCUS, 0});
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN: {
      int32_t vk = VirtualKeyFromScancode(e.key.keysym.scancode);
      // Auto-repeat is dropped, so holding a key gives a single key-down event.
      if (vk != 0 && !e.key.repeat) g_pending.push_back({EVENT_KEY_DOWN, vk});
      break;
    }
    case SDL_TEXTINPUT: {
      // Typed text reaches the game as code page 932 bytes.
      std::string sjis = Utf8ToSjis(e.text.text);
      // One event per byte: a double-byte character arrives as two events, lead byte first. The
      // unsigned type keeps bytes from 0x80 up positive in the event's value.
      for (unsigned char c : sjis) g_pending.push_back({EVENT_CHAR, c});
      break;
    }
    default:
      break;
  }
}

void Pump() {
  // A hang-up does not come through SDL's queue, so it is checked separately and queued ahead of
  // this round's events.
  if (common::TakeHangup()) g_pending.push_back({EVENT_QUIT, 0});
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (sdl::DialogsTakeEvent(e)) continue;
    sdl::InputNoteEvent(e);
    Translate(e);
  }
  // Runs on every pump, even when no event came, so open dialogs keep being drawn.
  sdl::DialogsFrame();
}

}  // namespace

namespace sdl {
SDL_Window* Window() {
  return g_window;
}
}  // namespace sdl

// The window starts hidden; WindowShow makes it visible.
bool WindowCreate(const char* title_sjis, int32_t client_width, int32_t client_height) {
  std::string title = SjisToUtf8(title_sjis);
  g_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              client_width, client_height, SDL_WINDOW_HIDDEN);
  if (!g_window) return false;
  // Without this SDL may send no SDL_TEXTINPUT events, and so no EVENT_CHAR would reach the game.
  SDL_StartTextInput();
  return true;
}

void WindowDestroy() {
  if (!g_window) return;
  // The renderer belongs to the window, so it and its texture must go first.
  sdl::DisplayWindowClosing();
  SDL_DestroyWindow(g_window);
  g_window = nullptr;
}

bool WindowExists() {
  return g_window != nullptr;
}

void WindowShow() {
  if (!g_window) return;
  SDL_ShowWindow(g_window);
  SDL_RaiseWindow(g_window);
}

void WindowSetFullscreen(bool fullscreen) {
  if (!g_window) return;
  SDL_Rect bounds;
  // Negative when SDL cannot tell the display; the first display is used then.
  const int display = SDL_GetWindowDisplayIndex(g_window);
  if (fullscreen && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 &&
      SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0) {
    // Without a window manager nobody resizes the window for full screen,
    // while SDL takes it for the desktop's size from then on and draws the
    // picture for that size. The window is given the desktop's place and
    // size first, so what is drawn is what the screen shows.
    SDL_SetWindowPosition(g_window, bounds.x, bounds.y);
    SDL_SetWindowSize(g_window, bounds.w, bounds.h);
  }
  // Done even when the desktop's bounds could not be read. This mode keeps the desktop's
  // resolution instead of switching the monitor.
  SDL_SetWindowFullscreen(g_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool WindowIsFullscreen() {
  return g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// Gives the frame's thickness on each side, or all zeros without a window or when the video driver
// cannot report it, so callers need no failure case.
static void Borders(int* top, int* left, int* bottom, int* right) {
  *top = *left = *bottom = *right = 0;
  if (g_window && SDL_GetWindowBordersSize(g_window, top, left, bottom, right) != 0) {
    *top = *left = *bottom = *right = 0;
  }
}

WindowRect WindowGetRect() {
  if (!g_window) return {0, 0, 0, 0};
  int x, y, w, h, top, left, bottom, right;
  SDL_GetWindowPosition(g_window, &x, &y);
  SDL_GetWindowSize(g_window, &w, &h);
  Borders(&top, &left, &bottom, &right);
  // With the client area at (100, 130), size 640 x 480, a top border of 30 and 4 on the other
  // sides, this gives 96, 100, 744, 614.
  return {x - left, y - top, x + w + right, y + h + bottom};
}

void WindowPlace(int32_t x, int32_t y, int32_t client_width, int32_t client_height) {
  // A full-screen window keeps the desktop's place and size.
  if (!g_window || WindowIsFullscreen()) return;
  int top, left, bottom, right;
  Borders(&top, &left, &bottom, &right);
  SDL_SetWindowSize(g_window, client_width, client_height);
  // The reverse of WindowGetRect: with a left border of 4 and a top one of 30, (96, 100) puts the
  // client area at (100, 130).
  SDL_SetWindowPosition(g_window, x + left, y + top);
}

bool WindowIsMinimized() {
  return g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_MINIMIZED) != 0;
}

ScreenMetrics GetScreenMetrics() {
  // The 640 x 480 screen size stays when the desktop's mode cannot be read.
  ScreenMetrics m{640, 480, 0, 0, 16};
  SDL_DisplayMode mode;
  int display = g_window ? SDL_GetWindowDisplayIndex(g_window) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
    m.screen_width = mode.w;
    m.screen_height = mode.h;
  }
  int top, left, bottom, right;
  Borders(&top, &left, &bottom, &right);
  m.frame_width = left;
  // The top border holds both frame and caption, so the frame's width is taken off: 30 - 4 leaves
  // 26. Never below 0.
  m.caption_height = top > left ? top - left : 0;
  // The game was written for a 16-bit desktop and refuses windowed mode on
  // any other; the host always presents a 16-bit picture, so say 16.
  m.desktop_bpp = 16;
  return m;
}

bool KeyHeldNow(int32_t virtual_key) {
  // Refreshes the keyboard state without taking events from SDL's queue, so a later Pump still
  // finds them.
  SDL_PumpEvents();
  SDL_Scancode sc = ScancodeFromVirtualKey(virtual_key);
  if (sc == SDL_SCANCODE_UNKNOWN) return false;
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  return state && state[sc] != 0;
}

void WindowShowSystemCursor(bool show) {
  // Called every frame; the system is told only of changes.
  static int shown = -1;
  // The starting value -1 matches neither state, so the first call always reaches SDL.
  if (shown == (show ? 1 : 0)) return;
  shown = show ? 1 : 0;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool PollEvent(Event* out) {
  // Pumps only when nothing is left over, so one call to Pump can serve many calls here.
  if (g_pending.empty()) Pump();
  if (g_pending.empty()) return false;
  *out = g_pending.front();
  g_pending.pop_front();
  return true;
}

bool PeekEvent() {
  // A peek may pump too, and so also draw dialogs and note presses; the event found stays queued
  // for PollEvent.
  if (g_pending.empty()) Pump();
  return !g_pending.empty();
}

}  // namespace host
