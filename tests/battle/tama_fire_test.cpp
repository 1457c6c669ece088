// Bullets in flight: the emitter's volley schedule and sweeps, the mirrored
// angle offset, laser growth and retraction, the fire position's spreads,
// the firer's chain of bullets, a bullet's first voice, and bullets that
// run, end and fail softly.
#include <gtest/gtest.h>

#include <vector>

#include "battle/bat_voice.h"
#include "battle/battle_fixture.h"
#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/tama.h"
#include "battle/waza.h"
#include "battle/waza_step.h"
#include "host/audio.h"
#include "host/files.h"
#include "platform/formats/wave_format.h"
#include "platform/raster/raster.h"
#include "platform/shell/random.h"
#include "platform/sound/battle_sound.h"
#include "platform/sound/sound_buffer.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

using battle_test::MekaSprite;
using battle_test::MekaWorldTest;
using battle_test::TimedEntry;

// A technique of one step whose single entry fires (end kind 4: it ends
// when the volleys are over) bullet 0 of the table.
WazaRecord Firing() {
  WazaRecord r;
  WAZA_Record_Init(&r);
  r.heat_cost = 0;
  WazaStep& s = r.steps[0];
  s.flags = 0;
  WazaStepEntry e = TimedEntry(0, -1);
  e.flags = 8;
  e.end_kind = 4;
  s.entries = {e};
  s.emitter.bullet = 0;
  s.emitter.fire_se = -1;
  s.emitter.flags_b = 0;
  return r;
}

// A bullet that runs `frames` + 1 frames and ends.
TamaRecord Bullet(int16_t frames = 200) {
  TamaRecord r;
  WAZA_Record_Init(&r);
  r.steps[0].flags = 0;
  r.steps[0].entries = {TimedEntry(frames, -1)};
  return r;
}

class TamaFireTest : public MekaWorldTest {
 protected:
  void SetUp() override {
    MekaWorldTest::SetUp();
    WriteSprite(1, MekaSprite(1, {0}, {{6, {0}}, {26, {0}}}));
    TamaTable = {Bullet()};
  }
  void TearDown() override {
    TASK_Del_Tama_Eft();
    TamaTable.clear();
    MekaWorldTest::TearDown();
  }
  // A mecha of model 1 at (100, 200) running the technique.
  TaskRecord* Fire(const WazaRecord& technique) {
    WriteWaza(1, {technique});
    MEKA_Type_Load(1, 0);
    TaskRecord* t = MEKA_Create(0, 0, 1, 0, 0, 100, 200, 0, 0, 0);
    EXPECT_NE(t, nullptr);
    EXPECT_EQ(WAZA_Start(t, 0), 1);
    return t;
  }
  static WazaEmitterBlock& Emitter(TaskRecord* t) {
    return t->technique->technique->steps[0].emitter;
  }
  static std::vector<TaskRecord*> Bullets(TaskRecord* firer) {
    std::vector<TaskRecord*> out;
    for (TaskRecord* b = firer->links[3]; b && b != firer && out.size() < 100; b = b->links[2]) {
      out.push_back(b);
    }
    return out;
  }
};

TEST_F(TamaFireTest, VolleysComeInGroupsAnIntervalPlusOneFramesApart) {
  WazaRecord r = Firing();
  r.steps[0].emitter.volleys = 3;
  r.steps[0].emitter.per_volley[0] = 2;
  r.steps[0].emitter.interval[0] = 10;
  TaskRecord* t = Fire(r);
  std::vector<int32_t> fired_at;
  int32_t last = 0;
  for (int32_t frame = 1; frame <= 40 && t->technique->technique; ++frame) {
    WAZA_Tick(t);
    const int32_t n = TAMA_Child_Count(t);
    for (int32_t i = last; i < n; ++i) fired_at.push_back(frame);
    last = n;
  }
  EXPECT_EQ(fired_at, (std::vector<int32_t>{1, 1, 12, 12, 23, 23}));
  // The entry of end kind 4 ends with the last volley, and the technique
  // with it.
  EXPECT_EQ(t->technique->technique, nullptr);
}

