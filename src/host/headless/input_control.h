// Input controls of the headless host: the test or tool sets the state of
// the keyboard, the joysticks and the mouse before each frame; the game reads
// it back through host/input.h exactly as it would read the devices.
#pragma once

#include <cstdint>
#include <vector>

#include "host/input.h"

namespace host::headless {

// Back to the start state: devices available, foreground, no key or button
// down, no joystick, mouse at (0, 0), buttons not swapped, no failures.
void ResetInput();

// Key by the game's key code (0..255). A key or button set down and up again
// before the game reads the devices reads as down once, as on the real host.
void SetKeyDown(int32_t code, bool down);
void ReleaseAllKeys();
// While set, keyboard reads fail (a lost device).
void SetKeyboardFails(bool fails);
// While cleared, acquiring fails (the window is in the background).
void SetForeground(bool foreground);
// When cleared, InputOpen reports that no input is available.
void SetInputAvailable(bool available);

// Joysticks present when InputOpen runs (0..kMaxJoysticks).
void SetJoystickCount(int32_t count);
void SetJoystick(int32_t index, int32_t x, int32_t y, uint32_t buttons);
// While set, reads of that joystick fail.
void SetJoystickFails(int32_t index, bool fails);

// Pointer in picture coordinates and MOUSE_HELD_ bits as the hardware reports them.
void SetMouse(int32_t x, int32_t y, uint32_t buttons);
void SetMouseButtonsSwapped(bool swapped);

// The whole device state of one frame, for scripts that run many frames.
struct InputFrame {
  std::vector<uint8_t> keys_down;  // key codes
  int32_t mouse_x = 0, mouse_y = 0;
  uint32_t mouse_buttons = 0;
  JoystickReading joystick0{};
};
// Replaces the keys, the mouse and joystick 0 with the frame's state.
void ApplyInputFrame(const InputFrame& frame);

struct InputRecord {
  bool open;
  bool acquired;
  int32_t joysticks_open;
  int32_t cursor_sets;  // SetCursorPosition calls since the reset
  int32_t mouse_x, mouse_y;
};
InputRecord GetInputRecord();

}  // namespace host::headless
