/*
 * Builds a chapter's title from independent parts and closes them together. Create lays out tiles,
 * letters, caption and lines, copies the scene into a surface and then turns the live scene off,
 * so Draw can put that copy under the parts. Each part runs its own delays and easing; the screen
 * counts frames, checks whether the last letter rests, and calls Close on the parts it still
 * points to. After Close a part fades and kills itself, so the screen forgets it at once.
 */
#include "screens/menus/chapter_title_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/info_tables.h"
#include "adventure/scene/stand_slots.h"
#include "adventure/text/line_trace.h"
#include "battle/battle_script.h"
#include "platform/raster/display.h"
#include "platform/shell/random.h"
#include "screens/effects/heartbeat_line.h"
#include "stage/draw.h"

namespace {

constexpr const char* kHexAni = "Hex2.ani";
constexpr int32_t kCloseFrame = 128;

// ChapterFileName leaves an empty name when it fails, and that is turned away here before the
// cache is asked.
AniSet* GetChapterAni(const char* name) {
  if (!gAniCache || !gChapterFileSystem || !name || !*name) return nullptr;
  return gAniCache->Get(gChapterFileSystem, name, 1);
}

// The cell's x in the picture and its hot spot; zeros for a tick without a
// cell.
struct CellPlace {
  int32_t sx = 0, hx = 0, hy = 0;
};
CellPlace PlaceOf(const AniSet* set, int32_t tick) {
  const ImageCell* c = set->CellAt(0, tick);
  if (!c) return {};
  return {c->Source().left, c->HotX(), c->HotY()};
}

}  // namespace

bool ChapterFileName(int32_t chapter, const char* suffix, char* out, size_t size) {
  if (size) out[0] = 0;
  if (chapter < 0 || chapter >= CHAPTER_FLOW_COUNT) return false;
  const char* stem = gChapterFlowInfo[chapter].stem;
  // The stem need not be terminated within its field, so its length is bounded here and passed to
  // the format as a precision.
  const int32_t n = static_cast<int32_t>(strnlen(stem, sizeof gChapterFlowInfo[chapter].stem));
  std::snprintf(out, size, "%.*s%s", n, stem, suffix);
  return true;
}

// up and down count the tiles above and below the middle, and each column moves both by at most
// one step towards a random target below p. Odd and even limits shift together by 26, so the
// half-tile offset of 13 between neighbouring columns holds. A column gets up + down tiles: where
// x < 128, p is 1 and both fall to 0, which leaves it empty, while at the right edge p is 5 and up
// to 8 tiles stack.
std::vector<Point> LayoutHexBand() {
  std::vector<Point> out;
  int32_t up = 1, down = 1;
  int32_t odd_top = 214, odd_bottom = 266, even_top = 201, even_bottom = 253;
  for (int32_t x = 0; x < 640; x += 9) {
    const int32_t p = x / 128 + 1;
    const int32_t e = GameRand() % p;
    if (up > e) {
      --up;
      odd_top += 26;
      even_top += 26;
    } else if (up < e) {
      ++up;
      odd_top -= 26;
      even_top -= 26;
    }
    const int32_t f = GameRand() % p;
    if (down > f) {
      --down;
      odd_bottom -= 26;
      even_bottom -= 26;
    } else if (down < f) {
      ++down;
      odd_bottom += 26;
      even_bottom += 26;
    }
    const bool odd = (x / 9) % 2 == 1;
    const int32_t top = odd ? odd_top : even_top, bottom = odd ? odd_bottom : even_bottom;
    for (int32_t y = top; y < bottom; y += 26) out.push_back({x, y});
  }
  return out;
}

ChapterTitleScreen* NewChapterTitleScreen() {
  return new ChapterTitleScreen();
}

