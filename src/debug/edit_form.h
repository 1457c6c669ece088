// What the editor dialogs share to tie controls to the bytes of a record or
// block: number fields, radio groups and check-box groups given as tables,
// filled from the bytes on opening and stored back on every change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "host/dialog.h"

// An edit stored with Edit_GetClampedInt into `width` bytes at `offset`.
struct EditField {
  int32_t control;
  int16_t offset;
  uint8_t width;  // 1, 2 or 4
  bool read_signed;
  int32_t minimum, maximum;
};
// Radios first .. first + count - 1 store base + (id - first) into the byte
// at `offset`.
struct EditRadios {
  int32_t first;
  int32_t count;
  int16_t offset;
  int32_t base;
};
// Check boxes first .. first + count - 1 set bit (id - first) of the
// `width`-byte field at `offset`.
struct EditChecks {
  int32_t first;
  int32_t count;
  int16_t offset;
  uint8_t width;
};
struct EditForm {
  std::span<const EditField> fields;
  std::span<const EditRadios> radios;
  std::span<const EditChecks> checks;
};

// The number a field holds, as its edit shows it.
int32_t Edit_FieldValue(const EditField& field, const uint8_t* block);
// Fills every control of the form from the block. Each edit notifies its
// change, so the dialog's procedure stores it back (clamped) at once.
void Edit_FormFill(const EditForm& form, host::DialogHandle dialog, const uint8_t* block);
// Stores the control of a command when the form lists it. True when it
// did.
bool Edit_FormCommand(const EditForm& form, host::DialogHandle dialog,
                      const host::DialogEvent& event, uint8_t* block);

// A name typed into a record: at most size - 1 bytes, never half of a
// double-byte character, then the terminator; the bytes after it are left
// as they were.
void Edit_StoreName(const std::string& text, char* dest, int32_t size);
// A list row: the number formatted by `number_format` ("%3d : "), then
// the record's name (at most `size` bytes, ending early at a terminator).
std::string Edit_NumberedRow(const char* number_format, int32_t number, const char* name,
                             size_t size);
// Scrolls a list so that the selection shows: when it lies above the first
// visible row or more than `span` rows below it, the first visible row
// becomes selection - back (0 when that is negative).
void Edit_ScrollTo(host::DialogHandle dialog, int32_t control, int32_t selection, int32_t span,
                   int32_t back);

// A model with an empty technique file holds no reference to its
// techniques: the edit takes one (kept and given back like the others) so
// that it can add the first technique.
void Edit_AdoptEmptyTechniques();
void Edit_HoldAdoptedTechniques();
