/*
 * Moves the script engine to a new file or label and keeps the game context's record in step.
 * LoadScript finishes through LoadLabel, so both routes reset the position and gCommandCount.
 */
#include "adventure/run/script_loading.h"

#include "adventure/base/file_systems.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/record_text.h"
#include "adventure/run/adv_startup.h"
#include "adventure/script/game_script_engine.h"
#include "adventure/script/script_executor.h"

void LoadScript(const char* name, int32_t label) {
  if (gScriptEngine) gScriptEngine->LoadFile(gMainFileSystem, name);
  if (gGameContext) {
    CopyText(gGameContext->script_name, sizeof gGameContext->script_name, name);
    // A name that is not in the table leaves script_index at its old value.
    for (int32_t i = 0; i < SCRIPT_INFO_COUNT; ++i) {
      if (TextEqualsIgnoreCase(gScriptInfo[i].name, name)) {
        gGameContext->script_index = i;
        break;
      }
    }
  }
  LoadLabel(label);
}

void LoadLabel(int32_t label) {
  if (gScriptEngine) gScriptEngine->JumpToLabel(label);
  if (gGameContext) {
    gGameContext->label = label;
    gGameContext->position = 0;
  }
  gCommandCount = 0;
}