void ChapterTitleScreen::Create(const ScreenObjectParams* params) {
  chapter = params ? params->Word(CHAPTER_PARAM_CHAPTER) : -1;
  gCurrentScreens.chapter_screen = this;

  char name[64];
  if (ChapterFileName(chapter, ".ani", name, sizeof name)) ani = GetChapterAni(name);
  // Tick 0 is the caption; the letters array holds at most 16.
  letter_count = ani ? std::clamp(ani->TickCount(0) - 1, 0, CHAPTER_TITLE_LETTERS_MAX) : 0;

  // This reference spans the loop, and each tile gets and releases its own. Without the set, no
  // layout is drawn up and no random numbers are used for it.
  if (AniSet* hex = gAniCache ? gAniCache->Get(gMainFileSystem, kHexAni, 1) : nullptr) {
    for (const Point& at : LayoutHexBand()) {
      ScreenObjectParams p{};
      p.words[CHAPTER_PART_PARAM_X] = at.x;
      p.words[CHAPTER_PART_PARAM_Y] = at.y;
      if (auto* tile = static_cast<HexTile*>(AddScreenObject(new HexTile(), &p))) {
        tiles.push_back(tile);
      }
    }
    gAniCache->Release(hex);
  }

  if (letter_count > 0) {
    const CellPlace first = PlaceOf(ani, 1), last = PlaceOf(ani, letter_count);
    // The letters keep the spacing they have in the picture. With two cells at sx 0 and 50 and all
    // hot spots at 20, w is 70, the first letter lands at 640 - 70 - 20 - 20 + 0 + 20 = 550 and
    // the second at 600.
    const int32_t w = last.sx - first.sx + last.hx;
    for (int32_t i = 0; i < letter_count; ++i) {
      const CellPlace c = PlaceOf(ani, i + 1);
      ScreenObjectParams p{};
      p.words[CHAPTER_LETTER_PARAM_INDEX] = i;
      p.words[CHAPTER_PART_PARAM_X] = 640 - w - last.hx - first.hx + (c.sx - first.sx) + c.hx;
      p.words[CHAPTER_PART_PARAM_Y] = 240 - c.hy;
      // This points into a local buffer, so a part must finish with the name in its Create.
      p.SetPointer(CHAPTER_PART_PARAM_SET, name);
      letters[i] = static_cast<ChapterTitleLetter*>(AddScreenObject(new ChapterTitleLetter(), &p));
    }
  }
  if (ani && ani->TickCount(0) > 0) {
    ScreenObjectParams p{};
    p.words[CHAPTER_CAPTION_PARAM_LAST_LETTER] = std::max(letter_count - 1, 0);
    p.SetPointer(CHAPTER_PART_PARAM_SET, name);
    caption = static_cast<ChapterTitleCaption*>(AddScreenObject(new ChapterTitleCaption(), &p));
  }
  lines = static_cast<ChapterTitleLines*>(AddScreenObject(new ChapterTitleLines(), nullptr));
  RegisterScreen(NewHeartbeatLine(), nullptr);

  capture = new Surface(640, 480, 0);
  // The capture has to come before battle and scene are switched off below. New objects are
  // flushed in and dead ones reaped first, so the drawn list is current; letters, tiles and
  // caption draw nothing in state 0 and leave no mark on the copy.
  if (gScreenObjects) {
    gScreenObjects->FlushPending();
    gScreenObjects->ReapDead();
  }
  FinishStandFadeIn();
  if (gScreenObjects) gScreenObjects->Draw(0);
  if (gBackBuffer) gBackBuffer->Blit(capture, 0, 0, BLEND_COPY, 256);

  Battle_Set_Active(0);
  DRAW_Scene_Show(0);
  counter = 0;
  state = 0;
}

void ChapterTitleScreen::Destroy() {
  ReleaseAniSet();
  ani = nullptr;
  delete capture;
  capture = nullptr;
  tiles.clear();
  if (gCurrentScreens.chapter_screen == this) gCurrentScreens.chapter_screen = nullptr;
}

bool ChapterTitleScreen::LastLetterRests() const {
  // A letter that could not be added counts as resting, so it cannot hold up a skip.
  return letter_count == 0 || !letters[letter_count - 1] || letters[letter_count - 1]->state == 3;
}

void ChapterTitleScreen::CloseAll() {
  for (ChapterTitleLetter*& l : letters) {
    if (l) l->Close();
    l = nullptr;
  }
  if (lines) lines->Close();
  lines = nullptr;
  if (caption) caption->Close();
  caption = nullptr;
  for (HexTile* t : tiles) t->Close();
  tiles.clear();
}

void ChapterTitleScreen::Update() {
  if (state == 0) {
    ++counter;
    // Skipping is held back until the last letter rests. Even the sixteenth needs just 30 updates
    // of delay, 1 to start its trace, 7 of outline and 16 of burst, 54 in all, well inside the 128
    // frames.
    if (counter >= kCloseFrame || (LastLetterRests() && (gSkipActive || ConfirmPress()))) {
      CloseAll();
      state = 1;
      counter = 0;
    }
  } else {
    // These 16 updates match the fade of letters, caption and lines. Tiles start fading later
    // towards the right and can outlive the screen, which is why they hold their own set.
    counter += 16;
    if (counter >= 256) Kill();
  }
}

