/*
 * Animates the parts of the terminal's picture, each a ScreenObject that steps a small state
 * machine in Update and turns its level or progress into blend strength and position in Draw.
 * Close mostly just switches an object to a fade-out state, and the object calls Kill on itself
 * some updates later, so an owner can drop its pointer right after closing. The noise column draws
 * nothing itself but feeds and moves strips, and the verification box hands over to a stamp that
 * runs alone. Cells come from the shared set of DATABASE_ANI, taken in Create and given back in
 * Destroy.
 */
#include "screens/database/database_panels.h"

#include <algorithm>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/text/line_trace.h"
#include "platform/raster/display.h"
#include "platform/shell/random.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"

// The group sets the timing, so the frame builds up in waves: group 0 starts to flicker on its
// first update, group 16 only after 32 updates of waiting. Groups 3 to 5 also flicker again while
// at rest.
const DatabaseDecorationSpec kDatabaseDecorations[DATABASE_DECORATION_COUNT] = {
    {0, 0, 0, 0, 0},      {0, 1, 49, 0, 0},    {0, 2, 325, 0, 0},    {0, 3, 371, 42, 0},
    {0, 4, 635, 53, 0},   {0, 5, 0, 470, 0},   {0, 6, 0, 48, 0},     {6, 0, 47, 9, 1},
    {6, 1, 336, 0, 2},    {1, 0, 8, 44, 3},    {1, 1, 112, 63, 3},   {1, 2, 447, 70, 3},
    {1, 3, 447, 314, 3},  {1, 4, 478, 347, 3}, {1, 5, 144, 455, 3},  {1, 6, 144, 211, 3},
    {1, 7, 118, 178, 3},  {1, 8, 112, 70, 3},  {1, 9, 56, 166, 3},   {1, 10, 8, 166, 3},
    {1, 11, 8, 65, 3},    {2, 0, 8, 175, 4},   {2, 1, 51, 175, 4},   {2, 2, 68, 190, 4},
    {2, 3, 115, 190, 4},  {2, 4, 135, 215, 4}, {2, 5, 8, 457, 4},    {2, 6, 8, 180, 4},
    {3, 0, 456, 63, 5},   {3, 1, 625, 71, 5},  {3, 2, 487, 455, 5},  {3, 3, 487, 341, 5},
    {3, 4, 473, 291, 5},  {3, 5, 489, 206, 5}, {3, 6, 456, 70, 5},   {3, 7, 456, 178, 5},
    {3, 8, 456, 233, 5},  {4, 0, 16, 60, 7},   {4, 1, 16, 183, 8},   {4, 2, 122, 72, 9},
    {4, 3, 153, 206, 9},  {4, 4, 438, 72, 10}, {4, 5, 438, 319, 10}, {4, 6, 465, 72, 11},
    {4, 7, 496, 206, 11}, {5, 0, 181, 11, 13}, {5, 1, 77, 166, 14},  {5, 2, 465, 229, 15},
    {5, 3, 473, 198, 16},
};

namespace {

// Whoever takes the set here gives it back through ReleaseAniSet in Destroy.
AniSet* GetDatabaseAni() {
  return gAniCache ? gAniCache->Get(gMainFileSystem, DATABASE_ANI, 1) : nullptr;
}

void PlaySound(SoundBuffer* sound) {
  if (sound) sound->Play();
}

constexpr int32_t kPanelGreen[3] = {56, 179, 133};

// The pair -1, -1 ends the point list.
LineTrace* Trace(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t points[] = {x0, y0, x1, y1, -1, -1};
  return AddLineTrace(points, 8, 8, kPanelGreen[0], kPanelGreen[1], kPanelGreen[2]);
}

// A keyed surface of the cell's size, or null without the cell.
Surface* CellSurface(const AniSet* set, int32_t animation, int32_t tick) {
  const ImageCell* c = set ? set->CellAt(animation, tick) : nullptr;
  if (!c || c->Width() <= 0 || c->Height() <= 0) return nullptr;
  return new Surface(c->Width(), c->Height(), 1);
}

}  // namespace

SoundBuffer* GetDatabaseSound(const char* name) {
  return gSoundCache ? gSoundCache->Get(gMainFileSystem, name) : nullptr;
}

// The pointer is cleared even when there is no cache, so a second call on the same field does
// nothing.
void ReleaseDatabaseSound(SoundBuffer** sound) {
  if (*sound && gSoundCache) gSoundCache->Release(*sound);
  *sound = nullptr;
}

