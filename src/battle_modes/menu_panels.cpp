/*
 * Builds and drives two sliding list panels of the menu, the technique list and the command list.
 * Each panel is a task that owns rows, event ranges and a cursor frame, while a state value in
 * BatMenuPanels picks the handler its Exec function runs in a frame: open, active or done. The
 * closing state has no handler, because the panel's own close step shrinks the panel, deletes its
 * widgets and moves the state on to done. Pad input is read in the active handlers and mouse hover
 * arrives through the event ranges. A choice leaves the panels as a new menu_state.
 */
#include "battle_modes/menu_panels.h"

#include <algorithm>

#include "battle/meka.h"
#include "battle/waza.h"
#include "battle_modes/list_panel.h"
#include "battle_modes/panel.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/evr.h"
#include "stage/font.h"
#include "stage/se.h"
#include "stage/sprite.h"

// Shared by the handlers, the panel tasks and the menu. It outlives each panel, so the technique
// scroll position kept here is found again at the next opening.
BatMenuPanelState BatMenuPanels{};

int32_t BatMenu_Selected_Waza() {
  return BatMenuPanels.selected_waza;
}

namespace {

// The type whose techniques the open list shows.
int32_t gWazaType = 0;

enum : int32_t { SE_MENU_OPEN = 0, SE_MENU_CLOSE = 1, SE_MENU_SEL = 2 };

constexpr int32_t kFontSlot = 2;
// The 3 pixel gap plus the 24 pixel plate; the row loop in BatMenu_CreateWazaPanel adds the same
// two amounts, so the three numbers have to change together.
constexpr int32_t kWazaRowHeight = 27;
constexpr int32_t kWazaPlateWidth = 184;
constexpr int32_t kWazaPlateHeight = 24;
constexpr int32_t kCommandWidth = 172;
constexpr int32_t kCommandHeight = 32;
constexpr int32_t kCommandPitch = 56;
// Side of the square corner pieces in DrawCursor, and so also the inset at which the bars between
// them begin.
constexpr int32_t kCorner = 12;
// Exec row 0 steps of the panels.
constexpr int32_t kWazaCloseStep = 2;
// Both close steps must match the step numbers registered with TASK_Func_Set when the panel is
// built; the technique panel has a no-op step 1 in between, the command panel does not.
constexpr int32_t kCommandCloseStep = 1;

// "兵器装備", "練習", "兵器開発", "情報", "ファイル", "オプション", "戦闘開始"
const char* const kCommandLabels[BATMENU_COMMAND_COUNT] = {
    "\x95\xba\x8a\xed\x91\x95\x94\xf5", "\x97\xfb\x8f\x4b",
    "\x95\xba\x8a\xed\x8a\x4a\x94\xad", "\x8f\xee\x95\xf1",
    "\x83\x74\x83\x40\x83\x43\x83\x8b", "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93",
    "\x90\xed\x93\xac\x8a\x4a\x8e\x6e",
};

// Menu state entered by each command, indexed like kCommandLabels: entry 2 is the third label and
// leads to state 6. Reordering one table requires reordering the other.
const uint8_t kCommandStates[BATMENU_COMMAND_COUNT] = {1, 3, 6, 8, 17, 19, 21};

DisplaySurface* Target() {
  return RenderTarget ? *RenderTarget : nullptr;
}

// Turns edges into the position and size that SetScreenClipRect expects, so a saved ScreenClipRect
// can be put back.
void SetClip(const Rect& r) {
  SetScreenClipRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CopyFromSheet(DisplaySurface* dst, int32_t x, int32_t y, const Rect& piece) {
  DisplaySurface* sheet = SPR_Surf_Get(PanelMenuSheet);
  SurfaceDesc desc{};
  if (!dst || !sheet || ReadSurfaceDesc(dst, &desc) != SURFACE_OK) return;
  // The clip rectangle is global and may be narrowed to some panel at this moment. It is opened to
  // the whole destination for the copy, then restored, so an offscreen surface is not cut by a
  // screen clip.
  const Rect saved = ScreenClipRect;
  SetScreenClipRect(0, 0, desc.width, desc.height);
  BltClipped(dst, x, y, sheet, &piece, 0);
  SetClip(saved);
}

const WazaRecord* WazaOf(int32_t type, int32_t entry) {
  const MekaBattleData* m = MEKA_Battle_Data(type);
  // Sentinel rows carry entry -1, and the spare row can carry an entry just past the end; both get
  // nullptr here.
  if (!m || entry < 0 || entry >= static_cast<int32_t>(m->waza.size())) return nullptr;
  return &m->waza[static_cast<size_t>(entry)];
}

int32_t WazaCount(int32_t type) {
  const MekaBattleData* m = MEKA_Battle_Data(type);
  return m ? static_cast<int32_t>(m->waza.size()) : 0;
}

PanelCursor* CursorData(TaskRecord* panel) {
  MenuPanelData* p = Panel_Data(panel);
  return p ? Panel_Widget<PanelCursor>(p->cursor) : nullptr;
}

void AddWidgetAnchors(TaskRecord* widget, int32_t x_code, int32_t x_offset, int32_t y_code,
                      int32_t y_offset) {
  // Every widget record starts with its x and y anchors.
  auto* anchors = Panel_Widget<PanelAnchor>(widget);
  if (!anchors) return;
  Panel_SetAnchor(&anchors[0], x_code, x_offset, -1, EASE_JUMP);
  Panel_SetAnchor(&anchors[1], y_code, y_offset, -1, EASE_JUMP);
}

// A part with a fresh surface of the given size, added to the row.
TaskRecord* AddPart(TaskRecord* panel, int32_t row, SpriteDrawFunc draw, int32_t priority,
                    int32_t width, int32_t height, int32_t x_code, int32_t x_offset, int32_t y_code,
                    int32_t y_offset) {
  TaskRecord* part = Panel_CreatePart(row, panel, draw, priority);
  if (!part) return nullptr;
  AddWidgetAnchors(part, x_code, x_offset, y_code, y_offset);
  // The surface belongs to the part's sprite record, which is where the painting and drawing
  // functions look it up again.
  if (part->sprite) part->sprite->surface_slot = SPR_Surf_Create(width, height, 0);
  Panel_AddRowWidget(panel, row, part);
  return part;
}

TaskRecord* AddStrip(TaskRecord* panel, int32_t row, int32_t speed, const Rect& piece,
                     int32_t priority, int32_t y_code, int32_t y_offset) {
  TaskRecord* line = Panel_CreateRowLine(row, speed, &piece, panel, priority);
  if (!line) return nullptr;
  // Starts 12 pixels left of the row, the width of the 248 to 260 piece that BuildWazaSentinel
  // passes.
  AddWidgetAnchors(line, ANCHOR_OWN_LEFT, -12, y_code, y_offset);
  Panel_AddRowWidget(panel, row, line);
  return line;
}

int32_t AddRowRange(TaskRecord* panel, int32_t row, int32_t group) {
  // Gives -1 for a missing row as well as for a full table, so callers test for >= 0 before they
  // attach handlers to the range.
  PanelRow* r = Panel_Row(panel, row);
  if (!r) return -1;
  const int32_t n = EVR_Add(EVR_KIND_RECT, panel->tNo, group, nullptr);
  // A full table leaves the row without input; it still draws.
  r->evr = n >= 0 ? n : -1;
  return r->evr;
}

// ---- Cursor frame ----

int32_t CursorDestroyed(TaskRecord* t) {
  // The vertical bar's slot is kept in the cursor's own data, apart from the sprite record that
  // holds the horizontal bar, so it is released here.
  if (auto* d = static_cast<PanelCursor*>(t->data)) SPR_Surf_Release(&d->vbar_surface);
  return 1;
}

int32_t CursorStep(TaskRecord* t, int32_t) {
  auto* d = static_cast<PanelCursor*>(t->data);
  // Moving the cursor means no more than writing d->row: this step then brings the frame to the
  // row's current rectangle, x at once and y eased. The frame therefore also follows rows that
  // move while the panel opens or closes.
  if (const PanelRow* r = Panel_Row(Panel_Owner(t), d->row)) {
    Panel_EaseStep(EASE_JUMP, &d->x, r->rect.left, EASE_NO_BOUND, EASE_NO_BOUND);
    Panel_EaseStep(EASE_HALF, &d->y, r->rect.top, 8, EASE_NO_BOUND);
  }
  return t->live_next;
}

void DrawCursor(int32_t instance) {
  TaskRecord* t = Panel_InstanceTask(instance);
  DisplaySurface* dst = Target();
  DisplaySurface* sheet = SPR_Surf_Get(PanelMenuSheet);
  if (!t || !dst || !sheet) return;
  auto* d = static_cast<PanelCursor*>(t->data);
  const PanelRow* row = Panel_Row(Panel_Owner(t), d->row);
  // A disabled range, such as that of the spare row, gets no frame.
  if (!row || EVR_Is_Disabled(row->evr)) return;
  Rect r{};
  EVR_Get_Rect(row->evr, &r);
  // The position comes from the eased d->x and d->y, but the size comes from the event range, so
  // the frame glides while its size changes at once. With d->x 20, a range 184 wide and inset_x 4,
  // x0 is 16 and x1 is 20 + 184 + 4 - 12 = 196; the right corner then ends at 208, 4 pixels
  // outside the range.
  const int32_t x0 = d->x - d->inset_x, y0 = d->y - d->inset_y;
  const int32_t x1 = d->x + (r.right - r.left) + d->inset_x - kCorner;
  const int32_t y1 = d->y + (r.bottom - r.top) + d->inset_y - kCorner;
  const Rect corners[4] = {
      {232, 60, 244, 72}, {252, 60, 264, 72}, {232, 80, 244, 92}, {252, 80, 264, 92}};
  const Point at[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  for (int32_t i = 0; i < 4; ++i) BltAddLevel(dst, at[i].x, at[i].y, sheet, &corners[i], 32, 0, 1);
  const Rect saved = ScreenClipRect;
  if (DisplaySurface* hbar = t->sprite ? SPR_Surf_Get(t->sprite->surface_slot) : nullptr) {
    // The bars are tiled longer than needed and trimmed by the clip to the stretch between the
    // corners, from x0 + 12 up to x1. This lets one surface serve any row width up to its own
    // length.
    SetScreenClipRect(x0 + kCorner, saved.top, x1 - x0 - kCorner, saved.bottom - saved.top);
    BltAddLevel(dst, x0, y0, hbar, nullptr, 32, 0, 1);
    BltAddLevel(dst, x0, y1, hbar, nullptr, 32, 0, 1);
    SetClip(saved);
  }
  if (DisplaySurface* vbar = SPR_Surf_Get(d->vbar_surface)) {
    // The same trimming for the sides, this time between y0 + 12 and y1.
    SetScreenClipRect(saved.left, y0 + kCorner, saved.right - saved.left, y1 - y0 - kCorner);
    BltAddLevel(dst, x0, y0, vbar, nullptr, 32, 0, 1);
    BltAddLevel(dst, x1, y0, vbar, nullptr, 32, 0, 1);
    SetClip(saved);
  }
}

// Fills a surface with a sheet piece repeated every 8 pixels.
int32_t TiledBar(int32_t width, int32_t height, const Rect& piece, bool downward) {
  const int32_t slot = SPR_Surf_Create(width, height, 0);
  DisplaySurface* dst = SPR_Surf_Get(slot);
  // A height of 480 takes 60 pieces and a width of 640 takes 80, so both cursor bars end on a
  // whole piece. Without a surface nothing is copied and the slot is still returned.
  for (int32_t p = 0; dst && p < (downward ? height : width); p += 8) {
    CopyFromSheet(dst, downward ? 0 : p, downward ? p : 0, piece);
  }
  return slot;
}

int32_t RowHoverEntered(int32_t evr, TaskRecord* panel) {
  const int32_t row = Panel_RowOfRange(panel, evr);
  // A range that belongs to no row of this panel moves nothing and makes no sound.
  if (row < 0) return 0;
  BatMenu_CursorTo(panel, row);
  SE_Play(SE_MENU_SEL, 0);
  return 0;
}

// ---- Technique list ----

void PaintWazaRow(TaskRecord* panel, int32_t row) {
  const PanelRow* r = Panel_Row(panel, row);
  // The plate has to be the first widget added to a technique row, since it is fetched here as
  // widget 0.
  TaskRecord* part = Panel_RowWidget(panel, row, 0);
  DisplaySurface* dst = part && part->sprite ? SPR_Surf_Get(part->sprite->surface_slot) : nullptr;
  if (!r || !dst) return;
  // The surface is reused when the row receives another entry, so the previous name must be wiped
  // first.
  FillSurfaceRect(dst, nullptr, 0);
  CopyFromSheet(dst, 0, 0, Rect{0, 112, 184, 136});
  const WazaRecord* w = WazaOf(gWazaType, r->entry);
  // An entry outside the type's techniques leaves a bare plate.
  if (!w) return;
  FONT_Set(kFontSlot, FONT_STYLE_OUTLINE, 0);
  FONT_Set_Color(PackScreenColor(192, 192, 255), PackScreenColor(192, 192, 255),
                 PackScreenColor(80, 80, 160));
  // The name goes in as an argument, so a percent sign in it is not read as a format.
  FONT_Printf(dst, 28, 3, "%s", w->name);
}

bool CursorOnSentinel(const MenuPanelData* p, int32_t row) {
  // A negative row counts as a sentinel too, so a missing cursor cannot choose anything.
  return row < 0 || row == p->top_sentinel || row == p->bottom_sentinel;
}

void ChooseWaza(TaskRecord* panel, int32_t row) {
  MenuPanelData* p = Panel_Data(panel);
  const PanelRow* r = Panel_Row(panel, row);
  if (!p || !r || CursorOnSentinel(p, row)) return;
  // Stores the entry, not the row, because a row's entry depends on the scroll position: in a list
  // built at scroll 4, row 1 holds entry 4. The panel stays open; the new menu_state reports the
  // choice, and closing goes through BatMenu_WazaPanel_Close.
  BatMenuPanels.selected_waza = r->entry;
  BatMenuPanels.menu_state = BATMENU_STATE_WAZA_CHOSEN;
}

int32_t WazaRowPressed(int32_t evr, TaskRecord* panel) {
  ChooseWaza(panel, Panel_RowOfRange(panel, evr));
  return 0;
}

int32_t WazaTopPressed(int32_t, TaskRecord* panel) {
  BatMenu_WazaScrollBack(panel);
  return 0;
}

int32_t WazaBottomPressed(int32_t, TaskRecord* panel) {
  BatMenu_WazaScrollForward(panel);
  return 0;
}

// Ties the shared list scrolling to this list's position and row painter. The position lives in
// BatMenuPanels rather than in the panel, so it survives the panel's destruction.
constexpr ListPanel kWazaList{&BatMenuPanels.waza_scroll, PaintWazaRow};

int32_t EaseEdges(TaskRecord* panel, int32_t left_target, int32_t right_target) {
  // The data is used unchecked, so callers must have tested Panel_Data first. Both edges are
  // moved, but only the right edge's result is returned, and CloseEdges reads 1 from it as still
  // moving.
  MenuPanelData* p = Panel_Data(panel);
  Panel_EaseStep(EASE_HALF, &p->left, left_target, 8, EASE_NO_BOUND);
  return Panel_EaseStep(EASE_HALF, &p->right, right_target, 8, EASE_NO_BOUND);
}

int32_t WazaOpenStep(TaskRecord* panel, int32_t) {
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return panel->live_next;
  // Runs on after the edges have arrived, because the rows still need their update in each frame
  // that the panel is open.
  EaseEdges(panel, p->target_left, p->target_right);
  Panel_UpdateRows(panel, EASE_NO_BOUND, PANEL_AREA_BETWEEN_SENTINELS);
  return panel->live_next;
}

int32_t CloseEnter(TaskRecord* panel, int32_t, int32_t) {
  // Inputs go as soon as the close step is entered, so no hover or press can reach a row while the
  // panel shrinks.
  Panel_DeleteInputs(panel);
  return 0;
}

// Converges the edges on their middle; true when the right edge arrived.
bool CloseEdges(TaskRecord* panel, int32_t max_step, int32_t list_area) {
  MenuPanelData* p = Panel_Data(panel);
  // Each edge aims 8 pixels past the middle. Edges at 16 and 248 give c = 132, so the left edge
  // heads for 140 and the right one for 124. The middle is worked out anew each frame from the
  // current edges.
  const int32_t c = (p->left + p->right) / 2;
  const int32_t arrived = EaseEdges(panel, c + 8, c - 8);
  Panel_UpdateRows(panel, max_step, list_area);
  return arrived != 1;
}

int32_t WazaCloseStep(TaskRecord* panel, int32_t) {
  if (!Panel_Data(panel)) return panel->live_next;
  if (!CloseEdges(panel, EASE_NO_BOUND, PANEL_AREA_BETWEEN_SENTINELS)) return panel->live_next;
  // The widgets are deleted before the panel task ends itself. The state becomes done rather than
  // closed so that WazaDone still gets one frame to report the end.
  Panel_DeleteWidgets(panel);
  BatMenuPanels.waza_state = BATMENU_PANEL_DONE;
  return TASK_KILL;
}

int32_t WazaPanelDestroyed(TaskRecord* panel) {
  // Cleared only if it still points to this panel, so destroying an old panel cannot drop the
  // pointer to a newer one.
  if (BatMenuPanels.waza_panel == panel) BatMenuPanels.waza_panel = nullptr;
  return 1;
}

// A sentinel row: strip, arrow, strip, 30 pixels from y.
void BuildWazaSentinel(TaskRecord* panel, int32_t row, int32_t priority, bool top) {
  // A 3 pixel strip, the 24 pixel arrow and another 3 pixel strip fill the 30 pixels. The two
  // speeds are swapped between top and bottom, so the sentinels mirror each other. The arrow's
  // surface is only allocated here.
  const Rect piece{248, 7, 260, 10};
  AddStrip(panel, row, top ? -3 : -2, piece, priority + 2, ANCHOR_OWN_TOP, 0);
  AddStrip(panel, row, top ? -2 : -3, piece, priority + 2, ANCHOR_OWN_BOTTOM, -3);
  AddPart(panel, row, nullptr, priority + 1, 32, 24, ANCHOR_OWN_CENTRE_X, -16, ANCHOR_OWN_TOP, 3);
}

}  // namespace

TaskRecord* BatMenu_CreateCursor(int32_t row, int32_t inset_x, int32_t inset_y, TaskRecord* panel,
                                 int32_t priority) {
  // The cursor is stored in the panel's data and links back to the panel. The rows must already be
  // set up, since the starting position is resolved from the chosen row's anchors.
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return nullptr;
  TaskRecord* t = TASK_Create(TASK_CAT_MENU_CURSOR, TASK_GROUP_SYSTEM, sizeof(PanelCursor));
  if (!t) return nullptr;
  t->links[0] = panel;
  auto* d = static_cast<PanelCursor*>(t->data);
  d->row = row;
  d->inset_x = inset_x;
  d->inset_y = inset_y;
  d->vbar_surface = TiledBar(12, 480, Rect{232, 72, 244, 80}, true);
  t->on_destroy = CursorDestroyed;
  if (TaskSprite* ts = TASK_Spr_Create(t)) {
    ts->surface_slot = TiledBar(640, 12, Rect{244, 60, 252, 72}, false);
    ts->instance = SPR_Find_Free();
    if (ts->instance >= 0 && !SPR_Create_Func(ts->instance, t->tNo, priority, DrawCursor)) {
      // If the sprite cannot be created the cursor still works as a position; it just has no
      // drawing instance.
      ts->instance = -1;
    }
  }
  if (const PanelRow* r = Panel_Row(panel, row)) {
    // Placed directly on its row, so the frame does not glide in from 0, 0 when the panel opens.
    d->x = Panel_ResolveAnchor(&r->anchors[PANEL_EDGE_LEFT], panel, row);
    d->y = Panel_ResolveAnchor(&r->anchors[PANEL_EDGE_TOP], panel, row);
  }
  TASK_Exec_Create(t, 0);
  TASK_Func_Set(t, 0, 0, CursorStep, nullptr);
  TASK_Func_Set(t, 0, 1, TASK_Func_Nop, nullptr);
  TASK_Func_Change(t, 0, 0);
  p->cursor = t;
  return t;
}

int32_t BatMenu_CursorRow(TaskRecord* panel) {
  const PanelCursor* d = CursorData(panel);
  // -1 without a cursor, which ChooseWaza treats like a sentinel and ignores.
  return d ? d->row : -1;
}

void BatMenu_CursorTo(TaskRecord* panel, int32_t row) {
  // A row that does not exist leaves the cursor where it was.
  if (PanelCursor* d = CursorData(panel); d && Panel_Row(panel, row)) d->row = row;
}

int32_t BatMenu_CursorUp(TaskRecord* panel, int32_t scroll_allowed) {
  MenuPanelData* p = Panel_Data(panel);
  PanelCursor* d = CursorData(panel);
  if (!p || !d) return 0;
  const int32_t c = d->row;
  // Returns 1 on the top sentinel and 2 on the first list row when scrolling is allowed; the
  // cursor stays put and the caller may scroll. 0 means it moved or had nowhere to go. The c >= 0
  // test keeps a negative row from matching a sentinel that is itself negative.
  if (c == p->top_sentinel && c >= 0) return 1;
  if (c == p->first && scroll_allowed) return 2;
  const PanelRow* r = Panel_Row(panel, c);
  int32_t to = r ? r->prev : -1;
  // The spare row is linked between the others but must not be selected. In a freshly built list
  // with 16 visible rows, the spare is 17 and the bottom sentinel 18, so going up from 18 passes
  // over 17 and lands on 16.
  if (to >= 0 && to == p->spare) to = p->rows[to].prev;
  if (to < 0) return 0;
  d->row = to;
  SE_Play(SE_MENU_SEL, 0);
  return 0;
}

int32_t BatMenu_CursorDown(TaskRecord* panel, int32_t scroll_allowed) {
  // Mirror of BatMenu_CursorUp with the same results: 1 on the bottom sentinel, 2 on the last list
  // row when scrolling is allowed, 0 otherwise.
  MenuPanelData* p = Panel_Data(panel);
  PanelCursor* d = CursorData(panel);
  if (!p || !d) return 0;
  const int32_t c = d->row;
  if (c == p->bottom_sentinel && c >= 0) return 1;
  if (c == p->last && scroll_allowed) return 2;
  const PanelRow* r = Panel_Row(panel, c);
  int32_t to = r ? r->next : -1;
  // Reached from the last row when scrolling is not allowed: the step goes over the spare to the
  // row behind it.
  if (to >= 0 && to == p->spare) to = p->rows[to].next;
  if (to < 0) return 0;
  d->row = to;
  SE_Play(SE_MENU_SEL, 0);
  return 0;
}

TaskRecord* BatMenu_CreateWazaPanel(int32_t type, int32_t start_x, int32_t target_left,
                                    int32_t target_right, int32_t top, int32_t visible_max,
                                    int32_t priority) {
  const int32_t total = WazaCount(type);
  // The menu checks the count first; a type without techniques gets no list
  // here either.
  if (total <= 0) return nullptr;
  TaskRecord* panel = Panel_Create(priority);
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return nullptr;
  panel->on_destroy = WazaPanelDestroyed;
  // Set before any row is painted, since PaintWazaRow looks the names up by this type.
  gWazaType = type;
  // Both edges start at the same x, so the panel opens from zero width towards its two targets.
  p->left = p->right = start_x;
  p->target_left = target_left;
  p->target_right = target_right;
  p->top = top;
  p->total = total;
  // The smallest of visible_max, the total and PANEL_VISIBLE_MAX. A total of 9 with a visible_max
  // of 16 shows at most 9 rows, and the list scrolls only if some techniques are left over.
  const int32_t v = std::clamp(std::min(visible_max, total), 1, int32_t{PANEL_VISIBLE_MAX});
  const bool scrolls = v < total;
  p->visible = v;
  // The kept position may come from a longer list. With 20 techniques and 16 visible rows the last
  // valid start is 4, so a kept 10 becomes 4.
  const int32_t start = std::clamp(BatMenuPanels.waza_scroll, 0, total - v);
  BatMenuPanels.waza_scroll = start;

  int32_t y = top;
  // Top sentinel.
  p->top_sentinel = 0;
  {
    const int32_t codes[4] = {ANCHOR_PANEL_LEFT, ANCHOR_PANEL_TOP, ANCHOR_PANEL_RIGHT,
                              ANCHOR_PANEL_TOP};
    const int32_t offsets[4] = {0, 0, 0, 30};
    Panel_SetRow(panel, 0, -1, PANEL_CLIP_PANEL, codes, offsets, EASE_JUMP);
    BuildWazaSentinel(panel, 0, priority, true);
    y += 30;
    // Only a scrolling list gives its sentinels an event range; in a short list they are mere
    // decoration.
    if (scrolls && AddRowRange(panel, 0, 3) >= 0) {
      EVR_Set_Hover_Func(p->rows[0].evr, RowHoverEntered, nullptr, nullptr, nullptr);
      EVR_Set_Input_Func(p->rows[0].evr, EVR_BUTTON_MOUSE_LEFT, WazaTopPressed, WazaTopPressed,
                         nullptr, nullptr);
    }
  }
  // Visible rows, then the spare.
  const int32_t rows = v + (scrolls ? 1 : 0);
  for (int32_t i = 1; i <= rows; ++i) {
    y += 3;
    const int32_t codes[4] = {ANCHOR_PANEL_LEFT, ANCHOR_ABSOLUTE, ANCHOR_PANEL_LEFT,
                              ANCHOR_ABSOLUTE};
    // The row takes in the 3 pixel gap above its plate, so neighbouring ranges touch and the mouse
    // finds no dead strip between them. With top 0, row 1 spans 30 to 57 and row 2 spans 57 to 84.
    const int32_t offsets[4] = {4, y - 3, 188, y + kWazaPlateHeight};
    // When the list starts at its last position, the spare's entry equals the total. PaintWazaRow
    // finds no technique for it and leaves the plate bare.
    Panel_SetRow(panel, i, start + i - 1, PANEL_CLIP_LIST, codes, offsets, EASE_JUMP);
    AddPart(panel, i, nullptr, priority + 1, kWazaPlateWidth, kWazaPlateHeight, ANCHOR_OWN_LEFT, 0,
            ANCHOR_OWN_TOP, 3);
    y += kWazaPlateHeight;
    if (AddRowRange(panel, i, 4) >= 0) {
      EVR_Set_Hover_Func(p->rows[i].evr, RowHoverEntered, nullptr, nullptr, nullptr);
      EVR_Set_Input_Func(p->rows[i].evr, EVR_BUTTON_MOUSE_LEFT, WazaRowPressed, nullptr, nullptr,
                         nullptr);
    }
  }
  p->first = 1;
  p->last = v;
  if (scrolls) {
    p->spare = v + 1;
    // The spare takes no mouse input and no cursor frame as long as its range is disabled.
    EVR_Set_Disable(p->rows[p->spare].evr, 1);
    // The spare adds no height, so its 27 pixels are taken back before the bottom is fixed.
    y -= kWazaRowHeight;
  }
  // Bottom sentinel.
  const int32_t bottom = rows + 1;
  p->bottom_sentinel = bottom;
  y += 30;
  // The panel height is 30 + 27 for each visible row + 30; nine rows from top 0 end at 303.
  p->bottom = y;
  {
    const int32_t codes[4] = {ANCHOR_PANEL_LEFT, ANCHOR_PANEL_BOTTOM, ANCHOR_PANEL_RIGHT,
                              ANCHOR_PANEL_BOTTOM};
    const int32_t offsets[4] = {0, -30, 0, 0};
    Panel_SetRow(panel, bottom, -1, PANEL_CLIP_PANEL, codes, offsets, EASE_JUMP);
    BuildWazaSentinel(panel, bottom, priority, false);
    if (scrolls && AddRowRange(panel, bottom, 3) >= 0) {
      EVR_Set_Hover_Func(p->rows[bottom].evr, RowHoverEntered, nullptr, nullptr, nullptr);
      EVR_Set_Input_Func(p->rows[bottom].evr, EVR_BUTTON_MOUSE_LEFT, WazaBottomPressed,
                         WazaBottomPressed, nullptr, nullptr);
    }
  }
  Panel_LinkRows(panel, 0, bottom);
  // The rectangles are worked out only now because the bottom sentinel is anchored to the panel's
  // bottom, which was not known until the rows were counted.
  for (int32_t r = 0; r <= bottom; ++r) Panel_InitRowRect(panel, r);
  for (int32_t r = 1; r <= rows; ++r) PaintWazaRow(panel, r);

  if (scrolls) {
    p->scroll_bar =
        Panel_CreateScrollBar(priority + 1, panel, p->bottom - 60, 24, BatMenu_WazaApplyThumb);
    if (auto* bar = Panel_Widget<PanelScrollBar>(p->scroll_bar)) {
      Panel_SetAnchor(&bar->x, ANCHOR_PANEL_RIGHT, -18, -1, EASE_HALF);
      Panel_SetAnchor(&bar->y, ANCHOR_PANEL_TOP, 30, -1, EASE_JUMP);
      // The x anchor eases, so the current position is set by hand to keep the bar from sliding in
      // from elsewhere.
      bar->current_x = Panel_ResolveAnchor(&bar->x, panel, -1);
      bar->track_top = Panel_ResolveAnchor(&bar->y, panel, -1);
      Panel_SetThumb(panel, start);
    }
  }
  // The cursor starts in the middle: row 8 of 16 visible rows, row 5 of 9.
  BatMenu_CreateCursor(p->first + (p->last - p->first) / 2, 4, 6, panel, priority);
  const Rect border{232, 0, 240, 12};
  p->left_border = Panel_CreateBorderLine(0, 2, &border, panel, priority + 2);
  AddWidgetAnchors(p->left_border, ANCHOR_PANEL_LEFT, -8, ANCHOR_PANEL_TOP, -12);
  p->right_border = Panel_CreateBorderLine(1, 2, &border, panel, priority + 2);
  AddWidgetAnchors(p->right_border, ANCHOR_PANEL_RIGHT, 0, ANCHOR_PANEL_TOP, -12);
  BatMenu_ListArrows(panel);

  // The steps are only registered here; the caller starts the panel by changing to step 0, as
  // WazaOpen does.
  TASK_Func_Set(panel, 0, 0, WazaOpenStep, nullptr);
  TASK_Func_Set(panel, 0, 1, TASK_Func_Nop, nullptr);
  TASK_Func_Set(panel, 0, kWazaCloseStep, WazaCloseStep, CloseEnter);
  return panel;
}

void BatMenu_WazaScrollForward(TaskRecord* panel) {
  BatMenu_ListScrollForward(panel, kWazaList);
}

void BatMenu_WazaScrollBack(TaskRecord* panel) {
  BatMenu_ListScrollBack(panel, kWazaList);
}

void BatMenu_WazaApplyThumb(TaskRecord* panel) {
  BatMenu_ListApplyThumb(panel, kWazaList);
}

namespace {

// ---- Technique panel handlers ----

int32_t WazaOpen() {
  BatMenuPanels.waza_panel =
      BatMenu_CreateWazaPanel(BatMenuPanels.selected_type, 132, 16, 248, 0, 16, 10);
  if (!BatMenuPanels.waza_panel) {
    // Back to closed on failure, so that the open is not tried again every frame.
    BatMenuPanels.waza_state = BATMENU_PANEL_CLOSED;
    return 0;
  }
  TASK_Func_Change(BatMenuPanels.waza_panel, 0, 0);
  SE_Play(SE_MENU_OPEN, 0);
  BatMenuPanels.waza_state = BATMENU_PANEL_ACTIVE;
  return 0;
}

// The thumb moved by its own height (up when `dir` is -1) and applied,
// also when it already stood at that end.
void PageThumb(TaskRecord* panel, int32_t dir) {
  BatMenu_ListThumbPage(panel, dir);
  BatMenu_WazaApplyThumb(panel);
}

bool CancelPressed() {
  // Either cancel button of the pad or the right mouse button.
  return (GamePad.pressed & (PAD_BUTTON2 | PAD_BUTTON9)) != 0 ||
         (MouseButtonState & MOUSE_RIGHT_PRESSED) != 0;
}

int32_t WazaActive() {
  TaskRecord* panel = BatMenuPanels.waza_panel;
  MenuPanelData* p = Panel_Data(panel);
  // Handles one action per frame, in the order of the tests below, and returns 1 if there was one
  // and 0 otherwise.
  if (!p) return 0;
  const uint16_t repeat = GamePad.repeat;
  if (repeat & PAD_UP) {
    // Any result but 0 means the cursor stands at the edge of the list, so the list moves under it
    // instead.
    if (BatMenu_CursorUp(panel, 1)) BatMenu_WazaScrollBack(panel);
  } else if (repeat & PAD_DOWN) {
    if (BatMenu_CursorDown(panel, 1)) BatMenu_WazaScrollForward(panel);
  } else if (repeat & PAD_LEFT) {
    if (p->scroll_bar) {
      PageThumb(panel, -1);
    } else {
      // A list without a scroll bar is fully visible, so left and right jump to its first and last
      // row instead of paging.
      BatMenu_CursorTo(panel, p->first);
    }
    SE_Play(SE_MENU_SEL, 0);
  } else if (repeat & PAD_RIGHT) {
    if (p->scroll_bar) {
      PageThumb(panel, 1);
    } else {
      BatMenu_CursorTo(panel, p->last);
    }
    SE_Play(SE_MENU_SEL, 0);
  } else if (CancelPressed()) {
    SE_Play(SE_MENU_CLOSE, 0);
    // Only reports the cancel. The panel stays active until BatMenu_WazaPanel_Close starts its
    // closing.
    BatMenuPanels.menu_state = BATMENU_STATE_WAZA_CANCEL;
  } else if (GamePad.pressed & PAD_BUTTON1) {
    // The press is used up here, so code that reads the pad later in the frame does not take it as
    // a second confirmation.
    GamePad.pressed &= static_cast<uint16_t>(~PAD_BUTTON1);
    ChooseWaza(panel, BatMenu_CursorRow(panel));
  } else {
    return 0;
  }
  return 1;
}

int32_t WazaDone() {
  BatMenuPanels.waza_state = BATMENU_PANEL_CLOSED;
  // Returned in a single frame, since the closed state set just above has no handler and
  // BatMenu_WazaPanel_Exec then gives 0.
  return -999;
}

// ---- Command list ----

int32_t CommandPanelDestroyed(TaskRecord* panel) {
  if (BatMenuPanels.command_panel == panel) BatMenuPanels.command_panel = nullptr;
  return 1;
}

void DrawCommandPart(int32_t instance) {
  TaskRecord* t = Panel_InstanceTask(instance);
  DisplaySurface* dst = Target();
  if (!t || !dst || !t->sprite) return;
  auto* d = static_cast<PanelPart*>(t->data);
  const Rect saved = ScreenClipRect;
  // Clipped to the panel's list area, so plates and labels are uncovered as the edges move apart.
  SetClip(Panel_ClipRect(Panel_Owner(t), PANEL_CLIP_LIST));
  if (DisplaySurface* plate = SPR_Surf_Get(d->second_surface)) {
    // The plate is blended and the label is copied over it, which is why each command keeps two
    // surfaces.
    BltAddLevel(dst, d->x.value, d->y.value, plate, nullptr, 24, 0, 1);
  }
  if (DisplaySurface* label = SPR_Surf_Get(t->sprite->surface_slot)) {
    BltClipped(dst, d->x.value, d->y.value, label, nullptr, 1);
  }
  SetClip(saved);
}

int32_t CommandOpenStep(TaskRecord* panel, int32_t) {
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return panel->live_next;
  EaseEdges(panel, p->target_left, p->target_right);
  Panel_UpdateRows(panel, 48, PANEL_AREA_FULL_HEIGHT);
  return panel->live_next;
}

int32_t CommandCloseStep(TaskRecord* panel, int32_t) {
  if (!Panel_Data(panel)) return panel->live_next;
  if (!CloseEdges(panel, 48, PANEL_AREA_FULL_HEIGHT)) return panel->live_next;
  Panel_DeleteWidgets(panel);
  // As in WazaCloseStep, the done state gives the handler one more frame, here to return 2.
  BatMenuPanels.command_state = BATMENU_PANEL_DONE;
  return TASK_KILL;
}

int32_t CommandOpen() {
  // Seven rows from top 16 at a pitch of 56 end at 16 + 7 * 56 = 408, within the panel's bottom of
  // 480.
  BatMenuPanels.command_panel = BatMenu_CreateCommandPanel(0, 0, 232, 16, 7, 10);
  if (!BatMenuPanels.command_panel) {
    BatMenuPanels.command_state = BATMENU_PANEL_CLOSED;
    return 0;
  }
  TASK_Func_Change(BatMenuPanels.command_panel, 0, 0);
  SE_Play(SE_MENU_OPEN, 0);
  BatMenuPanels.command_state = BATMENU_PANEL_ACTIVE;
  return 0;
}

int32_t CommandActive() {
  TaskRecord* panel = BatMenuPanels.command_panel;
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return 0;
  const uint16_t repeat = GamePad.repeat;
  if (repeat & PAD_UP) {
    // The result is dropped because this list has nothing to scroll. Passing 1 still matters: it
    // stops the cursor at the first row, as it does at the last row below.
    BatMenu_CursorUp(panel, 1);
  } else if (repeat & PAD_DOWN) {
    BatMenu_CursorDown(panel, 1);
  } else if (repeat & PAD_LEFT) {
    BatMenu_CursorTo(panel, p->first);
    SE_Play(SE_MENU_SEL, 0);
  } else if (repeat & PAD_RIGHT) {
    BatMenu_CursorTo(panel, p->last);
    SE_Play(SE_MENU_SEL, 0);
  } else if (CancelPressed()) {
    SE_Play(SE_MENU_CLOSE, 0);
    // Unlike the technique list, this panel starts its own closing on cancel and leaves menu_state
    // alone.
    TASK_Func_Change(panel, 0, kCommandCloseStep);
    BatMenuPanels.command_state = BATMENU_PANEL_CLOSING;
  } else if ((GamePad.pressed & PAD_BUTTON1) || (MouseButtonState & MOUSE_LEFT_PRESSED)) {
    const int32_t row = BatMenu_CursorRow(panel);
    BatMenuPanels.last_command = row;
    BatMenuPanels.menu_state = BatMenu_CommandMenuState(BatMenu_ListEntry(p, row));
  }
  return 0;
}

int32_t CommandDone() {
  BatMenuPanels.command_state = BATMENU_PANEL_CLOSED;
  return 2;
}

using PanelHandler = int32_t (*)();

PanelHandler WazaHandler(int32_t state) {
  switch (state) {
    case BATMENU_PANEL_OPEN:
      return WazaOpen;
    case BATMENU_PANEL_ACTIVE:
      return WazaActive;
    case BATMENU_PANEL_DONE:
      return WazaDone;
    // Closed and closing have no handler. During closing the panel's task does the work and sets
    // the done state itself.
    default:
      return nullptr;
  }
}

PanelHandler CommandHandler(int32_t state) {
  switch (state) {
    case BATMENU_PANEL_OPEN:
      return CommandOpen;
    case BATMENU_PANEL_ACTIVE:
      return CommandActive;
    case BATMENU_PANEL_DONE:
      return CommandDone;
    default:
      return nullptr;
  }
}

}  // namespace

TaskRecord* BatMenu_CreateCommandPanel(int32_t start_x, int32_t target_left, int32_t target_right,
                                       int32_t top, int32_t visible, int32_t priority) {
  TaskRecord* panel = Panel_Create(priority);
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return nullptr;
  panel->on_destroy = CommandPanelDestroyed;
  p->left = p->right = start_x;
  p->target_left = target_left;
  p->target_right = target_right;
  p->top = top;
  p->total = 75;
  // Capped at the number of commands, because the row index is also used to read kCommandLabels.
  const int32_t rows = std::clamp(visible, 1, int32_t{BATMENU_COMMAND_COUNT});
  p->visible = rows;
  p->first = 0;
  p->last = rows - 1;
  p->bottom = 480;
  int32_t y = top;
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t codes[4] = {ANCHOR_PANEL_LEFT, ANCHOR_ABSOLUTE, ANCHOR_PANEL_RIGHT,
                              ANCHOR_ABSOLUTE};
    // Rows are 60 pixels high at a pitch of 56, so neighbours overlap by 4: with top 16, row 0
    // spans 12 to 72 and row 1 spans 68 to 128. The plate sits 4 below the row's top, which is y
    // itself.
    const int32_t offsets[4] = {0, y - 4, 0, y + kCommandPitch};
    Panel_SetRow(panel, i, i, PANEL_CLIP_LIST, codes, offsets, EASE_JUMP);
    TaskRecord* part = AddPart(panel, i, DrawCommandPart, priority + 1, kCommandWidth,
                               kCommandHeight, ANCHOR_OWN_LEFT, 0, ANCHOR_OWN_TOP, 4);
    if (auto* d = Panel_Widget<PanelPart>(part)) {
      if (DisplaySurface* label = SPR_Surf_Get(part->sprite->surface_slot)) {
        FONT_Set(kFontSlot, FONT_STYLE_OUTLINE, 0);
        FONT_Set_Color(PackScreenColor(255, 160, 160), PackScreenColor(255, 160, 160),
                       PackScreenColor(0, 0, 0));
        // Each label is painted once, at creation, as the command rows keep their entries; the
        // open step only moves them.
        FONT_Printf(label, 64, 10, "%s", kCommandLabels[i]);
      }
      d->second_surface = SPR_Surf_Create(kCommandWidth, kCommandHeight, 0);
      CopyFromSheet(SPR_Surf_Get(d->second_surface), 0, 0, Rect{0, 136, 172, 168});
    }
    y += kCommandPitch;
    if (AddRowRange(panel, i, 4) >= 0) {
      EVR_Set_Hover_Func(p->rows[i].evr, RowHoverEntered, nullptr, nullptr, nullptr);
    }
  }
  Panel_LinkRows(panel, 0, rows - 1);
  for (int32_t r = 0; r < rows; ++r) Panel_InitRowRect(panel, r);
  BatMenu_CreateCursor(0, 12, 4, panel, priority);
  TASK_Func_Set(panel, 0, 0, CommandOpenStep, nullptr);
  TASK_Func_Set(panel, 0, kCommandCloseStep, CommandCloseStep, CloseEnter);
  return panel;
}

uint8_t BatMenu_CommandMenuState(int32_t command) {
  // An index out of range gives back the current menu_state, so the assignment in CommandActive
  // then changes nothing.
  if (command < 0 || command >= BATMENU_COMMAND_COUNT) return BatMenuPanels.menu_state;
  return kCommandStates[command];
}

int32_t BatMenu_WazaPanel_Exec() {
  PanelHandler h = WazaHandler(BatMenuPanels.waza_state);
  return h ? h() : 0;
}

int32_t BatMenu_CommandPanel_Exec() {
  int32_t result = 0;
  // A result of 1 would run the handler of the new state in the same frame. The handlers here
  // return 0 or 2, so one call is made per frame.
  for (PanelHandler h = CommandHandler(BatMenuPanels.command_state); h;
       h = CommandHandler(BatMenuPanels.command_state)) {
    result = h();
    if (result != 1) break;
  }
  return result;
}

void BatMenu_WazaPanel_Close() {
  if (!BatMenuPanels.waza_panel) return;
  // Entering the close step removes the inputs through CloseEnter; WazaCloseStep sets the done
  // state once the panel has shrunk, and the next Exec returns -999. Without a panel the state is
  // left as it is.
  TASK_Func_Change(BatMenuPanels.waza_panel, 0, kWazaCloseStep);
  BatMenuPanels.waza_state = BATMENU_PANEL_CLOSING;
}

// From here on, thin wrappers give other list windows the helpers of the unnamed namespace, so
// those windows share one behaviour with the panels above.
void BatMenu_SheetCopy(DisplaySurface* dst, int32_t x, int32_t y, const Rect& piece) {
  CopyFromSheet(dst, x, y, piece);
}
void BatMenu_WidgetAnchors(TaskRecord* widget, int32_t x_code, int32_t x_offset, int32_t y_code,
                           int32_t y_offset) {
  AddWidgetAnchors(widget, x_code, x_offset, y_code, y_offset);
}
TaskRecord* BatMenu_RowPart(TaskRecord* panel, int32_t row, SpriteDrawFunc draw, int32_t priority,
                            int32_t width, int32_t height, int32_t x_code, int32_t x_offset,
                            int32_t y_code, int32_t y_offset) {
  return AddPart(panel, row, draw, priority, width, height, x_code, x_offset, y_code, y_offset);
}
TaskRecord* BatMenu_RowStrip(TaskRecord* panel, int32_t row, int32_t speed, const Rect& piece,
                             int32_t priority, int32_t y_code, int32_t y_offset) {
  return AddStrip(panel, row, speed, piece, priority, y_code, y_offset);
}
int32_t BatMenu_RowRange(TaskRecord* panel, int32_t row, int32_t group) {
  return AddRowRange(panel, row, group);
}
int32_t BatMenu_RowHoverEntered(int32_t evr, TaskRecord* panel) {
  return RowHoverEntered(evr, panel);
}
int32_t BatMenu_PanelEaseEdges(TaskRecord* panel, int32_t left_target, int32_t right_target) {
  // The panel must have its data, as EaseEdges does not check it.
  return EaseEdges(panel, left_target, right_target);
}
int32_t BatMenu_PanelCloseEnter(TaskRecord* panel, int32_t row, int32_t step) {
  return CloseEnter(panel, row, step);
}
bool BatMenu_PanelCloseEdges(TaskRecord* panel, int32_t max_step, int32_t list_area) {
  // Call it once per frame from a close step until it returns true, then delete the widgets, as
  // WazaCloseStep does.
  return CloseEdges(panel, max_step, list_area);
}
bool BatMenu_CancelPressed() {
  return CancelPressed();
}
