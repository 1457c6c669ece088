// The adventure screens' globals put back to their start values, then the
// battle modes'.
#pragma once

void ResetScreensState();
