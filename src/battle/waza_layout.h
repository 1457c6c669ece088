// The fields of the technique file's records in file order, walked by the
// game's reader and writer (platform/field_io.h) and by the tools' text
// form. R is the record or its const form.
#pragma once

#include "battle/waza.h"
#include "platform/formats/field_io.h"

// Visits the fields of a technique's record, steps and entries one by one, handing each to an Io
// object with a label, so one list of calls fixes the byte order for loading, saving and text
// alike. The walkers for whole structures call the small block walkers, which first open a
// FieldScope under their label. No walker tests a value or returns a result, so unused settings
// are still visited and a failure has to be kept by the Io. The order of calls is the format:
// moving or dropping one shifts the fields after it. Counts and the loops over steps and entries
// are left to the caller.
template <typename Io, typename R>
void WalkEffectSpec(Io& io, const char* name, R& e) {
  FieldScope<Io> scope(io, name);
  io.S16("type", e.type);
  io.U8("byte2", e.byte2);
  io.U8("count_code", e.count_code);
  io.S8("sprite_box", e.sprite_box);
  io.Spare("spare5", &e.spare5, 1);
}

// Serves a step's zoom, a hit's zoom_pulse and an entry's scale, so a change here moves bytes in
// all three places.
template <typename Io, typename R>
void WalkZoomBlock(Io& io, const char* name, R& z) {
  FieldScope<Io> scope(io, name);
  io.U8("switch", z.zoom_switch);
  io.U8("byte1", z.byte1);
  io.S16s("start", z.start, 2);
  io.S16s("target", z.target, 2);
  io.S16s("speed", z.speed, 2);
}

template <typename Io, typename R>
void WalkDirectionBlock(Io& io, const char* name, R& d) {
  FieldScope<Io> scope(io, name);
  io.U8("source", d.source);
  io.U8("flags", d.flags);
  io.S16s("start", d.start, 2);
  io.S16s("offset", d.offset, 2);
  // These two bytes bring the int32 pair to offset 12, a multiple of four; without this call step
  // would be taken from offset 10.
  io.Spare("spare10", d.spare10, 2);
  io.S32s("step", d.step, 2);
  io.U8s("unnamed20", d.unnamed20, 3);
  io.Spare("spare23", &d.spare23, 1);
}

// Five one-byte fields and spare5 fill bytes 0-5, so the int16 push values start at the even
// offset 6.
template <typename Io, typename R>
void WalkKnockbackBlock(Io& io, const char* name, R& k) {
  FieldScope<Io> scope(io, name);
  io.U8("flags", k.flags);
  io.S8("direction", k.direction);
  io.S8("down_value", k.down_value);
  io.S8("stagger_frames", k.stagger_frames);
  io.S8("move_hindrance", k.move_hindrance);
  io.Spare("spare5", &k.spare5, 1);
  io.S16("push_start", k.push_start);
  io.S16("push_end", k.push_end);
  io.S16("push_step", k.push_step);
  io.S8("launch", k.launch);
  io.S8("launch_lying", k.launch_lying);
}

// Used for the emitter's fire_position and for the step's three lock point paths; 16 bytes each
// time.
template <typename Io, typename R>
void WalkPath(Io& io, const char* name, R& p) {
  FieldScope<Io> scope(io, name);
  io.U8("flags", p.flags);
  io.U8s("code", p.code, 2);
  io.Spare("spare3", &p.spare3, 1);
  io.S32s("repeat", p.repeat, 2);
  io.U8("selector_mode", p.selector_mode);
  io.U8("selector_sub_mode", p.selector_sub_mode);
  io.U16("box_mask", p.box_mask);
}

