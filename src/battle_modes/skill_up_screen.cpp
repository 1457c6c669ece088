/*
 * Runs the skill-up screen from its dimmed backdrop to its closing. The screen object starts the
 * dimmer, waits for it to hold, adds the parts with staggered delays, and waits for the rows to
 * finish counting. The player then closes it or, where the quit hint is up, opens the quit box and
 * ends the run. Most parts follow one pattern of delay, eased entry and rest: bands and plates
 * rest as stamps in the still, while captions and honeycomb are drawn each frame. The screen keeps
 * the part pointers and kills the parts before it waits for the closing effect.
 */
#include "battle_modes/skill_up_screen.h"

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/save_slot.h"
#include "adventure/run/music.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/script/script_commands.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/line_trace.h"
#include "battle/battle_script.h"
#include "battle_modes/wave.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/draw.h"

// Quit sets this to 1; an ordinary close leaves it as it was.
int32_t SkillUpWaveQuit = 0;

namespace {

constexpr int32_t kSlide = 78, kSlideSteps = 12;
constexpr int32_t kOrnament = 36, kOrnamentSteps = 8;
constexpr int32_t kEscapeKey = 1;
constexpr int32_t kFadeStep = 20;
constexpr int32_t kBgmFadeMs = 1000;
constexpr int32_t kHexLayer = 7;

// A set glow adds a second, brighter sprite to the cell; delay is in frames from Build. Delays
// rise from 12 to 28 through the table, so the honeycomb grows roughly from top to bottom after
// the first plates have started.
struct HexEntry {
  int32_t x, y;
  bool glow;
  int32_t delay;
};

// The honeycomb beside the rows, on the lattice x = 484 + 29i, y = -13 + 17j.
const HexEntry kHexCells[SKILL_UP_HEX_CELLS] = {
    {513, 21, true, 12},   {542, 38, true, 13},   {542, 4, true, 13},    {571, 21, true, 14},
    {571, 55, true, 14},   {600, 4, true, 15},    {600, 38, true, 15},   {600, 72, true, 15},
    {571, 89, false, 15},  {629, -13, false, 16}, {629, 21, true, 16},   {629, 55, true, 16},
    {629, 89, true, 16},   {600, 106, true, 16},  {571, 89, false, 16},  {542, 106, false, 17},
    {571, 123, false, 17}, {513, 123, false, 18}, {542, 140, false, 18}, {571, 157, false, 18},
    {484, 106, false, 19}, {484, 140, false, 19}, {513, 157, false, 19}, {542, 174, true, 19},
    {571, 191, false, 19}, {513, 191, true, 20},  {542, 208, true, 20},  {571, 225, false, 20},
    {600, 208, false, 20}, {629, 191, false, 21}, {629, 225, false, 21}, {600, 242, true, 21},
    {571, 259, true, 21},  {542, 242, false, 21}, {484, 208, false, 21}, {629, 259, false, 22},
    {600, 276, true, 22},  {571, 293, false, 22}, {629, 293, false, 23}, {600, 310, false, 23},
    {571, 327, false, 23}, {600, 344, true, 24},  {571, 361, false, 24}, {542, 344, false, 24},
    {629, 361, true, 25},  {600, 378, false, 25}, {571, 395, false, 25}, {542, 378, true, 25},
    {513, 361, false, 25}, {513, 327, false, 25}, {629, 395, true, 26},  {600, 412, true, 26},
    {571, 429, false, 26}, {629, 429, true, 27},  {600, 446, true, 27},  {571, 463, true, 27},
    {542, 446, true, 27},  {629, 463, true, 28},  {600, 480, true, 28},  {571, 497, true, 28},
    {542, 480, true, 28},  {513, 463, true, 28},
};

// From the second entry on the bands lie 112 apart, as do the group plates and the threes of
// slots: slots 3, 6 and 9 at 152, 264 and 376 each lie 11 below their band. Moving a group means
// changing all four tables.
const int32_t kBandY[SKILL_UP_BANDS] = {0, 141, 253, 365};
const int32_t kGroupY[SKILL_UP_BANDS] = {45, 157, 269, 381};
const int32_t kCaptionY[SKILL_UP_BANDS] = {55, 167, 280, 385};
const int32_t kSlotY[SKILL_UP_SLOT_ROWS] = {40,  76,  112, 152, 188, 224,
                                            264, 300, 336, 376, 412, 448};

// The quit box's two outlines, each ended by an x of -1.
const int32_t kTraceA[] = {155, 198, 155, 281, 484, 281, 484, 202,
                           214, 202, 210, 198, 156, 198, -1,  -1};
const int32_t kTraceB[] = {161, 210, 161, 273, 163, 275, 476, 275, 478, 273,
                           478, 210, 476, 208, 163, 208, 162, 209, -1,  -1};

ScreenObjectParams PartParams(int32_t x, int32_t y, int32_t tick, int32_t delay) {
  ScreenObjectParams p{};
  p.words[SKILL_UP_PARAM_X] = x;
  p.words[SKILL_UP_PARAM_Y] = y;
  p.words[SKILL_UP_PARAM_TICK] = tick;
  p.words[SKILL_UP_PARAM_DELAY] = delay;
  return p;
}

template <typename T>
T* AddPart(T* part, const ScreenObjectParams& p) {
  return static_cast<T*>(AddScreenObject(part, &p));
}

template <typename T>
void KillPart(T*& part) {
  // The pointer is taken by reference and cleared, so a second call does nothing and later tests
  // see the part as gone.
  if (part) part->Kill();
  part = nullptr;
}

SkillUpFlash* AddFlash(int32_t x, int32_t y, int32_t delay, const Rect& clip) {
  ScreenObjectParams p = PartParams(x, y, 0, delay);
  p.words[SKILL_UP_PARAM_CLIP_LEFT] = clip.left;
  p.words[SKILL_UP_PARAM_CLIP_TOP] = clip.top;
  p.words[SKILL_UP_PARAM_CLIP_RIGHT] = clip.right;
  p.words[SKILL_UP_PARAM_CLIP_BOTTOM] = clip.bottom;
  return AddPart(new SkillUpFlash(), p);
}

bool Confirmed() {
  return (GamePad.pressed & (PAD_BUTTON1 | PAD_BUTTON2 | PAD_BUTTON3)) != 0 ||
         (MouseButtonState & (MOUSE_LEFT_PRESSED | MOUSE_RIGHT_PRESSED | MOUSE_MIDDLE_PRESSED));
}

}  // namespace

