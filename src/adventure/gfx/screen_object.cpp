/*
 * Supplies the hit tests screen objects share, the reset made at registration and the return of an
 * .ani set. The manager calls Reset just before Create, so values Create sets survive and earlier
 * ones in the reset fields are lost.
 */
#include "adventure/gfx/screen_object.h"

#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/image_cell.h"
#include "adventure/gfx/surface.h"

int32_t ScreenObject::HitTestCell(int32_t px, int32_t py) {
  const ImageCell* cell = ani ? ani->CellAt(animation, tick) : nullptr;
  if (!cell) return 0;
  Rect r;
  cell->GetRect(&r, x, y);
  return px >= r.left && px < r.right && py >= r.top && py < r.bottom ? 1 : 0;
}

int32_t ScreenObject::HitTestSurface(int32_t px, int32_t py) {
  if (!surface) return 0;
  return px >= x && px < x + surface->Width() && py >= y && py < y + surface->Height() ? 1 : 0;
}

void ScreenObject::Reset() {
  layer = 8;
  x = y = 0;
  offset_x = offset_y = 0;
  value = 64;
  value2 = 0;
  animation = tick = 0;
  state = counter = 0;
  dead = 0;
  // The pointers are dropped without a release, so an object must not own anything through them
  // before it is registered.
  surface = nullptr;
  resource = nullptr;
  ani = nullptr;
}

void ScreenObject::ReleaseAniSet() {
  if (ani && gAniCache) gAniCache->Release(ani);
  // Cleared so that a second call does not give the same reference back again.
  ani = nullptr;
}
