/*
 * Runs the battle display as tasks with sprites: mecha panels with draining HP bars, damage chips,
 * the opening title, the lock-on site, hit counters, the stage banner and the practice list.
 * HUD_Init loads the shared sheets before it creates anything, because panels and the list compose
 * their surfaces from them once. Steps turn battle state into record fields and child parts, and
 * draw callbacks or part sprites put those on screen. The panel step also changes battle state,
 * pouring pending restores into the actor's HP. Cleanup sits in the on_destroy callbacks, which
 * give back surfaces, sprites, places and pointers to the dying task.
 */
#include "battle/hud.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/progress.h"
#include "battle/waza.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "platform/raster/raster_mask.h"
#include "platform/shell/random.h"
#include "stage/camera.h"
#include "stage/cursor.h"
#include "stage/font.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"

// One flag for each team and place, nonzero while a panel stands there. HUD_BatWnd_Create claims
// the lowest free place and PanelDestroyed frees it again, so a new panel fills a gap before it
// goes higher.
uint8_t BatWndStack[4][HUD_PANEL_PLACES]{};
// A slot below 0 means not loaded. Sheet turns that into null, and the drawing code tests for
// null, so a missing sheet costs its graphics and nothing else.
HudSheetSlots HudSheets{-1, -1, -1, -1};

namespace {

// Width in pixels of one full HP or heat bar. HP is drawn at 16 points a pixel, so a remainder of
// 2080 fills it.
constexpr int32_t kBarPixels = 130;
constexpr int32_t kPanelPriority = 67;

// The panel of each mecha slot.
TaskRecord* Panels[MEKA_SLOT_COUNT] = {};

// The result indexes Panels, so an id outside the slot range comes back as -1, just like a task
// that is no mecha or has no technique record.
int32_t MekaId(TaskRecord* mecha) {
  if (!MEKA_Actor(mecha) || !mecha->technique) return -1;
  const int32_t id = mecha->technique->mecha_id;
  return id >= 0 && id < MEKA_SLOT_COUNT ? id : -1;
}

// Panels are held as plain task pointers that may outlive their task, so liveness and category are
// checked before the data is cast.
BatWndData* PanelData(TaskRecord* panel) {
  return panel && panel->live && panel->category == TASK_CAT_BATWND
             ? static_cast<BatWndData*>(panel->data)
             : nullptr;
}

DisplaySurface* Sheet(int32_t slot) {
  return slot >= 0 ? SPR_Surf_Get(slot) : nullptr;
}

Rect R(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Rect{left, top, right, bottom};
}

// Loads just the slots that are still negative, so a repeated call takes no second reference to a
// sheet already held.
void SheetLoad() {
  if (HudSheets.parts < 0) HudSheets.parts = SPR_Surf_Load("Bmp\\BatParts\\Parts.grp", 0);
  if (HudSheets.hit_count < 0) HudSheets.hit_count = SPR_Surf_Load("Bmp\\BatParts\\HitCnt.grp", 0);
  if (HudSheets.practice < 0) HudSheets.practice = SPR_Surf_Load("Bmp\\BatParts\\Practice.grp", 0);
  if (HudSheets.meka_panel < 0) {
    HudSheets.meka_panel = SPR_Surf_Load("Bmp\\BatParts\\MekaPnl.grp", 0);
  }
  if (HudSheets.practice >= 0 && HudSheets.practice < SURFACE_SLOT_COUNT) {
    // The digit fonts get the address of the table's surface pointer, not the surface itself.
    // Digit set 1 at sheet row 0 writes the counts of the practice list and set 2 at row 60 its
    // damage percents, both with places 6 pixels apart.
    DisplaySurface** strip = &SurfaceTable[HudSheets.practice].surface;
    FONT_Digit_Set(1, strip, 1, 0, 0, 6, 9, 6);
    FONT_Digit_Set(2, strip, 1, 0, 60, 6, 9, 6);
  }
}

void SheetRelease() {
  // The slots go back to -1 after the release, which lets SheetLoad load them again and makes
  // Sheet answer null in between.
  for (int32_t* slot :
       {&HudSheets.parts, &HudSheets.hit_count, &HudSheets.practice, &HudSheets.meka_panel}) {
    if (*slot >= 0) SPR_Surf_Release(slot);
    *slot = -1;
  }
}

// The portrait, frame and name plate of the panel, composed once.
void Compose(BatWndData* d, int32_t type, bool unknown) {
  DisplaySurface* surface = Sheet(d->surface);
  DisplaySurface* parts = Sheet(HudSheets.parts);
  if (!surface) return;
  if (DisplaySurface* portraits = Sheet(HudSheets.meka_panel)) {
    // Portraits lie ten to a row in cells of 48 pixels, with a border of 4 around the 40 pixel
    // picture. Type 23 is column 3 of row 2, so its picture starts at 148, 100.
    const int32_t px = (type % 10) * 48 + 4, py = (type / 10) * 48 + 4;
    const Rect src = R(px, py, px + 40, py + 40);
    BltClipped(surface, 0, 0, portraits, &src, 1);
  }
  if (!parts) return;
  const Rect frame = R(0, 0, HUD_PANEL_WIDTH, HUD_PANEL_HEIGHT);
  // The frame goes on after the portrait so that its border covers the portrait's edge; the name
  // plate comes last, on top of both.
  BltClipped(surface, 0, 0, parts, &frame, 1);
  // Name plates fill columns of 24, each plate 84 by 8 pixels, from row 144 down. Type 30 is entry
  // 6 of column 1, at 84, 192. An unknown mecha gets one fixed plate instead of its name.
  const Rect plate = unknown ? R(252, 328, 336, 336)
                             : R((type / 24) * 84, (type % 24) * 8 + 144, (type / 24) * 84 + 84,
                                 (type % 24) * 8 + 152);
  BltClipped(surface, 40, 3, parts, &plate, 1);
}

// The sprite system passes only an index, so the panel is found through the sprite's owner task. A
// link missing on the way, down to the actor behind the panel, skips the draw.
void DrawPanel(int32_t index) {
  const SpriteInstance* sp = SPR_Get(index);
  TaskRecord* panel = sp ? TASK_Get(sp->owner) : nullptr;
  BatWndData* d = PanelData(panel);
  const MekaActor* a = d ? MEKA_Actor(d->owner) : nullptr;
  DisplaySurface* target = RenderTarget ? *RenderTarget : nullptr;
  DisplaySurface* parts = Sheet(HudSheets.parts);
  if (!a || !target || !parts) return;
  const int32_t x = d->x, y = d->y;
  const Rect back = d->hit_flash ? R(0, 80, 184, 120) : R(0, 40, 184, 80);
  BltHalfBlend(target, x, y, parts, &back, 0, 1);
  // The draw itself clears the flag, so one hit lights the back for a single drawn frame, whatever
  // nonzero value was set.
  d->hit_flash = 0;
  if (DisplaySurface* composed = Sheet(d->surface)) BltClipped(target, x, y, composed, nullptr, 1);
  HudBarPieces bar;
  HUD_BatWnd_Bar(a->bar_remainder, a->bars, &bar);
  for (int32_t i = 0; i < bar.count; ++i) {
    BltClipped(target, x + bar.x[i], y + 17, parts, &bar.src[i], 0);
  }
  // The same piece buffer is filled a second time. The damage still to drain must be blitted after
  // the HP pieces, since it lies on the part of the bar that the actor has already lost.
  HUD_BatWnd_Drain_Pieces(d, &bar);
  for (int32_t i = 0; i < bar.count; ++i) {
    BltClipped(target, x + bar.x[i], y + 17, parts, &bar.src[i], 1);
  }
  // The divisor is kept at 1 or more so that a mecha with no heat limit does not divide by zero.
  // Heat 50 of 100 gives 65 pixels.
  const int32_t h =
      std::clamp(a->heat * kBarPixels / std::max<int32_t>(a->heat_max, 1), 0, kBarPixels);
  // A full heat bar has its own sheet row and takes precedence over the row for held heat; the
  // third row is for the ordinary state.
  const int32_t row = h >= kBarPixels ? 84 : MEKA_Heat_Hold(d->owner) ? 77 : 91;
  const Rect heat = R(200, row, 200 + h, row + 7);
  BltClipped(target, x + 40, y + 29, parts, &heat, 0);
  const int32_t f = std::clamp<int32_t>(a->force, 0, 10000);
  // The force gauge is a column of up to 32 pixels growing upward: source and destination both
  // start n rows above their foot. Force 5000 gives n = 16, drawn from y + 20 to y + 36. At 10000
  // the column comes from its own place on the sheet.
  const int32_t n = f * 32 / 10000;
  const int32_t c = f >= 10000 ? 244 : 228;
  const Rect force = R(c, 368 - n, c + 11, 368);
  BltClipped(target, x + 169, y + 36 - n, parts, &force, 0);
}

int32_t PanelDestroyed(TaskRecord* panel) {
  BatWndData* d = static_cast<BatWndData*>(panel->data);
  if (!d) return 0;
  // A panel created while its team's places were all taken carries place HUD_PANEL_PLACES and
  // claimed no flag, so the range test must stand before the write.
  if (d->team >= 0 && d->team < 4 && d->place >= 0 && d->place < HUD_PANEL_PLACES) {
    BatWndStack[d->team][d->place] = 0;
  }
  if (d->surface >= 0) SPR_Surf_Release(&d->surface);
  if (panel->sprite && panel->sprite->instance >= 0) SPR_Delete(&panel->sprite->instance);
  // Clearing the entry here rather than in HUD_BatWnd_Delete keeps Panels right however the task
  // comes to its end.
  for (TaskRecord*& p : Panels) {
    if (p == panel) p = nullptr;
  }
  return 0;
}

}  // namespace

