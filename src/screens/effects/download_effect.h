// The download gauge (script command 70): two caps open out from the
// centre, a green bar fills in runs of random length with short pauses, a
// sound marks the end and the gauge collapses into the centre. The script
// waits (WAIT_DOWNLOAD) until the collapse ends; the gauge itself lets it run
// on.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class SoundBuffer;

class DownloadEffect : public ScreenObject {
 public:
  enum : int32_t { STATE_OPENING = 0, STATE_RUNNING = 1, STATE_PAUSED = 2, STATE_CLOSING = 3 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t progress = 0;  // the opening and closing progress, the bar length while running
  int32_t total = 36;
  int32_t run = 0;  // frames of the bar's run before the next pause
  int32_t glow = 0;
  int32_t glow_step = 16;
  SoundBuffer* sound = nullptr;
};

// A new, unregistered object for AddScreenObject.
DownloadEffect* NewDownloadEffect();
