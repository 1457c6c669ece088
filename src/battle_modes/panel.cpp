/*
 * Runs the list panels of the menus: a panel task holds a table of rows, and the widgets on it are
 * tasks of their own that point back to it through links[0]. Positions are written as anchors
 * relative to a row or the panel; Panel_UpdateRows resolves them and eases the row rectangles,
 * then the widget steps resolve their own anchors and the draw callbacks copy prepared surfaces
 * under the panel's clip. Scrolling relinks a ring of rows around one spare instead of creating
 * any. The scroll bar turns mouse input into a thumb position and reports it through the panel's
 * apply callback.
 */
#include "battle_modes/panel.h"

#include <algorithm>
#include <cstdlib>

#include "host/input.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "stage/evr.h"
#include "stage/sprite.h"

// Slot of the sheet that the strips, borders, bars and arrows are cut from. It must be set before
// those widgets are created, because their surfaces are filled once, at creation.
int32_t PanelMenuSheet = -1;

int32_t Handler_True(TaskRecord*) {
  return 1;
}

namespace {

constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kBorderPeriod = 12;
constexpr int32_t kBarPieceWidth = 16;
constexpr int32_t kBarPieceHeight = 8;
// Left edges on the sheet of the scroll bar's track and thumb pieces; BuildBar stacks three
// 8-pixel pieces from the chosen column.
constexpr int32_t kTrackColumn = 264;
constexpr int32_t kThumbColumn = 280;
// How far sideways, in pixels, the pointer may stray before a drag stops following it.
constexpr int32_t kDragReach = 64;
constexpr uint32_t kPulseMs = 1000;

// Also rejects -1, which the row links and the panel's row indexes use for "none".
bool RowIndexOk(int32_t row) {
  return row >= 0 && row < PANEL_ROW_COUNT;
}

int32_t RectEdge(const Rect& r, int32_t edge) {
  switch (edge) {
    case PANEL_EDGE_LEFT:
      return r.left;
    case PANEL_EDGE_TOP:
      return r.top;
    case PANEL_EDGE_RIGHT:
      return r.right;
    default:
      return r.bottom;
  }
}

int32_t* RectEdgeRef(Rect* r, int32_t edge) {
  switch (edge) {
    case PANEL_EDGE_LEFT:
      return &r->left;
    case PANEL_EDGE_TOP:
      return &r->top;
    case PANEL_EDGE_RIGHT:
      return &r->right;
    default:
      return &r->bottom;
  }
}

// Codes list the edges as left, right, top, bottom.
int32_t CodeEdge(int32_t c) {
  static const int32_t kEdges[4] = {PANEL_EDGE_LEFT, PANEL_EDGE_RIGHT, PANEL_EDGE_TOP,
                                    PANEL_EDGE_BOTTOM};
  return kEdges[c & 3];
}

// Returns a copy, since the clip is one global that the next SetScreenClipRect overwrites. Each
// routine here that changes the clip puts this copy back before it returns.
Rect SaveClip() {
  return ScreenClipRect;
}

void SetClip(const Rect& r) {
  SetScreenClipRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// RenderTarget points to a surface pointer, so both levels can be null; the draw callbacks skip
// their work in either case.
DisplaySurface* Target() {
  return RenderTarget ? *RenderTarget : nullptr;
}

// Copies the sheet piece side by side (or downward) over the whole surface,
// with the clip opened to the surface so that nothing past 640 x 480 is cut.
void TilePiece(int32_t slot, const Rect& piece, bool downward) {
  DisplaySurface* dst = SPR_Surf_Get(slot);
  DisplaySurface* sheet = SPR_Surf_Get(PanelMenuSheet);
  int32_t w = 0, h = 0;
  if (!dst || !sheet || !SPR_Surf_Size(slot, &w, &h)) return;
  const int32_t pw = piece.right - piece.left, ph = piece.bottom - piece.top;
  // A piece without width or height would leave the loops below without progress.
  if (pw <= 0 || ph <= 0) return;
  const Rect saved = SaveClip();
  SetScreenClipRect(0, 0, w, h);
  if (downward) {
    for (int32_t y = 0; y < h; y += ph) BltClipped(dst, 0, y, sheet, &piece, 0);
  } else {
    for (int32_t x = 0; x < w; x += pw) BltClipped(dst, x, 0, sheet, &piece, 0);
  }
  SetClip(saved);
}

// A widget task: parent link to the panel, a sprite record with a callback
// instance, Exec row 0 on its step with the default step behind it.
TaskRecord* CreateWidget(int32_t category, int32_t data_size, TaskRecord* panel, int32_t priority,
                         TaskFunc step, SpriteDrawFunc draw) {
  TaskRecord* t = TASK_Create(category, TASK_GROUP_SYSTEM, data_size);
  if (!t) return nullptr;
  t->links[0] = panel;
  // The task is returned even when no sprite record or instance could be had. Such a widget steps
  // but is not drawn, and that is why the creators test t->sprite before they store a surface in
  // it.
  if (TaskSprite* ts = TASK_Spr_Create(t)) {
    ts->instance = SPR_Find_Free();
    if (ts->instance >= 0 && !SPR_Create_Func(ts->instance, t->tNo, priority, draw)) {
      ts->instance = -1;
    }
  }
  TASK_Exec_Create(t, 0);
  TASK_Func_Set(t, 0, 0, step, nullptr);
  TASK_Func_Set(t, 0, 1, TASK_Func_Nop, nullptr);
  TASK_Func_Change(t, 0, 0);
  return t;
}

DisplaySurface* SpriteSurface(TaskRecord* t) {
  return t && t->sprite ? SPR_Surf_Get(t->sprite->surface_slot) : nullptr;
}

// Takes off one period at most, so the caller must not add more than a period at a time; the
// creators clamp the speed for that reason. With period 12, an offset of 10 and a speed of 5 give
// 15, which becomes 3.
int32_t WrapOffset(int32_t offset, int32_t period) {
  if (period <= 0) return 0;
  if (offset >= period) return offset - period;
  if (offset <= -period) return offset + period;
  return offset;
}

void ResolveWidgetAnchors(PanelAnchor* x, PanelAnchor* y, TaskRecord* panel, int32_t row) {
  x->value = Panel_ResolveAnchor(x, panel, row);
  y->value = Panel_ResolveAnchor(y, panel, row);
}

// Releases only the extra surface the part holds itself; the main one belongs to the sprite
// record.
int32_t PartDestroyed(TaskRecord* t) {
  if (auto* d = static_cast<PanelPart*>(t->data)) SPR_Surf_Release(&d->second_surface);
  return 1;
}

int32_t RowLineStep(TaskRecord* t, int32_t) {
  auto* d = static_cast<PanelRowLine*>(t->data);
  ResolveWidgetAnchors(&d->x, &d->y, Panel_Owner(t), d->row);
  d->offset = WrapOffset(d->offset + d->speed, d->period);
  return t->live_next;
}

void DrawRowLine(int32_t instance) {
  TaskRecord* t = Panel_InstanceTask(instance);
  DisplaySurface* src = SpriteSurface(t);
  // Besides a missing surface this catches a dead owner task: Panel_InstanceTask then gives null
  // and SpriteSurface passes it on, so t->data below is read only from a live task.
  if (!src || !Target()) return;
  auto* d = static_cast<PanelRowLine*>(t->data);
  TaskRecord* panel = Panel_Owner(t);
  const PanelRow* row = Panel_Row(panel, d->row);
  const Rect saved = SaveClip();
  // The strip moves under a fixed window. A row marked PANEL_CLIP_OWN gets the panel's clip here,
  // since Panel_ClipRect knows only the list area and the panel.
  SetClip(Panel_ClipRect(panel, row ? row->clip : PANEL_CLIP_PANEL));
  BltClipped(Target(), d->x.value + d->offset, d->y.value, src, nullptr, 1);
  SetClip(saved);
}

int32_t BorderLineStep(TaskRecord* t, int32_t) {
  auto* d = static_cast<PanelBorderLine*>(t->data);
  ResolveWidgetAnchors(&d->x, &d->y, Panel_Owner(t), -1);
  d->offset = WrapOffset(d->offset + d->speed, d->period);
  return t->live_next;
}

void DrawBorderLine(int32_t instance) {
  TaskRecord* t = Panel_InstanceTask(instance);
  DisplaySurface* src = SpriteSurface(t);
  if (!src || !Target()) return;
  auto* d = static_cast<PanelBorderLine*>(t->data);
  const Rect c = Panel_ClipRect(Panel_Owner(t), PANEL_CLIP_PANEL);
  const Rect saved = SaveClip();
  // Widened by the border's own width on both sides, because the borders may stand just outside
  // the panel's left and right edges.
  SetClip(Rect{c.left - d->width, c.top, c.right + d->width, c.bottom});
  BltClipped(Target(), d->x.value, d->y.value + d->offset, src, nullptr, 1);
  SetClip(saved);
}

// Keeps the whole thumb on the track. With the track at 100, 160 high, and a thumb of 40, the top
// stays within 100 to 220. If the two limits ever cross, the track's top wins.
int32_t ClampThumb(const PanelScrollBar* d, int32_t top) {
  const int32_t lowest = d->track_top + d->track_height - d->thumb_height;
  return std::max(d->track_top, std::min(top, lowest));
}

int32_t ScrollBarStep(TaskRecord* t, int32_t) {
  auto* d = static_cast<PanelScrollBar*>(t->data);
  ResolveWidgetAnchors(&d->x, &d->y, Panel_Owner(t), -1);
  // The bar slides sideways toward its anchor by half the distance, at least 8 pixels a step: 20
  // pixels away it moves 10, then 8, then arrives. Vertically it follows its anchor at once.
  Panel_EaseStep(EASE_HALF, &d->current_x, d->x.value, 8, EASE_NO_BOUND);
  d->track_top = d->y.value;
  // The mouse range is the 16-pixel bar with 4 pixels to spare on either side. It covers the whole
  // track, so the handlers must find out for themselves whether the pointer is on the thumb.
  EVR_Set_Rect(d->evr, d->current_x - 4, d->track_top, d->current_x + 20,
               d->track_top + d->track_height);
  return t->live_next;
}

// Gives the tint level of a hovered thumb, swinging between 32 and 52. Each turn flips the
// direction and restarts the timer, so the progress counts from the turning point: rising, a
// progress of 20 gives 52 and turns; falling, 20 gives 32 and turns again.
int32_t PulseLevel(PanelScrollBar* d) {
  const int32_t p = GetTimerProgress(&d->pulse, 30, 1);
  if (d->pulse_direction == 0) {
    const int32_t level = 32 + p;
    if (level > 51) {
      d->pulse_direction = 1;
      StartIntervalTimer(&d->pulse, kPulseMs);
    }
    return level;
  }
  const int32_t level = 52 - p;
  if (level <= 32) {
    d->pulse_direction = 0;
    StartIntervalTimer(&d->pulse, kPulseMs);
  }
  return level;
}

void DrawScrollBar(int32_t instance) {
  TaskRecord* t = Panel_InstanceTask(instance);
  DisplaySurface* track = SpriteSurface(t);
  if (!track || !Target()) return;
  auto* d = static_cast<PanelScrollBar*>(t->data);
  const Rect saved = SaveClip();
  // A negative clip leaves the current clip in force. Otherwise the bar may show only from 8
  // pixels right of the panel to the screen's edge, within the height of the chosen clip.
  if (d->clip >= 0) {
    const Rect c = Panel_ClipRect(Panel_Owner(t), d->clip);
    SetClip(Rect{c.right + 8, c.top, kScreenWidth, c.bottom});
  }
  BltClipped(Target(), d->current_x, d->track_top, track, nullptr, 1);
  if (DisplaySurface* thumb = SPR_Surf_Get(d->thumb_surface)) {
    if (!d->hovered) {
      BltClipped(Target(), d->current_x, d->thumb_top, thumb, nullptr, 1);
    } else {
      const int32_t level = PulseLevel(d);
      BltTint(Target(), d->current_x, d->thumb_top, thumb, nullptr, level, level, level, 0, 1);
    }
  }
  SetClip(saved);
}

// The thumb surface and the mouse range belong to the bar and go with it; the track's surface
// hangs on the sprite record.
int32_t ScrollBarDestroyed(TaskRecord* t) {
  if (auto* d = static_cast<PanelScrollBar*>(t->data)) {
    SPR_Surf_Release(&d->thumb_surface);
    EVR_Delete(d->evr);
    d->evr = -1;
  }
  return 1;
}

// A 16-pixel-wide bar of the given height: top cap, middle pieces, bottom cap.
int32_t BuildBar(int32_t column, int32_t piece_y, int32_t height) {
  // The caller owns the returned slot. At least one pixel of height is requested even for an empty
  // bar.
  const int32_t slot = SPR_Surf_Create(kBarPieceWidth, std::max(height, 1), 0);
  DisplaySurface* dst = SPR_Surf_Get(slot);
  DisplaySurface* sheet = SPR_Surf_Get(PanelMenuSheet);
  if (!dst || !sheet) return slot;
  auto piece = [&](int32_t n) {
    const int32_t y = piece_y + n * kBarPieceHeight;
    return Rect{column, y, column + kBarPieceWidth, y + kBarPieceHeight};
  };
  const Rect saved = SaveClip();
  SetScreenClipRect(0, 0, kBarPieceWidth, height);
  const Rect top = piece(0), middle = piece(1), bottom = piece(2);
  BltClipped(dst, 0, 0, sheet, &top, 0);
  for (int32_t y = kBarPieceHeight; y < height; y += kBarPieceHeight) {
    BltClipped(dst, 0, y, sheet, &middle, 0);
  }
  // Drawn last so that the bottom cap covers whatever middle piece lies there. At height 30 the
  // middles start at 8, 16 and 24 and the cap overwrites 22 to 29; a height that is no multiple of
  // 8 thus still ends in a whole cap.
  BltClipped(dst, 0, height - kBarPieceHeight, sheet, &bottom, 0);
  SetClip(saved);
  return slot;
}

// Tests the height only; the sideways test is already done by the bar's event range.
bool MouseOnThumb(const PanelScrollBar* d) {
  return MouseY >= d->thumb_top && MouseY <= d->thumb_top + d->thumb_height;
}

// The thumb is moved first, so that the apply callback finds the new position when it asks
// Panel_ThumbPosition. BarHeld keeps the same order.
int32_t BarPressed(int32_t, TaskRecord* bar) {
  Panel_PressBar(bar);
  if (auto* d = Panel_Widget<PanelScrollBar>(bar); d && d->apply) d->apply(Panel_Owner(bar));
  return 0;
}

int32_t BarHeld(int32_t, TaskRecord* bar) {
  Panel_DragThumb(bar);
  if (auto* d = Panel_Widget<PanelScrollBar>(bar); d && d->apply) d->apply(Panel_Owner(bar));
  return 0;
}

// Switches a row's event range on or off and leaves the links alone. The spare row is kept off so
// that the mouse cannot pick it.
void LinkRange(PanelRow* r, bool enabled) {
  if (r) EVR_Set_Disable(r->evr, enabled ? 0 : 1);
}

// Step 1 of both scrolls: the rows from the first visible one up to the
// bottom sentinel finish their easing at once. Returns the last row walked.
int32_t SettleWalkedRows(MenuPanelData* p, TaskRecord* panel) {
  int32_t last = -1;
  for (int32_t r = p->first; RowIndexOk(r) && r != p->bottom_sentinel; r = p->rows[r].next) {
    PanelRow& row = p->rows[r];
    if (row.used) {
      for (int32_t e = 0; e < 4; ++e) {
        // Each edge is stored before the next is resolved, and each row before its successor, so
        // anchors that refer to a previous row see its settled place.
        row.anchors[e].value = Panel_ResolveAnchor(&row.anchors[e], panel, r);
        *RectEdgeRef(&row.rect, e) = row.anchors[e].value;
      }
    }
    last = r;
    if (last == p->spare) break;
  }
  return last;
}

// Gives the rows new targets, not new places: the top and bottom anchors become absolute, dy away
// from the present rectangle, and later Panel_UpdateRows calls ease there. A row at 100 to 124
// with dy -24 heads for 76 to 100. The rectangles must be settled first, or a row caught halfway
// would keep its error.
void ShiftWalkedRows(MenuPanelData* p, int32_t dy) {
  for (int32_t r = p->first; RowIndexOk(r) && r != p->bottom_sentinel; r = p->rows[r].next) {
    PanelRow& row = p->rows[r];
    if (row.used) {
      Panel_SetAnchor(&row.anchors[PANEL_EDGE_TOP], ANCHOR_ABSOLUTE, row.rect.top + dy, -1,
                      EASE_HALF);
      Panel_SetAnchor(&row.anchors[PANEL_EDGE_BOTTOM], ANCHOR_ABSOLUTE, row.rect.bottom + dy, -1,
                      EASE_HALF);
    }
    if (r == p->spare) break;
  }
}

}  // namespace

// Moves a value one step toward its target and returns 0 if it was already there, 1 if it moved,
// and 2 if it arrived in this call. Because arrival is reported once, a caller waiting for 2 must
// also allow for 0.
int32_t Panel_EaseStep(int32_t mode, int32_t* value, int32_t target, int32_t min_step,
                       int32_t max_step) {
  if (!value) return 0;
  if (*value == target) return 0;
  const int32_t d = std::abs(target - *value);
  int32_t step;
  switch (mode) {
    case EASE_HALF:
      // Halving gives 0 at a distance of 1, so without a minimum step the last pixel is never
      // covered. From 0 to 100 with a minimum of 1 the values run 50, 75, 87, 93 and so on.
      step = d >> 1;
      break;
    case EASE_TWO_THIRDS:
      step = (d / 3) * 2;
      break;
    case EASE_FINE:
      // One pixel a step when near, a 256th of the distance from 512 up: 1024 away moves 4.
      step = d < 512 ? 1 : d >> 8;
      break;
    case EASE_PIXEL:
      step = 1;
      break;
    default:
      *value = target;
      return 2;
  }
  // The maximum is applied after the minimum and wins when the two conflict.
  if (min_step != EASE_NO_BOUND) step = std::max(step, min_step);
  if (max_step != EASE_NO_BOUND) step = std::min(step, max_step);
  const int32_t moved = target > *value ? *value + step : *value - step;
  if ((target > *value && moved >= target) || (target < *value && moved <= target)) {
    *value = target;
    return 2;
  }
  *value = moved;
  return 1;
}

// Stores the rule only. The value and the row's rectangle stay as they are until the anchor is
// next resolved.
void Panel_SetAnchor(PanelAnchor* anchor, int32_t code, int32_t offset, int32_t ref_row,
                     int32_t mode) {
  if (!anchor) return;
  // Codes are stored as signed bytes in the builders' tables.
  anchor->code = static_cast<int8_t>(code);
  anchor->offset = offset;
  anchor->ref_row = ref_row;
  anchor->mode = mode;
}

// The tens digit of a code picks the rectangle: 0 the row itself, 1 the panel, 2 the previous row,
// 3 the next row, 4 the row in ref_row. The units digit picks the edge, and for the row itself
// also 4 and 5 for the horizontal and vertical middle. Code 23 with offset 2 is thus 2 pixels
// below the previous row's bottom. Row rectangles are read as they stand now, even in the middle
// of a move.
int32_t Panel_ResolveAnchor(const PanelAnchor* anchor, TaskRecord* panel, int32_t row) {
  if (!anchor) return 0;
  const int32_t code = anchor->code;
  const MenuPanelData* p = Panel_Data(panel);
  const int32_t group = code >= 0 ? code / 10 : -1;
  const int32_t c = code % 10;
  // A code whose row is missing stands for its offset alone, like an
  // absolute anchor.
  auto row_rect = [&](int32_t r, Rect* out) {
    if (!p || !RowIndexOk(r)) return false;
    *out = p->rows[r].rect;
    return true;
  };
  Rect r{};
  switch (group) {
    case 0:
      if (c > 5 || !row_rect(row, &r)) break;
      if (c == 4) return r.left + (r.right - r.left) / 2 + anchor->offset;
      if (c == 5) return r.top + (r.bottom - r.top) / 2 + anchor->offset;
      return RectEdge(r, CodeEdge(c)) + anchor->offset;
    case 1:
      if (c > 3 || !p) break;
      return RectEdge(Rect{p->left, p->top, p->right, p->bottom}, CodeEdge(c)) + anchor->offset;
    case 2:
    case 3:
    case 4: {
      if (c > 3 || !p || (group != 4 && !RowIndexOk(row))) break;
      const int32_t other = group == 2   ? p->rows[row].prev
                            : group == 3 ? p->rows[row].next
                                         : anchor->ref_row;
      if (!row_rect(other, &r)) break;
      return RectEdge(r, CodeEdge(c)) + anchor->offset;
    }
    default:
      break;
  }
  return anchor->offset;
}

// The gate for panel access: null unless the task is live and of the panel category, so a widget
// handed in by mistake is not read as panel data.
MenuPanelData* Panel_Data(TaskRecord* panel) {
  if (!panel || !panel->live || panel->category != TASK_CAT_MENU_BRAIN) return nullptr;
  return static_cast<MenuPanelData*>(panel->data);
}

// Index fields start at -1 because 0 is a valid row or range. The panel gets an Exec row but no
// step function; the caller has to set that, as well as the edges, rows and links.
TaskRecord* Panel_Create(int32_t priority) {
  TaskRecord* t = TASK_Create(TASK_CAT_MENU_BRAIN, TASK_GROUP_SYSTEM, sizeof(MenuPanelData));
  if (!t) return nullptr;
  auto* p = static_cast<MenuPanelData*>(t->data);
  p->priority = priority;
  p->top_sentinel = p->first = p->last = p->spare = p->bottom_sentinel = -1;
  for (PanelRow& row : p->rows) {
    row.evr = row.prev = row.next = -1;
    for (PanelAnchor& a : row.anchors) a.ref_row = -1;
  }
  TASK_Exec_Create(t, 0);
  return t;
}

PanelRow* Panel_Row(TaskRecord* panel, int32_t row) {
  MenuPanelData* p = Panel_Data(panel);
  return p && RowIndexOk(row) ? &p->rows[row] : nullptr;
}

int32_t Panel_RowOfRange(TaskRecord* panel, int32_t evr) {
  MenuPanelData* p = Panel_Data(panel);
  // Rows without a range hold -1, so a negative number would match one of them.
  if (!p || evr < 0) return -1;
  for (int32_t r = 0; r < PANEL_ROW_COUNT; ++r) {
    if (p->rows[r].used && p->rows[r].evr == evr) return r;
  }
  return -1;
}

// Both arrays are indexed by the PANEL_EDGE_* constants. The reference row is cleared, so a code
// in the forties yields only its offset until Panel_SetAnchor names a row. The rectangle is not
// touched: call Panel_InitRowRect to place the row at once, or it eases in from where it is.
void Panel_SetRow(TaskRecord* panel, int32_t row, int32_t entry, int32_t clip,
                  const int32_t codes[4], const int32_t offsets[4], int32_t mode) {
  MenuPanelData* p = Panel_Data(panel);
  PanelRow* r = Panel_Row(panel, row);
  if (!r) return;
  if (!r->used) ++p->rows_used;
  r->used = 1;
  r->entry = entry;
  r->clip = clip;
  for (int32_t e = 0; e < 4; ++e) Panel_SetAnchor(&r->anchors[e], codes[e], offsets[e], -1, mode);
}

// Chains the rows first to last, both included, in index order and ends the chain with -1 on
// either side. The sentinel, first, last and spare indexes are the caller's to set.
void Panel_LinkRows(TaskRecord* panel, int32_t first, int32_t last) {
  MenuPanelData* p = Panel_Data(panel);
  if (!p || !RowIndexOk(first) || !RowIndexOk(last)) return;
  for (int32_t r = first; r <= last; ++r) {
    p->rows[r].prev = r > first ? r - 1 : -1;
    p->rows[r].next = r < last ? r + 1 : -1;
  }
}

// Places a row without easing. Rows anchored to a neighbour must be initialised after that
// neighbour, since its rectangle is read as it stands.
void Panel_InitRowRect(TaskRecord* panel, int32_t row) {
  PanelRow* r = Panel_Row(panel, row);
  if (!r) return;
  for (int32_t e = 0; e < 4; ++e) {
    r->anchors[e].value = Panel_ResolveAnchor(&r->anchors[e], panel, row);
    *RectEdgeRef(&r->rect, e) = r->anchors[e].value;
  }
  if (r->evr >= 0) EVR_Set_Rect(r->evr, r->rect.left, r->rect.top, r->rect.right, r->rect.bottom);
}

void Panel_UpdateRows(TaskRecord* panel, int32_t max_step, int32_t list_area) {
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return;
  for (int32_t i = 0; i < PANEL_ROW_COUNT; ++i) {
    PanelRow& row = p->rows[i];
    if (!row.used) continue;
    // All four edges are resolved before any of them moves, so an anchor on the row's own
    // rectangle does not see a half-moved one. Rows are handled by index, not by link order, so a
    // row may follow a neighbour's place from the previous call.
    for (int32_t e = 0; e < 4; ++e) {
      row.anchors[e].value = Panel_ResolveAnchor(&row.anchors[e], panel, i);
    }
    for (int32_t e = 0; e < 4; ++e) {
      Panel_EaseStep(row.anchors[e].mode, RectEdgeRef(&row.rect, e), row.anchors[e].value, 1,
                     max_step);
    }
    // A disabled range keeps its old rectangle and catches up on the first update after it is
    // enabled.
    if (row.evr >= 0 && !EVR_Is_Disabled(row.evr)) {
      EVR_Set_Rect(row.evr, row.rect.left, row.rect.top, row.rect.right, row.rect.bottom);
    }
  }
  // The clips are set after the rows have moved, so the list area fits the sentinels' places of
  // this very call. It runs from the top sentinel's bottom edge to the bottom sentinel's top edge.
  p->clip[0] = Rect{p->left, p->top, p->right, p->bottom};
  if (list_area == PANEL_AREA_FULL_HEIGHT) {
    p->clip[1] = Rect{p->left, 0, p->right, kScreenHeight};
  } else {
    const PanelRow* top = Panel_Row(panel, p->top_sentinel);
    const PanelRow* bottom = Panel_Row(panel, p->bottom_sentinel);
    p->clip[1] = Rect{p->left, top ? top->rect.bottom : p->top, p->right,
                      bottom ? bottom->rect.top : p->bottom};
  }
}

// Scrolls forward by one row: the spare is put below the last row, everything is sent up by the
// spare's height, and the first row becomes the new spare. With sentinels 0 and 7, rows 1 to 5
// visible and 6 spare, the order becomes 2 3 4 5 6 1, with 1 spare. Row entries are not changed
// here.
void Panel_ScrollRing(TaskRecord* panel) {
  MenuPanelData* p = Panel_Data(panel);
  if (!p || !RowIndexOk(p->first) || !RowIndexOk(p->spare) || !RowIndexOk(p->top_sentinel) ||
      !RowIndexOk(p->bottom_sentinel)) {
    return;
  }
  // Settling comes first because both the spare's new place and the shift are measured from the
  // current rectangles.
  SettleWalkedRows(p, panel);
  PanelRow& spare = p->rows[p->spare];
  const int32_t h = spare.rect.bottom - spare.rect.top;
  if (const PanelRow* prev = Panel_Row(panel, spare.prev)) {
    spare.rect.top = prev->rect.bottom;
    spare.rect.bottom = spare.rect.top + h;
  }
  ShiftWalkedRows(p, -h);

  // The old indexes are kept because the fields are overwritten while the ring is still being
  // relinked.
  const int32_t f = p->first, old_spare = p->spare;
  const int32_t new_first = p->rows[f].next;
  if (!RowIndexOk(new_first)) return;
  p->first = new_first;
  p->rows[new_first].prev = p->top_sentinel;
  p->rows[p->top_sentinel].next = new_first;
  p->last = old_spare;
  p->rows[old_spare].next = f;
  LinkRange(&p->rows[old_spare], true);
  p->spare = f;
  p->rows[f].prev = old_spare;
  p->rows[f].next = p->bottom_sentinel;
  LinkRange(&p->rows[f], false);
  p->rows[p->bottom_sentinel].prev = f;
}

// The mirror of Panel_ScrollRing: the spare is put above the first row, everything is sent down,
// and the last row becomes the spare. From rows 1 to 5 with 6 spare the order becomes 6 1 2 3 4 5,
// with 5 spare.
void Panel_ScrollRingBack(TaskRecord* panel) {
  MenuPanelData* p = Panel_Data(panel);
  if (!p || !RowIndexOk(p->first) || !RowIndexOk(p->spare) || !RowIndexOk(p->last) ||
      !RowIndexOk(p->top_sentinel) || !RowIndexOk(p->bottom_sentinel)) {
    return;
  }
  SettleWalkedRows(p, panel);
  PanelRow& spare = p->rows[p->spare];
  const int32_t h = spare.rect.bottom - spare.rect.top;
  spare.rect.bottom = p->rows[p->first].rect.top;
  spare.rect.top = spare.rect.bottom - h;
  ShiftWalkedRows(p, h);

  const int32_t old_first = p->first, old_last = p->last, s = p->spare;
  const int32_t new_last = p->rows[old_last].prev;
  if (!RowIndexOk(new_last)) return;
  p->first = s;
  p->rows[s].prev = p->top_sentinel;
  p->rows[s].next = old_first;
  p->rows[old_first].prev = s;
  LinkRange(&p->rows[s], true);
  p->rows[p->top_sentinel].next = s;
  p->spare = old_last;
  p->last = new_last;
  p->rows[new_last].next = old_last;
  p->rows[old_last].prev = new_last;
  p->rows[old_last].next = p->bottom_sentinel;
  LinkRange(&p->rows[old_last], false);
  p->rows[p->bottom_sentinel].prev = old_last;
}

// Finds the task behind a draw callback by the owner number stored in the sprite instance, and
// gives null once that task is dead or has no data.
TaskRecord* Panel_InstanceTask(int32_t instance) {
  const SpriteInstance* s = SPR_Get(instance);
  if (!s || s->owner < 0) return nullptr;
  TaskRecord* t = TASK_Get(s->owner);
  return t && t->live && t->data ? t : nullptr;
}

TaskRecord* Panel_Owner(TaskRecord* widget) {
  return widget ? widget->links[0] : nullptr;
}

Rect Panel_ClipRect(TaskRecord* panel, int32_t clip) {
  const MenuPanelData* p = Panel_Data(panel);
  // Without a panel the whole screen is allowed, so a widget can still be drawn.
  if (!p) return Rect{0, 0, kScreenWidth, kScreenHeight};
  return p->clip[clip == PANEL_CLIP_LIST ? 1 : 0];
}

// Takes the resolved place at once; the smooth motion comes from the row the part is anchored to.
int32_t Panel_PartStep(TaskRecord* part, int32_t) {
  auto* d = static_cast<PanelPart*>(part->data);
  ResolveWidgetAnchors(&d->x, &d->y, Panel_Owner(part), d->row);
  return part->live_next;
}

void Panel_DrawPart(int32_t instance) {
  TaskRecord* t = Panel_InstanceTask(instance);
  DisplaySurface* src = SpriteSurface(t);
  if (!src || !Target()) return;
  auto* d = static_cast<PanelPart*>(t->data);
  TaskRecord* panel = Panel_Owner(t);
  const PanelRow* row = Panel_Row(panel, d->row);
  const Rect saved = SaveClip();
  const int32_t clip = row ? row->clip : PANEL_CLIP_PANEL;
  // PANEL_CLIP_OWN leaves the clip already in force.
  if (clip != PANEL_CLIP_OWN) SetClip(Panel_ClipRect(panel, clip));
  BltClipped(Target(), d->x.value, d->y.value, src, nullptr, 1);
  SetClip(saved);
}

// Creates no surface: the caller puts one into the sprite record, and may add a second one, which
// is released with the part. A null draw function selects Panel_DrawPart.
TaskRecord* Panel_CreatePart(int32_t row, TaskRecord* panel, SpriteDrawFunc draw,
                             int32_t priority) {
  TaskRecord* t = CreateWidget(TASK_CAT_MENU_PARTS, sizeof(PanelPart), panel, priority,
                               Panel_PartStep, draw ? draw : Panel_DrawPart);
  if (!t) return nullptr;
  auto* d = static_cast<PanelPart*>(t->data);
  d->row = row;
  d->second_surface = -1;
  d->x.ref_row = d->y.ref_row = -1;
  t->on_destroy = PartDestroyed;
  return t;
}

TaskRecord* Panel_CreateRowLine(int32_t row, int32_t speed, const Rect* piece, TaskRecord* panel,
                                int32_t priority) {
  if (!piece) return nullptr;
  TaskRecord* t = CreateWidget(TASK_CAT_MENU_LINE2, sizeof(PanelRowLine), panel, priority,
                               RowLineStep, DrawRowLine);
  if (!t) return nullptr;
  auto* d = static_cast<PanelRowLine*>(t->data);
  const int32_t w = piece->right - piece->left, h = piece->bottom - piece->top;
  d->row = row;
  d->period = w;
  d->speed = std::clamp(speed, -w, w);
  d->x.ref_row = d->y.ref_row = -1;
  if (w > 0 && h > 0 && t->sprite) {
    // One piece wider than the screen, so that a strip shifted left by less than a period still
    // has 640 pixels to show.
    t->sprite->surface_slot = SPR_Surf_Create(w + kScreenWidth, h, 0);
    TilePiece(t->sprite->surface_slot, *piece, false);
  }
  return t;
}

TaskRecord* Panel_CreateBorderLine(int32_t index, int32_t speed, const Rect* piece,
                                   TaskRecord* panel, int32_t priority) {
  const MenuPanelData* p = Panel_Data(panel);
  if (!piece || !p) return nullptr;
  TaskRecord* t = CreateWidget(TASK_CAT_MENU_LINE1, sizeof(PanelBorderLine), panel, priority,
                               BorderLineStep, DrawBorderLine);
  if (!t) return nullptr;
  auto* d = static_cast<PanelBorderLine*>(t->data);
  const int32_t w = piece->right - piece->left, h = piece->bottom - piece->top;
  d->index = static_cast<uint8_t>(index);
  d->width = w;
  d->period = kBorderPeriod;
  d->speed = std::clamp(speed, -kBorderPeriod, kBorderPeriod);
  d->x.ref_row = d->y.ref_row = -1;
  // Measured once, so the panel's top and bottom must be final before the border is created. The
  // extra piece of height is the reserve for scrolling.
  const int32_t height = (p->bottom - p->top) + h;
  if (w > 0 && h > 0 && height > 0 && t->sprite) {
    t->sprite->surface_slot = SPR_Surf_Create(w, height, 0);
    TilePiece(t->sprite->surface_slot, *piece, true);
  }
  return t;
}

TaskRecord* Panel_CreateScrollBar(int32_t priority, TaskRecord* panel, int32_t track_height,
                                  int32_t piece_y, PanelApplyFunc apply) {
  const MenuPanelData* p = Panel_Data(panel);
  if (!p || track_height <= 0) return nullptr;
  TaskRecord* t = CreateWidget(TASK_CAT_MENU_SCRBAR, sizeof(PanelScrollBar), panel, priority,
                               ScrollBarStep, DrawScrollBar);
  if (!t) return nullptr;
  auto* d = static_cast<PanelScrollBar*>(t->data);
  d->x.ref_row = d->y.ref_row = -1;
  d->evr = -1;
  d->clip = -1;
  d->apply = apply;
  d->track_height = track_height;
  // The thumb's share of the track equals the visible share of the entries: 8 of 32 on a track of
  // 160 gives 40. The panel's total and visible counts must therefore be set first; the clamp
  // covers very long lists and lists that fit entirely.
  d->thumb_height = p->total > 0 ? p->visible * track_height / p->total : track_height;
  d->thumb_height = std::clamp(d->thumb_height, 1, track_height);
  if (t->sprite) t->sprite->surface_slot = BuildBar(kTrackColumn, piece_y, track_height);
  d->thumb_surface = BuildBar(kThumbColumn, piece_y, d->thumb_height);
  d->evr = EVR_Add(EVR_KIND_RECT, t->tNo, 4, nullptr);
  if (d->evr >= 0) {
    EVR_Set_Hover_Func(d->evr, Panel_BarHoverEnter, Panel_BarHoverStay, Panel_BarHoverLeave,
                       nullptr);
    EVR_Set_Input_Func(d->evr, EVR_BUTTON_MOUSE_LEFT, BarPressed, nullptr, BarHeld, nullptr);
  } else {
    d->evr = -1;
  }
  t->on_destroy = ScrollBarDestroyed;
  return t;
}

TaskRecord* Panel_RowWidget(TaskRecord* panel, int32_t row, int32_t slot) {
  PanelRow* r = Panel_Row(panel, row);
  if (!r || slot < 0 || slot >= PANEL_ROW_WIDGETS) return nullptr;
  return r->widgets[slot];
}

// Takes the first free slot, so the order of adding decides the slot, and Panel_SetArrow counts on
// the arrow being in slot 2 of each sentinel row. If the row is full the widget is not recorded,
// and Panel_DeleteWidgets will not reach it.
void Panel_AddRowWidget(TaskRecord* panel, int32_t row, TaskRecord* widget) {
  PanelRow* r = Panel_Row(panel, row);
  if (!r || !widget) return;
  for (TaskRecord*& w : r->widgets) {
    if (!w) {
      w = widget;
      return;
    }
  }
}

// Maps the first visible entry to the thumb's free travel. With 32 entries, 8 visible, a track of
// 160 and a thumb of 40, entry 6 lies 120 * 6 / 24 = 30 pixels down. It counts from track_top,
// which the bar's step sets, so that step must have run.
void Panel_SetThumb(TaskRecord* panel, int32_t first_entry) {
  MenuPanelData* p = Panel_Data(panel);
  auto* d = p ? Panel_Widget<PanelScrollBar>(p->scroll_bar) : nullptr;
  if (!d) return;
  const int32_t span = p->total - p->visible;
  d->thumb_top = span > 0 ? d->track_top + (d->track_height - d->thumb_height) * first_entry / span
                          : d->track_top;
  d->thumb_top = ClampThumb(d, d->thumb_top);
}

int32_t Panel_ThumbPosition(TaskRecord* panel) {
  MenuPanelData* p = Panel_Data(panel);
  auto* d = p ? Panel_Widget<PanelScrollBar>(p->scroll_bar) : nullptr;
  // A thumb that fills the track has no travel; this also avoids dividing by zero.
  if (!d || d->track_height == d->thumb_height) return 0;
  // The inverse of Panel_SetThumb, rounded down, so a round trip can lose an entry: with 7 scroll
  // positions and 10 pixels of travel, entry 1 puts the thumb at 1 pixel, which reads back as 0.
  return (p->total - p->visible) * (d->thumb_top - d->track_top) /
         (d->track_height - d->thumb_height);
}

void Panel_SetArrow(TaskRecord* panel, int32_t down, int32_t shown) {
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return;
  TaskRecord* arrow = Panel_RowWidget(panel, down ? p->bottom_sentinel : p->top_sentinel, 2);
  DisplaySurface* dst = SpriteSurface(arrow);
  if (!dst) return;
  // Clearing comes first in both cases; a hidden arrow is simply the cleared surface.
  FillSurfaceRect(dst, nullptr, 0);
  DisplaySurface* sheet = SPR_Surf_Get(PanelMenuSheet);
  if (!shown || !sheet) return;
  const Rect piece = down ? Rect{232, 36, 264, 60} : Rect{232, 12, 264, 36};
  const Rect saved = SaveClip();
  SetScreenClipRect(0, 0, 32, 24);
  BltClipped(dst, 0, 0, sheet, &piece, 0);
  SetClip(saved);
}

int32_t Panel_BarHoverEnter(int32_t, TaskRecord* bar) {
  auto* d = Panel_Widget<PanelScrollBar>(bar);
  if (!d) return 0;
  d->hovered = MouseOnThumb(d) ? 1 : 0;
  // Each entry starts the pulse afresh from its low end.
  d->pulse_direction = 0;
  StartIntervalTimer(&d->pulse, kPulseMs);
  return 0;
}

int32_t Panel_BarHoverStay(int32_t, TaskRecord* bar) {
  if (auto* d = Panel_Widget<PanelScrollBar>(bar)) d->hovered = MouseOnThumb(d) ? 1 : 0;
  return 0;
}

int32_t Panel_BarHoverLeave(int32_t, TaskRecord* bar) {
  if (auto* d = Panel_Widget<PanelScrollBar>(bar)) d->hovered = 0;
  return 0;
}

// A press beside the thumb centres it on the pointer. With the track at 100, 160 high, and a thumb
// of 40, a press at 200 puts the top at 180 and the grab at 20; at 105 the top is held at 100 and
// the grab is 5. The grab is taken after the move because Panel_DragThumb places the pointer by
// it.
void Panel_PressBar(TaskRecord* bar) {
  auto* d = Panel_Widget<PanelScrollBar>(bar);
  if (!d) return;
  if (!MouseOnThumb(d)) d->thumb_top = ClampThumb(d, MouseY - d->thumb_height / 2);
  d->press_x = d->last_x = MouseX;
  d->press_y = d->last_y = MouseY;
  d->grab = MouseY - d->thumb_top;
}

void Panel_DragThumb(TaskRecord* bar) {
  auto* d = Panel_Widget<PanelScrollBar>(bar);
  if (!d) return;
  // Out of reach nothing is updated, last_x and last_y included, so the drag resumes from the old
  // point when the pointer comes back.
  if (std::abs(d->last_x - MouseX) > kDragReach) return;
  if (MouseY < d->track_top || MouseY > d->track_top + d->track_height) return;
  d->thumb_top = ClampThumb(d, d->thumb_top + MouseY - d->last_y);
  // The pointer is held on the thumb's column; kept inside the picture so
  // that the system cursor never leaves the window.
  MouseX = std::clamp(d->x.value + 8, 0, kScreenWidth - 1);
  MouseY = std::clamp(d->grab + d->thumb_top, 0, kScreenHeight - 1);
  host::SetCursorPosition(MouseX, MouseY);
  // Remembers the corrected pointer, not the one read, or the correction would count as movement
  // next time. Dragged past the end, a thumb stopped at 220 with a grab of 20 leaves the pointer
  // at 240.
  d->last_x = MouseX;
  d->last_y = MouseY;
}

// Ends mouse handling but leaves the rows and their widgets, so the panel can still move and be
// drawn. Panel_UpdateRows skips the rows' ranges once they are -1.
void Panel_DeleteInputs(TaskRecord* panel) {
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return;
  TASK_Delete(p->cursor);
  p->cursor = nullptr;
  TASK_Delete(p->scroll_bar);
  p->scroll_bar = nullptr;
  for (PanelRow& row : p->rows) {
    EVR_Delete(row.evr);
    row.evr = -1;
  }
}

// Removes the borders and the widgets recorded in the rows; the panel task itself stays. The
// pointers are cleared so that nothing refers to a deleted task.
void Panel_DeleteWidgets(TaskRecord* panel) {
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return;
  TASK_Delete(p->left_border);
  TASK_Delete(p->right_border);
  p->left_border = p->right_border = nullptr;
  for (PanelRow& row : p->rows) {
    for (TaskRecord*& w : row.widgets) {
      TASK_Delete(w);
      w = nullptr;
    }
  }
}
