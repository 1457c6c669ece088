// Keyboard, mouse and joysticks, and the game's virtual pad.
#pragma once

#include <cstdint>

struct VirtualPad {
  uint16_t pressed;
  uint16_t released;
  uint16_t held;
  uint16_t repeat;
};

// DirectInput key codes the shell reads.
enum : int32_t {
  DIK_F5 = 0x3F,
  DIK_F6 = 0x40,
  DIK_F7 = 0x41,
  DIK_F9 = 0x43,
  DIK_F10 = 0x44,
};

int32_t InitInput();
void ReleaseInput();
void AcquireInput();
void UnacquireInput();
void ReadMouse();
void GetMouseState(int32_t* x, int32_t* y, uint32_t* buttons);
void InitVirtualPad(VirtualPad* pad, const uint16_t* key_map, const uint16_t* joy_map);
void UpdateVirtualPad(VirtualPad* pad, int32_t poll_keyboard, uint16_t injected);
int32_t IsKeyDown(int32_t dik);
