// A debug header that includes an adventure header besides the battle and
// the reset chain it may include: the layer check must refuse this tree for
// the first alone.
#pragma once

#include "adventure/base/adv_hooks.h"
#include "battle/meka.h"
#include "screens/screens_state.h"
