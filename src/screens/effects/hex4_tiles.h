// Hexagon highlights on the tiled scroll (script command 129/8): "Hex4.bmp"
// tiles that flash on the scrolled picture's hexagon grid and move with it.
// Word 1 the mode: 0 random cells, 1 a random walk (8 + 7 + ... + 1 tiles
// over 8 frames each), 2 a column of 16 tiles over 16 frames; word 24 the
// TiledScrollEffect decorated.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class TiledScrollEffect;

enum Hex4ParamWord : int32_t {
  HEX4_PARAM_MODE = SCREEN_PARAM_ID,
  HEX4_PARAM_X = SCREEN_PARAM_X,  // Hex4Tile
  HEX4_PARAM_Y = SCREEN_PARAM_Y,  // Hex4Tile
  HEX4_PARAM_SCROLL = 24,
};

// Neither the tiles nor their maker own the scroll, which command 130/4 can
// remove first: they follow it only while it is the one in effect slot 15
// (a closed scroll no longer moves), and keep its last offset after that.
class ScrollFollower {
 public:
  void Follow(TiledScrollEffect* scroll);
  // Reads the scroll's offset while it is still in its slot.
  void Refresh();
  bool HasScroll() const { return scroll_ != nullptr; }

  int32_t scroll_x = 0, scroll_y = 0;
  int32_t width = 0, height = 0;  // of the scroll's picture

 private:
  TiledScrollEffect* scroll_ = nullptr;
};

class Hex4Tiles : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;

  int32_t mode = 0;
  int32_t count = 16;  // tiles of the next frame
  int32_t column = 0, row = 0;
  ScrollFollower scroll;

 private:
  void AddTile(int32_t c, int32_t r);
};

// Words 2, 3 its place on the picture; word 24 the scroll. It holds its own
// reference to "Hex4.bmp".
class Hex4Tile : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t base_x = 0, base_y = 0;  // the scroll's offset at creation
  int32_t level = 256;
  ScrollFollower scroll;
};

Hex4Tiles* NewHex4Tiles();
