/*
 * Compares the script's read-position entry with its current position; a replay counts as read, a
 * missing context or entry as unread.
 */
#include "adventure/text/text_read.h"

#include "adventure/gfx/screen_hooks.h"
#include "adventure/records/game_context.h"
#include "adventure/records/system_data.h"

bool CurrentTextRead() {
  if (GameMenuKind() == 2) return true;
  if (!gGameContext) return false;
  const int32_t* entry = ReadPositionEntry(gGameContext->script_index, gGameContext->label);
  return entry && *entry > gGameContext->position;
}