// A sweep that steps per bullet from 0 to 40 by 10 degrees, back and forth;
// the bullets aim parallel to a point straight ahead (heading 0), so each
// heading is the offset when it was fired.
TEST_F(TamaFireTest, AnAngleSweepTurnsBackAtItsEnd) {
  WazaRecord r = Firing();
  WazaEmitterBlock& e = r.steps[0].emitter;
  e.per_volley[0] = 10;
  e.angle[0] = 0;
  e.angle[1] = 40;
  e.angle_step = 10 * 256;
  e.flags_b = 1 | 4;
  e.lock_type = 1;
  TaskRecord* t = Fire(r);
  t->technique->targets[WAZA_TARGET_AIM].dx = 100;
  t->technique->targets[WAZA_TARGET_AIM].dy = 0;
  WAZA_Tick(t);
  std::vector<int32_t> headings;
  for (TaskRecord* b : Bullets(t)) headings.push_back(b->motion->heading);
  EXPECT_EQ(headings, (std::vector<int32_t>{0, 10, 20, 30, 40, 30, 20, 10, 0, 10}));
  EXPECT_EQ(t->technique->emitter[3], 20);
}

// Per volley (flag B 1 clear) the sweep steps once a volley.
// Flag B 0x10 turns the angle offset over while the firer shows a
// left-right mirrored frame of its set (a mecha facing left); its
// instance's draw word plays no part.
TEST_F(TamaFireTest, AMirroredFrameOfTheFirerTurnsTheAngleOffsetOver) {
  SprFile sprite = MekaSprite(1, {0, 0}, {{6, {0}}, {26, {0}}});
  sprite.frames[1].mirror = 1;
  WriteSprite(1, sprite);
  struct Case {
    uint8_t flags_b;
    uint16_t frame;
    int32_t draw_mode;
    int32_t heading;
  };
  const Case cases[] = {
      {0x10, 1, 0, 330}, {0x10, 1, DM_MIRROR_X, 330}, {0x10, 0, DM_MIRROR_X, 30}, {0x10, 0, 0, 30},
      {0, 1, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "flags " << int{c.flags_b} << " frame " << c.frame << " draw " << c.draw_mode);
    WazaRecord r = Firing();
    WazaEmitterBlock& e = r.steps[0].emitter;
    e.angle[0] = e.angle[1] = 30;
    e.lock_type = 1;
    e.flags_b = c.flags_b;
    TaskRecord* t = Fire(r);
    t->technique->targets[WAZA_TARGET_AIM].dx = 100;
    t->technique->targets[WAZA_TARGET_AIM].dy = 0;
    SpriteInstance* sp = SPR_Get(t->sprite->instance);
    ASSERT_NE(sp, nullptr);
    sp->frame = c.frame;
    sp->frame_offset = 0;
    sp->draw_mode = c.draw_mode;
    WAZA_Tick(t);
    std::vector<TaskRecord*> b = Bullets(t);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0]->motion->heading, c.heading);
    TASK_Del_Tama_Eft();
    TASK_Delete(t);
    MEKA_Type_Unload(1);
  }
}

