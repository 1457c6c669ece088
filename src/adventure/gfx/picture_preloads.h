// Pictures the script has held in the picture cache ahead of their use.
#pragma once

#include <cstdint>

class PtrList;

// Pictures held in the picture cache for the script.
extern PtrList* gPreloadList;
void PreloadPicture(const char* name, int32_t keyed);
void ClearPreloads();
