/*
 * Turns keyboard, mouse and joystick reads into snapshots that the rest of the program can query,
 * and folds keys and joystick 0 into one pad word per frame. InitInput has to succeed first; until
 * then the device reads leave everything at zero. ReadMouse refreshes the mouse word on its own,
 * while UpdateVirtualPad reads the keyboard and joysticks, stores the word in the pad's history
 * and passes it to PadEdges for edges and repeat pulses. A failed keyboard or joystick read clears
 * the shared snapshots of all devices.
 */
#include "platform/shell/input.h"

#include <cstring>
#include <utility>

#include "host/clock.h"
#include "host/input.h"

// Slots 0-7 run clockwise from down, and a diagonal slot gives two bits at once. Slots 8-16 are
// the nine buttons; the last three slots give no bits, so a key mapped there never changes the pad
// word.
const uint16_t PadKeyBits[kPadSlots] = {
    PAD_DOWN,    PAD_DOWN | PAD_LEFT,
    PAD_LEFT,    PAD_UP | PAD_LEFT,
    PAD_UP,      PAD_UP | PAD_RIGHT,
    PAD_RIGHT,   PAD_DOWN | PAD_RIGHT,
    PAD_BUTTON1, PAD_BUTTON2,
    PAD_BUTTON3, PAD_BUTTON4,
    PAD_BUTTON5, PAD_BUTTON6,
    PAD_BUTTON7, PAD_BUTTON8,
    PAD_BUTTON9, 0,
    0,           0,
};

const uint16_t DefaultKeyMap[kPadSlots] = {
    DIK_NUMPAD2, DIK_NUMPAD1, DIK_NUMPAD4, DIK_NUMPAD7, DIK_NUMPAD8, DIK_NUMPAD9, DIK_NUMPAD6,
    DIK_NUMPAD3, DIK_Z,       DIK_X,       DIK_C,       DIK_NUMPAD5, DIK_S,       DIK_D,
    DIK_1,       DIK_2,       DIK_ESCAPE,  kNoKey,      kNoKey,      kNoKey,
};

// Directions come from the axes, so slots 0-7 have no buttons.
const uint16_t DefaultJoystickMap[kPadSlots] = {
    0,    0,     0,     0,     0,    0,     0,      0,      0x10,   0x20,
    0x40, 0x400, 0x100, 0x200, 0x80, 0x800, 0x1000, kNoKey, kNoKey, kNoKey,
};

uint8_t KeyboardState[256] = {};
int32_t MouseSwapped = 0;

namespace {

constexpr int32_t kAxisThreshold = 80;
constexpr uint32_t kFastRepeatMs = 66;

bool g_input_ready = false;
bool g_keyboard_ready = false;
int32_t g_mouse_x = 0, g_mouse_y = 0;
uint32_t g_mouse_word = 0;
// Survives ClearAllInput, so a button held through a lost device does not count as newly pressed
// at the next ReadMouse.
uint32_t g_mouse_prev_held = 0;
int32_t g_joystick_count = 0;
JoystickState g_joysticks[host::kMaxJoysticks] = {};

void ClearJoystickStates() {
  std::memset(g_joysticks, 0, sizeof g_joysticks);
}

// A lost device leaves no trace in this frame: no key, no button, no stick.
void ClearAllInput() {
  g_mouse_word = 0;
  std::memset(KeyboardState, 0, sizeof KeyboardState);
  ClearJoystickStates();
}

}  // namespace

int32_t InitInput() {
  // Closes devices left open by an earlier call, so InitInput can be repeated.
  ReleaseInput();
  if (!host::InputOpen()) return 0;
  g_input_ready = true;
  g_keyboard_ready = true;
  MouseSwapped = host::MouseButtonsSwapped() ? 1 : 0;
  g_mouse_x = g_mouse_y = 0;
  g_mouse_word = g_mouse_prev_held = 0;
  g_joystick_count = host::JoystickCount();
  // The count bounds each index into g_joysticks, so it may not exceed the array.
  if (g_joystick_count > host::kMaxJoysticks) g_joystick_count = host::kMaxJoysticks;
  if (g_joystick_count < 0) g_joystick_count = 0;
  ClearAllInput();
  return 1;
}

void ReleaseInput() {
  if (g_input_ready) host::InputClose();
  g_input_ready = g_keyboard_ready = false;
  g_joystick_count = 0;
  g_mouse_x = g_mouse_y = 0;
  g_mouse_word = g_mouse_prev_held = 0;
  MouseSwapped = 0;
  ClearAllInput();
}

