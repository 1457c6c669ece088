// A deliberate upward call, built only with -DTVO_LAYER_PROBE=ON to show
// that the layer links refuse it: the stage asks the debug tools directly,
// without a header, so only the link of layer_check_stage can catch it.
#include <cstdint>

int32_t DBG_Switch_Get(int32_t index);

int32_t StageProbeClimbs() {
  return DBG_Switch_Get(0);
}
