/*
 * Runs the challenge mode's stage list, a window of nine rows with a scroll bar and the details of
 * the highlighted stage. Hell_Select_Step takes Handler through open, wait, input, wait and end.
 * Pad and mouse input lead to Hell_Sel_Scroll, which rebuilds the rows, or Hell_Sel_Highlight,
 * which rebuilds the details; choosing or leaving closes the elements and keeps the result in
 * HellCtrl.selected_stage. Elements are tasks that play queued steps, so the code replaces steps
 * and drops handles instead of moving things frame by frame. The menu loading, the background and
 * Hell_Stage_Row_Make also serve the power-up screen.
 */
#include "battle_modes/hell_select.h"

#include <algorithm>
#include <cstring>

#include "adventure/run/music.h"
#include "battle/battle_script.h"
#include "battle/hud.h"
#include "battle_modes/hell.h"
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

HellStageSelectRecord HellStageSelect = {};

namespace {

HellStageSelectRecord& S = HellStageSelect;

// Hell_Menu_Load and Hell_Menu_Release both go through this list, which keeps loads and releases
// paired.
constexpr int32_t kMenuSounds[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 135};
constexpr int32_t kTrackY = 0;
constexpr int32_t kUpArrowY = 0, kDownArrowY = 342;
constexpr int32_t kTileY[4] = {382, 400, 418, 436};

TaskRecord* T(const HellPart& p) {
  return Hell_Part_Task(p);
}

// A number outside the table counts as locked, so a selected_stage of -1 is refused without
// reading the status table.
bool Locked(int32_t stage) {
  return stage < 0 || stage >= HELL_STAGE_COUNT ||
         HellSave.stage_status[stage] == HELL_STAGE_LOCKED;
}

DisplaySurface* SurfaceOf(int32_t slot) {
  return slot >= 0 ? SPR_Surf_Get(slot) : nullptr;
}

int32_t RowY(int32_t row) {
  return 24 + 36 * row;
}

HellPart Spr(int32_t sequence, int32_t loop, int32_t x, int32_t y, int32_t priority, bool centred) {
  return Hell_Part_Adopt(HUD_Parts_Spr_Create(S.sprite_set, sequence, loop, x, y, priority),
                         centred);
}

// The row's or arrow's pulse of brightness, forever.
void Glow(const HellPart& p, int32_t from, int32_t high, int32_t low, int32_t frames) {
  TaskRecord* t = T(p);
  if (!t) return;
  TASK_Seq_Reset(t, 1);
  TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, from, high, 5);
  TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, high, low, frames);
  TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, low, high, frames);
  // Back to step 1, counted from 0: the first fade plays once and the two after it repeat.
  TASK_Seq_Loop(t, 1, -1, 1);
}

// Clearing the row alone would leave the sprite at whatever brightness the pulse had reached, so a
// step back to plain drawing follows.
void Plain(const HellPart& p) {
  TaskRecord* t = T(p);
  if (!t) return;
  TASK_Seq_Reset(t, 1);
  Hell_Part_Plain(p, 1);
}

bool ArrowAtEnd(bool up) {
  return up ? S.first_row <= 0 : S.first_row >= HELL_SEL_FIRST_MAX;
}

void ArrowDim(const HellPart& arrow, bool dim) {
  TaskRecord* t = T(arrow);
  if (!t) return;
  TASK_Seq_Reset(t, 1);
  if (dim) {
    TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, -999, 16, 5);
  } else {
    Hell_Part_Plain(arrow, 1);
  }
}

void ThumbFollow() {
  TaskRecord* t = T(S.thumb);
  if (!t) return;
  const int32_t h = S.row_height;
  // The last position leaves room for the thumb's own nine rows. With a row height of 7 and a
  // track of 200, first row 10 gives y = 70 and nothing goes past 200 - 63 = 137. A track length
  // of 0 makes this negative, which the max below turns into 0.
  const int32_t y = std::min(S.first_row * h, S.track_length - HELL_SEL_ROWS * h);
  TASK_Seq_Reset(t, 0);
  TASK_Seq_Move(t, 0, 5, std::max(y, 0), 0);
}

// The thumb: a bar of 9 row heights from the caps and middle piece of the
// menu sheet.
void ThumbCreate() {
  // At least 8 pixels, room for the two 4-pixel caps.
  const int32_t height = std::max(HELL_SEL_ROWS * S.row_height, 8);
  S.thumb = Hell_Part_Adopt(HUD_Parts_Surf_Create(32, height, 5, 0, 11));
  DisplaySurface* bar = SurfaceOf(Hell_Part_Surface(S.thumb));
  // Needed just for the copies below and released after them; the bar has its own surface.
  int32_t sheet = SPR_Surf_Load("Bmp\\Hell\\hell_Menu01.grp", 0);
  DisplaySurface* src = SurfaceOf(sheet);
  if (bar && src) {
    const Rect top{140, 352, 164, 356}, bottom{140, 372, 164, 376};
    BltClipped(bar, 0, 0, src, &top, 1);
    // Slices of 16 pixels, the last cut to fit. A height of 63 gives slices at 4, 20, 36 and 52,
    // the last 7 high, ending at 59 where the bottom cap begins.
    for (int32_t y = 4; y < height - 4; y += 16) {
      const int32_t h = std::min(16, height - 4 - y);
      const Rect mid{140, 356, 164, 356 + h};
      BltClipped(bar, 0, y, src, &mid, 1);
    }
    BltClipped(bar, 0, height - 4, src, &bottom, 1);
  }
  SPR_Surf_Release(&sheet);
  ThumbFollow();
}

