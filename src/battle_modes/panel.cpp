#include "battle_modes/panel.h"

int32_t Handler_True(TaskRecord*) {
  return 1;
}
