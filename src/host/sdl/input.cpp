/*
 * Answers the game's polls for keys, joysticks and mouse from SDL's current state, and adds the
 * presses that may have come and gone between two polls. Events reach InputNoteEvent, which stores
 * presses in g_presses; ReadKeyState and ReadMouseButtons merge them with what SDL reports as
 * held. Keys, joysticks and the noting of presses need g_acquired, which InputAcquire sets only
 * when input is open and the game window has the focus. Mouse positions are converted between
 * window and picture coordinates in both directions.
 */
#include <cmath>
#include <cstring>

#include "host/common/press_latch.h"
#include "host/input.h"
#include "host/sdl/sdl_internal.h"

// The shared key table is keyed by physical key numbers; SDL's scancodes are
// those numbers.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_Z == 29 && SDL_SCANCODE_1 == 30 &&
              SDL_SCANCODE_0 == 39 && SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_GRAVE == 53 &&
              SDL_SCANCODE_F1 == 58 && SDL_SCANCODE_F12 == 69 && SDL_SCANCODE_KP_1 == 89 &&
              SDL_SCANCODE_KP_PERIOD == 99 && SDL_SCANCODE_NONUSBACKSLASH == 100 &&
              SDL_SCANCODE_F15 == 106 && SDL_SCANCODE_STOP == 120 && SDL_SCANCODE_MUTE == 127 &&
              SDL_SCANCODE_KP_COMMA == 133 && SDL_SCANCODE_INTERNATIONAL1 == 135 &&
              SDL_SCANCODE_INTERNATIONAL5 == 139 && SDL_SCANCODE_LANG5 == 148 &&
              SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_RGUI == 231 &&
              SDL_SCANCODE_AUDIONEXT == 258 && SDL_SCANCODE_AUDIOPLAY == 261 &&
              SDL_SCANCODE_MEDIASELECT == 263 && SDL_SCANCODE_AC_BOOKMARKS == 274 &&
              SDL_SCANCODE_SLEEP == 282 && SDL_NUM_SCANCODES <= 512);

namespace host {
namespace {

// Once lost is true, joystick is null and must not be passed to SDL.
struct Stick {
  SDL_Joystick* joystick;
  bool lost;
};

bool g_open = false;
bool g_acquired = false;
// True only after a successful start of the subsystem, so that InputClose undoes exactly what
// InputOpen did.
bool g_joystick_subsystem = false;
// The first g_stick_count entries are in use. A lost stick keeps its place, so the indexes of the
// others never shift.
Stick g_sticks[kMaxJoysticks] = {};
int32_t g_stick_count = 0;
common::PressLatch g_presses;

// -32768..32767 onto -100..100, the centre onto 0.
int32_t ScaleAxis(Sint16 raw) {
  // Adding half the divisor rounds to the nearest step: raw 0 gives 13172735 / 131070 = 100, less
  // 100 is 0. The ends give 0 and 200, hence -100 and 100.
  int64_t v = (int64_t{raw} + 32768) * 400 + 65535;
  return static_cast<int32_t>(v / (2 * 65535)) - 100;
}

// The renderer's logical size, when the display draws through one.
SDL_Renderer* LogicalRenderer(SDL_Window* window) {
  SDL_Renderer* r = SDL_GetRenderer(window);
  if (!r) return nullptr;
  int w = 0, h = 0;
  SDL_RenderGetLogicalSize(r, &w, &h);
  return w > 0 && h > 0 ? r : nullptr;
}

}  // namespace

// Succeeds even without joysticks or focus; the reads that need g_acquired fail until a later
// InputAcquire succeeds.
bool InputOpen() {
  if (g_open) return true;
  g_open = true;
  g_stick_count = 0;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
    g_joystick_subsystem = true;
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n && g_stick_count < kMaxJoysticks; ++i) {
      SDL_Joystick* js = SDL_JoystickOpen(i);
      // A device that fails to open takes no entry, so game indexes can differ from SDL's device
      // numbers.
      if (js) g_sticks[g_stick_count++] = {js, false};
    }
  }
  InputAcquire();
  return true;
}

void InputClose() {
  for (int32_t i = 0; i < g_stick_count; ++i) {
    // Sticks are closed while their subsystem still runs; a lost one was already closed by
    // ReadJoystick.
    if (g_sticks[i].joystick) SDL_JoystickClose(g_sticks[i].joystick);
    g_sticks[i] = {};
  }
  g_stick_count = 0;
  if (g_joystick_subsystem) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  g_joystick_subsystem = false;
  g_open = false;
  g_acquired = false;
}

bool InputAcquire() {
  // Presses noted before this point are dropped even when acquiring fails, so old ones do not show
  // up in the first read.
  g_presses.Clear();
  SDL_Window* w = sdl::Window();
  g_acquired = g_open && w && (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS) != 0;
  return g_acquired;
}

void InputUnacquire() {
  g_acquired = false;
}

bool ReadKeyState(uint8_t state[256]) {
  // On failure the caller's array is left untouched.
  if (!g_acquired) return false;
  int n = 0;
  const Uint8* keys = SDL_GetKeyboardState(&n);
  std::memset(state, 0, 256);
  if (!keys) return true;
  for (int sc = 0; sc < n; ++sc) {
    if (!keys[sc]) continue;
    uint8_t code = KeyCodeFromPhysical(sc);
    if (code != 0) state[code] = 0x80;
  }
  // Merged after the held keys, so a key already released again still shows as down in this read.
  g_presses.TakeKeys(state);
  return true;
}

