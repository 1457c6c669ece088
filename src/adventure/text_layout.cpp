/*
 * Answers the typing test with a fixed 0, "not done".
 */
#include "adventure/text_layout.h"

#include "platform/pending.h"

int32_t TextLayout::IsTypingDone() const {
  PENDING();
  return 0;
}
