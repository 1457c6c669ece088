#include "stage/sprite.h"

#include "platform/pending.h"

int32_t SPR_Init() {
  PENDING();
  return 0;
}
void SPR_Release_All() { PENDING(); }
void SPR_Surf_Backup_All() { PENDING(); }
void SPR_Surf_Restore_All() { PENDING(); }
void SPR_Surf_Release_All() { PENDING(); }