// Three entrances: a stage just cleared gets a large stamp that shrinks onto the row, a row
// rebuilt by scrolling goes straight to the pulse, and a row of the opening list pops up first.
// The handle is stored before the null test, so a failed creation leaves no old mark in the slot.
void MarkClear(int32_t row, int32_t status, bool in_place) {
  HellPart mark = Spr(8, 1, 30, 12 + 36 * row, 9, true);
  TaskRecord* t = T(mark);
  S.clear_marks[row] = mark;
  if (!t) return;
  if (status == HELL_STAGE_JUST_CLEARED) {
    TASK_Seq_Wait(t, 0, 20);
    TASK_Seq_Zoom(t, 0, 640, 512, 30);
    TASK_Seq_Zoom(t, 0, -999, 256, 5);
    TASK_Seq_Shake(t, 0, 1, 1024, -64, 10);
    TASK_Seq_Zoom(t, 0, -999, 288, 20);
    TASK_Seq_Zoom(t, 0, -999, 256, 20);
    TASK_Seq_Loop(t, 0, -1, 4);
    TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 0, 0);
    TASK_Seq_Wait(t, 1, 20);
    TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 31, 10);
    return;
  }
  // A wait of 0 to 29 frames keeps the marks from pulsing in step.
  const int32_t r = GameRand() % 30;
  if (in_place) {
    TASK_Seq_Wait(t, 0, r);
    TASK_Seq_Zoom(t, 0, -999, 288, 20);
    TASK_Seq_Zoom(t, 0, -999, 256, 20);
    TASK_Seq_Loop(t, 0, -1, 1);
    return;
  }
  TASK_Seq_Zoom(t, 0, 0, 0, 0);
  TASK_Seq_Wait(t, 0, r);
  TASK_Seq_Zoom(t, 0, 0, 384, 5);
  TASK_Seq_Zoom(t, 0, -999, 256, 5);
  TASK_Seq_Zoom(t, 0, -999, 256, 5);
  TASK_Seq_Zoom(t, 0, -999, 288, 20);
  TASK_Seq_Zoom(t, 0, -999, 256, 20);
  TASK_Seq_Loop(t, 0, -1, 4);
  TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 0, 0);
  TASK_Seq_Wait(t, 1, r);
  TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 31, 7);
}

void MarkNew(int32_t row, bool in_place) {
  HellPart mark = Spr(9, 1, 36, 20 + 36 * row, 9, true);
  TaskRecord* t = T(mark);
  S.new_marks[row] = mark;
  if (!t) return;
  const int32_t r = GameRand() % 30;
  // A row rebuilt by scrolling skips the pop-up and starts with the sideways sway between x = 36
  // and 46.
  if (in_place) {
    TASK_Seq_Wait(t, 0, r);
    TASK_Seq_Move(t, 0, 46, 20 + 36 * row, 5);
    TASK_Seq_Move(t, 0, 36, 20 + 36 * row, 30);
    TASK_Seq_Loop(t, 0, -1, 1);
    return;
  }
  TASK_Seq_Zoom(t, 0, 0, 0, 0);
  TASK_Seq_Wait(t, 0, r);
  TASK_Seq_Zoom(t, 0, 512, 256, 10);
  TASK_Seq_Zoom(t, 0, -999, 384, 10);
  TASK_Seq_Zoom(t, 0, -999, 256, 10);
  TASK_Seq_Zoom(t, 0, -999, 256, 10);
  TASK_Seq_Move(t, 0, 46, 20 + 36 * row, 5);
  TASK_Seq_Move(t, 0, 36, 20 + 36 * row, 30);
  TASK_Seq_Loop(t, 0, -1, 5);
  TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 0, 0);
  TASK_Seq_Wait(t, 1, r);
  TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 31, 10);
}

// Zoom and fade both take 10 frames, and the end step follows the zoom on the same row. A handle
// whose task is gone can stay as it is, since T gives null for it.
void MarkLeave(HellPart* mark) {
  TaskRecord* t = T(*mark);
  if (!t) return;
  TASK_Seq_Reset(t, 0);
  TASK_Seq_Reset(t, 1);
  TASK_Seq_Zoom(t, 0, -999, 0, 10);
  TASK_Seq_End(t, 0);
  TASK_Seq_Fade(t, 1, DM_ALPHA, 31, 0, 10);
  *mark = HellPart{};
}

void RowLeave(int32_t row) {
  TaskRecord* t = T(S.rows[row]);
  if (t) {
    const SpriteInstance* sp = Hell_Part_Sprite(S.rows[row]);
    TASK_Seq_Reset(t, 0);
    TASK_Seq_Reset(t, 1);
    // Starts from the sprite's present place, so a row still sliding in falls from where it is;
    // the constants serve only if there is no sprite.
    TASK_Seq_Move(t, 0, sp ? sp->x : 76, (sp ? sp->y : RowY(row)) + 64, 8);
    TASK_Seq_End(t, 0);
    TASK_Seq_Fade(t, 1, DM_ALPHA, 32, 0, 8);
  }
  S.rows[row] = HellPart{};
  MarkLeave(&S.clear_marks[row]);
  MarkLeave(&S.new_marks[row]);
}

void RowsRemove() {
  for (int32_t row = 0; row < HELL_SEL_ROWS; ++row) {
    Hell_Part_Remove(&S.rows[row]);
    Hell_Part_Remove(&S.clear_marks[row]);
    Hell_Part_Remove(&S.new_marks[row]);
  }
  // Has to be cleared with the rows: otherwise Hell_Sel_Highlight would take the new row in that
  // slot for one already pulsing and not start it.
  S.pulsing_row = -1;
}

void PanelLeave() {
  Hell_Part_Leave(&S.panel, 0, 8);
}

