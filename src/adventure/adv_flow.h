// The adventure flow state machine. A placeholder until its module lands.
#pragma once

#include <cstdint>

extern int32_t gFlowState;

void RunAdvFlow();
