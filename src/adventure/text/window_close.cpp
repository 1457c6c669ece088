/*
 * Closes texts, then name plates and children, then faces. Text and face entries are nulled, so a
 * second call skips them; the window entries stay.
 */
#include "adventure/text/window_close.h"

#include "adventure/gfx/screen_slots.h"
#include "adventure/text/message_window.h"
#include "adventure/text/text_layout.h"

void CloseMessageWindows() {
  for (TextLayout*& text : gWindowTexts) {
    if (text) text->Close();
    text = nullptr;
  }
  for (MessageWindow* window : gMessageWindows) {
    if (!window) continue;
    window->RemoveNamePlate();
    window->CloseChildren();
  }
  for (ScreenObject*& face : gFaceIcons) {
    if (face) face->Close();
    face = nullptr;
  }
}
