#include "battle/hit.h"

#include "platform/pending.h"

void HIT_Flash_Set(TaskRecord*, int32_t) {
  PENDING();
}