void AcquireInput() {
  if (g_input_ready) host::InputAcquire();
  ClearAllInput();
}

void UnacquireInput() {
  if (g_input_ready) host::InputUnacquire();
  ClearAllInput();
}

int32_t ReadKeyboard() {
  if (!g_keyboard_ready) return 0;
  if (host::ReadKeyState(KeyboardState)) return 1;
  // Reacquires for the next call; this frame reports nothing, and a mouse word read earlier in the
  // frame is lost too.
  host::InputAcquire();
  ClearAllInput();
  return 0;
}

int32_t IsKeyDown(int32_t code) {
  if (code < 0 || code > 255) return 0;
  return (KeyboardState[code] & 0x80) != 0 ? 1 : 0;
}

void ReadMouse() {
  if (!g_input_ready) return;
  host::ReadMousePosition(&g_mouse_x, &g_mouse_y);
  uint32_t physical = host::ReadMouseButtons();
  bool left = (physical & host::MOUSE_HELD_LEFT) != 0;
  bool right = (physical & host::MOUSE_HELD_RIGHT) != 0;
  if (MouseSwapped) std::swap(left, right);
  uint32_t held = 0;
  if (left) held |= MOUSE_LEFT;
  if (right) held |= MOUSE_RIGHT;
  if (physical & host::MOUSE_HELD_MIDDLE) held |= MOUSE_MIDDLE;
  // Shifting by 2 moves each held bit to its pressed bit. With right already held and left going
  // down, held is 3, the new bit is 1 and the word becomes 3 | 4 = 7.
  g_mouse_word = held | ((held & ~g_mouse_prev_held) << 2);
  g_mouse_prev_held = held;
}

void GetMouseState(int32_t* x, int32_t* y, uint32_t* buttons) {
  if (x) *x = g_mouse_x;
  if (y) *y = g_mouse_y;
  if (buttons) *buttons = g_mouse_word;
}

int32_t PollJoysticks() {
  for (int32_t n = 0; n < g_joystick_count; ++n) {
    host::JoystickReading r{};
    if (!host::ReadJoystick(n, &r)) {
      ClearAllInput();
      continue;
    }
    g_joysticks[n] = {r.x, r.y, r.buttons};
  }
  return 1;
}

int32_t GetJoystickState(int32_t n, int32_t* x, int32_t* y, uint32_t* buttons) {
  // Only joysticks that exist: the count itself would be one past the table.
  if (n < 0 || n >= g_joystick_count) return 0;
  const JoystickState& j = g_joysticks[n];
  if (x) *x = j.x;
  if (y) *y = j.y;
  if (buttons) *buttons = j.buttons;
  return 1;
}

void InitVirtualPad(VirtualPad* pad, const uint16_t* key_map, const uint16_t* joystick_map) {
  pad->pressed = pad->released = pad->held = pad->repeat = 0;
  pad->repeat_delay = 200;
  pad->repeat_active = 0;
  for (uint32_t& t : pad->press_time) t = kPadNotTracked;
  pad->source = PAD_SOURCE_NONE;
  // The first update steps on from here, so it writes entry 0.
  pad->history_pos = kPadHistory - 1;
  std::memset(pad->history, 0, sizeof pad->history);
  std::memcpy(pad->key_map, key_map ? key_map : DefaultKeyMap, sizeof pad->key_map);
  std::memcpy(pad->joystick_map, joystick_map ? joystick_map : DefaultJoystickMap,
              sizeof pad->joystick_map);
}

void UpdateVirtualPad(VirtualPad* pad, int32_t poll_keyboard, uint16_t injected) {
  // A damaged position (the record is plain data) must not index past the ring.
  pad->history_pos = (pad->history_pos + 1) & (kPadHistory - 1);
  // A reference into the ring: the bits gathered below land in the history directly.
  uint16_t& word = pad->history[pad->history_pos];
  pad->source = PAD_SOURCE_NONE;
  word = 0;
  if (poll_keyboard) ReadKeyboard();

  // An injected 0 is a real frame with nothing held. Injection bypasses the key map and joysticks,
  // though the keyboard snapshot may still have been refreshed above for IsKeyDown.
  if (injected != kPadReadDevices) {
    word = injected;
    if (word != 0) pad->source = PAD_SOURCE_KEYBOARD;
  } else {
    for (int32_t slot = 0; slot < kPadSlots; ++slot) {
      uint16_t code = pad->key_map[slot];
      if (code != kNoKey && IsKeyDown(code)) word |= PadKeyBits[slot];
    }
    if (word != 0) pad->source = PAD_SOURCE_KEYBOARD;

    // Polled after the keys are folded in, because a failed joystick read also zeroes
    // KeyboardState.
    PollJoysticks();
    int32_t x = 0, y = 0;
    uint32_t buttons = 0;
    // The joystick counts only in frames in which no mapped key is down.
    if (pad->source == PAD_SOURCE_NONE && GetJoystickState(0, &x, &y, &buttons)) {
      // The bounds are not symmetric: -80 is still centred, while 80 already counts.
      if (y < -kAxisThreshold) word |= PAD_UP;
      if (y >= kAxisThreshold) word |= PAD_DOWN;
      if (x < -kAxisThreshold) word |= PAD_LEFT;
      if (x >= kAxisThreshold) word |= PAD_RIGHT;
      for (int32_t slot = 8; slot <= 16; ++slot) {
        if (buttons & pad->joystick_map[slot]) word |= PadKeyBits[slot];
      }
      if (word != 0) pad->source = PAD_SOURCE_JOYSTICK;
    }
  }
  PadEdges(pad, word);
}

