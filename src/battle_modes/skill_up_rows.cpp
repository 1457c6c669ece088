/*
 * Animates one technique row of the screen and the small parts that pop up beside it. A row moves
 * forward through its states: it waits, slides in, gathers its ornaments, counts cost and
 * experience, and finishes. What has stopped changing is drawn once into the dimmer's held still
 * and then no longer drawn per frame; the level badge alone stays live. The row creates the badge,
 * labels and cost number while counting and keeps their pointers, so killing the row kills them
 * too.
 */
#include "battle_modes/skill_up_rows.h"

#include <algorithm>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/scene/dimmer_effect.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/glyph_font.h"
#include "platform/raster/display.h"
#include "platform/shell/decimal_digits.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"

namespace {

// Each total is n(n+1)/2 for its step count: 12 steps give 78 and 8 give 36. Change them together,
// or an ease run down from the total misses 0 and the part ends beside the place where it is
// stamped.
constexpr int32_t kSlideSteps = 12;
constexpr int32_t kSlideTotal = 78;
constexpr int32_t kOrnamentSteps = 8;
constexpr int32_t kOrnamentTotal = 36;
constexpr int32_t kHeatScale = 130;
constexpr int32_t kGaugeFull = 176;

AniSet* GetAni() {
  return gAniCache ? gAniCache->Get(gMainFileSystem, SKILL_UP_ANI, 1) : nullptr;
}

SoundBuffer* GetSound(const char* name) {
  return gSoundCache ? gSoundCache->Get(gMainFileSystem, name) : nullptr;
}

void ReleaseSound(SoundBuffer** sound) {
  if (*sound && gSoundCache) gSoundCache->Release(*sound);
  *sound = nullptr;
}

void Play(SoundBuffer* sound) {
  if (sound) sound->Play();
}

Surface* NewSurface(int32_t w, int32_t h) {
  auto* s = new Surface();
  if (!s->Create(w, h, 1)) {
    delete s;
    return nullptr;
  }
  return s;
}

void DeleteSurface(Surface** s) {
  delete *s;
  *s = nullptr;
}

// A pixel inside the picture only: stroke ends run past its edges.
void Put(Surface* s, int32_t x, int32_t y, uint16_t colour) {
  if (x >= 0 && y >= 0 && x < s->Width() && y < s->Height()) s->PutPixel(x, y, colour);
}

// A 45-degree stroke from (top_x, 0) down to the left over `rows` rows,
// even rows bright, odd rows dark.
void Stroke(Surface* s, int32_t top_x, int32_t rows, uint16_t bright, uint16_t dark) {
  for (int32_t r = 0; r < rows; ++r) Put(s, top_x - r, r, r % 2 == 0 ? bright : dark);
}

void DrawAt(Surface* picture, int32_t x, int32_t y, int32_t mode, int32_t level) {
  if (picture && gBackBuffer) picture->Blit(gBackBuffer, x, y, mode, level);
}

template <typename T>
void KillPart(T*& part) {
  if (part) part->Kill();
  part = nullptr;
}

int32_t Word(const ScreenObjectParams* p, int32_t i) {
  return p ? p->Word(i) : 0;
}

}  // namespace

// The cast gives null for another kind of effect or for none. Ask again at each stamp instead of
// keeping the pointer, since the current effect changes while the screen runs.
Surface* SkillUpStill() {
  auto* dimmer = dynamic_cast<DimmerEffect*>(gCurrentScreens.effect);
  return dimmer && dimmer->state == DIMMER_HOLDING ? dimmer->cache : nullptr;
}

// ---- Sub-parts ----

void SkillUpLevelBadge::Create(const ScreenObjectParams* params) {
  ani = GetAni();
  y = Word(params, SKILL_UP_PARAM_Y);
  tick = Word(params, SKILL_UP_PARAM_TICK);
  level = 256;
  counter = 0;
}

void SkillUpLevelBadge::Update() {
  if (state != 0) return;
  ++counter;
  // Falls from 256 to 0 in eight frames. State 1 ends only the flash: Draw does not look at the
  // state, so the badge stays on screen until the row kills it.
  level -= 32;
  if (level <= 0) {
    level = 0;
    state = 1;
  }
}

