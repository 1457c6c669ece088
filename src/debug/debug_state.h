// The debug tools' globals put back to their start values (switches,
// overlay windows, the editors' selections and clipboards), then the
// adventure screens'.
#pragma once

void ResetDebugState();
