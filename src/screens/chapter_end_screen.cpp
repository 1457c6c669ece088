/*
 * Answers each request for this screen with null, allocating nothing.
 */
#include "screens/chapter_end_screen.h"

#include "platform/pending.h"

ChapterEndScreen* NewChapterEndScreen() {
  PENDING();
  return nullptr;
}
