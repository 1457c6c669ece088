/*
 * NewDetailWindow calls PENDING and returns null; SetText ignores its text.
 */
#include "screens/detail_window.h"

#include "platform/pending.h"

DetailWindow* NewDetailWindow() {
  PENDING();
  return nullptr;
}

void DetailWindow::SetText(const char*) {
  PENDING();
}
