// The editor dialogs as data, shared by the backends: every open dialog with
// the state of its controls, and the user's actions on them (what a click,
// a typed text or a chosen row does before the procedure hears of it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/dialog.h"

namespace host::common {

// A rectangle of the editor window in pixels, as the backend last drew it
// (all zero while not drawn, and always in the headless host).
struct DialogRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};
bool Overlap(const DialogRect& a, const DialogRect& b);

// Where a window of `wanted`'s size goes among the windows `taken`, inside
// an area of `width` x `height`: at `wanted` when that is free, else the
// free place nearest to it along the edges of the others. When the whole
// window fits nowhere, the free place that shows most of it, with its size
// cut to that place (its content then scrolls); when none is free, where it
// asked, cut to the area.
DialogRect PlaceDialog(const DialogRect& wanted, const std::vector<DialogRect>& taken,
                       int32_t width, int32_t height);

struct ControlState {
  DialogControl control;
  std::string text;  // Shift-JIS: edits and statics (labels of the others)
  bool checked = false;
  bool enabled = true;
  std::vector<std::string> rows;
  int32_t selection = -1;
  int32_t top = 0;
  DialogRect drawn;
};

struct DialogState {
  DialogHandle handle;
  int32_t id;
  std::string caption;
  int32_t x, y;
  bool modal;
  bool ended = false;
  int32_t end_code = 0;
  DialogProc proc;
  std::vector<ControlState> controls;
  DialogHandle opener = 0;  // modal: the newest dialog open before it
  DialogRect drawn;
};

// The open dialogs, oldest first (a modal one is always last of those it
// holds). Pointers stay valid until the dialog is destroyed.
std::vector<DialogState*> OpenDialogs();
DialogState* FindDialog(DialogHandle handle);
ControlState* FindControl(DialogState* dialog, int32_t control);

// Makes the dialog and sends DLG_MSG_INIT; 0 when the procedure destroyed it.
DialogHandle OpenDialog(const DialogTemplate& dialog, DialogProc proc, bool modal);
// Destroys every dialog (host reset).
void CloseAllDialogs();

// The user's actions. Each does nothing on a disabled control or a stale
// handle, as a greyed control takes no input.
void UserClick(DialogHandle dialog, int32_t control);
void UserType(DialogHandle dialog, int32_t control, const std::string& sjis);
void UserSelect(DialogHandle dialog, int32_t control, int32_t row);
void UserDoubleClick(DialogHandle dialog, int32_t control, int32_t row);
// The close box: command 2.
void UserClose(DialogHandle dialog);

}  // namespace host::common
