/*
 * Checks how a mecha model is loaded, shared and released, and how a mecha built from it starts,
 * fights, resets and ends. The fixture only writes model 1's files; a test then loads the model,
 * which takes counted references on its data, and creates mecha tasks that use that data through
 * the slot table. Image references are counted by name and come from two sources, the basic
 * animations and the techniques, each released by its own call. Several tests write global tables
 * or the battle kind directly, and do so before the call that reads them.
 */
#include "battle/meka.h"

#include <gtest/gtest.h>

#include <cstring>

#include "battle/battle_fixture.h"
#include "battle/battle_script.h"
#include "battle/cpu.h"
#include "battle/meka_control.h"
#include "battle/progress.h"
#include "host/headless/headless.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

using battle_test::MekaSprite;
using battle_test::MekaWorldTest;
using battle_test::TimedEntry;
using battle_test::WazaBuilder;

// Six images: the basic animations use 0-2 (animation 6 standing, 26
// falling), technique animation 60 uses 2 and 3; image 4 is drawn only by
// animation 70, which no technique names with a valid duration; frame 5
// names image 50, past the 48 of a mecha set.
SprFile ModelSprite() {
  return MekaSprite(6, {0, 1, 2, 3, 4, 50},
                    {{6, {0, 1}}, {26, {2}}, {60, {2, 3}}, {70, {4}}, {80, {5}}});
}

// One step with three entries, of which just the first should make its animation count: 60 has a
// valid duration, 70 is ruled out by its negative bound, and 80 is named only as the dash
// animation of an entry that has no animation of its own.
WazaRecord Technique() {
  WazaBuilder b;
  b.Steps({1});
  WazaRecord r = b.Build();
  r.steps[0].entries[0] = TimedEntry(5, 60);
  WazaStepEntry unused = TimedEntry(5, 70);
  unused.duration[1] = -1;  // a negative bound: not counted
  r.steps[0].entries.push_back(unused);
  // An entry that keeps the running animation brings no dash pose either.
  WazaStepEntry keep = TimedEntry(5, -1);
  keep.dash_animation = 80;
  r.steps[0].entries.push_back(keep);
  return r;
}

// The base set-up runs first because the write helpers belong to it. Nothing is loaded here, so
// each test decides when and how often model 1 gains a reference.
class MekaTest : public MekaWorldTest {
 protected:
  void SetUp() override {
    MekaWorldTest::SetUp();
    WriteSprite(1, ModelSprite());
    WriteWaza(1, {Technique()});
  }
};

TEST_F(MekaTest, ModelResourcesAreSharedAndFreedWithTheirLastUser) {
  MEKA_Type_Load(1, 0);
  MEKA_Type_Load(1, 0);
  const MekaBattleData* data = MEKA_Battle_Data(1);
  ASSERT_EQ(data->sprite_refs, 2);
  const int32_t set = data->sprite_set;
  ASSERT_NE(SPR_Set_Get(set), nullptr);
  // The basic animations' images, once per model load.
  EXPECT_EQ(ImageRefs("Img00"), 2);
  // Image 2 is held because basic animation 26 draws it, not because the technique does: image 3,
  // which only the technique uses, stays at 0 after a model load.
  EXPECT_EQ(ImageRefs("Img02"), 2);
  EXPECT_EQ(ImageRefs("Img03"), 0);
  EXPECT_EQ(data->waza_refs, 2);
  EXPECT_EQ(data->cpu_refs, 2);
  EXPECT_EQ(data->voice_refs, 2);
  // Two mecha of the model draw from its one set.
  TaskRecord* first = MEKA_Create(0, 0, 1, 0, 0, 0, 0, 0, 0, 0);
  TaskRecord* second = MEKA_Create(1, 1, 1, 0, 4, 50, 0, 0, 0, 4);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(SPR_Get(first->sprite->instance)->set, set);
  EXPECT_EQ(SPR_Get(second->sprite->instance)->set, set);
  EXPECT_EQ(MEKA_Actor(second)->sprite_set, set);

  // Creating two mecha added no reference, so this takes the count from 2 to 1 and the set must
  // survive.
  MEKA_Type_Unload(1);
  EXPECT_EQ(data->sprite_refs, 1);
  EXPECT_NE(SPR_Set_Get(set), nullptr);
  EXPECT_EQ(ImageRefs("Img00"), 1);
  EXPECT_EQ(data->waza.size(), 1u);

  // The count follows loads, not mecha: the set, techniques and CPU data go with the second unload
  // although both tasks still exist.
  MEKA_Type_Unload(1);
  EXPECT_EQ(data->sprite_refs, 0);
  EXPECT_EQ(SPR_Set_Get(set), nullptr);
  EXPECT_EQ(ImageRefs("Img00"), 0);
  EXPECT_EQ(ImageRefs("Img02"), 0);
  EXPECT_TRUE(data->waza.empty());
  EXPECT_EQ(data->cpu, nullptr);
  // One unload too many changes nothing.
  MEKA_Type_Unload(1);
  EXPECT_EQ(data->sprite_refs, 0);
}

