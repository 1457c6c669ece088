// A text header that includes a header of run: the floor check must refuse
// this tree.
#pragma once

#include "adventure/run/music.h"
