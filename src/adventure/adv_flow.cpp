/*
 * Provides the storage of the flow state, which starts at 0.
 */
#include "adventure/adv_flow.h"

#include "platform/pending.h"

int32_t gFlowState = 0;

void RunAdvFlow() { PENDING(); }
