/*
 * Runs the power-up screen as a state machine: Hell_PowerUp_Step calls Handler, which does the
 * work of P.sub_state and moves it on. A result of 1 goes straight to the next state, 0 waits for
 * a later call and 2 ends the screen. The path is setup, roulette, stop and point transfer, then
 * the reward picture or a plain close, and last the list of unlocked stages. Sprite set, sheets,
 * background and tile slots are borrowed from HellStageSelect, so Hell_Menu_Load has to run before
 * anything is drawn. Timed states compare HellCtrl.frame_counter, which is set to 0 before they
 * are entered.
 */
#include "battle_modes/hell_powerup.h"

#include <algorithm>

#include "adventure/base/file_systems.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "adventure/run/music.h"
#include "battle/hud.h"
#include "battle_modes/hell_select.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "stage/cursor.h"
#include "stage/font.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"

HellPowerUpRecord HellPowerUp = {};

namespace {

HellPowerUpRecord& P = HellPowerUp;

TaskRecord* T(const HellPart& p) {
  return Hell_Part_Task(p);
}

DisplaySurface* SurfaceOf(int32_t slot) {
  return slot >= 0 ? SPR_Surf_Get(slot) : nullptr;
}

HellPart Spr(int32_t sequence, int32_t x, int32_t y, int32_t priority, bool centred) {
  return Hell_Part_Adopt(
      HUD_Parts_Spr_Create(HellStageSelect.sprite_set, sequence, 1, x, y, priority), centred);
}

bool DecideOrCancel() {
  return TestPadButton(GamePad, MouseButtonState, 0, PAD_PRESSED) ||
         TestPadButton(GamePad, MouseButtonState, 1, PAD_PRESSED);
}

// Returned by reference so that Hell_Pw_Point can add to the saved gauge in place. The clamp keeps
// the index inside the array even for -1, which Hell_Pw_Next_Open gives when no gauge is open.
int8_t& ChosenGauge() {
  return HellSave.gauges[std::clamp(P.roulette, 0, HELL_PORTRAIT_COUNT - 1)];
}

// Keeps no handle: row 0 moves for 30 frames and then ends the task. Row 1 takes 5 + 15 + 10 = 30
// frames as well, so the sprite has faded out just as its task goes.
void Sparkle(int32_t x, int32_t y) {
  HellPart s = Spr(30, x, y, 7, false);
  TaskRecord* t = T(s);
  if (!t) return;
  TASK_Seq_Move(t, 0, x - 40, y - 40, 30);
  TASK_Seq_End(t, 0);
  TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 31, 5);
  TASK_Seq_Wait(t, 1, 15);
  TASK_Seq_Fade(t, 1, DM_ALPHA, 31, 0, 10);
}

void DrawPoints() {
  DisplaySurface* pic = SurfaceOf(Hell_Part_Surface(P.points_panel));
  if (!pic) return;
  const Rect digits{0, 0, 40, 36};
  // Old digits would show through the new ones without this. The box stops at x = 40, where
  // Hell_Pw_Setup has copied a piece of the number sheet that must stay.
  FillSurfaceRect(pic, &digits, 0);
  FONT_Digit_Draw(pic, 0, 0, 4, HellState.points, 2, 0, -1, 0, 1);
}

void DrawGauge(int32_t p) {
  DisplaySurface* pic = SurfaceOf(Hell_Part_Surface(P.gauge_panels[p]));
  if (!pic) return;
  // Ends at x = 72, where Hell_Pw_Setup puts its piece of the number sheet, so that piece survives
  // each redraw.
  const Rect digits{12, 28, 72, 64};
  FillSurfaceRect(pic, &digits, PackScreenColor(129, 169, 233));
  FONT_Digit_Draw(pic, 12, 28, 4, HellSave.gauges[p], 3, 0, -1, 0, 1);
}

