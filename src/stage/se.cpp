#include "stage/se.h"

#include "platform/pending.h"

int32_t SE_Init() {
  PENDING();
  return 0;
}
void SE_Set_Stream_Volume(int32_t) { PENDING(); }
void SE_Set_Volume(int32_t) { PENDING(); }
void SE_Release_All() { PENDING(); }
void SE_Ch_Update() { PENDING(); }
