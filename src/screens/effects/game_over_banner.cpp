/*
 * Animates a lettering made of one banner object and the letter objects it creates. Both kinds
 * follow the same course: ease in, flash and settle to a resting level, then ease out and kill
 * themselves after Close. Ease and Settle drive the timing in Update, and Draw turns progress into
 * offsets and levels. The settled picture goes through a private work surface, which each object
 * owns and deletes in Destroy. The banner keeps borrowed pointers to its letters only until Close.
 */
#include "screens/effects/game_over_banner.h"

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/image_cell.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"

namespace {

constexpr const char* kGameOverAni = "GameOver.ani";

// A keyed work surface the size of the cell, or null.
Surface* WorkFor(const AniSet* ani, int32_t animation, int32_t tick) {
  const ImageCell* c = ani ? ani->CellAt(animation, tick) : nullptr;
  // The caller owns the surface returned. Null is a normal result, on which Dissolve returns false
  // and nothing is drawn.
  if (!c || c->Width() <= 0 || c->Height() <= 0) return nullptr;
  auto* s = new Surface();
  if (!s->Create(c->Width(), c->Height(), 1)) {
    delete s;
    return nullptr;
  }
  return s;
}

// The cell dissolved into the work surface with noise at `level`; false
// when there is nothing to show.
bool Dissolve(const AniSet* ani, int32_t animation, int32_t tick, Surface* work, int32_t level) {
  const ImageCell* c = ani ? ani->CellAt(animation, tick) : nullptr;
  if (!c || !work) return false;
  // The surface is reused every frame, so the previous frame's noise has to be wiped first. The
  // detour is needed because one draw call takes one blend mode, and the cell needs noise first
  // and addition second.
  work->Clear();
  c->Draw(work, c->HotX(), c->HotY(), BLEND_NOISE, level);
  return true;
}

// The work surface added whole, centred on (cx, cy).
void AddCentred(Surface* work, int32_t cx, int32_t cy) {
  work->Blit(gBackBuffer, cx - work->Width() / 2, cy - work->Height() / 2, BLEND_ADD, 256);
}

// progress += step, step -= 1: true on the frame the step runs out.
bool Ease(int32_t* progress, int32_t* step) {
  *progress += *step;
  // Started with progress 0 and step 8, progress runs 8, 15, 21, 26, 30, 33, 35, 36 and the eighth
  // call returns true. That sum is the total of 36 used by the callers.
  return --*step <= 0;
}

// After the flash of arriving, the level falls to its resting 64: true once
// it is there.
bool Settle(int32_t* level) {
  *level -= 16;
  // From 256 this takes 12 calls.
  if (*level > 64) return false;
  *level = 64;
  return true;
}

}  // namespace

void GameOverLetter::Create(const ScreenObjectParams* params) {
  index = params ? params->Word(GAME_OVER_LETTER_PARAM_INDEX) : 0;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kGameOverAni, 1) : nullptr;
  work = WorkFor(ani, 0, index);
  // The second half of the letters is shifted by 16 pixels, which leaves a wider gap in the
  // middle: letter 3 stands at 276 and letter 4 at 364. The row from 60 to 580 is centred on 320.
  x = (index < 4 ? 60 : 76) + 72 * index;
  y = 200;
  state = STATE_CLOSING_IN;
  progress = 0;
  step = 8;
  total = 36;
}

void GameOverLetter::Destroy() {
  delete work;
  work = nullptr;
  ReleaseAniSet();
}

void GameOverLetter::Update() {
  switch (state) {
    case STATE_CLOSING_IN:
      if (Ease(&progress, &step)) {
        state = STATE_SETTLING;
        level = 256;
      }
      break;
    case STATE_SETTLING:
      if (Settle(&level)) state = STATE_REST;
      break;
    case STATE_PARTING:
      if (Ease(&progress, &step)) Kill();
      break;
    default:
      break;
  }
}

void GameOverLetter::Close() {
  state = STATE_PARTING;
  // Ease left step at 0 after the flight in. Without a new step the first Update in this state
  // would kill the letter at once.
  progress = 0;
  step = 8;
  total = 36;
}