// 652 x 12, tiled with the message sheet's 12 x 12 piece; it runs to the
// right one piece at a time, forever.
HellPart Stripe(int32_t y) {
  // The clip rectangle is global: it is widened to the strip's width for the tiling and put back
  // below, or later drawing would run under the larger one.
  const Rect saved = ScreenClipRect;
  SetScreenClipRect(0, 0, 652, 480);
  HellPart s = Hell_Part_Adopt(HUD_Parts_Surf_Create(652, 12, -12, y, 10));
  DisplaySurface* pic = SurfaceOf(Hell_Part_Surface(s));
  DisplaySurface* sheet = SurfaceOf(HellStageSelect.message_sheet);
  if (pic && sheet) {
    const Rect piece{0, 0, 12, 12};
    for (int32_t x = 0; x < 652; x += 12) BltClipped(pic, x, 0, sheet, &piece, 1);
  }
  ScreenClipRect = saved;
  if (TaskRecord* t = T(s)) {
    // Moves from -12 to 0, jumps back in no time and repeats. The shift is exactly one 12-pixel
    // piece, so the jump does not show, and at x = -12 the 652-pixel strip still reaches 640.
    TASK_Seq_Move(t, 0, 0, y, 12);
    TASK_Seq_Move(t, 0, -12, y, 0);
    TASK_Seq_Loop(t, 0, -1, 0);
  }
  return s;
}

// -999 for x or y keeps the sprite's present coordinate. Row 0 is reset first because an endless
// loop on it would keep the new steps from being reached. The handle is emptied even though the
// task lives for 15 more frames, so the screen can fill the slot again at once.
void MoveAway(HellPart* part, int32_t x, int32_t y, bool fade) {
  TaskRecord* t = T(*part);
  if (t) {
    const SpriteInstance* sp = Hell_Part_Sprite(*part);
    TASK_Seq_Reset(t, 0);
    TASK_Seq_Move(t, 0, x == -999 ? (sp ? sp->x : 0) : x, y == -999 ? (sp ? sp->y : 0) : y, 15);
    TASK_Seq_End(t, 0);
    if (fade) {
      TASK_Seq_Reset(t, 1);
      TASK_Seq_Fade(t, 1, DM_ALPHA, 32, 0, 15);
    }
  }
  *part = HellPart{};
}

void PortraitLeave(int32_t p) {
  MoveAway(&P.portraits[p], -999, 400, true);
}

void GaugeLeave(int32_t p) {
  Hell_Part_Leave(&P.gauge_panels[p], 0, 15);
}

// After Hell_Pw_Stop just the chosen pair still has its handles; for the other portraits MoveAway
// finds no task.
void PortraitsLeave() {
  for (int32_t p = 0; p < HELL_PORTRAIT_COUNT; ++p) {
    PortraitLeave(p);
    GaugeLeave(p);
  }
}

void FramesLeave() {
  MoveAway(&P.label_a, -320, -999, false);
  MoveAway(&P.label_b, 640, -999, false);
  MoveAway(&P.points_panel, 640, -999, false);
  for (HellPart& s : P.stripes) MoveAway(&s, 640, -999, false);
}

// The background's until-steps of the reward.
int32_t DrawReward(TaskRecord*) {
  DisplaySurface* bg = SurfaceOf(Hell_Part_Surface(HellStageSelect.background));
  // Portrait 3 gives record 921 + 3 = 924.
  const int32_t record = HELL_REWARD_VISUAL_FIRST + std::clamp(P.roulette, 0, 5);
  Surface picture;
  if (bg && gMainFileSystem && picture.LoadBmp(gMainFileSystem, gVisualInfo[record].base, 0)) {
    BltClipped(bg, 0, 0, picture.Display(), nullptr, 0);
  }
  // Reached even when the picture fails to load, so the music starts and the fade goes on over the
  // old background.
  PlayBgmFadeIn(16, 1000, 1);
  return 1;
}

int32_t FillNearBlack(TaskRecord*) {
  if (DisplaySurface* bg = SurfaceOf(Hell_Part_Surface(HellStageSelect.background))) {
    FillSurfaceRect(bg, nullptr, 1);
  }
  FadeOutBgm(1000);
  return 1;
}

// Writes the sprite's fields directly, so the mark changes at once without building steps. The
// scale of 160 when off is where the opening zoom in Hell_Pw_Setup ends; the two have to agree or
// portraits would change size after being passed.
void Mark(const HellPart& portrait, bool on) {
  SpriteInstance* sp = Hell_Part_Sprite(portrait);
  if (!sp) return;
  if (on) {
    sp->scale_x = sp->scale_y = 180;
    sp->draw_mode = DM_BRIGHTNESS;
    sp->level1 = 40;
  } else {
    sp->scale_x = sp->scale_y = 160;
    sp->draw_mode = 0;
    sp->level1 = 31;
  }
}

// Row 1 darkens for 15 frames while row 0 waits as long and then ends the task, so the two counts
// belong together. With the handle empty, Hell_Bg_Open can make a new background.
void BackgroundDarkenAndLeave() {
  TaskRecord* t = T(HellStageSelect.background);
  if (!t) return;
  TASK_Seq_Reset(t, 1);
  TASK_Seq_Fade(t, 1, DM_DARKEN, -999, 0, 15);
  Hell_Part_Restart(HellStageSelect.background, 0);
  Hell_Part_End_After(HellStageSelect.background, 15);
  HellStageSelect.background = HellPart{};
}