// ---- Common ----

void SkillUpPart::Create(const ScreenObjectParams* params) {
  x = params ? params->Word(SKILL_UP_PARAM_X) : 0;
  y = params ? params->Word(SKILL_UP_PARAM_Y) : 0;
  tick = params ? params->Word(SKILL_UP_PARAM_TICK) : 0;
  delay = params ? params->Word(SKILL_UP_PARAM_DELAY) : 0;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, SKILL_UP_ANI, 1) : nullptr;
  state = 0;
}

bool SkillUpPart::Waited() {
  // Counts one frame per call and stays true once the delay is spent, so a delay of 3 gives false
  // three times. Call it once a frame, and only while waiting.
  if (delay > 0) {
    --delay;
    return false;
  }
  return true;
}

void SkillUpPart::StampCell(int32_t animation, int32_t cell_tick, int32_t px, int32_t py,
                            int32_t mode, int32_t level) {
  // With no still held the stamp is simply skipped. Callers move on to a state that no longer
  // draws the cell, so they count on the still being there.
  if (Surface* still = SkillUpStill(); still && ani) {
    ani->Draw(still, px, py, animation, cell_tick, mode, level);
  }
}

// ---- Flashes ----

void SkillUpFlash::Create(const ScreenObjectParams* params) {
  SkillUpPart::Create(params);
  if (params)
    clip = Rect{params->Word(SKILL_UP_PARAM_CLIP_LEFT), params->Word(SKILL_UP_PARAM_CLIP_TOP),
                params->Word(SKILL_UP_PARAM_CLIP_RIGHT), params->Word(SKILL_UP_PARAM_CLIP_BOTTOM)};
}

