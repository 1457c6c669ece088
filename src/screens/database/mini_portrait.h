// The small picture of the chosen companion item at the lower left of the
// detail window, sliding in from the left. Word 1 (0-5) picks the picture.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

constexpr int32_t MINI_PORTRAIT_COUNT = 6;

// "mini_<name>.bmp" of the small items 13-18, in that order.
extern const char* const kMiniPortraitNames[MINI_PORTRAIT_COUNT];

enum MiniPortraitParamWord : int32_t {
  MINI_PORTRAIT_PARAM_PICTURE = SCREEN_PARAM_ID,
};

class MiniPortrait : public ScreenObject {
 public:
  enum : int32_t { STATE_SLIDING_IN = 0, STATE_SHOWN = 1, STATE_SLIDING_OUT = 2 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t total = 36;
};

MiniPortrait* NewMiniPortrait();
