/*
 * Runs the controls that the gallery screens are built from. A screen opens its buttons and
 * background, builds a page of tiles, and asks TilesReady before it hands the input to RunGrid,
 * which moves the focus, turns the page or calls the subclass's DecideTile or Leave. Buttons and
 * tiles are registered screen objects that update and draw themselves; the screen keeps plain
 * pointers to them for focus, visibility and closing. Turning a page just sets the state back to
 * building, so the subclass's Update must call BuildPage there.
 */
#include "screens/galleries/gallery_kit.h"

#include <cstdio>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/scene/visual.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"

namespace {

uint16_t Green() {
  return PackScreenColor(0, 255, 0);
}

// The focus frame of a button or tile: filled and outlined additively.
void DrawFocusFrame(const Rect& r, int32_t level) {
  gBackBuffer->FillRect(r.left, r.top, r.right, r.bottom, Green(), BLEND_ADD, level);
  gBackBuffer->FrameRect(r.left, r.top, r.right, r.bottom, Green(), BLEND_ADD, level);
}

bool Decided() {
  return (GamePad.pressed & PAD_BUTTON1) != 0;
}

}  // namespace

void GalleryPageButton::Create(const ScreenObjectParams* params) {
  layer = 1;
  index = tick = params ? params->Word(GALLERY_PARAM_ID) : 0;
  x = params ? params->Word(GALLERY_PARAM_X) : 0;
  y = params ? params->Word(GALLERY_PARAM_Y) : 0;
  const char* set = params ? params->Text(PAGE_BUTTON_PARAM_ANI_NAME) : nullptr;
  ani = gAniCache && set ? gAniCache->Get(gMainFileSystem, set, 1) : nullptr;
  focused = 0;
  visible = 1;
  highlight = 0;
}

void GalleryPageButton::Destroy() {
  ReleaseAniSet();
}

// State 0 waits for the running screen effect to end, 1 is normal use and 2 fades out to Kill.
// With the focus, highlight falls from 256 to 128 in eight updates and stays there.
void GalleryPageButton::Update() {
  if (state == 0) {
    if (!gCurrentScreens.effect) state = 1;
  } else if (state == 1) {
    if (focused && highlight > 128) highlight -= 16;
  } else if (state == 2) {
    const int32_t start = highlight;
    highlight -= 16;
    // At or below 16 rather than at exactly 16: a button that never had the
    // focus closes from 0 and would otherwise never go.
    if (start <= 16) Kill();
  }
}

void GalleryPageButton::Draw() {
  if (!visible || !ani || !gBackBuffer) return;
  ani->Draw(gBackBuffer, x, y, 0, tick, BLEND_COPY, 256);
  const ImageCell* cell = ani->CellAt(0, tick);
  if (focused && cell) {
    Rect r{};
    cell->GetRect(&r, x, y);
    DrawFocusFrame(r, highlight);
  }
}

void GalleryPageButton::Close() {
  state = 2;
}

void GalleryPageButton::FocusOn() {
  highlight = 256;
  focused = 1;
}

void GalleryPageButton::FocusOff() {
  focused = 0;
}

// BuildList runs just for an entry below EntryCount, so subclasses may index their tables by
// entry. An entry whose list stays empty shows the no-data picture and is not viewable.
void ThumbnailTile::Create(const ScreenObjectParams* params) {
  layer = 1;
  entry = params ? params->Word(GALLERY_PARAM_ID) : 0;
  x = params ? params->Word(GALLERY_PARAM_X) : 0;
  y = params ? params->Word(GALLERY_PARAM_Y) : 0;
  counter = params ? params->Word(THUMBNAIL_PARAM_COUNTER) : 0;
  cycle = params ? params->Word(THUMBNAIL_PARAM_CYCLE) : 0;
  for (int32_t& s : strips) s = 256;
  visible = 1;
  focused = 0;
  state = STATE_REVEALING;
  empty = entry < 0 || entry >= EntryCount() ? 1 : 0;
  no_data =
      gPictureCache ? gPictureCache->Get(gThumbnailFileSystem, "Thum_Nodata.bmp", 0) : nullptr;
  if (!empty) BuildList();
  viewable = !empty && !thumbnails.empty() ? 1 : 0;
  shown = 0;
  ShowCurrent();
}