void TilesRemove() {
  for (HellPart& tile : S.tiles) Hell_Part_Remove(&tile);
}

void EnemiesRemove() {
  for (HellPart& panel : S.enemies) Hell_Part_Remove(&panel);
}

void RankLeave() {
  Hell_Part_Leave(&S.rank_sign, 512, 5);
}

void PortraitLeave() {
  TaskRecord* t = T(S.portrait);
  if (t) {
    if (SpriteInstance* sp = Hell_Part_Sprite(S.portrait)) sp->centring = 0;
    TASK_Seq_Reset(t, 0);
    TASK_Seq_Reset(t, 1);
    TASK_Seq_Move(t, 0, 560, 450, 3);
    TASK_Seq_Move(t, 0, 560, 480, 5);
    TASK_Seq_Move(t, 0, 560, 640, 5);
    TASK_Seq_End(t, 0);
    // Matches the 3 + 5 + 5 frames of the move, as row 0 ends the task.
    TASK_Seq_Zoom(t, 1, -999, 0, 13);
  }
  S.portrait = HellPart{};
  // Forgotten along with the handle, so that the same portrait is built anew next time.
  S.portrait_sequence = -1;
}

void PanelBuild();

// The portrait's until-step: builds the description panel once.
int32_t PortraitBuildsPanel(TaskRecord*) {
  PanelBuild();
  return 1;
}

// The panel's until-step: writes the description's tiles once.
int32_t PanelWritesTiles(TaskRecord*) {
  Hell_Text_Tiles();
  return 1;
}

// Called straight from Hell_Sel_Highlight when the portrait stays, or by a step of a new portrait.
// The text is written by a step of the panel itself, once it has grown to 288, so the tiles do not
// appear before there is a panel under them.
void PanelBuild() {
  PanelLeave();
  TilesRemove();
  S.panel = Spr(6, 1, 60, 350, 8, true);
  TaskRecord* t = T(S.panel);
  if (!t) return;
  TASK_Seq_Zoom(t, 0, 0, 288, 5);
  TASK_Seq_Until(t, 0, PanelWritesTiles);
  TASK_Seq_Zoom(t, 0, 288, 256, 3);
  TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 31, 5);
  Hell_Part_Plain(S.panel, 1);
}

// Starts a chain: after 10 frames of rising, the portrait's step builds the panel, whose own step
// writes the text. Removing the portrait or resetting its row 0 before then drops the rest, so a
// stage passed quickly does not bring up its panel.
void PortraitBuild(int32_t sequence) {
  S.portrait = Spr(sequence, 1, 560, 800, 7, true);
  S.portrait_sequence = sequence;
  TaskRecord* t = T(S.portrait);
  if (!t) return;
  TASK_Seq_Move(t, 0, 560, 480, 5);
  TASK_Seq_Move(t, 0, 560, 450, 5);
  TASK_Seq_Until(t, 0, PortraitBuildsPanel);
  TASK_Seq_Move(t, 0, 560, 480, 3);
  TASK_Seq_Shake(t, 0, 1, 1024, -96, 6);
  TASK_Seq_Zoom(t, 1, 512, 256, 13);
}

// Higher ranks get larger signs: rank 0 pulses between 160 and 224, rank 5 between 312 and 376.
// The clamp protects the table and keeps the sequence within 11 to 16.
void RankBuild(int32_t rank) {
  constexpr int32_t kBase[6] = {160, 192, 228, 256, 288, 312};
  rank = std::clamp(rank, 0, 5);
  const int32_t v = kBase[rank];
  S.rank_sign = Spr(11 + rank, 1, 560, 20 - rank, 8, true);
  TaskRecord* t = T(S.rank_sign);
  if (!t) return;
  TASK_Seq_Zoom(t, 0, v + 256, v + 256, 0);
  TASK_Seq_Wait(t, 0, 10);
  TASK_Seq_Zoom(t, 0, v + 256, v, 5);
  TASK_Seq_Zoom(t, 0, v, v + 64, 3);
  TASK_Seq_Zoom(t, 0, v + 64, v, 35);
  TASK_Seq_Zoom(t, 0, v, v + 64, 30);
  TASK_Seq_Wait(t, 0, 5);
  TASK_Seq_Zoom(t, 0, v + 64, v, 30);
  TASK_Seq_Wait(t, 0, 5);
  TASK_Seq_Loop(t, 0, -1, 5);
  TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 0, 0);
  TASK_Seq_Wait(t, 1, 10);
  TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 31, 5);
}

// Which element the mouse is over, in the order of the record's slots.
enum HitWhat { HIT_NONE, HIT_UP, HIT_DOWN, HIT_TRACK, HIT_BACK, HIT_ROW };

// A missing task, a missing hit area and a disabled one all read as HOVER_NONE, so callers need no
// tests of their own.
uint8_t AreaState(const HellPart& p) {
  TaskRecord* t = T(p);
  return t && t->hit && t->hit->enabled ? t->hit->area_state : uint8_t{HOVER_NONE};
}

void SetHit(const HellPart& p) {
  if (TaskRecord* t = T(p)) TASK_Hit_Set(t, TASK_HIT_SPRITE, 4, nullptr);
}

void ArrowBounce(const HellPart& arrow, bool up) {
  TaskRecord* t = T(arrow);
  if (!t) return;
  const int32_t home = up ? kUpArrowY : kDownArrowY;
  const int32_t toward = up ? home + 8 : home - 8;
  TASK_Seq_Reset(t, 0);
  TASK_Seq_Move(t, 0, 250, toward, 5);
  TASK_Seq_Move(t, 0, 250, home, 5);
  TASK_Seq_Loop(t, 0, -1, 0);
  Glow(arrow, 40, 56, 48, 10);
}

