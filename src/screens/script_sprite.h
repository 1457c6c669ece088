// A script sprite: word 1 id, words 2-3 position, word 8 the cell tick, word
// 17 the .ani name.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class ScriptSprite : public ScreenObject {
 public:
  void StartFade(int32_t blend, int32_t from, int32_t to, int32_t frames);
  void StartMove(int32_t x, int32_t y, int32_t steps);
  // 1 while its fade runs.
  int32_t IsFading();

  int32_t visible = 1;
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
ScriptSprite* NewScriptSprite();