// Places stack upward from the bottom of the screen: place 0 is at 436, place 1 at 392.
int32_t HUD_BatWnd_Place_Y(int32_t place) {
  return 436 - 44 * place;
}

// Splits the HP place into the running bar on the left and the next lower full bar showing behind
// it on the right. With remainder 1040 and bars 2, r is 65: the first piece is 65 pixels from
// sheet row 21 at x 40, the second the other 65 pixels from row 14 at x 105. Each bar number has
// its own row of 7 pixels, so the clamp on bars keeps the source on the sheet.
void HUD_BatWnd_Bar(int32_t remainder, int32_t bars, HudBarPieces* out) {
  const int32_t r = std::clamp(remainder / 16, 0, kBarPixels);
  const int32_t b = std::clamp(bars, -1, 7);
  out->count = 0;
  out->src[out->count] = R(330 - r, 7 * (b + 1), 330, 7 * (b + 1) + 7);
  out->x[out->count++] = 40;
  // With no full bar left underneath there is nothing to show behind the running one, and the
  // emptied part is left to the panel back.
  if (b > 0) {
    out->src[out->count] = R(200 + r, 7 * b, 330, 7 * b + 7);
    out->x[out->count++] = 40 + r;
  }
}

// Marks the HP between the shown value and what will remain once pending_drain is gone. Shown 320
// with 800 pending gives s = 20 and left = -30: the first piece covers pixels 0 to 20 of the
// running bar, and the second covers pixels 100 to 130, which the next bar down will lose.
void HUD_BatWnd_Drain_Pieces(const BatWndData* d, HudBarPieces* out) {
  out->count = 0;
  const int32_t s = d->shown_remainder >> 4;
  // The shift rounds down where a division would round towards zero, so a drain that passes the
  // bar's end by a single point already counts as one pixel of the next bar.
  const int32_t left = (d->shown_remainder - d->pending_drain) >> 4;
  const int32_t m = std::max(left, 0);
  out->src[out->count] = R(330 - s + m, 63, 330, 70);
  out->x[out->count++] = 40 + m;
  if (left < 0 && d->shown_bars > 0) {
    // The start is held at or right of the first piece's end, so the two pieces never overlap even
    // when the damage takes more than a whole bar.
    const int32_t l = 200 + std::max({left + kBarPixels, 0, s - m});
    out->src[out->count] = R(l, 70, 330, 77);
    out->x[out->count++] = l - 160;
  }
}

// Moves one step of the pending restore into the actor's real HP and returns the amount. The step
// is an eighth of what is left, held between 16 and 128 and never more than the rest: 800 pending
// pours 100, 10 pending pours 10.
int32_t HUD_BatWnd_Pour(TaskRecord* mecha, BatWndData* panel) {
  MekaActor* a = MEKA_Actor(mecha);
  if (!a || a->pending_restore <= 0) return 0;
  const int32_t r = a->pending_restore;
  const int32_t amount = std::min(r < 128 ? 16 : r < 1032 ? r / 8 : 128, r);
  a->pending_restore -= amount;
  // The panel's drain shrinks by the same amount, because HP that rises by this much brings the
  // end of the drain nearer to the shown value.
  if (panel) panel->pending_drain -= amount;
  int32_t remainder = a->bar_remainder + amount;
  // A filled bar rolls over into the next one and keeps the surplus. At the last bar the remainder
  // is held at full instead, and the amount still counts as poured.
  if (remainder >= MEKA_BAR_HP) {
    if (a->bars < a->max_bars) {
      ++a->bars;
      remainder -= MEKA_BAR_HP;
    } else {
      remainder = MEKA_BAR_HP;
    }
  }
  a->bar_remainder = static_cast<int16_t>(remainder);
  return amount;
}

// Lets the shown HP run down towards the real HP after the delay, fast at first and slower near
// the end: 128 a step from 1024 pending, then an eighth, then 4 below 32.
void HUD_BatWnd_Drain(BatWndData* d) {
  if (d->drain_delay > 0) {
    --d->drain_delay;
    return;
  }
  if (d->pending_drain <= 0) return;
  const int32_t dr = d->pending_drain;
  const int32_t step = dr < 32 ? 4 : dr < 1024 ? dr / 8 : 128;
  const int32_t before = d->shown_remainder;
  d->shown_remainder -= step;
  // The step went through the bottom of the shown bar. Only what that bar still held is charged
  // against the drain, and the next bar starts full: with 20 shown and 400 pending the step is 50,
  // but 380 stays pending. Below the last bar the whole drain is dropped.
  if (d->shown_remainder < 0) {
    --d->shown_bars;
    if (d->shown_bars >= 0) {
      d->shown_remainder = MEKA_BAR_HP;
      d->pending_drain -= before;
    } else {
      d->pending_drain = d->shown_remainder = 0;
    }
  } else {
    d->pending_drain -= step;
  }
}

int32_t HUD_BatWnd_Step(TaskRecord* panel, int32_t) {
  BatWndData* d = PanelData(panel);
  if (!d) return panel->live_next;
  // Both the restore and the drain wait while the camera reports a stop, so HP does not move
  // during a freeze.
  if (CAM_Get_Stop_State() != 0) return panel->live_next;
  HUD_BatWnd_Pour(d->owner, d);
  HUD_BatWnd_Drain(d);
  return panel->live_next;
}

TaskRecord* HUD_BatWnd_Of(TaskRecord* mecha) {
  const int32_t id = MekaId(mecha);
  if (id < 0) return nullptr;
  BatWndData* d = PanelData(Panels[id]);
  // The owner is compared as well as the id, so a panel left from an earlier mecha in the same
  // slot is not taken for this one's.
  return d && d->owner == mecha ? Panels[id] : nullptr;
}

