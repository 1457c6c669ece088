/*
 * Splits the transition between one controlling effect and a set of tiles that are screen objects
 * of their own. Each tile waits out its delay, changes and then rests in DIAMOND_DONE; it never
 * ends itself. The effect polls the tiles, and once all are done it sets the fill, resumes the
 * battle scene and kills them along with itself. It keeps plain pointers to the tiles, so they
 * have to stay alive until that Kill.
 */
#include "adventure/scene/diamond_tile_effect.h"

#include <algorithm>

#include "adventure/base/frame_input.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/scene/pixel_passes.h"
#include "adventure/scene/transition.h"
#include "platform/shell/random.h"

namespace {

constexpr int32_t kHalf = DIAMOND_SIZE / 2;
constexpr int32_t kLevelStep = 32;

// The square (x, y)-(x + 80, y + 80) of the back buffer, a little brighter,
// cut to a diamond on a transparent ground: rows 20-59 whole, the 20 rows
// above and below narrowing by two pixels a side each row. The right ends
// are exclusive, so that the diamonds of neighbouring rows meet without a
// gap and without drawing a pixel twice.
Surface* CutDiamond(int32_t x, int32_t y) {
  auto* tile = new Surface(DIAMOND_SIZE, DIAMOND_SIZE, 1);
  // Without a picture the tile draws nothing but still runs through its states, so the effect can
  // end.
  if (tile->IsEmpty()) {
    delete tile;
    return nullptr;
  }
  tile->Clear();
  if (gBackBuffer) {
    const Rect square = {x, y, x + DIAMOND_SIZE, y + DIAMOND_SIZE};
    gBackBuffer->BlitRect(tile, 0, 0, &square, BLEND_FADE_WHITE, 8);
  }
  LockedPixels px(tile);
  for (int32_t row = 0; row < std::min(px.height, DIAMOND_SIZE); ++row) {
    int32_t first = 0, end = DIAMOND_SIZE;
    // Tile rows lie 60 pixels apart and are shifted by 40, so the bottom 20 rows of one interlock
    // with the top 20 of the next. Five rows in, row 65 spans 10 to 69 and row 5 of the shifted
    // neighbour 69 to 90, where the next diamond begins.
    if (row < 20) {
      first = 39 - 2 * row;
      end = 40 + 2 * row;
    } else if (row >= 60) {
      first = 2 * (row - 60);
      end = 79 - 2 * (row - 60);
    }
    uint16_t* p = px.Row(row);
    for (int32_t col = 0; col < std::min(px.width, DIAMOND_SIZE); ++col) {
      if (col < first || col >= end) p[col] = 0;
    }
  }
  return tile;
}

}  // namespace

void DiamondTileEffect::Create(const ScreenObjectParams* params) {
  layer = SCREEN_LAYER_EFFECT;
  variant = params && params->Word(DIAMOND_PARAM_VARIANT) == 1 ? 1 : 0;
  TakeEffectSlot(this);
  FreezeBattleScene();
  tiles.reserve(DIAMOND_TILE_COUNT);
  for (int32_t k = 0; k < DIAMOND_COLUMNS; ++k) {
    for (int32_t j = 0; j < DIAMOND_ROWS; ++j) {
      ScreenObjectParams p{};
      // Odd rows start half a tile to the left. The squares' left edges run from -40 to 640 and
      // their tops from -60 to 420, so the outer ones hang over the edges.
      p.words[DIAMOND_PARAM_X] = j % 2 == 0 ? DIAMOND_SIZE * k : DIAMOND_SIZE * k - kHalf;
      p.words[DIAMOND_PARAM_Y] = 60 * j - 60;
      p.words[DIAMOND_PARAM_VARIANT] = variant;
      p.words[DIAMOND_PARAM_DELAY] = GameRand() % 8;
      auto* tile = new DiamondTile();
      // Only tiles that were really added are waited for; with none at all the effect ends at its
      // first update.
      if (AddScreenObject(tile, &p)) tiles.push_back(tile);
    }
  }
}

void DiamondTileEffect::Update() {
  for (const DiamondTile* tile : tiles) {
    if (tile->state != DIAMOND_DONE) return;
  }
  if (variant == 1) {
    FillScreenBlack();
  } else if (gGameContext) {
    gGameContext->fill_mode = 0;
  }
  ResumeBattleScene();
  Kill();
}

void DiamondTileEffect::Draw() {
  if (!gGameContext || !gGameContext->fill_mode) ClearBackBuffer();
}

void DiamondTileEffect::Kill() {
  ReleaseEffectSlot(this);
  for (DiamondTile* tile : tiles) tile->Kill();
  dead = 1;
}

void DiamondTile::Create(const ScreenObjectParams* params) {
  layer = SCREEN_LAYER_EFFECT;
  if (!params) return;
  variant = params->Word(DIAMOND_PARAM_VARIANT);
  // x and y hold the centre of the diamond; Draw takes kHalf off again.
  x = params->Word(DIAMOND_PARAM_X) + kHalf;
  y = params->Word(DIAMOND_PARAM_Y) + kHalf;
  counter = params->Word(DIAMOND_PARAM_DELAY);
  state = DIAMOND_WAITING;
  surface = CutDiamond(params->Word(DIAMOND_PARAM_X), params->Word(DIAMOND_PARAM_Y));
  // Every tile holds the same cached sound, so each start restarts it.
  sound = GetEffectSound("Fade01.wav");
}

void DiamondTile::Destroy() {
  delete surface;
  surface = nullptr;
  ReleaseEffectSound(&sound);
}

void DiamondTile::Update() {
  const bool skip = TransitionSkipRequested();
  if (state == DIAMOND_WAITING) {
    // A delay of 7 counts down for seven updates and starts the change on the eighth. A skip
    // starts it at once, and the next skipped update finishes it.
    if (counter <= 0 || skip) {
      counter = 256;
      state = DIAMOND_CHANGING;
      PlayEffectSound(sound);
    } else {
      --counter;
    }
  } else if (state == DIAMOND_CHANGING) {
    // The change takes 8 updates, from 256 down in steps of 32.
    const bool last = counter <= kLevelStep;
    counter -= kLevelStep;
    if (last || skip) state = DIAMOND_DONE;
  }
}

void DiamondTile::Draw() {
  // Mode -1 means nothing is drawn: a waiting tile of variant 0 or a finished one of variant 1.
  int32_t mode = -1, level = 256;
  if (variant == 1) {
    if (state == DIAMOND_WAITING) mode = BLEND_COPY;
    if (state == DIAMOND_CHANGING) {
      mode = BLEND_ADD;
      // The flash starts at level 512, twice the full level, and falls by 64 an update.
      level = 2 * counter;
    }
  } else {
    if (state == DIAMOND_CHANGING) {
      mode = BLEND_NOISE;
      level = counter;
    }
    if (state == DIAMOND_DONE) mode = BLEND_COPY;
  }
  if (mode < 0 || !surface || !gBackBuffer) return;
  surface->Blit(gBackBuffer, x - kHalf + gShakeX, y - kHalf + gShakeY, mode, level);
}
