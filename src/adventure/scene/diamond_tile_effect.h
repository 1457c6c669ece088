// The diamond tiles: 81 large diamonds cut from the screen, each its own
// object on the transition layer that changes at a random moment with a
// sound. Variant 0 brings them in through noise over black; variant 1 makes
// them vanish in an additive flash and ends with the screen filled black.
#pragma once

#include <cstdint>
#include <vector>

#include "adventure/gfx/screen_object.h"

class DiamondTile;
class SoundBuffer;

constexpr int32_t DIAMOND_COLUMNS = 9;
constexpr int32_t DIAMOND_ROWS = 9;
constexpr int32_t DIAMOND_TILE_COUNT = DIAMOND_COLUMNS * DIAMOND_ROWS;
constexpr int32_t DIAMOND_SIZE = 80;

enum DiamondTileState : int32_t {
  DIAMOND_WAITING = 0,
  DIAMOND_CHANGING = 1,
  DIAMOND_DONE = 2,
};

// The effect reads the variant; its tiles all four.
enum DiamondTileParamWord : int32_t {
  DIAMOND_PARAM_X = SCREEN_PARAM_X,
  DIAMOND_PARAM_Y = SCREEN_PARAM_Y,
  DIAMOND_PARAM_STEP = 6,  // sent by the starter, read by neither
  DIAMOND_PARAM_VARIANT = 8,
  DIAMOND_PARAM_DELAY = 9,
};

class DiamondTileEffect : public ScreenObject {
 public:
  // Word 8 the variant.
  void Create(const ScreenObjectParams* params) override;
  void Update() override;
  // Black under the tiles unless the fill mode covers the screen.
  void Draw() override;
  // The slot given up and every tile killed.
  void Kill() override;

  int32_t variant = 0;
  std::vector<DiamondTile*> tiles;  // in creation order, column by column
};

class DiamondTile : public ScreenObject {
 public:
  // Words 2, 3 the top left of its 80 x 80 square, 8 the variant, 9 the
  // delay. The diamond is cut from the back buffer as it stands.
  void Create(const ScreenObjectParams* params) override;
  // Deletes its picture and gives the sound back.
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t variant = 0;
  SoundBuffer* sound = nullptr;
};
