#include "screens/effects/rest_time_display.h"

#include <algorithm>

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "battle/battle_script.h"
#include "platform/shell/decimal_digits.h"

namespace {

constexpr int32_t kColonTick = 10;
constexpr int32_t kLabelTick = 11;

}  // namespace

RestTimeCells RestTimeCellsOf(int32_t t) {
  // A time source cleared while the display is up reports -999; negative
  // times would split into cells that do not exist, so they show as 0.
  t = std::max(t, 0);
  const int32_t m = t / 1800, s = (t / 30) % 60, h = (t % 30) * 33 / 10;
  RestTimeCells cells{};
  cells.row = m == 0 && s <= 30 ? 1 : 0;
  const int32_t parts[3] = {m, s, h};
  for (int32_t i = 0; i < 3; ++i) {
    // Only the last two digits are shown (minutes past 99 wrap).
    int32_t split[10];
    SplitDigitsPadded(parts[i] % 100, split, 2);
    cells.digits[2 * i] = split[1];
    cells.digits[2 * i + 1] = split[0];
  }
  return cells;
}

RestTimeDisplay* NewRestTimeDisplay() {
  return new RestTimeDisplay();
}

void RestTimeDisplay::Create(const ScreenObjectParams* params) {
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "RestTime.ani", 1) : nullptr;
  x = 500;
  y = 16;
  source = params ? params->Word(REST_TIME_PARAM_SOURCE) : 0;
  level = 256;
  level_step = -8;
}

void RestTimeDisplay::Destroy() {
  ReleaseAniSet();
  if (gCurrentScreens.rest_time == this) gCurrentScreens.rest_time = nullptr;
}

void RestTimeDisplay::Update() {
  level += level_step;
  if ((level_step < 0 && level <= 128) || (level_step > 0 && level >= 256)) {
    level_step = -level_step;
  }
}

void RestTimeDisplay::Draw() {
  DrawTime(Battle_Rest_Time(source));
}

void RestTimeDisplay::DrawTime(int32_t t) const {
  if (!ani) return;
  const RestTimeCells c = RestTimeCellsOf(t);
  auto cell = [this, &c](int32_t px, int32_t py, int32_t tick, int32_t mode, int32_t l) {
    ani->Draw(gBackBuffer, x + px, y + py, c.row, tick, mode, l);
  };
  // Left edge of each pair and of the colon after it (none after the
  // hundredths).
  const int32_t pair_x[3] = {0, 52, 108}, colon_x[2] = {36, 92};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t o = pair_x[i];
    const int32_t tens = c.digits[2 * i], ones = c.digits[2 * i + 1];
    cell(o + 2, 2, tens, BLEND_ALPHA, level / 2);
    cell(o + 22, 2, ones, BLEND_ALPHA, level / 2);
    if (i < 2) cell(colon_x[i] + 2, 3, kColonTick, BLEND_ALPHA, 128);
    cell(o, 0, tens, BLEND_ADD, level);
    cell(o + 20, 0, ones, BLEND_ADD, level);
    if (i < 2) cell(colon_x[i], 1, kColonTick, BLEND_ADD, 256);
  }
  cell(-10, 13, kLabelTick, BLEND_ALPHA, 128);
  cell(-12, 11, kLabelTick, BLEND_ADD, 256);
}