// Returns the existing panel when the mecha already has one, so callers may repeat the call. A
// failure to get a surface or sprite leaves a panel that is not fully drawn but still pours
// restores and counts the drain.
TaskRecord* HUD_BatWnd_Create(TaskRecord* mecha) {
  const MekaActor* a = MEKA_Actor(mecha);
  const int32_t id = MekaId(mecha);
  if (!a || id < 0) return nullptr;
  if (TaskRecord* existing = HUD_BatWnd_Of(mecha)) return existing;
  TaskRecord* panel = TASK_Create(TASK_CAT_BATWND, TASK_GROUP_BATTLE, sizeof(BatWndData));
  if (!panel) return nullptr;
  auto* d = static_cast<BatWndData*>(panel->data);
  *d = BatWndData{};
  // Slot 0 is a valid surface, so a zeroed record is not enough: -1 marks that the panel owns none
  // until it is created below.
  d->surface = -1;
  d->team = std::clamp(a->team, 0, 3);
  // This value stands when no place is free. The panel is then drawn one place above the top of
  // the stack and claims no flag.
  d->place = HUD_PANEL_PLACES;
  for (int32_t p = 0; p < HUD_PANEL_PLACES; ++p) {
    if (!BatWndStack[d->team][p]) {
      BatWndStack[d->team][p] = 1;
      d->place = p;
      break;
    }
  }
  d->x = d->team == 0 ? 4 : 452;
  d->y = HUD_BatWnd_Place_Y(d->place);
  d->owner = mecha;
  d->shown_remainder = a->bar_remainder;
  d->shown_bars = a->bars;
  panel->on_destroy = PanelDestroyed;
  TASK_Exec_Create(panel, 0);
  TASK_Func_Set(panel, 0, 0, HUD_BatWnd_Step, nullptr);
  TASK_Func_Change(panel, 0, 0);
  d->surface = SPR_Surf_Create(HUD_PANEL_WIDTH, HUD_PANEL_HEIGHT, 0);
  Compose(d, mecha->technique->mecha_type, a->unknown_identity != 0);
  if (TaskSprite* ts = TASK_Spr_Create(panel)) {
    ts->instance = SPR_Find_Free();
    if (ts->instance >= 0 &&
        !SPR_Create_Func(ts->instance, panel->tNo, kPanelPriority, DrawPanel)) {
      // A failed sprite must not leave its index behind, or PanelDestroyed would delete an
      // instance this panel does not own.
      ts->instance = -1;
    }
  }
  Panels[id] = panel;
  return panel;
}

void HUD_BatWnd_Delete(TaskRecord* mecha) {
  if (TaskRecord* panel = HUD_BatWnd_Of(mecha)) TASK_Delete(panel);
}

// Takes the HP from before the hit, since the shown value must start from there. While an earlier
// drain still runs the shown value is kept and the damage is added to it, so a combo drains as one
// block; each hit starts the delay of 10 steps again.
void HUD_BatWnd_Hit(TaskRecord* mecha, int32_t remainder_before, int32_t bars_before,
                    int32_t damage) {
  BatWndData* d = PanelData(HUD_BatWnd_Of(mecha));
  if (!d) return;
  if (d->pending_drain <= 0) {
    d->shown_remainder = remainder_before;
    d->shown_bars = bars_before;
  }
  d->hit_flash = 8;
  d->drain_delay = 10;
  d->pending_drain += damage;
}

void HUD_BatWnd_Delay_Set(TaskRecord* mecha, int32_t frames) {
  // The delay is stored in eight bits, so frames must stay within 127.
  if (BatWndData* d = PanelData(HUD_BatWnd_Of(mecha))) d->drain_delay = static_cast<int8_t>(frames);
}

void HUD_BatWnd_Clear(TaskRecord* mecha) {
  if (BatWndData* d = PanelData(HUD_BatWnd_Of(mecha))) {
    d->pending_drain = 0;
    d->shown_remainder = 0;
  }
}

void HUD_BatWnd_Pos_Set(TaskRecord* mecha, int32_t x, int32_t y) {
  if (BatWndData* d = PanelData(HUD_BatWnd_Of(mecha))) {
    d->x = x;
    d->y = y;
  }
}

void HUD_Sheet_Load() {
  SheetLoad();
}

void HUD_Sheet_Release() {
  SheetRelease();
}

// The practice list, both hit counters and the lock-on site belong to the mecha in slot 0; the
// panels go to every live slot. A panel must exist before the identify call for its mecha.
void HUD_Init(int32_t panels, int32_t practice, int32_t hit_counters, int32_t lock_on) {
  SheetLoad();
  if (panels) {
    for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
      if (!MEKA_Live_Actor(s)) continue;
      HUD_BatWnd_Create(MekaSlots[s]);
      Battle_Enemy_Identify(MekaSlots[s]);
    }
  }
  if (practice) HUD_Practice_Create(MekaSlots[0]);
  if (hit_counters) {
    HUD_HitCnt_Create(MekaSlots[0], 0, 8, 180);
    HUD_HitCnt_Create(MekaSlots[0], 1, 8, 280);
  }
  if (lock_on) HUD_Rock_Create(MekaSlots[0]);
}

void HUD_Release() {
  // The sheets may go first because the destroy callbacks run below read none of the sheet slots;
  // the surfaces that tasks own are held in their own records.
  SheetRelease();
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    if (MEKA_Live_Actor(s)) HUD_BatWnd_Delete(MekaSlots[s]);
  }
  HUD_Practice_Delete();
  HUD_Rock_Delete(MekaSlots[0]);
  HUD_HitCnt_Delete(MekaSlots[0], 0);
  HUD_HitCnt_Delete(MekaSlots[0], 1);
}

// ---------------------------------------------------------------------------
// Parts, damage chips and the battle-open title

namespace {

constexpr int32_t kChipPriority = 66;
constexpr int32_t kChipFrames = 17;
constexpr int32_t kTitlePriority = 64;

SpriteInstance* PartSprite(TaskRecord* part) {
  return part && part->live && part->sprite ? SPR_Get(part->sprite->instance) : nullptr;
}

int32_t PartDestroyed(TaskRecord* part) {
  if (part->sprite && part->sprite->instance >= 0) SPR_Delete(&part->sprite->instance);
  // Damage chips share this callback but carry a different record, so the category decides whether
  // the data may be read as PartsData.
  if (part->category == TASK_CAT_PARTS) {
    auto* d = static_cast<PartsData*>(part->data);
    if (d->owned_surface >= 0) SPR_Surf_Release(&d->owned_surface);
    d->owned_surface = -1;
  }
  return 0;
}

int32_t ChipStep(TaskRecord* chip, int32_t) {
  auto* d = static_cast<GageChipData*>(chip->data);
  SpriteInstance* sp = PartSprite(chip);
  ++d->frame_counter;
  // The counter is raised before this test, so a chip lives through 16 steps and is ended on the
  // 17th.
  if (d->frame_counter >= kChipFrames) return TASK_KILL;
  if (sp) {
    // For the last six steps, 11 to 16, the source moves one strip of 7 rows down the sheet each
    // time, from row 105 to row 140, which plays the chip's ending.
    if (d->frame_counter > 10) {
      sp->src.top += 7;
      sp->src.bottom += 7;
    }
    // One draw of the game generator every frame, shake or not: the HUD of
    // a replayed fight draws the same numbers as the recorded one.
    const int32_t a = d->shake;
    // Gives an offset from -a to a around base_y: with a = 3 the remainder is 0 to 6. At a = 0 the
    // divisor is 1, so the draw still takes place and the offset is 0.
    sp->y = d->base_y + a - GameRand() % (2 * a + 1);
  }
  // The shake falls by one on odd frames, from 3 to 0 by frame 5.
  if ((d->frame_counter & 1) && d->shake > 0) --d->shake;
  return chip->live_next;
}

// Slides a title line until it reaches stop_y, the sign of dy telling from which side. The last
// vertical step is cut to land exactly: the upper line goes from 100 to 166 in nine steps of 8 and
// stands at x 32. With keep_sliding it goes on sideways after that.
void LineStep(TaskRecord* line, int32_t dx, int32_t dy, int32_t stop_y, bool keep_sliding) {
  SpriteInstance* sp = PartSprite(line);
  if (!sp) return;
  const bool arrived = dy > 0 ? sp->y >= stop_y : sp->y <= stop_y;
  if (arrived && !keep_sliding) return;
  sp->x += dx;
  if (!arrived) sp->y = dy > 0 ? std::min(sp->y + dy, stop_y) : std::max(sp->y + dy, stop_y);
}

int32_t OpenCombatDestroyed(TaskRecord* task) {
  auto* t = static_cast<OpenCombatData*>(task->data);
  // The parts are deleted before the surface is released because they show it without holding a
  // reference of their own.
  for (TaskRecord* part : {t->banner, t->upper, t->lower}) {
    if (part && part->live) TASK_Delete(part);
  }
  if (t->surface >= 0) SPR_Surf_Release(&t->surface);
  return 0;
}

int32_t OpenCombatStep(TaskRecord* task, int32_t) {
  auto* t = static_cast<OpenCombatData*>(task->data);
  ++t->frame_count;
  const bool closing = t->frame_count > t->frames_to_show;
  // Tested for equality so that the fades start once; started on every closing step, they would
  // begin anew each time and never finish.
  if (t->frame_count == t->frames_to_show + 1) {
    TASK_Step_Fade_Add(t->banner, 0, 0, -1, 0, 100);
    TASK_Func_Change(t->banner, 0, 0);
    TASK_Step_Fade_Add(t->upper, 0, 0, -1, 0, 400);
    TASK_Func_Change(t->upper, 0, 0);
    TASK_Step_Fade_Add(t->lower, 0, 0, -1, 0, 400);
    TASK_Func_Change(t->lower, 0, 0);
  }
  LineStep(t->upper, -32, 8, 166, closing);
  LineStep(t->lower, 32, -8, 298, closing);
  const SpriteInstance* upper = PartSprite(t->upper);
  // The upper line stands for all three parts: it fades over 400 like the lower one, while the
  // banner needs only 100. A line that is already gone ends the title too.
  if (closing && (!upper || upper->level1 <= 0)) return TASK_KILL;
  return task->live_next;
}

// A task of the category showing a rectangle of a loaded surface, with an
// empty Exec row 0 for its steps.
TaskRecord* CellTask(int32_t category, int32_t group, int32_t data_size, int32_t surface,
                     int32_t priority, int32_t x, int32_t y, const Rect* rect) {
  if (!Sheet(surface) || !rect) return nullptr;
  TaskRecord* part = TASK_Create(category, group, data_size);
  if (!part) return nullptr;
  part->on_destroy = PartDestroyed;
  TaskSprite* ts = TASK_Spr_Create(part);
  if (!ts) {
    TASK_Delete(part);
    return nullptr;
  }
  ts->instance = SPR_Find_Free();
  if (ts->instance < 0 ||
      !SPR_Create_Image(ts->instance, part->tNo, priority, x, y, surface, rect)) {
    // The instance is cleared before the delete, as PartDestroyed would otherwise delete a sprite
    // that was not created here.
    ts->instance = -1;
    TASK_Delete(part);
    return nullptr;
  }
  TASK_Exec_Create(part, 0);
  return part;
}

}  // namespace

