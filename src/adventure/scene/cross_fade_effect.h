// A cross-fade from the scene as it stood to the scene with a new background
// visual (or none): both are drawn whole and captured when it starts.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

enum CrossFadeParamWord : int32_t {
  CROSS_FADE_PARAM_VISUAL = SCREEN_PARAM_ID,  // negative: none
  CROSS_FADE_PARAM_STEP = 6,
};

class CrossFadeEffect : public ScreenObject {
 public:
  // Word 1 the visual index (negative: none), word 6 the step.
  void Create(const ScreenObjectParams* params) override;
  // Deletes both pictures.
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Kill() override;

  // The new scene.
  Surface* new_picture = nullptr;
  int32_t fade_step = 1;
};