// A bullet's last voice starts as kind 0, variant 0 of its firer's set: the
// first voice it speaks cuts that voice of its firer's.
TEST_F(TamaFireTest, ABulletsFirstVoiceCutsItsFirersFirstAttackVoice) {
  ASSERT_EQ(InitSound(), 1);
  const WaveFormat f{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
  const std::vector<uint8_t> pcm(4410, 0xC0);
  const std::vector<uint8_t> wave = BuildPcmWav(f, pcm.data(), pcm.size());
  for (const char* name : {"Se\\Voice\\atk.wav", "Se\\Voice\\small.wav"}) {
    ASSERT_TRUE(host::WriteFileAtomic(name, wave.data(), wave.size()));
  }
  BatVoiceTable table{};
  std::string("atk.wav").copy(table.names[0], sizeof table.names[0]);
  std::string("small.wav").copy(table.names[VOICE_DAMAGE_SMALL * 4 + 1], sizeof table.names[0]);
  const std::vector<uint8_t> file = EncodeBatVoiceTable(table);
  ASSERT_TRUE(host::WriteFileAtomic("Dat\\BatVoice\\Meka01.dat", file.data(), file.size()));
  ASSERT_EQ(BatVoice_Acquire(1, 1), 1);
  TaskRecord* t = Fire(Firing());
  WAZA_Tick(t);
  std::vector<TaskRecord*> b = Bullets(t);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0]->technique->last_voice_kind, 0);
  EXPECT_EQ(b[0]->technique->last_voice_variant, 0);
  SoundBuffer* attack = MEKA_Battle_Data(1)->voices[0].get();
  auto playing = [](SoundBuffer* v) {
    return v && (host::VoiceGetStatus(v->Buffer()) & host::VOICE_PLAYING) != 0;
  };
  BatVoice_Play(t, VOICE_ATTACK, 0);
  ASSERT_TRUE(playing(attack));
  BatVoice_Play(b[0], VOICE_DAMAGE_SMALL, 1);
  EXPECT_FALSE(playing(attack));
  EXPECT_TRUE(playing(MEKA_Battle_Data(1)->voices[VOICE_DAMAGE_SMALL * 4 + 1].get()));
  TASK_Del_Tama_Eft();
  TASK_Delete(t);
  MEKA_Type_Unload(1);
  BatVoice_Release(1);
  MEKA_Battle_Data_Clear();
  ReleaseSound();
}

TEST_F(TamaFireTest, ASweepPerVolleyStepsAfterEachVolley) {
  WazaRecord r = Firing();
  WazaEmitterBlock& e = r.steps[0].emitter;
  e.volleys = 3;
  e.per_volley[0] = 2;
  e.angle[1] = 90;
  e.angle_step = 45 * 256;
  e.lock_type = 1;
  TaskRecord* t = Fire(r);
  t->technique->targets[WAZA_TARGET_AIM].dx = 100;
  for (int32_t i = 0; i < 3; ++i) WAZA_Tick(t);
  std::vector<int32_t> headings;
  for (TaskRecord* b : Bullets(t)) headings.push_back(b->motion->heading);
  EXPECT_EQ(headings, (std::vector<int32_t>{0, 0, 45, 45, 90, 90}));
}

TEST_F(TamaFireTest, ALaserGrowsByAtMostItsVolleyUpToItsLength) {
  WazaRecord r = Firing();
  WazaEmitterBlock& e = r.steps[0].emitter;
  e.fire_type = 1;
  e.volleys = 8;  // most segments
  e.per_volley[0] = 3;
  r.steps[0].entries[0].end_kind = 2;
  r.steps[0].entries[0].duration[0] = r.steps[0].entries[0].duration[1] = 50;
  TaskRecord* t = Fire(r);
  std::vector<int32_t> live;
  for (int32_t i = 0; i < 4; ++i) {
    WAZA_Tick(t);
    live.push_back(TAMA_Child_Count(t));
  }
  EXPECT_EQ(live, (std::vector<int32_t>{3, 6, 8, 8}));
  for (TaskRecord* b : Bullets(t)) {
    EXPECT_EQ(b->technique->fire_type, 1);
    ASSERT_NE(static_cast<TamaData*>(b->data)->laser, nullptr);
  }
}

// Flag B 8: the whole length at once, then each volley ends segments from
// the newest on.
TEST_F(TamaFireTest, AWholeLaserAppearsAtOnceAndRetractsFromItsNewestSegment) {
  WazaRecord r = Firing();
  WazaEmitterBlock& e = r.steps[0].emitter;
  e.fire_type = 1;
  e.flags_b = 8;
  e.volleys = 5;
  e.per_volley[0] = 2;
  r.steps[0].entries[0].end_kind = 2;
  r.steps[0].entries[0].duration[0] = r.steps[0].entries[0].duration[1] = 50;
  TaskRecord* t = Fire(r);
  EXPECT_EQ(t->technique->emitter[0], 0);
  WAZA_Tick(t);
  ASSERT_EQ(TAMA_Child_Count(t), 5);
  WAZA_Tick(t);
  std::vector<int32_t> pending;
  for (TaskRecord* b : Bullets(t)) pending.push_back(b->technique->pending_slot);
  EXPECT_EQ(pending, (std::vector<int32_t>{-99, -99, -99, 99, 99}));
}

