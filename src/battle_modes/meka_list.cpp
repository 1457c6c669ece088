/*
 * Shows the list of mecha and, for a chosen one, a page of information about it. The input
 * function feeds pad and mouse to the event ranges, then hands control to the handler for the
 * current state. Scrolling is left to the shared list code, with the row painter supplied here;
 * rows paint into surfaces of their own, which draw callbacks copy to the screen. BatMenuState
 * holds the state, the panel, the picture sheets and the scroll position between calls, and the
 * sheets are counted so that they last through the panel's closing animation.
 */
#include "battle_modes/meka_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "battle/cpu.h"
#include "battle/data_file.h"
#include "battle/meka.h"
#include "battle/progress.h"
#include "battle_modes/bat_menu.h"
#include "battle_modes/list_panel.h"
#include "battle_modes/menu_panels.h"
#include "battle_modes/panel.h"
#include "platform/raster/display.h"
#include "platform/raster/draw_prim.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/evr.h"
#include "stage/font.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"

// Zeroed at start, so debug_print is null and DebugText prints nothing until a hook is set.
MekaListHookTable MekaListHooks = {};

namespace {

enum : int32_t { SE_MENU_OPEN = 0, SE_MENU_CLOSE = 1, SE_MENU_SEL = 2 };

// The 56 pixels of a part plus the 4 of the strip above it, so that neighbouring rows meet without
// a gap.
constexpr int32_t kRowPitch = 60;
constexpr int32_t kPartWidth = 184;
constexpr int32_t kPartHeight = 56;
constexpr int32_t kFontSlot = 2;
// The panel's function number for closing; numbers 0 and 1 both run OpenStep.
constexpr int32_t kCloseStep = 2;
// Widgets of a list row, in the order they are added.
constexpr int32_t kNameWidget = 1;
constexpr int32_t kPilotWidget = 2;
constexpr Rect kRowStrip{248, 0, 260, 4};
constexpr Rect kUnknownTag{252, 328, 336, 336};

// "- UNKNOWN -" and the page's texts.
constexpr char kUnknownName[] = "- UNKNOWN -";
// "　　　　分類　：　%s"
constexpr char kClassLine[] =
    "\x81\x40\x81\x40\x81\x40\x81\x40\x95\xaa\x97\xde\x81\x40\x81\x46\x81\x40%s";
// "有人機", "ウィルス", "不明"
constexpr const char* kClassLabels[3] = {"\x97\x4c\x90\x6c\x8b\x40",
                                         "\x83\x45\x83\x42\x83\x8b\x83\x58", "\x95\x73\x96\xbe"};
// "　得意間合い　：　%s"
constexpr char kRangeLine[] =
    "\x81\x40\x93\xbe\x88\xd3\x8a\xd4\x8d\x87\x82\xa2\x81\x40\x81\x46\x81\x40%s";
// "近距離", "遠距離", "ｵｰﾙﾗｳﾝﾄﾞ"
constexpr const char* kRangeLabels[3] = {"\x8b\xdf\x8b\x97\x97\xa3", "\x89\x93\x8b\x97\x97\xa3",
                                         "\xb5\xb0\xd9\xd7\xb3\xdd\xc4\xde"};
// "戦闘した回数　：　%d"
constexpr char kBattlesLine[] =
    "\x90\xed\x93\xac\x82\xb5\x82\xbd\x89\xf1\x90\x94\x81\x40\x81\x46\x81\x40%d";
// Twenty-three full-width question marks.
constexpr char kNoDescription[] =
    "\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81"
    "\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48\x81\x48";

// The description lines, each at most 23 full-width characters; a type
// takes three to five of them.
constexpr const char* kDescriptionPool[] = {
    // "前線で確認された機体。"
    "\x91\x4f\x90\xfc\x82\xc5\x8a\x6d\x94\x46\x82\xb3\x82\xea\x82\xbd\x8b\x40\x91\xcc\x81\x42",
    // "装甲は厚く、正面からの攻撃に強い。"
    "\x91\x95\x8d\x62\x82\xcd\x8c\xfa\x82\xad\x81\x41\x90\xb3\x96\xca\x82\xa9\x82\xe7\x82\xcc\x8d"
    "\x55\x8c\x82\x82\xc9\x8b\xad\x82\xa2\x81\x42",
    // "機動力に優れ、側面へ回り込む。"
    "\x8b\x40\x93\xae\x97\xcd\x82\xc9\x97\x44\x82\xea\x81\x41\x91\xa4\x96\xca\x82\xd6\x89\xf1\x82"
    "\xe8\x8d\x9e\x82\xde\x81\x42",
    // "遠距離からの射撃を得意とする。"
    "\x89\x93\x8b\x97\x97\xa3\x82\xa9\x82\xe7\x82\xcc\x8e\xcb\x8c\x82\x82\xf0\x93\xbe\x88\xd3\x82"
    "\xc6\x82\xb7\x82\xe9\x81\x42",
    // "接近戦では鋭い斬撃を放つ。"
    "\x90\xda\x8b\xdf\x90\xed\x82\xc5\x82\xcd\x89\x73\x82\xa2\x8e\x61\x8c\x82\x82\xf0\x95\xfa\x82"
    "\xc2\x81\x42",
    // "詳しい出自は分かっていない。"
    "\x8f\xda\x82\xb5\x82\xa2\x8f\x6f\x8e\xa9\x82\xcd\x95\xaa\x82\xa9\x82\xc1\x82\xc4\x82\xa2\x82"
    "\xc8\x82\xa2\x81\x42",
    // "複数の武装を状況に応じて切り替える。"
    "\x95\xa1\x90\x94\x82\xcc\x95\x90\x91\x95\x82\xf0\x8f\xf3\x8b\xb5\x82\xc9\x89\x9e\x82\xb6\x82"
    "\xc4\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x82\xe9\x81\x42",
};

// Null without a progress block or for a type out of range. Rows rely on this: at the end of the
// list the spare carries the entry MEKA_LIST_TYPES, which then simply counts as not met.
const EnemyRecord* Enemy(int32_t type) {
  const PlayerProgress* p = PlayerProgressBlock(0);
  return p && type >= 0 && type < MEKA_LIST_TYPES ? &p->enemies[type] : nullptr;
}
bool Met(int32_t type) {
  const EnemyRecord* e = Enemy(type);
  return e && e->met;
}
bool Identified(int32_t type) {
  const EnemyRecord* e = Enemy(type);
  return e && e->identified;
}

DisplaySurface* Target() {
  return RenderTarget ? *RenderTarget : nullptr;
}
DisplaySurface* PartSurface(TaskRecord* part) {
  return part && part->sprite ? SPR_Surf_Get(part->sprite->surface_slot) : nullptr;
}
// SetScreenClipRect takes a width and height, not edges: {10, 20, 110, 70} becomes 10, 20, 100,
// 50.
void SetClip(const Rect& r) {
  SetScreenClipRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A piece of a sheet into a surface, clipped to the surface only; the
// source rectangle is cut to the sheet, so a piece past its edge reads
// nothing.
void Put(DisplaySurface* dst, int32_t x, int32_t y, int32_t sheet_slot, const Rect& piece,
         int32_t keyed) {
  DisplaySurface* sheet = SPR_Surf_Get(sheet_slot);
  if (!dst || !sheet) return;
  // The clip rectangle is shared by the whole screen, so it is put back after the copy; otherwise
  // later drawing would be cut to this small surface.
  const Rect saved = ScreenClipRect;
  SetScreenClipRect(0, 0, dst->width, dst->height);
  BltClipped(dst, x, y, sheet, &piece, keyed);
  SetClip(saved);
}

// Sets the font state that the following FONT_Printf calls use, so it has to come before the text
// it is meant for.
void SetFont(uint16_t top, uint16_t bottom, uint16_t edge) {
  FONT_Set(kFontSlot, FONT_STYLE_OUTLINE, 0);
  FONT_Set_Color(top, bottom, edge);
}

// ---- List rows ----

void PaintName(TaskRecord* panel, int32_t row) {
  const PanelRow* r = Panel_Row(panel, row);
  DisplaySurface* dst = PartSurface(Panel_RowWidget(panel, row, kNameWidget));
  if (!r || !dst) return;
  const int32_t t = r->entry;
  // A model not met draws only its tag; its picture is left as it is.
  if (!Met(t)) return;
  // Copied without a key, this background covers what the surface held for its former entry; rows
  // are reused as the list scrolls.
  Put(dst, 0, 0, PanelMenuSheet, Rect{0, 0, kPartWidth, kPartHeight}, 0);
  const int32_t ix = (t % 10) * 48, iy = (t / 10) * 48;
  Put(dst, 0, 4, BatMenuState.meka_sheet, Rect{ix, iy, ix + 48, iy + 48}, 1);
  if (Identified(t)) {
    const int32_t tx = (t / 24) * 84, ty = (t % 24) * 8 + 144;
    Put(dst, 54, 3, BatMenuState.parts_sheet, Rect{tx, ty, tx + 84, ty + 8}, 1);
    SetFont(PackScreenColor(0, 0, 0), PackScreenColor(0, 42, 83), PackScreenColor(192, 192, 192));
    FONT_Printf(dst, 54, 16, "%s", MekaTypeTable[t].name);
  } else {
    Put(dst, 54, 3, BatMenuState.parts_sheet, kUnknownTag, 1);
    SetFont(PackScreenColor(0, 0, 0), PackScreenColor(32, 84, 160), PackScreenColor(180, 180, 180));
    FONT_Printf(dst, 54, 16, "%s", kUnknownName);
  }
}

void PaintPilot(TaskRecord* panel, int32_t row) {
  const PanelRow* r = Panel_Row(panel, row);
  DisplaySurface* dst = PartSurface(Panel_RowWidget(panel, row, kPilotWidget));
  if (!r || !dst) return;
  const int32_t t = r->entry;
  // The portrait number is a signed byte: negative means no pilot.
  const int32_t pilot =
      t >= 0 && t < MEKA_LIST_TYPES ? static_cast<int8_t>(MekaTypeTable[t].owner_code & 0xFF) : -1;
  // Cleared before the test below, so that a reused row does not keep the portrait of its former
  // entry when the new one has no pilot or is not met.
  FillSurfaceRect(dst, nullptr, 0);
  if (pilot < 0 || !Met(t)) return;
  Put(dst, 0, 0, PanelMenuSheet, Rect{0, 56, kPartWidth, 112}, 0);
  // Cannot be null here: Met has already returned true for the same type.
  const EnemyRecord* e = Enemy(t);
  const int32_t px = (pilot % 6) * 48, py = (pilot / 6) * 48;
  const Rect cell = e->pilot_known ? Rect{px, py, px + 48, py + 48} : Rect{48, 144, 96, 192};
  Put(dst, 136, 4, BatMenuState.pilot_sheet, cell, 1);
}

void PaintRow(TaskRecord* panel, int32_t row) {
  PaintName(panel, row);
  PaintPilot(panel, row);
}

void DrawName(int32_t instance) {
  TaskRecord* t = Panel_InstanceTask(instance);
  DisplaySurface* dst = Target();
  if (!t || !dst || !t->sprite) return;
  const auto* d = static_cast<const PanelPart*>(t->data);
  TaskRecord* panel = Panel_Owner(t);
  const PanelRow* row = Panel_Row(panel, d->row);
  if (!row) return;
  const Rect saved = ScreenClipRect;
  // Cut to the list's area, so that a row sliding past its ends does not draw over the rest of the
  // screen.
  SetClip(Panel_ClipRect(panel, PANEL_CLIP_LIST));
  const int32_t x = d->x.value, y = d->y.value;
  // The tag is drawn straight to the screen because PaintName leaves the surface untouched for a
  // model not met, and it may still hold another model's picture.
  if (!Met(row->entry)) {
    if (DisplaySurface* parts = SPR_Surf_Get(BatMenuState.parts_sheet)) {
      BltClipped(dst, x + 92, y + 24, parts, &kUnknownTag, 1);
    }
  } else {
    // Added to the screen before the picture goes on top; the offset of 4 matches the place where
    // PaintName puts the 48 by 48 picture in its surface.
    if (DisplaySurface* glow = SPR_Surf_Get(d->second_surface)) {
      BltAddLevel(dst, x, y + 4, glow, nullptr, 24, 0, 1);
    }
    if (DisplaySurface* picture = SPR_Surf_Get(t->sprite->surface_slot)) {
      BltClipped(dst, x, y, picture, nullptr, 1);
    }
  }
  SetClip(saved);
}

void DrawBackground(int32_t instance) {
  TaskRecord* t = Panel_InstanceTask(instance);
  DisplaySurface* dst = Target();
  DisplaySurface* src = PartSurface(t);
  if (!t || !dst || !src) return;
  const auto* d = static_cast<const PanelPart*>(t->data);
  TaskRecord* panel = Panel_Owner(t);
  const MenuPanelData* p = Panel_Data(panel);
  const PanelRow* row = Panel_Row(panel, d->row);
  if (!p || !row) return;
  const Rect saved = ScreenClipRect;
  // The sides come from the panel and not from the row, whose own sides are fixed at 16 and 300.
  // The background thus stands still and is uncovered as the panel widens.
  SetClip(Rect{p->left, row->rect.top, p->right, row->rect.bottom});
  BltClipped(dst, d->x.value, d->y.value, src, nullptr, 1);
  SetClip(saved);
}

// The scroll position lives in BatMenuState, not in the panel, so a list opened again starts where
// the last one stood.
constexpr ListPanel kMekaList{&BatMenuState.meka_scroll, PaintRow};

void ScrollForward(TaskRecord* panel) {
  BatMenu_ListScrollForward(panel, kMekaList);
}

void ScrollBack(TaskRecord* panel) {
  BatMenu_ListScrollBack(panel, kMekaList);
}

void ApplyThumb(TaskRecord* panel) {
  BatMenu_ListApplyThumb(panel, kMekaList);
}

void ShowPage(TaskRecord* panel);

void Choose(TaskRecord* panel, int32_t row) {
  MenuPanelData* p = Panel_Data(panel);
  // The sentinels have no entry to choose; pressing them with the mouse goes to TopPressed and
  // BottomPressed instead.
  if (!p || row < 0 || row == p->top_sentinel || row == p->bottom_sentinel) return;
  const int32_t t = BatMenu_ListEntry(p, row);
  if (!Met(t)) return;
  // Must be set before ShowPage, because BatMenu_Info_Build reads the type from here. ShowPage in
  // turn frames the row under the cursor, not the row passed in, so the two have to be the same.
  BatMenuPanels.selected_type = t;
  ShowPage(panel);
  BatMenuPanels.waza_scroll = 0;
}

int32_t RowPressed(int32_t evr, TaskRecord* panel) {
  // The hover has already put the cursor on the clicked row.
  Choose(panel, Panel_RowOfRange(panel, evr));
  return 0;
}
int32_t TopPressed(int32_t, TaskRecord* panel) {
  ScrollBack(panel);
  return 0;
}
int32_t BottomPressed(int32_t, TaskRecord* panel) {
  ScrollForward(panel);
  return 0;
}

void SetRangeFuncs(int32_t evr, EventRangeFunc pressed, EventRangeFunc repeat) {
  // A row without an event range has a negative number and gets no handlers.
  if (evr < 0) return;
  EVR_Set_Hover_Func(evr, BatMenu_RowHoverEntered, nullptr, nullptr, nullptr);
  EVR_Set_Input_Func(evr, EVR_BUTTON_MOUSE_LEFT, pressed, repeat, nullptr, nullptr);
}

void BuildSentinel(TaskRecord* panel, int32_t row, int32_t base, bool top) {
  // The kit finds the arrow as the row's third widget.
  BatMenu_RowStrip(panel, row, 1, kRowStrip, base + 2, ANCHOR_OWN_TOP, 0);
  BatMenu_RowStrip(panel, row, 1, kRowStrip, base + 2, ANCHOR_OWN_BOTTOM, -4);
  // Half of the width of 32 is taken off the centre, which puts the arrow in the middle of the
  // row.
  BatMenu_RowPart(panel, row, nullptr, base, 32, 24, ANCHOR_OWN_CENTRE_X, -16, ANCHOR_OWN_TOP, 4);
  // Press and repeat share one handler, so a held button goes on scrolling. List rows pass no
  // repeat handler, since one press is to choose once.
  SetRangeFuncs(BatMenu_RowRange(panel, row, 3), top ? TopPressed : BottomPressed,
                top ? TopPressed : BottomPressed);
}

void BuildRow(TaskRecord* panel, int32_t row, int32_t entry, int32_t y, int32_t base) {
  const int32_t codes[4] = {ANCHOR_PANEL_LEFT, ANCHOR_ABSOLUTE, ANCHOR_PANEL_RIGHT,
                            ANCHOR_ABSOLUTE};
  // The row reaches from 4 above y to 56 below it. With y at 32 it covers 28 to 88, and the next
  // one, at 92, covers 88 to 148.
  const int32_t offsets[4] = {0, y - 4, 0, y + kPartHeight};
  Panel_SetRow(panel, row, entry, PANEL_CLIP_LIST, codes, offsets, EASE_JUMP);
  BatMenu_RowStrip(panel, row, 1, kRowStrip, base + 2, ANCHOR_OWN_TOP, 0);
  // Must be added second and the pilot part third, because PaintName and PaintPilot find them by
  // the numbers kNameWidget and kPilotWidget.
  TaskRecord* name = BatMenu_RowPart(panel, row, DrawName, base, kPartWidth, kPartHeight,
                                     ANCHOR_OWN_LEFT, 0, ANCHOR_OWN_TOP, 4);
  if (auto* d = Panel_Widget<PanelPart>(name)) {
    // Each row has its own 48 by 48 surface for the glow that DrawName adds under the picture.
    d->second_surface = SPR_Surf_Create(48, 48, 0);
    Put(SPR_Surf_Get(d->second_surface), 0, 0, PanelMenuSheet, Rect{184, 0, 232, 48}, 0);
  }
  // Tied to the right edge, while the name is tied to the left, so the two move apart as the panel
  // widens. In a panel from 16 to 248 the name covers 16 to 200 and this part 64 to 248.
  BatMenu_RowPart(panel, row, nullptr, base, kPartWidth, kPartHeight, ANCHOR_OWN_RIGHT, -kPartWidth,
                  ANCHOR_OWN_BOTTOM, -kPartHeight);
  SetRangeFuncs(BatMenu_RowRange(panel, row, 4), RowPressed, nullptr);
}

int32_t ListDestroyed(TaskRecord* panel) {
  // Clears the pointer only if it still names this panel, so that the end of an old panel cannot
  // drop a newer one.
  if (BatMenuState.meka_list.panel == panel) BatMenuState.meka_list.panel = nullptr;
  return 1;
}

int32_t OpenStep(TaskRecord* panel, int32_t) {
  const MenuPanelData* p = Panel_Data(panel);
  if (!p) return panel->live_next;
  // The panel's edges move first, because the rows are anchored to them. The step keeps running
  // once the panel is open, so ShowPage and HidePage need only change the targets to make it wider
  // or narrower.
  BatMenu_PanelEaseEdges(panel, p->target_left, p->target_right);
  Panel_UpdateRows(panel, EASE_NO_BOUND, PANEL_AREA_BETWEEN_SENTINELS);
  return panel->live_next;
}

int32_t CloseStep(TaskRecord* panel, int32_t) {
  if (!Panel_Data(panel)) return panel->live_next;
  // False while the edges are still moving. The widgets go only when the panel has closed, and the
  // new state then lets the next dispatch release the pictures.
  if (!BatMenu_PanelCloseEdges(panel, EASE_NO_BOUND, PANEL_AREA_BETWEEN_SENTINELS)) {
    return panel->live_next;
  }
  Panel_DeleteWidgets(panel);
  BatMenuState.meka_list.state = MEKA_LIST_GONE;
  return TASK_KILL;
}

// ---- The information page ----

int32_t PageIdleEnter(TaskRecord* page, int32_t, int32_t) {
  auto* d = static_cast<MekaInfoPage*>(page->data);
  d->mode = 0;
  d->level = 0;
  return 0;
}
int32_t FadeInEnter(TaskRecord* page, int32_t, int32_t) {
  auto* d = static_cast<MekaInfoPage*>(page->data);
  d->mode = 1;
  d->level = 0;
  return 0;
}
int32_t FadeInStep(TaskRecord* page, int32_t) {
  auto* d = static_cast<MekaInfoPage*>(page->data);
  d->level += 2;
  // From 0 in steps of 2 the level reaches 32 on the sixteenth step, and the page then changes to
  // its idle function, which draws it solid.
  if (d->level > 31) TASK_Func_Change(page, 0, 0);
  return page->live_next;
}
int32_t FadeOutEnter(TaskRecord* page, int32_t, int32_t) {
  auto* d = static_cast<MekaInfoPage*>(page->data);
  d->mode = 1;
  d->level = 32;
  return 0;
}
int32_t FadeOutStep(TaskRecord* page, int32_t) {
  auto* d = static_cast<MekaInfoPage*>(page->data);
  d->level -= 2;
  // The level falls from 32 to 0 in sixteen steps; the page is then hidden, but its task lives on
  // until it is deleted.
  if (d->level < 1) d->mode = 2;
  return page->live_next;
}

void DrawPage(int32_t instance) {
  TaskRecord* t = Panel_InstanceTask(instance);
  DisplaySurface* dst = Target();
  DisplaySurface* src = PartSurface(t);
  if (!t || !dst || !src) return;
  const auto* d = static_cast<const MekaInfoPage*>(t->data);
  const MenuPanelData* p = Panel_Data(t->links[0]);
  if (!p || d->mode == 2) return;
  const Rect saved = ScreenClipRect;
  // Clipped to the panel, so the page shows as the panel widens.
  SetClip(Rect{p->left, 0, p->right, 480});
  if (d->mode == 0) {
    BltClipped(dst, d->x, d->y, src, nullptr, 1);
  } else {
    BltAlpha(dst, d->x, d->y, src, nullptr, d->level, 0, 1);
  }
  SetClip(saved);
}

// Every used row but the background, from the top sentinel down.
template <typename F>
void ForListRows(MenuPanelData* p, F f) {
  // BatMenu_List_Create puts the background in the row after the bottom sentinel. It is passed
  // over because it must stay still while the others slide. The guard ends the walk even if the
  // links form a circle.
  const int32_t background = p->bottom_sentinel + 1;
  for (int32_t r = p->top_sentinel, guard = 0;
       r >= 0 && r < PANEL_ROW_COUNT && guard < PANEL_ROW_COUNT; r = p->rows[r].next, ++guard) {
    if (r != background && p->rows[r].used) f(r, p->rows[r]);
  }
}

void SetAbsolute(PanelAnchor* a, int32_t value) {
  // Eased, where the rows were built with EASE_JUMP, so that they glide to their new places.
  Panel_SetAnchor(a, ANCHOR_ABSOLUTE, value, -1, EASE_HALF);
}

PanelScrollBar* Bar(const MenuPanelData* p) {
  return Panel_Widget<PanelScrollBar>(p->scroll_bar);
}

// Turns the list into a frame for the page: the rows slide aside, the panel widens and the page is
// built over it. What is changed here is saved or reversible, and HidePage has to undo each part.
void ShowPage(TaskRecord* panel) {
  MenuPanelData* p = Panel_Data(panel);
  const int32_t cursor = BatMenu_CursorRow(panel);
  const PanelRow* chosen = Panel_Row(panel, cursor);
  if (!p || !chosen) return;
  SE_Play(SE_MENU_OPEN, 0);
  const int32_t top = chosen->rect.top;
  // For a chosen row from 88 to 148, d1 is -72 and d2 is 316. The row itself stretches to 16 and
  // 464, the one above it, 28 to 88, goes to -44 and 16, and the one below, 148 to 208, goes to
  // 464 and 524.
  const int32_t d1 = 16 - chosen->rect.top, d2 = 464 - chosen->rect.bottom;
  ForListRows(p, [&](int32_t r, PanelRow& row) {
    // Rows pushed aside must not answer the mouse while the page is up.
    EVR_Set_Disable(row.evr, 1);
    // Saved before they are overwritten below; HidePage works out the old places from these.
    row.saved[0] = row.anchors[PANEL_EDGE_TOP];
    row.saved[1] = row.anchors[PANEL_EDGE_BOTTOM];
    // Both edges are turned into plain positions before either anchor changes, since the new
    // anchors are absolute.
    const int32_t t = Panel_ResolveAnchor(&row.anchors[PANEL_EDGE_TOP], panel, r);
    const int32_t b = Panel_ResolveAnchor(&row.anchors[PANEL_EDGE_BOTTOM], panel, r);
    // The chosen row stretches to frame the page; those above slide up out
    // of the list, the others down.
    const int32_t dt = r == cursor ? d1 : row.rect.top < top ? d1 : d2;
    const int32_t db = r == cursor ? d2 : row.rect.top < top ? d1 : d2;
    SetAbsolute(&row.anchors[PANEL_EDGE_TOP], t + dt);
    SetAbsolute(&row.anchors[PANEL_EDGE_BOTTOM], b + db);
  });
  // The old edges are pushed on a small stack, from which HidePage takes them back.
  if (p->saved_depth < PANEL_SAVED_TARGETS) {
    p->saved_targets[p->saved_depth][0] = p->target_left;
    p->saved_targets[p->saved_depth][1] = p->target_right;
    ++p->saved_depth;
  }
  // A panel in slot 0 grows to the right, one in another slot to the left.
  if (p->slot == 0) {
    p->target_right = 300;
  } else {
    p->target_left = 340;
  }
  if (PanelScrollBar* bar = Bar(p)) {
    // HidePage adds the same 32 again; the two amounts must stay equal or the bar would drift with
    // each page opened.
    bar->x.offset -= 32;
    EVR_Set_Disable(bar->evr, 1);
  }
  BatMenuState.info_page = BatMenu_Info_Build(16, 16, panel, p->priority + 5);
  TASK_Func_Change(panel, 0, 1);
  // The click that chose the row is used up.
  MouseButtonState = 0;
  BatMenuState.meka_list.state = MEKA_LIST_PAGE;
}

void HidePage(TaskRecord* panel) {
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return;
  SE_Play(SE_MENU_CLOSE, 0);
  ForListRows(p, [&](int32_t r, PanelRow& row) {
    // The saved anchors may refer to the panel, so they are resolved now and the result is set as
    // a position to ease to.
    SetAbsolute(&row.anchors[PANEL_EDGE_TOP], Panel_ResolveAnchor(&row.saved[0], panel, r));
    SetAbsolute(&row.anchors[PANEL_EDGE_BOTTOM], Panel_ResolveAnchor(&row.saved[1], panel, r));
    // The spare stays disabled: it lies under the bottom sentinel and would otherwise compete with
    // it for the mouse.
    if (r != p->spare) EVR_Set_Disable(row.evr, 0);
  });
  if (p->saved_depth > 0) {
    --p->saved_depth;
    p->target_left = p->saved_targets[p->saved_depth][0];
    p->target_right = p->saved_targets[p->saved_depth][1];
  }
  if (PanelScrollBar* bar = Bar(p)) {
    bar->x.offset += 32;
    EVR_Set_Disable(bar->evr, 0);
  }
  // The page may be missing, if it could not be created, or already dead; only a live one is
  // deleted.
  if (TaskRecord* page = BatMenuState.info_page; page && page->live) TASK_Delete(page);
  BatMenuState.info_page = nullptr;
  TASK_Func_Change(panel, 0, 0);
}

// The model's AI parameters for the page, read without taking a reference
// and without writing anything: a browse must not create files in the game
// folder.
CpuParam PageParam(int32_t type) {
  // Data already loaded is preferred. Failing that, the file is decoded into a local copy, and if
  // it has no path, cannot be read or does not decode, the defaults are used, so the page has
  // values to show in any case.
  if (const CpuData* loaded = CPU_Data(type)) return loaded->param;
  CpuData data;
  std::vector<uint8_t> bytes;
  const std::string path = CPU_File_Path(type);
  if (path.empty() || ReadDataFile(path, &bytes) != DATA_FILE_READ ||
      !DecodeCpuFile(bytes.data(), bytes.size(), &data)) {
    CPU_Data_Default(&data);
  }
  return data.param;
}

void DebugText(int32_t slot, int32_t x, int32_t y, const std::string& text) {
  // The text pointer is good only during the call, so a hook has to copy what it wants to keep.
  if (MekaListHooks.debug_print) MekaListHooks.debug_print(slot, x, y, text.c_str());
}

// ---- Slot handlers ----

void LoadPictures() {
  // Only the first user loads the sheets; later ones just raise the count. Each call needs one
  // ReleasePictures to match.
  if (BatMenuState.picture_refs++ != 0) return;
  BatMenuState.meka_sheet = SPR_Surf_Load("Bmp\\BatParts\\MekaPnl.grp", 0);
  BatMenuState.pilot_sheet = SPR_Surf_Load("Bmp\\BatParts\\PilotPnl.grp", 0);
}

void ReleasePictures() {
  // The count does not go below zero, and the sheets are released only when the last user has
  // gone. A slot of -1 means that no sheet is held.
  if (BatMenuState.picture_refs > 0) --BatMenuState.picture_refs;
  if (BatMenuState.picture_refs > 0) return;
  if (BatMenuState.meka_sheet >= 0) SPR_Surf_Release(&BatMenuState.meka_sheet);
  if (BatMenuState.pilot_sheet >= 0) SPR_Surf_Release(&BatMenuState.pilot_sheet);
  BatMenuState.meka_sheet = BatMenuState.pilot_sheet = -1;
}

int32_t Open() {
  // Comes before the panel is created, because creating it paints the rows from these sheets. If
  // there is no panel, the reference is given back at once.
  LoadPictures();
  TaskRecord* panel = BatMenu_List_Create(0, 132, 16, 248, 0, 7, 10);
  BatMenuState.meka_list.panel = panel;
  if (!panel) {
    ReleasePictures();
    BatMenuState.meka_list.state = MEKA_LIST_CLOSED;
    return 1;
  }
  SE_Play(SE_MENU_OPEN, 0);
  TASK_Func_Change(panel, 0, 0);
  BatMenuState.meka_list.state = MEKA_LIST_ACTIVE;
  return 0;
}

void CloseList(TaskRecord* panel) {
  BatMenuPanels.selected_type = 0;
  BatMenuState.opponent_type = BATMENU_OPPONENT_TYPE;
  // The panel closes over several frames. The closing state has no handler, so input is ignored
  // until CloseStep sets MEKA_LIST_GONE.
  if (panel) TASK_Func_Change(panel, 0, kCloseStep);
  BatMenuState.meka_list.state = MEKA_LIST_CLOSING;
}

// The thumb moved by its own height (up for -1) and applied; false when it
// already stood at that end of the track.
bool PageThumb(TaskRecord* panel, int32_t dir) {
  if (!BatMenu_ListThumbPage(panel, dir)) return false;
  ApplyThumb(panel);
  return true;
}

int32_t ListInput() {
  TaskRecord* panel = BatMenuState.meka_list.panel;
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return 0;
  // Directions use the repeating state, so that holding one keeps moving, while button 1 below
  // must be newly pressed. One action is taken per call, and up wins over down.
  const uint16_t repeat = GamePad.repeat;
  if (repeat & PAD_UP) {
    // The list scrolls only when BatMenu_CursorUp returns true; otherwise the cursor's own move is
    // enough.
    if (BatMenu_CursorUp(panel, 1)) ScrollBack(panel);
  } else if (repeat & PAD_DOWN) {
    if (BatMenu_CursorDown(panel, 1)) ScrollForward(panel);
  } else if (repeat & PAD_LEFT) {
    // Left goes back by a thumb's height. With the thumb already at the top, it only takes the
    // cursor to the first row; right does the same at the other end.
    if (!PageThumb(panel, -1)) BatMenu_CursorTo(panel, p->first);
    SE_Play(SE_MENU_SEL, 0);
  } else if (repeat & PAD_RIGHT) {
    if (!PageThumb(panel, 1)) BatMenu_CursorTo(panel, p->last);
    SE_Play(SE_MENU_SEL, 0);
  } else if (BatMenu_CancelPressed()) {
    SE_Play(SE_MENU_CLOSE, 0);
    CloseList(panel);
    // Reported as soon as closing begins; the pictures are still held then and are released in
    // Gone.
    return 1;
  } else if (GamePad.pressed & PAD_BUTTON1) {
    Choose(panel, BatMenu_CursorRow(panel));
  }
  return 0;
}

int32_t PageInput() {
  const bool pressed = (GamePad.pressed & (PAD_BUTTON1 | PAD_BUTTON2)) != 0 ||
                       (MouseButtonState & (MOUSE_LEFT_PRESSED | MOUSE_RIGHT_PRESSED)) != 0;
  if (pressed) {
    HidePage(BatMenuState.meka_list.panel);
    BatMenuState.meka_list.state = MEKA_LIST_ACTIVE;
  }
  return 0;
}

int32_t Gone() {
  ReleasePictures();
  BatMenuState.meka_list.state = MEKA_LIST_CLOSED;
  return 1;
}

}  // namespace

TaskRecord* BatMenu_List_Create(int32_t slot, int32_t start_x, int32_t target_left,
                                int32_t target_right, int32_t top, int32_t visible,
                                int32_t priority) {
  TaskRecord* panel = Panel_Create(priority);
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return nullptr;
  panel->on_destroy = ListDestroyed;
  p->slot = static_cast<uint8_t>(slot);
  // The panel starts with no width and opens from there. Open passes 132, the middle between 16
  // and 248, so both edges travel equally far.
  p->left = p->right = start_x;
  p->target_left = target_left;
  p->target_right = target_right;
  p->top = top;
  p->total = MEKA_LIST_TYPES;
  const int32_t n =
      std::clamp(visible, 1, std::min<int32_t>(MEKA_LIST_TYPES - 1, PANEL_VISIBLE_MAX));
  p->visible = n;
  // The position kept from an earlier opening may be too far down for this number of rows, so it
  // is limited and written back.
  const int32_t start = std::clamp(BatMenuState.meka_scroll, 0, MEKA_LIST_TYPES - n);
  BatMenuState.meka_scroll = start;

  int32_t y = top;
  p->top_sentinel = 0;
  {
    const int32_t codes[4] = {ANCHOR_PANEL_LEFT, ANCHOR_PANEL_TOP, ANCHOR_PANEL_RIGHT,
                              ANCHOR_PANEL_TOP};
    const int32_t offsets[4] = {0, 0, 0, 32};
    Panel_SetRow(panel, 0, -1, PANEL_CLIP_PANEL, codes, offsets, EASE_JUMP);
    BuildSentinel(panel, 0, priority, true);
    y += 32;
  }
  // The visible rows, then the spare.
  for (int32_t r = 1; r <= n + 1; ++r) {
    // Row 1 shows the entry at start and the spare, row n + 1, the one just after the window.
    BuildRow(panel, r, start + r - 1, y, priority);
    y += kRowPitch;
  }
  p->first = 1;
  p->last = n;
  p->spare = n + 1;
  EVR_Set_Disable(p->rows[p->spare].evr, 1);
  // The bottom sentinel covers the spare's place.
  y -= kRowPitch;
  const int32_t bottom = n + 2;
  p->bottom_sentinel = bottom;
  // With top 0 and 7 visible rows, y was 452 for the spare, whose upper edge is 448. Adding 28
  // gives a bottom of 480, and the sentinel, 32 high, begins at exactly 448.
  y += 28;
  p->bottom = y;
  {
    const int32_t codes[4] = {ANCHOR_PANEL_LEFT, ANCHOR_PANEL_BOTTOM, ANCHOR_PANEL_RIGHT,
                              ANCHOR_PANEL_BOTTOM};
    const int32_t offsets[4] = {0, -32, 0, 0};
    Panel_SetRow(panel, bottom, -1, PANEL_CLIP_PANEL, codes, offsets, EASE_JUMP);
    BuildSentinel(panel, bottom, priority, false);
  }
  // The striped background behind the list.
  const int32_t background = n + 3;
  {
    const int32_t codes[4] = {ANCHOR_ABSOLUTE, ANCHOR_ABSOLUTE, ANCHOR_ABSOLUTE, ANCHOR_ABSOLUTE};
    const int32_t offsets[4] = {16, p->top, 300, p->bottom};
    Panel_SetRow(panel, background, -1, PANEL_CLIP_OWN, codes, offsets, EASE_JUMP);
    TaskRecord* part =
        BatMenu_RowPart(panel, background, DrawBackground, priority + 6, MEKA_PAGE_WIDTH,
                        p->bottom - p->top, ANCHOR_OWN_LEFT, 0, ANCHOR_OWN_TOP, 0);
    // Every second line in the list's own green.
    if (DisplaySurface* stripes = PartSurface(part)) {
      for (int32_t sy = 0; sy < stripes->height; sy += 2) {
        DrawHLine(stripes, 0, stripes->width, sy, PackScreenColor(16, 64, 16));
      }
    }
    BatMenuState.list_background = part;
  }
  // The track leaves 24 pixels free at each end: a panel 480 high gets a track of 432, starting 24
  // below its top. Moving the thumb calls ApplyThumb.
  p->scroll_bar = Panel_CreateScrollBar(priority, panel, p->bottom - p->top - 48, 0, ApplyThumb);
  if (auto* bar = Panel_Widget<PanelScrollBar>(p->scroll_bar)) {
    Panel_SetAnchor(&bar->x, ANCHOR_PANEL_RIGHT, 12, -1, EASE_HALF);
    Panel_SetAnchor(&bar->y, ANCHOR_PANEL_TOP, 24, -1, EASE_JUMP);
    bar->current_x = 0;
    // Worked out now because BatMenu_ListThumbPage measures the thumb against it.
    bar->track_top = Panel_ResolveAnchor(&bar->y, panel, -1);
    bar->clip = 0;
    Panel_SetThumb(panel, start);
  }
  // Links come once the last row is set, for the scrolling and the page code walk the rows by
  // them.
  Panel_LinkRows(panel, 0, background);
  for (int32_t r = 0; r <= background; ++r) Panel_InitRowRect(panel, r);
  // The spare is painted too, so that it is ready when the first scroll brings it into view.
  for (int32_t r = 1; r <= n + 1; ++r) PaintRow(panel, r);
  BatMenu_CreateCursor(p->first, 12, 4, panel, priority);
  const Rect border{232, 0, 240, 12};
  p->left_border = Panel_CreateBorderLine(0, 2, &border, panel, priority + 1);
  BatMenu_WidgetAnchors(p->left_border, ANCHOR_PANEL_LEFT, -8, ANCHOR_PANEL_TOP, -12);
  p->right_border = Panel_CreateBorderLine(1, 2, &border, panel, priority + 1);
  BatMenu_WidgetAnchors(p->right_border, ANCHOR_PANEL_RIGHT, 0, ANCHOR_PANEL_TOP, -12);
  BatMenu_ListArrows(panel);

  TASK_Func_Set(panel, 0, 0, OpenStep, nullptr);
  TASK_Func_Set(panel, 0, 1, OpenStep, nullptr);
  // CloseList selects this function; its entry function runs before the first CloseStep.
  TASK_Func_Set(panel, 0, kCloseStep, CloseStep, BatMenu_PanelCloseEnter);
  return panel;
}

// Paints the page once, into its surface. Sections open as battles add up: with a threshold of 5
// the description needs 5, HP 10, armour 15 and defence 20, so after 12 battles armour and defence
// still read UNKNOWN.
void BatMenu_Info_Paint(int32_t surface_slot, int32_t t, const CpuParam& param) {
  DisplaySurface* dst = SPR_Surf_Get(surface_slot);
  if (!dst || t < 0 || t >= MEKA_LIST_TYPES) return;
  const MekaType& type = MekaTypeTable[t];
  const EnemyRecord* e = Enemy(t);
  const int32_t k = type.info_threshold;
  const int32_t battles = e ? e->battles : 0;
  // A threshold of 0 opens every section; the count shown stays the real one.
  const int32_t n = k == 0 ? 999 : battles;
  const int16_t* pv = &param.durability[0];  // P0..P5: HP, armour, defence pairs
  const uint16_t green = PackScreenColor(128, 255, 128);
  const uint16_t blue = PackScreenColor(96, 96, 255);
  SetFont(PackScreenColor(255, 255, 255), PackScreenColor(255, 255, 255),
          PackScreenColor(64, 64, 128));

  // Limited to the three labels, so an odd value in the table cannot read past them.
  const int32_t c = std::clamp<int32_t>(type.classification, 0, 2);
  FONT_Printf(dst, 80, 56, kClassLine, kClassLabels[c]);
  DrawHLine(dst, 64, 280, 69, green);
  // Values 1 to 3 pick labels 0 to 2. For another value the line is left out and its space stays
  // empty, as the next line has a fixed place.
  if (type.preferred_range >= 1 && type.preferred_range <= 3) {
    FONT_Printf(dst, 80, 80, kRangeLine, kRangeLabels[type.preferred_range - 1]);
    DrawHLine(dst, 64, 280, 93, green);
  }
  FONT_Printf(dst, 80, 104, kBattlesLine, battles);
  DrawHLine(dst, 64, 280, 117, green);
  DrawHLine(dst, 0, 288, 128, blue);
  int32_t y = 140;

  if (n >= 2 * k) {
    DebugText(surface_slot, 24, 140, "HP");
    for (int32_t level = 0; level < 5; ++level) {
      DebugText(surface_slot, 56, y, "LV." + std::to_string(level + 1));
      // The first value is the base, the second the growth per level. With 2 and 1, level 5 gives
      // 6, and as the loop includes m, seven bars are drawn; there is at least one.
      const int32_t m = std::clamp(pv[0] + pv[1] * level, 0, 7);
      for (int32_t s = 0; s <= m; ++s) {
        const Rect strip{200, 7 + 7 * s, 330, 14 + 7 * s};
        if (s == m && type.frame_kind == 1) {
          // The last bar of a light model is half a bar, closed by the
          // strip's first column.
          Put(dst, 96 + 3 * s, y, BatMenuState.parts_sheet, Rect{200, strip.top, 265, strip.bottom},
              1);
          Put(dst, 96 + 3 * s + 65, y, BatMenuState.parts_sheet,
              Rect{200, strip.top, 201, strip.bottom}, 1);
        } else {
          Put(dst, 96 + 3 * s, y, BatMenuState.parts_sheet, strip, 1);
        }
      }
      y += 12;
    }
    // Five lines of 12 and these 4 bring y from 140 to 204, the value the other branch sets, so
    // the sections below do not move.
    y += 4;
  } else {
    DebugText(surface_slot, 112, 164, "UNKNOWN");
    y = 204;
  }
  DrawHLine(dst, 0, 288, y, blue);
  const int32_t y0 = y + 16;
  char line[32];
  if (n >= 3 * k) {
    DebugText(surface_slot, 4, y0, "ARMOR");
    for (int32_t level = 0; level < 5; ++level) {
      // Base plus growth for each level above the first: 100 and 20 give 100 at LV1 and 180 at
      // LV5.
      std::snprintf(line, sizeof line, "LV%d  %4d", level + 1, pv[2] + pv[3] * level);
      DebugText(surface_slot, 56, y0 + 12 * level, line);
    }
  } else {
    DebugText(surface_slot, 56, y0 + 24, "UNKNOWN");
  }
  if (n >= 4 * k) {
    DebugText(surface_slot, 136, y0, "DEF");
    for (int32_t level = 0; level < 5; ++level) {
      std::snprintf(line, sizeof line, "LV%d  DAM -%3d%%", level + 1, pv[4] + pv[5] * level);
      DebugText(surface_slot, 172, y0 + 12 * level, line);
    }
  } else {
    DebugText(surface_slot, 172, y0 + 24, "UNKNOWN");
  }
  // Room for five lines of 12 and a gap of 4, whether or not the values were shown.
  y = y0 + 64;
  DrawHLine(dst, 0, 288, y, blue);
  y += 16;
  Put(dst, 8, y, PanelMenuSheet, Rect{184, 48, 228, 56}, 1);
  y += 13;
  // Enough battles alone do not open the description; the model must be identified as well.
  if (n >= k && Identified(t)) {
    for (int32_t i = 0; i < MEKA_DESCRIPTION_LINES; ++i) {
      const char* text = BatMenu_Meka_Description(t, i);
      if (!*text) break;
      FONT_Printf(dst, 4, y, "%s", text);
      DrawHLine(dst, 4, 280, y + 13, blue);
      y += 16;
    }
  } else {
    FONT_Printf(dst, 4, y, "%s", kNoDescription);
    DrawHLine(dst, 4, 280, y + 13, PackScreenColor(255, 96, 96));
  }
}

TaskRecord* BatMenu_Info_Build(int32_t x, int32_t y, TaskRecord* parent, int32_t priority) {
  TaskRecord* page = TASK_Create(TASK_CAT_MENU_MEKA_DATA, TASK_GROUP_SYSTEM, sizeof(MekaInfoPage));
  if (!page) return nullptr;
  // DrawPage takes its clipping from this panel, and draws nothing without its data.
  page->links[0] = parent;
  auto* d = static_cast<MekaInfoPage*>(page->data);
  d->x = x;
  d->y = y;
  if (TaskSprite* ts = TASK_Spr_Create(page)) {
    ts->surface_slot = SPR_Surf_Create(MEKA_PAGE_WIDTH, MEKA_PAGE_HEIGHT, 0);
    ts->instance = SPR_Find_Free();
    if (ts->instance >= 0 && !SPR_Create_Func(ts->instance, page->tNo, priority, DrawPage)) {
      // No sprite is held after a failure, so the number is set back to -1.
      ts->instance = -1;
    }
    // The page is painted only here, so the chosen type has to be set before the page is built.
    const int32_t t = BatMenuPanels.selected_type;
    BatMenu_Info_Paint(ts->surface_slot, t, PageParam(t));
  }
  TASK_Exec_Create(page, 0);
  TASK_Func_Set(page, 0, 0, TASK_Func_Nop, PageIdleEnter);
  TASK_Func_Set(page, 0, 1, FadeInStep, FadeInEnter);
  TASK_Func_Set(page, 0, 2, FadeOutStep, FadeOutEnter);
  TASK_Func_Set(page, 0, 3, TASK_Func_Nop, nullptr);
  // Selected after the functions are registered; the page starts by fading in and then goes to
  // function 0 by itself.
  TASK_Func_Change(page, 0, 1);
  return page;
}

const char* BatMenu_Meka_Description(int32_t type, int32_t line) {
  // A type has 3 to 5 lines: type 4 has 3 + 1. Past the last one the result is an empty string,
  // never null, and the page stops there.
  if (type < 0 || type >= MEKA_LIST_TYPES || line < 0 || line >= 3 + type % 3) return "";
  // Steps of 2 through seven texts do not repeat within five lines: type 4 takes 4, 6, 1 and 3.
  return kDescriptionPool[(type + line * 2) % std::size(kDescriptionPool)];
}

int32_t BatMenu_MekaPanel_Dispatch() {
  switch (BatMenuState.meka_list.state) {
    case MEKA_LIST_OPEN:
      return Open();
    case MEKA_LIST_ACTIVE:
      return ListInput();
    case MEKA_LIST_PAGE:
      return PageInput();
    case MEKA_LIST_GONE:
      return Gone();
    // Closed and closing lists have nothing to do here.
    default:
      return 0;
  }
}

int32_t BatMenu_MekaPanel_Open() {
  TaskRecord* panel = BatMenuState.meka_list.panel;
  // Refused while a panel lives, even one that is still closing. ListDestroyed clears the pointer,
  // so it does not name a destroyed panel.
  if (panel && panel->live) return 0;
  // A list closed under a host that stopped calling it before its last
  // state still holds its pictures.
  if (BatMenuState.meka_list.state == MEKA_LIST_GONE) Gone();
  // Only the state is set; the panel is created by the next dispatch.
  BatMenuState.meka_list.state = MEKA_LIST_OPEN;
  return 1;
}

int32_t BatMenu_MekaPanel_Input() {
  EVR_Hit_Test(MouseX, MouseY);
  EVR_Update();
  // Runs before the dispatch, so a click on a row can open the page and PageInput then follows in
  // the same call. That is why ShowPage clears MouseButtonState: the same click would otherwise
  // close the page at once.
  EVR_Input(GamePad, MouseButtonState);
  return BatMenu_MekaPanel_Dispatch();
}
