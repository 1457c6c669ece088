// The fields of the wave record in the resume file's order, walked by the
// game's reader and writer (platform/field_io.h) and by the tools' text
// form. R is the record or its const form.
#pragma once

#include <cstdio>

#include "battle/progress_layout.h"
#include "battle_modes/wave.h"
#include "platform/formats/field_io.h"

template <typename Io, typename R>
void WalkWaveState(Io& io, R& s) {
  io.S32("wave", s.wave);
  io.S32("hp", s.hp);
  io.S32("bars", s.bars);
  io.S32("force", s.force);
  char name[16];
  for (int32_t i = 0; i < WAZA_LOADOUT_SLOTS; ++i) {
    std::snprintf(name, sizeof name, "technique%d", i);
    FieldScope<Io> scope(io, name);
    WalkWazaProgress(io, s.techniques[i]);
  }
}
