// The demo logo before the title: a 40-frame driver that holds the demo slot
// (the script waits for it to empty) and starts the logo flash and a
// heartbeat line, which then live on their own.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class SoundBuffer;

class DemoLogo : public ScreenObject {
 public:
  static constexpr int32_t kFrames = 40;

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
};

// "Demo.ani" animation 1 frame 0: 8 frames opening out from a line, then
// "Title03.wav" and an additive flash that fades from 512 by 16 a frame.
class DemoLogoPicture : public ScreenObject {
 public:
  enum : int32_t { STATE_OPENING = 0, STATE_FLASH = 1 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  SoundBuffer* sound = nullptr;
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
DemoLogo* NewDemoLogo();
