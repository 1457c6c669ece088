/*
 * Holds the dialog's factory, which calls PENDING() and returns null.
 */
#include "screens/confirmation_dialog.h"

#include "platform/pending.h"

ConfirmationDialog* NewConfirmationDialog() {
  PENDING();
  return nullptr;
}