Surface* ThumbnailTile::LoadThumbnail(int32_t picture) {
  if (!gPictureCache) return nullptr;
  char name[32];
  std::snprintf(name, sizeof name, "Thum_%03d.bmp", picture);
  return gPictureCache->Get(gThumbnailFileSystem, name, 0);
}

void ThumbnailTile::ShowCurrent() {
  surface = !thumbnails.empty() ? thumbnails[shown] : no_data;
}

// The surface member merely points at one of the listed pictures or at no_data, so it is cleared
// here without a release of its own.
void ThumbnailTile::Destroy() {
  if (gPictureCache) {
    for (Surface* s : thumbnails) gPictureCache->Release(s);
    if (no_data) gPictureCache->Release(no_data);
  }
  thumbnails.clear();
  no_data = nullptr;
  surface = nullptr;
}

// Each update lets one more strip start, and a started strip needs 256 / 32 = 8 updates. From
// counter 0, strip 0 moves on update 1, strip 5 on update 6, and all are done on update 13; a
// negative counter delays this by as many updates.
void ThumbnailTile::StepStrips() {
  if (counter < kStrips) counter += 1;
  for (int32_t k = 0; k < kStrips && k < counter; ++k) {
    if (strips[k] > 0) strips[k] -= 32;
  }
}

void ThumbnailTile::Update() {
  if (state == STATE_REVEALING) {
    StepStrips();
    if (strips[kStrips - 1] <= 0) {
      counter = 0;
      state = STATE_SHOWN;
    }
  } else if (state == STATE_SHOWN) {
    if (focused && highlight > 128) highlight -= 16;
  } else {
    StepStrips();
    if (strips[kStrips - 1] <= 0) Kill();
  }
  // BuildPage starts the cycle of slot i at i, so the 16 tiles change pictures on different
  // updates: slot 15 on its first, slot 0 on its sixteenth.
  if (++cycle >= 16) {
    cycle = 0;
    if (!thumbnails.empty()) shown = (shown + 1) % static_cast<int32_t>(thumbnails.size());
    ShowCurrent();
  }
}

void ThumbnailTile::Draw() {
  if (!visible || !gBackBuffer) return;
  if (state == STATE_SHOWN) {
    if (!empty && surface) surface->Blit(gBackBuffer, x, y, BLEND_COPY, 256);
    if (focused) DrawFocusFrame({x - 1, y - 1, x + 129, y + 97}, highlight);
    return;
  }
  if (empty || !surface) return;
  for (int32_t k = 0; k < kStrips; ++k) {
    const Rect strip = {0, 16 * k, 128, 16 * k + 16};
    if (state == STATE_REVEALING) {
      if (strips[k] < 256)
        surface->BlitRect(gBackBuffer, x, y + 16 * k, &strip, BLEND_NOISE, strips[k]);
    } else {
      surface->BlitRect(gBackBuffer, x, y + 16 * k, &strip, closing_mode, strips[k]);
    }
  }
}

// Starting from counter 0 leaves out the row delay of the reveal, so the tiles of a page close
// together.
void ThumbnailTile::Close() {
  counter = 0;
  state = STATE_CLOSING;
  for (int32_t& s : strips) s = 256;
}

void ThumbnailTile::FocusOn() {
  highlight = 256;
  focused = 1;
}

void ThumbnailTile::FocusOff() {
  focused = 0;
}