TEST_F(TamaFireTest, BulletsChainUnderTheirFirerAndLeaveTheChainWhenDestroyed) {
  WazaRecord r = Firing();
  r.steps[0].emitter.per_volley[0] = 3;
  r.steps[0].emitter.fire_type = 1;
  r.steps[0].emitter.volleys = 3;
  TaskRecord* t = Fire(r);
  WAZA_Tick(t);
  std::vector<TaskRecord*> b = Bullets(t);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(t->links[3], b[0]);
  EXPECT_EQ(t->links[4], b[2]);
  for (TaskRecord* x : b) EXPECT_EQ(x->links[0], t);
  EXPECT_EQ(b[0]->links[1], t);
  EXPECT_EQ(b[1]->links[1], b[0]);
  EXPECT_EQ(b[2]->links[1], b[1]);
  EXPECT_EQ(b[0]->links[2], b[1]);
  EXPECT_EQ(b[2]->links[2], nullptr);

  // A laser segment that ends takes the newer ones with it.
  TAMA_End(b[1]);
  EXPECT_EQ(b[0]->technique->pending_slot, -99);
  EXPECT_EQ(b[1]->technique->pending_slot, -99);
  EXPECT_EQ(b[2]->technique->pending_slot, 99);

  TASK_Delete(b[1]);
  EXPECT_EQ(b[0]->links[2], b[2]);
  EXPECT_EQ(b[2]->links[1], b[0]);
  TASK_Delete(b[2]);
  EXPECT_EQ(t->links[4], b[0]);
  EXPECT_EQ(b[0]->links[2], nullptr);
  TASK_Delete(b[0]);
  EXPECT_EQ(t->links[3], nullptr);
  EXPECT_EQ(t->links[4], nullptr);
  EXPECT_EQ(TAMA_Child_Count(t), 0);
}

// The fire position's spreads draw in this order: the x spread, the x
// offset, the y spread, the y offset, then the height.
TEST_F(TamaFireTest, PositionSpreadsDrawXThenYThenTheHeight) {
  WazaRecord r = Firing();
  WazaEmitterBlock& e = r.steps[0].emitter;
  e.position_spread[0] = e.position_spread[1] = 2;
  e.height_spread[0] = e.height_spread[1] = 1;
  TaskRecord* t = Fire(r);
  t->technique->emitter[11] = 9;  // position spread accumulator
  t->technique->emitter[12] = 3;  // height spread accumulator
  GameSrand(1234);
  const uint32_t seed = GameRandState();
  WAZA_Tick(t);
  std::vector<TaskRecord*> b = Bullets(t);
  ASSERT_EQ(b.size(), 1u);
  GameSrand(seed);
  const int32_t sx = 2 + GameRand() % 8;
  const int32_t x = 100 + sx - GameRand() % (2 * sx + 1);
  const int32_t sy = 2 + GameRand() % 8;
  const int32_t y = 200 + sy - GameRand() % (2 * sy + 1);
  const int32_t z = 1 + GameRand() % 3;
  EXPECT_EQ(b[0]->technique->targets[WAZA_TARGET_ORIGIN].x, 100);
  EXPECT_EQ(b[0]->motion->x, x);
  EXPECT_EQ(b[0]->motion->y, y);
  EXPECT_EQ(b[0]->motion->z, z);
}

TEST_F(TamaFireTest, ABulletKeepsWhatItsFirerRanWhenItWasFired) {
  TaskRecord* t = Fire(Firing());
  t->technique->super_running = 0;
  WAZA_Tick(t);
  std::vector<TaskRecord*> b = Bullets(t);
  ASSERT_EQ(b.size(), 1u);
  const WazaState* w = b[0]->technique;
  EXPECT_EQ(w->object_kind, 1);
  EXPECT_EQ(w->mecha_id, 0);
  EXPECT_EQ(w->mecha_type, 1);
  EXPECT_EQ(w->fired_technique, 0);
  EXPECT_EQ(w->fired_step, 0);
  EXPECT_EQ(w->fired_entry, 0);
  EXPECT_EQ(w->technique, &TamaTable[0]);
  EXPECT_EQ(static_cast<TamaData*>(b[0]->data)->laser, nullptr);
  EXPECT_EQ(b[0]->motion->x, 100);
  EXPECT_EQ(b[0]->motion->y, 200);
}

