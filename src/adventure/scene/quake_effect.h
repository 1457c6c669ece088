// A screen quake, optionally with a white flash: the captured scene drawn at
// a random offset that shrinks by the decay every frame. The battle runs on
// underneath and nothing cuts it short.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

enum QuakeParamWord : int32_t {
  QUAKE_PARAM_AMPLITUDE = 8,
  QUAKE_PARAM_AMPLITUDE_DECAY = 9,
  QUAKE_PARAM_FLASH_LEVEL = 10,
  QUAKE_PARAM_FLASH_DECAY = 11,
};

class QuakeEffect : public ScreenObject {
 public:
  // Words 8 amplitude, 9 amplitude decay, 10 flash level, 11 flash decay.
  void Create(const ScreenObjectParams* params) override { Init(params); }
  // Deletes the capture.
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Kill() override;

  void Init(const ScreenObjectParams* params);

  int32_t amplitude = 0;
  int32_t amplitude_decay = 1;
  int32_t flash_level = 0;
  int32_t flash_decay = 0;
  int32_t blend = 0;
};
