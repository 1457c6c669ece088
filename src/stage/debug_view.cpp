/*
 * Forwards the stage's debug queries to optional function pointers; where a pointer is null the
 * answer is 0 or nothing is drawn.
 */
#include "stage/debug_view.h"

DebugViewHookTable DebugViewHooks = {};

int32_t DebugSwitchOn(int32_t index) {
  return DebugViewHooks.switch_get ? DebugViewHooks.switch_get(index) : 0;
}

uint16_t DebugSwitchColor(int32_t index) {
  return DebugViewHooks.switch_color
             ? static_cast<uint16_t>(DebugViewHooks.switch_color(index) & 0xFFFF)
             : 0;
}

void DebugDrawLinks(DisplaySurface* target) {
  if (DebugViewHooks.draw_links) DebugViewHooks.draw_links(target);
}
