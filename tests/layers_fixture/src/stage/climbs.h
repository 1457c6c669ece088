// A stage header that includes a battle header: the layer check must refuse
// this tree.
#pragma once

#include "battle/meka.h"
