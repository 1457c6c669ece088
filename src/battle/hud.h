// The battle HUD: the mecha panels, the gauges, the hit counters, the
// lock-on site, the battle-open title, the stage banner and the practice
// list.
#pragma once

#include <cstdint>

#include "platform/shell/util.h"

struct TaskRecord;

constexpr int32_t HUD_PANEL_PLACES = 16;
constexpr int32_t HUD_PANEL_WIDTH = 184;
constexpr int32_t HUD_PANEL_HEIGHT = 40;

// A mecha panel's per-task data.
struct BatWndData {
  int32_t x, y;
  int32_t team;
  int32_t place;  // 0-15 in the team's stack, 16 when none was free
  uint8_t hit_flash;
  int8_t drain_delay;
  int32_t pending_drain;
  int32_t shown_remainder;
  int32_t shown_bars;
  TaskRecord* owner;
  int32_t surface;  // the composed picture's surface slot, -1 none
};

// A parts task's data: the sprite's anchor, and the surface it made or
// loaded for itself (released with it, -1 none).
struct PartsData {
  int32_t x, y;
  int32_t owned_surface;
  int32_t spare;
};

// A damage chip's data.
struct GageChipData {
  int32_t base_y;
  uint8_t frame_counter;
  int8_t shake;
};

// The battle-open title's data.
struct OpenCombatData {
  int32_t frame_count;
  int32_t frames_to_show;
  TaskRecord* banner;
  TaskRecord* upper;
  TaskRecord* lower;
  int32_t surface;  // the title's picture
};

// The lock-on site's data.
struct RockCursorData {
  uint8_t far;  // the owner is more than 100 pixels from its target
  TaskRecord* owner;
};

// A hit counter's data: four places of a front and a back digit.
struct HitCntData {
  int32_t index;  // 0 hits, 1 damage
  int32_t x, y;
  int32_t shown;
  TaskRecord* owner;
  TaskRecord* digits[5][2];
  TaskRecord* label;
  TaskRecord* label2;
};

// The stage banner's data: five title cells and up to four digits.
struct StageTitleData {
  struct Cell {
    int32_t x, y;
    int32_t hs, vs;  // horizontal and vertical speed
    TaskRecord* task;
  } cells[9];
  int32_t digits;
  int32_t surface;  // the banner's picture
};

// The practice list's data: its columns, its surface and whose techniques
// it lists.
struct PracticeData {
  int16_t count_x, damage_x, bar_x;
  int32_t width, height;
  uint8_t longest;  // the longest technique name, in half-width characters
  TaskRecord* owner;
  int32_t surface;  // -1 none
};

// The used panel places of each team.
extern uint8_t BatWndStack[4][HUD_PANEL_PLACES];

// The surface slots of the four sheets (-1 not loaded).
struct HudSheetSlots {
  int32_t parts, hit_count, practice, meka_panel;
};
extern HudSheetSlots HudSheets;

void HUD_Init(int32_t panels, int32_t practice, int32_t hit_counters, int32_t lock_on);
// The four HUD sheets loaded (those not yet loaded) and released, for a
// stage that shows panels before any HUD_Init.
void HUD_Sheet_Load();
void HUD_Sheet_Release();
void HUD_Release();
TaskRecord* HUD_BatWnd_Create(TaskRecord* mecha);
// The panel of a mecha removed.
void HUD_BatWnd_Delete(TaskRecord* mecha);
void HUD_BatWnd_Hit(TaskRecord* mecha, int32_t remainder_before, int32_t bars_before,
                    int32_t damage);
void HUD_BatWnd_Delay_Set(TaskRecord* mecha, int32_t frames);
void HUD_BatWnd_Clear(TaskRecord* mecha);
void HUD_BatWnd_Pos_Set(TaskRecord* mecha, int32_t x, int32_t y);
// The panel of a mecha, or null.
TaskRecord* HUD_BatWnd_Of(TaskRecord* mecha);
int32_t HUD_BatWnd_Step(TaskRecord* panel, int32_t row);
// One frame of the pending HP restore poured into the mecha's bar: the
// amount poured.
int32_t HUD_BatWnd_Pour(TaskRecord* mecha, BatWndData* panel);
// One frame of the drain of the panel's shown HP.
void HUD_BatWnd_Drain(BatWndData* panel);
// The y of stack place p.
int32_t HUD_BatWnd_Place_Y(int32_t place);
// Pieces of the Parts sheet a panel draws in its bar row, at x offsets
// from the panel's left edge.
struct HudBarPieces {
  Rect src[2];
  int32_t x[2];
  int32_t count;
};
// The HP bar of a remainder and bar count: the top bar, then the rest of
// the row in the colour of the bar below.
void HUD_BatWnd_Bar(int32_t remainder, int32_t bars, HudBarPieces* out);
// The drain overlay of the panel's shown HP.
void HUD_BatWnd_Drain_Pieces(const BatWndData* panel, HudBarPieces* out);
// A parts task showing the rectangle of a loaded surface at (x, y).
TaskRecord* HUD_Parts_Cell_Create(int32_t surface, int32_t priority, int32_t x, int32_t y,
                                  const Rect* rect);
// A parts task playing an animation of a sprite set.
TaskRecord* HUD_Parts_Spr_Create(int32_t set, int32_t sequence, int32_t loop, int32_t x, int32_t y,
                                 int32_t priority);
// A parts task showing a rectangle (null: all) of a picture file it loads.
TaskRecord* HUD_Parts_Load(const char* path, const Rect* rect, int32_t x, int32_t y,
                           int32_t priority);
// A parts task over a blank surface of its own.
TaskRecord* HUD_Parts_Surf_Create(int32_t width, int32_t height, int32_t x, int32_t y,
                                  int32_t priority);
// Damage chips flying off the panel's bar between two bar pixels; a
// negative left end carries into the bar below.
void HUD_Gage_Create(TaskRecord* mecha, int32_t right, int32_t left);
void HUD_Gage_Make(TaskRecord* mecha, int32_t right, int32_t left);
// The battle-open title, shown for `frames` frames.
TaskRecord* HUD_OpenCombat_Create(int32_t frames);
TaskRecord* HUD_HitCnt_Create(TaskRecord* mecha, int32_t index, int32_t x, int32_t y);
void HUD_HitCnt_Delete(TaskRecord* mecha, int32_t index);
// Fades out every digit of the counter.
void HUD_HitCnt_Clear(TaskRecord* mecha, int32_t index);
// The wave mode's stage banner.
TaskRecord* HUD_Stage_Create(int32_t number);
// The player's hit counters back to 0.
void HUD_HitCnt_Clear();
TaskRecord* HUD_Rock_Create(TaskRecord* mecha);
void HUD_Rock_Delete(TaskRecord* mecha);
// The list of the mecha's 13 equipped techniques (one list at a time; a
// new one replaces the old).
TaskRecord* HUD_Practice_Create(TaskRecord* mecha);
void HUD_Practice_Delete();
// The list task, or null.
TaskRecord* HUD_Practice_Get();
// The practice list's row of pad slot 0-12 lit (free to use) or dimmed
// (used in the running chain).
void HUD_Practice_Light(int32_t slot, int32_t lit);
// Every row lit again.
void HUD_Practice_Clear_All();
// The row's use count, damage and bars redrawn, and the total row.
void HUD_Practice_Row_Stat(int32_t slot);
// The columns of a list whose longest name is `longest` half-width
// characters long.
void HUD_Practice_Layout(int32_t longest, PracticeData* out);