void ArrowHome(const HellPart& arrow, bool up) {
  TaskRecord* t = T(arrow);
  if (!t) return;
  TASK_Seq_Reset(t, 0);
  TASK_Seq_Move(t, 0, 250, up ? kUpArrowY : kDownArrowY, 10);
  // Replaces the glow, and dims the arrow if the list reached its end while the pointer was on it.
  ArrowDim(arrow, ArrowAtEnd(up));
}

void Leave() {
  // -1 records that no stage was chosen; Hell_Sel_Choose leaves the number in place.
  HellCtrl.selected_stage = -1;
  Hell_Sel_Close();
  HellCtrl.frame_counter = 0;
  S.sub_state = HELL_SEL_WAIT_OUT;
}

void TrackDrag() {
  const int32_t h = S.row_height;
  if (h < 1) return;
  // The pointer holds the thumb by its middle, so half its height is taken off first. With h = 7
  // and MouseY = 150 this is (150 - 31) / 7 = 17. Hell_Sel_Scroll limits the upper end.
  int32_t first = (MouseY - kTrackY - HELL_SEL_ROWS * h / 2) / h;
  Hell_Sel_Scroll(std::max(first, 0), false);
}

void ListStep(int32_t delta) {
  Hell_Sel_Scroll(S.first_row + delta, false);
}

// The mouse over the elements, in the order of the record's slots: the
// first one entered or stayed in takes the button.
void MouseButtonsInput() {
  const uint32_t b = MouseButtonState;
  if (!(b & (MOUSE_LEFT | MOUSE_LEFT_PRESSED | MOUSE_MIDDLE | MOUSE_RIGHT | MOUSE_RIGHT_PRESSED))) {
    return;
  }
  auto over = [](const HellPart& p) { return AreaState(p) >= HOVER_ENTERED; };
  const bool left_pressed = b & MOUSE_LEFT_PRESSED;
  // Excludes the frame of the press itself: arrows and track act on the frames after it for as
  // long as the button is down, while the back button and the rows act once per press.
  const bool left_held = !left_pressed && (b & MOUSE_LEFT);
  // Only the left button has a use here; the other bits still take their
  // turn, so a left button under a pressed right one does nothing.
  if (over(S.up_arrow)) {
    if (left_held) ListStep(-1);
    return;
  }
  if (over(S.down_arrow)) {
    if (left_held) ListStep(1);
    return;
  }
  if (over(S.track)) {
    if (left_held) TrackDrag();
    return;
  }
  if (over(S.back_button)) {
    if (left_pressed) Leave();
    return;
  }
  for (int32_t row = 0; row < HELL_SEL_ROWS; ++row) {
    if (!over(S.rows[row])) continue;
    if (left_pressed) {
      // A click on a row the pointer did not move onto chooses that row.
      if (S.row_stage[row] != HellCtrl.selected_stage) Hell_Sel_Highlight(row);
      Hell_Sel_Choose();
    }
    return;
  }
}

void HoverInput() {
  // A pointer at rest does nothing here, so it cannot pull the highlight back to its row while the
  // pad moves the list.
  if (!MouseMoved) return;
  for (int32_t row = 0; row < HELL_SEL_ROWS; ++row) {
    if (AreaState(S.rows[row]) == HOVER_ENTERED) Hell_Sel_Highlight(row);
  }
  const uint8_t back = AreaState(S.back_button);
  if (back == HOVER_ENTERED) {
    TaskRecord* t = T(S.back_button);
    if (t) {
      TASK_Seq_Reset(t, 1);
      TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, 40, 56, 5);
      TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, 48, 32, 15);
      TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, 32, 48, 15);
      TASK_Seq_Loop(t, 1, -1, 1);
    }
  } else if (back == HOVER_LEFT) {
    Plain(S.back_button);
  }
  const HellPart* arrows[2] = {&S.up_arrow, &S.down_arrow};
  for (int32_t i = 0; i < 2; ++i) {
    const bool up = i == 0;
    const uint8_t state = AreaState(*arrows[i]);
    // An arrow with nowhere to scroll does not bounce, but leaving it still sends it home, since
    // it may have begun to bounce before the list reached its end.
    if (state == HOVER_ENTERED && !ArrowAtEnd(up)) {
      ArrowBounce(*arrows[i], up);
    } else if (state == HOVER_LEFT) {
      ArrowHome(*arrows[i], up);
    }
  }
}

// Returns 1 when the next state should run at once, 0 to wait for a later call and 2 when the
// screen is over.
int32_t Handler() {
  switch (S.sub_state) {
    case HELL_SEL_OPEN:
      Hell_Sel_Open();
      return 1;
    case HELL_SEL_WAIT_IN:
      if (!Hell_Waited(15)) return 0;
      S.sub_state = HELL_SEL_INPUT;
      return 1;
    case HELL_SEL_INPUT:
      Hell_Sel_Input();
      return 0;
    case HELL_SEL_WAIT_OUT:
      // As long as the longest exit, the background's 15 frames: the next state frees the sprite
      // set and sheets the leaving elements were made from.
      if (!Hell_Waited(15)) return 0;
      S.sub_state = HELL_SEL_END;
      return 1;
    case HELL_SEL_END:
      Hell_Menu_Release();
      StopBgm();
      S.sub_state = HELL_SEL_OPEN;
      return 2;
    default:
      S.sub_state = HELL_SEL_OPEN;
      return 0;
  }
}

}  // namespace

