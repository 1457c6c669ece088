/*
 * Models the window as plain data in the shared state: the game's calls change it, and the
 * controls script events, held keys and metrics. Events pass through a first-in, first-out queue,
 * to which the window calls themselves add nothing. The system cursor's flag and counter live
 * outside that state and need their own reset.
 */
#include "host/window.h"
#include "host/headless/cursor_control.h"
#include "host/headless/state.h"

namespace host {

using headless::GetState;

bool WindowCreate(const char* title_sjis, int32_t client_width, int32_t client_height) {
  auto& w = GetState().window;
  // Starts from a blank record, so a window created again is neither shown nor in full screen.
  w = headless::WindowState{};
  w.exists = true;
  w.title_sjis = title_sjis;
  w.client_width = client_width;
  w.client_height = client_height;
  // No frame or caption is counted yet; the outer rectangle gains them when WindowPlace runs.
  w.rect = {0, 0, client_width, client_height};
  return true;
}

void WindowDestroy() {
  // Only this flag changes: the title, size and other fields keep their last values.
  GetState().window.exists = false;
}
bool WindowExists() {
  return GetState().window.exists;
}
void WindowShow() {
  GetState().window.shown = true;
}
void WindowSetFullscreen(bool fullscreen) {
  GetState().window.fullscreen = fullscreen;
}
bool WindowIsFullscreen() {
  return GetState().window.fullscreen;
}
WindowRect WindowGetRect() {
  return GetState().window.rect;
}

void WindowPlace(int32_t x, int32_t y, int32_t client_width, int32_t client_height) {
  auto& s = GetState();
  auto& w = s.window;
  w.client_width = client_width;
  w.client_height = client_height;
  if (w.fullscreen) {
    w.rect = {x, y, x + client_width, y + client_height};
  } else {
    const auto& m = s.metrics;
    // A frame on both sides and the caption on top: a 640 x 480 client with frame 3 and caption 19
    // takes 646 x 505. The metrics are read now, so changing them later does not resize a placed
    // window.
    w.rect = {x, y, x + client_width + 2 * m.frame_width,
              y + client_height + m.caption_height + 2 * m.frame_width};
  }
}

bool WindowIsMinimized() {
  return GetState().minimized;
}
ScreenMetrics GetScreenMetrics() {
  return GetState().metrics;
}

bool KeyHeldNow(int32_t virtual_key) {
  // Kept apart from the key table that ReadKeyState reads; setting a key in one does not set it in
  // the other.
  return GetState().held_keys.count(virtual_key) != 0;
}

namespace {
bool g_system_cursor_shown = true;
int32_t g_system_cursor_changes = 0;
}  // namespace

void WindowShowSystemCursor(bool show) {
  // Only real switches count; asking for the current state again adds nothing.
  if (show != g_system_cursor_shown) ++g_system_cursor_changes;
  g_system_cursor_shown = show;
}

bool PollEvent(Event* out) {
  auto& events = GetState().events;
  if (events.empty()) return false;
  *out = events.front();
  events.pop_front();
  return true;
}

bool PeekEvent() {
  return !GetState().events.empty();
}

namespace headless {

void PushEvent(EventType type, int32_t value) {
  GetState().events.push_back(Event{type, value});
}

void PushText(const std::string& bytes) {
  // The unsigned type keeps high bytes positive: 0x82 is pushed as 130, not -126.
  for (unsigned char c : bytes) PushEvent(EVENT_CHAR, c);
}

void SetKeyHeld(int32_t virtual_key, bool held) {
  if (held) {
    GetState().held_keys.insert(virtual_key);
  } else {
    GetState().held_keys.erase(virtual_key);
  }
}

void SetScreenMetrics(const ScreenMetrics& metrics) {
  GetState().metrics = metrics;
}
void SetMinimized(bool minimized) {
  GetState().minimized = minimized;
}
WindowState GetWindowState() {
  return GetState().window;
}

bool SystemCursorShown() {
  return g_system_cursor_shown;
}
int32_t SystemCursorChanges() {
  return g_system_cursor_changes;
}
void ResetSystemCursor() {
  g_system_cursor_shown = true;
  g_system_cursor_changes = 0;
}

}  // namespace headless
}  // namespace host
