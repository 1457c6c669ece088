/*
 * Presents the results in gDiagnosisStats in two acts: the answers as large cards and then as a
 * list of labels, and after a confirm the table with its rows, total and rank.
 * DiagnosisScreen::Update is the timetable; it creates each part when its turn comes, and the
 * parts then ease themselves into place. Delays in the timetable are matched to the length of
 * those easings, so changing a step in a part can upset the order on screen. At the end the screen
 * waits for the logout effect before it releases the script.
 */
#include "screens/menus/diagnosis_screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/image_cell.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/run/music.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/scene/visual.h"
#include "adventure/text/glyph_font.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/decimal_digits.h"
#include "platform/shell/input.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"

// The answers are read when the screen is created, but row values, note and rank only as the table
// is built, so the record must stay unchanged until the rank mark appears.
DiagnosisStats gDiagnosisStats{};

namespace {

constexpr const char* kCardAni = "Shindan1.ani";
constexpr const char* kLabelAni = "Shindan2.ani";
constexpr const char* kTableAni = "Shindan3.ani";
// The character whose portrait opens the screen; the set is named after her.
constexpr const char* kPortraitAni = "ShindanChara.ani";
constexpr int32_t kPartLayer = 9;
constexpr int32_t kNoteRow = 9;
constexpr int32_t kTotalRow = 10;
constexpr int32_t kBgmAnswers = 12;
constexpr int32_t kBgmRank = 14;
constexpr int32_t kFadeMs = 1000;

// Unit cells by table row (-1: the note has none).
constexpr int32_t kUnitCells[DIAGNOSIS_ROWS] = {5, 0, 1, 2, 0, 0, 0, 0, 3, -1, 4};

AniSet* GetAni(const char* name) {
  return gAniCache ? gAniCache->Get(gMainFileSystem, name, 1) : nullptr;
}

SoundBuffer* GetSound(const char* name) {
  return gSoundCache ? gSoundCache->Get(gMainFileSystem, name) : nullptr;
}

const char* EvenOddSound(int32_t index) {
  return index % 2 == 0 ? "Diagnosis01.wav" : "Diagnosis02.wav";
}

bool Confirmed() {
  return (MouseButtonState & MOUSE_LEFT_PRESSED) || (GamePad.pressed & (PAD_BUTTON1 | PAD_BUTTON2));
}

// The value a table row shows (rows 0-8 and 10).
int32_t RowValue(int32_t row) {
  // Row 0 shows the last of the nine values and rows 1 to 8 the first eight, so row 3 shows
  // values[2].
  if (row == 0) return gDiagnosisStats.values[8];
  if (row == kTotalRow) return gDiagnosisStats.total;
  return gDiagnosisStats.values[std::clamp(row - 1, 0, 7)];
}

template <typename T>
void KillPart(T*& part) {
  if (part) part->Kill();
  part = nullptr;
}

template <typename T>
T* Add(T* object, const ScreenObjectParams* params) {
  return static_cast<T*>(AddScreenObject(object, params));
}

}  // namespace

void DiagnosisAnswerCells(const DiagnosisStats& stats, int32_t cells[DIAGNOSIS_CARDS]) {
  static const int32_t kBases[DIAGNOSIS_ANSWERS] = {2, 9, 16, 27, 36, 43, 52};
  cells[0] = 0;
  cells[1] = 1;
  // Each question owns the run of cells from its base up to the next, and nothing here limits the
  // answer. An answer of 3 to the third question gives cell 16 + 3 = 19; the first question has
  // room for 0 to 6, since 7 would land on cell 9, the second question's base.
  for (int32_t i = 0; i < DIAGNOSIS_ANSWERS; ++i) cells[i + 2] = kBases[i] + stats.answers[i];
  cells[9] = 68;
}

void DiagnosisPart::ReleaseSound() {
  if (sound && gSoundCache) gSoundCache->Release(sound);
  sound = nullptr;
}

