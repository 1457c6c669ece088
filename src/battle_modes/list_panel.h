// The scrolling list the mecha list and the technique list share: the rows
// first..last of a panel show consecutive entries of its `total`, a spare
// row beyond the last carries the next one, and the two sentinels' arrows
// show whether there is more above and below.
#pragma once

#include <cstdint>

struct MenuPanelData;
struct TaskRecord;

// What a list keeps of its own: its scroll position (the first visible
// entry, kept across openings) and how a row paints its entry.
struct ListPanel {
  int32_t* scroll;
  void (*paint_row)(TaskRecord* panel, int32_t row);
};

// The entry a row shows, -1 outside the row table.
int32_t BatMenu_ListEntry(const MenuPanelData* p, int32_t row);
// The arrows after the rows changed.
void BatMenu_ListArrows(TaskRecord* panel);
// One entry on (the ring turned forward, the new last row painted) or back,
// the cursor following and the thumb set; nothing at either end of the list
// or without a spare row.
void BatMenu_ListScrollForward(TaskRecord* panel, const ListPanel& list);
void BatMenu_ListScrollBack(TaskRecord* panel, const ListPanel& list);
// The thumb's position taken as the scroll position: every row from the
// first through the spare gets its entry again and is painted.
void BatMenu_ListApplyThumb(TaskRecord* panel, const ListPanel& list);
// The thumb moved by its own height (up for -1), kept on the track; false,
// with nothing moved, when it already stood at that end.
bool BatMenu_ListThumbPage(TaskRecord* panel, int32_t dir);
