// The backlog: the texts shown, oldest first, as many as the setting keeps.
#pragma once

#include <cstdint>

class PtrList;

struct BacklogRecord {
  int32_t kind;  // the speaker or voice kind
  char text[1024];
};
static_assert(sizeof(BacklogRecord) == 1028);
// BacklogRecords, oldest first, owned.
extern PtrList* gBacklog;
void AppendBacklog(int32_t kind, const char* text);
void ClearBacklog();