// Slows down as it goes: the steps n, n - 1, ... 1 add up to n * (n + 1) / 2. Callers must
// therefore pair step 8 with progress 36 and step 16 with 136, so that progress is exactly 0 when
// this returns true.
bool DiagnosisPart::EaseDown() {
  progress -= step;
  return --step <= 0;
}

// ---- Portrait ----

void DiagnosisPortrait::Create(const ScreenObjectParams*) {
  layer = kPartLayer;
  ani = GetAni(kPortraitAni);
  const ImageCell* c = ani ? ani->CellAt(0, 0) : nullptr;
  const int32_t h = c ? c->Height() : 0;
  x = 320;
  // start_y is where the portrait ends, and travel is added in proportion to progress. With h =
  // 400 it begins at 165 + 75 = 240, the middle of the screen, and settles at 165; any other
  // height also begins at 240.
  start_y = 565 - h;
  travel = h - 325;
  step = 16;
  total = progress = 136;
  level = 256;
  state = 0;
}

void DiagnosisPortrait::Destroy() {
  ReleaseAniSet();
}

void DiagnosisPortrait::Update() {
  switch (state) {
    case 0:
      if (EaseDown()) {
        level = 256;
        state = 1;
      }
      break;
    case 1:
      // The level goes 240, 224, 208, 192 and stops there, leaving the portrait dimmed behind the
      // cards.
      if (level > 200) level -= 16;
      break;
    case 2:
      level -= 32;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void DiagnosisPortrait::Draw() {
  if (!ani || !gBackBuffer) return;
  const int32_t d = progress;
  switch (state) {
    case 0: {
      // Shrinks from 2256, nearly nine times full size, to 256, so the change to the unscaled draw
      // in state 1 does not show.
      const int32_t scale = d * 2000 / 136 + 256;
      ani->DrawScaled(gBackBuffer, x, start_y + d * travel / 136, scale, scale, 0, 0, BLEND_COPY,
                      256);
      break;
    }
    case 1:
      ani->Draw(gBackBuffer, x, start_y, 0, 0, BLEND_FADE_BLACK, level);
      break;
    case 2:
      ani->Draw(gBackBuffer, x, start_y, 0, 0, BLEND_ALPHA, level);
      break;
    default:
      break;
  }
}

// ---- Answer cards and labels ----

void DiagnosisAnswerCard::Create(const ScreenObjectParams* params) {
  layer = kPartLayer;
  index = params ? params->Word(DIAGNOSIS_PARAM_INDEX) : 0;
  tick = params ? params->Word(DIAGNOSIS_PARAM_CELL) : 0;
  ani = GetAni(kCardAni);
  sound = GetSound(EvenOddSound(index));
  step = 8;
  total = progress = 36;
  level = 192;
  state = 0;
}

void DiagnosisAnswerCard::Destroy() {
  ReleaseAniSet();
  ReleaseSound();
}

void DiagnosisAnswerCard::Update() {
  if (state == 0) {
    if (EaseDown()) {
      // The sound marks the moment the card lands, eight updates after it was created.
      if (sound) sound->Play();
      state = 1;
    }
  } else if (state == 2) {
    level -= 32;
    if (level <= 0) Kill();
  }
}

void DiagnosisAnswerCard::Draw() {
  if (!ani || !gBackBuffer) return;
  if (state == 0) {
    const int32_t scale = progress * 512 / 36 + 256;
    ani->DrawScaled(gBackBuffer, 320, 240, scale, scale, 0, tick, BLEND_ADD, 192);
  } else {
    ani->Draw(gBackBuffer, 320, 240, 0, tick, BLEND_ADD, state == 1 ? 192 : level);
  }
}

void DiagnosisAnswerCard::Close() {
  // The fade starts above the 192 the card was drawn with, so it brightens to 224 for one update
  // before going out.
  level = 256;
  state = 2;
}

void DiagnosisAnswerLabel::Create(const ScreenObjectParams* params) {
  layer = kPartLayer;
  index = params ? params->Word(DIAGNOSIS_PARAM_INDEX) : 0;
  tick = params ? params->Word(DIAGNOSIS_PARAM_CELL) : 0;
  ani = GetAni(kLabelAni);
  sound = GetSound(EvenOddSound(index));
  // Starts below the screen and comes to rest at 68 + 40 * index. For index 0 that is 564, less 12
  // * 32 = 384 in state 0, which gives 180, less 4 * (7 + 6 + ... + 0) = 112 in state 1, which
  // gives 68.
  y = 60 + 40 * index + 504;
  counter = 0;
  total = 36;
  level = 192;
  state = 0;
}

void DiagnosisAnswerLabel::Destroy() {
  ReleaseAniSet();
  ReleaseSound();
}

void DiagnosisAnswerLabel::Update() {
  switch (state) {
    case 0:
      y -= 32;
      if (++counter >= 12) {
        state = 1;
        step = 8;
        total = progress = 36;
      }
      break;
    case 1: {
      // EaseDown has already lowered step when y uses it, so the moves run from 28 down to 0.
      // Swapping the two lines would raise the resting place by 32 pixels.
      const bool done = EaseDown();
      y -= 4 * step;
      if (done) {
        if (sound) sound->Play();
        state = 2;
      }
      break;
    }
    case 3:
      level -= 32;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void DiagnosisAnswerLabel::Draw() {
  if (!ani || !gBackBuffer) return;
  switch (state) {
    case 0:
      ani->DrawScaled(gBackBuffer, 320, y, 768, 768, 0, tick, BLEND_ADD, 192);
      break;
    case 1: {
      const int32_t scale = progress * 512 / 36 + 256;
      ani->DrawScaled(gBackBuffer, 320, y, scale, scale, 0, tick, BLEND_ADD, 192);
      break;
    }
    case 2:
      ani->Draw(gBackBuffer, 320, y, 0, tick, BLEND_ADD, 192);
      break;
    default:
      ani->Draw(gBackBuffer, 320, y, 0, tick, BLEND_ADD, level);
      break;
  }
}

void DiagnosisAnswerLabel::Close() {
  level = 256;
  state = 3;
}

// ---- The table ----

void DiagnosisFrame::Create(const ScreenObjectParams* params) {
  layer = kPartLayer;
  index = params ? params->Word(DIAGNOSIS_PARAM_HALF) : 0;
  ani = GetAni(kTableAni);
  y = 200;
  step = 12;
  total = 78;
  progress = 0;
}

void DiagnosisFrame::Destroy() {
  ReleaseAniSet();
}

void DiagnosisFrame::Update() {
  if (settled) return;
  progress += step;
  if (--step <= 0) settled = 1;
}

void DiagnosisFrame::Draw() {
  if (!ani || !gBackBuffer) return;
  const int32_t d = progress;
  // Both halves start together at 176 and part by up to 160 pixels, ending at 16 and 336 while
  // they brighten from nothing.
  const int32_t dy = d * 160 / 78;
  ani->Draw(gBackBuffer, 16, index == 0 ? 176 - dy : 176 + dy, 0, index, BLEND_ADD, d * 256 / 78);
}

void DiagnosisHeading::Create(const ScreenObjectParams* params) {
  layer = kPartLayer;
  index = params ? params->Word(DIAGNOSIS_PARAM_ROW) : 0;
  y = params ? params->Word(DIAGNOSIS_PARAM_Y) : 0;
  ani = GetAni(kTableAni);
  step = 8;
  total = progress = 36;
}

void DiagnosisHeading::Destroy() {
  ReleaseAniSet();
}

void DiagnosisHeading::Update() {
  if (!settled && EaseDown()) settled = 1;
}

void DiagnosisHeading::Draw() {
  if (!ani || !gBackBuffer) return;
  const int32_t d = progress;
  // The bar enters from x = -52 and the heading from 208; both reach their places, 76 and 240, at
  // full strength as progress runs out.
  ani->Draw(gBackBuffer, 76 - d * 128 / 36, y + 5, 2, 0, BLEND_ADD, 256 - d * 192 / 36);
  ani->Draw(gBackBuffer, 240 - d * 32 / 36, y, 1, index, BLEND_ADD, 256 - d * 256 / 36);
}

void DiagnosisValue::Create(const ScreenObjectParams* params) {
  layer = kPartLayer;
  index = params ? params->Word(DIAGNOSIS_PARAM_ROW) : 0;
  y = params ? params->Word(DIAGNOSIS_PARAM_Y) : 0;
  ani = GetAni(kTableAni);
  sound = GetSound("Diagnosis03.wav");
  step = 8;
  total = progress = 36;
  picture = new Surface();
  if (index == kNoteRow) {
    const char* text = params ? params->Text(DIAGNOSIS_PARAM_NOTE) : nullptr;
    // The note is a fixed buffer: never read past it, terminated or not.
    const int32_t length = text ? static_cast<int32_t>(strnlen(text, DIAGNOSIS_NOTE_SIZE - 1)) : 0;
    // The bounded copy also supplies the terminator that c_str() hands to the font.
    std::string note(text ? text : "", static_cast<size_t>(length));
    if (picture->Create(9 * length + 4, 20, 0) && gGlyphFont0816) {
      gGlyphFont0816->DrawText(picture, note.c_str(), 0, 0, PackScreenColor(157, 216, 192),
                               PackScreenColor(56, 179, 133), 8);
    }
    // The picture is 9 * length + 4 wide, so its right edge falls on 524 for a note of any length.
    x = 520 - 9 * length;
  } else {
    int32_t digits[DECIMAL_DIGITS_MAX];
    const int32_t k = SplitDecimalDigits(params ? params->Word(DIAGNOSIS_PARAM_NUMBER) : 0, digits);
    // Digits come lowest first and are drawn from the highest. For 305, k is 3 and digits holds 5,
    // 0, 3: the 3 goes to 10, the 0 to 34, the 5 to 58 and the unit to 96. With x = 480 - 72 = 408
    // the unit lands at 504, and since k cancels out it does so for any number, which keeps the
    // units in one column.
    if (picture->Create(24 * k + 64, 20, 0) && ani) {
      for (int32_t i = 0; i < k; ++i) {
        ani->Draw(picture, 10 + 24 * i, 10, 3, digits[k - 1 - i], BLEND_COPY, 256);
      }
      const int32_t unit = index >= 0 && index < DIAGNOSIS_ROWS ? kUnitCells[index] : -1;
      if (unit >= 0) ani->Draw(picture, 24 * k + 24, 10, 4, unit, BLEND_COPY, 256);
    }
    x = 480 - 24 * k;
  }
  if (sound) sound->Play();
}

void DiagnosisValue::Destroy() {
  ReleaseAniSet();
  ReleaseSound();
  delete picture;
  picture = nullptr;
}

void DiagnosisValue::Update() {
  if (!settled && EaseDown()) settled = 1;
}

void DiagnosisValue::Draw() {
  if (!gBackBuffer) return;
  const int32_t d = progress;
  // The value side mirrors the heading: the bar slides in from 488 to 360 and the number from 32
  // pixels to the right of x.
  if (ani) ani->Draw(gBackBuffer, 360 + d * 128 / 36, y + 5, 2, 1, BLEND_ADD, 256 - d * 192 / 36);
  if (picture) picture->Blit(gBackBuffer, x + d * 32 / 36, y - 1, BLEND_ADD, 256 - d * 256 / 36);
}

void DiagnosisTotalBar::Create(const ScreenObjectParams*) {
  layer = kPartLayer;
  ani = GetAni(kTableAni);
  step = 8;
  total = progress = 36;
}

void DiagnosisTotalBar::Destroy() {
  ReleaseAniSet();
}

void DiagnosisTotalBar::Update() {
  if (!settled && EaseDown()) settled = 1;
}

void DiagnosisTotalBar::Draw() {
  if (!ani || !gBackBuffer) return;
  const int32_t d = progress;
  ani->Draw(gBackBuffer, 320 - d * 64 / 36, 430, 5, 0, BLEND_ALPHA, 256 - d * 256 / 36);
}

void DiagnosisRankMark::Create(const ScreenObjectParams* params) {
  layer = kPartLayer;
  tick = params ? params->Word(DIAGNOSIS_PARAM_CELL) : 0;
  ani = GetAni(kTableAni);
  sound = GetSound("Diagnosis02.wav");
  x = 480;
  y = 420;
  step = 8;
  total = progress = 36;
  state = 0;
}

void DiagnosisRankMark::Destroy() {
  ReleaseAniSet();
  ReleaseSound();
}

void DiagnosisRankMark::Update() {
  if (state == 0) {
    if (EaseDown()) {
      // Landing starts the rank music and the sound together, then progress runs back up from 0 to
      // drive the afterglow.
      PlayBgm(kBgmRank, 0);
      if (sound) sound->Play();
      step = 8;
      progress = 0;
      state = 1;
    }
  } else if (state == 1) {
    progress += step;
    if (--step <= 0) state = 2;
  }
}

void DiagnosisRankMark::Draw() {
  if (!ani || !gBackBuffer) return;
  const int32_t d = progress;
  // Used both ways: as progress falls in state 0 the mark grows opaque while shrinking from 768 to
  // 256, and as it rises in state 1 a ghost swells to 384 and fades out.
  const int32_t fade = 256 - d * 256 / 36;
  switch (state) {
    case 0: {
      const int32_t scale = d * 512 / 36 + 256;
      ani->DrawScaled(gBackBuffer, x, y, scale, scale, 6, tick, BLEND_ALPHA, fade);
      break;
    }
    case 1: {
      ani->Draw(gBackBuffer, x, y, 6, tick, BLEND_FADE_WHITE, fade);
      const int32_t scale = d * 128 / 36 + 256;
      ani->DrawScaled(gBackBuffer, x, y, scale, scale, 6, tick, BLEND_ALPHA, fade);
      break;
    }
    default:
      ani->Draw(gBackBuffer, x, y, 6, tick, BLEND_COPY, 256);
      break;
  }
}

// ---- The screen ----

DiagnosisScreen* NewDiagnosisScreen() {
  return new DiagnosisScreen();
}

void DiagnosisScreen::Create(const ScreenObjectParams*) {
  index = 0;
  DiagnosisAnswerCells(gDiagnosisStats, cells);
  card = nullptr;
  portrait = Add(new DiagnosisPortrait(), nullptr);
  // The portrait needs 16 of these updates to settle; the rest is a pause before the first card.
  counter = 24;
  state = 0;
}

void DiagnosisScreen::AddRow(int32_t row, int32_t y_row) {
  ScreenObjectParams p{};
  p.words[DIAGNOSIS_PARAM_ROW] = row;
  p.words[DIAGNOSIS_PARAM_Y] = y_row;
  headings[row] = Add(new DiagnosisHeading(), &p);
  // The same words serve both parts, and the value part needs one more: a pointer to the note for
  // its row, a number for the others.
  if (row == kNoteRow) {
    p.SetPointer(DIAGNOSIS_PARAM_NOTE, gDiagnosisStats.note);
  } else {
    p.words[DIAGNOSIS_PARAM_NUMBER] = RowValue(row);
  }
  values[row] = Add(new DiagnosisValue(), &p);
}

void DiagnosisScreen::Update() {
  switch (state) {
    case 0:
      if (counter > 0) {
        if (--counter == 0) PlayBgm(kBgmAnswers, 0);
        break;
      }
      if (card) card->Close();
      card = nullptr;
      // The last card gets its full 32 updates as well, because the end is tested after the
      // countdown.
      if (index == DIAGNOSIS_CARDS) {
        counter = 8;
        index = 0;
        state = 1;
      } else {
        ScreenObjectParams p{};
        p.words[DIAGNOSIS_PARAM_INDEX] = index;
        p.words[DIAGNOSIS_PARAM_CELL] = cells[index];
        card = Add(new DiagnosisAnswerCard(), &p);
        ++index;
        counter = 32;
      }
      break;
    case 1:
      if (counter > 0) {
        --counter;
        break;
      }
      if (index < DIAGNOSIS_CARDS) {
        ScreenObjectParams p{};
        p.words[DIAGNOSIS_PARAM_INDEX] = index;
        p.words[DIAGNOSIS_PARAM_CELL] = cells[index];
        labels[index] = Add(new DiagnosisAnswerLabel(), &p);
        ++index;
        // Four updates of waiting plus the one that adds the next label make one label every five,
        // so several are rising at once.
        counter = 4;
      } else {
        state = 2;
      }
      break;
    case 2:
      // The first ten updates ignore a press, so one made while the list was still being filled
      // does not dismiss it.
      if (++counter > 10 && Confirmed()) {
        FadeOutBgm(kFadeMs);
        // The labels and the portrait fade out and end by themselves.
        for (DiagnosisAnswerLabel*& label : labels) {
          if (label) label->Close();
          label = nullptr;
        }
        if (portrait) portrait->Close();
        portrait = nullptr;
        state = 3;
      }
      break;
    case 3:
      for (int32_t half = 0; half < 2; ++half) {
        ScreenObjectParams p{};
        p.words[DIAGNOSIS_PARAM_HALF] = half;
        frames[half] = Add(new DiagnosisFrame(), &p);
      }
      counter = 0;
      state = 4;
      break;
    case 4:
      if (++counter >= 4) {
        state = 5;
        counter = 0;
        index = 0;
      }
      break;
    case 5:
      if (++counter >= 2) {
        counter = 0;
        // Rows 0 to 9 sit 28 pixels apart, from 60 to 312. The total row goes to 348, a little
        // further down, to set it off.
        AddRow(index, 60 + 28 * index);
        if (++index > kNoteRow) state = 6;
      }
      break;
    case 6:
      ++counter;
      if (counter == 2) AddRow(kTotalRow, 348);
      // The total row was added at count 2 and eases for eight updates, so the bar comes as it
      // settles; the bar takes eight more, which state 7 waits for.
      if (counter >= 10) {
        total_bar = Add(new DiagnosisTotalBar(), nullptr);
        counter = 0;
        state = 7;
      }
      break;
    case 7:
      if (++counter >= 8) {
        ScreenObjectParams p{};
        // Cells run against the rank: rank 5 shows cell 0 and rank 1 cell 4, so a rank above 5
        // would give a negative cell.
        p.words[DIAGNOSIS_PARAM_CELL] = 5 - gDiagnosisStats.rank;
        rank_mark = Add(new DiagnosisRankMark(), &p);
        state = 8;
        counter = 0;
      }
      break;
    case 8:
      // The mark needs eight updates to land and start its music, so a press counts only after
      // that.
      if (++counter > 8 && Confirmed()) {
        StartLogoutEffect();
        RemoveVisual();
        for (int32_t row = 0; row < DIAGNOSIS_ROWS; ++row) {
          // Unlike the labels, which fade through Close, the table's parts are killed outright
          // while the logout effect runs.
          KillPart(headings[row]);
          KillPart(values[row]);
        }
        KillPart(total_bar);
        KillPart(rank_mark);
        KillPart(frames[0]);
        KillPart(frames[1]);
        FadeOutBgm(kFadeMs);
        state = 9;
      }
      break;
    case 9:
      // An empty effect slot means the logout effect is over, or was not started. The wait kind
      // changes only here, so the script stays held until then.
      if (!gCurrentScreens.effect) {
        Kill();
        SetWaitKind(WAIT_RUN);
      }
      break;
    default:
      break;
  }
}
