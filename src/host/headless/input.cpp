/*
 * Plays the keyboard, joysticks and mouse from one state object, which the controls write and the
 * game's calls read. Keyboard and joystick reads work only after InputOpen and while acquired;
 * mouse reads check neither. Presses also go to a latch, so that one released before the next read
 * is still seen.
 */
#include <cstring>

#include "host/common/press_latch.h"
#include "host/headless/input_control.h"
#include "host/input.h"

namespace host {
namespace {

struct InputState {
  bool available = true;
  bool foreground = true;
  bool open = false;
  bool acquired = false;
  bool keyboard_fails = false;
  uint8_t keys[256] = {};
  int32_t joystick_count = 0;  // scripted: present at open
  int32_t joysticks_open = 0;  // found by the last open
  JoystickReading sticks[kMaxJoysticks] = {};
  bool stick_fails[kMaxJoysticks] = {};
  int32_t mouse_x = 0, mouse_y = 0;
  uint32_t mouse_buttons = 0;
  bool swapped = false;
  int32_t cursor_sets = 0;
  common::PressLatch presses;  // taps set and cleared before a read
};

InputState& S() {
  static InputState state;
  return state;
}

bool ValidStick(int32_t index) {
  return index >= 0 && index < kMaxJoysticks;
}

}  // namespace

bool InputOpen() {
  auto& s = S();
  if (!s.available) return false;
  s.open = true;
  // The count is fixed here: a joystick scripted later appears only at the next open.
  s.joysticks_open = s.joystick_count;
  // The result is ignored on purpose of the contract: in the background the open still succeeds,
  // with the input not acquired.
  InputAcquire();
  return true;
}

void InputClose() {
  auto& s = S();
  s.open = false;
  s.acquired = false;
  s.joysticks_open = 0;
}

bool InputAcquire() {
  auto& s = S();
  // Presses noted before this point are dropped, even when acquiring fails, so the game does not
  // see old taps when it comes back.
  s.presses.Clear();
  s.acquired = s.open && s.foreground;
  return s.acquired;
}

void InputUnacquire() {
  S().acquired = false;
}

bool ReadKeyState(uint8_t state[256]) {
  auto& s = S();
  if (!s.acquired || s.keyboard_fails) return false;
  std::memcpy(state, s.keys, 256);
  // Must follow the copy, which would otherwise overwrite the latched keys.
  s.presses.TakeKeys(state);
  return true;
}

int32_t JoystickCount() {
  return S().joysticks_open;
}

bool ReadJoystick(int32_t index, JoystickReading* out) {
  const auto& s = S();
  // The index is checked before it is used on stick_fails. joysticks_open stays within the arrays
  // because SetJoystickCount clamps the count it is taken from.
  if (index < 0 || index >= s.joysticks_open || !s.acquired || s.stick_fails[index]) return false;
  *out = s.sticks[index];
  return true;
}

void ReadMousePosition(int32_t* x, int32_t* y) {
  *x = S().mouse_x;
  *y = S().mouse_y;
}

uint32_t ReadMouseButtons() {
  return S().mouse_buttons | S().presses.TakeButtons();
}
bool MouseButtonsSwapped() {
  return S().swapped;
}

void SetCursorPosition(int32_t x, int32_t y) {
  auto& s = S();
  s.mouse_x = x;
  s.mouse_y = y;
  ++s.cursor_sets;
}

namespace headless {

void ResetInput() {
  S() = InputState{};
}

void SetKeyDown(int32_t code, bool down) {
  if (code < 0 || code > 255) return;
  S().keys[code] = down ? 0x80 : 0;
  // Only the press is noted. The release clears the held byte but leaves the note for the next
  // read.
  if (down) S().presses.NoteKey(static_cast<uint8_t>(code));
}

void ReleaseAllKeys() {
  std::memset(S().keys, 0, sizeof S().keys);
}
void SetKeyboardFails(bool fails) {
  S().keyboard_fails = fails;
}

void SetForeground(bool foreground) {
  S().foreground = foreground;
  // Losing the foreground ends the acquisition at once; regaining it does not bring it back until
  // InputAcquire is called.
  if (!foreground) S().acquired = false;
}

void SetInputAvailable(bool available) {
  S().available = available;
}

void SetJoystickCount(int32_t count) {
  if (count < 0) count = 0;
  if (count > kMaxJoysticks) count = kMaxJoysticks;
  S().joystick_count = count;
}

void SetJoystick(int32_t index, int32_t x, int32_t y, uint32_t buttons) {
  if (ValidStick(index)) S().sticks[index] = {x, y, buttons};
}

void SetJoystickFails(int32_t index, bool fails) {
  if (ValidStick(index)) S().stick_fails[index] = fails;
}

void SetMouse(int32_t x, int32_t y, uint32_t buttons) {
  // Notes only buttons going from up to down: with 0x1 held, a new state of 0x3 notes 0x2. It has
  // to run before the old buttons are overwritten.
  S().presses.NoteButtons(buttons & ~S().mouse_buttons);
  S().mouse_x = x;
  S().mouse_y = y;
  S().mouse_buttons = buttons;
}

void SetMouseButtonsSwapped(bool swapped) {
  S().swapped = swapped;
}

void ApplyInputFrame(const InputFrame& frame) {
  // The frame lists only keys that are down, so the others must be released first. A key held over
  // several frames is noted as a press in each.
  ReleaseAllKeys();
  for (uint8_t code : frame.keys_down) SetKeyDown(code, true);
  SetMouse(frame.mouse_x, frame.mouse_y, frame.mouse_buttons);
  S().sticks[0] = frame.joystick0;
}

InputRecord GetInputRecord() {
  const auto& s = S();
  return {s.open, s.acquired, s.joysticks_open, s.cursor_sets, s.mouse_x, s.mouse_y};
}

}  // namespace headless
}  // namespace host
