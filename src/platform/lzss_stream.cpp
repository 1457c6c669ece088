/*
 * Answers each LZSS read and write with false after the PENDING trace; LzssReadAlloc also empties
 * its output vector.
 */
#include "platform/lzss_stream.h"

#include "platform/pending.h"

bool LzssWrite(host::File*, const uint8_t*, uint32_t) {
  PENDING();
  return false;
}

bool LzssReadInto(host::File*, uint8_t*, uint32_t, uint32_t*) {
  PENDING();
  return false;
}

bool LzssReadAlloc(host::File*, std::vector<uint8_t>* out, uint32_t*) {
  PENDING();
  if (out) out->clear();
  return false;
}