// Bullet indices outside the table in either direction fire nothing; a full
// task pool makes no bullet and breaks nothing.
TEST_F(TamaFireTest, BulletsOutsideTheTableOrThePoolAreNotMade) {
  for (int16_t index : {int16_t{-1}, int16_t{1}, int16_t{32767}}) {
    SCOPED_TRACE(index);
    WazaRecord r = Firing();
    r.steps[0].emitter.bullet = index;
    TaskRecord* t = Fire(r);
    ASSERT_EQ(Emitter(t).bullet, index);
    WAZA_Tick(t);
    EXPECT_EQ(TAMA_Child_Count(t), 0);
    EXPECT_EQ(TAMA_Create(t, index), nullptr);
    TASK_Delete(t);
    MEKA_Type_Unload(1);
  }
  TaskRecord* t = Fire(Firing());
  std::vector<TaskRecord*> filler;
  while (TaskRecord* x = TASK_Create(TASK_CAT_EFFECT, TASK_GROUP_BATTLE, 0)) filler.push_back(x);
  WAZA_Tick(t);
  EXPECT_EQ(TAMA_Child_Count(t), 0);
  for (TaskRecord* x : filler) TASK_Delete(x);
}

// Bullets run as tasks: their technique each frame, their motion, and
// their end when the technique is over.
TEST_F(TamaFireTest, ABulletFliesThenEndsWithItsTechnique) {
  TamaRecord& bullet = TamaTable[0];
  bullet = Bullet(4);
  bullet.steps[0].speed.start[0] = bullet.steps[0].speed.start[1] = 3;
  bullet.steps[0].speed.target[0] = bullet.steps[0].speed.target[1] = 3;
  bullet.steps[0].speed.speed_class = 0;
  bullet.steps[0].move_direction.source = 5;  // keeps its heading
  WazaRecord r = Firing();
  r.steps[0].emitter.lock_type = 1;
  TaskRecord* t = Fire(r);
  t->technique->targets[WAZA_TARGET_AIM].dx = 0;
  t->technique->targets[WAZA_TARGET_AIM].dy = 100;
  WAZA_Tick(t);
  std::vector<TaskRecord*> b = Bullets(t);
  ASSERT_EQ(b.size(), 1u);
  TaskRecord* shot = b[0];
  EXPECT_EQ(shot->motion->heading, 90);
  int32_t frames = 0;
  std::vector<int32_t> ys;
  while (shot->live && frames < 20) {
    ys.push_back(shot->motion->y);
    TASK_Run(shot);
    ++frames;
  }
  EXPECT_FALSE(shot->live);
  EXPECT_EQ(frames, 5);
  // Three pixels a frame straight down the screen.
  EXPECT_EQ(ys, (std::vector<int32_t>{200, 202, 205, 208, 211}));
  EXPECT_EQ(TAMA_Child_Count(t), 0);
  EXPECT_EQ(t->links[3], nullptr);
}

// A laser cut by a hit ends the segments after it and restarts the
// growth; a hit block with flag 0x10 gives every segment its hit wait.
TEST_F(TamaFireTest, ACutLaserEndsBehindTheHitAndGrowsAgain) {
  TamaTable[0].steps[0].hit.flags = 0x10;
  TamaTable[0].steps[0].hit.rehit_wait = 7;
  WazaRecord r = Firing();
  r.steps[0].emitter.fire_type = 1;
  r.steps[0].emitter.volleys = 4;
  r.steps[0].emitter.per_volley[0] = 4;
  r.steps[0].entries[0].end_kind = 2;
  r.steps[0].entries[0].duration[0] = r.steps[0].entries[0].duration[1] = 50;
  TaskRecord* t = Fire(r);
  WAZA_Tick(t);
  std::vector<TaskRecord*> b = Bullets(t);
  ASSERT_EQ(b.size(), 4u);
  TAMA_Hit_Notice(b[1], 0);
  for (TaskRecord* x : b) EXPECT_EQ(x->technique->rehit_wait, 7);
  EXPECT_EQ(b[3]->technique->pending_slot, -99);
  TAMA_Hit_Notice(b[1], 1);
  EXPECT_EQ(t->technique->emitter[0], 0);
  std::vector<int32_t> pending;
  for (TaskRecord* x : b) pending.push_back(x->technique->pending_slot);
  EXPECT_EQ(pending, (std::vector<int32_t>{-99, -99, 99, 99}));
}