TaskRecord* HUD_Parts_Cell_Create(int32_t surface, int32_t priority, int32_t x, int32_t y,
                                  const Rect* rect) {
  TaskRecord* part =
      CellTask(TASK_CAT_PARTS, TASK_GROUP_SYSTEM, sizeof(PartsData), surface, priority, x, y, rect);
  if (part) *static_cast<PartsData*>(part->data) = PartsData{x, y, -1, 0};
  return part;
}

TaskRecord* HUD_Parts_Spr_Create(int32_t set, int32_t sequence, int32_t loop, int32_t x, int32_t y,
                                 int32_t priority) {
  if (!SPR_Set_Get(set)) return nullptr;
  TaskRecord* part = TASK_Create(TASK_CAT_PARTS, TASK_GROUP_SYSTEM, sizeof(PartsData));
  if (!part) return nullptr;
  *static_cast<PartsData*>(part->data) = PartsData{x, y, -1, 0};
  // The record already holds -1 as owned surface at this point, so a part deleted on the failure
  // path below releases no surface.
  part->on_destroy = PartDestroyed;
  TaskSprite* ts = TASK_Spr_Create(part);
  if (ts) ts->instance = SPR_Find_Free();
  if (!ts || ts->instance < 0 ||
      !SPR_Create_Frame(ts->instance, part->tNo, priority, x, y, set, 0)) {
    if (ts) ts->instance = -1;
    TASK_Delete(part);
    return nullptr;
  }
  SPR_Anim_Start(ts->instance, sequence, loop, 1);
  TASK_Exec_Create(part, 0);
  return part;
}

namespace {

// A parts task over a surface it holds one reference to.
TaskRecord* OwnedCell(int32_t surface, const Rect* rect, int32_t x, int32_t y, int32_t priority) {
  // Takes over the caller's reference to the surface: a part that comes into being releases it
  // when destroyed, and if the part cannot be made it is released at once. Without a rectangle the
  // whole surface is shown.
  int32_t width = 0, height = 0;
  if (surface < 0 || !SPR_Surf_Size(surface, &width, &height)) return nullptr;
  const Rect whole{0, 0, width, height};
  TaskRecord* part = HUD_Parts_Cell_Create(surface, priority, x, y, rect ? rect : &whole);
  if (!part) {
    SPR_Surf_Release(&surface);
    return nullptr;
  }
  static_cast<PartsData*>(part->data)->owned_surface = surface;
  return part;
}

}  // namespace

TaskRecord* HUD_Parts_Load(const char* path, const Rect* rect, int32_t x, int32_t y,
                           int32_t priority) {
  return path ? OwnedCell(SPR_Surf_Load(path, 0), rect, x, y, priority) : nullptr;
}

TaskRecord* HUD_Parts_Surf_Create(int32_t width, int32_t height, int32_t x, int32_t y,
                                  int32_t priority) {
  return OwnedCell(SPR_Surf_Create(width, height, 0), nullptr, x, y, priority);
}

// Breaks the lost stretch of the bar, in pixels, into flying chips. A negative left means the hit
// went into the next bar: right 20 and left -30 make a chip of 20 pixels at the bar's start and,
// through the call at the end, one from 100 to 130. Each further bar takes another 130 off the
// carry, so the recursion ends.
void HUD_Gage_Make(TaskRecord* mecha, int32_t right, int32_t left) {
  const MekaActor* a = MEKA_Actor(mecha);
  const BatWndData* panel = PanelData(HUD_BatWnd_Of(mecha));
  if (!a || !panel) return;
  int32_t carry = 0;
  if (left < 0) {
    carry = -left;
    left = 0;
  }
  const int32_t w = right - left;
  if (w <= 0) return;
  // The chip normally takes the right end of the strip, w pixels wide; a single pixel has its own
  // column at 328.
  const Rect src = w == 1 ? R(328, 98, 329, 105) : R(330 - w, 98, 330, 105);
  TaskRecord* chip =
      CellTask(TASK_CAT_BATGAGE, TASK_GROUP_BATTLE, sizeof(GageChipData), HudSheets.parts,
               kChipPriority, panel->x + left + 40, panel->y + 17, &src);
  if (chip) {
    auto* d = static_cast<GageChipData*>(chip->data);
    *d = GageChipData{panel->y + 17, 0, 3};
    if (SpriteInstance* sp = PartSprite(chip)) sp->draw_mode = DM_ADD;
    TASK_Func_Set(chip, 0, 0, ChipStep, nullptr);
    TASK_Func_Change(chip, 0, 0);
  }
  if (carry > 0 && a->bars >= 0) HUD_Gage_Make(mecha, kBarPixels, kBarPixels - carry);
}

void HUD_Gage_Create(TaskRecord* mecha, int32_t right, int32_t left) {
  HUD_Gage_Make(mecha, right, left);
}

TaskRecord* HUD_OpenCombat_Create(int32_t frames) {
  TaskRecord* task = TASK_Create(TASK_CAT_OPENCOMBAT, TASK_GROUP_BATTLE, sizeof(OpenCombatData));
  if (!task) return nullptr;
  auto* t = static_cast<OpenCombatData*>(task->data);
  *t = OpenCombatData{};
  t->frames_to_show = frames;
  t->surface = SPR_Surf_Load("Bmp\\BatParts\\OpenCombat.grp", 0);
  const Rect banner = R(0, 12, 640, 128), line = R(0, 0, 1052, 12);
  t->banner = HUD_Parts_Cell_Create(t->surface, kTitlePriority, 0, 182, &banner);
  t->upper = HUD_Parts_Cell_Create(t->surface, kTitlePriority, 320, 100, &line);
  t->lower = HUD_Parts_Cell_Create(t->surface, kTitlePriority, -732, 380, &line);
  for (TaskRecord* part : {t->banner, t->upper, t->lower}) {
    if (!part) continue;
    // The level is set to 0 by hand so that the part is not seen at full strength before its fade
    // has run.
    if (SpriteInstance* sp = PartSprite(part)) sp->level1 = 0;
    TASK_Step_Fade_Add(part, 0, 0, 0, 32, 100);
    TASK_Func_Change(part, 0, 0);
  }
  task->on_destroy = OpenCombatDestroyed;
  TASK_Exec_Create(task, 0);
  TASK_Func_Set(task, 0, 0, OpenCombatStep, nullptr);
  TASK_Func_Change(task, 0, 0);
  SE_Ch_Play(0, "OpenCombat", 0);
  return task;
}