// Opens no scope of its own, so a caller that walks several entries has to keep their equal labels
// apart itself.
template <typename Io, typename R>
void WalkWazaEntry(Io& io, R& e) {
  io.S16s("duration", e.duration, 2);
  io.S16("animation", e.animation);
  io.S16("dash_animation", e.dash_animation);
  io.U8("flags", e.flags);
  io.U8("end_kind", e.end_kind);
  io.U8("facing_sector", e.facing_sector);
  io.Spare("spare11", &e.spare11, 1);
  // Goes through its own Io call, so an Io can treat the value as bits and not as a number; in the
  // file it is still the four bytes 12-15.
  io.Mask32("hit_box_mask", e.hit_box_mask);
  io.S8("armor_rate", e.armor_rate);
  io.Spare("spare17", &e.spare17, 1);
  io.S16("draw_mode", e.draw_mode);
  io.S16("level1", e.level1);
  io.S16("se", e.se);
  io.U8("se_loop", e.se_loop);
  io.Spare("spare25", &e.spare25, 1);
  io.S16("se_stop", e.se_stop);
  io.S8("voice_kind", e.voice_kind);
  io.S8("voice_variant", e.voice_variant);
  io.U8("voice_chance", e.voice_chance);
  io.Spare("spare31", &e.spare31, 1);
  WalkZoomBlock(io, "scale", e.scale);
  // The scale block ends at 32 + 14 = 46; these two bytes complete the 48, or the next entry would
  // start two bytes early.
  io.Spare("spare46", e.spare46, 2);
}

