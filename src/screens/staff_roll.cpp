/*
 * Answers null for either form, so no roll is registered.
 */
#include "screens/staff_roll.h"

#include "platform/pending.h"

StaffRoll* NewStaffRoll(int32_t) {
  PENDING();
  return nullptr;
}