void ChapterTitleScreen::Draw() {
  if (capture && gBackBuffer) capture->Blit(gBackBuffer, 0, 0, BLEND_COPY, 256);
}

// ---- letters

void ChapterTitleLetter::Create(const ScreenObjectParams* params) {
  index = params->Word(CHAPTER_LETTER_PARAM_INDEX);
  x = params->Word(CHAPTER_PART_PARAM_X);
  y = params->Word(CHAPTER_PART_PARAM_Y);
  ani = GetChapterAni(params->Text(CHAPTER_PART_PARAM_SET));
  delay = 2 * index;
  animation = 0;
  tick = index + 1;
  if (const ImageCell* c = ani ? ani->CellAt(0, tick) : nullptr) c->GetRect(&rect, x, y);
  state = 0;
}

void ChapterTitleLetter::Destroy() {
  ReleaseAniSet();
}

void ChapterTitleLetter::Update() {
  switch (state) {
    case 0:
      if (delay > 0) {
        --delay;
        break;
      }
      {
        // The corners go round clockwise and return to the first, with -1, -1 as the end mark;
        // right and bottom lie just outside the cell, hence the - 1.
        const int32_t outline[] = {rect.left,
                                   rect.top,
                                   rect.right - 1,
                                   rect.top,
                                   rect.right - 1,
                                   rect.bottom - 1,
                                   rect.left,
                                   rect.bottom - 1,
                                   rect.left,
                                   rect.top,
                                   -1,
                                   -1};
        trace = AddLineTrace(outline, 6, 6, 0, 255, 0);
      }
      counter = 0;
      state = 1;
      break;
    case 1:
      if (++counter >= 7) {
        if (trace) trace->Close();
        trace = nullptr;
        progress = 0;
        step = 16;
        total = kTotal;
        state = 2;
      }
      break;
    case 2:
      // Steps of 16, 15, ... 1 add up to 136, which is kTotal, so the burst ends exactly at full
      // progress.
      progress += step;
      if (--step <= 0) state = 3;
      break;
    case 4:
      level -= 16;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void ChapterTitleLetter::Draw() {
  if (!ani || !gBackBuffer) return;
  switch (state) {
    case 2: {
      // Halfway, at d = 68, fade is 128, the ghost is scaled by 320 / 256 and the green frame by
      // 384 / 256. At the end fade is 0 and only the plain letter remains, so state 3 takes over
      // without a jump.
      const int32_t d = progress, t = total;
      const int32_t fade = 256 - d * 256 / t;
      ani->Draw(gBackBuffer, x, y, 0, tick, BLEND_ADD, 256);
      const int32_t ghost = 256 + d * 128 / t;
      ani->DrawScaled(gBackBuffer, x, y, ghost, ghost, 0, tick, BLEND_ADD, fade);
      gBackBuffer->Fill(&rect, PackScreenColor(255, 255, 255), BLEND_ALPHA, fade);
      if (const ImageCell* c = ani->CellAt(0, tick)) {
        const int32_t grow = 256 + d * 256 / t;
        Rect r;
        c->GetScaledRect(&r, x, y, grow, grow);
        gBackBuffer->Frame(&r, PackScreenColor(0, 255, 0), BLEND_ALPHA, fade);
      }
      break;
    }
    case 3:
      ani->Draw(gBackBuffer, x, y, 0, tick, BLEND_ADD, 256);
      break;
    case 4:
      ani->Draw(gBackBuffer, x, y, 0, tick, BLEND_ADD, level);
      break;
    default:
      break;
  }
}

void ChapterTitleLetter::Close() {
  if (trace) trace->Close();
  trace = nullptr;
  level = 256;
  state = 4;
}

// ---- hexagon tiles

void HexTile::Create(const ScreenObjectParams* params) {
  x = params->Word(CHAPTER_PART_PARAM_X);
  y = params->Word(CHAPTER_PART_PARAM_Y);
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kHexAni, 1) : nullptr;
  closing = 0;
  delay = closing_delay = x / 64;
  state = 0;
}

void HexTile::Destroy() {
  ReleaseAniSet();
}

void HexTile::Update() {
  // A close request waits until the first flicker is over, since states 0 and 3 still run
  // normally. Then closing_delay counts down x / 64 updates, so the band goes out from left to
  // right.
  if (closing && (state == 1 || state == 2)) {
    if (--closing_delay <= 0) {
      level = 256;
      state = 4;
    }
    return;
  }
  switch (state) {
    case 0:
      if (delay > 0) {
        --delay;
      } else {
        level = 128;
        state = 3;
      }
      break;
    case 3:
      level -= 16;
      if (level <= 0) {
        // The first rest is random, 0 to 127 updates, so the tiles fall out of step; later rests
        // last 128.
        wait = GameRand() % 128;
        state = 1;
      }
      break;
    case 1:
      if (--wait <= 0) {
        level = 128;
        state = 2;
      }
      break;
    case 2:
      level -= 16;
      if (level <= 0) {
        wait = 128;
        state = 1;
      }
      break;
    case 4:
      level -= 16;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void HexTile::Draw() {
  if (!ani || !gBackBuffer) return;
  switch (state) {
    case 1:
      ani->Draw(gBackBuffer, x, y, 0, 0, BLEND_COPY, 256);
      break;
    case 2:
    case 3:
      ani->Draw(gBackBuffer, x, y, 0, 0, BLEND_NOISE, level);
      break;
    case 4:
      ani->Draw(gBackBuffer, x, y, 0, 0, BLEND_ADD, level);
      break;
    default:
      break;
  }
}

// ---- the two lines

void ChapterTitleLines::Create(const ScreenObjectParams*) {
  step = 16;
  progress = 0;
  state = 0;
}

void ChapterTitleLines::Update() {
  if (state == 0) {
    progress += step;
    if (--step <= 0) state = 1;
  } else if (state == 2) {
    progress -= step;
    if (--step <= 0) Kill();
  }
}

void ChapterTitleLines::Draw() {
  if (!gBackBuffer) return;
  const uint16_t white = PackScreenColor(255, 255, 255);
  // At progress 0 the lines are fully transparent at rows 273 and 210. At 68 they are at 257 and
  // 226, and at 136 they have just passed each other, opaque, at 241 and 242.
  const int32_t level = progress * 256 / 136;
  gBackBuffer->HLine(0, 640, 273 - progress * 32 / 136, white, BLEND_ALPHA, level);
  gBackBuffer->HLine(0, 640, 210 + progress * 32 / 136, white, BLEND_ALPHA, level);
}

// Restarts from full progress, so the same steps that brought the lines in carry them apart again,
// fast at first.
void ChapterTitleLines::Close() {
  state = 2;
  step = 16;
  progress = 136;
}

// ---- caption

void ChapterTitleCaption::Create(const ScreenObjectParams* params) {
  ani = GetChapterAni(params->Text(CHAPTER_PART_PARAM_SET));
  const ImageCell* c = ani ? ani->CellAt(0, 0) : nullptr;
  home_x = 632 - (c ? c->HotX() : 0);
  x = home_x;
  y = 170;
  // Twice the last index is also that letter's own delay: with eight letters both wait 14 updates,
  // and the caption starts to slide as the last outline begins.
  delay = 2 * std::max(params->Word(CHAPTER_CAPTION_PARAM_LAST_LETTER), 0);
  state = 0;
}

void ChapterTitleCaption::Destroy() {
  ReleaseAniSet();
}

void ChapterTitleCaption::Update() {
  switch (state) {
    case 0:
      if (delay > 0) {
        --delay;
      } else {
        step = 16;
        progress = 0;
        state = 1;
      }
      break;
    case 1:
      progress += step;
      if (--step <= 0) state = 2;
      break;
    case 3:
      level -= 16;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void ChapterTitleCaption::Draw() {
  if (!ani || !gBackBuffer) return;
  if (state == 1 || state == 2) {
    // progress stays at 136 in state 2, so one formula serves both: the caption enters 64 pixels
    // left of home_x, transparent, and stops on it at full strength.
    ani->Draw(gBackBuffer, home_x - 64 + progress * 64 / 136, y, 0, 0, BLEND_ADD,
              progress * 256 / 136);
  } else if (state == 3) {
    ani->Draw(gBackBuffer, home_x, y, 0, 0, BLEND_ADD, level);
  }
}

void ChapterTitleCaption::Close() {
  level = 256;
  state = 3;
}