int32_t Handler() {
  switch (P.sub_state) {
    case HELL_PW_OPEN:
      ShowMouseCursor(1);
      PlayBgm(10, 0);
      Hell_Menu_Load();
      P.sub_state = HELL_PW_SETUP;
      return 1;
    case HELL_PW_SETUP:
      Hell_Pw_Setup();
      return 1;
    case HELL_PW_ROULETTE:
      Hell_Pw_Roulette();
      return P.sub_state == HELL_PW_STOP ? 1 : 0;
    case HELL_PW_STOP:
      Hell_Pw_Stop();
      return 1;
    case HELL_PW_TRANSFER:
      Hell_Pw_Transfer();
      return P.sub_state == HELL_PW_TRANSFER ? 0 : 1;
    case HELL_PW_REWARD:
      Hell_Pw_Reward();
      return 1;
    case HELL_PW_REWARD_WAIT:
      // The reward's steps take about 40 + 15 + 100 = 155 frames, so a press cannot close the
      // picture while it is still coming up.
      if (!Hell_Waited(160) || !DecideOrCancel()) return 0;
      P.sub_state = HELL_PW_REWARD_CLOSE;
      return 1;
    case HELL_PW_CLOSE:
      PortraitsLeave();
      BackgroundDarkenAndLeave();
      FramesLeave();
      HellCtrl.frame_counter = 0;
      P.sub_state = HELL_PW_CLOSE_WAIT;
      return 1;
    case HELL_PW_CLOSE_WAIT:
      // Outlasts the 15-frame exits started in HELL_PW_CLOSE.
      if (!Hell_Waited(20)) return 0;
      P.sub_state = HELL_PW_UNLOCK;
      return 1;
    case HELL_PW_REWARD_CLOSE: {
      if (TaskRecord* t = T(HellStageSelect.background)) {
        TASK_Seq_Reset(t, 1);
        TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, -999, 62, 40);
        TASK_Seq_Wait(t, 1, 20);
        TASK_Seq_Until(t, 1, FillNearBlack);
        TASK_Seq_Fade(t, 1, DM_DARKEN, 31, 0, 60);
        Hell_Part_Restart(HellStageSelect.background, 0);
        // Row 1 needs 40 + 20 + 60 = 120 frames, so the task ends one frame after the fade; the
        // next state waits 130, past both.
        Hell_Part_End_After(HellStageSelect.background, 121);
      }
      HellStageSelect.background = HellPart{};
      HellCtrl.frame_counter = 0;
      P.sub_state = HELL_PW_REWARD_CLOSE_WAIT;
      return 1;
    }
    case HELL_PW_REWARD_CLOSE_WAIT:
      if (!Hell_Waited(130)) return 0;
      P.sub_state = HELL_PW_UNLOCK;
      return 1;
    case HELL_PW_UNLOCK:
      Hell_Pw_Unlock();
      return 1;
    case HELL_PW_UNLOCK_WAIT:
      if (!Hell_Waited(20) || !DecideOrCancel()) return 0;
      P.sub_state = HELL_PW_UNLOCK_CLOSE;
      return 1;
    case HELL_PW_UNLOCK_CLOSE:
      BackgroundDarkenAndLeave();
      {
        const SpriteInstance* sp = Hell_Part_Sprite(P.unlock_label);
        MoveAway(&P.unlock_label, -320, sp ? sp->y : 120, false);
      }
      // The unlock rows sit in the tile slots of HellStageSelect, hence the second bound.
      for (int32_t n = 0; n < P.unlock_rows && n < HELL_SEL_TILES; ++n) {
        MoveAway(&HellStageSelect.tiles[n], -320, -999, true);
      }
      P.unlock_rows = 0;
      for (HellPart& s : P.stripes) MoveAway(&s, 640, -999, false);
      HellCtrl.frame_counter = 0;
      P.sub_state = HELL_PW_UNLOCK_CLOSE_WAIT;
      return 1;
    case HELL_PW_UNLOCK_CLOSE_WAIT:
      if (!Hell_Waited(20)) return 0;
      P.sub_state = HELL_PW_END;
      return 1;
    case HELL_PW_END:
      Hell_Menu_Release();
      P.sub_state = HELL_PW_OPEN;
      return 2;
    // An unknown state starts the screen over on the next call.
    default:
      P.sub_state = HELL_PW_OPEN;
      return 0;
  }
}

}  // namespace