// ---------------------------------------------------------------------------
// Lock-on site and hit counters

namespace {

constexpr int32_t kSiteNear = 116, kSiteFar = 117;
constexpr int32_t kCounterPlaces = 4;
constexpr int32_t kCounterMax = 9999;

// The site has no frame set of its own and borrows that of the mouse cursor. Without a live cursor
// the answer is -1 and the site gets no sprite.
int32_t CursorSet() {
  TaskRecord* cursor = TASK_Get(MouseCursorTaskNo);
  const auto* d = cursor && cursor->live && cursor->category == TASK_CAT_MOUSECURSOR
                      ? static_cast<MouseCursorData*>(cursor->data)
                      : nullptr;
  return d ? d->set : -1;
}

void RockNotice() {
  // "ロックオンサイトがメカ以外のモノをロックしている！！"
  NoticeBox(
      "\x83\x8d\x83"
      "b\x83N\x83I\x83\x93\x83T\x83"
      "C\x83g\x82\xaa\x83\x81\x83J\x88\xc8\x8aO\x82"
      "\xcc\x83\x82\x83m\x82\xf0\x83\x8d\x83"
      "b\x83N\x82\xb5\x82\xc4\x82\xa2\x82\xe9\x81I\x81I");
}

int32_t RockDestroyed(TaskRecord* site) {
  auto* d = static_cast<RockCursorData*>(site->data);
  if (MekaActor* a = MEKA_Actor(d->owner)) {
    // The pointer is cleared only if it still names this site, so a newer site of the same owner
    // is left alone.
    if (a->lock_on_site == site) a->lock_on_site = nullptr;
  }
  if (site->sprite && site->sprite->instance >= 0) SPR_Delete(&site->sprite->instance);
  return 0;
}

int32_t RockStep(TaskRecord* site, int32_t) {
  auto* d = static_cast<RockCursorData*>(site->data);
  SpriteInstance* sp = site->sprite ? SPR_Get(site->sprite->instance) : nullptr;
  // Hidden first on every step, so each early return below leaves the site invisible and only a
  // complete lock shows it.
  if (sp) sp->visible = 0;
  TaskRecord* owner = d->owner;
  if (!owner || !owner->live || !owner->technique) return site->live_next;
  TaskRecord* target = owner->technique->targets[WAZA_TARGET_MOVE].object;
  if (!target || !target->live) return site->live_next;
  if (owner->category != TASK_CAT_MEKA || target->category != TASK_CAT_MEKA) {
    RockNotice();
    return site->live_next;
  }
  if (!sp) return site->live_next;
  const SpriteInstance* at = target->sprite ? SPR_Get(target->sprite->instance) : nullptr;
  const int32_t id = target->technique ? target->technique->mecha_id : -1;
  if (!at || id < 0 || id >= MEKA_SLOT_COUNT) return site->live_next;
  sp->visible = 1;
  sp->x = at->x;
  sp->y = at->y + 16;
  sp->z = at->z + 48;
  const uint8_t far = owner->technique->distances[id] > 10000 ? 1 : 0;
  // The animation is started only when the range changes; a start on every step would hold it on
  // its first frame. The record begins at 0, matching the near animation that HUD_Rock_Create
  // starts.
  if (far != d->far) {
    d->far = far;
    SPR_Anim_Start(site->sprite->instance, far ? kSiteFar : kSiteNear, 1, 1);
  }
  return site->live_next;
}

// The value a counter shows, 0 when it shows nothing.
int32_t CounterValue(const MekaActor* a, int32_t index) {
  // Counter 0 shows the hits of a chain from the second on. Counter 1 shows its damage in percent
  // of one HP bar, so one and a half bars give 150; the product is formed in 64 bits so that large
  // damage does not overflow.
  const int32_t v = index == 0 ? (a->chain_hits >= 2 ? a->chain_hits : 0)
                               : static_cast<int32_t>(int64_t{a->chain_damage} * 100 / MEKA_BAR_HP);
  // Four places: larger values stay at 9999.
  return std::clamp(v, 0, kCounterMax);
}

void FadeIn(TaskRecord* part, int32_t to) {
  if (SpriteInstance* sp = PartSprite(part)) sp->level1 = 0;
  TASK_Step_Fade_Add(part, 0, 0, 0, to, 100);
  TASK_Func_Change(part, 0, 0);
}

// A zoom on row 1, beside the fade of row 0.
void Zoom(TaskRecord* part, int32_t from, int32_t to, int32_t ms) {
  if (!TASK_Exec_Get(part, 1)) TASK_Exec_Create(part, 1);
  TASK_Step_Zoom(part, 1, 0, from, to, ms);
  TASK_Func_Change(part, 1, 0);
}

// A shake on row 2, beside the fade and the zoom.
void Shake(TaskRecord* part, int32_t amplitude, int32_t ms) {
  if (!TASK_Exec_Get(part, 2)) TASK_Exec_Create(part, 2);
  // A digit still shaking from its arrival shakes about its own place.
  if (SpriteInstance* sp = PartSprite(part)) sp->y = static_cast<PartsData*>(part->data)->y;
  TASK_Step_Shake(part, 2, 0, amplitude, ms);
  TASK_Func_Change(part, 2, 0);
}

void FadeOutDigit(TaskRecord*& part) {
  if (!part || !part->live) {
    part = nullptr;
    return;
  }
  // The old digit flies off by itself and ends after its fade.
  const int32_t next = TASK_Step_Fade_Add(part, 0, 0, -1, 0, 100);
  TASK_Func_Set(
      part, 0, next, [](TaskRecord*, int32_t) { return int32_t{TASK_KILL}; }, nullptr);
  TASK_Func_Change(part, 0, 0);
  Zoom(part, -1, 512, 200);
  Shake(part, 16, 200);
  // The caller's pointer is given up at once, so the place can take a new digit while the old one
  // is still flying.
  part = nullptr;
}

TaskRecord* Digit(int32_t x, int32_t y, const Rect& src, int32_t priority, int32_t level) {
  TaskRecord* part = HUD_Parts_Cell_Create(HudSheets.hit_count, priority, x, y, &src);
  if (!part) return nullptr;
  if (SpriteInstance* sp = PartSprite(part)) sp->centring = 1;
  FadeIn(part, level);
  Zoom(part, 512, 256, 200);
  Shake(part, 16, 200);
  return part;
}

int32_t CounterDestroyed(TaskRecord* counter) {
  auto* d = static_cast<HitCntData*>(counter->data);
  for (auto& pair : d->digits) {
    for (TaskRecord*& part : pair) {
      // These are the digits and labels still in the record; digits already sent off by
      // FadeOutDigit are no longer here and end by themselves.
      if (part && part->live) TASK_Delete(part);
      part = nullptr;
    }
  }
  for (TaskRecord** label : {&d->label, &d->label2}) {
    if (*label && (*label)->live) TASK_Delete(*label);
    *label = nullptr;
  }
  if (MekaActor* a = MEKA_Actor(d->owner)) {
    for (TaskRecord*& c : a->hit_counters) {
      if (c == counter) c = nullptr;
    }
  }
  return 0;
}

int32_t CounterStep(TaskRecord* counter, int32_t) {
  auto* d = static_cast<HitCntData*>(counter->data);
  const MekaActor* a = MEKA_Actor(d->owner);
  if (!a) return TASK_KILL;
  const int32_t value = CounterValue(a, d->index);
  // A value of 0 changes nothing on screen, so the last count stays after a chain ends until
  // HUD_HitCnt_Clear removes it.
  if (value == d->shown || value == 0) return counter->live_next;
  d->shown = value;
  const int32_t i = d->index;
  // Labels are made with the first value shown. Clearing the counter leaves them, and they go when
  // the counter is destroyed.
  if (!d->label) {
    const Rect src = R(200, 32 * i, 232, 32 * i + 32);
    d->label = HUD_Parts_Cell_Create(HudSheets.hit_count, 65, d->x + 84, d->y + 24, &src);
    FadeIn(d->label, 32);
  }
  if (!d->label2) {
    const Rect src = R(200, 128 + 32 * i, 232, 160 + 32 * i);
    d->label2 = HUD_Parts_Cell_Create(HudSheets.hit_count, 66, d->x + 84, d->y + 24, &src);
    FadeIn(d->label2, 16);
  }
  bool leading = true;
  for (int32_t place = 0, div = 1000; place < kCounterPlaces; ++place, div /= 10) {
    const int32_t digit = value / div % 10;
    // Zeros before the first real digit are passed over, except in the last place. For 105 the
    // first place is skipped, then 1, 0 and 5 are drawn, the 0 because a digit has come before it.
    if (leading && digit == 0 && place < kCounterPlaces - 1) continue;
    leading = false;
    // Each place shown is replaced on any change of the value, even if its digit stays the same,
    // so the whole number bounces. A place has two layers, one from sheet row 0 at level 32 and
    // one from row 128 at level 16.
    for (TaskRecord*& part : d->digits[place]) FadeOutDigit(part);
    const int32_t cx = d->x + 20 * place;
    d->digits[place][0] = Digit(cx, d->y, R(20 * digit, 0, 20 * digit + 20, 64), 64, 32);
    d->digits[place][1] = Digit(cx, d->y, R(20 * digit, 128, 20 * digit + 20, 192), 64, 16);
  }
  return counter->live_next;
}

}  // namespace

