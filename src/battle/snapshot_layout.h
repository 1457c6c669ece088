// The battle snapshot that a save slot carries: the records and their walk
// over the fields, shared by the reader, the writer and the tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/battle_script.h"
#include "battle/secnt.h"
#include "platform/formats/field_io.h"
#include "stage/effect.h"
#include "stage/vec.h"

constexpr int32_t SNAPSHOT_ANIOBJS = 16;
constexpr int32_t SNAPSHOT_MAP_NAME = 260;

// A MoveVector component as the snapshot stores it.
struct SnapshotMotion {
  // One mode byte, three spare bytes and five 4-byte words make the 24 bytes asserted below. The
  // spare bytes are named fields so that the walk covers them too.
  uint8_t mode;
  uint8_t spare1[3];
  int32_t start, target, offset, step, current;
};
static_assert(sizeof(SnapshotMotion) == 24);

// One mecha slot. The number in a later spare field's name is its byte offset: spare58 follows the
// step at 56 and fills up to the motion at 60, and four motions of 24 bytes end at 156, where
// spare156 begins.
struct SnapshotMeka {
  uint8_t present;
  uint8_t spare1[3];
  int32_t x, y, z;
  int32_t facing;  // sprite direction 0-7
  int32_t team;
  int32_t kind;
  int32_t type;
  int32_t level;
  int32_t target;  // slot, -1 none
  int32_t remainder;
  int32_t bars;
  int32_t pending_restore;
  uint8_t visible;
  // Carried between file and record without a meaning attached; it has to stay, because the
  // sequence after it must remain at offset 54.
  uint8_t unknown;
  int16_t sequence;
  int16_t step;
  uint8_t spare58[2];
  SnapshotMotion motion[4];  // motion layer 0
  uint8_t spare156[16];
};
static_assert(sizeof(SnapshotMeka) == 172);
static_assert(offsetof(SnapshotMeka, motion) == 60);

// The 40-byte part record of a .spr frame, as the snapshot copies it.
struct SnapshotPart {
  uint16_t image;
  uint8_t spare2[2];
  int32_t dst[4];
  int32_t src[4];
  uint16_t flags;
  uint8_t spare38[2];
};
static_assert(sizeof(SnapshotPart) == 40);

// The four words take 16 bytes, the part 40 and the gimmick words 12, which puts the spare bytes
// at 68 and the end at 84.
struct SnapshotAniObj {
  int32_t step;  // of Exec row 0
  int32_t x, y, z;
  SnapshotPart part;
  int32_t gimmick[3];
  uint8_t spare68[16];
};
static_assert(sizeof(SnapshotAniObj) == 84);

// The name and the words after it take 396 bytes. Sixteen objects of 84 bytes add 1344, so the
// spare bytes start at 1740. Another object count would move everything behind the objects.
struct SnapshotMapPart {
  char name[SNAPSHOT_MAP_NAME];
  int32_t area;
  int32_t attached;  // slot, -1 none
  int32_t followed[2];
  int32_t follow_words[20];
  int32_t zoom_words[10];
  SnapshotAniObj objects[SNAPSHOT_ANIOBJS];
  uint8_t spare1740[32];
};
static_assert(sizeof(SnapshotMapPart) == 1772);

// The whole block in save order. The mecha start at 8 and take 5504 bytes, so the map begins at
// 5512; its 1772 bytes put the script at 7284. The script and spawner types belong to other
// headers, so a field added there changes the save layout and stops the build at the asserts
// below.
struct BattleSnapshot {
  int16_t marker;
  uint8_t spare2[2];
  int32_t total_frames;
  SnapshotMeka meka[MEKA_SLOT_COUNT];
  SnapshotMapPart map;
  BattleScriptState script;
  EncountData spawner;
  EffectEmitter emitters[EFT_EMITTER_COUNT];
  uint8_t spare48812[32];
};
static_assert(sizeof(BattleSnapshot) == BATTLE_SNAPSHOT_SIZE);
static_assert(offsetof(BattleSnapshot, meka) == 8);
static_assert(offsetof(BattleSnapshot, map) == 5512);
static_assert(offsetof(BattleSnapshot, script) == 7284);
static_assert(offsetof(BattleSnapshot, spawner) == 46432);
static_assert(offsetof(BattleSnapshot, emitters) == 48492);
static_assert(offsetof(BattleSnapshot, spare48812) == 48812);

// The record type is a template parameter, so one walk can take a const record for writing and a
// changeable one for reading. In this walk and those below, the order of the calls is the order of
// the bytes: a field added, dropped or moved in a struct needs the same change in its walk.
template <typename Io, typename R>
void WalkSnapshotMotion(Io& io, R& c) {
  io.U8("mode", c.mode);
  io.Spare("spare1", c.spare1, sizeof c.spare1);
  io.S32("start", c.start);
  io.S32("target", c.target);
  io.S32("offset", c.offset);
  io.S32("step", c.step);
  io.S32("current", c.current);
}

template <typename Io, typename R>
void WalkSnapshotMeka(Io& io, R& m) {
  FieldScope<Io> scope(io, "meka");
  io.U8("present", m.present);
  io.Spare("spare1", m.spare1, sizeof m.spare1);
  io.S32("x", m.x);
  io.S32("y", m.y);
  io.S32("z", m.z);
  io.S32("facing", m.facing);
  io.S32("team", m.team);
  io.S32("kind", m.kind);
  io.S32("type", m.type);
  io.S32("level", m.level);
  io.S32("target", m.target);
  io.S32("remainder", m.remainder);
  io.S32("bars", m.bars);
  io.S32("pending_restore", m.pending_restore);
  io.U8("visible", m.visible);
  io.U8("unknown", m.unknown);
  io.S16("sequence", m.sequence);
  io.S16("step", m.step);
  io.Spare("spare58", m.spare58, sizeof m.spare58);
  // The component walk opens no scope of its own, so the four components are named within the
  // mecha's scope.
  for (auto& c : m.motion) WalkSnapshotMotion(io, c);
  io.Spare("spare156", m.spare156, sizeof m.spare156);
}

