// Editor dialogs: windows of controls beside the game window, addressed by a
// dialog id and control ids. A dialog is built from a template (its caption,
// a position hint and its controls) and served by a procedure that receives
// its notifications. Modeless dialogs live until destroyed, several at once;
// a modal one runs until it is ended and holds the caller (and the game's
// frames) meanwhile. Every text is Shift-JIS; the backend converts it where
// it draws.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

enum DialogControlKind : uint8_t {
  DLG_STATIC,  // text, may be set and greyed at run time
  DLG_GROUP,   // a group box: only a label
  DLG_BUTTON,
  DLG_CHECK,  // toggles itself when clicked
  DLG_RADIO,  // checks itself and unchecks the rest of its group
  DLG_EDIT,   // one line of text; notifies each change
  DLG_LIST,   // single-selection list box
  DLG_COMBO,  // drop-down list of fixed rows
};

enum : uint32_t {
  DLG_DISABLED = 1,  // starts disabled
  DLG_PUSHLIKE = 2,  // a radio drawn as a button
  DLG_NEW_LINE = 4,  // layout hint: starts a new row
};

struct DialogControl {
  int32_t id;
  DialogControlKind kind;
  std::string label;  // Shift-JIS
  // Radios: the first id of their group (they check within [group, last id
  // of the group]). Lists: the rows shown at once (0 for the default).
  int32_t group = 0;
  uint32_t flags = 0;
};

struct DialogTemplate {
  int32_t id;              // the resource id tests and the editors know it by
  std::string caption;     // Shift-JIS
  int32_t x = -1, y = -1;  // position hint in screen pixels, -1 none
  std::vector<DialogControl> controls;
};

using DialogHandle = int32_t;  // 0 = none

enum DialogMessage : uint8_t { DLG_MSG_INIT, DLG_MSG_COMMAND, DLG_MSG_DESTROY };
enum DialogNotify : uint8_t {
  DLG_CLICKED,    // buttons, checks, radios; also command 2 (close box)
  DLG_CHANGED,    // edits: the text changed (also when set by the program)
  DLG_SELCHANGE,  // lists and combos: the user chose a row
  DLG_DBLCLK,     // lists
};

struct DialogEvent {
  DialogMessage message;
  int32_t control;  // DLG_MSG_COMMAND
  DialogNotify notify;
};

// The command the close box sends.
constexpr int32_t DLG_ID_CANCEL = 2;
constexpr int32_t DLG_ID_OK = 1;

using DialogProc = std::function<void(DialogHandle, const DialogEvent&)>;

// A modeless dialog; its procedure gets DLG_MSG_INIT before this returns.
// 0 when it cannot be made.
DialogHandle DialogCreate(const DialogTemplate& dialog, DialogProc proc);
// Runs a modal dialog until DialogEnd; gives the code passed to it (the
// close box with no handler of its own gives DLG_ID_CANCEL).
int32_t DialogRunModal(const DialogTemplate& dialog, DialogProc proc);
void DialogEnd(DialogHandle dialog, int32_t code);
// Sends DLG_MSG_DESTROY, then frees the dialog. Nothing for a stale handle.
void DialogDestroy(DialogHandle dialog);
bool DialogExists(DialogHandle dialog);
int32_t DialogId(DialogHandle dialog);  // the template id, 0 for a stale handle
void DialogMove(DialogHandle dialog, int32_t x, int32_t y);

// Controls. A stale handle or unknown control id does nothing (reads give
// empty text, false, -1).
// Setting an edit's text notifies DLG_CHANGED, as typing does.
void DialogSetText(DialogHandle dialog, int32_t control, const std::string& sjis);
std::string DialogGetText(DialogHandle dialog, int32_t control);
// Signed decimal text.
void DialogSetInt(DialogHandle dialog, int32_t control, int32_t value);
void DialogSetCheck(DialogHandle dialog, int32_t control, bool checked);
bool DialogGetCheck(DialogHandle dialog, int32_t control);
// Checks `control` and unchecks the other ids in [first, last].
void DialogCheckRadio(DialogHandle dialog, int32_t first, int32_t last, int32_t control);
void DialogEnable(DialogHandle dialog, int32_t control, bool enabled);
bool DialogIsEnabled(DialogHandle dialog, int32_t control);

// Lists and combos. Selecting by the program does not notify.
void DialogListReset(DialogHandle dialog, int32_t control);
void DialogListAdd(DialogHandle dialog, int32_t control, const std::string& sjis);
void DialogListSelect(DialogHandle dialog, int32_t control, int32_t row);  // -1 none
int32_t DialogListSelection(DialogHandle dialog, int32_t control);         // -1 none
int32_t DialogListCount(DialogHandle dialog, int32_t control);
std::string DialogListRow(DialogHandle dialog, int32_t control, int32_t row);
void DialogListSetTop(DialogHandle dialog, int32_t control, int32_t row);
int32_t DialogListTop(DialogHandle dialog, int32_t control);

// True while the pointer is over the editor dialogs' window: the game's
// own window then has no pointer, though its last position stays.
bool DialogsHavePointer();

// A file chooser over a folder of the game (a game path such as
// "Se\Voice"), listing its files ending in `extension` (".wav"), with a name
// field. `path` comes in as the proposed name and goes out as the chosen
// game path. Open mode wants an existing file. False when cancelled.
bool DialogChooseFile(const std::string& folder, const std::string& extension, bool save,
                      std::string* path);

}  // namespace host
