// A script file, or a label of the current one, loaded for the script to
// run from, with the game context's script name, index, label and position.
#pragma once

#include <cstdint>

void LoadScript(const char* name, int32_t label);
void LoadLabel(int32_t label);