void SkillUpFlash::Update() {
  if (state == 0) {
    if (Waited()) {
      ease.Start(0, kOrnamentSteps);
      state = 1;
    }
  } else if (state == 1 && ease.Up()) {
    if (Surface* still = SkillUpStill(); still && ani) {
      // The clip is lifted again right after the two cells because other parts stamp into the same
      // still; left in place, it would cut their cells to this flash's rectangle.
      still->SetClip(&clip);
      ani->Draw(still, x + 1, y + 1, 1, 1, BLEND_ALPHA, 128);
      ani->Draw(still, x, y, 1, 0, BLEND_ADD, 128);
      still->SetClipRect(0, 0, 640, 480);
    }
    state = 2;
  }
}

void SkillUpFlash::Draw() {
  if (state != 1 || !ani || !gBackBuffer) return;
  const int32_t c = ease.c;
  gBackBuffer->SetClip(&clip);
  ani->DrawScaled(gBackBuffer, x + 1, y + 1, 256, c * 256 / kOrnament, 1, 1, BLEND_ALPHA,
                  c * 128 / kOrnament);
  ani->DrawScaled(gBackBuffer, x, y, 256, c * 256 / kOrnament, 1, 0, BLEND_ADD,
                  c * 128 / kOrnament);
  gBackBuffer->SetClip(nullptr);
}

// ---- Bands and plates ----

void SkillUpBand::Update() {
  switch (state) {
    case 0:
      if (Waited()) {
        ease.Start(0, kSlideSteps);
        state = 1;
      }
      break;
    case 1:
      if (!ease.Up()) break;
      StampCell(0, tick, 0, y, BLEND_ADD, 256);
      // Only the first band, with tick 0, goes on to flashes and ornaments; the others rest after
      // the slide.
      if (tick != 0) {
        state = 3;
        break;
      }
      ease.Start(kOrnament, kOrnamentSteps);
      state = 2;
      {
        // The delays let the flashes run from left to right. Their positions are plain screen
        // pixels, which fits because this band lies at y = 0, and the clip trims them to the left
        // 296 columns and the top 34 rows.
        const Point at[7] = {{219, 20}, {237, 30}, {255, 20}, {255, 40},
                             {273, 30}, {291, 20}, {291, 40}};
        const int32_t delays[7] = {0, 1, 2, 2, 3, 4, 4};
        for (int32_t i = 0; i < 7; ++i) {
          flashes[i] = AddFlash(at[i].x, at[i].y, delays[i], Rect{0, 0, 296, 34});
        }
      }
      break;
    case 2:
      if (!ease.Down()) break;
      StampCell(2, 5, 51, y + 3, BLEND_ALPHA, 128);
      StampCell(2, 6, 51, y + 35, BLEND_ALPHA, 128);
      StampCell(0, 21, 51, y + 2, BLEND_ADD, 128);
      StampCell(0, 22, 51, y + 34, BLEND_ADD, 128);
      state = 3;
      break;
    default:
      break;
  }
}

void SkillUpBand::Draw() {
  if (!ani || !gBackBuffer) return;
  const int32_t c = ease.c;
  if (state == 1) {
    // Comes in from the right edge, fast at first: the first step of 12 gives x = 640 - 98 = 542,
    // and the last brings c to 78 and x to 0.
    ani->Draw(gBackBuffer, 640 - c * 640 / kSlide, y, 0, tick, BLEND_ADD, 256);
  } else if (state == 2) {
    // The two ornaments start close together and move apart to their places: at c = 28 each is 12
    // pixels inside its place at level 29, and d falls to 0 with c.
    const int32_t d = c * 16 / kOrnament, level = 128 - c * 128 / kOrnament;
    ani->Draw(gBackBuffer, 51, y + 3 + d, 2, 5, BLEND_ALPHA, level);
    ani->Draw(gBackBuffer, 51, y + 35 - d, 2, 6, BLEND_ALPHA, level);
    ani->Draw(gBackBuffer, 51, y + 2 + d, 0, 21, BLEND_ADD, level);
    ani->Draw(gBackBuffer, 51, y + 34 - d, 0, 22, BLEND_ADD, level);
  }
}

void SkillUpBand::Kill() {
  for (SkillUpFlash*& f : flashes) KillPart(f);
  ScreenObject::Kill();
}