TaskRecord* HUD_Rock_Create(TaskRecord* mecha) {
  MekaActor* a = MEKA_Actor(mecha);
  if (!a) return nullptr;
  if (a->lock_on_site) return a->lock_on_site;
  TaskRecord* site = TASK_Create(TASK_CAT_ROCKCURSOR, TASK_GROUP_BATTLE, sizeof(RockCursorData));
  if (!site) return nullptr;
  auto* d = static_cast<RockCursorData*>(site->data);
  *d = RockCursorData{0, mecha};
  site->on_destroy = RockDestroyed;
  if (TaskSprite* ts = TASK_Spr_Create(site)) {
    const int32_t set = CursorSet();
    // With no cursor set the search for a free sprite is skipped, and the site runs without one;
    // RockStep allows for that.
    ts->instance = set >= 0 ? SPR_Find_Free() : -1;
    if (ts->instance >= 0 && SPR_Create_Frame(ts->instance, site->tNo, 128, 0, 0, set, 0)) {
      SpriteInstance* sp = SPR_Get(ts->instance);
      sp->draw_mode |= DM_ADD;
      // The sprite starts at 0, 0, so it stays hidden until RockStep has placed it on a target.
      sp->visible = 0;
      SPR_Anim_Start(ts->instance, kSiteNear, 1, 1);
    } else {
      ts->instance = -1;
    }
  }
  TASK_Exec_Create(site, 0);
  TASK_Func_Set(site, 0, 0, RockStep, nullptr);
  TASK_Func_Change(site, 0, 0);
  a->lock_on_site = site;
  return site;
}

void HUD_Rock_Delete(TaskRecord* mecha) {
  MekaActor* a = MEKA_Actor(mecha);
  if (a && a->lock_on_site) TASK_Delete(a->lock_on_site);
}

TaskRecord* HUD_HitCnt_Create(TaskRecord* mecha, int32_t index, int32_t x, int32_t y) {
  MekaActor* a = MEKA_Actor(mecha);
  if (!a || index < 0 || index > 1) return nullptr;
  if (a->hit_counters[index]) return a->hit_counters[index];
  TaskRecord* counter = TASK_Create(TASK_CAT_HITCNT, TASK_GROUP_BATTLE, sizeof(HitCntData));
  if (!counter) return nullptr;
  auto* d = static_cast<HitCntData*>(counter->data);
  *d = HitCntData{};
  d->index = index;
  d->x = x;
  d->y = y;
  d->owner = mecha;
  counter->on_destroy = CounterDestroyed;
  TASK_Exec_Create(counter, 0);
  TASK_Func_Set(counter, 0, 0, CounterStep, nullptr);
  TASK_Func_Change(counter, 0, 0);
  a->hit_counters[index] = counter;
  return counter;
}

void HUD_HitCnt_Delete(TaskRecord* mecha, int32_t index) {
  MekaActor* a = MEKA_Actor(mecha);
  if (a && index >= 0 && index <= 1 && a->hit_counters[index]) {
    TASK_Delete(a->hit_counters[index]);
  }
}

void HUD_HitCnt_Clear(TaskRecord* mecha, int32_t index) {
  MekaActor* a = MEKA_Actor(mecha);
  TaskRecord* counter = a && index >= 0 && index <= 1 ? a->hit_counters[index] : nullptr;
  if (!counter) return;
  auto* d = static_cast<HitCntData*>(counter->data);
  for (auto& pair : d->digits) {
    for (TaskRecord*& part : pair) FadeOutDigit(part);
  }
  // With 0 as the shown value, the next chain is drawn even if it reaches the same number. The
  // actor's chain totals must be reset as well, or CounterStep brings the old digits back on its
  // next run.
  d->shown = 0;
}

void HUD_HitCnt_Clear() {
  HUD_HitCnt_Clear(MekaSlots[0], 0);
  HUD_HitCnt_Clear(MekaSlots[0], 1);
}

// ---------------------------------------------------------------------------
// Stage banner

namespace {

constexpr int32_t kKill = TASK_KILL;

int32_t KillStep(TaskRecord*, int32_t) {
  return kKill;
}

// A banner cell: fade in, hold, fade out and end on row 0, zooms on row 1.
TaskRecord* BannerCell(int32_t surface, const Rect& src, int32_t x, int32_t y, int32_t fade_from,
                       int32_t fade_to, int32_t hold, int32_t fade_end,
                       std::initializer_list<std::array<int32_t, 3>> zooms) {
  TaskRecord* part = HUD_Parts_Cell_Create(surface, kTitlePriority, x, y, &src);
  if (!part) return nullptr;
  if (SpriteInstance* sp = PartSprite(part)) {
    sp->centring = 1;
    sp->level1 = static_cast<int16_t>(fade_from);
  }
  // Each call returns the number of the next free step, which chains fade, wait, fade and end in
  // row 0. The end takes the whole task with it, so the zoom row needs no ending of its own.
  int32_t step = TASK_Step_Fade_Add(part, 0, 0, fade_from, fade_to, 300);
  step = TASK_Step_Wait(part, 0, step, hold);
  step = TASK_Step_Fade_Add(part, 0, step, fade_to, fade_end, 400);
  TASK_Func_Set(part, 0, step, KillStep, nullptr);
  TASK_Func_Change(part, 0, 0);
  TASK_Exec_Create(part, 1);
  int32_t zstep = 0;
  for (const auto& z : zooms) zstep = TASK_Step_Zoom(part, 1, zstep, z[0], z[1], z[2]);
  TASK_Func_Change(part, 1, 0);
  return part;
}

int32_t StageDestroyed(TaskRecord* task) {
  auto* d = static_cast<StageTitleData*>(task->data);
  for (StageTitleData::Cell& c : d->cells) {
    if (c.task && c.task->live) TASK_Delete(c.task);
    c.task = nullptr;
  }
  if (d->surface >= 0) SPR_Surf_Release(&d->surface);
  return 0;
}

int32_t StageStep(TaskRecord* task, int32_t) {
  auto* d = static_cast<StageTitleData*>(task->data);
  bool any = false;
  for (int32_t n = 0; n < 5 + d->digits; ++n) {
    StageTitleData::Cell& c = d->cells[n];
    SpriteInstance* sp = PartSprite(c.task);
    if (!sp) {
      // A cell ends by itself, so its pointer is dropped as soon as the sprite is gone; the record
      // could otherwise come to name another task.
      c.task = nullptr;
      continue;
    }
    any = true;
    if (n < 5) {
      c.x += c.hs;
      // The sideways speed of a title cell falls by one each step to 0. A start of -20 therefore
      // carries the cell 20 + 19 + ... + 1 = 210 pixels left, from 320 to 110, and -14 carries it
      // 105 to 215, which spaces the five cells evenly.
      c.hs += c.hs > 0 ? -1 : c.hs < 0 ? 1 : 0;
      c.y -= c.vs;
    } else {
      const TaskExec* zoom = TASK_Exec_Get(c.task, 1);
      const int32_t phase = zoom ? zoom->current : 0;
      // The digits spread along with their zoom: slowly in its first step, not at all in the
      // second, and four times as fast in the last, when they grow most.
      if (phase == 0) c.x += c.hs;
      if (phase == 2) c.x += 4 * c.hs;
      c.y += c.vs;
    }
    // The vertical speed runs 16, 14, down to 2 and then 0, in all 72 pixels. Title cells rise
    // from 184 to 112 and digits sink from 200 to 272.
    if (c.vs > 1) c.vs -= 2;
    sp->x = c.x;
    sp->y = c.y;
  }
  // The banner lives as long as one of its cells, since the surface they show is released when
  // this task is destroyed.
  return any ? task->live_next : kKill;
}

}  // namespace

