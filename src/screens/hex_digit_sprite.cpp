/*
 * NewHexDigitSprite returns null, so callers have no sprite to register.
 */
#include "screens/hex_digit_sprite.h"

#include "platform/pending.h"

HexDigitSprite* NewHexDigitSprite() {
  PENDING();
  return nullptr;
}
