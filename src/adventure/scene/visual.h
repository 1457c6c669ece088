// The background visual: shown, taken away, and marked seen for the CG
// gallery.
#pragma once

#include <cstdint>

void ShowVisual(int32_t visual);
int32_t RemoveVisual();
void MarkVisualSeen(int32_t visual);
