/*
 * Keeps the open dialogs as plain data and plays both sides of them: the User functions act as the
 * person at the screen, the Dialog functions as the program. Both find a dialog by handle and a
 * control by id, change the stored state and, where a notice is due, call the dialog's procedure.
 * The state is changed before the procedure runs, so it reads the new values. A procedure may
 * destroy dialogs, so code that goes on after calling one looks the handle up again. PlaceDialog
 * stands apart and works only on the rectangles it is given.
 */
#include "host/common/dialog_model.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace host {
namespace common {
namespace {

// In order of opening, newest last. The list owns the dialogs through pointers, so a DialogState
// keeps its address when the list grows.
std::vector<std::unique_ptr<DialogState>> g_dialogs;
// Counts up from 1, which leaves 0 free to mean no dialog.
DialogHandle g_next_handle = 1;

// A handle that no longer exists is ignored, so a notice sent after the dialog has gone does no
// harm.
void Send(DialogHandle handle, const DialogEvent& event) {
  DialogState* dialog = FindDialog(handle);
  if (!dialog || !dialog->proc) return;
  // The procedure may destroy its own dialog: call a copy.
  DialogProc proc = dialog->proc;
  proc(handle, event);
}

void Command(DialogHandle handle, int32_t control, DialogNotify notify) {
  Send(handle, {DLG_MSG_COMMAND, control, notify});
}

ControlState* Find(DialogHandle handle, int32_t control) {
  return FindControl(FindDialog(handle), control);
}

// A radio's group is every radio of the template naming the same first id.
void RadioGroupUncheck(DialogState* dialog, const ControlState& radio) {
  for (ControlState& other : dialog->controls) {
    if (other.control.kind == DLG_RADIO && other.control.group == radio.control.group &&
        other.control.id != radio.control.id) {
      other.checked = false;
    }
  }
}

// A missing control counts as unusable, so callers can pass a lookup's result straight in.
bool Usable(const ControlState* state) {
  return state && state->enabled;
}

}  // namespace

// The comparisons are strict, so windows that merely touch do not overlap: one at x 0 with width
// 10 is clear of one at x 10.
bool Overlap(const DialogRect& a, const DialogRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Tries the wanted place, then places beside and below the taken windows, then a cut-down size.
// With a 100 by 80 dialog wanted at 0, 0, where one of that size already stands on a 640 by 480
// display, the candidates include 104, 0 and 0, 84; the second is nearer and wins.
DialogRect PlaceDialog(const DialogRect& wanted, const std::vector<DialogRect>& taken,
                       int32_t width, int32_t height) {
  constexpr int32_t kGap = 4;
  constexpr int32_t kMinW = 160, kMinH = 120;
  auto free = [&](const DialogRect& r) {
    if (r.x < 0 || r.y < 0 || r.x + r.w > width || r.y + r.h > height) return false;
    for (const DialogRect& other : taken) {
      if (Overlap(r, other)) return false;
    }
    return true;
  };
  DialogRect at = wanted;
  // The inner max keeps the upper bound from going below 0 for a dialog larger than the display,
  // which then starts at 0.
  at.x = std::clamp(at.x, 0, std::max(0, width - at.w));
  at.y = std::clamp(at.y, 0, std::max(0, height - at.h));
  if (free(at)) return at;
  // Columns are the wanted one, the left edge and either side of each taken window; rows are the
  // wanted one, the top and below each window. Every pairing is tried.
  std::vector<int32_t> xs = {at.x, 0}, ys = {at.y, 0};
  for (const DialogRect& other : taken) {
    xs.push_back(other.x + other.w + kGap);
    xs.push_back(other.x - at.w - kGap);
    ys.push_back(other.y + other.h + kGap);
  }
  // The nearest free place for the whole window; failing that, the free
  // place that shows most of it, the rest scrolled.
  int64_t best_cost = INT64_MAX, best_area = 0;
  DialogRect best{}, best_cut{};
  for (int32_t y : ys) {
    for (int32_t x : xs) {
      if (x < 0 || y < 0) continue;
      const DialogRect r{x, y, at.w, at.h};
      if (free(r)) {
        const int64_t dx = x - at.x, dy = y - at.y;
        // Squared distance is enough for comparing, and the strict test keeps the first of two
        // equally near places.
        if (dx * dx + dy * dy < best_cost) {
          best_cost = dx * dx + dy * dy;
          best = r;
        }
        continue;
      }
      // Cut at the display's right and bottom edges first. A start beyond an edge gives a size of
      // zero or less, which the minimum below rejects.
      DialogRect cut{x, y, std::min(at.w, width - x), std::min(at.h, height - y)};
      // As far as the next window below or to the right lets it reach.
      for (const DialogRect& other : taken) {
        if (!Overlap(cut, other)) continue;
        // A window starting level or lower limits the height, one starting higher but to the right
        // limits the width. For a place at y 84 above a window at y 300, the height becomes at
        // most 212. A window starting both higher and further left cannot be avoided by cutting,
        // so free() rejects that place.
        if (other.y >= y && other.x < x + cut.w && x < other.x + other.w) {
          cut.h = std::min(cut.h, other.y - kGap - y);
        } else if (other.x >= x) {
          cut.w = std::min(cut.w, other.x - kGap - x);
        }
      }
      // The least size is 160 by 120, or the dialog's own where that is smaller.
      if (cut.w < std::min(kMinW, at.w) || cut.h < std::min(kMinH, at.h) || !free(cut)) continue;
      const int64_t area = static_cast<int64_t>(cut.w) * cut.h;
      if (area > best_area) {
        best_area = area;
        best_cut = cut;
      }
    }
  }
  // A whole place beats any cut one. If neither was found, the clamped place is used even though
  // it overlaps, with the size held to the display's.
  if (best_cost != INT64_MAX) return best;
  if (best_area > 0) return best_cut;
  return {at.x, at.y, std::min(at.w, width), std::min(at.h, height)};
}

// The pointers are borrowed: each is good only until its dialog is destroyed.
std::vector<DialogState*> OpenDialogs() {
  std::vector<DialogState*> out;
  for (auto& dialog : g_dialogs) out.push_back(dialog.get());
  return out;
}

DialogState* FindDialog(DialogHandle handle) {
  for (auto& dialog : g_dialogs) {
    if (dialog->handle == handle) return dialog.get();
  }
  return nullptr;
}

// Takes a null dialog so that FindDialog's result can be passed on unchecked. If an id occurs
// twice, the first control is returned.
ControlState* FindControl(DialogState* dialog, int32_t control) {
  if (!dialog) return nullptr;
  for (ControlState& state : dialog->controls) {
    if (state.control.id == control) return &state;
  }
  return nullptr;
}

DialogHandle OpenDialog(const DialogTemplate& tmpl, DialogProc proc, bool modal) {
  auto dialog = std::make_unique<DialogState>();
  dialog->handle = g_next_handle++;
  dialog->id = tmpl.id;
  dialog->caption = tmpl.caption;
  dialog->x = tmpl.x;
  dialog->y = tmpl.y;
  dialog->modal = modal;
  dialog->proc = std::move(proc);
  // Taken before the new dialog joins the list, so the opener is the newest one already open.
  if (modal && !g_dialogs.empty()) dialog->opener = g_dialogs.back()->handle;
  for (const DialogControl& control : tmpl.controls) {
    ControlState state;
    state.control = control;
    state.enabled = (control.flags & DLG_DISABLED) == 0;
    // Only static controls start with their label as text; for other kinds the label stays in the
    // stored template control.
    if (control.kind == DLG_STATIC) state.text = control.label;
    dialog->controls.push_back(std::move(state));
  }
  DialogHandle handle = dialog->handle;
  g_dialogs.push_back(std::move(dialog));
  // Sent once the dialog is in the list, so the procedure can already use the handle to fill its
  // controls. If it destroys the dialog while doing so, the caller gets 0.
  Send(handle, {DLG_MSG_INIT, 0, DLG_CLICKED});
  return FindDialog(handle) ? handle : 0;
}

// Newest first. The list is read afresh each time round, so a dialog opened or closed by a destroy
// handler is allowed for.
void CloseAllDialogs() {
  while (!g_dialogs.empty()) DialogDestroy(g_dialogs.back()->handle);
}

void UserClick(DialogHandle handle, int32_t control) {
  DialogState* dialog = FindDialog(handle);
  ControlState* state = FindControl(dialog, control);
  if (!Usable(state)) return;
  // A check box flips on each click, while a radio stays on when clicked again and clears the
  // others of its group. A disabled control never gets this far.
  if (state->control.kind == DLG_CHECK) state->checked = !state->checked;
  if (state->control.kind == DLG_RADIO) {
    RadioGroupUncheck(dialog, *state);
    state->checked = true;
  }
  Command(handle, control, DLG_CLICKED);
}

void UserType(DialogHandle handle, int32_t control, const std::string& sjis) {
  ControlState* state = Find(handle, control);
  if (!Usable(state) || state->control.kind != DLG_EDIT) return;
  // Replaces the whole text and sends one change notice, not one per character.
  state->text = sjis;
  Command(handle, control, DLG_CHANGED);
}

void UserSelect(DialogHandle handle, int32_t control, int32_t row) {
  ControlState* state = Find(handle, control);
  if (!Usable(state) || row < 0 || row >= static_cast<int32_t>(state->rows.size())) return;
  // Choosing the row that is already selected still sends the notice.
  state->selection = row;
  Command(handle, control, DLG_SELCHANGE);
}

void UserDoubleClick(DialogHandle handle, int32_t control, int32_t row) {
  ControlState* state = Find(handle, control);
  if (!Usable(state) || row < 0 || row >= static_cast<int32_t>(state->rows.size())) return;
  // A double click selects first, as the list box does.
  if (state->selection != row) {
    state->selection = row;
    Command(handle, control, DLG_SELCHANGE);
  }
  // Goes by handle, so it is dropped if the selection notice above led to the dialog being
  // destroyed.
  Command(handle, control, DLG_DBLCLK);
}

// Closes nothing itself: the procedure receives a cancel click and decides what follows.
void UserClose(DialogHandle handle) {
  if (!FindDialog(handle)) return;
  Command(handle, DLG_ID_CANCEL, DLG_CLICKED);
}

}  // namespace common

DialogHandle DialogCreate(const DialogTemplate& dialog, DialogProc proc) {
  return common::OpenDialog(dialog, std::move(proc), false);
}

// Only marks the dialog and keeps the code; it stays in the list until DialogDestroy.
void DialogEnd(DialogHandle handle, int32_t code) {
  common::DialogState* dialog = common::FindDialog(handle);
  if (!dialog) return;
  dialog->ended = true;
  dialog->end_code = code;
}

void DialogDestroy(DialogHandle handle) {
  if (!common::FindDialog(handle)) return;
  // The dialog is still in the list here, so its procedure can read the controls one last time.
  // The removal then searches by handle, because the procedure may have changed the list.
  common::Send(handle, {DLG_MSG_DESTROY, 0, DLG_CLICKED});
  auto& all = common::g_dialogs;
  all.erase(std::remove_if(all.begin(), all.end(),
                           [handle](const auto& dialog) { return dialog->handle == handle; }),
            all.end());
}

bool DialogExists(DialogHandle handle) {
  return common::FindDialog(handle) != nullptr;
}

int32_t DialogId(DialogHandle handle) {
  common::DialogState* dialog = common::FindDialog(handle);
  return dialog ? dialog->id : 0;
}

void DialogMove(DialogHandle handle, int32_t x, int32_t y) {
  common::DialogState* dialog = common::FindDialog(handle);
  if (!dialog) return;
  dialog->x = x;
  dialog->y = y;
}

void DialogSetText(DialogHandle handle, int32_t control, const std::string& sjis) {
  common::ControlState* state = common::Find(handle, control);
  if (!state) return;
  state->text = sjis;
  // An edit reports the change as if it had been typed, even when the text is the same. A
  // procedure that sets an edit's text is therefore called again before this returns.
  if (state->control.kind == DLG_EDIT) common::Command(handle, control, DLG_CHANGED);
}

std::string DialogGetText(DialogHandle handle, int32_t control) {
  common::ControlState* state = common::Find(handle, control);
  return state ? state->text : std::string();
}

void DialogSetInt(DialogHandle handle, int32_t control, int32_t value) {
  DialogSetText(handle, control, std::to_string(value));
}

void DialogSetCheck(DialogHandle handle, int32_t control, bool checked) {
  common::ControlState* state = common::Find(handle, control);
  // Sends no notice and leaves the rest of a radio group as it was; DialogCheckRadio sets a whole
  // range.
  if (state) state->checked = checked;
}

bool DialogGetCheck(DialogHandle handle, int32_t control) {
  common::ControlState* state = common::Find(handle, control);
  return state && state->checked;
}

void DialogCheckRadio(DialogHandle handle, int32_t first, int32_t last, int32_t control) {
  common::DialogState* dialog = common::FindDialog(handle);
  if (!dialog) return;
  for (common::ControlState& state : dialog->controls) {
    int32_t id = state.control.id;
    // Goes by id range, not by group or kind. With 10 to 12 and control 11, 11 is checked and 10
    // and 12 are cleared; a control outside the range leaves all of them clear.
    if (id >= first && id <= last) state.checked = id == control;
  }
}

void DialogEnable(DialogHandle handle, int32_t control, bool enabled) {
  common::ControlState* state = common::Find(handle, control);
  if (state) state->enabled = enabled;
}

bool DialogIsEnabled(DialogHandle handle, int32_t control) {
  common::ControlState* state = common::Find(handle, control);
  return state && state->enabled;
}

void DialogListReset(DialogHandle handle, int32_t control) {
  common::ControlState* state = common::Find(handle, control);
  if (!state) return;
  state->rows.clear();
  // The old row numbers mean nothing once the rows are gone, so selection and scroll start again.
  state->selection = -1;
  state->top = 0;
}

void DialogListAdd(DialogHandle handle, int32_t control, const std::string& sjis) {
  common::ControlState* state = common::Find(handle, control);
  if (state) state->rows.push_back(sjis);
}

void DialogListSelect(DialogHandle handle, int32_t control, int32_t row) {
  common::ControlState* state = common::Find(handle, control);
  if (!state) return;
  // A row out of range clears the selection to -1. Unlike UserSelect, this sends no notice.
  state->selection = row >= 0 && row < static_cast<int32_t>(state->rows.size()) ? row : -1;
}

int32_t DialogListSelection(DialogHandle handle, int32_t control) {
  common::ControlState* state = common::Find(handle, control);
  return state ? state->selection : -1;
}

int32_t DialogListCount(DialogHandle handle, int32_t control) {
  common::ControlState* state = common::Find(handle, control);
  return state ? static_cast<int32_t>(state->rows.size()) : 0;
}

std::string DialogListRow(DialogHandle handle, int32_t control, int32_t row) {
  common::ControlState* state = common::Find(handle, control);
  if (!state || row < 0 || row >= static_cast<int32_t>(state->rows.size())) return {};
  return state->rows[row];
}

void DialogListSetTop(DialogHandle handle, int32_t control, int32_t row) {
  common::ControlState* state = common::Find(handle, control);
  // Negative rows become 0; there is no upper limit, so the top may lie past the last row.
  if (state) state->top = std::max(row, 0);
}

int32_t DialogListTop(DialogHandle handle, int32_t control) {
  common::ControlState* state = common::Find(handle, control);
  // A missing control gives -1, a value DialogListSetTop cannot store.
  return state ? state->top : -1;
}

}  // namespace host
