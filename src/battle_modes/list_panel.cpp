/*
 * Slides a window of consecutive entries over a ring of rows. A scroll by one moves the stored
 * position, turns the ring and repaints only the row that comes in, while a moved thumb renumbers
 * the rows from the first through the spare. The caller's scroll position, the row entries, the
 * thumb and the arrows have to agree, so both kinds of move bring them into line before they
 * return.
 */
#include "battle_modes/list_panel.h"

#include <algorithm>

#include "battle_modes/menu_panels.h"
#include "battle_modes/panel.h"
#include "stage/se.h"

namespace {

enum : int32_t { SE_MENU_SEL = 2 };

}  // namespace

int32_t BatMenu_ListEntry(const MenuPanelData* p, int32_t row) {
  return row >= 0 && row < PANEL_ROW_COUNT ? p->rows[row].entry : -1;
}

void BatMenu_ListArrows(TaskRecord* panel) {
  const MenuPanelData* p = Panel_Data(panel);
  if (!p) return;
  Panel_SetArrow(panel, 0, BatMenu_ListEntry(p, p->first) != 0);
  Panel_SetArrow(panel, 1, BatMenu_ListEntry(p, p->last) < p->total - 1);
}

void BatMenu_ListScrollForward(TaskRecord* panel, const ListPanel& list) {
  MenuPanelData* p = Panel_Data(panel);
  if (!p || p->spare < 0 || BatMenu_ListEntry(p, p->last) >= p->total - 1) return;
  const int32_t old_first = BatMenu_ListEntry(p, p->first);
  ++*list.scroll;
  Panel_ScrollRing(panel);
  PanelRow& last = p->rows[p->last];
  // The ring has turned, so p->last now names another row; its entry follows from the row before
  // it, 12 after 11.
  last.entry = BatMenu_ListEntry(p, last.prev) + 1;
  list.paint_row(panel, p->last);
  // The spare carries the entry after the window, ready for the next scroll.
  p->rows[p->spare].entry = last.entry + 1;
  // A cursor on the bottom sentinel stays there; otherwise it goes to the new last row.
  if (BatMenu_CursorRow(panel) != p->bottom_sentinel) BatMenu_CursorTo(panel, p->last);
  Panel_SetThumb(panel, *list.scroll);
  if (last.entry >= p->total - 1) Panel_SetArrow(panel, 1, 0);
  if (old_first == 0) Panel_SetArrow(panel, 0, 1);
  SE_Play(SE_MENU_SEL, 0);
}

void BatMenu_ListScrollBack(TaskRecord* panel, const ListPanel& list) {
  MenuPanelData* p = Panel_Data(panel);
  if (!p || p->spare < 0 || BatMenu_ListEntry(p, p->first) <= 0) return;
  const int32_t old_last = BatMenu_ListEntry(p, p->last);
  --*list.scroll;
  Panel_ScrollRingBack(panel);
  PanelRow& first = p->rows[p->first];
  first.entry = BatMenu_ListEntry(p, first.next) - 1;
  list.paint_row(panel, p->first);
  if (BatMenu_CursorRow(panel) != p->top_sentinel) BatMenu_CursorTo(panel, p->first);
  Panel_SetThumb(panel, *list.scroll);
  if (first.entry == 0) Panel_SetArrow(panel, 0, 0);
  if (old_last == p->total - 1) Panel_SetArrow(panel, 1, 1);
  SE_Play(SE_MENU_SEL, 0);
}

void BatMenu_ListApplyThumb(TaskRecord* panel, const ListPanel& list) {
  MenuPanelData* p = Panel_Data(panel);
  if (!p) return;
  // The highest position still fills the window: 30 entries with 7 visible stop at 23, which shows
  // 23 to 29.
  const int32_t position = std::clamp(Panel_ThumbPosition(panel), 0, p->total - p->visible);
  *list.scroll = position;
  int32_t entry = position;
  // Row links come from the panel's own table; the walk still ends after
  // as many rows as the table holds.
  for (int32_t r = p->first, guard = 0;
       r >= 0 && r < PANEL_ROW_COUNT && r != p->bottom_sentinel && guard < PANEL_ROW_COUNT;
       r = p->rows[r].next, ++guard) {
    p->rows[r].entry = entry++;
    list.paint_row(panel, r);
    if (r == p->spare) break;
  }
  BatMenu_ListArrows(panel);
}

bool BatMenu_ListThumbPage(TaskRecord* panel, int32_t dir) {
  MenuPanelData* p = Panel_Data(panel);
  auto* bar = p ? Panel_Widget<PanelScrollBar>(p->scroll_bar) : nullptr;
  if (!bar) return false;
  // The furthest down the thumb's top may go: a track at 24, 432 high, with a thumb of 60 gives
  // 396.
  const int32_t lowest = bar->track_top + bar->track_height - bar->thumb_height;
  if ((dir < 0 && bar->thumb_top <= bar->track_top) || (dir > 0 && bar->thumb_top >= lowest)) {
    return false;
  }
  bar->thumb_top = std::clamp(bar->thumb_top + dir * bar->thumb_height, bar->track_top, lowest);
  return true;
}
