/*
 * Moves and draws credit lines and caption cards, both stepped by Update once a frame and read by
 * Draw. Create sets the position and counters from the parameter block. Update then runs the
 * counters down and changes the state when they reach zero, and Draw uses the same counters as
 * blend levels. Close only starts the fade-out: the object removes itself with Kill when its
 * counter has run out.
 */
#include "screens/galleries/staff_roll.h"

#include <cstdlib>

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/surface.h"
#include "platform/raster/display.h"
#include "platform/shell/random.h"
#include "screens/effects/effect_slots.h"

StaffRoll* NewStaffRoll() {
  return new StaffRoll();
}

StaffRollCard* NewStaffRollCard() {
  return new StaffRollCard();
}

void StaffRoll::Create(const ScreenObjectParams* params) {
  layer = 11;
  tick = params ? params->Word(STAFF_ROLL_PARAM_CELL) : 0;
  x = params ? params->Word(STAFF_ROLL_PARAM_X) * 256 : 0;
  y = params ? params->Word(STAFF_ROLL_PARAM_Y) : 0;
  kind = params ? params->Word(STAFF_ROLL_PARAM_KIND) : 0;
  // The speed shrinks by 128 a frame and reaches zero after 4096 / 128 = 32 frames. The steps add
  // up to 128 * (32 + 31 + ... + 1) = 67584, which is 264 pixels. The disturbance, 256 falling by
  // 8, also takes 32 frames, so the glide and the shimmer end together.
  vx = kind == 0 ? 4096 : kind == 1 ? -4096 : 0;
  ax = kind == 0 ? -128 : kind == 1 ? 128 : 0;
  disturbance = 256;
  state = STATE_ENTERING;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "Staffroll1.ani", 1) : nullptr;
}

void StaffRoll::Destroy() {
  ForgetEffectSlot(this);
  ReleaseAniSet();
}

void StaffRoll::Update() {
  switch (state) {
    case STATE_ENTERING:
      if (disturbance > 0) disturbance -= 8;
      if (vx != 0) {
        x += vx;
        vx += ax;
      }
      if (vx == 0 && disturbance <= 0) state = STATE_SCROLLING;
      break;
    case STATE_SCROLLING:
      if (y < -64) {
        Kill();
        return;
      }
      // The test is for equality, so the line must arrive here no higher than its stopping row.
      // Entering already lifts it 32 pixels, so kind 3 has to start at y 212 or lower on the
      // screen; from 200 it would miss 180 and scroll away.
      if ((kind == 3 && y == 180) || (kind == 4 && y == 260)) state = STATE_STOPPED;
      break;
    case STATE_LEAVING:
      disturbance -= 2;
      if (disturbance <= 0) Kill();
      break;
    default:
      break;
  }
  // This runs after the state change, so a line that has just stopped stays exactly on 180 or 260.
  if (state == STATE_ENTERING || state == STATE_SCROLLING) y -= 1;
}

void StaffRoll::Draw() {
  const ImageCell* cell = ani ? ani->CellAt(0, tick) : nullptr;
  if (!cell || !gBackBuffer) return;
  const int32_t px = x / 256;
  // The check on disturbance also keeps the divisor of the random shift from being zero.
  if (state == STATE_ENTERING && disturbance > 0) {
    // One random sideways shift per row, wider towards the top and bottom
    // rows and calming down as the disturbance falls.
    const int32_t h = cell->Height(), half = h / 2;
    const Rect& src = cell->Source();
    for (int32_t i = 0; i < h; ++i) {
      const int32_t c = GameRand() % disturbance - disturbance / 2;
      const int32_t shift = half > 0 ? std::abs(i - half) * c / half : 0;
      const Rect row = {src.left, src.top + i, src.right, src.top + i + 1};
      cell->GetSurface()->BlitRect(gBackBuffer, px - cell->HotX() + shift, y - cell->HotY() + i,
                                   &row, BLEND_ALPHA, 256 - disturbance);
    }
  } else if (state == STATE_LEAVING) {
    cell->Draw(gBackBuffer, px, y, BLEND_ALPHA, disturbance);
  } else {
    cell->Draw(gBackBuffer, px, y, BLEND_COPY, 256);
  }
}