void GameOverLetter::Draw() {
  if (!ani) return;
  const int32_t d = progress, t = total, f = d * 64 / t;
  switch (state) {
    case STATE_CLOSING_IN: {
      // Two copies are added over each other, so each gets half the level. At d = 8 of 36, f is
      // 14: the copies stand 50 pixels off on either side, at level 28.
      const int32_t l = d * 256 / t / 2;
      ani->Draw(gBackBuffer, x + f - 64, y + f - 64, 0, index, BLEND_ADD, l);
      ani->Draw(gBackBuffer, x - f + 64, y - f + 64, 0, index, BLEND_ADD, l);
      break;
    }
    case STATE_SETTLING:
    case STATE_REST:
      if (Dissolve(ani, 0, index, work, state == STATE_REST ? 64 : level)) AddCentred(work, x, y);
      break;
    case STATE_PARTING: {
      // The copies leave along the other diagonal, each fading from 128 towards 0.
      const int32_t l = (256 - d * 256 / t) / 2;
      ani->Draw(gBackBuffer, x - f, y + f, 0, index, BLEND_ADD, l);
      ani->Draw(gBackBuffer, x + f, y - f, 0, index, BLEND_ADD, l);
      break;
    }
    default:
      break;
  }
}

GameOverBanner* NewGameOverBanner() {
  return new GameOverBanner();
}

void GameOverBanner::Create(const ScreenObjectParams*) {
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kGameOverAni, 1) : nullptr;
  work = WorkFor(ani, 1, 0);
  x = 320;
  y = 200;
  state = STATE_LETTERS;
  counter = 0;
  progress = 0;
  total = 36;
  gCurrentScreens.game_over_banner = this;
}

void GameOverBanner::Destroy() {
  delete work;
  work = nullptr;
  ReleaseAniSet();
  // Close has already given up the slot, and another banner may have taken it since, so only this
  // banner's own entry is cleared.
  if (gCurrentScreens.game_over_banner == this) gCurrentScreens.game_over_banner = nullptr;
}

void GameOverBanner::Update() {
  switch (state) {
    case STATE_LETTERS: {
      // Letters k and 7 - k in frame k: they come in from both ends.
      const int32_t k = counter;
      for (int32_t i : {k, GAME_OVER_LETTERS - 1 - k}) {
        ScreenObjectParams p{};
        p.words[GAME_OVER_LETTER_PARAM_INDEX] = i;
        letters[i] = static_cast<GameOverLetter*>(AddScreenObject(new GameOverLetter(), &p));
      }
      // Four frames place all eight letters. If Close comes earlier, the change of state stops
      // further letters, and the null entries are skipped there.
      if (++counter >= GAME_OVER_LETTERS / 2) {
        state = STATE_OPENING;
        progress = 0;
        step = 8;
      }
      break;
    }
    case STATE_OPENING:
      if (Ease(&progress, &step)) {
        state = STATE_SETTLING;
        level = 256;
      }
      break;
    case STATE_SETTLING:
      if (Settle(&level)) state = STATE_REST;
      break;
    case STATE_CLOSING:
      if (Ease(&progress, &step)) Kill();
      break;
    default:
      break;
  }
}

void GameOverBanner::Close() {
  for (GameOverLetter*& letter : letters) {
    if (letter) letter->Close();
    // The letters end by themselves; the banner no longer reaches them.
    letter = nullptr;
  }
  if (gCurrentScreens.game_over_banner == this) gCurrentScreens.game_over_banner = nullptr;
  state = STATE_CLOSING;
  progress = 0;
  step = 8;
  total = 36;
}

void GameOverBanner::Draw() {
  if (!ani) return;
  const int32_t d = progress, t = total;
  switch (state) {
    case STATE_OPENING: {
      // Two copies of the band part from the centre line: at d = 15 they stand 10 pixels above and
      // below it at level 106. They end 24 pixels off, where the settled band is drawn.
      const int32_t o = d * 24 / t;
      ani->Draw(gBackBuffer, x, y - o, 1, 0, BLEND_ADD, d * 256 / t);
      ani->Draw(gBackBuffer, x, y + o, 1, 0, BLEND_ADD, d * 256 / t);
      break;
    }
    case STATE_SETTLING:
    case STATE_REST: {
      const int32_t l = state == STATE_REST ? 64 : level;
      if (Dissolve(ani, 1, 0, work, l)) {
        AddCentred(work, x, y - 24);
        AddCentred(work, x, y + 24);
      }
      break;
    }
    case STATE_CLOSING: {
      // The offset runs from -24 back to 0, so the copies meet on the centre line as they fade
      // out.
      const int32_t o = d * 24 / t - 24;
      ani->Draw(gBackBuffer, x, y + o, 1, 0, BLEND_ADD, 256 - d * 256 / t);
      ani->Draw(gBackBuffer, x, y - o, 1, 0, BLEND_ADD, 256 - d * 256 / t);
      break;
    }
    default:
      break;
  }
}
