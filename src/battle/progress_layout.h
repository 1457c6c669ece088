// The fields of a progress block in save order, walked by the game's
// reader and writer (platform/field_io.h) and by the tools' text form. R is
// the block or its const form.
#pragma once

#include <cstdio>

#include "battle/progress.h"
#include "platform/formats/field_io.h"

// One record takes 24 bytes: 1 + 1 + 2 spare, four values of 4, then 2 + 2 spare. Replay files
// store their technique block through this walk too, so a change here alters both formats.
template <typename Io, typename R>
void WalkWazaProgress(Io& io, R& w) {
  io.U8("status", w.status);
  io.S8("level", w.level);
  io.Spare("spare2", w.spare2, 2);
  io.S32("use_count", w.use_count);
  io.S32("use_points", w.use_points);
  io.S32("exp", w.exp);
  io.S32("exp_at_fight_start", w.exp_at_fight_start);
  io.S16("cost_reduction", w.cost_reduction);
  io.Spare("spare22", w.spare22, 2);
}

template <typename Io, typename R>
void WalkEnemyRecord(Io& io, R& e) {
  io.U8("met", e.met);
  io.U8("identified", e.identified);
  io.U8("pilot_known", e.pilot_known);
  io.Spare("spare3", &e.spare3, 1);
  io.S32("battles", e.battles);
  io.Spare("spare8", e.spare8, 16);
}

// The loadouts and index end at byte 268, 300 x 24 bytes of techniques at 7468 and 75 x 24 of
// enemies at 9268; 8 + 1200 + 40 + 32 more make 10548. The size checks around the walk notice a
// missing or widened field, but not two of equal width swapped.
template <typename Io, typename R>
void WalkPlayerProgress(Io& io, R& p) {
  char name[16];
  io.S16("snapshot_marker", p.snapshot_marker);
  for (int32_t i = 0; i < WAZA_LOADOUTS; ++i) {
    std::snprintf(name, sizeof name, "loadout%d", i);
    io.S16s(name, p.loadouts[i].slots, WAZA_LOADOUT_SLOTS);
  }
  io.S16("current_loadout", p.current_loadout);
  io.Spare("stale_address", p.stale_address, 4);
  for (int32_t i = 0; i < WAZA_PROGRESS_RECORDS; ++i) {
    std::snprintf(name, sizeof name, "waza%d", i);
    // The scope is local to the loop body, so it ends before the next pass overwrites the name
    // buffer.
    FieldScope<Io> scope(io, name);
    WalkWazaProgress(io, p.waza[i]);
  }
  for (int32_t i = 0; i < ENEMY_RECORDS; ++i) {
    std::snprintf(name, sizeof name, "enemy%d", i);
    FieldScope<Io> scope(io, name);
    WalkEnemyRecord(io, p.enemies[i]);
  }
  io.S32("best_chain_hits", p.best_chain_hits);
  io.S32("best_chain_damage", p.best_chain_damage);
  io.S32s("waza_uses", p.waza_uses, WAZA_PROGRESS_RECORDS);
  io.S32("ground_starts", p.ground_starts);
  io.S32("air_starts", p.air_starts);
  io.S32("near_starts", p.near_starts);
  io.S32("far_starts", p.far_starts);
  io.S32("strike_starts", p.strike_starts);
  io.S32("shot_starts", p.shot_starts);
  io.S32("damage_taken", p.damage_taken);
  io.S32("knockouts", p.knockouts);
  io.S32("knockouts_at_fight_start", p.knockouts_at_fight_start);
  io.S32("finishing_blows", p.finishing_blows);
  io.Spare("spare10516", p.spare10516, 32);
}
