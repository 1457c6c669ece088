// The fields of the enemy AI file's records in file order, walked by the
// game's reader and writer (platform/field_io.h) and by the tools' text
// form. R is the record or its const form.
#pragma once

#include "battle/cpu.h"
#include "platform/formats/field_io.h"

// The record is visited by one list of calls, and the Io type decides whether a call reads, writes
// or prints. The order and width of the calls are the file format, so moving or resizing a field
// here changes it for all users at once.
template <typename Io, typename R>
void WalkCpuParam(Io& io, R& p) {
  io.S16s("durability", p.durability, 2);
  io.S16s("armour", p.armour, 2);
  io.S16s("defence", p.defence, 2);
  io.S16s("strike_power", p.strike_power, 2);
  io.S16s("strike_heat", p.strike_heat, 2);
  io.S16s("shot_power", p.shot_power, 2);
  io.S16s("shot_heat", p.shot_heat, 2);
  io.S16s("award", p.award, 2);
  io.U8("form", p.form);
  // Eight pairs of 16-bit values fill bytes 0 to 31 and form is byte 32, so this single byte
  // brings sounds to the even offset 34.
  io.Spare("spare33", &p.spare33, 1);
  io.S16s("sounds", p.sounds, CPU_SOUNDS);
}

// Shared by the move and attack records, where it takes 36 bytes. The scope object lives until the
// return, so it covers all the fields below.
template <typename Io, typename R>
void WalkCpuTrigger(Io& io, R& t) {
  FieldScope<Io> scope(io, "trigger");
  io.S8("priority", t.priority);
  io.S8("level", t.level);
  io.Spare("spare2", t.spare2, 2);
  io.S32("hp_limit", t.hp_limit);
  io.S32s("distance", t.distance, 2);
  io.S32s("height", t.height, 2);
  io.Mask32("own_mask", t.own_mask);
  io.Mask32("target_mask", t.target_mask);
  io.S16("chance", t.chance);
  io.S16("chance_step", t.chance_step);
}

template <typename Io, typename R>
void WalkCpuMove(Io& io, R& m) {
  io.U16("flags", m.flags);
  io.U8("gait", m.gait);
  io.U8("aim", m.aim);
  io.S32("variable1", m.variable1);
  io.U8("position", m.position);
  io.Spare("spare9", m.spare9, 3);
  io.S32("spin_angle", m.spin_angle);
  io.U8("speed_kind", m.speed_kind);
  io.Spare("spare17", m.spare17, 3);
  io.S32("speed", m.speed);
  io.S32("inertia", m.inertia);
  io.U8("rise", m.rise);
  io.Spare("spare29", m.spare29, 3);
  io.S32("rise_height", m.rise_height);
  io.S32("rise_limit", m.rise_limit);
  io.U8("walk", m.walk);
  io.Spare("spare41", m.spare41, 3);
  io.S32("variable5", m.variable5);
  io.S16("pre_gap", m.pre_gap);
  io.S16("move_time", m.move_time);
  io.S16("attack_chance", m.attack_chance);
  // These two bytes bring the trigger to offset 56; its 36 bytes then put end_mask at 92, for a
  // record of 96.
  io.Spare("spare54", m.spare54, 2);
  WalkCpuTrigger(io, m.trigger);
  io.Mask32("end_mask", m.end_mask);
}

template <typename Io, typename R>
void WalkCpuAttack(Io& io, R& a) {
  io.U8("flags", a.flags);
  io.Spare("spare1", &a.spare1, 1);
  io.S16("technique", a.technique);
  io.S16("cancel", a.cancel);
  io.S16("time", a.time);
  io.S16("level_correction", a.level_correction);
  io.S16("interrupt_chance", a.interrupt_chance);
  WalkCpuTrigger(io, a.trigger);
}

// A counter does not embed the shared trigger: its priority, level and chances are fields of its
// own, in a 24-byte record.
template <typename Io, typename R>
void WalkCpuCounter(Io& io, R& c) {
  io.U8("action", c.action);
  io.Spare("spare1", &c.spare1, 1);
  io.S16("target", c.target);
  io.S8("priority", c.priority);
  io.S8("level", c.level);
  io.S16("chance", c.chance);
  io.S16("chance_step", c.chance_step);
  io.S16("delay", c.delay);
  io.S16("delay_step", c.delay_step);
  io.U8("attack_kinds", c.attack_kinds);
  io.Spare("spare15", &c.spare15, 1);
  io.U16("directions", c.directions);
  io.Spare("spare18", c.spare18, 2);
  io.Mask32("own_mask", c.own_mask);
}