void SkillUpGroupPlate::Update() {
  switch (state) {
    case 0:
      if (Waited()) {
        ease.Start(0, kSlideSteps);
        state = 1;
      }
      break;
    case 1: {
      if (!ease.Up()) break;
      StampCell(0, tick, x, y, BLEND_ADD, 256);
      // The rectangle follows the plate and spans y - 7 to y + 94. The next plate's begins at y +
      // 105, so the flashes of two groups do not overlap.
      const Rect clip{x - 7, y - 7, x + 72, y + 94};
      flashes[0] = AddFlash(x + 33, y + 7, 0, clip);
      flashes[1] = AddFlash(x + 51, y + 17, 1, clip);
      flashes[2] = AddFlash(x + 69, y + 7, 2, clip);
      ease.Start(kOrnament, kOrnamentSteps);
      state = 2;
      break;
    }
    case 2:
      if (!ease.Down()) break;
      // The alpha cells go in before the additive ones, so that the light lies over them; the
      // reverse order would dull it.
      StampCell(2, 0, x - 6, y - 6, BLEND_ALPHA, 128);
      StampCell(2, 1, x - 6, y + 19, BLEND_ALPHA, 128);
      StampCell(0, 18, x - 7, y - 7, BLEND_ADD, 128);
      StampCell(0, 19, x - 7, y + 18, BLEND_ADD, 128);
      state = 3;
      break;
    default:
      break;
  }
}

void SkillUpGroupPlate::Draw() {
  if (!ani || !gBackBuffer) return;
  const int32_t c = ease.c;
  if (state == 1) {
    // Slides in from 64 pixels to the left while it brightens: the first step, c = 12, gives x -
    // 55 and level 39.
    ani->Draw(gBackBuffer, x + c * 64 / kSlide - 64, y, 0, tick, BLEND_ADD, c * 256 / kSlide);
  } else if (state == 2) {
    const int32_t dx = c * 40 / kOrnament, dy = c * 50 / kOrnament;
    const int32_t level = 128 - c * 128 / kOrnament;
    ani->Draw(gBackBuffer, x - 6 + dx, y - 6 + dy, 2, 0, BLEND_ALPHA, level);
    ani->Draw(gBackBuffer, x - 6 - dx, y + 18 - dy, 2, 1, BLEND_ALPHA, level);
    ani->Draw(gBackBuffer, x - 7 + dx, y - 7 + dy, 0, 18, BLEND_ADD, level);
    ani->Draw(gBackBuffer, x - 7 - dx, y + 18 - dy, 0, 19, BLEND_ADD, level);
  }
}

void SkillUpGroupPlate::Kill() {
  for (SkillUpFlash*& f : flashes) KillPart(f);
  ScreenObject::Kill();
}

void SkillUpSlotPlate::Update() {
  switch (state) {
    case 0:
      if (Waited()) {
        ease.Start(0, kSlideSteps);
        state = 1;
      }
      break;
    case 1:
      if (!ease.Up()) break;
      // The plate is stamped before the ornaments start because state 2 draws the ornaments alone
      // and relies on the still to show the plate beneath them.
      StampCell(0, tick, x, y, BLEND_ADD, 256);
      ease.Start(kOrnament, kOrnamentSteps);
      state = 2;
      break;
    case 2:
      if (!ease.Down()) break;
      StampCell(2, 2, x + 1, y - 4, BLEND_ALPHA, 128);
      StampCell(2, 3, x + 1, y + 22, BLEND_ALPHA, 128);
      StampCell(0, 16, x, y - 5, BLEND_ADD, 128);
      StampCell(0, 17, x, y + 21, BLEND_ADD, 128);
      state = 3;
      break;
    default:
      break;
  }
}

void SkillUpSlotPlate::Draw() {
  if (!ani || !gBackBuffer) return;
  const int32_t c = ease.c;
  if (state == 1) {
    ani->Draw(gBackBuffer, x + c * 64 / kSlide - 64, y, 0, tick, BLEND_ADD, c * 256 / kSlide);
  } else if (state == 2) {
    const int32_t dx = c * 32 / kOrnament, dy = c * 16 / kOrnament;
    const int32_t level = 128 - c * 128 / kOrnament;
    ani->Draw(gBackBuffer, x + 1 + dx, y - 4 + dy, 2, 2, BLEND_ALPHA, level);
    ani->Draw(gBackBuffer, x + 1 - dx, y + 22 - dy, 2, 3, BLEND_ALPHA, level);
    ani->Draw(gBackBuffer, x + dx, y - 5 + dy, 0, 16, BLEND_ADD, level);
    ani->Draw(gBackBuffer, x - dx, y + 21 - dy, 0, 17, BLEND_ADD, level);
  }
}

