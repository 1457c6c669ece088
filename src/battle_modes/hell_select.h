// The challenge mode's stage select: a list of the 35 stages in nine rows,
// and for the stage under the cursor its portrait, description, rank and
// enemies. Also the resources and the background that the power-up screen
// shares with it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle_modes/hell_parts.h"

enum : int32_t {
  HELL_SEL_ROWS = 9,
  HELL_SEL_FIRST_MAX = 26,  // 35 - 9
  HELL_SEL_TILES = 104,
  HELL_SEL_ENEMIES = 5,
};

enum HellSelState : int32_t {
  HELL_SEL_OPEN = 0,
  HELL_SEL_WAIT_IN = 1,
  HELL_SEL_INPUT = 2,
  HELL_SEL_WAIT_OUT = 3,
  HELL_SEL_END = 4,
};

struct HellStageSelectRecord {
  int32_t sub_state;  // a HellSelState
  int32_t sprite_set;
  int32_t icon_sheet, message_sheet, number_sheet;
  int32_t first_row;   // 0-26
  int32_t cursor_row;  // 0-8
  int32_t track_length;
  int32_t row_height;
  char description[200];
  HellPart background, picture_a, picture_b, portrait, panel, header, rank_sign, up_arrow,
      down_arrow, track, thumb, back_button;
  HellPart tiles[HELL_SEL_TILES];
  HellPart enemies[HELL_SEL_ENEMIES];
  HellPart rows[HELL_SEL_ROWS];
  HellPart clear_marks[HELL_SEL_ROWS];
  HellPart new_marks[HELL_SEL_ROWS];
  int32_t row_stage[HELL_SEL_ROWS];  // the stage each row shows
  int32_t pulsing_row;               // -1 none
  int32_t portrait_sequence;         // of the portrait shown, -1 none
};
extern HellStageSelectRecord HellStageSelect;

// The record as it is before the first visit.
void Hell_Select_Reset();

int32_t Hell_Select_Step();
void Hell_Menu_Load();
void Hell_Menu_Release();
void Hell_Bg_Open();
void Hell_Bg_Close();

void Hell_Sel_Open();
void Hell_Sel_Scroll(int32_t first, bool initial);
void Hell_Sel_Row_Create(int32_t row, int32_t stage, bool in_place);
void Hell_Sel_Highlight(int32_t row);
void Hell_Sel_Enemy_Panel(int32_t stage, int32_t i, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          int32_t frames);
void Hell_Text_Tiles();
void Hell_Sel_Input();
void Hell_Sel_Choose();
void Hell_Sel_Close();

// The list position after one pad move (up, down, left, right in the
// repeat word, in that order of precedence): first row and cursor row.
struct HellListPos {
  int32_t first;
  int32_t cursor;
};
HellListPos Hell_Sel_Move(HellListPos pos, uint32_t repeat);
// The panel frame class (0-6) of a mecha type.
int32_t Hell_Enemy_Class(int32_t type);
// A description line cut into characters: the byte offset and length of
// each (a double-byte character only where a lead byte has its trail
// byte); at most `max` of them. The count.
struct HellTextChar {
  int32_t offset;
  int32_t length;
};
int32_t Hell_Text_Cut(const char* line, size_t size, HellTextChar* out, int32_t max);
// The stage's name strip on the message sheet (the blank strip when locked).
void Hell_Name_Strip(int32_t stage, bool locked, int32_t out[4]);
// A 400 x 24 stage row picture: the number plate, the stage number and
// the name strip; shared with the power-up screen's unlock list.
HellPart Hell_Stage_Row_Make(int32_t stage, bool locked, int32_t x, int32_t y, int32_t priority);
// Frame counter waits of the screens.
bool Hell_Waited(int32_t frames);
