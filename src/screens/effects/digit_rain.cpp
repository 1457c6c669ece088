/*
 * Two emitters turn timers into short-lived digit objects. DigitRain eases a direction, a speed
 * and a rate, converts the rate into new HexDigits each frame and hands each its position and
 * velocity in parameter words. BinaryBurst counts frames and adds a whole line of BinaryDigits at
 * once. Once added, a digit moves, fades and kills itself without any link back to its emitter.
 * Hex digits keep their position in 1/256 pixel, binary digits in whole pixels.
 */
#include "screens/effects/digit_rain.h"

#include <cmath>
#include <cstdint>

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "screens/effects/effect_slots.h"

namespace {

AniSet* GetSet(const char* name) {
  return gAniCache ? gAniCache->Get(gMainFileSystem, name, 0) : nullptr;
}

// start + (end - start) * t / length without overflow; length > 0.
int32_t Ease(int32_t from, int32_t to, int32_t t, int32_t length) {
  return static_cast<int32_t>(from + (static_cast<int64_t>(to) - from) * t / length);
}

}  // namespace

DigitRain* NewDigitRain() {
  return new DigitRain();
}

BinaryBurst* NewBinaryBurst() {
  return new BinaryBurst();
}

void DigitRain::Create(const ScreenObjectParams*) {
  layer = 8;
  for (int32_t i = 0; i < 256; ++i) {
    const double angle = i * 6.2831852 / 256;
    cos_table[i] = static_cast<int16_t>(std::trunc(256 * std::cos(angle)));
    sin_table[i] = static_cast<int16_t>(std::trunc(256 * std::sin(angle)));
  }
  direction = 0;
  speed = 2048;
  rate = 256;
  accumulator = 0;
  // SetMotion takes the current fields as its start values, so they must be set first. The rain
  // opens at speed 2048 and slows to 512 over 64 frames, reaching 2024 after the first.
  SetMotion(0, 512, 256, 64);
  ani = GetSet("Hex.ani");
}

void DigitRain::Destroy() {
  ForgetEffectSlot(this);
  ReleaseAniSet();
}

void DigitRain::SetMotion(int32_t new_direction, int32_t new_speed, int32_t new_rate,
                          int32_t frames) {
  start[0] = direction;
  start[1] = speed;
  start[2] = rate;
  // A full turn is 256, so a gap of more than 128 is shorter the other way. From 10 to 200 the
  // target becomes -56, a turn of -66 instead of +190. The direction may therefore leave 0..255,
  // and Update wraps it before using the tables.
  const int64_t d = direction, a = new_direction;
  if (d < a && d - a + 256 < a - d) {
    new_direction -= 256;
  } else if (d >= a && a - d + 256 < d - a) {
    new_direction += 256;
  }
  target[0] = new_direction;
  target[1] = new_speed;
  target[2] = new_rate;
  length = frames_left = frames;
}

void DigitRain::Update() {
  if (frames_left > 0) {
    --frames_left;
    // t runs from 1 to length, so the last step lands exactly on the target.
    const int32_t t = length - frames_left;
    direction = Ease(start[0], target[0], t, length);
    speed = Ease(start[1], target[1], t, length);
    rate = Ease(start[2], target[2], t, length);
  }
  accumulator += rate;
  // The remainder carries over to the next frame: a rate of 128 yields one digit every second
  // frame, and 512 settles at two a frame.
  while (accumulator > 256) {
    const int32_t px = (GameRand() % 640 - 16) * 256;
    const int32_t py = (GameRand() % 480 - 16) * 256;
    const int32_t k = FloorMod(direction, 256);
    ScreenObjectParams p{};
    p.words[DIGIT_PARAM_X] = px;
    p.words[DIGIT_PARAM_Y] = py;
    // Both factors are scaled by 256, and the shift removes one of the scales: direction 0 at
    // speed 512 gives 256 * 512 >> 8 = 512, two pixels a frame.
    p.words[HEX_DIGIT_PARAM_VX] =
        static_cast<int32_t>((static_cast<int64_t>(cos_table[k]) * speed) >> 8);
    p.words[HEX_DIGIT_PARAM_VY] =
        static_cast<int32_t>((static_cast<int64_t>(sin_table[k]) * speed) >> 8);
    AddScreenObject(new HexDigit(), &p);
    accumulator -= 256;
  }
}