void SkillUpLevelBadge::Draw() {
  if (!ani || !gBackBuffer) return;
  const int32_t shake = level / 128;
  const int32_t yy = counter % 2 == 0 ? y + shake : y - shake;
  ani->Draw(gBackBuffer, 481, yy + 15, 7, tick, BLEND_ALPHA, level / 4 + 128);
  ani->Draw(gBackBuffer, 480, yy + 14, 7, tick, BLEND_ADD, level / 4 + 256);
  // A tick of 0 marks a level-up: an extra copy stretches from scale 256 to 512 while it fades.
  // The badge of a row that can gain no more has tick 1 and goes without it.
  if (tick == 0) {
    ani->DrawScaled(gBackBuffer, 480, y + 14, 256, 512 - level, 7, 0, BLEND_ADD, level);
  }
}

void SkillUpLevelUpLabel::Create(const ScreenObjectParams* params) {
  ani = GetAni();
  x = Word(params, SKILL_UP_PARAM_X);
  y = Word(params, SKILL_UP_PARAM_Y);
  level = 0;
}

void SkillUpLevelUpLabel::Update() {
  if (state != 0) return;
  level += 8;
  if (level >= 64) {
    // The label goes into the still at its end level of 64, and Draw stops with the state change.
    // The blend is additive, so showing both would add the light twice.
    if (Surface* still = SkillUpStill(); still && ani) {
      ani->Draw(still, x, y, 0, 10, BLEND_ADD, 64);
    }
    state = 1;
  }
}

void SkillUpLevelUpLabel::Draw() {
  if (state == 0 && ani && gBackBuffer) ani->Draw(gBackBuffer, x, y, 0, 10, BLEND_ADD, level);
}

void SkillUpCostLimitLabel::Create(const ScreenObjectParams* params) {
  ani = GetAni();
  x = Word(params, SKILL_UP_PARAM_X);
  y = Word(params, SKILL_UP_PARAM_Y);
  level = 256;
  counter = 0;
}

void SkillUpCostLimitLabel::Update() {
  if (state != 0) return;
  ++counter;
  level -= 32;
  if (level <= 0) {
    if (Surface* still = SkillUpStill(); still && ani) {
      ani->Draw(still, x, y, 5, 0, BLEND_ADD, 256);
    }
    state = 1;
  }
}

void SkillUpCostLimitLabel::Draw() {
  if (state != 0 || !ani || !gBackBuffer) return;
  const int32_t shake = level / 128;
  ani->Draw(gBackBuffer, counter % 2 ? x - shake : x + shake, y, 5, 0, BLEND_ADD, level / 4 + 256);
}

void SkillUpCostNumber::Create(const ScreenObjectParams* params) {
  x = Word(params, SKILL_UP_PARAM_X);
  y = Word(params, SKILL_UP_PARAM_Y);
  int32_t digits[DECIMAL_DIGITS_MAX];
  const int32_t k = SplitDecimalDigits(Word(params, SKILL_UP_PARAM_REDUCTION), digits);
  AniSet* set = GetAni();
  // The picture is k + 1 cells of 8 pixels, cell 10 of the animation first and then the digits.
  // The array holds the lowest digit first, hence the reading back from k - 1: 25 gives {5, 2}, k
  // = 2, a width of 24, and 2 and 5 drawn at 12 and 20.
  surface = NewSurface(k * 8 + 8, 9);
  if (surface && set) {
    set->Draw(surface, 4, 4, 6, 10, BLEND_COPY, 256);
    for (int32_t i = 0; i < k; ++i) {
      set->Draw(surface, 12 + 8 * i, 4, 6, digits[k - 1 - i], BLEND_COPY, 256);
    }
  }
  // The picture holds all it needs: the set goes back at once.
  if (set && gAniCache) gAniCache->Release(set);
  hot_x = k * 4 + 4;
  hot_y = 4;
  ease.Start(0, kOrnamentSteps);
}

void SkillUpCostNumber::Destroy() {
  DeleteSurface(&surface);
}

void SkillUpCostNumber::Update() {
  if (state != 0) return;
  if (ease.Up()) {
    if (Surface* still = SkillUpStill(); still && surface) {
      surface->Blit(still, x - hot_x, y - hot_y, BLEND_ADD, 256);
    }
    state = 1;
  }
}