// The double modulo also takes a negative start: -1 becomes 5, so the search begins at 0. p moves
// before it is tested, which is why `from` is tried last. With gauges 100, 40, 100, 100, 100, 70
// and from = 1 it passes 2, 3 and 4 and returns 5.
int32_t Hell_Pw_Next_Open(int32_t from, const int8_t gauges[HELL_PORTRAIT_COUNT]) {
  int32_t p = ((from % HELL_PORTRAIT_COUNT) + HELL_PORTRAIT_COUNT) % HELL_PORTRAIT_COUNT;
  // Six steps come back round to `from`; with every gauge full there is
  // nothing to land on, and the search must not go on for ever.
  for (int32_t step = 0; step < HELL_PORTRAIT_COUNT; ++step) {
    p = p == HELL_PORTRAIT_COUNT - 1 ? 0 : p + 1;
    if (gauges[p] < 100) return p;
  }
  return -1;
}

void Hell_Pw_Mark_Reward(int32_t p) {
  // An index outside the six would set the flag of some other gallery entry.
  if (p < 0 || p >= HELL_PORTRAIT_COUNT) return;
  gSystemData.cg_seen[HELL_REWARD_CG_FIRST + p][0] = 1;
  SaveSystemData();
}

void Hell_Pw_Setup() {
  Hell_Bg_Open();
  P.stripes[0] = Stripe(130);
  P.stripes[1] = Stripe(340);
  P.label_a = Spr(31, 8, 24, 10, true);
  P.label_b = Spr(32, 400, 32, 10, true);
  for (const HellPart* label : {&P.label_a, &P.label_b}) {
    if (TaskRecord* t = T(*label)) {
      TASK_Seq_Zoom(t, 0, 512, 256, 15);
      TASK_Seq_Shake(t, 0, 1, 1024, -96, 6);
    }
  }
  P.points_panel = Hell_Part_Adopt(HUD_Parts_Surf_Create(92, 36, 540, 28, 10), true);
  if (DisplaySurface* pic = SurfaceOf(Hell_Part_Surface(P.points_panel))) {
    const Rect piece{220, 20, 272, 56};
    if (DisplaySurface* numbers = SurfaceOf(HellStageSelect.number_sheet)) {
      BltClipped(pic, 40, 0, numbers, &piece, 1);
    }
    DrawPoints();
  }
  if (TaskRecord* t = T(P.points_panel)) {
    TASK_Seq_Zoom(t, 0, 512, 512, 0);
    // Both rows wait the same 15 frames, so the panel fades in while it shrinks.
    TASK_Seq_Wait(t, 0, 15);
    TASK_Seq_Zoom(t, 0, 512, 376, 20);
    TASK_Seq_Zoom(t, 0, 376, 256, 5);
    TASK_Seq_Shake(t, 0, 1, 1024, -96, 6);
    TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 0, 0);
    TASK_Seq_Wait(t, 1, 15);
    TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 31, 20);
  }
  P.roulette = Hell_Pw_Next_Open(GameRand() % HELL_PORTRAIT_COUNT, HellSave.gauges);
  P.transfer_done = 0;
  P.unlock_rows = 0;
  for (int32_t p = 0; p < HELL_PORTRAIT_COUNT; ++p) {
    // A full portrait stays dimmed at 16, as the roulette passes over it.
    const bool full = HellSave.gauges[p] >= 100;
    P.portraits[p] = Spr(p, 80 + 96 * p, 340, 7, false);
    if (TaskRecord* t = T(P.portraits[p])) {
      TASK_Seq_Zoom(t, 0, 512, 160, 15);
      TASK_Seq_Shake(t, 0, 1, 1024, -96, 6);
      if (full) {
        TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, 31, 16, 15);
      } else {
        TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 31, 15);
      }
    }
    P.gauge_panels[p] = Spr(29, 16 + 96 * p, 120, 10, true);
    TaskRecord* g = T(P.gauge_panels[p]);
    // One random wait of 0 to 19 frames serves both rows: a panel's zoom and fade start together,
    // while the panels are out of step with each other.
    const int32_t e = GameRand() % 20;
    if (!g) continue;
    // Has to come before Hell_Part_Surface: the panel is made from a sprite sequence and needs a
    // surface of its own for the digits.
    SPR_Bake(g->tNo);
    if (DisplaySurface* pic = SurfaceOf(Hell_Part_Surface(P.gauge_panels[p]))) {
      const Rect piece{200, 20, 220, 56};
      if (DisplaySurface* numbers = SurfaceOf(HellStageSelect.number_sheet)) {
        BltClipped(pic, 72, 28, numbers, &piece, 1);
      }
      DrawGauge(p);
    }
    TASK_Seq_Zoom(g, 0, 0, 0, 0);
    TASK_Seq_Wait(g, 0, e);
    TASK_Seq_Zoom(g, 0, 0, 288, 10);
    TASK_Seq_Zoom(g, 0, 288, 240, 10);
    TASK_Seq_Zoom(g, 0, 240, 256, 10);
    TASK_Seq_Zoom(g, 0, 256, 240, 20);
    TASK_Seq_Zoom(g, 0, 240, 256, 20);
    // Steps count from 0, so 5 is the zoom from 256 to 240 and the entrance is not replayed. A
    // step added before it means raising this number.
    TASK_Seq_Loop(g, 0, -1, 5);
    TASK_Seq_Fade(g, 1, DM_ALPHA, 0, 0, 0);
    TASK_Seq_Wait(g, 1, e);
    TASK_Seq_Fade(g, 1, DM_ALPHA, 0, 31, 15);
  }
  HellCtrl.frame_counter = 0;
  // Entered with every gauge full there is nothing to choose: the screen
  // goes on to the unlock list.
  if (P.roulette < 0) {
    // Back into range, since other code uses it as an index.
    P.roulette = 0;
    PortraitsLeave();
    FramesLeave();
    P.sub_state = HELL_PW_UNLOCK;
    return;
  }
  P.sub_state = HELL_PW_ROULETTE;
}