// A step's bytes before its entry count (0-391).
template <typename Io, typename R>
void WalkWazaStepData(Io& io, R& s) {
  // This label is used again inside blocks such as jump and hit; there the scope is what tells it
  // from the step's own flags.
  io.U8("flags", s.flags);
  io.U8s("switches", s.switches, 7);
  io.U8("flags2", s.flags2);
  io.Spare("spare9", &s.spare9, 1);
  io.S8s("branches", s.branches, 16);
  io.S16s("conditions", s.conditions, 6);
  {
    FieldScope<Io> scope(io, "speed");
    io.S16s("start", s.speed.start, 2);
    io.S16s("target", s.speed.target, 2);
    io.S16s("step", s.speed.step, 2);
    io.S8("class", s.speed.speed_class);
    io.S8("class2", s.speed.speed_class2);
    io.U8("byte14", s.speed.byte14);
    io.Spare("spare15", &s.speed.spare15, 1);
  }
  // The speed block ends at 38 + 16 = 54. Two filler bytes put the direction block at 56 and its
  // int32 step at 56 + 12 = 68, which four divides.
  io.Spare("spare54", s.spare54, 2);
  WalkDirectionBlock(io, "move_direction", s.move_direction);
  WalkDirectionBlock(io, "facing", s.facing);
  {
    FieldScope<Io> scope(io, "jump");
    io.U8("flags", s.jump.flags);
    io.S8s("vertical_speed", s.jump.vertical_speed, 2);
    io.Spare("spare3", &s.jump.spare3, 1);
    io.S16s("start", s.jump.start, 2);
    io.S16s("target", s.jump.target, 2);
    io.S16s("step", s.jump.step, 2);
    io.S16s("floor", s.jump.floor, 2);
    io.U8s("unnamed20", s.jump.unnamed20, 3);
    io.Spare("spare23", &s.jump.spare23, 1);
  }
  WalkZoomBlock(io, "zoom", s.zoom);
  io.U8s("camera", s.camera, 8);
  {
    FieldScope<Io> scope(io, "hit");
    io.U8("flags", s.hit.flags);
    io.U8("flash_pattern", s.hit.flash_pattern);
    io.U8("byte2", s.hit.byte2);
    io.Spare("spare3", &s.hit.spare3, 1);
    io.S16("power", s.hit.power);
    io.S16("min_power", s.hit.min_power);
    io.S16("combo_correction", s.hit.combo_correction);
    io.U8("hit_stop_scale", s.hit.hit_stop_scale);
    io.U8("rehit_wait", s.hit.rehit_wait);
    io.U8("char_hits", s.hit.char_hits);
    io.U8("weapon_hits", s.hit.weapon_hits);
    io.S16("shake_scale", s.hit.shake_scale);
    io.S16("destroy_frames", s.hit.destroy_frames);
    io.S16("se", s.hit.se);
    io.S8("voice_chance", s.hit.voice_chance);
    io.Spare("spare21", &s.hit.spare21, 1);
    WalkEffectSpec(io, "mecha_effect", s.hit.mecha_effect);
    WalkEffectSpec(io, "bullet_effect", s.hit.bullet_effect);
    WalkZoomBlock(io, "zoom_pulse", s.hit.zoom_pulse);
  }
  WalkKnockbackBlock(io, "mecha_knockback", s.mecha_knockback);
  WalkKnockbackBlock(io, "bullet_knockback", s.bullet_knockback);
  WalkEffectSpec(io, "effect", s.effect);
  WalkEffectSpec(io, "landing_effect", s.landing_effect);
  io.Spare("spare238", s.spare238, 2);
  {
    FieldScope<Io> scope(io, "emitter");
    // The reference takes its constness from R, so the same lines fill a record being read and
    // accept a const one being written.
    auto& m = s.emitter;
    io.S16("bullet", m.bullet);
    io.U8("fire_type", m.fire_type);
    io.U8("range_type", m.range_type);
    io.S16("fire_se", m.fire_se);
    io.U8("flags_a", m.flags_a);
    io.U8("flags_b", m.flags_b);
    io.Spare("spare8", m.spare8, 4);
    io.U8("lock_type", m.lock_type);
    io.U8("facing_mode", m.facing_mode);
    io.S16("volleys", m.volleys);
    io.S16s("per_volley", m.per_volley, 3);
    io.S16s("interval", m.interval, 3);
    io.S16s("angle", m.angle, 2);
    // The angle's step is an int32 and so needs a call of its own, while per_volley and interval
    // carry their int16 step as the third array element. The spreads below follow the angle's
    // pattern.
    io.S32("angle_step", m.angle_step);
    io.S16s("spread", m.spread, 2);
    io.S32("spread_step", m.spread_step);
    io.S16s("position_spread", m.position_spread, 2);
    io.S32("position_spread_step", m.position_spread_step);
    io.S16s("height_spread", m.height_spread, 2);
    io.S32("height_spread_step", m.height_spread_step);
    WalkPath(io, "fire_position", m.fire_position);
    WalkEffectSpec(io, "fire_effect", m.fire_effect);
    // Walked as ordinary bytes and not as Spare, since nothing shows them to be mere padding; they
    // bring the emitter from 82 to its 84 bytes, so that shake starts at 240 + 84 = 324.
    io.U8s("unnamed82", m.unnamed82, 2);
  }
  {
    FieldScope<Io> scope(io, "shake");
    io.U8("kind", s.shake.kind);
    io.U8("frames", s.shake.frames);
    io.U8("strength", s.shake.strength);
    io.Spare("spare3", &s.shake.spare3, 1);
  }
  {
    FieldScope<Io> scope(io, "afterimage");
    io.U8("mode", s.afterimage.mode);
    io.U8("byte1", s.afterimage.byte1);
    io.S16("level1", s.afterimage.level1);
    io.S16("level2", s.afterimage.level2);
    io.S16("data", s.afterimage.data);
    io.U8s("unnamed8", s.afterimage.unnamed8, 2);
    io.S16("data2", s.afterimage.data2);
    io.U8s("unnamed12", s.afterimage.unnamed12, 4);
  }
  // The labels follow the order of WAZA_TARGET_ORIGIN, MOVE and FIRE, so a path's index is also
  // its lock point's index. The three end at 344 + 3 x 16 = 392, where the entry count begins.
  WalkPath(io, "origin", s.paths[0]);
  WalkPath(io, "move_target", s.paths[1]);
  WalkPath(io, "fire_target", s.paths[2]);
}

// A record's bytes before its step count (0-105).
template <typename Io, typename R>
void WalkWazaRecordData(Io& io, R& r) {
  // The name takes a fixed 40 bytes however short it is, because group is expected at offset 40.
  io.Text("name", r.name, WAZA_NAME_SIZE);
  io.U8("group", r.group);
  io.U8("type", r.type);
  io.S16("heat_cost", r.heat_cost);
  io.S16("max_hits", r.max_hits);
  io.S16("action_counter", r.action_counter);
  io.S16("exp", r.exp);
  io.S16("word50", r.word50);
  io.S32("distance", r.distance);
  io.S32("height", r.height);
  io.U8("range_bits", r.range_bits);
  io.U8("height_bits", r.height_bits);
  io.U8s("slots", r.slots, WAZA_SLOTS);
  // The rows lie next to each other in memory, so the table passes as 12 bytes in a row: loop i
  // has its end slot at 3i, start slot at 3i + 1 and count at 3i + 2. The count of loop 2 is
  // therefore byte 8 of the table, or 94 + 8 = 102 in the record.
  io.U8s("loops", &r.loops[0][0], WAZA_LOOPS * 3);
}
