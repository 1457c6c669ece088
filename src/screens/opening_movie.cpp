/*
 * Supplies the opening movie's factory, which returns null to its callers.
 */
#include "screens/opening_movie.h"

#include "platform/pending.h"

OpeningMovie* NewOpeningMovie() {
  PENDING();
  return nullptr;
}