void Hell_Pw_Roulette() {
  const int32_t count = HellCtrl.frame_counter;
  // Steps and presses both wait for the entrance to finish.
  if (count < 30) return;
  // The highlight moves on odd counts, every second frame, but a press is tested on every frame
  // and takes the portrait marked at that moment.
  if (count & 1) {
    const int32_t next = Hell_Pw_Next_Open(P.roulette, HellSave.gauges);
    if (next >= 0 && next != P.roulette) {
      Mark(P.portraits[P.roulette], false);
      Mark(P.portraits[next], true);
      P.roulette = next;
    }
    SE_Play(10, 0);
  }
  if (DecideOrCancel()) {
    SE_Play(18, 0);
    P.sub_state = HELL_PW_STOP;
  }
}

void Hell_Pw_Stop() {
  for (int32_t p = 0; p < HELL_PORTRAIT_COUNT; ++p) {
    if (p == P.roulette) continue;
    PortraitLeave(p);
    GaugeLeave(p);
  }
  const HellPart& chosen = P.portraits[P.roulette];
  if (TaskRecord* t = T(chosen)) {
    TASK_Seq_Reset(t, 0);
    TASK_Seq_Reset(t, 1);
    // Row 1 carries zooms here, beside the move on row 0. This step comes first to end the
    // roulette's brightness; it counts as step 0, so the loop to 4 repeats the zooms 256 to 236
    // and back.
    Hell_Part_Plain(chosen, 1);
    TASK_Seq_Move(t, 0, 340, 340, 15);
    TASK_Seq_Zoom(t, 1, -999, 288, 5);
    TASK_Seq_Zoom(t, 1, 288, 224, 5);
    TASK_Seq_Zoom(t, 1, 224, 256, 5);
    TASK_Seq_Zoom(t, 1, 256, 236, 20);
    TASK_Seq_Zoom(t, 1, 236, 256, 20);
    TASK_Seq_Loop(t, 1, -1, 4);
  }
  if (TaskRecord* g = T(P.gauge_panels[P.roulette])) {
    TASK_Seq_Reset(g, 0);
    TASK_Seq_Move(g, 0, 270, 56, 15);
    TASK_Seq_Zoom(g, 0, -999, 240, 20);
    TASK_Seq_Zoom(g, 0, 240, 256, 20);
    TASK_Seq_Loop(g, 0, -1, 1);
  }
  HellCtrl.frame_counter = 0;
  P.transfer_done = 0;
  P.sub_state = HELL_PW_TRANSFER;
}