void SkillUpCostNumber::Draw() {
  if (state != 0 || !surface || !gBackBuffer) return;
  surface->Blit(gBackBuffer, x - hot_x, y - hot_y, BLEND_ADD, 256);
  const int32_t scale = ease.c * 512 / kOrnamentTotal + 256;
  const int32_t w = surface->Width() * scale / 256, h = surface->Height() * scale / 256;
  const int32_t left = x - hot_x * scale / 256, top = y - hot_y * scale / 256;
  const Rect dst{left, top, left + w, top + h};
  surface->BlitStretch(gBackBuffer, &dst, nullptr, BLEND_ADD, 256 - ease.c * 256 / kOrnamentTotal);
}

// ---- The row ----

void TechniqueRow::Create(const ScreenObjectParams* params) {
  index = std::clamp(Word(params, SKILL_UP_PARAM_SLOT), 0, SKILL_UP_LINES - 1);
  x = Word(params, SKILL_UP_PARAM_X);
  y = Word(params, SKILL_UP_PARAM_Y);
  tick = Word(params, SKILL_UP_PARAM_TICK);
  delay = Word(params, SKILL_UP_PARAM_DELAY);
  line = SkillUpLines[index];
  line.name[SKILL_UP_NAME_SIZE - 1] = '\0';
  ani = GetAni();
  tick_sound = GetSound("SkillUp1.wav");
  level_sound = GetSound("SkillUp2.wav");
  // The shown values start at the old figures, and the left values are what remains to count. A
  // negative gain becomes 0, since the finish test needs both counters to be exactly 0.
  shown_exp_before = shown_exp = line.exp_before;
  exp_left = std::max(line.exp_gain, 0);
  shown_cost = line.eff_cost;
  cost_left = std::max<int32_t>(line.cost_gain, 0);
  shown_level = std::clamp<int32_t>(line.level, 0, SKILL_UP_LEVEL_MAX);
  name_picture = NewSurface(112, 16);
  if (name_picture && gGlyphFont0612) {
    gGlyphFont0612->DrawText(name_picture, line.name, 0, 0, PackScreenColor(255, 255, 255),
                             PackScreenColor(8, 8, 8), 8);
  }
  cost_bar = NewSurface(137, 7);
  pips = NewSurface(36, 13);
  gauge = NewSurface(129, 24);
  gauge_before = NewSurface(129, 24);
  DrawCostBar();
  DrawLevelPips();
  DrawExpGauge();
  state = ROW_DELAY;
}

void TechniqueRow::Destroy() {
  ReleaseAniSet();
  DeleteSurface(&name_picture);
  DeleteSurface(&cost_bar);
  DeleteSurface(&pips);
  DeleteSurface(&gauge);
  DeleteSurface(&gauge_before);
  ReleaseSound(&tick_sound);
  ReleaseSound(&level_sound);
}

void TechniqueRow::Kill() {
  // The parts go idle instead of killing themselves, so these pointers hold until here.
  KillPart(badge);
  KillPart(level_up_label);
  KillPart(cost_limit_label);
  KillPart(cost_number);
  ScreenObject::Kill();
}

void TechniqueRow::DrawCostBar() {
  if (!cost_bar) return;
  cost_bar->Clear();
  // Left to right: the cost still shown, yellow turning to red as green fades out by stroke 130;
  // magenta for what this count has taken off; green for what was already off. With base 90,
  // effective 60 and 55 shown, strokes 0 to 54 are hot, 55 to 59 magenta and 60 to 89 green.
  for (int32_t i = 0; i < line.base_cost; ++i) {
    uint16_t bright, dark;
    if (i < shown_cost) {
      bright = PackScreenColor(255, 255 - 255 * i / kHeatScale, 0);
      dark = PackScreenColor(128, 128 - 128 * i / kHeatScale, 0);
    } else if (i < line.eff_cost) {
      bright = PackScreenColor(255, 64, 255);
      dark = PackScreenColor(128, 32, 128);
    } else {
      bright = PackScreenColor(64, 255, 64);
      dark = PackScreenColor(32, 128, 32);
    }
    Stroke(cost_bar, i + 6, 7, bright, dark);
  }
}

void TechniqueRow::DrawLevelPips() {
  if (!pips) return;
  pips->Clear();
  int32_t k = 0;
  // Level 0 already shows one pip of three strokes. k runs on across the pips, so each starts
  // bluer than the last: blue is 0, 85 and 170 at the start of the first three.
  for (int32_t p = 0; p <= shown_level; ++p) {
    for (int32_t s = 0; s < 3; ++s, ++k) {
      const int32_t c = 11 + 6 * p + s;
      Stroke(pips, c + 1, 13, PackScreenColor(255, 0, 255 * k / 9),
             PackScreenColor(128, 0, 128 * k / 9));
    }
  }
}

