#include "stage/font.h"

#include "platform/pending.h"

void FONT_Init() { PENDING(); }
int32_t FONT_Load(int32_t, const char*) {
  PENDING();
  return 0;
}
void FONT_Reset() { PENDING(); }