// Wavy laser segments swing between their limits: the leading one by its
// own step, each later one by its step on top of the one ahead, in the
// direction of the one ahead; the swing is the heading offset.
TEST_F(TamaFireTest, WavyLaserSegmentsSwingBehindTheLeadingOne) {
  WazaDirectionBlock& f = TamaTable[0].steps[0].facing;
  f.start[0] = f.start[1] = 3;
  f.offset[0] = -20;
  f.offset[1] = 20;
  f.step[0] = f.step[1] = 5;
  f.flags = 0;
  WazaRecord r = Firing();
  r.steps[0].emitter.fire_type = 2;
  r.steps[0].emitter.volleys = 2;
  r.steps[0].emitter.per_volley[0] = 2;
  r.steps[0].entries[0].end_kind = 2;
  r.steps[0].entries[0].duration[0] = r.steps[0].entries[0].duration[1] = 50;
  TaskRecord* t = Fire(r);
  WAZA_Tick(t);
  std::vector<TaskRecord*> b = Bullets(t);
  ASSERT_EQ(b.size(), 2u);
  const TamaLaser* lead = static_cast<TamaData*>(b[0]->data)->laser;
  const TamaLaser* next = static_cast<TamaData*>(b[1]->data)->laser;
  ASSERT_NE(lead, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(lead->turn_limit, 3);
  EXPECT_EQ(lead->swing_min, -20);
  EXPECT_EQ(lead->swing_max, 20);
  std::vector<int32_t> leads;
  std::vector<int32_t> follows;
  for (int32_t i = 0; i < 7; ++i) {
    WAZA_Wave_Step(b[0]);
    WAZA_Wave_Step(b[1]);
    leads.push_back(lead->swing_angle);
    follows.push_back(next->swing_angle);
    EXPECT_EQ(b[1]->motion->layers[WAZA_LAYER]->comp[VEC_HEADING].offset, next->swing_angle * 256);
  }
  EXPECT_EQ(leads, (std::vector<int32_t>{5, 10, 15, 20, 20, 15, 10}));
  EXPECT_EQ(follows, (std::vector<int32_t>{10, 15, 20, 20, 15, 10, 5}));
}

// A laser segment's heading stays within its turn limit of the segment
// ahead of it; the first follows its firer.
TEST_F(TamaFireTest, LaserSegmentsTurnAtMostTheirLimitFromTheOneAhead) {
  TamaTable[0].steps[0].facing.start[0] = TamaTable[0].steps[0].facing.start[1] = 10;
  WazaRecord r = Firing();
  r.steps[0].emitter.fire_type = 1;
  r.steps[0].emitter.volleys = 2;
  r.steps[0].emitter.per_volley[0] = 2;
  r.steps[0].entries[0].end_kind = 2;
  r.steps[0].entries[0].duration[0] = r.steps[0].entries[0].duration[1] = 50;
  TaskRecord* t = Fire(r);
  WAZA_Tick(t);
  std::vector<TaskRecord*> b = Bullets(t);
  ASSERT_EQ(b.size(), 2u);
  t->motion->heading = 350;
  b[0]->motion->heading = 40;
  MoveComponent& first = b[0]->motion->layers[WAZA_LAYER]->comp[VEC_HEADING];
  MoveComponent& second = b[1]->motion->layers[WAZA_LAYER]->comp[VEC_HEADING];
  first.current = 20 * 256;
  second.current = 90 * 256;
  VEC_Follow_Heading(b[0]);
  VEC_Follow_Heading(b[1]);
  EXPECT_EQ(first.current, 0 * 256);
  EXPECT_EQ(second.current, 50 * 256);
  // A segment ahead whose technique is over is followed no more: the
  // firer is.
  b[0]->technique->technique = nullptr;
  second.current = 90 * 256;
  VEC_Follow_Heading(b[1]);
  EXPECT_EQ(second.current, 0 * 256);
}

// Flag A 1 fires only with a free line to the lock point (none without a
// map), yet the volleys are spent; a laser held by a hit flag waits with
// its countdown run out and fires on the first free frame.
TEST_F(TamaFireTest, BlockedLinesAndHitsHoldTheFire) {
  WazaRecord r = Firing();
  r.steps[0].emitter.flags_a = 1;
  r.steps[0].emitter.volleys = 2;
  TaskRecord* t = Fire(r);
  for (int32_t i = 0; i < 3; ++i) WAZA_Tick(t);
  EXPECT_EQ(TAMA_Child_Count(t), 0);
  EXPECT_EQ(t->technique->technique, nullptr);

  WazaRecord laser = Firing();
  laser.steps[0].emitter.fire_type = 1;
  laser.steps[0].emitter.volleys = 4;
  laser.steps[0].emitter.interval[0] = 5;
  laser.steps[0].entries[0].end_kind = 2;
  laser.steps[0].entries[0].duration[0] = laser.steps[0].entries[0].duration[1] = 50;
  TASK_Delete(t);
  MEKA_Type_Unload(1);
  t = Fire(laser);
  t->technique->hit_flags = 0x20;
  WAZA_Tick(t);
  WAZA_Tick(t);
  EXPECT_EQ(TAMA_Child_Count(t), 0);
  EXPECT_EQ(t->technique->emitter[2], -2);
  t->technique->hit_flags = 0;
  WAZA_Tick(t);
  EXPECT_EQ(TAMA_Child_Count(t), 1);
  EXPECT_EQ(t->technique->emitter[2], 5);
}

// While a super technique stops the world only bullets of the super user
// run; the others stand still, their rows halted for the frame.
TEST_F(TamaFireTest, ASuperFreezeHoldsAllButTheSuperUsersBullets) {
  TamaRecord& bullet = TamaTable[0];
  bullet.steps[0].speed.start[0] = bullet.steps[0].speed.start[1] = 3;
  bullet.steps[0].speed.target[0] = bullet.steps[0].speed.target[1] = 3;
  bullet.steps[0].speed.speed_class = 0;
  TaskRecord* t = Fire(Firing());
  WAZA_Tick(t);
  std::vector<TaskRecord*> b = Bullets(t);
  ASSERT_EQ(b.size(), 1u);
  WazaState* w = b[0]->technique;
  w->super_running = 0;
  SuperWazaCount = 1;
  const int32_t countdown = w->entry_countdown;
  const int32_t x = b[0]->motion->fix_x;
  TASK_Run(b[0]);
  EXPECT_EQ(w->entry_countdown, countdown);
  EXPECT_EQ(b[0]->motion->fix_x, x);
  w->super_running = 1;
  TASK_Run(b[0]);
  EXPECT_EQ(w->entry_countdown, countdown - 1);
  EXPECT_NE(b[0]->motion->fix_x, x);
  SuperWazaCount = 0;
}

// A bullet that fires itself every frame fills the pool within one pass of
// the tasks (the new bullets run in the pass that made them) and no more;
// the bullets still end with their technique.
TEST_F(TamaFireTest, ABulletThatFiresItselfStopsAtTheFullPool) {
  TamaRecord self = Bullet(30);
  WazaStepEntry& e = self.steps[0].entries[0];
  e.flags = 8;
  self.steps[0].emitter.bullet = 0;
  self.steps[0].emitter.volleys = 100;
  self.steps[0].emitter.per_volley[0] = 2;
  TamaTable = {self};
  TaskRecord* t = Fire(Firing());
  WAZA_Tick(t);
  TASK_Run_All();
  EXPECT_EQ(TaskCounts[TASK_CAT_TAMA] + TaskCounts[TASK_CAT_MEKA], TASK_MAX);
  for (int32_t frame = 0; frame < 40; ++frame) TASK_Run_All();
  EXPECT_EQ(TaskCounts[TASK_CAT_TAMA], 0);
  EXPECT_TRUE(t->live);
}

}  // namespace