TEST_F(MekaTest, AnImageOfTheBasicAnimationsAndATechniqueStaysUntilBothReleaseIt) {
  MEKA_Type_Load(1, 0);
  // The last argument takes references with 1 and releases them with 0. Image 2 goes from 1 to 2
  // here, back to 1 when the basic images are released, and to 0 with the technique's own release.
  MEKA_Spr_Waza_Images(1, 0, 1);
  EXPECT_EQ(ImageRefs("Img02"), 2);  // animation 26 and technique animation 60
  EXPECT_EQ(ImageRefs("Img03"), 1);
  EXPECT_EQ(ImageRefs("Img04"), 0);  // only named by an entry with a negative bound
  MEKA_Spr_Base_Images(1, 0);
  EXPECT_EQ(ImageRefs("Img02"), 1);
  EXPECT_EQ(ImageRefs("Img00"), 0);
  MEKA_Spr_Waza_Images(1, 0, 0);
  EXPECT_EQ(ImageRefs("Img02"), 0);
  EXPECT_EQ(ImageRefs("Img03"), 0);
}

TEST_F(MekaTest, ImageChoiceCountsOnlyWhatTheTechniquesCanShow) {
  MEKA_Type_Load(1, 0);
  struct Case {
    const char* what;
    int32_t technique;
    int32_t anim_uses[4];  // animations 6, 60, 70, 80
    bool img3, img4;
  } cases[] = {
      {"one technique", 0, {0, 1, 0, 0}, true, false},
      {"every technique", MEKA_WAZA_ALL, {0, 1, 0, 0}, true, false},
      {"every animation", MEKA_ANIMS_ALL, {1, 1, 1, 1}, true, true},
      {"past the model's techniques", 1, {0, 0, 0, 0}, false, false},
      {"far past them", 1000, {0, 0, 0, 0}, false, false},
  };
  // The use tables are global, so they are zeroed before each call to leave just that call's
  // marks. Technique 0 is the model's only one, which makes 1 the first index past its end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(std::begin(MekaAnimUse), std::end(MekaAnimUse), 0);
    std::fill(std::begin(MekaImageUse), std::end(MekaImageUse), 0);
    MEKA_Spr_Waza_Images(1, c.technique, 1);
    EXPECT_EQ(MekaAnimUse[6], c.anim_uses[0]);
    EXPECT_EQ(MekaAnimUse[60], c.anim_uses[1]);
    EXPECT_EQ(MekaAnimUse[70], c.anim_uses[2]);
    EXPECT_EQ(MekaAnimUse[80], c.anim_uses[3]);
    EXPECT_EQ(ImageRefs("Img03") > 0, c.img3);
    EXPECT_EQ(ImageRefs("Img04") > 0, c.img4);
    // Gives the references back before the next row; otherwise the rows that expect no image 3
    // would still find it held.
    MEKA_Spr_Waza_Images(1, c.technique, 0);
  }
  // Animation 80 draws image 50, which a mecha set never marks.
  std::fill(std::begin(MekaImageUse), std::end(MekaImageUse), 0);
  MEKA_Spr_Waza_Images(1, MEKA_ANIMS_ALL, 1);
  // Starting at 5 covers the rest of the set, so image 50 would also be noticed if it were clamped
  // or wrapped into range instead of being skipped.
  for (int32_t i = 5; i < MEKA_SET_IMAGES; ++i) EXPECT_EQ(MekaImageUse[i], 0) << i;
  MEKA_Spr_Waza_Images(1, MEKA_ANIMS_ALL, 0);
}

