// A script sprite (script commands 121-128): one cell of a script-named .ani
// set with a linear fade and an eased move. Word 1 is the slot number, words
// 2-3 the position, word 8 the cell tick, word 17 the .ani name.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

enum ScriptSpriteParamWord : int32_t {
  SCRIPT_SPRITE_PARAM_SLOT = SCREEN_PARAM_ID,
  SCRIPT_SPRITE_PARAM_X = SCREEN_PARAM_X,
  SCRIPT_SPRITE_PARAM_Y = SCREEN_PARAM_Y,
  SCRIPT_SPRITE_PARAM_TICK = 8,
  SCRIPT_SPRITE_PARAM_ANI_NAME = SCREEN_PARAM_TEXT,
};

class ScriptSprite : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  // A fade of `frames` frames from level `from` to `to` drawn with `blend`;
  // it shows the sprite.
  void StartFade(int32_t blend, int32_t from, int32_t to, int32_t frames);
  // A glide to (x, y) in `steps` frames of steps, steps - 1, ..., 1 parts of
  // steps(steps + 1)/2; it shows the sprite.
  void StartMove(int32_t x, int32_t y, int32_t steps);
  // 1 while its fade runs.
  int32_t IsFading();

  int32_t visible = 1;
  int32_t mode = 0;  // BLEND_COPY until the first fade
  int32_t level = 0;
  int32_t fade_from = 0, fade_to = 0, fade_frames = 0, fade_counter = 0;
  int32_t fading = 0;
  int32_t start_x = 0, start_y = 0, target_x = 0, target_y = 0;
  int32_t move_step = 0, move_progress = 0, move_total = 0;
  int32_t moving = 0;
};

// A new, unregistered object for AddScreenObject.
ScriptSprite* NewScriptSprite();
