#include "battle/progress.h"

#include "platform/pending.h"

PlayerProgress* PlayerProgressBlock(int32_t) {
  PENDING();
  return nullptr;
}
void ResetPlayerProgress(PlayerProgress*) {
  PENDING();
}
int32_t SetWazaStatus(PlayerProgress*, int32_t, uint8_t) {
  PENDING();
  return 0;
}
bool EncodePlayerProgress(const PlayerProgress*, uint8_t*) {
  PENDING();
  return false;
}
bool DecodePlayerProgress(const uint8_t*, size_t, PlayerProgress*) {
  PENDING();
  return false;
}
bool GetBestChain(const PlayerProgress*, int32_t*, int32_t*) {
  PENDING();
  return false;
}
