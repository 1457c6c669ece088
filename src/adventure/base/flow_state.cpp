/*
 * Starts the shared flow state at FLOW_MESSAGE, which is 0.
 */
#include "adventure/base/flow_state.h"

int32_t gFlowState = FLOW_MESSAGE;
