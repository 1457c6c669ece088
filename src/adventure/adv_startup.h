// The adventure side's start-up, shut-down and per-frame update.
#pragma once

#include <cstdint>

int32_t AdvStartup();
void AdvShutdown();
void AdvFrameUpdate();