TEST_F(MekaTest, AnUnreadableSpriteFileLoadsNoImages) {
  MEKA_Type_Load(1, 0);
  const int32_t set = MEKA_Battle_Data(1)->sprite_set;
  Write("Bmp\\Meka\\Bad.spr", {'S', 'P', 'Q', 0, 0});
  // Marks each image as wanted, so a result of 0 comes from the file and not from an empty
  // request. The first path holds five bytes with the wrong opening letters, the second was never
  // written.
  std::fill(std::begin(MekaImageUse), std::end(MekaImageUse), 1);
  EXPECT_EQ(MEKA_Spr_Load_Images(set, "Bmp\\Meka\\Bad.spr", 0), 0);
  EXPECT_EQ(MEKA_Spr_Load_Images(set, "Bmp\\Meka\\None.spr", 0), 0);
  EXPECT_EQ(ImageRefs("Img03"), 0);
  // A model without a sprite file is still made; it draws nothing.
  MEKA_Type_Load(2, 0);
  EXPECT_EQ(MEKA_Battle_Data(2)->sprite_set, -1);
  EXPECT_NE(MEKA_Create(0, 3, 2, 0, 0, 10, 10, 0, 0, 0), nullptr);
}

// A level of 0 or more is taken as it is; a negative one becomes the difficulty minus the level
// minus 1, so -3 gives difficulty + 3 - 1 = difficulty + 2.
TEST_F(MekaTest, LevelsFromTheScriptCountFromTheDifficulty) {
  // The difficulty of a fresh battle is 0.
  const int32_t difficulty = Battle_Get_Difficulty();
  struct Case {
    int32_t level, expected;
  } cases[] = {{0, 0}, {5, 5}, {-1, difficulty}, {-2, difficulty + 1}, {-3, difficulty + 2}};
  for (const Case& c : cases) EXPECT_EQ(MEKA_Level_Resolve(c.level), c.expected) << c.level;
  EXPECT_GE(MEKA_Level_Resolve(-1), 0);
}

TEST_F(MekaTest, CreationPlacesAStandingOrFallingMechaInItsSlot) {
  MEKA_Type_Load(1, 0);
  // Set before the mecha are made, because creation copies the value into the actor.
  MekaTypeTable[1].flight_height = 64;
  // The arguments are team, slot id, model, level, kind, x, y, height, facing and the controller's
  // starting entry, which is read back below from execution row 1.
  TaskRecord* standing = MEKA_Create(2, 5, 1, 3, 4, 100, 200, 0, 90, 4);
  // A height of 120 instead of 0 is what makes this one start in falling animation 26 rather than
  // standing animation 6.
  TaskRecord* falling = MEKA_Create(1, 6, 1, 0, 0, 50, 60, 120, 180, 1);
  ASSERT_NE(standing, nullptr);
  ASSERT_NE(falling, nullptr);
  EXPECT_EQ(MekaSlots[5], standing);
  EXPECT_EQ(MEKA_Live_Actor(5), MEKA_Actor(standing));
  const MekaActor* a = MEKA_Actor(standing);
  EXPECT_EQ(a->team, 2);
  EXPECT_EQ(a->kind, 4);
  EXPECT_EQ(a->level, 3);
  EXPECT_EQ(a->level_choice, -1);
  EXPECT_EQ(a->flight_height, 64);
  EXPECT_NE(a->cpu, nullptr);
  EXPECT_EQ(MEKA_Actor(falling)->cpu, nullptr);
  // A new mecha knows its slot, model and team at once but runs nothing yet: step -1 and a null
  // technique mark that state.
  const WazaState* w = standing->technique;
  EXPECT_EQ(w->mecha_id, 5);
  EXPECT_EQ(w->mecha_type, 1);
  EXPECT_EQ(w->team, 2);
  EXPECT_EQ(w->current_step, -1);
  EXPECT_EQ(w->technique, nullptr);
  EXPECT_EQ(standing->motion->x, 100);
  EXPECT_EQ(standing->motion->y, 200);
  EXPECT_EQ(standing->motion->facing, 90);
  const SpriteInstance* sp = SPR_Get(standing->sprite->instance);
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->sequence, 6);
  EXPECT_EQ(sp->frame_offset, 0);  // sector 0 is centred on 90 degrees
  EXPECT_EQ(SPR_Get(falling->sprite->instance)->sequence, 26);
  EXPECT_EQ(falling->motion->z, 120);
  // Facing 180 is 90 degrees from the centre of sector 0, which is two sectors of 45 degrees.
  EXPECT_EQ(SPR_Get(falling->sprite->instance)->frame_offset, 2);
  // Rows: gate, the controller, standing, facing.
  EXPECT_EQ(TASK_Exec_Get(standing, 1)->current, 4);
  EXPECT_EQ(TASK_Exec_Get(falling, 1)->current, 1);
  EXPECT_EQ(TASK_Exec_Get(standing, 2)->current, 0);
  EXPECT_EQ(TASK_Exec_Get(standing, 3)->current, 1);
  // Gravity is layer 1's falling term.
  EXPECT_EQ(standing->motion->layers[1]->comp[VEC_VERTICAL].current, -128);
}