TaskRecord* HUD_Stage_Create(int32_t number) {
  TaskRecord* task = TASK_Create(TASK_CAT_STAGE, TASK_GROUP_BATTLE, sizeof(StageTitleData));
  if (!task) return nullptr;
  auto* d = static_cast<StageTitleData*>(task->data);
  *d = StageTitleData{};
  d->surface = SPR_Surf_Load("Bmp\\BatParts\\OpenCombat.grp", 0);
  static constexpr int32_t kTitleSpeeds[5] = {-20, -14, 0, 14, 20};
  for (int32_t k = 0; k < 5; ++k) {
    StageTitleData::Cell& c = d->cells[k];
    c = StageTitleData::Cell{320, 184, kTitleSpeeds[k], 16, nullptr};
    c.task = BannerCell(d->surface, R(640 + 64 * k, 12, 704 + 64 * k, 68), c.x, c.y, 0, 32, 300, 0,
                        {{512, 256, 1000}});
  }
  // The digits from the first that is not 0, up to four.
  const int32_t value = std::clamp(number, 0, 9999);
  int32_t digits[4], count = 0;
  for (int32_t div = 1000; div > 0; div /= 10) {
    const int32_t digit = value / div % 10;
    // The last place is exempt, so number 0 gives the single digit 0. For 12 the digits are 1 and
    // 2, starting at 300 and 340 and drifting apart at -2 and 2.
    if (count == 0 && digit == 0 && div > 1) continue;
    digits[count++] = digit;
  }
  static constexpr int32_t kStarts[4] = {320, 300, 280, 260};
  static constexpr int32_t kSpeeds[4][4] = {{0}, {-2, 2}, {-4, 0, 4}, {-6, -2, 2, 6}};
  d->digits = count;
  for (int32_t j = 0; j < count; ++j) {
    StageTitleData::Cell& c = d->cells[5 + j];
    c = StageTitleData::Cell{kStarts[count - 1] + 40 * j, 200, kSpeeds[count - 1][j], 16, nullptr};
    const int32_t dg = digits[j];
    c.task = BannerCell(d->surface, R(640 + 48 * dg, 68, 688 + 48 * dg, 148), c.x, c.y, 16, 31, 700,
                        8, {{764, 384, 300}, {384, 448, 700}, {448, 1024, 400}});
  }
  task->on_destroy = StageDestroyed;
  TASK_Exec_Create(task, 0);
  TASK_Func_Set(task, 0, 0, StageStep, nullptr);
  TASK_Func_Change(task, 0, 0);
  SE_Play(6, 0);
  return task;
}

// ---------------------------------------------------------------------------
// The practice list

namespace {

constexpr int32_t kPracticeRows = 13;
constexpr int32_t kPracticeHeight = 212;
constexpr int32_t kPracticeTop = 240;
constexpr int32_t kRowHeight = 14;
constexpr int32_t kTotalY = 184;
// "ALL"
constexpr char kTotalLabel[] = "ALL";

TaskRecord* PracticeList = nullptr;

PracticeData* ListData() {
  TaskRecord* t = PracticeList;
  return t && t->live && t->category == TASK_CAT_PRACTICE ? static_cast<PracticeData*>(t->data)
                                                          : nullptr;
}

// The name of the technique a slot of the owner's loadout holds, null when
// the index lies beyond the model's techniques.
const char* SlotName(TaskRecord* owner, int32_t slot) {
  const MekaActor* a = MEKA_Actor(owner);
  const PlayerProgress* pp = a ? a->progress : nullptr;
  if (!pp || pp->current_loadout < 0 || pp->current_loadout >= WAZA_LOADOUTS) return nullptr;
  // The slot is used as an index without a test, so callers must keep it within the rows of the
  // list.
  return WAZA_Name(owner->technique->mecha_type, pp->loadouts[pp->current_loadout].slots[slot]);
}

const char* ShownName(TaskRecord* owner, int32_t slot) {
  const char* name = SlotName(owner, slot);
  // Stands in for an empty slot, so callers can take the length without a null test and the row
  // keeps a readable mark.
  return name ? name : "----";
}

void ClearRect(DisplaySurface* s, int32_t l, int32_t t, int32_t r, int32_t b) {
  const Rect rect = R(l, t, r, b);
  FillSurfaceRect(s, &rect, 0);
}

void NameText(DisplaySurface* s, const PracticeData* d, int32_t row, const char* name, bool lit) {
  const int32_t length = static_cast<int32_t>(std::strlen(name));
  // The old text is cleared up to the count column first, because the row is repainted in place
  // when its colour changes.
  ClearRect(s, 16, kRowHeight * row, d->count_x, kRowHeight * row + 12);
  FONT_Set(0, FONT_STYLE_PLAIN, 0);
  if (lit) {
    FONT_Set_Color(PackScreenColor(255, 255, 255), PackScreenColor(192, 192, 192), 0);
  } else {
    FONT_Set_Color(PackScreenColor(255, 160, 160), PackScreenColor(224, 128, 128), 0);
  }
  // Shorter names are pushed right by 5 pixels for each missing character, the same width
  // HUD_Practice_Layout reckons with, so names end on one column. With longest 12 a name of 8
  // starts at 36.
  FONT_Printf(s, (d->longest - length) * 5 + 16, kRowHeight * row + 1, "%s", name);
}

void RowIcon(DisplaySurface* s, DisplaySurface* sheet, int32_t row, bool lit) {
  const int32_t top = lit ? 28 : 40;
  // The last row has one wider icon of its own; the twelve before it repeat three icons. Unlit
  // rows take theirs 12 pixels lower on the sheet.
  if (row == 12) {
    const Rect src = R(24, top, 36, top + 12);
    ClearRect(s, 2, kRowHeight * row, 14, kRowHeight * row + 12);
    BltClipped(s, 2, kRowHeight * row, sheet, &src, 1);
  } else {
    const int32_t left = (row % 3) * 8;
    const Rect src = R(left, top, left + 8, top + 12);
    ClearRect(s, 4, kRowHeight * row, 12, kRowHeight * row + 12);
    BltClipped(s, 4, kRowHeight * row, sheet, &src, 1);
  }
}

// Count, damage percent and damage bars of one row of the list, the bars
// from sheet row `bar_top`.
void StatCells(DisplaySurface* s, DisplaySurface* sheet, const PracticeData* d, int32_t y,
               int32_t count, int32_t damage, int32_t bar_top) {
  // Three right-aligned places before each column's icon; larger values
  // show as 999.
  const int32_t bottom = std::min(y + kRowHeight, kPracticeHeight);
  // Only the three digits of 6 pixels are cleared in each column. The icons begin 20 pixels in,
  // were painted once by ComposeList and must survive.
  ClearRect(s, d->count_x, y, d->count_x + 18, bottom);
  ClearRect(s, d->damage_x, y, d->damage_x + 18, bottom);
  ClearRect(s, d->bar_x, y, d->width, bottom);
  FONT_Digit_Draw(s, d->count_x, y, 1, std::clamp(count, 0, 999), 3, 0, -1, 1, 1);
  const int64_t percent = int64_t{std::max(damage, 0)} * 100 / MEKA_BAR_HP;
  FONT_Digit_Draw(s, d->damage_x, y, 2, static_cast<int32_t>(std::min<int64_t>(percent, 999)), 3, 0,
                  -1, 1, 1);
  // Each full bar sits 2 pixels right of and below the one before; only as
  // many as the bar column has room for are drawn.
  const int32_t room = (d->width - d->bar_x - 100) / 2;
  const int32_t full = std::min(std::max(damage, 0) / MEKA_BAR_HP, room + 1);
  int32_t k = 0;
  for (; k < full; ++k) {
    const Rect src = R(0, bar_top, 100, bar_top + 5);
    BltClipped(s, d->bar_x + 2 * k, y + 2 * k, sheet, &src, 1);
  }
  const int32_t rest = std::max(damage, 0) % MEKA_BAR_HP * 100 / MEKA_BAR_HP;
  if (rest > 0 && k <= room) {
    const Rect src = R(0, bar_top, rest, bar_top + 5);
    BltClipped(s, d->bar_x + 2 * k, y + 2 * k, sheet, &src, 1);
  }
}

// Paints the whole list into its surface once; afterwards HUD_Practice_Light and
// HUD_Practice_Row_Stat repaint just their own cells. Without the practice sheet the names still
// appear, on a plain ground.
void ComposeList(PracticeData* d) {
  DisplaySurface* s = Sheet(d->surface);
  DisplaySurface* sheet = Sheet(HudSheets.practice);
  if (!s) return;
  ClearRect(s, 0, 0, d->width, d->height);
  for (int32_t k = 0; k < kPracticeRows; ++k) {
    const int32_t y = kRowHeight * k;
    if (sheet) {
      // Every third row and the last one end with the second form of the dividing line, which
      // closes a group.
      const int32_t e = (k % 3 == 2 || k == kPracticeRows - 1) ? 28 : 0;
      const Rect head = R(e, 24, e + 16, 28);
      BltClipped(s, 0, y + 12, sheet, &head, 1);
      int32_t x = 16;
      const Rect mid = R(e + 16, 24, e + 24, 28);
      // Pieces of 8 pixels are laid until one more would reach too far. As the name width is a
      // multiple of 8, the loop stops 4 pixels before bar_x, and the tail of 4 ends the line
      // exactly there.
      for (; x < d->bar_x - 8; x += 8) BltClipped(s, x, y + 12, sheet, &mid, 1);
      const Rect tail = R(e + 24, 24, e + 28, 28);
      BltClipped(s, x, y + 12, sheet, &tail, 1);
      RowIcon(s, sheet, k, true);
      const Rect count_icon = R(96, 28, 112, 36);
      BltClipped(s, d->count_x + 20, y + 4, sheet, &count_icon, 1);
      const Rect damage_icon = R(112, 28, 132, 36);
      BltClipped(s, d->damage_x + 20, y + 4, sheet, &damage_icon, 1);
    }
    NameText(s, d, k, ShownName(d->owner, k), true);
  }
  FONT_Set(0, FONT_STYLE_PLAIN, 0);
  FONT_Set_Color(PackScreenColor(255, 204, 204), PackScreenColor(224, 180, 180), 0);
  const int32_t length = static_cast<int32_t>(sizeof kTotalLabel - 1);
  FONT_Printf(s, (d->longest - length) * 5 + 16, kTotalY - 1, "%s", kTotalLabel);
}

void DrawList(int32_t index) {
  const SpriteInstance* sp = SPR_Get(index);
  TaskRecord* list = sp ? TASK_Get(sp->owner) : nullptr;
  // Compared with PracticeList before the cast, so a sprite of any other owner draws nothing.
  const PracticeData* d =
      list && list == PracticeList ? static_cast<PracticeData*>(list->data) : nullptr;
  DisplaySurface* target = RenderTarget ? *RenderTarget : nullptr;
  if (!d || !target) return;
  if (DisplaySurface* sheet = Sheet(HudSheets.practice)) {
    const Rect marker = R(104, 12, 120, 24);
    for (int32_t k = 0; k < kPracticeRows; ++k) {
      BltHalfBlend(target, 0, kPracticeTop + kRowHeight * k, sheet, &marker, 0, 1);
    }
  }
  if (DisplaySurface* s = Sheet(d->surface)) BltClipped(target, 0, kPracticeTop, s, nullptr, 1);
}

int32_t ListDestroyed(TaskRecord* list) {
  auto* d = static_cast<PracticeData*>(list->data);
  if (d && d->surface >= 0) SPR_Surf_Release(&d->surface);
  if (list->sprite && list->sprite->instance >= 0) SPR_Delete(&list->sprite->instance);
  if (PracticeList == list) PracticeList = nullptr;
  return 0;
}

}  // namespace

