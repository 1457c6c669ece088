/*
 * Answers each request for a caption with null, allocating nothing.
 */
#include "screens/caption_box.h"

#include "platform/pending.h"

CaptionBox* NewCaptionBox() {
  PENDING();
  return nullptr;
}
