#include "battle/hit.h"

#include "platform/pending.h"

void HIT_Flash_Set(TaskRecord*, int32_t) {
  PENDING();
}
TaskRecord* HIT_Pass_Create() {
  PENDING();
  return nullptr;
}
void HIT_Pass_Delete() {
  PENDING();
}
