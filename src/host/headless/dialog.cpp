/*
 * Runs the dialogs without a screen: opening, lookup and user actions go to the common dialog
 * model, while the scripted answers (modal handler, file choice, pointer flag) are kept here. A
 * modal dialog opens, is answered and is destroyed within one DialogRunModal call, the handler
 * taking the place of the user.
 */
#include "host/common/dialog_model.h"
#include "host/headless/dialog_control.h"

namespace host {
namespace {

headless::ModalHandler g_modal_handler;
std::string g_file_choice;
std::vector<headless::FileChooserRequest> g_file_requests;
bool g_pointer_over = false;

}  // namespace

bool DialogsHavePointer() {
  return g_pointer_over;
}

int32_t DialogRunModal(const DialogTemplate& dialog, DialogProc proc) {
  DialogHandle handle = common::OpenDialog(dialog, std::move(proc), true);
  if (!handle) return 0;
  common::DialogState* state = common::FindDialog(handle);
  // A dialog may already have ended while it was being opened; the handler is then not called.
  if (!state->ended && g_modal_handler) {
    // Called through a copy, so that the handler can set or clear g_modal_handler while it runs.
    headless::ModalHandler handler = g_modal_handler;
    handler(handle);
  }
  // Looked up again after each call out, because the dialog may have been destroyed meanwhile and
  // the earlier pointer would dangle. If it is gone, its end code is gone too and the result is 0.
  state = common::FindDialog(handle);
  if (state && !state->ended) common::UserClose(handle);
  state = common::FindDialog(handle);
  if (!state) return 0;
  int32_t code = state->ended ? state->end_code : DLG_ID_CANCEL;
  DialogDestroy(handle);
  return code;
}

bool DialogChooseFile(const std::string& folder, const std::string& extension, bool save,
                      std::string* path) {
  // Recorded before the answer is looked at, so cancelled choosers are listed too.
  g_file_requests.push_back({folder, extension, save});
  // On a cancel the caller's path is left as it was. A choice is not used up: it answers every
  // chooser until it is replaced or reset.
  if (g_file_choice.empty()) return false;
  *path = g_file_choice;
  return true;
}

namespace headless {

DialogHandle FindDialog(int32_t dialog_id) {
  DialogHandle found = 0;
  for (common::DialogState* dialog : common::OpenDialogs()) {
    // No early exit: the last match in the list is the newest dialog.
    if (dialog->id == dialog_id) found = dialog->handle;
  }
  return found;
}

std::vector<int32_t> OpenDialogIds() {
  std::vector<int32_t> ids;
  for (common::DialogState* dialog : common::OpenDialogs()) ids.push_back(dialog->id);
  return ids;
}

std::vector<DialogHandle> OpenDialogHandles() {
  std::vector<DialogHandle> handles;
  for (common::DialogState* dialog : common::OpenDialogs()) handles.push_back(dialog->handle);
  return handles;
}

std::string DialogCaption(DialogHandle dialog) {
  common::DialogState* state = common::FindDialog(dialog);
  return state ? state->caption : std::string();
}

void Click(DialogHandle dialog, int32_t control) {
  common::UserClick(dialog, control);
}
void Type(DialogHandle dialog, int32_t control, const std::string& sjis) {
  common::UserType(dialog, control, sjis);
}
void Select(DialogHandle dialog, int32_t control, int32_t row) {
  common::UserSelect(dialog, control, row);
}
void DoubleClick(DialogHandle dialog, int32_t control, int32_t row) {
  common::UserDoubleClick(dialog, control, row);
}
void Close(DialogHandle dialog) {
  common::UserClose(dialog);
}

void SetModalHandler(ModalHandler handler) {
  g_modal_handler = std::move(handler);
}

void SetFileChoice(const std::string& game_path) {
  g_file_choice = game_path;
}

const std::vector<FileChooserRequest>& FileChooserRequests() {
  return g_file_requests;
}

void SetPointerOverDialogs(bool over) {
  g_pointer_over = over;
}

void ResetDialogs() {
  common::CloseAllDialogs();
  g_pointer_over = false;
  g_modal_handler = nullptr;
  g_file_choice.clear();
  g_file_requests.clear();
}

}  // namespace headless
}  // namespace host
