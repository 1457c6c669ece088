/*
 * Fades the picture in or out through a grid of small tiles that share two surfaces. The effect
 * owns the capture, which the tiles read, and the work surface, which they write and the effect
 * puts on screen. Each tile counts down its delay and then raises its level in Update, but it
 * reaches its done state in Draw, so the effect can end only after the tiles have been drawn. The
 * battle is held from Init until the last tile is done.
 */
#include "adventure/scene/tile_dissolve_effect.h"

#include <algorithm>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/scene/pixel_passes.h"
#include "adventure/scene/transition.h"

namespace {

constexpr int32_t kTileRows = 20;
constexpr int32_t kLevelStep = 16;

}  // namespace

void TileDissolveEffect::Init(const ScreenObjectParams* params) {
  layer = SCREEN_LAYER_EFFECT;
  variant = params && params->Word(DISSOLVE_PARAM_VARIANT) == 1 ? 1 : 0;
  TakeEffectSlot(this);
  surface = CaptureBackBuffer();
  // Darkening starts from the picture, brightening from black.
  work = CaptureBackBuffer();
  if (work && variant == 0) work->Clear();
  tiles.reserve(DISSOLVE_TILE_COUNT);
  for (int32_t c = 0; c < DISSOLVE_COLUMNS; ++c) {
    for (int32_t r = 0; r < DISSOLVE_ROWS; ++r) {
      ScreenObjectParams p{};
      p.words[DISSOLVE_PARAM_X] = 20 * c - 10;
      p.words[DISSOLVE_PARAM_Y] = c % 2 == 0 ? 20 * r - 10 : 20 * r;
      p.words[DISSOLVE_PARAM_VARIANT] = variant;
      // The delay grows by one per column, and odd rows wait two more: column 0, row 0 gets 0 and
      // column 32, row 1 gets 34.
      p.words[DISSOLVE_PARAM_DELAY] = c + 2 * (r % 2);
      p.SetPointer(DISSOLVE_PARAM_CAPTURE, surface);
      p.SetPointer(DISSOLVE_PARAM_WORK, work);
      auto* tile = new DissolveTile();
      if (AddScreenObject(tile, &p)) tiles.push_back(tile);
    }
  }
  FreezeBattleScene();
}

void TileDissolveEffect::Destroy() {
  ReleaseEffectSlot(this);
  delete surface;
  surface = nullptr;
  delete work;
  work = nullptr;
}

void TileDissolveEffect::Update() {
  // One unfinished tile holds the effect; tiles that could not be added are not in the list and
  // hold nothing.
  for (const DissolveTile* tile : tiles) {
    if (tile->state != DISSOLVE_DONE) return;
  }
  if (variant == 1) {
    FillScreenBlack();
  } else if (gGameContext) {
    gGameContext->fill_mode = 0;
  }
  Kill();
  // Has to follow the change of fill mode, which it reads: after a darkening the fill keeps the
  // battle scene off.
  ResumeBattleScene();
}

void TileDissolveEffect::Draw() {
  DrawCaptureShaken(work, BLEND_COPY, 256);
}

void TileDissolveEffect::Kill() {
  ReleaseEffectSlot(this);
  for (DissolveTile* tile : tiles) tile->Kill();
  dead = 1;
}

void DissolveTile::Create(const ScreenObjectParams* params) {
  layer = SCREEN_LAYER_EFFECT;
  if (!params) return;
  x = params->Word(DISSOLVE_PARAM_X);
  y = params->Word(DISSOLVE_PARAM_Y);
  variant = params->Word(DISSOLVE_PARAM_VARIANT);
  counter = params->Word(DISSOLVE_PARAM_DELAY);
  capture = params->Pointer<Surface>(DISSOLVE_PARAM_CAPTURE);
  work = params->Pointer<Surface>(DISSOLVE_PARAM_WORK);
  state = DISSOLVE_WAITING;
}

void DissolveTile::Update() {
  if (state == DISSOLVE_DONE) return;
  // Jumps to the last level, even out of the delay, so that the next Draw writes the final pixels
  // and ends the tile.
  if (TransitionSkipRequested()) {
    state = DISSOLVE_FADING;
    counter = 256;
    return;
  }
  if (state == DISSOLVE_WAITING) {
    // A delay of 0 goes to -1 on the first update and starts the fade on the second; 16 more
    // updates reach 256.
    if (counter < 0) {
      counter = 0;
      state = DISSOLVE_FADING;
    } else {
      --counter;
    }
  } else {
    counter = std::min(counter + kLevelStep, 256);
  }
}

void DissolveTile::Draw() {
  if (state != DISSOLVE_FADING) return;
  bool copy = false;
  int32_t b;
  if (variant == 1) {
    if (counter >= 256) state = DISSOLVE_DONE;
    // Darkening runs from 32 down to 0: counter 16 gives 30, and 256 gives black.
    b = (256 - counter) / 8;
  } else {
    if (counter >= 256) {
      state = DISSOLVE_DONE;
      // The last step copies, because the scale below stops at 31 / 32 and would leave the picture
      // slightly dark.
      copy = true;
    }
    b = counter / 8;
  }
  b = std::min(b, 31);
  LockedPixels from(capture);
  LockedPixels to(work);
  // The state is already settled above, so a missing surface costs the picture but does not keep
  // the effect waiting.
  if (!from.pixels || !to.pixels) return;
  const int32_t w = std::min(from.width, to.width), h = std::min(from.height, to.height);
  for (int32_t i = 0; i < kTileRows; ++i) {
    const int32_t row = y + i;
    if (row < 0 || row >= h) continue;
    // Rows 0-9 widen by two pixels a row, rows 10-19 narrow again.
    const int32_t left = std::max(i < 10 ? x + 10 - i : x + i - 9, 0);
    // The right edge is exclusive: row 0 covers x + 10 to x + 20, and rows 9 and 10 the widest
    // span, x + 1 to x + 29.
    const int32_t right = std::min(i < 10 ? x + 21 + i : x + 40 - i, w);
    const uint16_t* src = from.Row(row);
    uint16_t* dst = to.Row(row);
    for (int32_t col = left; col < right; ++col) {
      dst[col] = copy ? src[col] : ScaleToBlack(src[col], b);
    }
  }
}
