/*
 * Moves and fades an item with counters whose step shrinks by 1 an update, so it starts fast and
 * lands exactly on its goal. Create renders the cell into an owned picture, and Update advances
 * slide and flash independently. Draw shows the flash instead of the slide's fade while flash_on
 * is set. Close sets the counters up to run down, and that slide ends in Kill.
 */
#include "adventure/scene/menu_widget.h"

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/surface.h"
#include "platform/raster/display.h"

namespace {}  // namespace

MenuWidget::~MenuWidget() {
  delete surface;
  surface = nullptr;
  delete white;
  white = nullptr;
}

void MenuWidget::Create(const ScreenObjectParams* params) {
  total = 36;
  flash_on = 0;
  // The first 8 is already counted: 8 + 7 + ... + 1 = 36 = total, so the slide takes seven
  // updates.
  counter = 8;
  step = 7;
  state = STATE_SLIDE_IN;
  if (!params) return;
  const MenuWidgetParams m = MenuWidgetParams::Read(*params);
  index = m.id;
  animation = m.animation;
  tick = m.tick;
  x = origin_x = m.start_x;
  y = origin_y = m.start_y;
  target_x = m.target_x;
  target_y = m.target_y;
  exit_x = m.exit_x;
  exit_y = m.exit_y;

  // The cell goes in with its hot spot on (0, 0), as the menus' layouts
  // expect (their cells have the hot spot at the top left).
  const char* name = m.ani_name;
  AniSet* set = name && gAniCache ? gAniCache->Get(gMainFileSystem, name, 1) : nullptr;
  if (const ImageCell* cell = set ? set->CellAt(animation, tick) : nullptr) {
    surface = new Surface(cell->Width(), cell->Height(), 1);
    cell->Draw(surface, 0, 0, BLEND_COPY, 256);
    white = new Surface(surface->Width(), surface->Height(), 1);
    surface->Blit(white, 0, 0, BLEND_SILHOUETTE, PackScreenColor(255, 255, 255));
  }
  if (set) gAniCache->Release(set);
  Compose(params);
}

void MenuWidget::Destroy() {
  ReleaseAniSet();
  delete surface;
  surface = nullptr;
  delete white;
  white = nullptr;
}

void MenuWidget::Update() {
  if (state == STATE_SLIDE_IN) {
    counter += step;
    step -= 1;
    if (step <= 0) state = STATE_REST;
    x = origin_x + (target_x - origin_x) * counter / total;
    y = origin_y + (target_y - origin_y) * counter / total;
  } else if (state == STATE_SLIDE_OUT) {
    counter -= step;
    step -= 1;
    if (step <= 0) Kill();
    x = origin_x + (exit_x - origin_x) * (total - counter) / total;
    y = origin_y + (exit_y - origin_y) * (total - counter) / total;
  }
  if (flash_on && flash_step > 0) {
    flash_progress += flash_step;
    flash_step -= 1;
    // Adds 1, 2, up to 8: the same 36 as flash_progress, but slow at first.
    flash_rise += 8 - flash_step;
  }
}

void MenuWidget::Draw() {
  if (!surface || !gBackBuffer || total == 0) return;
  if (!flash_on) {
    surface->Blit(gBackBuffer, x, y, BLEND_ALPHA, counter * 256 / total);
    return;
  }
  // Falls from 256, full white, to 128, half-way, where a focused item stays until FocusOff.
  surface->Blit(gBackBuffer, x, y, BLEND_FADE_WHITE, 256 - flash_progress * 128 / total);
  if (!white) return;
  // The white band grows from the centre line to the full height while it
  // fades out.
  const int32_t h = surface->Height();
  // With height 40 and progress 8 the band is 320 / 36 = 8 rows, starting 16 below y.
  const int32_t band = h * flash_progress / total;
  const int32_t top = y + (h - band) / 2;
  const Rect dst = {x, top, x + surface->Width(), top + band};
  white->BlitStretch(gBackBuffer, &dst, nullptr, BLEND_ALPHA, 256 - flash_progress * 256 / total);
}

void MenuWidget::Close() {
  // With the flash still on, Draw would not fade the item out.
  FocusOff();
  origin_x = x;
  origin_y = y;
  target_x = exit_x;
  target_y = exit_y;
  // 12 + 11 + ... + 1 = 78, so counter reaches 0 on the twelfth update, exactly at the exit.
  total = counter = 78;
  step = 12;
  state = STATE_SLIDE_OUT;
}

int32_t MenuWidget::HitTestCell(int32_t px, int32_t py) {
  return HitTestSurface(px, py);
}

void MenuWidget::Compose(const ScreenObjectParams*) {}

void MenuWidget::FocusOn() {
  flash_on = 1;
  flash_progress = 0;
  flash_step = 8;
  flash_rise = 0;
  total = 36;
}

void MenuWidget::FocusOff() {
  flash_on = 0;
}