// ---- Captions ----

void SkillUpCaption::Update() {
  if (state == 0) {
    if (Waited()) {
      level = 256;
      state = 1;
    }
  } else if (state == 1) {
    ++counter;
    // Six frames take the level from 256 to 160, where it stays. The caption is not stamped, so
    // Draw has to keep showing it in state 2.
    level -= 16;
    if (level <= 160) {
      level = 160;
      state = 2;
    }
  }
}

void SkillUpCaption::Draw() {
  if (!ani || !gBackBuffer) return;
  if (state == 1) {
    // Runs from -3 at level 256 to 0 at 176. The negative sign does no harm, since the offset is
    // added and subtracted on alternate frames anyway.
    const int32_t s = (160 - level) / 32;
    ani->Draw(gBackBuffer, x, counter % 2 == 0 ? y + s : y - s, 3, tick, BLEND_ADD, level);
  } else if (state == 2) {
    ani->Draw(gBackBuffer, x, y, 3, tick, BLEND_ADD, 160);
  }
}

// ---- The honeycomb ----

namespace {

// Shared timing of a cell and its glow: grow in, then pulse every 264 frames.
void HexStep(SkillUpPart* part, bool waited, SkillUpEase* ease) {
  // ease->c has two uses: the eased size in states 1 and 3, and a plain frame counter in state 2.
  // It is set to 0 on each entry to state 2, so the rest lasts 256 frames, and the eight of the
  // pulse make up the 264.
  switch (part->state) {
    case 0:
      if (waited) {
        ease->Start(0, kOrnamentSteps);
        part->state = 1;
      }
      break;
    case 1:
      if (ease->Up()) {
        ease->c = 0;
        part->state = 2;
      }
      break;
    case 2:
      if (++ease->c > 255) {
        ease->Start(kOrnament, kOrnamentSteps);
        part->state = 3;
      }
      break;
    case 3:
      if (ease->Down()) {
        ease->c = 0;
        part->state = 2;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void SkillUpHexCell::Create(const ScreenObjectParams* params) {
  SkillUpPart::Create(params);
  layer = kHexLayer;
  // The glow takes its place from x and y before the shift below, so this order matters. With the
  // same delay and the same HexStep it keeps in step with the cell.
  if (params && params->Word(SKILL_UP_PARAM_GLOW)) {
    glow = AddPart(new SkillUpHexGlow(), PartParams(x, y, 0, delay));
  }
  x += 11;
  y += 7;
}

void SkillUpHexCell::Update() {
  // The || skips Waited once the cell has started, so the delay is counted down in state 0 only.
  HexStep(this, state != 0 || Waited(), &ease);
}

void SkillUpHexCell::Draw() {
  if (!ani || !gBackBuffer) return;
  const int32_t c = ease.c;
  if (state == 1) {
    ani->DrawScaled(gBackBuffer, x, y, 256, c * 256 / kOrnament, 1, 3, BLEND_ALPHA,
                    c * 128 / kOrnament);
  } else if (state == 2) {
    ani->Draw(gBackBuffer, x, y, 1, 3, BLEND_ALPHA, 128);
  } else if (state == 3) {
    // The pulse starts small and swells back: c = 28 after the first step gives 256 - 49 = 207,
    // and c = 0 would give the full 256.
    const int32_t s = 256 - c * 64 / kOrnament;
    ani->DrawScaled(gBackBuffer, x, y, s, s, 1, 3, BLEND_ALPHA, 128);
  }
}

void SkillUpHexCell::Kill() {
  KillPart(glow);
  ScreenObject::Kill();
}

void SkillUpHexGlow::Update() {
  HexStep(this, state != 0 || Waited(), &ease);
}

void SkillUpHexGlow::Draw() {
  if (!ani || !gBackBuffer) return;
  const int32_t c = ease.c;
  if (state == 1) {
    ani->DrawScaled(gBackBuffer, x, y, 256, c * 256 / kOrnament, 1, 2, BLEND_ADD,
                    c * 160 / kOrnament);
  } else if (state == 2) {
    ani->Draw(gBackBuffer, x, y, 1, 2, BLEND_ADD, 128);
  } else if (state == 3) {
    const int32_t s = 256 - c * 64 / kOrnament;
    ani->DrawScaled(gBackBuffer, x, y, s, s, 1, 2, BLEND_ADD, c * 96 / kOrnament + 160);
  }
}

// ---- Quitting ----

void SkillUpQuitHint::Update() {
  if (state != 0) return;
  level += 16;
  if (level >= 256) {
    level = 256;
    state = 1;
  }
}

void SkillUpQuitHint::Draw() {
  if (ani && gBackBuffer) ani->Draw(gBackBuffer, 386, 2, 8, 0, BLEND_ALPHA, level);
}

void SkillUpQuitBox::Create(const ScreenObjectParams* params) {
  SkillUpPart::Create(params);
  const int32_t* lines[2] = {kTraceA, kTraceB};
  for (int32_t i = 0; i < 2; ++i) {
    ScreenObjectParams p{};
    p.words[LINE_TRACE_PARAM_STEPS] = 12;
    p.words[LINE_TRACE_PARAM_TAIL] = 12;
    p.words[LINE_TRACE_PARAM_RED] = 24;
    p.words[LINE_TRACE_PARAM_GREEN] = 100;
    p.words[LINE_TRACE_PARAM_BLUE] = 77;
    // The traces get bare pointers. The point lists have static storage, but the owner is this
    // box, so Destroy kills both traces before the box goes.
    p.SetPointer(LINE_TRACE_PARAM_POINTS, lines[i]);
    p.SetPointer(LINE_TRACE_PARAM_OWNER, this);
    traces[i] = static_cast<LineTrace*>(AddScreenObject(NewLineTrace(), &p));
  }
}

void SkillUpQuitBox::Destroy() {
  KillPart(traces[0]);
  KillPart(traces[1]);
  ReleaseAniSet();
}

void SkillUpQuitBox::Update() {
  if (state == 0) {
    // A missing trace counts as done, so the box still opens. The second outline goes at once,
    // while the first stays until Destroy.
    if (!traces[0] || traces[0]->state == 1) {
      KillPart(traces[1]);
      level = 256;
      state = 1;
    }
  } else if (state == 1) {
    // Fades for sixteen frames. The screen takes a confirmation only in state 2, so the box is
    // fully shown before it can be answered.
    level -= 16;
    if (level <= 0) {
      level = 0;
      state = 2;
    }
  }
}

void SkillUpQuitBox::Draw() {
  if (state != 0 && ani && gBackBuffer) {
    ani->Draw(gBackBuffer, 320, 240, 9, 0, BLEND_FADE_WHITE, level);
  }
}

// ---- The screen ----

ScreenObject* NewSkillUpScreen() {
  return new SkillUpScreen();
}

void SkillUpScreen::Create(const ScreenObjectParams*) {
  StartScreenDim(0, 1);
  quit_hint = nullptr;
  quit_box = nullptr;
  state = STATE_BUILD;
  gCurrentScreens.skill_up_screen = this;
}

void SkillUpScreen::Destroy() {
  // Cleared only if it still names this screen, so that a newer one keeps its entry.
  if (gCurrentScreens.skill_up_screen == this) gCurrentScreens.skill_up_screen = nullptr;
  if (gExecuteAll != 0) {
    // The next wave follows: its picture comes back behind the notice.
    ShowLoadingNotice();
    Battle_Set_Active(1);
    DRAW_Scene_Show(1);
  }
}

void SkillUpScreen::Build() {
  for (int32_t i = 0; i < SKILL_UP_BANDS; ++i) {
    bands[i] = AddPart(new SkillUpBand(), PartParams(0, kBandY[i], i == 0 ? 0 : 1, 4 * i));
  }
  for (int32_t i = 0; i < SKILL_UP_BANDS; ++i) {
    group_plates[i] = AddPart(new SkillUpGroupPlate(), PartParams(12, kGroupY[i], 2 + i, 4 * i));
  }
  // Each group of three slots starts four frames after the one before.
  auto slot_delay = [](int32_t s) { return s + s / 3; };
  for (int32_t s = 0; s < SKILL_UP_SLOT_ROWS; ++s) {
    // slot_delay gives 0, 1, 2, 4, 5, 6, 8 and so on, so slot 3 starts at 4 together with band 1
    // and group plate 1. Its row below uses the same delay and comes in with the plate.
    slot_plates[s] =
        AddPart(new SkillUpSlotPlate(), PartParams(88, kSlotY[s], 6 + s % 3, slot_delay(s)));
  }
  for (int32_t s = 0; s < SKILL_UP_SLOT_ROWS; ++s) {
    ScreenObjectParams p = PartParams(152, kSlotY[s] - 2, 9, slot_delay(s));
    p.words[SKILL_UP_PARAM_SLOT] = s;
    rows[s] = AddPart(new TechniqueRow(), p);
  }
  for (int32_t i = 0; i < SKILL_UP_HEX_CELLS; ++i) {
    const HexEntry& h = kHexCells[i];
    ScreenObjectParams p = PartParams(h.x, h.y, 0, h.delay);
    p.words[SKILL_UP_PARAM_GLOW] = h.glow ? 1 : 0;
    hex_cells[i] = AddPart(new SkillUpHexCell(), p);
  }
  for (int32_t i = 0; i < SKILL_UP_BANDS; ++i) {
    captions[i] = AddPart(new SkillUpCaption(), PartParams(480, kCaptionY[i], i, 17 + 3 * i));
  }
}

void SkillUpScreen::KillParts() {
  for (auto& p : bands) KillPart(p);
  for (auto& p : group_plates) KillPart(p);
  for (auto& p : slot_plates) KillPart(p);
  for (auto& p : rows) KillPart(p);
  for (auto& p : captions) KillPart(p);
  for (auto& p : hex_cells) KillPart(p);
  KillPart(quit_hint);
}

void SkillUpScreen::Quit() {
  FadeOutBgm(kBgmFadeMs);
  StartLogoutEffect();
  // The closing state makes Update wait for the logout effect to end before it kills the screen,
  // the same way out as after an ordinary fade.
  state = STATE_CLOSING;
  KillParts();
  KillPart(quit_box);
  SkillUpWaveQuit = 1;
  const int32_t reached = Wave_Get_Number() + 1;
  if (gGameContext) gGameContext->summary_counter = reached;
  // Only the user slots have a summary.
  if (gChosenSlot >= 0 && gChosenSlot < USER_SLOTS) gSaveSummaries[gChosenSlot].counter = reached;
}

void SkillUpScreen::Update() {
  switch (state) {
    case STATE_BUILD:
      // Building waits for the effect because the parts stamp into its still; started earlier,
      // they could finish with nowhere to stamp.
      if (gCurrentScreens.effect && gCurrentScreens.effect->state == 1) {
        Build();
        state = STATE_COUNTING;
      }
      break;
    case STATE_COUNTING: {
      bool done = true;
      for (TechniqueRow* row : rows) done = done && (!row || row->state == ROW_FINISHED);
      if (!done) break;
      state = STATE_WAITING;
      // The hint exists only while gExecuteAll is set, and its pointer is also what allows Escape
      // in the next state.
      if (gExecuteAll != 0) quit_hint = AddPart(new SkillUpQuitHint(), PartParams(0, 0, 0, 0));
      break;
    }
    case STATE_WAITING:
      // Escape is tested before the confirm buttons and wins if both come in one frame. From the
      // box the only way on is Quit.
      if (IsKeyDown(kEscapeKey) && quit_hint) {
        quit_box = AddPart(new SkillUpQuitBox(), PartParams(0, 0, 0, 0));
        state = STATE_QUIT_BOX;
      } else if (Confirmed()) {
        FadeOut(kFadeStep);
        KillParts();
        state = STATE_CLOSING;
      }
      break;
    case STATE_CLOSING:
      // An empty effect slot means the fade or logout has run its course. Destroy then brings the
      // battle picture back if gExecuteAll is set, so killing the screen sooner would show it too
      // early.
      if (!gCurrentScreens.effect) Kill();
      break;
    case STATE_QUIT_BOX:
      if (quit_box && quit_box->state == 2 && Confirmed()) Quit();
      break;
    default:
      break;
  }
}