void Hell_Select_Reset() {
  // Empties the handles without ending tasks that still run. Zero is a real row, stage, portrait
  // and surface slot, so the fields below need -1 to mean none.
  S = HellStageSelectRecord{};
  S.sprite_set = S.icon_sheet = S.message_sheet = S.number_sheet = -1;
  S.pulsing_row = -1;
  S.portrait_sequence = -1;
  for (int32_t& stage : S.row_stage) stage = -1;
}

bool Hell_Waited(int32_t frames) {
  return HellCtrl.frame_counter >= frames;
}

// Works on a copy and changes nothing on screen. Up and down move the cursor inside the window and
// scroll at its edge; left and right turn nine rows and keep the cursor, unless the list is
// already at that end. From first 5 and cursor 3, left gives first 0 and cursor 3, and left again
// gives cursor 0. If several directions are held, the first one tested wins.
HellListPos Hell_Sel_Move(HellListPos pos, uint32_t repeat) {
  if (repeat & PAD_UP) {
    if (pos.cursor > 0) {
      --pos.cursor;
    } else if (pos.first > 0) {
      --pos.first;
    }
  } else if (repeat & PAD_DOWN) {
    if (pos.cursor < HELL_SEL_ROWS - 1) {
      ++pos.cursor;
    } else if (pos.first < HELL_SEL_FIRST_MAX) {
      ++pos.first;
    }
  } else if (repeat & PAD_LEFT) {
    if (pos.first == 0) {
      pos.cursor = 0;
    } else {
      pos.first = std::max(pos.first - HELL_SEL_ROWS, 0);
    }
  } else if (repeat & PAD_RIGHT) {
    if (pos.first == HELL_SEL_FIRST_MAX) {
      pos.cursor = HELL_SEL_ROWS - 1;
    } else {
      pos.first = std::min(pos.first + HELL_SEL_ROWS, int32_t{HELL_SEL_FIRST_MAX});
    }
  }
  return pos;
}

// The class, 0 to 6, selects the panel's sequence in Hell_Sel_Enemy_Panel: type 71 is class 3 and
// uses sequence 22 + 3 = 25. Types below 0 or above 79 fall through to class 0.
int32_t Hell_Enemy_Class(int32_t type) {
  if (type == 0 || type == 2) return 0;
  if (type == 1) return 1;
  if (type == 3) return 4;
  if (type >= 4 && type <= 9) return 3;
  if (type >= 10 && type <= 37) return 1;
  if (type >= 38 && type <= 48) return 2;
  if (type >= 49 && type <= 67) return 4;
  if (type == 68) return 1;
  if (type == 69) return 3;
  if (type == 70) return 2;
  if (type == 71) return 3;
  if (type == 72) return 4;
  if (type == 73 || type == 74) return 5;
  if (type >= 75 && type <= 79) return 6;
  return 0;
}

int32_t Hell_Text_Cut(const char* line, size_t size, HellTextChar* out, int32_t max) {
  // Cut by lead bytes, so that a single-byte character does not shift every
  // character after it onto the wrong byte pair.
  int32_t n = 0;
  size_t i = 0;
  while (i < size && line[i] != '\0' && n < max) {
    const uint8_t c = static_cast<uint8_t>(line[i]);
    // The lead-byte ranges of Shift-JIS. The bytes 41 82 A0 42 are cut into offset 0 length 1,
    // offset 1 length 2 and offset 3 length 1.
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead) {
      if (i + 1 >= size || line[i + 1] == '\0') break;  // a lead byte without its trail
      out[n++] = HellTextChar{static_cast<int32_t>(i), 2};
      i += 2;
    } else {
      out[n++] = HellTextChar{static_cast<int32_t>(i), 1};
      i += 1;
    }
  }
  return n;
}

// Fills left, top, right and bottom of a name on the message sheet. Locked stages share the strip
// at 24; open ones start at 48, so stage 2 is at 96 to 120.
void Hell_Name_Strip(int32_t stage, bool locked, int32_t out[4]) {
  if (locked) {
    out[0] = 0, out[1] = 24, out[2] = 276, out[3] = 48;
  } else {
    out[0] = 0, out[1] = 48 + 24 * stage, out[2] = 276, out[3] = 72 + 24 * stage;
  }
}

// Makes the picture alone: hit area, steps and centring are left to the caller. Where a sheet is
// missing its piece is left out and the row is still returned. Stages count from 0, so the number
// drawn is one higher.
HellPart Hell_Stage_Row_Make(int32_t stage, bool locked, int32_t x, int32_t y, int32_t priority) {
  HellPart row = Hell_Part_Adopt(HUD_Parts_Surf_Create(400, 24, x, y, priority));
  DisplaySurface* pic = SurfaceOf(Hell_Part_Surface(row));
  if (!pic) return row;
  const Rect plate{0, 56, 36, 76};
  if (DisplaySurface* numbers = SurfaceOf(S.number_sheet)) {
    BltClipped(pic, 0, 4, numbers, &plate, 1);
  }
  FONT_Digit_Draw(pic, 40, 4, 5, stage + 1, 2, 0, -1, 0, 1);
  int32_t strip[4];
  Hell_Name_Strip(stage, locked, strip);
  const Rect name{strip[0], strip[1], strip[2], strip[3]};
  if (DisplaySurface* messages = SurfaceOf(S.message_sheet)) {
    BltClipped(pic, 76, 0, messages, &name, 1);
  }
  return row;
}

