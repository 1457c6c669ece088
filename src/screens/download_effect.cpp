/*
 * NewDownloadEffect calls PENDING and returns null, creating no effect object.
 */
#include "screens/download_effect.h"

#include "platform/pending.h"

DownloadEffect* NewDownloadEffect() {
  PENDING();
  return nullptr;
}