// Call once per frame: the edges compare with the previous held word, which is overwritten here,
// so a second call with the same word shows no press. Repeat pulses last one call each. With a
// delay of 200, a press at 1000 pulses at once, again in the first call at 1200 or later, then
// whenever 66 ms have passed since the last pulse.
void PadEdges(VirtualPad* pad, uint16_t held) {
  uint32_t now = host::ClockNowMs();
  pad->pressed = static_cast<uint16_t>(held & ~pad->held);
  pad->released = static_cast<uint16_t>(pad->held & ~held);
  pad->held = held;
  uint32_t repeat = pad->repeat;
  // Here i is a bit number of the pad word, not a key-map slot; bits 16-19 never occur in a 16-bit
  // word.
  for (int32_t i = 0; i < kPadSlots; ++i) {
    uint32_t bit = uint32_t{1} << i;
    bool down = (held & bit) != 0;
    if (pad->press_time[i] != kPadNotTracked) {
      repeat &= ~bit;
      if (!down) {
        pad->press_time[i] = kPadNotTracked;
        continue;
      }
      // Unsigned subtraction keeps the interval right when the millisecond clock wraps.
      uint32_t since = now - pad->press_time[i];
      if (!(pad->repeat_active & bit)) {
        if (since >= static_cast<uint32_t>(pad->repeat_delay)) {
          repeat |= bit;
          pad->repeat_active |= bit;
          pad->press_time[i] = now;
        }
      } else if (since >= kFastRepeatMs) {
        repeat |= bit;
        pad->press_time[i] = now;
      }
    } else if (down && !(repeat & bit)) {
      // Release leaves this flag set, so it is cleared here to make a new press wait the full
      // delay again.
      pad->repeat_active &= ~bit;
      pad->press_time[i] = now;
      repeat |= bit;
    }
  }
  pad->repeat = static_cast<uint16_t>(repeat);
}

uint16_t GetPadHistory(const VirtualPad* pad, int32_t frames_back) {
  // The mask wraps negative positions: at position 2, five frames back is -3 & 31 = 29. A value of
  // 32 comes round to the current frame.
  return pad->history[(pad->history_pos - frames_back) & (kPadHistory - 1)];
}

int32_t TestPadButton(VirtualPad pad, uint32_t mouse, int32_t button, int32_t word) {
  uint16_t bits;
  uint32_t left = 0, right = 0;
  switch (word) {
    case PAD_PRESSED:
      bits = pad.pressed;
      left = MOUSE_LEFT_PRESSED;
      right = MOUSE_RIGHT_PRESSED;
      break;
    case PAD_HELD:
      bits = pad.held;
      left = MOUSE_LEFT;
      right = MOUSE_RIGHT;
      break;
    // The mouse word has no released or repeat bits; the masks once used
    // here hit the middle button's bits instead, so the mouse is left out.
    case PAD_RELEASED:
      bits = pad.released;
      break;
    case PAD_REPEAT:
      bits = pad.repeat;
      break;
    default:
      return 0;
  }
  switch (button) {
    case 0:
      return (bits & PAD_BUTTON1) || (mouse & left) ? 1 : 0;
    case 1:
      return (bits & PAD_BUTTON2) || (mouse & right) ? 1 : 0;
    case 2:
      return (bits & PAD_BUTTON3) ? 1 : 0;
    // Index 3 breaks the sequence and tests PAD_BUTTON9, not PAD_BUTTON4.
    case 3:
      return (bits & PAD_BUTTON9) ? 1 : 0;
    default:
      return 0;
  }
}