void Hell_Menu_Load() {
  S.sprite_set = SPR_Set_Find_Free();
  if (S.sprite_set >= 0 && !SPR_Set_Load(S.sprite_set, "Bmp\\Hell\\Menu.spr", 0)) {
    // Gives up a set that did not load, so that Hell_Menu_Release does not free it.
    S.sprite_set = -1;
  }
  S.icon_sheet = SPR_Surf_Load("Bmp\\BatParts\\MekaPnl.grp", 0);
  S.message_sheet = SPR_Surf_Load("Bmp\\Hell\\MenuMsg.grp", 0);
  S.number_sheet = SPR_Surf_Load("Bmp\\Hell\\Num.grp", 0);
  FONT_Load(3, "Dat\\Fnt16x16.fnt");
  // The three digit fonts are cut from the number sheet, so they are set after it has loaded: 3
  // for enemy counts, 4 for the power-up screen, 5 for the stage rows.
  if (S.number_sheet >= 0) {
    DisplaySurface** strip = &SurfaceTable[S.number_sheet].surface;
    FONT_Digit_Set(3, strip, 0, 0, 0, 12, 17, 10);
    FONT_Digit_Set(4, strip, 0, 0, 20, 20, 36, 20);
    FONT_Digit_Set(5, strip, 0, 36, 56, 12, 20, 12);
  }
  for (int32_t n : kMenuSounds) SE_Load(n);
}

void Hell_Menu_Release() {
  if (S.sprite_set >= 0) SPR_Set_Free(S.sprite_set);
  S.sprite_set = -1;
  SPR_Surf_Release(&S.icon_sheet);
  SPR_Surf_Release(&S.message_sheet);
  SPR_Surf_Release(&S.number_sheet);
  // With the slots at -1, SurfaceOf gives null and later drawing is skipped.
  S.icon_sheet = S.message_sheet = S.number_sheet = -1;
  FONT_Free(3);
  for (int32_t n : kMenuSounds) SE_Release(n);
}

void Hell_Bg_Open() {
  // A background already up is kept, so callers need not know whether there is one.
  if (T(S.background)) return;
  S.background = Hell_Part_Adopt(HUD_Parts_Load("Bmp\\Hell\\hell_Bg.grp", nullptr, 0, 0, 126));
  if (TaskRecord* t = T(S.background)) TASK_Seq_Fade(t, 1, DM_DARKEN, 0, 31, 15);
}

void Hell_Bg_Close() {
  TaskRecord* t = T(S.background);
  if (t) {
    TASK_Seq_Reset(t, 0);
    TASK_Seq_Reset(t, 1);
    TASK_Seq_Fade(t, 1, DM_DARKEN, -999, 0, 15);
    Hell_Part_End_After(S.background, 15);
  }
  S.background = HellPart{};
}

// The order matters: the menu load supplies the sprite set for Spr, the track's height gives the
// row height the thumb is built with, and the first scroll needs arrows and thumb in place.
void Hell_Sel_Open() {
  ShowMouseCursor(1);
  PlayBgm(10, 0);
  Hell_Menu_Load();
  Hell_Bg_Open();
  S.picture_a = Spr(20, 1, 480, 80, 10, false);
  S.picture_b = Spr(21, 1, 560, 470, 10, false);
  S.header = Spr(10, 1, 640, 4, 9, true);
  if (TaskRecord* t = T(S.header)) {
    TASK_Seq_Move(t, 0, 460, 4, 10);
    TASK_Seq_Shake(t, 0, 0, 1024, -96, 6);
  }
  S.track = Spr(7, 0, 0, kTrackY, 12, false);
  Rect bounds{};
  const SpriteInstance* track = Hell_Part_Sprite(S.track);
  TaskRecord* track_task = T(S.track);
  if (track && track_task && SPR_Get_Bounds(track_task->sprite->instance, &bounds)) {
    S.track_length = bounds.bottom - bounds.top;
  } else {
    S.track_length = 0;
  }
  // Without the track picture the length is 0; a row height of at least
  // one pixel keeps the drag and the thumb arithmetic defined.
  S.row_height = std::max(S.track_length / HELL_STAGE_COUNT, 1);
  SetHit(S.track);
  ThumbCreate();
  S.up_arrow = Spr(18, 1, 250, kUpArrowY, 8, false);
  S.down_arrow = Spr(19, 1, 250, kDownArrowY, 8, false);
  for (const HellPart* arrow : {&S.up_arrow, &S.down_arrow}) {
    if (TaskRecord* t = T(*arrow)) TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 31, 10);
    SetHit(*arrow);
  }
  S.back_button = Spr(17, 1, -40, 386, 9, false);
  if (TaskRecord* t = T(S.back_button)) TASK_Seq_Move(t, 0, 8, 386, 10);
  SetHit(S.back_button);
  // Both are kept from the last visit, so the list reopens where it was left.
  S.first_row = std::clamp(S.first_row, 0, int32_t{HELL_SEL_FIRST_MAX});
  S.cursor_row = std::clamp(S.cursor_row, 0, HELL_SEL_ROWS - 1);
  // `initial` forces the rows to be built although first_row does not change.
  Hell_Sel_Scroll(S.first_row, true);
  Battle_Kind_Set(BKIND_HELL);
  HellCtrl.frame_counter = 0;
  S.sub_state = HELL_SEL_WAIT_IN;
}

void Hell_Sel_Scroll(int32_t first, bool initial) {
  first = std::clamp(first, 0, int32_t{HELL_SEL_FIRST_MAX});
  ArrowDim(S.up_arrow, first == 0);
  ArrowDim(S.down_arrow, first == HELL_SEL_FIRST_MAX);
  // An unchanged position keeps its rows, so holding an arrow or dragging within one row does not
  // rebuild them every frame.
  if (!initial && first == S.first_row) return;
  S.first_row = first;
  ThumbFollow();
  RowsRemove();
  for (int32_t row = 0; row < HELL_SEL_ROWS; ++row) {
    Hell_Sel_Row_Create(row, first + row, !initial);
  }
  // Last, because it needs the new rows and restarts the pulse that RowsRemove ended.
  Hell_Sel_Highlight(S.cursor_row);
}

