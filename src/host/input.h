// Keyboard, joysticks and mouse as the game reads them: the keyboard as a
// 256-entry table indexed by the game's key codes (the scan-code numbering
// its settings file stores), joysticks with axes in -100..100 and 32 button
// bits, the mouse in the 640 x 480 picture's coordinates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// Brings the input devices up (keyboard, mouse, the joysticks attached now).
// False when no input can be read at all.
bool InputOpen();
void InputClose();
// Input is read only while acquired, which the game does while its window is
// in the foreground. Acquiring fails while the window lacks the focus.
bool InputAcquire();
void InputUnacquire();

// Bit 7 of byte k is set while the key with code k is down. False when the
// keyboard cannot be read (not acquired); `state` is then left alone.
bool ReadKeyState(uint8_t state[256]);

constexpr int32_t kMaxJoysticks = 16;
struct JoystickReading {
  int32_t x, y;      // -100..100, 0 centred; +y is down
  uint32_t buttons;  // bit j = button j down
};
// Joysticks found by InputOpen, at most kMaxJoysticks.
int32_t JoystickCount();
// False when the read fails (not acquired, or the joystick was unplugged:
// an unplugged one fails that one read and afterwards reads centred with
// no button down).
bool ReadJoystick(int32_t index, JoystickReading* out);

enum : uint32_t {
  MOUSE_HELD_LEFT = 0x1,
  MOUSE_HELD_RIGHT = 0x2,
  MOUSE_HELD_MIDDLE = 0x4,
};
// The pointer in picture coordinates: the client area of the 640 x 480
// picture, whatever the window's size or letterbox. Windowed, it may lie
// outside 0..639 x 0..479; in full screen it is kept inside.
void ReadMousePosition(int32_t* x, int32_t* y);
// MOUSE_HELD_ bits of the buttons as the hardware reports them.
uint32_t ReadMouseButtons();
// Whether the system swaps the primary and secondary buttons, so that the
// game must swap them back.
bool MouseButtonsSwapped();
// Moves the pointer to a point of the picture.
void SetCursorPosition(int32_t x, int32_t y);

// --- Shared by the backends (and their tests) ---

// Physical key numbers (USB HID keyboard usages, 4 = A; media keys from 258 on)
// with the key code each one reports.
struct KeyCodeEntry {
  uint16_t physical;
  uint8_t code;
};
const KeyCodeEntry* KeyCodeTable(size_t* count);
// 0 for a key the game has no code for.
uint8_t KeyCodeFromPhysical(int32_t physical);

// Maps a point of a window of `window_w` x `window_h` showing the picture
// scaled to fit and centred (letterboxed) onto the picture, and back.
void WindowToPicture(int32_t wx, int32_t wy, int32_t window_w, int32_t window_h, int32_t* px,
                     int32_t* py);
void PictureToWindow(int32_t px, int32_t py, int32_t window_w, int32_t window_h, int32_t* wx,
                     int32_t* wy);

}  // namespace host
