/*
 * Gives callers null, so no title object joins the screen.
 */
#include "screens/title_screen.h"

#include "platform/pending.h"

TitleScreen* NewTitleScreen() {
  PENDING();
  return nullptr;
}
