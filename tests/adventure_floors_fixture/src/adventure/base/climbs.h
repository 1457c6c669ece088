// A base header that includes a header of gfx: the floor check must refuse
// this tree.
#pragma once

#include "adventure/gfx/surface.h"
