/*
 * Keeps a table of event ranges, each a fixed screen rectangle or one derived from a task's
 * sprite, and turns mouse and pad state into callbacks on them. The hit test picks one range under
 * the point and rewrites the hover states; the update and input steps then read those states to
 * choose which callback runs, so they depend on the hit test having run first. A range is a slot
 * number that is free again once deleted, and its callbacks can be set only while the slot is in
 * use. The last hovered range and the last held mouse buttons are remembered between frames to
 * detect leaving and releasing.
 */
#include "stage/evr.h"

#include "platform/raster/display.h"
#include "platform/raster/draw_prim.h"
#include "stage/debug_view.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"

namespace {

EventRangeEntry gRanges[EVR_COUNT];
// The winner of the last EVR_Hit_Test, or -1; the next test compares its own winner with it to
// find the range that was just left.
int32_t gHovered = -1;
// The mouse buttons held at the last EVR_Input, for the release edges the
// mouse word does not carry.
uint32_t gPrevMouseHeld = 0;

bool IndexOk(int32_t n) {
  return n >= 0 && n < EVR_COUNT;
}

bool Used(const EventRangeEntry& e) {
  return e.kind != EVR_KIND_FREE;
}

// The callbacks must go here because EVR_Add does not touch them: any left behind would fire for
// the slot's next user.
void Clear(EventRangeEntry* e) {
  e->disabled = 0;
  e->kind = EVR_KIND_FREE;
  for (EventRangeFunc& f : e->hover_funcs) f = nullptr;
  for (auto& row : e->input_funcs) {
    for (EventRangeFunc& f : row) f = nullptr;
  }
}

// The event of this frame, in the order of precedence: the mouse's left
// button, its right button, then pad buttons 1-3. False when there is none.
bool PickEvent(const VirtualPad& pad, uint32_t mouse, int32_t* kind, int32_t* button) {
  uint32_t held = mouse & (MOUSE_LEFT | MOUSE_RIGHT);
  // A release is a button held at the previous call and not now: left held before and nothing now
  // gives the left bit. The stored word must be updated on every call, even when another event
  // wins, or the edge would be reported again.
  uint32_t released = gPrevMouseHeld & ~held;
  gPrevMouseHeld = held;
  struct Test {
    bool hit;
    int32_t kind, button;
  };
  // The order matters: the pressed test stands before the held test of the same button, so a frame
  // with both bits set reports the press.
  const Test mouse_tests[] = {
      {(mouse & MOUSE_LEFT_PRESSED) != 0, EVENT_PRESSED, EVR_BUTTON_MOUSE_LEFT},
      {(mouse & MOUSE_LEFT) != 0, EVENT_HELD, EVR_BUTTON_MOUSE_LEFT},
      {(released & MOUSE_LEFT) != 0, EVENT_RELEASED, EVR_BUTTON_MOUSE_LEFT},
      {(mouse & MOUSE_RIGHT_PRESSED) != 0, EVENT_PRESSED, EVR_BUTTON_MOUSE_RIGHT},
      {(mouse & MOUSE_RIGHT) != 0, EVENT_HELD, EVR_BUTTON_MOUSE_RIGHT},
      {(released & MOUSE_RIGHT) != 0, EVENT_RELEASED, EVR_BUTTON_MOUSE_RIGHT},
  };
  for (const Test& t : mouse_tests) {
    if (t.hit) {
      *kind = t.kind;
      *button = t.button;
      return true;
    }
  }
  const uint16_t pad_bits[3] = {PAD_BUTTON1, PAD_BUTTON2, PAD_BUTTON3};
  for (int32_t i = 0; i < 3; ++i) {
    const uint16_t bit = pad_bits[i];
    // All four words are tried for one button before the next button is looked at, so a held
    // button 1 hides a fresh press of button 2.
    const uint16_t words[4] = {pad.pressed, pad.repeat, pad.held, pad.released};
    const int32_t kinds[4] = {EVENT_PRESSED, EVENT_REPEAT, EVENT_HELD, EVENT_RELEASED};
    for (int32_t k = 0; k < 4; ++k) {
      if (words[k] & bit) {
        *kind = kinds[k];
        *button = EVR_BUTTON_PAD1 + i;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Drops every range and callback without calling any of them, and forgets the held buttons so that
// no release is reported for a press made before.
void EVR_Init() {
  for (EventRangeEntry& e : gRanges) e = EventRangeEntry{};
  gHovered = -1;
  gPrevMouseHeld = 0;
}

// Gives the lowest free slot but does not reserve it; two calls without an EVR_Add between them
// return the same number.
int32_t EVR_Find_Free() {
  for (int32_t i = 0; i < EVR_COUNT; ++i) {
    if (!Used(gRanges[i])) return i;
  }
  // "イベント範囲情報が最大数を超えました！"
  DebugTrace(
      "\x83\x43\x83\x78\x83\x93\x83\x67\x94\xcd\x88\xcd\x8f\xee\x95\xf1\x82\xaa\x8d\xc5\x91\xe5"
      "\x90\x94\x82\xf0\x92\xb4\x82\xa6\x82\xdc\x82\xb5\x82\xbd\x81\x49");
  return -999;
}

// The slot counts as used as soon as its kind is set, so passing EVR_KIND_FREE would leave it free
// for the next caller.
int32_t EVR_Add(int32_t kind, int32_t task_no, int32_t group, const Rect* rect) {
  int32_t n = EVR_Find_Free();
  if (n < 0) return -999;
  EventRangeEntry& e = gRanges[n];
  e.disabled = 0;
  e.kind = kind;
  e.task = task_no == -1 ? nullptr : TASK_Get(task_no);
  e.group = group;
  // A reused slot still holds its former hover state, so it must start idle, or EVR_Input could
  // deliver an event before the next hit test.
  e.hover = HOVER_NONE;
  if (rect) e.rect = *rect;
  return n;
}

void EVR_Delete(int32_t n) {
  if (IndexOk(n)) Clear(&gRanges[n]);
}

// Changes only the stored edges. For the two sprite kinds these are offsets added to the sprite's
// place, not screen coordinates. As -999 means keep, it cannot be stored as an edge here.
int32_t EVR_Set_Rect(int32_t n, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!IndexOk(n)) return -999;
  Rect& r = gRanges[n].rect;
  if (left != -999) r.left = left;
  if (top != -999) r.top = top;
  if (right != -999) r.right = right;
  if (bottom != -999) r.bottom = bottom;
  return n;
}

void EVR_Get_Rect(int32_t n, Rect* out) {
  if (IndexOk(n) && out) *out = gRanges[n].rect;
}

// A disabled range keeps its slot, rectangle and callbacks, but is passed over by the hit test,
// the callbacks, the input and the debug outlines.
int32_t EVR_Set_Disable(int32_t n, int32_t flag) {
  if (!IndexOk(n)) return -999;
  gRanges[n].disabled = static_cast<uint8_t>(flag);
  return n;
}

int32_t EVR_Is_Disabled(int32_t n) {
  return IndexOk(n) ? gRanges[n].disabled : 1;
}

// Replaces all four callbacks at once; a null one means nothing is called in that state. A free
// slot is refused, since callbacks stored there would survive into the next EVR_Add.
int32_t EVR_Set_Hover_Func(int32_t n, EventRangeFunc entered, EventRangeFunc staying,
                           EventRangeFunc left, EventRangeFunc idle) {
  if (!IndexOk(n) || !Used(gRanges[n])) return 0;
  EventRangeFunc* f = gRanges[n].hover_funcs;
  f[0] = entered;
  f[1] = staying;
  f[2] = left;
  f[3] = idle;
  return 1;
}

// Sets the four event kinds of one button and leaves the other buttons alone. The button check
// keeps the second index inside the table.
int32_t EVR_Set_Input_Func(int32_t n, int32_t button, EventRangeFunc pressed, EventRangeFunc repeat,
                           EventRangeFunc held, EventRangeFunc released) {
  if (!IndexOk(n) || !Used(gRanges[n]) || button < 0 || button >= EVR_BUTTON_COUNT) return 0;
  auto& f = gRanges[n].input_funcs;
  f[EVENT_PRESSED][button] = pressed;
  f[EVENT_REPEAT][button] = repeat;
  f[EVENT_HELD][button] = held;
  f[EVENT_RELEASED][button] = released;
  return 1;
}

int32_t EVR_Get_Screen_Rect(int32_t n, Rect* out) {
  if (!IndexOk(n) || !out) return 0;
  const EventRangeEntry& e = gRanges[n];
  if (e.kind == EVR_KIND_RECT) {
    *out = e.rect;
    return 1;
  }
  if (e.kind != EVR_KIND_SPRITE_RECT && e.kind != EVR_KIND_SPRITE_POS) return 0;
  TaskRecord* task = e.task;
  // A range whose task is no longer live or has no sprite yields no rectangle, so it cannot be hit
  // or outlined, though its slot stays in use.
  if (!task || !task->live || !task->sprite) return 0;
  int32_t index = task->sprite->instance;
  SpriteInstance* sp = SPR_Get(index);
  if (!sp) return 0;
  // Starts as an empty rectangle at the sprite's position; for EVR_KIND_SPRITE_POS the four
  // offsets alone give it a size. At (100, 50), offsets 0, 0, 20, 10 give 100, 50, 120, 60.
  Rect r{sp->x, sp->y, sp->x, sp->y};
  if (e.kind == EVR_KIND_SPRITE_RECT) {
    Rect b;
    // A frame without parts has no rectangle (the part-bounds call fails).
    if (sp->kind == SPR_KIND_FRAME) {
      if (!SPR_Part_Bounds(index, 0, &b, 1)) return 0;
    } else if (sp->kind == SPR_KIND_IMAGE) {
      if (!SPR_Image_Bounds(index, &b, 1)) return 0;
    } else {
      return 0;
    }
    // Only the size of the bounds is used, not their origin. A sprite at (100, 50) with bounds 32
    // wide and 16 high reaches to (132, 66); offsets -2, -2, 2, 2 then widen that to 98, 48, 134,
    // 68.
    r.right = sp->x + (b.right - b.left);
    r.bottom = sp->y + (b.bottom - b.top);
  }
  r.left += e.rect.left;
  r.top += e.rect.top;
  r.right += e.rect.right;
  r.bottom += e.rect.bottom;
  *out = r;
  return 1;
}

int32_t EVR_Hit_Test(int32_t x, int32_t y) {
  int32_t winner = -1;
  // Both loops stop at the first hit, so the lowest group wins and, within a group, the lowest
  // slot number. A range in a group outside 0 to EVR_GROUP_COUNT - 1 is never hit.
  for (int32_t g = 0; g < EVR_GROUP_COUNT && winner < 0; ++g) {
    for (int32_t i = 0; i < EVR_COUNT && winner < 0; ++i) {
      const EventRangeEntry& e = gRanges[i];
      if (!Used(e) || e.disabled || e.group != g) continue;
      Rect r;
      if (!EVR_Get_Screen_Rect(i, &r)) continue;
      // All four edges are inclusive, so the right and bottom edges count as inside.
      if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) winner = i;
    }
  }
  for (int32_t i = 0; i < EVR_COUNT; ++i) {
    EventRangeEntry& e = gRanges[i];
    if (!Used(e)) continue;
    if (i == winner) {
      e.hover =
          e.hover == HOVER_ENTERED || e.hover == HOVER_STAYING ? HOVER_STAYING : HOVER_ENTERED;
    } else {
      e.hover = HOVER_NONE;
    }
  }
  // Must follow the loop above, which has just set the old range to idle. The left state therefore
  // lasts for one hit test: the next one turns it back to idle.
  if (gHovered >= 0 && gHovered != winner && IndexOk(gHovered) && Used(gRanges[gHovered])) {
    gRanges[gHovered].hover = HOVER_LEFT;
  }
  gHovered = winner;
  return winner;
}

void EVR_Update() {
  // Hover state 0 idle, 1 left, 2 entered, 3 staying -> the callback slots
  // entered, staying, left, idle.
  static const int32_t kSlot[4] = {3, 2, 0, 1};
  for (int32_t i = 0; i < EVR_COUNT; ++i) {
    EventRangeEntry& e = gRanges[i];
    // The hover bounds guard the kSlot lookup. Each entry is checked afresh when reached, so a
    // range that an earlier callback deleted or disabled is skipped.
    if (!Used(e) || e.disabled || e.hover < 0 || e.hover > 3) continue;
    if (EventRangeFunc f = e.hover_funcs[kSlot[e.hover]]) f(i, e.task);
  }
}

int32_t EVR_Input(VirtualPad pad, uint32_t mouse_buttons) {
  int32_t kind = 0, button = 0;
  // One event is chosen for the whole frame before any range is looked at. If the hovered range
  // has no callback for it, no second event is tried: a held left mouse button keeps pad buttons
  // from arriving.
  if (!PickEvent(pad, mouse_buttons, &kind, &button)) return -1;
  for (int32_t i = 0; i < EVR_COUNT; ++i) {
    EventRangeEntry& e = gRanges[i];
    if (!Used(e) || e.disabled) continue;
    if (e.hover != HOVER_ENTERED && e.hover != HOVER_STAYING) continue;
    if (EventRangeFunc f = e.input_funcs[kind][button]) {
      f(i, e.task);
      return i;
    }
  }
  return -1;
}

void EVR_Debug_Draw(DisplaySurface* surface) {
  if (!surface || !DebugSwitchOn(DBG_SW_EVENT_RANGES)) return;
  // Indexed by the hover state itself (idle, left, entered, staying), not by the callback order
  // that kSlot maps to.
  const uint32_t colours[4] = {PackScreenColor(0, 255, 0), PackScreenColor(255, 0, 255),
                               PackScreenColor(0, 0, 255), PackScreenColor(255, 0, 0)};
  for (int32_t i = 0; i < EVR_COUNT; ++i) {
    const EventRangeEntry& e = gRanges[i];
    Rect r;
    if (!Used(e) || e.disabled || e.hover < 0 || e.hover > 3 || !EVR_Get_Screen_Rect(i, &r)) {
      continue;
    }
    DrawRectOutline(surface, r.left, r.top, r.right, r.bottom, colours[e.hover]);
  }
}

// The pointer goes into the live table: a free slot also gives an entry, and after a delete and a
// new add it shows the new range.
const EventRangeEntry* EVR_Get(int32_t n) {
  return IndexOk(n) ? &gRanges[n] : nullptr;
}
