/*
 * Spawns fading tiles that keep their place on a scrolling picture. Hex4Tiles picks grid cells
 * according to its mode, and AddTile converts them to screen positions using the scroll's current
 * offset. Each tile gets its own copy of the ScrollFollower, then moves and fades independently of
 * its maker. Refresh must run before the offsets are used, since it also drops a scroll that has
 * left its slot.
 */
#include "screens/effects/hex4_tiles.h"

#include "adventure/base/file_systems.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "screens/effects/tiled_scroll_effect.h"

namespace {

constexpr int32_t kScrollSlot = 15;

Surface* GetHex4() {
  return gPictureCache ? gPictureCache->Get(gMainFileSystem, "Hex4.bmp", 0) : nullptr;
}

void ReleasePicture(Surface** picture) {
  if (gPictureCache && *picture) gPictureCache->Release(*picture);
  *picture = nullptr;
}

}  // namespace

void ScrollFollower::Follow(TiledScrollEffect* scroll) {
  scroll_ = scroll;
  // The size is read before Refresh checks the slot, so the scroll passed in must still exist. The
  // size is kept after the scroll is dropped.
  width = scroll ? scroll->Width() : 0;
  height = scroll ? scroll->Height() : 0;
  Refresh();
}

void ScrollFollower::Refresh() {
  // Only the pointers are compared here; the scroll is not read until it is known to be in the
  // slot. Once dropped it is not picked up again, and the last offsets stay.
  if (scroll_ && gStaffRollObjects[kScrollSlot] != scroll_) scroll_ = nullptr;
  if (!scroll_) return;
  scroll_x = scroll_->x;
  scroll_y = scroll_->y;
}

Hex4Tiles* NewHex4Tiles() {
  return new Hex4Tiles();
}

void Hex4Tiles::Create(const ScreenObjectParams* params) {
  layer = 8;
  mode = params ? params->Word(HEX4_PARAM_MODE) : 0;
  scroll.Follow(params ? params->Pointer<TiledScrollEffect>(HEX4_PARAM_SCROLL) : nullptr);
  count = 16;
  state = 0;
  counter = 0;
  surface = GetHex4();
  if (mode == 0) {
    count = 8;
  } else if (mode == 1) {
    column = GameRand() % 14 - 1;
    row = GameRand() % 9 - 1;
    count = 8;
  } else if (mode == 2) {
    column = GameRand() % 14;
    row = -2;
    count = 16;
  }
}

void Hex4Tiles::Destroy() {
  ReleasePicture(&surface);
}

void Hex4Tiles::AddTile(int32_t c, int32_t r) {
  const int32_t w = scroll.width, h = scroll.height;
  // Grid cells 1/28 of the picture wide and 1/18 high, odd columns half a
  // row lower; the floored modulo keeps negative offsets on the grid, and a
  // picture too small for the grid puts every tile at the cell's corner.
  const int32_t gx = w * c / 28;
  // Even columns get the extra half row: with h = 360 and r = 3, column 2 gives 60 + 10 = 70 and
  // column 3 gives 60.
  const int32_t gy = h * r / 18 + (c % 2 == 0 ? h / 36 : 0);
  ScreenObjectParams p{};
  // The pattern repeats every two columns across and every row down, hence the different divisors.
  // With w = 560, column 3 and an offset of -10, x is 60 + 30 + 16 = 106.
  p.words[HEX4_PARAM_X] = gx + FloorMod(scroll.scroll_x, w / 14) + 16;
  p.words[HEX4_PARAM_Y] = gy + FloorMod(scroll.scroll_y, h / 18);
  auto* tile = new Hex4Tile();
  // The follower must be copied before AddScreenObject, because the tile's Create reads it.
  tile->scroll = scroll;
  AddScreenObject(tile, &p);
}

void Hex4Tiles::Update() {
  if (state != 0) {
    if (++counter >= 32) Kill();
    return;
  }
  scroll.Refresh();
  if (mode == 0) {
    for (int32_t i = 0; i < count; ++i) {
      const int32_t c = GameRand() % 14 - 1;
      const int32_t r = GameRand() % 9 - 1;
      AddTile(c, r);
    }
  } else if (mode == 1) {
    for (int32_t i = 0; i < count; ++i) {
      AddTile(column, row);
      column += GameRand() % 3 - 1;
      row += GameRand() % 3 - 1;
    }
  } else if (mode == 2) {
    AddTile(column, row);
    row += 1;
  }
  // In modes 0 and 1 count is also the number of tiles per frame, so lowering it thins out each
  // following frame.
  if (--count <= 0) {
    state = 1;
    counter = 0;
  }
}

// The tile's `scroll` is set by its maker before it is registered.
void Hex4Tile::Create(const ScreenObjectParams* params) {
  layer = 9;
  x = params ? params->Word(HEX4_PARAM_X) : 0;
  y = params ? params->Word(HEX4_PARAM_Y) : 0;
  scroll.Refresh();
  base_x = scroll.scroll_x;
  base_y = scroll.scroll_y;
  level = 256;
  surface = GetHex4();
}

void Hex4Tile::Destroy() {
  ReleasePicture(&surface);
}

void Hex4Tile::Update() {
  scroll.Refresh();
  level -= 16;
  if (level <= 0) Kill();
}

void Hex4Tile::Draw() {
  if (!surface || !gBackBuffer) return;
  // Only the scroll's movement since creation is added: a tile made at x = 50 with offset 100 is
  // drawn at 58 once the offset is 108.
  surface->Blit(gBackBuffer, scroll.scroll_x + x - base_x, scroll.scroll_y + y - base_y, BLEND_ADD,
                level);
}