void Hell_Sel_Row_Create(int32_t row, int32_t stage, bool in_place) {
  if (row < 0 || row >= HELL_SEL_ROWS || stage < 0 || stage >= HELL_STAGE_COUNT) return;
  HellPart part = Hell_Stage_Row_Make(stage, Locked(stage), in_place ? 76 : -400, RowY(row), 10);
  S.rows[row] = part;
  S.row_stage[row] = stage;
  if (TaskRecord* t = T(part)) {
    TASK_Hit_Set(t, TASK_HIT_SPRITE, 4, nullptr);
    if (t->hit) t->hit->user = stage;
    if (!in_place) {
      TASK_Seq_Move(t, 0, 76, RowY(row), 10);
      TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 31, 10);
    }
  }
  // A reference into the save: a stage just cleared shows its stamp once and then counts as
  // cleared, so scrolling back to it brings the ordinary mark.
  uint8_t& status = HellSave.stage_status[stage];
  if (status == HELL_STAGE_CLEARED) {
    MarkClear(row, status, in_place);
  } else if (status == HELL_STAGE_NEW) {
    MarkNew(row, in_place);
  } else if (status == HELL_STAGE_JUST_CLEARED) {
    MarkClear(row, status, in_place);
    status = HELL_STAGE_CLEARED;
  }
}

void Hell_Sel_Highlight(int32_t row) {
  // A row without a task is refused, which leaves the selection where it was.
  if (row < 0 || row >= HELL_SEL_ROWS || !T(S.rows[row])) return;
  const int32_t stage = S.row_stage[row];
  HellCtrl.selected_stage = stage;
  // The pulse is left running if the same row is highlighted again.
  if (S.pulsing_row != row) {
    if (S.pulsing_row >= 0) Plain(S.rows[S.pulsing_row]);
    if (TaskRecord* t = T(S.rows[row])) {
      TASK_Seq_Reset(t, 1);
      TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, 48, 32, 5);
      TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, 32, 40, 10);
      TASK_Seq_Fade(t, 1, DM_BRIGHTNESS, 40, 32, 10);
      TASK_Seq_Loop(t, 1, -1, 1);
    }
    S.pulsing_row = row;
  }
  S.cursor_row = stage - S.first_row;
  // The old stage's details go before the lock is tested, so a locked stage shows none of them.
  PanelLeave();
  TilesRemove();
  EnemiesRemove();
  RankLeave();
  const HellStage* st = Hell_Stage(stage);
  if (!st || Locked(stage)) {
    PortraitLeave();
  } else {
    // A negative portrait stands for a random one of the first six.
    const int32_t p = st->portrait < 0 ? GameRand() % 6 : st->portrait;
    // The same portrait stays up and only its panel is rebuilt; another one replaces it and builds
    // the panel when it has risen.
    if (T(S.portrait) && S.portrait_sequence == p) {
      PanelBuild();
    } else {
      Hell_Part_Remove(&S.portrait);
      PortraitBuild(p);
    }
    // Hell_Text_Tiles reads this copy some frames later, from the panel's step, by which time the
    // stage pointer is gone.
    for (int32_t line = 0; line < HELL_DESCRIPTION_LINES; ++line) {
      std::memcpy(S.description + line * HELL_DESCRIPTION_LINE, st->description[line],
                  HELL_DESCRIPTION_LINE);
    }
    RankBuild(st->rank);
    for (int32_t i = 0; i < HELL_STAGE_TYPES; ++i) {
      // The first negative type or empty count ends the list.
      if (st->types[i] < 0 || st->counts[i] <= 0) break;
      Hell_Sel_Enemy_Panel(stage, i, 640, 72 + 40 * i, 460, 72 + 40 * i, 6);
    }
  }
  ThumbFollow();
  SE_Play(10, 0);
}

void Hell_Sel_Enemy_Panel(int32_t stage, int32_t i, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          int32_t frames) {
  const HellStage* st = Hell_Stage(stage);
  if (!st || i < 0 || i >= HELL_SEL_ENEMIES) return;
  const int32_t type = st->types[i];
  HellPart panel = Spr(22 + Hell_Enemy_Class(type), 0, x0, y0, 10, false);
  TaskRecord* t = T(panel);
  S.enemies[i] = panel;
  if (!t) return;
  // Gives the panel a surface to draw the icon and the count on, so it has to precede
  // Hell_Part_Surface.
  SPR_Bake(t->tNo);
  if (DisplaySurface* pic = SurfaceOf(Hell_Part_Surface(panel))) {
    // The sheet holds ten 48-pixel icons to a row: type 37 is at x = 336, y = 144.
    const Rect icon{(type % 10) * 48, (type / 10) * 48, (type % 10) * 48 + 48,
                    (type / 10) * 48 + 48};
    if (DisplaySurface* icons = SurfaceOf(S.icon_sheet)) BltClipped(pic, 34, 8, icons, &icon, 1);
    FONT_Digit_Draw(pic, 110, 23, 3, st->counts[i], 2, 0, -1, 0, 1);
  }
  // Each panel starts 3 frames after the one above it.
  TASK_Seq_Wait(t, 0, 3 * i);
  TASK_Seq_Move(t, 0, x1, y1, frames);
  TASK_Seq_Se(t, 0, 135, 0);
  TASK_Seq_Shake(t, 0, 0, 1024, -96, 6);
}