int32_t JoystickCount() {
  return g_stick_count;
}

bool ReadJoystick(int32_t index, JoystickReading* out) {
  if (index < 0 || index >= g_stick_count || !g_acquired) return false;
  // One update refreshes all open sticks, so a caller reading from index 0 upwards gets them all
  // from the same update.
  if (index == 0) SDL_JoystickUpdate();
  Stick& s = g_sticks[index];
  *out = {};
  // Only the read that discovers the loss returns false; later ones succeed with a centred stick
  // and no buttons.
  if (s.lost) return true;
  if (!SDL_JoystickGetAttached(s.joystick)) {
    SDL_JoystickClose(s.joystick);
    s.joystick = nullptr;
    s.lost = true;
    return false;
  }
  if (SDL_JoystickNumAxes(s.joystick) >= 2) {
    out->x = ScaleAxis(SDL_JoystickGetAxis(s.joystick, 0));
    out->y = ScaleAxis(SDL_JoystickGetAxis(s.joystick, 1));
  }
  int buttons = SDL_JoystickNumButtons(s.joystick);
  // The result has 32 bits, and a shift by 32 or more would be undefined.
  if (buttons > 32) buttons = 32;
  for (int j = 0; j < buttons; ++j) {
    if (SDL_JoystickGetButton(s.joystick, j)) out->buttons |= uint32_t{1} << j;
  }
  return true;
}

void ReadMousePosition(int32_t* x, int32_t* y) {
  SDL_Window* w = sdl::Window();
  if (!w) {
    *x = *y = 0;
    return;
  }
  int wx = 0, wy = 0;
  if (SDL_GetMouseFocus() == w) {
    SDL_GetMouseState(&wx, &wy);
  } else {
    // Outside the window the pointer is still reported relative to it.
    int gx = 0, gy = 0, left = 0, top = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(w, &left, &top);
    // Can be negative: a pointer at 500 on the desktop with the window's left edge at 600 gives
    // -100.
    wx = gx - left;
    wy = gy - top;
  }
  if (SDL_Renderer* r = LogicalRenderer(w)) {
    float lx = 0, ly = 0;
    // The results are rounded down, not towards zero, so a pointer just left of the picture at
    // -0.3 becomes -1 and not column 0.
    SDL_RenderWindowToLogical(r, wx, wy, &lx, &ly);
    *x = static_cast<int32_t>(std::floor(lx));
    *y = static_cast<int32_t>(std::floor(ly));
  } else {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    WindowToPicture(wx, wy, ww, wh, x, y);
  }
  // A full-screen picture is the whole screen: the pointer cannot leave it.
  if ((SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    *x = *x < 0 ? 0 : (*x > 639 ? 639 : *x);
    *y = *y < 0 ? 0 : (*y > 479 ? 479 : *y);
  }
}

uint32_t ReadMouseButtons() {
  Uint32 b = SDL_GetMouseState(nullptr, nullptr);
  uint32_t held = 0;
  if (b & SDL_BUTTON_LMASK) held |= MOUSE_HELD_LEFT;
  if (b & SDL_BUTTON_RMASK) held |= MOUSE_HELD_RIGHT;
  if (b & SDL_BUTTON_MMASK) held |= MOUSE_HELD_MIDDLE;
  // A click that ended before this call is no longer in SDL's state and comes from the noted
  // presses.
  return held | g_presses.TakeButtons();
}

namespace sdl {
// A touchpad tap arrives as a button press and release, often within one
// frame; a touch screen's taps come as the same button events.
void InputNoteEvent(const SDL_Event& e) {
  if (!g_acquired) return;
  if (e.type == SDL_KEYDOWN) {
    // The same mapping as in ReadKeyState, so a noted press lands on the same code as a held key.
    const uint8_t code = KeyCodeFromPhysical(e.key.keysym.scancode);
    if (code != 0) g_presses.NoteKey(code);
  } else if (e.type == SDL_MOUSEBUTTONDOWN) {
    if (e.button.button == SDL_BUTTON_LEFT) g_presses.NoteButtons(MOUSE_HELD_LEFT);
    if (e.button.button == SDL_BUTTON_RIGHT) g_presses.NoteButtons(MOUSE_HELD_RIGHT);
    if (e.button.button == SDL_BUTTON_MIDDLE) g_presses.NoteButtons(MOUSE_HELD_MIDDLE);
  }
}
}  // namespace sdl

// SDL reports the buttons with the system's swap already applied.
bool MouseButtonsSwapped() {
  return false;
}

void SetCursorPosition(int32_t x, int32_t y) {
  SDL_Window* w = sdl::Window();
  if (!w) return;
  int wx = 0, wy = 0;
  if (SDL_Renderer* r = LogicalRenderer(w)) {
    // Aims at the pixel's centre so that ReadMousePosition returns the same pixel. At scale 1.5, x
    // = 11 goes to 17.25, cut to 17, which reads back as 11.33 and so 11; without the half it
    // would go to 16 and read back as 10.
    SDL_RenderLogicalToWindow(r, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, &wx,
                              &wy);
  } else {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    PictureToWindow(x, y, ww, wh, &wx, &wy);
  }
  SDL_WarpMouseInWindow(w, wx, wy);
}

}  // namespace host