TEST_F(MekaTest, BadIdsTypesAndTakenSlotsMakeNoMecha) {
  MEKA_Type_Load(1, 0);
  ASSERT_NE(MEKA_Create(0, 0, 1, 0, 0, 0, 0, 0, 0, 0), nullptr);
  // Drops earlier records so that the one message box counted below belongs to the second request
  // for slot 0.
  host::headless::ClearRecords();
  EXPECT_EQ(MEKA_Create(0, 0, 1, 0, 0, 0, 0, 0, 0, 0), nullptr);
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  // "メカID 0 はすでに呼ばれてる"
  EXPECT_NE(host::headless::MessageBoxes()[0].text_sjis.find(
                "\x83\x81\x83J\x49\x44 0 \x82\xcd\x82\xb7\x82\xc5\x82\xc9\x8c\xc4\x82\xce\x82\xea"
                "\x82\xc4\x82\xe9"),
            std::string::npos);
  // Taken before the refused calls: an equal count afterwards shows that none of them left a
  // half-made task behind. The bad ids come with a loaded model and the bad models with a free
  // slot, so each refusal has a single cause.
  const int32_t live = TaskCounts[TASK_CAT_MEKA];
  for (int32_t id : {-1, 32, 1000}) EXPECT_EQ(MEKA_Create(0, id, 1, 0, 0, 0, 0, 0, 0, 0), nullptr);
  for (int32_t type : {-1, 80}) EXPECT_EQ(MEKA_Create(0, 1, type, 0, 0, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(TaskCounts[TASK_CAT_MEKA], live);
  EXPECT_EQ(MEKA_Live_Actor(-1), nullptr);
  EXPECT_EQ(MEKA_Live_Actor(32), nullptr);
}

TEST_F(MekaTest, DestroyingAMechaClearsItsSlotAndItsCompanionTasks) {
  MEKA_Type_Load(1, 0);
  TaskRecord* task = MEKA_Create(0, 7, 1, 0, 4, 0, 0, 0, 0, 4);
  ASSERT_NE(task, nullptr);
  MekaActor* a = MEKA_Actor(task);
  a->lock_on_site = TASK_Create(TASK_CAT_ROCKCURSOR, TASK_GROUP_BATTLE, 0);
  a->hit_counters[0] = TASK_Create(TASK_CAT_HITCNT, TASK_GROUP_BATTLE, 0);
  a->hit_counters[1] = TASK_Create(TASK_CAT_HITCNT, TASK_GROUP_BATTLE, 0);
  // Deleting the mecha's task has to do all the clean-up by itself. The companion tasks are
  // reachable through the actor, and a slot left filled would make the later creation in slot 7
  // fail.
  TASK_Delete(task);
  EXPECT_EQ(MekaSlots[7], nullptr);
  EXPECT_EQ(TaskCounts[TASK_CAT_ROCKCURSOR], 0);
  EXPECT_EQ(TaskCounts[TASK_CAT_HITCNT], 0);
  // The slot can be used again.
  EXPECT_NE(MEKA_Create(0, 7, 1, 0, 0, 0, 0, 0, 0, 0), nullptr);
}

// P[0]..P[22]: bars 3 + 1 per level, armour 100 + 50, resist 10 + 5,
// strike power 8 + 3, strike heat 90 - 40, shot power 12 + 1, shot heat
// 80 - 10, form 1, sounds 1-6.
CpuData Param() {
  // The copy fills the first sixteen 16-bit values of the parameters in one go, as pairs of base
  // and change per level, so it depends on those fields lying in this order without gaps.
  CpuData d = battle_test::CpuBuilder(0, {}, 0, false);
  const int16_t p[16] = {3, 1, 100, 50, 10, 5, 8, 3, 90, 40, 12, 1, 80, 10, 0, 0};
  std::memcpy(&d.param, p, sizeof p);
  d.param.form = 1;
  for (int16_t i = 0; i < CPU_SOUNDS; ++i) d.param.sounds[i] = static_cast<int16_t>(i + 1);
  return d;
}

// Kinds 0 and 1 get fixed values whatever the CPU data says. The others use base + level x change:
// at level 3, strike heat is 90 - 120 = -30, raised to 0; at level 5, bars are 3 + 5 = 8, cut to
// 7, and strike power is 8 + 15 = 23, cut to 20. Wave and replay battles count bars and armour as
// at level 1 (3 + 1 = 4, 100 + 50 = 150) while the powers keep the full level.
TEST_F(MekaTest, FightingValuesFollowKindLevelModelAndBattleKind) {
  CpuData lots = Param();
  lots.param.durability[0] = 6;
  WriteCpu(0, Param());
  WriteCpu(1, Param());
  WriteCpu(2, lots);
  WriteSprite(0, ModelSprite());
  WriteSprite(2, ModelSprite());
  for (int32_t type : {0, 1, 2}) MEKA_Type_Load(type, 0);
  // Frame kind 1 halves the bar remainder, 2080 to 1040, in the light frame row.
  MekaTypeTable[2].frame_kind = 1;
  struct Case {
    const char* what;
    int32_t type, kind, level;
    uint8_t battle_kind;
    int32_t bars, remainder, armor, resist, strike, strike_heat, shot, shot_heat;
  } cases[] = {
      {"pad", 1, 0, 4, BKIND_STORY, 2, 2080, 300, 0, 10, 100, 10, 100},
      {"AI on the second block", 1, 1, 4, BKIND_STORY, 2, 2080, 300, 0, 10, 100, 10, 100},
      {"enemy level 0", 1, 4, 0, BKIND_STORY, 3, 2080, 100, 10, 8, 90, 12, 80},
      {"enemy level 2", 1, 4, 2, BKIND_STORY, 5, 2080, 200, 20, 14, 10, 14, 60},
      {"enemy level 3: heat at least 0", 1, 4, 3, BKIND_STORY, 6, 2080, 250, 25, 17, 0, 15, 50},
      {"enemy level 5: capped bars and power", 1, 4, 5, BKIND_STORY, 7, 2080, 350, 35, 20, 0, 17,
       30},
      {"model 0 has 2 bars", 0, 2, 5, BKIND_STORY, 2, 2080, 350, 35, 20, 0, 17, 30},
      {"light frame", 2, 3, 1, BKIND_STORY, 7, 1040, 150, 15, 11, 50, 13, 70},
      {"wave", 1, 4, 3, BKIND_WAVE, 4, 2080, 150, 15, 17, 0, 15, 50},
      {"replay", 1, 4, 3, BKIND_REPLAY, 4, 2080, 150, 15, 17, 0, 15, 50},
      {"challenge: armour at level 2 at most", 1, 4, 3, BKIND_HELL, 4, 2080, 200, 20, 17, 0, 15,
       50},
  };
  // Mecha from earlier rows stay alive, so each row needs a slot of its own.
  int32_t id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must come before creation, which works out the fighting values from it.
    BattleKind = c.battle_kind;
    TaskRecord* task = MEKA_Create(0, id++, c.type, c.level, c.kind, 0, 0, 0, 0, 0);
    ASSERT_NE(task, nullptr);
    const MekaActor* a = MEKA_Actor(task);
    EXPECT_EQ(a->bars, c.bars);
    EXPECT_EQ(a->max_bars, c.bars);
    EXPECT_EQ(a->bar_remainder, c.remainder);
    EXPECT_EQ(a->armor_value, c.armor);
    EXPECT_EQ(a->resist_percent, c.resist);
    EXPECT_EQ(a->strike_power, c.strike);
    EXPECT_EQ(a->strike_heat_percent, c.strike_heat);
    EXPECT_EQ(a->shot_power, c.shot);
    EXPECT_EQ(a->shot_heat_percent, c.shot_heat);
    EXPECT_EQ(a->heat_max, 130);
    if (c.kind <= 1) {
      EXPECT_EQ(a->sounds[0], 40);
      EXPECT_EQ(a->sounds[5], 41);
      EXPECT_EQ(a->walk_style, 0);
    } else {
      EXPECT_EQ(a->sounds[0], 1);
      EXPECT_EQ(a->sounds[5], 6);
      EXPECT_EQ(a->walk_style, 1);
    }
    // Kinds 0 and 2 share the first player's progress block, 1 and 3 the second's; kind 4 has
    // none.
    const PlayerProgress* expected =
        c.kind == 4 ? nullptr : PlayerProgressBlock(c.kind == 0 || c.kind == 2 ? 0 : 1);
    EXPECT_EQ(a->progress, expected);
  }
}

TEST_F(MekaTest, ResetPutsTheMechaBackWithOrWithoutItsHealth) {
  WriteCpu(1, Param());
  MEKA_Type_Load(1, 0);
  TaskRecord* task = MEKA_Create(0, 2, 1, 1, 4, 0, 0, 50, 0, 4);
  ASSERT_NE(task, nullptr);
  MekaActor* a = MEKA_Actor(task);
  // These differ from the created values, 3 + 1 = 4 bars and 2080, so kept health and refilled
  // health can be told apart.
  a->bars = 1;
  a->bar_remainder = 7;
  a->heat = 90;
  a->force = 500;
  a->history[3] = 12;
  a->queued_slot = 4;
  // Reset while lying: it stands again in its pose class too.
  MEKA_Motion_Change(task, 6);
  ASSERT_EQ(a->pose_class, 3);
  task->technique->body_extents[0] = 64;
  task->technique->body_extents[1] = 8;
  // With 0 the reset clears heat, force, history and the queued slot but leaves the health as it
  // was.
  MEKA_Reset(task, 0);
  // Its body keeps its height: hits, walls and the camera measure it.
  EXPECT_EQ(task->technique->body_extents[0], 64);
  EXPECT_EQ(task->technique->body_extents[1], 8);
  EXPECT_EQ(a->bars, 1);
  EXPECT_EQ(a->bar_remainder, 7);
  EXPECT_EQ(a->heat, 0);
  EXPECT_EQ(a->force, 0);
  EXPECT_EQ(a->history[3], 0);
  EXPECT_EQ(a->queued_slot, -1);
  EXPECT_EQ(a->level_choice, -1);
  EXPECT_EQ(task->motion->z, 0);
  EXPECT_EQ(task->technique->pending_anim[0], 6);
  // The technique state is restarted, yet it must still name slot 2.
  EXPECT_EQ(task->technique->mecha_id, 2);
  EXPECT_EQ(task->technique->flash_pattern, -1);
  EXPECT_EQ(task->motion->layers[1]->comp[VEC_VERTICAL].current, -128);
  EXPECT_EQ(a->motion, 0);
  EXPECT_EQ(a->pose_class, 0);
  // With 1 the health is refilled as well, to the values for level 1.
  MEKA_Reset(task, 1);
  EXPECT_EQ(a->bars, 4);
  EXPECT_EQ(a->bar_remainder, 2080);
}

}  // namespace
