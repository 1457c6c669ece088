/*
 * Answers each request for a gallery with null, allocating nothing.
 */
#include "screens/cg_gallery.h"

#include "platform/pending.h"

CgGallery* NewCgGallery() {
  PENDING();
  return nullptr;
}
