// Controls of the headless editor dialogs: tests find an open dialog by its
// id, act on its controls as a user would and read back what it shows.
// Modal dialogs and file choosers are answered by handlers the test sets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/dialog.h"

namespace host::headless {

// The newest open dialog with this template id, 0 when none is open.
DialogHandle FindDialog(int32_t dialog_id);
// Template ids of the open dialogs, oldest first.
std::vector<int32_t> OpenDialogIds();
// Handles of the open dialogs, oldest first. A dialog opened again gets a
// new handle.
std::vector<DialogHandle> OpenDialogHandles();
std::string DialogCaption(DialogHandle dialog);

void Click(DialogHandle dialog, int32_t control);
void Type(DialogHandle dialog, int32_t control, const std::string& sjis);
void Select(DialogHandle dialog, int32_t control, int32_t row);
void DoubleClick(DialogHandle dialog, int32_t control, int32_t row);
void Close(DialogHandle dialog);

// Called with each modal dialog once it is open; a dialog the handler leaves
// open is closed by its close box, as a user would. Without a handler a
// modal dialog is closed at once.
using ModalHandler = std::function<void(DialogHandle dialog)>;
void SetModalHandler(ModalHandler handler);

// The answer of the next file choosers: the game path chosen, or empty for
// a cancel. Each call also records the folder and extension asked for.
void SetFileChoice(const std::string& game_path);
struct FileChooserRequest {
  std::string folder, extension;
  bool save;
};
const std::vector<FileChooserRequest>& FileChooserRequests();

// What DialogsHavePointer answers (false after a reset).
void SetPointerOverDialogs(bool over);

// Every dialog destroyed, handlers and records cleared.
void ResetDialogs();

}  // namespace host::headless
