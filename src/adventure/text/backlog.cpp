/*
 * Keeps shown texts as heap records in one shared list and drops the oldest when the configured
 * size is exceeded.
 */
#include "adventure/text/backlog.h"

#include "adventure/records/record_text.h"
#include "adventure/records/system_data.h"
#include "platform/shell/ptr_list.h"

PtrList* gBacklog = nullptr;

void AppendBacklog(int32_t kind, const char* text) {
  if (!gBacklog) return;
  auto* record = new BacklogRecord{};
  record->kind = kind;
  // Texts may run to 4 KiB; the record keeps what fits, whole characters.
  CopyText(record->text, sizeof record->text, text);
  gBacklog->Append(record);
  // Each record is deleted before its list entry goes. A size of 0 empties the list, the new
  // record included.
  while (gBacklog->Count() > gSystemData.backlog_size && gBacklog->Count() > 0) {
    delete static_cast<BacklogRecord*>(gBacklog->First());
    gBacklog->RemoveCurrent();
  }
}

void ClearBacklog() {
  if (!gBacklog) return;
  for (void* p = gBacklog->First(); p; p = gBacklog->Next()) delete static_cast<BacklogRecord*>(p);
  gBacklog->Clear();
}
