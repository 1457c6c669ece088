#include "screens/widgets/script_sprite.h"

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"

ScriptSprite* NewScriptSprite() {
  return new ScriptSprite();
}

void ScriptSprite::Create(const ScreenObjectParams* params) {
  layer = 9;
  index = params ? params->Word(SCRIPT_SPRITE_PARAM_SLOT) : -1;
  x = params ? params->Word(SCRIPT_SPRITE_PARAM_X) : 0;
  y = params ? params->Word(SCRIPT_SPRITE_PARAM_Y) : 0;
  tick = params ? params->Word(SCRIPT_SPRITE_PARAM_TICK) : 0;
  const char* name = params ? params->Text(SCRIPT_SPRITE_PARAM_ANI_NAME) : nullptr;
  ani = gAniCache && name ? gAniCache->Get(gMainFileSystem, name, 1) : nullptr;
  mode = BLEND_COPY;
  fade_counter = 0;
  visible = 1;
  fading = 0;
  moving = 0;
}

void ScriptSprite::Destroy() {
  ReleaseAniSet();
  // A sprite that goes another way than command 122 (a scene reset) must
  // not stay reachable through its slot.
  if (index >= 0 && index < SCRIPT_SPRITE_COUNT && gScriptSprites[index] == this) {
    gScriptSprites[index] = nullptr;
  }
}

void ScriptSprite::StartFade(int32_t blend, int32_t from, int32_t to, int32_t frames) {
  mode = blend;
  fade_from = from;
  fade_to = to;
  fade_frames = frames;
  fade_counter = 0;
  visible = 1;
  // A fade of no frames would divide by zero: it is at its end at once.
  fading = frames > 0 ? 1 : 0;
  if (!fading) level = to;
}

void ScriptSprite::StartMove(int32_t nx, int32_t ny, int32_t steps) {
  start_x = x;
  start_y = y;
  target_x = nx;
  target_y = ny;
  move_step = steps;
  move_progress = 0;
  move_total = steps > 0 ? static_cast<int32_t>(static_cast<int64_t>(steps) * (steps + 1) / 2) : 0;
  visible = 1;
  // A move of no steps would divide by zero: the sprite is there at once.
  moving = move_total > 0 ? 1 : 0;
  if (!moving) {
    x = nx;
    y = ny;
  }
}

int32_t ScriptSprite::IsFading() {
  return fading ? 1 : 0;
}

void ScriptSprite::Update() {
  if (fading) {
    ++fade_counter;
    if (fade_counter >= fade_frames) fading = 0;
    level = static_cast<int32_t>(fade_from + (static_cast<int64_t>(fade_to) - fade_from) *
                                                 fade_counter / fade_frames);
  }
  if (moving) {
    move_progress += move_step;
    --move_step;
    if (move_step <= 0) moving = 0;
    auto along = [this](int32_t from, int32_t to) {
      return static_cast<int32_t>(from +
                                  (static_cast<int64_t>(to) - from) * move_progress / move_total);
    };
    x = along(start_x, target_x);
    y = along(start_y, target_y);
  }
}

void ScriptSprite::Draw() {
  if (visible && ani) ani->Draw(gBackBuffer, x, y, 0, tick, mode, level);
}