void StaffRoll::Close() {
  // The disturbance is reused as opacity here: from 256 it falls by 2 a frame, a fade of 128
  // frames.
  state = STATE_LEAVING;
  disturbance = 256;
}

void StaffRollCard::Create(const ScreenObjectParams* params) {
  layer = 11;
  tick = params ? params->Word(STAFF_ROLL_PARAM_CELL) : 0;
  x = params ? params->Word(STAFF_ROLL_PARAM_X) : 0;
  y = params ? params->Word(STAFF_ROLL_PARAM_Y) : 0;
  direction = x < 320 ? 0 : x > 320 ? 1 : 2;
  level = 256;
  for (int32_t& b : bars) b = 0;
  filled = 0;
  state = STATE_APPEARING;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "Staffroll2.ani", 1) : nullptr;
}

void StaffRollCard::Destroy() {
  ForgetEffectSlot(this);
  ReleaseAniSet();
}

void StaffRollCard::Update() {
  if (state == STATE_APPEARING) {
    level -= 16;
    if (level <= 0) {
      level = 0;
      state = STATE_SHOWN;
    }
  } else if (state == STATE_LEAVING) {
    level -= 32;
    if (level <= 0) {
      Kill();
      return;
    }
  }
  // Old bars fade before new ones are lit, so a new bar is drawn once at its full level. Sixteen
  // bars light per frame, 80 in five frames, and each is dark again within 16 frames.
  for (int32_t& b : bars) {
    if (b > 0) b = b > 16 ? b - 16 : 0;
  }
  if (filled < kBars) {
    // Later bars start slightly brighter, 240 up to 255. kBars must stay a multiple of 16, or the
    // last batch would write past the array.
    for (int32_t k = 0; k < 16; ++k) bars[filled + k] = 240 + k;
    filled += 16;
  }
}

void StaffRollCard::Draw() {
  const ImageCell* cell = ani ? ani->CellAt(0, tick) : nullptr;
  if (!cell || !gBackBuffer) return;
  if (state == STATE_APPEARING) {
    const int32_t dx = GameRand() % 2;
    const int32_t dy = GameRand() % 2;
    cell->Draw(gBackBuffer, x - dx, y - dy, BLEND_NOISE, level);
  } else if (state == STATE_SHOWN) {
    cell->Draw(gBackBuffer, x, y, BLEND_COPY, 256);
  } else {
    cell->Draw(gBackBuffer, x, y, BLEND_ADD, level);
  }
  Rect r{};
  cell->GetRect(&r, x, y);
  const uint16_t green = PackScreenColor(128, 255, 128);
  auto bar = [&](int32_t left, int32_t bar_level) {
    if (bar_level > 0) {
      gBackBuffer->FillRect(left, r.top - 2, left + 8, r.bottom + 2, green, BLEND_ALPHA, bar_level);
    }
  };
  // Each half has 40 columns of 8 pixels and takes every second bar, so the centre wipe needs the
  // same five frames as the others. For i = 39 the columns start at 0 and 632, the screen's edges.
  if (direction == 2) {
    for (int32_t i = 0; i < kBars / 2; ++i) {
      bar(312 - 8 * i, bars[2 * i]);
      bar(320 + 8 * i, bars[2 * i]);
    }
  } else {
    for (int32_t i = 0; i < kBars; ++i) bar(direction == 0 ? 8 * i : 632 - 8 * i, bars[i]);
  }
}

void StaffRollCard::Close() {
  // Twice the level of a full blend: the card flares in additive light, then falls by 32 a frame
  // and is gone after 16 frames.
  level = 512;
  state = STATE_LEAVING;
}
