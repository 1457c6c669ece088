/*
 * Fades a capture of the screen by a counter that Update raises and BlendLevel turns into the
 * level for Draw. Draw, not Update, notices the end or a skip and sets state 1; the next Update
 * settles what shows afterwards and kills the effect.
 */
#include "adventure/scene/fade_effect.h"

#include <algorithm>
#include <iterator>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/scene/transition.h"

namespace {

struct FadeRule {
  int32_t blend;
  int32_t fill;  // 0 unchanged, 1 black, 2 white
};
constexpr FadeRule kFadeRules[] = {
    {BLEND_SCANLINE, 0},   {BLEND_SCANLINE, 1}, {BLEND_FADE_WHITE, 0},
    {BLEND_FADE_WHITE, 2}, {BLEND_NOISE, 0},    {BLEND_NOISE, 2},
};
constexpr int32_t kFadeKinds = static_cast<int32_t>(std::size(kFadeRules));

// The blend level of a kind at fade level l (0..256).
int32_t BlendLevel(int32_t kind, int32_t l) {
  // The noise kinds span 320 instead of 256: at l = 128 both give 160.
  switch (kind) {
    case FADE_SCANLINE_OUT:
    case FADE_WHITE_IN:
      return 256 - l;
    case FADE_NOISE_IN:
      return 320 - l * 320 / 256;
    case FADE_NOISE_OUT:
      return l * 320 / 256;
    default:
      return l;
  }
}

}  // namespace

void FadeEffect::Create(const ScreenObjectParams* params) {
  layer = SCREEN_LAYER_EFFECT;
  // A step scaled down to 0 (effect speed 1 halves 1) would never end the
  // fade on its own and hold the script until a click.
  fade_step = std::max(1, params ? params->Word(FADE_PARAM_STEP) : 1);
  kind = params ? params->Word(FADE_PARAM_KIND) : FADE_SCANLINE_IN;
  // Draw and Update index kFadeRules with kind unchecked, so it must be in range from here on.
  if (kind < 0 || kind >= kFadeKinds) kind = FADE_SCANLINE_IN;
  state = 0;
  counter = 0;
  TakeEffectSlot(this);
  surface = CaptureBackBuffer();
  FreezeBattleScene();
}

void FadeEffect::Destroy() {
  ReleaseEffectSlot(this);
  delete surface;
  surface = nullptr;
}

void FadeEffect::Update() {
  if (state == 0) {
    counter += fade_step;
    return;
  }
  GameContext* context = gGameContext;
  if (context) {
    const int32_t fill = kFadeRules[kind].fill;
    if (fill) {
      context->fill_mode = 1;
      context->fill_colour = fill == 2 ? WhiteColour() : 0;
    }
  }
  // With no fill on and no visual set, something must replace the capture: the battle scene if its
  // map is loaded, otherwise black.
  if ((!context || !context->fill_mode) && !gCurrentScreens.visual) {
    if (BattleMapLoaded()) {
      ShowBattleScene();
    } else if (context) {
      context->fill_mode = 1;
      context->fill_colour = 0;
    }
  }
  ReleaseEffectSlot(this);
  Kill();
}

void FadeEffect::Draw() {
  // Ending here gets the last level drawn even when the step overshoots: step 100 gives 100, 200,
  // 300, and 300 becomes 256.
  if (state == 0 && (counter >= 256 || TransitionSkipRequested())) {
    counter = 256;
    state = 1;
  }
  DrawCaptureShaken(surface, kFadeRules[kind].blend, BlendLevel(kind, std::min(counter, 256)));
}
