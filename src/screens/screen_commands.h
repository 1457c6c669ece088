// Script commands that open the adventure's screens, menus, popups and
// script effects, or call into one that is open, and the table through which
// the adventure reaches these screens.
#pragma once

#include <cstdint>

struct ScriptCell;

// True when the command is one of the screens' (its result in *result).
bool RunScreenCommand(int32_t command, const ScriptCell* args, int32_t* result);

// Fills the adventure's screen table with this layer's screens.
void InstallAdventureScreens();