// With a gauge of 98 and 5 points, the first call gives 99 and 4 points and returns 0. The second
// fills the gauge, drops the 3 points left over and returns 1.
int32_t Hell_Pw_Point() {
  if (HellState.points == 0) return 1;
  --HellState.points;
  int8_t& gauge = ChosenGauge();
  gauge = static_cast<int8_t>(std::min(gauge + 1, 100));
  if (gauge >= 100) {
    // What the full gauge cannot take is lost.
    HellState.points = 0;
    gauge = 100;
    Sparkle(245, 140);
    SE_Play(12, 0);
  }
  DrawPoints();
  if (P.roulette >= 0 && P.roulette < HELL_PORTRAIT_COUNT) DrawGauge(P.roulette);
  SE_Play(10, 0);
  return HellState.points == 0 ? 1 : 0;
}

void Hell_Pw_Transfer() {
  if (HellCtrl.frame_counter < 15) return;
  if (!P.transfer_done) {
    if (HellCtrl.frame_counter % 80 == 0) Sparkle(245, 140);
    // One point a frame; a press is looked at from the frame after the last one.
    P.transfer_done = Hell_Pw_Point();
    return;
  }
  if (!DecideOrCancel()) return;
  // Asks the gauge, not the points, which are 0 in both cases.
  P.sub_state = ChosenGauge() >= 100 ? HELL_PW_REWARD : HELL_PW_CLOSE;
}

void Hell_Pw_Reward() {
  FadeOutBgm(1000);
  PortraitsLeave();
  FramesLeave();
  if (TaskRecord* t = T(HellStageSelect.background)) {
    TASK_Seq_Reset(t, 1);
    TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, 31, 62, 40);
    // Runs once the fade has reached 62, so the pictures change at its brightest point.
    TASK_Seq_Until(t, 1, DrawReward);
    TASK_Seq_Wait(t, 1, 15);
    TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, 62, 31, 100);
  }
  // Done here and not in DrawReward, so the flag does not depend on the picture loading.
  Hell_Pw_Mark_Reward(P.roulette);
  HellCtrl.frame_counter = 0;
  P.sub_state = HELL_PW_REWARD_WAIT;
}

void Hell_Pw_Unlock() {
  int32_t stages[HELL_STAGE_COUNT];
  const int32_t count = Hell_Unlocked(stages);
  // Stages beyond the number of tile slots are not listed.
  const int32_t rows = std::min(count, int32_t{HELL_SEL_TILES});
  for (int32_t n = 0; n < rows; ++n) {
    HellPart row = Hell_Stage_Row_Make(stages[n], false, 160, 200 + 48 * n, 10);
    if (SpriteInstance* sp = Hell_Part_Sprite(row)) sp->centring = 1;
    HellStageSelect.tiles[n] = row;
    SE_Play(15, 0);
    TaskRecord* t = T(row);
    if (!t) continue;
    TASK_Seq_Zoom(t, 0, 0, 0, 0);
    // Each row starts 2 frames after the one above: row 0 after 15, row 3 after 21.
    TASK_Seq_Wait(t, 0, 2 * n + 15);
    TASK_Seq_Zoom(t, 0, 0, 376, 10);
    TASK_Seq_Zoom(t, 0, 376, 320, 10);
    TASK_Seq_Zoom(t, 0, 320, 256, 5);
    TASK_Seq_Se(t, 0, 16, 0);
    TASK_Seq_Shake(t, 0, 1, 1024, -96, 6);
    TASK_Seq_Zoom(t, 0, 256, 276, 30);
    TASK_Seq_Wait(t, 0, 10);
    TASK_Seq_Zoom(t, 0, 276, 256, 30);
  }
  P.unlock_rows = rows;
  HellCtrl.frame_counter = 0;
  // Nothing to list: the screen ends before a label or stripes are made.
  if (rows == 0) {
    P.sub_state = HELL_PW_END;
    return;
  }
  Hell_Bg_Open();
  P.unlock_label = Spr(33, -320, 120, 10, false);
  if (TaskRecord* t = T(P.unlock_label)) {
    TASK_Seq_Move(t, 0, 32, 120, 15);
    TASK_Seq_Shake(t, 0, 0, 1024, -96, 6);
  }
  P.stripes[0] = Stripe(170);
  // Follows the list's length: with 3 rows the last stands at 296 and the stripe at 336.
  P.stripes[1] = Stripe(48 * rows + 192);
  P.sub_state = HELL_PW_UNLOCK_WAIT;
}

int32_t Hell_PowerUp_Step() {
  int32_t result = 0;
  // The limit keeps a run of states that return 1 from holding up the frame.
  for (int32_t i = 0; i < 20; ++i) {
    result = Handler();
    if (result != 1) break;
  }
  return result;
}
