/*
 * Provides a factory that calls PENDING() and returns null, creating no object.
 */
#include "screens/chapter_title_screen.h"

#include "platform/pending.h"

ChapterTitleScreen* NewChapterTitleScreen() {
  PENDING();
  return nullptr;
}
