// A fingerprint of the running battle, for checking that a fight repeats
// exactly: the same recorded input gives the same value in every frame.
#pragma once

#include <cstdint>

// FNV-1a over the state the fight's course depends on: the random
// generator, the battle clock, every live mecha, bullet and effect (their
// positions, motion, animation and technique step; a mecha's gauges and
// motion state) and every camera's view. Addresses and pool slot numbers are
// never part of it, so two runs of the same input agree.
uint64_t BattleStateHash();
