// The tiled scroll of script command 129/7 (effect slot 15): a script-named
// bitmap (word 17, at least 640 x 480 to cover the screen) tiled over the
// whole screen at an offset the script can swing with MoveBy.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

enum TiledScrollParamWord : int32_t {
  TILED_SCROLL_PARAM_PICTURE = SCREEN_PARAM_TEXT,
};

class TiledScrollEffect : public ScreenObject {
 public:
  enum : int32_t { STATE_APPEARING = 0, STATE_SHOWN = 1, STATE_MOVING = 2, STATE_LEAVING = 3 };
  static constexpr int32_t kMoveTotal = 136;

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  // Moves the offset by (dx, dy), eased over 16 frames.
  void MoveBy(int32_t dx, int32_t dy);

  int32_t Width() const;
  int32_t Height() const;

  // The offset is (x, y).
  int32_t start_x = 0, start_y = 0, target_x = 0, target_y = 0;
  int32_t progress = 0;
  int32_t level = 256;
};

TiledScrollEffect* NewTiledScrollEffect();