void GalleryScreen::Open(int32_t background) {
  layer = 1;
  focused_button = focused_tile = -1;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "CGMode.Ani", 1) : nullptr;
  const int32_t xs[3] = {361, 465, 585};
  for (int32_t i = 0; i < 3; ++i) {
    ScreenObjectParams p{};
    p.words[GALLERY_PARAM_ID] = i;
    p.words[GALLERY_PARAM_X] = xs[i];
    p.words[GALLERY_PARAM_Y] = 5;
    p.SetPointer(PAGE_BUTTON_PARAM_ANI_NAME, "CGMode.Ani");
    buttons[i] = static_cast<GalleryPageButton*>(AddScreenObject(new GalleryPageButton(), &p));
  }
  ShowVisual(background);
  FadeIn(20);
}

// The buttons and tiles are registered separately, so they must be killed here or they would
// outlive the screen. Kill is used rather than Close, so no closing animation runs.
void GalleryScreen::Destroy() {
  for (GalleryPageButton*& b : buttons) {
    if (b) b->Kill();
    b = nullptr;
  }
  for (ThumbnailTile*& t : tiles) {
    if (t) t->Kill();
    t = nullptr;
  }
  ReleaseAniSet();
}

void GalleryScreen::BuildPage() {
  // Closing tiles carry on by themselves and end in Kill; clearing the slots keeps the screen from
  // reaching them afterwards.
  for (ThumbnailTile*& t : tiles) {
    if (t) t->Close();
    t = nullptr;
  }
  for (int32_t i = 0; i < kTiles; ++i) {
    ScreenObjectParams p{};
    p.words[GALLERY_PARAM_ID] = page * kTiles + i;
    p.words[GALLERY_PARAM_X] = 33 + 148 * (i % 4);
    p.words[GALLERY_PARAM_Y] = 50 + 106 * (i / 4);
    // Row 0 starts at -4 and row 3 at -16, so each row appears four updates after the one above,
    // and the old tiles begin to close before the first new strip shows.
    p.words[THUMBNAIL_PARAM_COUNTER] = -4 * (i / 4 + 1);
    p.words[THUMBNAIL_PARAM_CYCLE] = i;
    tiles[i] = static_cast<ThumbnailTile*>(AddScreenObject(NewTile(), &p));
  }
  // The new tiles take the focus where the old page had it.
  if (focused_tile >= 0 && tiles[focused_tile]) tiles[focused_tile]->FocusOn();
}

bool GalleryScreen::TilesReady() const {
  for (const ThumbnailTile* t : tiles) {
    if (t && t->state != ThumbnailTile::STATE_SHOWN) return false;
  }
  return !gCurrentScreens.effect;
}

void GalleryScreen::SetItemsVisible(int32_t visible) {
  for (GalleryPageButton* b : buttons) {
    if (b) b->visible = visible;
  }
  for (ThumbnailTile* t : tiles) {
    if (t) t->visible = visible;
  }
}

// The old focus is dropped before the new one is set, so at most one item is lit; callers pass -1
// for the side without focus. FocusChanged comes last and sees the new indexes.
void GalleryScreen::Focus(int32_t button, int32_t tile) {
  if (focused_button >= 0 && buttons[focused_button]) buttons[focused_button]->FocusOff();
  if (focused_tile >= 0 && tiles[focused_tile]) tiles[focused_tile]->FocusOff();
  focused_button = button;
  focused_tile = tile;
  if (button >= 0 && buttons[button]) buttons[button]->FocusOn();
  if (tile >= 0 && tiles[tile]) tiles[tile]->FocusOn();
  FocusChanged();
}

// One kind of input acts per call: a direction first, then decide, then cancel, then the mouse.
// Hover needs a moved mouse, so a resting cursor does not take the focus back from the pad.
void GalleryScreen::RunGrid() {
  if (focused_button < 0 && focused_tile < 0) Focus(-1, 0);
  if (GamePad.repeat & (PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT)) {
    Move(GamePad.repeat);
  } else if (!Decide() && !Cancel() && gMouseMoved) {
    Hover();
  }
}

