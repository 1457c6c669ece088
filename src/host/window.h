// The one game window and the events it receives.
#pragma once

#include <cstdint>

namespace host {

struct WindowRect {
  int32_t left, top, right, bottom;
};

// Sizes the window placement rules need, in screen pixels.
struct ScreenMetrics {
  int32_t screen_width;
  int32_t screen_height;
  int32_t frame_width;     // width of a window's sizing/dialog frame
  int32_t caption_height;  // height of a window's caption bar
  int32_t desktop_bpp;     // the game sees a 16-bit desktop (see window.cpp)
};

bool WindowCreate(const char* title_sjis, int32_t client_width, int32_t client_height);
void WindowDestroy();
bool WindowExists();
void WindowShow();
// Full screen shows the 640 x 480 picture scaled and letterboxed on the desktop.
void WindowSetFullscreen(bool fullscreen);
bool WindowIsFullscreen();
// Outer rectangle of the window (frame included) in screen coordinates.
WindowRect WindowGetRect();
// Moves the window so that its outer rectangle starts at (x, y) and sizes its
// client area.
void WindowPlace(int32_t x, int32_t y, int32_t client_width, int32_t client_height);
bool WindowIsMinimized();
ScreenMetrics GetScreenMetrics();
// Whether the key with this virtual-key code is held right now (the start-up
// full-screen override reads the NONCONVERT key).
bool KeyHeldNow(int32_t virtual_key);
// Shows or hides the system's mouse cursor over the window (the game draws
// its own cursor sprite).
void WindowShowSystemCursor(bool show);

enum EventType : int32_t {
  EVENT_NONE = 0,
  EVENT_QUIT,      // the operating system asks the program to end (signal, session end)
  EVENT_CLOSE,     // the window's close button
  EVENT_EXPOSE,    // the window must be presented again
  EVENT_FOCUS,     // value 1 gained, 0 lost (application and window alike)
  EVENT_KEY_DOWN,  // value = virtual-key code (F4 = 0x73)
  EVENT_CHAR,      // value = one byte of typed text
};

struct Event {
  EventType type;
  int32_t value;
};

// Takes the next waiting event; false when none waits. Never blocks.
bool PollEvent(Event* out);
// True when an event waits, without taking it.
bool PeekEvent();

// Virtual-key codes the game uses.
enum : int32_t {
  VK_CODE_F4 = 0x73,
  VK_CODE_NONCONVERT = 0x1D,
};

}  // namespace host