void HUD_Practice_Layout(int32_t longest, PracticeData* out) {
  // Five pixels a character, rounded down to a multiple of 8 for the dividing line. Thirteen
  // characters give 64, so the counts start at 92, the damage at 136 and the bars at 180, in a
  // width of 304.
  const int32_t w = (5 * std::max(longest, 0)) / 8 * 8;
  out->longest = static_cast<uint8_t>(std::clamp(longest, 0, 255));
  out->count_x = static_cast<int16_t>(w + 28);
  out->damage_x = static_cast<int16_t>(w + 72);
  out->bar_x = static_cast<int16_t>(w + 116);
  out->width = w + 240;
  out->height = kPracticeHeight;
}

TaskRecord* HUD_Practice_Get() {
  return ListData() ? PracticeList : nullptr;
}

TaskRecord* HUD_Practice_Create(TaskRecord* mecha) {
  if (!MEKA_Actor(mecha)) return nullptr;
  // There is one list at a time; an earlier one goes first, whichever mecha it belonged to.
  HUD_Practice_Delete();
  TaskRecord* list = TASK_Create(TASK_CAT_PRACTICE, TASK_GROUP_BATTLE, sizeof(PracticeData));
  if (!list) return nullptr;
  auto* d = static_cast<PracticeData*>(list->data);
  *d = PracticeData{};
  int32_t longest = 0;
  for (int32_t k = 0; k < kPracticeRows; ++k) {
    // Measured on the names as shown, so the placeholder counts too. The layout must be known
    // before the surface is created, as its width depends on it.
    longest = std::max(longest, static_cast<int32_t>(std::strlen(ShownName(mecha, k))));
  }
  HUD_Practice_Layout(longest, d);
  d->owner = mecha;
  d->surface = SPR_Surf_Create(d->width, d->height, 0);
  list->on_destroy = ListDestroyed;
  TASK_Exec_Create(list, 0);
  // The step does nothing, since the list changes only when someone calls for a repaint.
  TASK_Func_Set(list, 0, 0, TASK_Func_Nop, nullptr);
  TASK_Func_Change(list, 0, 0);
  PracticeList = list;
  ComposeList(d);
  if (TaskSprite* ts = TASK_Spr_Create(list)) {
    ts->instance = SPR_Find_Free();
    if (ts->instance >= 0 && !SPR_Create_Func(ts->instance, list->tNo, kPanelPriority, DrawList)) {
      ts->instance = -1;
    }
  }
  return list;
}

void HUD_Practice_Delete() {
  if (HUD_Practice_Get()) TASK_Delete(PracticeList);
  // Also forgets a pointer whose task has already ended by other means, for which HUD_Practice_Get
  // answers null.
  PracticeList = nullptr;
}

void HUD_Practice_Light(int32_t slot, int32_t lit) {
  PracticeData* d = ListData();
  DisplaySurface* s = d ? Sheet(d->surface) : nullptr;
  if (!s || slot < 0 || slot >= kPracticeRows) return;
  if (DisplaySurface* sheet = Sheet(HudSheets.practice)) RowIcon(s, sheet, slot, lit != 0);
  NameText(s, d, slot, ShownName(d->owner, slot), lit != 0);
}

void HUD_Practice_Clear_All() {
  if (!ListData()) return;
  // Clearing means lighting every row again, in the state ComposeList first painted.
  for (int32_t k = 0; k < kPracticeRows; ++k) HUD_Practice_Light(k, 1);
}

void HUD_Practice_Row_Stat(int32_t slot) {
  PracticeData* d = ListData();
  DisplaySurface* s = d ? Sheet(d->surface) : nullptr;
  const MekaActor* a = d ? MEKA_Actor(d->owner) : nullptr;
  DisplaySurface* sheet = Sheet(HudSheets.practice);
  if (!s || !a || !sheet || slot < 0 || slot >= kPracticeRows) return;
  // The row's own totals use the damage bar at sheet row 12. The line at the bottom is renewed in
  // the same call, from the running chain and with the bar at row 17, so it is brought up to date
  // only when some row is.
  StatCells(s, sheet, d, kRowHeight * slot + 2, a->slot_uses[slot], a->slot_damage[slot], 12);
  StatCells(s, sheet, d, kTotalY, a->chain_hits, a->chain_damage, 17);
}
