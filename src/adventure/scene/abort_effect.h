// The abort: flashing grid squares and a blur, a burst of noise, then the
// picture collapses into a white line that fades, ending black.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class SoundBuffer;

enum AbortState : int32_t {
  ABORT_GRID = 0,      // squares flash on the blurring capture (16 updates)
  ABORT_NOISE = 1,     // the capture through rising noise (16)
  ABORT_COLLAPSE = 2,  // the picture drawn out of an ever thinner band (8)
  ABORT_LINE = 3,      // a white line along the middle fades (16)
};

class AbortEffect : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  // The slot given up and the fill mode on with black, then the capture and
  // the sound released.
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
