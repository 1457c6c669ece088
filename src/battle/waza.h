// Techniques: the per-model technique records, loaded with a reference count.
#pragma once

#include <cstdint>

// Takes one reference to the model's technique data, loading it first. 1/0.
int32_t WAZA_Acquire(int32_t type);
// Drops one reference; the last frees the techniques. 1.
int32_t WAZA_Release(int32_t type);
// The name of technique `technique` of a loaded model; null when the model's
// techniques are not loaded or the index is outside them.
const char* WAZA_Name(int32_t type, int32_t technique);