void TechniqueRow::DrawExpGauge() {
  if (!gauge || !gauge_before) return;
  gauge->Clear();
  gauge_before->Clear();
  if (ani) {
    ani->Draw(gauge, 0, 0, 4, 0, BLEND_FADE_WHITE, 160);
    ani->Draw(gauge_before, 0, 0, 4, 0, BLEND_COPY, 256);
  }
  // Fills what lies beyond the value with colour 0. The edge turns about the bottom left corner
  // like a clock hand: half a level gives v = 88 and an edge up to (88, 0), v = 152 has passed the
  // top right corner and ends at (128, 12), and from 176 on nothing is cut. The product is taken
  // in 64 bits so that a large value cannot overflow it.
  auto cut = [](Surface* s, int32_t value) {
    const int32_t v = static_cast<int32_t>(int64_t{value} * kGaugeFull / SKILL_UP_LEVEL_EXP);
    if (v <= 128) {
      const Point quad[4] = {{v, 0}, {128, 0}, {128, 23}, {0, 23}};
      s->FillPolygon(quad, 4, 0);
    } else if (v < kGaugeFull) {
      const Point tri[3] = {{128, (v - 128) / 2}, {128, 23}, {0, 23}};
      s->FillPolygon(tri, 3, 0);
    }
  };
  cut(gauge, shown_exp);
  cut(gauge_before, shown_exp_before);
  gauge_before->Blit(gauge, 0, 0, BLEND_COPY, 256);
}

void TechniqueRow::Stamp(Surface* picture, int32_t px, int32_t py) {
  if (Surface* still = SkillUpStill(); still && picture)
    picture->Blit(still, px, py, BLEND_ADD, 256);
}

void TechniqueRow::StartCounting() {
  Surface* still = SkillUpStill();
  if (still && ani) {
    ani->Draw(still, x, y + 8, 2, 4, BLEND_ALPHA, 128);
    ani->Draw(still, x - 1, y + 7, 0, 20, BLEND_ADD, 128);
  }
  const bool capped_run = gExecuteAll != 0;
  if (shown_level >= SKILL_UP_LEVEL_MAX || (capped_run && line.exp_capped)) {
    exp_left = 0;
    shown_exp_before = 0;
    ScreenObjectParams p{};
    p.words[SKILL_UP_PARAM_Y] = y;
    p.words[SKILL_UP_PARAM_TICK] = 1;
    badge = static_cast<SkillUpLevelBadge*>(AddScreenObject(new SkillUpLevelBadge(), &p));
  }
  // The cost stops at a third of the base, rounded down: a base of 100 stops at 33. At or below
  // that the label replaces the count, and clearing cost_left also keeps CountFrame from making a
  // cost number.
  if (shown_cost <= line.base_cost / 3 || (capped_run && line.cost_capped)) {
    cost_left = 0;
    ScreenObjectParams p{};
    p.words[SKILL_UP_PARAM_X] = x + 155;
    p.words[SKILL_UP_PARAM_Y] = y + 18;
    cost_limit_label =
        static_cast<SkillUpCostLimitLabel*>(AddScreenObject(new SkillUpCostLimitLabel(), &p));
  }
  state = ROW_COUNTING;
}