void Hell_Text_Tiles() {
  TilesRemove();
  FONT_Set(3, 4, 0);
  const uint16_t white = PackScreenColor(255, 255, 255);
  FONT_Set_Color(white, white, PackScreenColor(64, 64, 64));
  int32_t n = 0;
  for (int32_t line = 0; line < HELL_DESCRIPTION_LINES; ++line) {
    const char* text = S.description + line * HELL_DESCRIPTION_LINE;
    const size_t size = strnlen(text, HELL_DESCRIPTION_LINE);
    if (size < 2) continue;
    HellTextChar chars[HELL_DESCRIPTION_LINE];
    const int32_t count = Hell_Text_Cut(text, size, chars, HELL_DESCRIPTION_LINE);
    const int32_t y0 = kTileY[line];
    // k restarts with each line and gives the column; n runs on through all lines, picks the slot
    // and stops the text when the slots are used up.
    for (int32_t k = 0; k < count && n < HELL_SEL_TILES; ++k, ++n) {
      HellPart tile = Hell_Part_Adopt(HUD_Parts_Surf_Create(17, 17, 84 + 16 * k, y0 + 32, 7), true);
      S.tiles[n] = tile;
      TaskRecord* t = T(tile);
      if (!t) continue;
      if (DisplaySurface* pic = SurfaceOf(Hell_Part_Surface(tile))) {
        // Zero-filled, so a character of one or two bytes is always a finished string.
        char one[3] = {};
        std::memcpy(one, text + chars[k].offset, static_cast<size_t>(chars[k].length));
        FONT_Printf(pic, 1, 1, "%s", one);
      }
      TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 0, 0);
      // The same wait is used on both rows. Eight tiles share a start, then the next eight follow
      // a frame later: tile 20 waits 2 frames.
      TASK_Seq_Wait(t, 0, n / 8);
      TASK_Seq_Move(t, 0, 84 + 16 * k, y0 + 16, 3);
      TASK_Seq_Move(t, 0, 84 + 16 * k, y0, 6);
      TASK_Seq_Wait(t, 1, n / 8);
      TASK_Seq_Fade(t, 1, DM_ALPHA, 0, 31, 6);
      Hell_Part_Plain(tile, 1);
    }
  }
}

// Takes one kind of input a call, in the order direction, cancel, choose, mouse; hovering is
// handled before them.
void Hell_Sel_Input() {
  HoverInput();
  const uint16_t repeat = GamePad.repeat;
  if (repeat & (PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT)) {
    const HellListPos next = Hell_Sel_Move({S.first_row, S.cursor_row}, repeat);
    if (next.first != S.first_row) {
      // Set before the scroll, which highlights S.cursor_row once the rows are rebuilt.
      S.cursor_row = next.cursor;
      Hell_Sel_Scroll(next.first, false);
    } else if (next.cursor != S.cursor_row) {
      Hell_Sel_Highlight(next.cursor);
    }
    return;
  }
  if (TestPadButton(GamePad, MouseButtonState, 1, PAD_PRESSED)) {
    Leave();
    return;
  }
  if (GamePad.pressed & PAD_BUTTON1) {
    Hell_Sel_Choose();
    return;
  }
  MouseButtonsInput();
}

void Hell_Sel_Choose() {
  const int32_t stage = HellCtrl.selected_stage;
  if (Locked(stage)) {
    SE_Play(14, 0);
    return;
  }
  Hell_Sel_Close();
  // The lock test above has shown that the number is in range. A new stage loses its mark on being
  // entered; other states stay.
  if (HellSave.stage_status[stage] == HELL_STAGE_NEW)
    HellSave.stage_status[stage] = HELL_STAGE_OPEN;
  SE_Play(12, 0);
  HellCtrl.frame_counter = 0;
  S.sub_state = HELL_SEL_WAIT_OUT;
}

// Used both for leaving and for choosing. Arrows, track, thumb, enemies and tiles vanish at once,
// while the rest play an exit and end their own tasks, so the caller must wait before freeing the
// menu's sheets.
void Hell_Sel_Close() {
  PortraitLeave();
  EnemiesRemove();
  PanelLeave();
  TilesRemove();
  if (TaskRecord* t = T(S.header)) {
    TASK_Seq_Reset(t, 0);
    TASK_Seq_Move(t, 0, 640, 4, 5);
    TASK_Seq_End(t, 0);
  }
  S.header = HellPart{};
  RankLeave();
  for (int32_t row = 0; row < HELL_SEL_ROWS; ++row) RowLeave(row);
  S.pulsing_row = -1;
  Hell_Part_Remove(&S.up_arrow);
  Hell_Part_Remove(&S.down_arrow);
  if (TaskRecord* t = T(S.back_button)) {
    TASK_Seq_Reset(t, 0);
    TASK_Seq_Move(t, 0, -40, 386, 10);
    TASK_Seq_End(t, 0);
  }
  S.back_button = HellPart{};
  Hell_Part_Remove(&S.track);
  Hell_Part_Remove(&S.thumb);
  for (HellPart* picture : {&S.picture_a, &S.picture_b}) {
    if (TaskRecord* t = T(*picture)) {
      TASK_Seq_Reset(t, 0);
      // On row 0, not on the usual fade row, so that the end step after it waits for the fade.
      TASK_Seq_Fade(t, 0, DM_ALPHA, -999, 0, 8);
      TASK_Seq_End(t, 0);
    }
    *picture = HellPart{};
  }
  Hell_Bg_Close();
}

int32_t Hell_Select_Step() {
  int32_t result = 0;
  // At most 8 states a call; a wait or the end stops the run sooner.
  for (int32_t i = 0; i < 8; ++i) {
    result = Handler();
    if (result != 1) break;
  }
  return result;
}
