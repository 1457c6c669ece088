// Shared by the block and step-entry dialogs: the sound-effect drop-downs
// and the record of resource references a dialog took or gave back.
#pragma once

#include <cstdint>
#include <vector>

#include "host/dialog.h"

enum EditResource : uint8_t { EDIT_RES_SE, EDIT_RES_EFT };
struct EditResourceChange {
  EditResource kind;
  int32_t id;
  int32_t delta;  // +1 taken, -1 given back
};
using EditJournal = std::vector<EditResourceChange>;

// A sound-effect drop-down changed: the 16-bit field at `field` becomes
// row - 1; the new sound is loaded and played once, the previous one
// released. Nothing when the value did not change. Each reference moved is
// noted in the journal when one is given.
void Edit_SeComboChanged(host::DialogHandle dialog, int32_t control, uint8_t* field,
                         EditJournal* journal);
// Gives back what the journal took and takes again what it gave back, in
// the opposite order.
void Edit_UndoJournal(const EditJournal& journal);