template <typename Io, typename R>
void WalkSnapshotAniObj(Io& io, R& o) {
  FieldScope<Io> scope(io, "aniobj");
  io.S32("step", o.step);
  io.S32("x", o.x);
  io.S32("y", o.y);
  io.S32("z", o.z);
  // The part is walked in place, without a scope of its own. Its spare bytes carry a part_ prefix,
  // which keeps them apart from the object's own spare field.
  io.U16("image", o.part.image);
  io.Spare("part_spare2", o.part.spare2, sizeof o.part.spare2);
  io.S32s("dst", o.part.dst, 4);
  io.S32s("src", o.part.src, 4);
  io.U16("flags", o.part.flags);
  io.Spare("part_spare38", o.part.spare38, sizeof o.part.spare38);
  io.S32s("gimmick", o.gimmick, 3);
  io.Spare("spare68", o.spare68, sizeof o.spare68);
}

template <typename Io, typename R>
void WalkSnapshotMap(Io& io, R& m) {
  FieldScope<Io> scope(io, "map");
  // The name is handed over with its full 260-byte field size, so the area that follows keeps its
  // offset whatever the length of the text.
  io.Text("name", m.name, sizeof m.name);
  io.S32("area", m.area);
  io.S32("attached", m.attached);
  io.S32s("followed", m.followed, 2);
  io.S32s("follow_words", m.follow_words, 20);
  io.S32s("zoom_words", m.zoom_words, 10);
  for (auto& o : m.objects) WalkSnapshotAniObj(io, o);
  io.Spare("spare1740", m.spare1740, sizeof m.spare1740);
}

// Mirrors BattleScriptState field by field, with its spare and unused bytes. The unused block
// starts at 12, after two flag bytes, two spare bytes and two 4-byte words.
template <typename Io, typename R>
void WalkBattleScriptState(Io& io, R& s) {
  FieldScope<Io> scope(io, "script");
  io.U8("active", s.active);
  io.S8("wait_kind", s.wait_kind);
  io.Spare("spare2", s.spare2, sizeof s.spare2);
  io.S32("wait_arg1", s.wait_arg1);
  io.S32("wait_arg2", s.wait_arg2);
  io.Spare("unused12", s.unused12, sizeof s.unused12);
  io.U8s("team_counts", s.team_counts, 4);
  io.S32("running_queues", s.running_queues);
  io.S8("fired_slot", s.fired_slot);
  io.Spare("spare49", s.spare49, sizeof s.spare49);
  for (auto& e : s.events) {
    FieldScope<Io> event(io, "event");
    io.U8("armed", e.armed);
    io.S8("kind", e.kind);
    io.Spare("spare2", e.spare2, sizeof e.spare2);
    io.S32("value", e.value);
    io.S32("value2", e.value2);
  }
  for (auto& row : s.load_table) {
    FieldScope<Io> load(io, "load");
    io.S32("loaded", row.loaded);
    io.S32("voice_selector", row.voice_selector);
    io.S32s("weapons", row.weapons, MEKA_LOAD_WEAPONS);
  }
}

template <typename Io, typename R>
void WalkEncountData(Io& io, R& d) {
  FieldScope<Io> scope(io, "spawner");
  io.S32("waiting", d.waiting);
  io.S32("frame_counter", d.frame_counter);
  io.S32("repeat", d.repeat);
  // All entries are walked, free ones too: 12 bytes of counters and 64 entries of 32 bytes make
  // the 2060 bytes of EncountData.
  for (auto& e : d.entries) {
    FieldScope<Io> entry(io, "entry");
    io.U8("state", e.state);
    io.Spare("spare1", e.spare1, sizeof e.spare1);
    io.S32("time", e.time);
    io.S32("most_alive", e.most_alive);
    io.S32("team", e.team);
    io.S32("type", e.type);
    io.S32("z", e.z);
    io.S32("level", e.level);
    io.S32("bars", e.bars);
  }
}

// Walks the parts in the order in which BattleSnapshot declares them. The marker, the frame total
// and the last spare bytes lie outside the scopes of the parts.
template <typename Io, typename R>
void WalkBattleSnapshot(Io& io, R& s) {
  io.S16("marker", s.marker);
  io.Spare("spare2", s.spare2, sizeof s.spare2);
  io.S32("total_frames", s.total_frames);
  for (auto& m : s.meka) WalkSnapshotMeka(io, m);
  WalkSnapshotMap(io, s.map);
  WalkBattleScriptState(io, s.script);
  WalkEncountData(io, s.spawner);
  for (auto& e : s.emitters) {
    FieldScope<Io> emitter(io, "emitter");
    io.S32("slot", e.slot);
    io.S32("type", e.type);
    io.S32("x", e.x);
    io.S32("y", e.y);
    io.S32("z", e.z);
    io.S32("spread", e.spread);
    io.S32("count", e.count);
    io.S32("interval", e.interval);
    io.S32("mecha", e.mecha);
    io.S32("countdown", e.countdown);
  }
  io.Spare("spare48812", s.spare48812, sizeof s.spare48812);
}

// The block in its save layout (BATTLE_SNAPSHOT_SIZE bytes) and back; the
// decode takes only a whole block. Neither checks what the fields mean:
// Battle_Load does, before it uses them.
bool EncodeBattleSnapshot(const BattleSnapshot& snapshot, uint8_t* out);
bool DecodeBattleSnapshot(const uint8_t* bytes, size_t size, BattleSnapshot* out);
