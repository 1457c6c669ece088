// The tile dissolve: 825 small diamonds that fade the picture to or from
// black in a sweep from left to right, each its own object on the
// transition layer with its own delay. Variant 0 brings up the picture in
// the back buffer when it starts; variant 1 darkens it and ends with the
// screen filled black.
#pragma once

#include <cstdint>
#include <vector>

#include "adventure/gfx/screen_object.h"

class DissolveTile;

// Columns of tiles (20 pixels apart), rows (20 apart, odd columns 10 lower)
// and the 30 x 20 area of each.
constexpr int32_t DISSOLVE_COLUMNS = 33;
constexpr int32_t DISSOLVE_ROWS = 25;
constexpr int32_t DISSOLVE_TILE_COUNT = DISSOLVE_COLUMNS * DISSOLVE_ROWS;

enum DissolveTileState : int32_t {
  DISSOLVE_WAITING = 0,
  DISSOLVE_FADING = 1,
  DISSOLVE_DONE = 3,
};

// The effect reads the variant; its tiles all of them.
enum DissolveTileParamWord : int32_t {
  DISSOLVE_PARAM_X = SCREEN_PARAM_X,
  DISSOLVE_PARAM_Y = SCREEN_PARAM_Y,
  DISSOLVE_PARAM_STEP = 6,  // sent by the starter, read by neither
  DISSOLVE_PARAM_VARIANT = 8,
  DISSOLVE_PARAM_DELAY = 9,
  DISSOLVE_PARAM_CAPTURE = 22,
  DISSOLVE_PARAM_WORK = 23,
};

class TileDissolveEffect : public ScreenObject {
 public:
  // Word 8 the variant.
  void Create(const ScreenObjectParams* params) override { Init(params); }
  // Deletes the capture and the work surface. They go here, at the reap,
  // and not at the kill: a killed effect stays in its layer until then and
  // may still be drawn, and its tiles draw from both.
  void Destroy() override;
  void Update() override;
  void Draw() override;
  // The slot given up and every tile killed.
  void Kill() override;

  void Init(const ScreenObjectParams* params);

  int32_t variant = 0;
  // What the tiles write and the effect shows (the capture is `surface`).
  Surface* work = nullptr;
  std::vector<DissolveTile*> tiles;  // in creation order, column by column
};

class DissolveTile : public ScreenObject {
 public:
  // Words 2, 3 the top left of its area, 8 the variant, 9 the delay, 22 the
  // capture and 23 the work surface (neither owned).
  void Create(const ScreenObjectParams* params) override;
  void Update() override;
  // Writes the diamond into the work surface while it fades.
  void Draw() override;

  int32_t variant = 0;
  Surface* capture = nullptr;
  Surface* work = nullptr;
};
