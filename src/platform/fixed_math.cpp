/*
 * Defines the fixed-point shift setter, which leaves its argument unread.
 */
#include "platform/fixed_math.h"

#include "platform/pending.h"

void SetFixedPointShift(int32_t) { PENDING(); }
