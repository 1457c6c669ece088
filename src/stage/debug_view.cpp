#include "stage/debug_view.h"

DebugViewTable DebugView = {};

int32_t DebugSwitchOn(int32_t index) {
  return DebugView.switch_get ? DebugView.switch_get(index) : 0;
}

uint16_t DebugSwitchColor(int32_t index) {
  return DebugView.switch_color ? static_cast<uint16_t>(DebugView.switch_color(index) & 0xFFFF) : 0;
}

void DebugDrawLinks(DisplaySurface* target) {
  if (DebugView.draw_links) DebugView.draw_links(target);
}