void TechniqueRow::CountFrame() {
  if (cost_left > 0) {
    --shown_cost;
    --cost_left;
    DrawCostBar();
    // Tested after the decrement, and the rest of the gain is dropped: base 90 with 32 shown and 5
    // left stops at 30 after two frames.
    if (shown_cost <= line.base_cost / 3) cost_left = 0;
    if (cost_left == 0 && !cost_number) {
      ScreenObjectParams p{};
      p.words[SKILL_UP_PARAM_X] = x + 178;
      p.words[SKILL_UP_PARAM_Y] = y + 24;
      p.words[SKILL_UP_PARAM_REDUCTION] = line.cost_gain;
      cost_number = static_cast<SkillUpCostNumber*>(AddScreenObject(new SkillUpCostNumber(), &p));
    }
    Play(tick_sound);
  }
  if (exp_left > 0) {
    const int32_t add = std::min(exp_left, 100);
    shown_exp += add;
    exp_left -= add;
    if (shown_exp >= SKILL_UP_LEVEL_EXP) {
      ++shown_level;
      if (shown_level >= SKILL_UP_LEVEL_MAX) {
        shown_level = SKILL_UP_LEVEL_MAX;
        shown_exp = SKILL_UP_LEVEL_EXP;
        exp_left = 0;
      } else {
        shown_exp -= SKILL_UP_LEVEL_EXP;
      }
      DrawLevelPips();
      // Only the first level-up of a count makes the badge and label. The old experience belonged
      // to the level now passed, so its share of the gauge goes to 0 before DrawExpGauge runs
      // below.
      if (!levelled) {
        levelled = 1;
        shown_exp_before = 0;
        ScreenObjectParams p{};
        p.words[SKILL_UP_PARAM_Y] = y;
        p.words[SKILL_UP_PARAM_TICK] = 0;
        badge = static_cast<SkillUpLevelBadge*>(AddScreenObject(new SkillUpLevelBadge(), &p));
        p.words[SKILL_UP_PARAM_X] = x + 160;
        level_up_label =
            static_cast<SkillUpLevelUpLabel*>(AddScreenObject(new SkillUpLevelUpLabel(), &p));
      }
      Play(level_sound);
    }
    DrawExpGauge();
    Play(tick_sound);
  }
  // A row with nothing to count gets here on its first counting frame. The stamps come with the
  // state change because Draw shows nothing for a finished row; from now on the still carries the
  // bars.
  if (cost_left == 0 && exp_left == 0) {
    Stamp(cost_bar, x + 24, y + 21);
    Stamp(pips, x + 216, y + 14);
    Stamp(gauge, x + 194, y + 3);
    state = ROW_FINISHED;
  }
}

void TechniqueRow::Update() {
  switch (state) {
    case ROW_DELAY:
      if (delay > 0) {
        --delay;
        break;
      }
      ease.Start(kSlideTotal, kSlideSteps);
      state = ROW_SLIDING;
      break;
    case ROW_SLIDING:
      if (ease.Down()) {
        ease.Start(kOrnamentTotal, kOrnamentSteps);
        state = ROW_ORNAMENTS;
        // The backing and the name change no more and go into the still here. The bars stay live
        // until the count is done, because a stamp cannot be taken back.
        if (Surface* still = SkillUpStill()) {
          if (ani) ani->Draw(still, x, y, 0, 9, BLEND_ADD, 256);
          if (name_picture) name_picture->Blit(still, x + 30, y + 2, BLEND_COPY, 256);
        }
      }
      break;
    case ROW_ORNAMENTS:
      if (ease.Down()) StartCounting();
      break;
    case ROW_COUNTING:
      CountFrame();
      break;
    default:
      break;
  }
}

void TechniqueRow::Draw() {
  if (!gBackBuffer) return;
  const int32_t c = ease.c;
  switch (state) {
    case ROW_SLIDING: {
      // After the first step c is 66: the row stands 135 pixels right of its place at level 40.
      // Offset and level reach 0 and 256 together as c runs out.
      const int32_t dx = c * 160 / kSlideTotal;
      const int32_t level = 256 - c * 256 / kSlideTotal;
      if (ani) ani->Draw(gBackBuffer, x + dx, y, 0, 9, BLEND_ADD, level);
      DrawAt(name_picture, x + 30 + dx, y + 2, BLEND_ALPHA, level);
      DrawAt(cost_bar, x + 24 + dx, y + 21, BLEND_ADD, level);
      DrawAt(pips, x + 216 + dx, y + 14, BLEND_ADD, level);
      DrawAt(gauge, x + 194 + dx, y + 3, BLEND_ADD, level);
      break;
    }
    case ROW_ORNAMENTS:
      if (ani) {
        ani->Draw(gBackBuffer, x + c * 32 / kOrnamentTotal, y + 8 - c * 16 / kOrnamentTotal, 2, 4,
                  BLEND_ALPHA, 128 - c * 128 / kOrnamentTotal);
        ani->Draw(gBackBuffer, x - 1 + c * 32 / kOrnamentTotal, y + 7 - c * 16 / kOrnamentTotal, 0,
                  20, BLEND_ADD, 160 - c * 128 / kOrnamentTotal);
      }
      [[fallthrough]];
    case ROW_COUNTING:
      DrawAt(cost_bar, x + 24, y + 21, BLEND_ADD, 256);
      DrawAt(pips, x + 216, y + 14, BLEND_ADD, 256);
      DrawAt(gauge, x + 194, y + 3, BLEND_ADD, 256);
      break;
    default:
      break;
  }
}
