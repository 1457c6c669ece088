// The logout: sparks over a whitened capture that melts in a smearing blur,
// ending black.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class SoundBuffer;

class LogoutEffect : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  // The slot given up and the fill mode on with black, then the capture,
  // the sparks and the sound released.
  void Destroy() override;
  void Update() override;
  void Draw() override;

  SoundBuffer* sound = nullptr;

 private:
  // The screen black from this frame on (the fill mode, and no more drawing
  // of the capture) and the effect killed; the slot stays taken until the
  // reap, so that the script goes on once the effect has gone.
  void End();
};