void HexDigit::Create(const ScreenObjectParams* params) {
  layer = 9;
  x = params ? params->Word(DIGIT_PARAM_X) : 0;
  y = params ? params->Word(DIGIT_PARAM_Y) : 0;
  vx = params ? params->Word(HEX_DIGIT_PARAM_VX) : 0;
  vy = params ? params->Word(HEX_DIGIT_PARAM_VY) : 0;
  level = 256;
  ani = GetSet("Hex.ani");
}

void HexDigit::Destroy() {
  ReleaseAniSet();
}

void HexDigit::Update() {
  x += vx;
  y += vy;
  level -= 8;
  if (level <= 0) Kill();
}

void HexDigit::Draw() {
  if (ani && gBackBuffer) ani->Draw(gBackBuffer, x >> 8, y >> 8, 0, 0, BLEND_ADD, level);
}

void BinaryBurst::Create(const ScreenObjectParams*) {
  layer = 8;
  state = STATE_RUNNING;
  counter = 0;
  ani = GetSet("0101.ani");
}

void BinaryBurst::Destroy() {
  ForgetEffectSlot(this);
  ReleaseAniSet();
}

void BinaryBurst::Update() {
  if (state == STATE_RUNNING) {
    if (++counter < 16) return;
    counter = 0;
    const int32_t t = GameRand() % 12;
    const int32_t cx = GameRand() % 320 + 160;
    const int32_t cy = GameRand() % 240 + 120;
    for (int32_t i = 0; i < 64; ++i) {
      ScreenObjectParams p{};
      p.words[BINARY_DIGIT_PARAM_PLACE] = i - 32;
      p.words[DIGIT_PARAM_X] = cx;
      p.words[DIGIT_PARAM_Y] = cy;
      p.words[BINARY_DIGIT_PARAM_DIRECTION] = t;
      AddScreenObject(new BinaryDigit(), &p);
    }
  } else if (++counter >= 256) {
    Kill();
  }
}

void BinaryBurst::Close() {
  // The counter restarts so that the closing wait lasts its full length whatever the spawn count
  // had reached. A BinaryDigit lives for 96 updates, so the last burst fades out within the wait.
  state = STATE_CLOSING;
  counter = 0;
}

void BinaryDigit::Create(const ScreenObjectParams* params) {
  static constexpr int32_t kSteps[12][2] = {{3, 0},  {2, 1},   {1, 2},   {0, 3},  {-1, 2}, {-2, 1},
                                            {-3, 0}, {-2, -1}, {-1, -2}, {0, -3}, {1, -2}, {2, -1}};
  layer = 10;
  index = params ? params->Word(BINARY_DIGIT_PARAM_PLACE) : 0;
  const int32_t t = FloorMod(params ? params->Word(BINARY_DIGIT_PARAM_DIRECTION) : 0, 12);
  dx = kSteps[t][0];
  dy = kSteps[t][1];
  // Neighbours start 12 steps apart and each moves one step a frame, so after 12 frames a digit
  // stands where the next one began. With step (2, 1), index -32 starts 768 pixels left of the
  // centre and 384 above it.
  x = (params ? params->Word(DIGIT_PARAM_X) : 0) + 12 * index * dx;
  y = (params ? params->Word(DIGIT_PARAM_Y) : 0) + 12 * index * dy;
  tick = 2 * t + GameRand() % 2;
  state = 0;
  level = 0;
  counter = 0;
  ani = GetSet("0101.ani");
}

void BinaryDigit::Destroy() {
  ReleaseAniSet();
}

void BinaryDigit::Update() {
  // The level rises for 16 updates, holds for 16 and falls for 64, while the digit keeps moving
  // through all three phases.
  if (state == 0) {
    level += 16;
    if (level >= 256) {
      level = 256;
      state = 1;
      counter = 0;
    }
  } else if (state == 1) {
    if (++counter >= 16) state = 2;
  } else {
    level -= 4;
    if (level <= 0) Kill();
  }
  x += dx;
  y += dy;
}

void BinaryDigit::Draw() {
  if (ani && gBackBuffer) ani->Draw(gBackBuffer, x, y, 0, tick, BLEND_ADD, level);
}