// Needs a focused button or tile, which RunGrid ensures. Up and down wrap through the buttons: up
// from tile 2 remembers column 2 and goes to the remembered button, and up again lands on 12 + 2 =
// 14. With several directions at once, up wins, then down, then left.
void GalleryScreen::Move(uint16_t repeat) {
  const int32_t b = focused_button, t = focused_tile;
  int32_t nb = -1, nt = -1;
  if (repeat & PAD_UP) {
    if (b >= 0) {
      remembered_button = b;
      nt = 12 + remembered_column;
    } else if (t < 4) {
      remembered_column = t;
      nb = remembered_button;
    } else {
      nt = t - 4;
    }
  } else if (repeat & PAD_DOWN) {
    if (b >= 0) {
      remembered_button = b;
      nt = remembered_column;
    } else if (t >= 12) {
      remembered_column = t - 12;
      nb = remembered_button;
    } else {
      nt = t + 4;
    }
  } else if (repeat & PAD_LEFT) {
    if (b >= 0) {
      nb = (b + 2) % 3;
    } else {
      nt = t % 4 == 0 ? t + 3 : t - 1;
    }
  } else {
    if (b >= 0) {
      nb = (b + 1) % 3;
    } else {
      nt = t % 4 == 3 ? t - 3 : t + 1;
    }
  }
  PlaySystemSound(1);
  Focus(nb, nt);
}

// The pad decides on whatever has the focus; a click must also hit it. False lets cancel and hover
// have their turn, while a refused tile still returns true.
bool GalleryScreen::Decide() {
  const bool click = (MouseButtonState & MOUSE_LEFT_PRESSED) != 0;
  bool hit = false;
  if (focused_button >= 0 && buttons[focused_button]) {
    hit = buttons[focused_button]->HitTestCell(MouseX, MouseY) != 0;
  } else if (focused_tile >= 0 && tiles[focused_tile]) {
    hit = tiles[focused_tile]->HitTestSurface(MouseX, MouseY) != 0;
  }
  if (!Decided() && !(click && hit)) return false;
  const int32_t pages = PageCount();
  if (focused_button == 0 || focused_button == 1) {
    page = focused_button == 0 ? (page == 0 ? pages - 1 : page - 1)
                               : (page + 1 >= pages ? 0 : page + 1);
    // 1 is STATE_BUILDING in both gallery subclasses and must stay so, since this base class does
    // not see their enums.
    state = 1;
    PlaySystemSound(2);
  } else if (focused_button == 2) {
    Leave(false);
  } else if (focused_tile >= 0 && tiles[focused_tile] && tiles[focused_tile]->viewable) {
    DecideTile();
  } else {
    PlaySystemSound(5);
  }
  return true;
}

bool GalleryScreen::Cancel() {
  if (!(MouseButtonState & MOUSE_RIGHT_PRESSED) && !(GamePad.pressed & PAD_BUTTON2)) return false;
  Leave(true);
  return true;
}

// The item already focused is skipped, or the sound and the highlight would restart with each
// mouse move over it.
void GalleryScreen::Hover() {
  for (int32_t i = 0; i < 3; ++i) {
    if (i != focused_button && buttons[i] && buttons[i]->HitTestCell(MouseX, MouseY)) {
      PlaySystemSound(1);
      Focus(i, -1);
      break;
    }
  }
  for (int32_t i = 0; i < kTiles; ++i) {
    if (i != focused_tile && tiles[i] && tiles[i]->HitTestSurface(MouseX, MouseY)) {
      PlaySystemSound(1);
      Focus(-1, i);
      break;
    }
  }
}

void GalleryScreen::DrawPageIndicator() const {
  if (!ani || !gBackBuffer) return;
  ani->Draw(gBackBuffer, 427, 16, 2, page + 1, BLEND_COPY, 256);
  ani->Draw(gBackBuffer, 438, 16, 3, 0, BLEND_COPY, 256);
  ani->Draw(gBackBuffer, 449, 16, 2, PageCount(), BLEND_COPY, 256);
}