// ---- decoration

void DatabaseDecoration::Create(const ScreenObjectParams* params) {
  layer = 9;
  x = params->Word(DATABASE_PARAM_X);
  y = params->Word(DATABASE_PARAM_Y);
  animation = params->Word(DECORATION_PARAM_ANIMATION);
  frame = params->Word(DATABASE_PARAM_FRAME);
  group = params->Word(DECORATION_PARAM_GROUP);
  delay = 2 * group;
  rest_flicker = group >= 3 && group <= 5 ? 1 : 0;
  captured = 0;
  ani = GetDatabaseAni();
  surface = CellSurface(ani, animation, frame);
  // Draw needs this rectangle twice: to place the surface and to cut the capture out of the back
  // buffer.
  if (const ImageCell* c = ani ? ani->CellAt(animation, frame) : nullptr) c->GetRect(&rect, x, y);
  state = 0;
}

void DatabaseDecoration::Destroy() {
  ReleaseAniSet();
  delete surface;
  surface = nullptr;
}

void DatabaseDecoration::Update() {
  switch (state) {
    case 0:
      if (delay > 0) {
        --delay;
      } else {
        level = 256;
        step = 64;
        state = 1;
      }
      break;
    case 1:
      // The flicker has two passes: at step 64 the level falls from 256 to 0 in 4 updates, then at
      // step 16 in 16 more. The end of the second pass clears captured, so Draw takes a fresh
      // capture after every flicker.
      level -= step;
      if (level <= 0) {
        if (step == 64) {
          level = 256;
          step = 16;
        } else {
          counter = 0;
          captured = 0;
          state = 2;
        }
      }
      break;
    case 2:
      // Only groups 3 to 5 count here; after 1024 updates at rest they go through both passes
      // again.
      if (rest_flicker && ++counter >= 1024) {
        level = 256;
        step = 64;
        state = 1;
      }
      break;
    case 3:
      if (delay > 0) {
        --delay;
      } else {
        level = 256;
        state = 4;
      }
      break;
    case 4:
      level -= 32;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void DatabaseDecoration::Draw() {
  const ImageCell* c = ani ? ani->CellAt(animation, frame) : nullptr;
  if (!c || !surface || !gBackBuffer) return;
  switch (state) {
    case 1:
    case 4:
      // Noise is mixed on the piece's own surface, cleared first so that the last frame's noise
      // does not show through. Flickering in varies the noise and blits at full strength; closing
      // holds the noise at 128 and fades the blit.
      surface->Clear();
      c->Draw(surface, c->HotX(), c->HotY(), BLEND_NOISE, state == 1 ? level : 128);
      surface->Blit(gBackBuffer, rect.left, rect.top, BLEND_ADD, state == 1 ? 256 : level);
      break;
    case 2:
    case 3:
      // State 3 draws from the capture too, so a piece stays solid while its closing delay runs.
      if (!captured) {
        c->Draw(gBackBuffer, x, y, BLEND_ADD, 256);
        gBackBuffer->BlitRect(surface, 0, 0, &rect, BLEND_COPY, 256);
        captured = 1;
      } else {
        surface->Blit(gBackBuffer, rect.left, rect.top, BLEND_COPY, 256);
      }
      break;
    default:
      break;
  }
}

void DatabaseDecoration::Close() {
  // Closing waits half as long as opening. Group 16 waits 16 updates, switches state on the next
  // and fades in 8, 25 in all, which fits in the 32 updates DatabaseScreen spends in
  // STATE_CLOSING.
  delay = group;
  state = 3;
}

// ---- noise column

void DatabaseNoiseColumn::Create(const ScreenObjectParams*) {
  layer = 9;
  x = 16;
  cell = 0;
  glitch_countdown = 4 + GameRand() % 8;
  glitch_left = 0;
  budget = 0;
}

void DatabaseNoiseColumn::Update() {
  // One unit of budget pays for one step: every strip moves up 8 pixels and a new one enters at
  // the bottom. With no budget the column stands still.
  if (budget < 1) return;
  std::vector<DatabaseNoiseStrip*> kept;
  for (DatabaseNoiseStrip* s : strips) {
    // A strip enters at 458 and makes 30 moves, down to y = 218; the next would give 210, so it is
    // killed and left out of the kept list. At most 31 strips are therefore held.
    if (s->y - 8 < 212) {
      s->Kill();
    } else {
      s->SetPosition(s->x, s->y - 8);
      kept.push_back(s);
    }
  }
  strips.swap(kept);
  ScreenObjectParams p{};
  p.words[DATABASE_PARAM_X] = 16;
  p.words[DATABASE_PARAM_Y] = 458;
  // A glitch replaces the frame of the next 2 or 3 strips. The cell counter below runs on
  // meanwhile, so the frames it passes are skipped, not postponed.
  if (glitch_left > 0) {
    --glitch_left;
    p.words[DATABASE_PARAM_FRAME] = kGlitchFrame;
  } else {
    p.words[DATABASE_PARAM_FRAME] = cell;
  }
  if (auto* s = static_cast<DatabaseNoiseStrip*>(AddScreenObject(new DatabaseNoiseStrip(), &p))) {
    strips.push_back(s);
  }
  // The regular cycle covers frames 0 to 36 and so never reaches the glitch frame.
  if (++cell >= kGlitchFrame) cell = 0;
  --budget;
  if (--glitch_countdown <= 0) {
    glitch_countdown = 4 + GameRand() % 8;
    glitch_left = 2 + GameRand() % 2;
  }
  // AddBudget does not limit the sum; the cap is applied here, after the step. A budget of 90
  // becomes 89 and is then cut to 64.
  budget = std::min(budget, kBudgetMax);
}

// The column goes at once, but its strips fade out by themselves over 16 updates.
void DatabaseNoiseColumn::Close() {
  for (DatabaseNoiseStrip* s : strips) s->Close();
  strips.clear();
  Kill();
}

void DatabaseNoiseStrip::Create(const ScreenObjectParams* params) {
  layer = 9;
  x = params->Word(DATABASE_PARAM_X);
  y = params->Word(DATABASE_PARAM_Y);
  frame = params->Word(DATABASE_PARAM_FRAME);
  ani = GetDatabaseAni();
  level = 256;
  state = 0;
}

void DatabaseNoiseStrip::Destroy() {
  ReleaseAniSet();
}

void DatabaseNoiseStrip::Update() {
  if (state == 0) {
    level -= 16;
    // The noise settles from 256 to 64 in 12 updates and then holds.
    if (level <= 64) state = 1;
  } else if (state == 2) {
    level -= 16;
    if (level <= 0) Kill();
  }
}

void DatabaseNoiseStrip::Draw() {
  // The strip shows from its first move on.
  if (!ani || !gBackBuffer || y == 458) return;
  ani->Draw(gBackBuffer, x, y, 12, frame, state == 2 ? BLEND_ADD : BLEND_NOISE, level);
}

void DatabaseNoiseStrip::Close() {
  level = 256;
  state = 2;
}

// ---- access-level panel

void DatabaseSidePanel::Create(const ScreenObjectParams* params) {
  layer = 9;
  access_level = params->Word(SIDE_PANEL_PARAM_LEVEL);
  ani = GetDatabaseAni();
  level = 512;
  state = 0;
}

void DatabaseSidePanel::Destroy() {
  ReleaseAniSet();
}

void DatabaseSidePanel::Update() {
  if (state == 0 || state == 2) {
    // Opening starts from 512 and so takes 32 updates, closing starts from 256 and takes 16.
    level -= 16;
    if (level <= 0) {
      if (state == 0) {
        level = 0;
        state = 1;
      } else {
        Kill();
      }
    }
  }
}

void DatabaseSidePanel::Draw() {
  // A closing panel is no longer drawn, although it lives on until its level runs out.
  if (!ani || !gBackBuffer || state == 2) return;
  ani->Draw(gBackBuffer, 516, 17, 10, 0, BLEND_COPY, 256);
  // Frame 0 is the base and frames 1 to 4 stand for access levels 0 to 3, hence the + 1. Frame 5
  // is the overlay that fades while the panel opens.
  ani->Draw(gBackBuffer, 592, 17, 10, access_level + 1, BLEND_COPY, 256);
  if (state == 0) ani->Draw(gBackBuffer, 431, 3, 10, 5, BLEND_ADD, level);
}

void DatabaseSidePanel::Close() {
  level = 256;
  state = 2;
}

// ---- centre panel

void DatabaseCenterPanel::Create(const ScreenObjectParams*) {
  layer = 9;
  x = 320;
  y = 160;
  ani = GetDatabaseAni();
  sounds[0] = GetDatabaseSound("Database02.wav");
  sounds[1] = GetDatabaseSound("Database03.wav");
  cell = 0;
  level = 256;
  slide_step = 8;
  remainder = 36;
  state = 0;
}

void DatabaseCenterPanel::Destroy() {
  ReleaseDatabaseSound(&sounds[0]);
  ReleaseDatabaseSound(&sounds[1]);
  ReleaseAniSet();
}

void DatabaseCenterPanel::Update() {
  if (state == 0) {
    // The noise falls from 256 to 64 in 12 updates, rests there for a random countdown of 192 or
    // more, then bursts back to 256.
    if (level > 64) {
      level -= 16;
      if (level <= 64) {
        level = 64;
        burst_countdown = 192 + GameRand() % 64;
      }
    } else if (--burst_countdown <= 0) {
      level = 256;
    }
    // The steps 8, 7, ... 1 add up to 36, so remainder reaches 0 exactly when slide_step does. The
    // two starting values must be changed together.
    if (slide_step > 0) {
      remainder -= slide_step;
      if (--slide_step == 0) PlaySound(sounds[cell == 3 ? 1 : 0]);
    }
  } else if (state == 1) {
    level -= 16;
    if (level <= 0) Kill();
  }
}

void DatabaseCenterPanel::Draw() {
  if (!ani || !gBackBuffer) return;
  if (state == 0) {
    ani->Draw(gBackBuffer, 320, 160, 13, 0, BLEND_NOISE, level);
    if (Sliding()) {
      // Two copies close in on the centre. After the first update remainder is 28, which gives l =
      // 29 and dx = 24; at the end both stand at 128 on the same spot, equal to the single draw at
      // 256 that follows.
      const int32_t l = 128 - remainder * 128 / 36, dx = remainder * 32 / 36;
      ani->Draw(gBackBuffer, 320 + dx, 160, 14, cell, BLEND_ADD, l);
      ani->Draw(gBackBuffer, 320 - dx, 160, 14, cell, BLEND_ADD, l);
    } else {
      ani->Draw(gBackBuffer, 320, 160, 14, cell, BLEND_ADD, 256);
    }
  } else if (state == 1) {
    ani->Draw(gBackBuffer, 320, 160, 13, 0, BLEND_ADD, level);
    ani->Draw(gBackBuffer, 320, 160, 14, cell, BLEND_ADD, level);
  }
}

void DatabaseCenterPanel::SetCell(int32_t n) {
  // The cell comes from the script: one the set has no frame for is not
  // taken.
  if (n < 0 || (ani && n >= ani->TickCount(14))) return;
  // Setting a cell restarts the slide, even in the middle of one or for the cell already shown.
  cell = n;
  slide_step = 8;
  remainder = 36;
}

void DatabaseCenterPanel::Close() {
  level = 256;
  state = 1;
}

// ---- verification box

void DatabaseSideWindow::Create(const ScreenObjectParams*) {
  layer = 9;
  ani = GetDatabaseAni();
  marks = 0;
  cursor_level = 0;
  cursor_step = 16;
  // The top edge runs right and the bottom edge runs left; the sides traced next start beside the
  // points where these two end, so the outline seems to run round the box.
  traces[0] = Trace(218, 252, 350, 252);
  traces[1] = Trace(350, 272, 218, 272);
  state = 0;
}

void DatabaseSideWindow::Destroy() {
  ReleaseAniSet();
}

void DatabaseSideWindow::CloseTraces() {
  for (LineTrace*& t : traces) {
    if (t) t->Close();
    t = nullptr;
  }
}

void DatabaseSideWindow::Dismiss() {
  CloseTraces();
  Kill();
}

// The states do not run in numeric order: 0 and 1 trace the outline, 2 waits for a result, 3 types
// the marks, 4 pauses, 6 leaves time for the stamp and 5 is the end. DatabaseScreen waits for 2
// and for 5.
void DatabaseSideWindow::Update() {
  switch (state) {
    case 0:
      // A trace that could not be made counts as done, so the box cannot hang here.
      if (!traces[0] || traces[0]->state >= 1) {
        traces[2] = Trace(350, 253, 350, 271);
        traces[3] = Trace(218, 271, 218, 253);
        state = 1;
      }
      break;
    case 1:
      if (!traces[2] || traces[2]->state >= 1) state = 2;
      break;
    case 3:
      // One mark every 4 updates, so the six take 24.
      if (++counter >= 4) {
        counter = 0;
        if (++marks >= 6) state = 4;
      }
      break;
    case 4:
      if (++counter >= 16) {
        CloseTraces();
        ScreenObjectParams p{};
        // Result A gives stamp kind 0, result B kind 1. The box keeps no pointer to the stamp,
        // which outlasts it.
        p.words[STAMP_PARAM_KIND] = result ? 0 : 1;
        AddScreenObject(new DatabaseStamp(), &p);
        counter = 0;
        state = 6;
      }
      break;
    case 6:
      if (++counter >= 24) state = 5;
      break;
    default:
      break;
  }
  cursor_level += cursor_step;
  if (cursor_level <= 0 || cursor_level >= 256) cursor_step = -cursor_step;
}

void DatabaseSideWindow::Draw() {
  if (!gBackBuffer || state < 2 || state > 4) return;
  for (int32_t i = 0; i < marks; ++i) {
    // The newest mark flashes: its strength starts at 512 and falls by 16 per update, down to 272
    // at the end of the pause in state 4.
    const int32_t l = i == marks - 1 ? (32 - counter) * 16 : 256;
    if (ani) ani->Draw(gBackBuffer, 230 + 16 * i, 262, 9, 0, BLEND_ADD, l);
  }
  // The cursor sits where the next mark will appear.
  gBackBuffer->FillRect(222 + 16 * marks, 266, 236 + 16 * marks, 270,
                        PackScreenColor(kPanelGreen[0], kPanelGreen[1], kPanelGreen[2]), BLEND_ADD,
                        cursor_level);
}

void DatabaseSideWindow::ShowResultA() {
  result = 1;
  counter = 0;
  state = 3;
}

void DatabaseSideWindow::ShowResultB() {
  result = 0;
  counter = 0;
  state = 3;
}

// ---- stamp

void DatabaseStamp::Create(const ScreenObjectParams* params) {
  layer = 9;
  kind = std::clamp(params->Word(STAMP_PARAM_KIND), 0, 2);
  ani = GetDatabaseAni();
  sound = GetDatabaseSound(kind == 0 ? "Database02.wav" : "Database03.wav");
  surface = CellSurface(ani, 11, kind);
  progress = 0;
  step = 8;
  state = 0;
}

void DatabaseStamp::Destroy() {
  ReleaseDatabaseSound(&sound);
  delete surface;
  surface = nullptr;
  ReleaseAniSet();
}

void DatabaseStamp::Update() {
  switch (state) {
    case 0:
    case 3:
      // As in the centre panel, steps 8 to 1 bring progress to 36 in 8 updates. The whole life is
      // 8 + 16 + 16 + 8 = 48 updates, after which the stamp kills itself without any Close.
      progress += step;
      if (--step <= 0) {
        if (state == 3) {
          Kill();
        } else {
          level = 256;
          state = 1;
          PlaySound(sound);
        }
      }
      break;
    case 1:
      level -= 16;
      if (level <= 0) {
        counter = 0;
        state = 2;
      }
      break;
    case 2:
      if (++counter >= 16) {
        progress = 0;
        step = 8;
        state = 3;
      }
      break;
    default:
      break;
  }
}

void DatabaseStamp::Draw() {
  if (!ani || !gBackBuffer) return;
  switch (state) {
    case 0: {
      // At progress 8 the copies stand at 234 and 334 with strength 28; at 36 they meet at 284
      // with 128 each.
      const int32_t l = (progress * 256 / 36) / 2, dx = progress * 64 / 36;
      ani->Draw(gBackBuffer, 284 - 64 + dx, 262, 11, kind, BLEND_ADD, l);
      ani->Draw(gBackBuffer, 284 + 64 - dx, 262, 11, kind, BLEND_ADD, l);
      break;
    }
    case 1:
      if (surface) {
        surface->Clear();
        ani->Draw(surface, surface->Width() / 2, surface->Height() / 2, 11, kind, BLEND_NOISE,
                  level);
        surface->Blit(gBackBuffer, 284 - surface->Width() / 2, 262 - surface->Height() / 2,
                      BLEND_ADD, 256);
      }
      break;
    case 2:
      ani->Draw(gBackBuffer, 284, 262, 11, kind, BLEND_ADD, 256);
      break;
    case 3: {
      // The same movement backwards: the copies start together at 128 each and part as they fade.
      const int32_t l = (256 - progress * 256 / 36) / 2, dx = progress * 64 / 36;
      ani->Draw(gBackBuffer, 284 - dx, 262, 11, kind, BLEND_ADD, l);
      ani->Draw(gBackBuffer, 284 + dx, 262, 11, kind, BLEND_ADD, l);
      break;
    }
    default:
      break;
  }
}
