/*
 * Runs the battle display's task-driven parts with no screen and checks the numbers they leave
 * behind: bar pieces, drain and restore amounts, sprite cells and positions. The first tests call
 * the bar arithmetic directly; the rest place mecha through the battle fixture, create panels,
 * chips, titles, counters or the lock-on site, and step them with TASK_Run_All. Some parts move
 * per frame and others by the clock, so tests advance the headless clock only where time has to
 * pass. Fixtures that make a shared sheet in HudSheets delete the tasks using it before they
 * release it.
 */
#include "battle/hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "battle/battle_script_fixture.h"
#include "battle/meka.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/raster.h"
#include "platform/shell/random.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"

namespace {

using battle_test::BattleScriptTest;

// Right and bottom are one past the last pixel, so 200 to 330 is a full bar of 130 pixels.
bool Same(const Rect& r, int32_t l, int32_t t, int32_t rr, int32_t b) {
  return r.left == l && r.top == t && r.right == rr && r.bottom == b;
}

TEST(HudBarTest, BarPiecesOfTheRemainder) {
  HudBarPieces p;
  // 2 of 3 bars left and 1,040 in the top one: 65 pixels in row 21, the
  // rest of the row in the colour of row 14.
  HUD_BatWnd_Bar(1040, 2, &p);
  // A full bar is 2080 over 130 pixels, 16 to a pixel, so 1040 / 16 = 65. The filled piece is cut
  // from the right end of its strip, 330 - 65 = 265, and drawn at 40; the rest follows at 40 + 65
  // = 105. Strips are 7 high, one per bar: 2 bars below give top 21, none gives top 7.
  ASSERT_EQ(p.count, 2);
  EXPECT_TRUE(Same(p.src[0], 265, 21, 330, 28));
  EXPECT_EQ(p.x[0], 40);
  EXPECT_TRUE(Same(p.src[1], 265, 14, 330, 21));
  EXPECT_EQ(p.x[1], 105);
  // The last bar has nothing below it.
  HUD_BatWnd_Bar(2080, 0, &p);
  ASSERT_EQ(p.count, 1);
  EXPECT_TRUE(Same(p.src[0], 200, 7, 330, 14));
}

TEST(HudBarTest, DrainSpeedsAndTheBarBelow) {
  // Each step is an eighth of what is pending, held between 4 and 128: 500 / 8 = 62, 20 takes 4,
  // and 5000 takes 128 instead of 625. A step never takes more than the shown bar holds: 300 would
  // take 37, but with 10 shown only 10 goes, leaving 290 and a full 2080 one bar lower. With no
  // bar left the count becomes -1 and the remaining drain is dropped.
  const struct {
    int32_t drain, shown, bars;
    int32_t drain_after, shown_after, bars_after;
  } cases[] = {
      {500, 2000, 1, 438, 1938, 1},  // D / 8
      {20, 2000, 1, 16, 1996, 1},    // 4 below 32
      {5000, 2000, 1, 4872, 1872, 1},
      {300, 10, 1, 290, 2080, 0},  // into the bar below: the rest of the drain
      {300, 10, 0, 0, 0, -1},      // no bar below: over
  };
  for (const auto& c : cases) {
    BatWndData d{};
    d.pending_drain = c.drain;
    d.shown_remainder = c.shown;
    d.shown_bars = c.bars;
    HUD_BatWnd_Drain(&d);
    EXPECT_EQ(d.pending_drain, c.drain_after) << c.drain << "/" << c.shown;
    EXPECT_EQ(d.shown_remainder, c.shown_after) << c.drain << "/" << c.shown;
    EXPECT_EQ(d.shown_bars, c.bars_after) << c.drain << "/" << c.shown;
  }
  BatWndData d{};
  d.pending_drain = 500;
  d.shown_remainder = 2000;
  // The delay counts calls, not milliseconds: two calls only use it up, and the third takes the
  // first 62.
  d.drain_delay = 2;
  HUD_BatWnd_Drain(&d);
  HUD_BatWnd_Drain(&d);
  EXPECT_EQ(d.pending_drain, 500);
  HUD_BatWnd_Drain(&d);
  EXPECT_EQ(d.pending_drain, 438);
}

TEST(HudBarTest, PlacesStackUpward) {
  // Places are 44 pixels apart, y = 436 - 44 * place, with no stop at the top of the screen: place
  // 15 gives 436 - 660 = -224.
  EXPECT_EQ(HUD_BatWnd_Place_Y(0), 436);
  EXPECT_EQ(HUD_BatWnd_Place_Y(15), -224);
  EXPECT_EQ(HUD_BatWnd_Place_Y(16), -268);
}

class HudPanelTest : public BattleScriptTest {};

TEST_F(HudPanelTest, PourFillsBarsUpToTheMaximum) {
  TaskRecord* m = Place(0, 0);
  MekaActor* a = MEKA_Actor(m);
  a->max_bars = 3;
  a->bars = 2;
  a->bar_remainder = 0;
  // More than fits: from 2 bars and 0 to 3 bars and 2080 there is room for 4160. The surplus must
  // not push the mecha past max_bars.
  a->pending_restore = 5000;
  std::vector<int32_t> amounts;
  // The limit of 100 calls ends the loop even if a pour were to stop lowering the pending amount.
  while (a->pending_restore > 0 && amounts.size() < 100) {
    amounts.push_back(HUD_BatWnd_Pour(m, nullptr));
  }
  ASSERT_GE(amounts.size(), 3u);
  // An eighth of 5000 is 625, held to the cap of 128.
  EXPECT_EQ(amounts[0], 128);
  EXPECT_EQ(a->bars, 3);
  EXPECT_EQ(a->bar_remainder, 2080);
  // Small restores pour 16 or an eighth.
  a->pending_restore = 100;
  EXPECT_EQ(HUD_BatWnd_Pour(m, nullptr), 16);
  a->pending_restore = 800;
  EXPECT_EQ(HUD_BatWnd_Pour(m, nullptr), 100);
  a->pending_restore = 10;
  EXPECT_EQ(HUD_BatWnd_Pour(m, nullptr), 10);
}

TEST_F(HudPanelTest, PanelsTakeTheirTeamsPlaces) {
  Place(0, 0);
  for (int32_t s = 1; s <= 17; ++s) Place(1, s);
  // Places are handed out in order of creation within a team, so slots 1 to 17 of team 1 get
  // places 0 to 16. Slot 2 therefore sits at 436 - 44 = 392 and slot 17 at 436 - 704 = -268.
  for (int32_t s = 0; s <= 17; ++s) HUD_BatWnd_Create(MekaSlots[s]);
  const auto* own = static_cast<BatWndData*>(HUD_BatWnd_Of(MekaSlots[0])->data);
  EXPECT_EQ(own->x, 4);
  EXPECT_EQ(own->y, 436);
  const auto* second = static_cast<BatWndData*>(HUD_BatWnd_Of(MekaSlots[2])->data);
  EXPECT_EQ(second->x, 452);
  EXPECT_EQ(second->y, 392);
  const auto* seventeenth = static_cast<BatWndData*>(HUD_BatWnd_Of(MekaSlots[17])->data);
  EXPECT_EQ(seventeenth->y, -268);
  // A deleted panel frees its place for the next.
  HUD_BatWnd_Delete(MekaSlots[2]);
  EXPECT_EQ(HUD_BatWnd_Of(MekaSlots[2]), nullptr);
  // The stack is indexed by team, then place; 0 marks a free place. The panel created next takes
  // this gap rather than a place above the seventeenth.
  EXPECT_EQ(BatWndStack[1][1], 0);
  HUD_BatWnd_Create(MekaSlots[2]);
  EXPECT_EQ(static_cast<BatWndData*>(HUD_BatWnd_Of(MekaSlots[2])->data)->y, 392);
}

TEST_F(HudPanelTest, HitStartsTheDrainFromTheValuesBefore) {
  TaskRecord* m = Place(1, 3);
  HUD_BatWnd_Create(m);
  auto* d = static_cast<BatWndData*>(HUD_BatWnd_Of(m)->data);
  // The arguments are the remainder and bars before the hit, then the damage. The panel starts
  // from the old values so that the loss can be seen draining.
  HUD_BatWnd_Hit(m, 1800, 1, 300);
  EXPECT_EQ(d->shown_remainder, 1800);
  EXPECT_EQ(d->shown_bars, 1);
  EXPECT_EQ(d->pending_drain, 300);
  EXPECT_EQ(d->drain_delay, 10);
  EXPECT_EQ(d->hit_flash, 8);
  // A second hit while draining keeps the shown values.
  HUD_BatWnd_Hit(m, 1500, 1, 200);
  // 1800 is still shown although the mecha stood at 1500 before this hit; the damage is added to
  // the pending drain instead, 300 + 200 = 500. Taking the new value would make the bar jump.
  EXPECT_EQ(d->shown_remainder, 1800);
  EXPECT_EQ(d->pending_drain, 500);
  HUD_BatWnd_Clear(m);
  EXPECT_EQ(d->pending_drain, 0);
  EXPECT_EQ(d->shown_remainder, 0);
}

}  // namespace

namespace {

class HudPartsTest : public battle_test::BattleScriptTest {
 protected:
  void SetUp() override {
    BattleScriptTest::SetUp();
    HudSheets.parts = SPR_Surf_Create(400, 400, 0);
  }
  void TearDown() override {
    // Chips, titles and parts go before the sheet, so no sprite is left pointing at a released
    // surface.
    for (int32_t s = 0; s < TASK_MAX; ++s) {
      TaskRecord* t = TASK_Get(s);
      if (t && t->live &&
          (t->category == TASK_CAT_BATGAGE || t->category == TASK_CAT_OPENCOMBAT ||
           t->category == TASK_CAT_PARTS)) {
        TASK_Delete(t);
      }
    }
    SPR_Surf_Release(&HudSheets.parts);
    HudSheets.parts = -1;
    BattleScriptTest::TearDown();
  }
  // The result is in task table order, which the chip test relies on when it picks the second chip
  // by index.
  static std::vector<TaskRecord*> Live(int32_t category) {
    std::vector<TaskRecord*> out;
    for (int32_t s = 0; s < TASK_MAX; ++s) {
      TaskRecord* t = TASK_Get(s);
      if (t && t->live && t->category == category) out.push_back(t);
    }
    return out;
  }
  static const SpriteInstance* Sprite(TaskRecord* t) { return SPR_Get(t->sprite->instance); }
  // "Bmp\BatParts\OpenCombat.grp", large enough for every cell it gives.
  static void WriteTitlePicture() {
    // The width fits the ten digit cells that start at 640 and are 48 wide: 640 + 10 * 48 = 1120.
    GrpImage picture;
    picture.bpp = 16;
    picture.width = 1120;
    picture.height = 148;
    RecordWriter w(&picture.data);
    for (int32_t i = 0; i < 1120 * 148; ++i) w.U16(0x1234);
    // A failed assertion returns from this helper only; the calling test goes on and fails at its
    // own checks.
    ASSERT_TRUE(host::CreateDirectory("Bmp\\BatParts"));
    ASSERT_EQ(WriteGrp("Bmp\\BatParts\\OpenCombat.grp", &picture, true), 1);
  }
};

TEST_F(HudPartsTest, DamageChipsCarryIntoTheBarBelowAndFlyForSeventeenFrames) {
  TaskRecord* m = Place(0, 0);
  HUD_BatWnd_Create(m);
  HUD_Gage_Make(m, 100, 60);
  std::vector<TaskRecord*> chips = Live(TASK_CAT_BATGAGE);
  ASSERT_EQ(chips.size(), 1u);
  const SpriteInstance* sp = Sprite(chips[0]);
  // The chip covers the lost stretch from 60 to 100, 40 pixels cut from the right end of the
  // strip: 330 - 40 = 290. Its x is the panel's 4, plus the bar's offset of 40, plus the left end
  // 60.
  EXPECT_EQ(sp->src.left, 290);
  EXPECT_EQ(sp->src.right, 330);
  EXPECT_EQ(sp->x, 4 + 60 + 40);
  EXPECT_EQ(sp->draw_mode & DM_ADD, DM_ADD);
  TASK_Delete(chips[0]);
  // A left end below 0 carries its part into the bar below.
  HUD_Gage_Make(m, 50, -20);
  chips = Live(TASK_CAT_BATGAGE);
  ASSERT_EQ(chips.size(), 2u);
  // The first chip covers 0 to 50. The 20 pixels below 0 become the last 20 of the next bar,
  // starting at 130 - 20 = 110.
  EXPECT_EQ(Sprite(chips[1])->src.left, 330 - 20);
  EXPECT_EQ(Sprite(chips[1])->x, 4 + 110 + 40);
  TASK_Delete(chips[1]);
  TASK_Delete(chips[0]);
  // Equal ends mean nothing was lost, so no chip is made.
  HUD_Gage_Make(m, 60, 60);
  EXPECT_TRUE(Live(TASK_CAT_BATGAGE).empty());

  HUD_Gage_Make(m, 80, 40);
  GameSrand(5);
  for (int32_t f = 0; f < 16; ++f) TASK_Run_All();
  ASSERT_EQ(Live(TASK_CAT_BATGAGE).size(), 1u);
  // The state is read after 16 frames and must equal 16 plain draws from the same seed. Any
  // further draw by another running task, such as the panel, would break the match.
  const uint32_t state = GameRandState();
  TASK_Run_All();
  EXPECT_TRUE(Live(TASK_CAT_BATGAGE).empty());
  // One draw per frame it flew, none on the frame it ended.
  GameSrand(5);
  for (int32_t f = 0; f < 16; ++f) GameRand();
  EXPECT_EQ(GameRandState(), state);
}

TEST_F(HudPartsTest, OpenCombatLinesSlideInAndTheTitleFadesOut) {
  WriteTitlePicture();
  TaskRecord* title = HUD_OpenCombat_Create(20);
  ASSERT_NE(title, nullptr);
  const auto* d = static_cast<OpenCombatData*>(title->data);
  ASSERT_NE(d->upper, nullptr);
  ASSERT_NE(d->lower, nullptr);
  ASSERT_NE(d->banner, nullptr);
  // The clock stands still for these frames, so the slide is counted in frames. At 32 pixels a
  // frame from 320, nine frames end at 32, and the other three must not move the line.
  for (int32_t f = 0; f < 12; ++f) TASK_Run_All();
  EXPECT_EQ(Sprite(d->upper)->y, 166);
  // Both lines stop where they arrive: the upper one on its 9th frame.
  EXPECT_EQ(Sprite(d->upper)->x, 320 - 9 * 32);
  EXPECT_EQ(Sprite(d->lower)->y, 298);
  // The fade needs the clock to move; 20 frames of 50 ms give it at most a second. The task record
  // stays readable after its task ends, so live can be tested.
  for (int32_t f = 0; f < 20 && title->live; ++f) {
    host::headless::AdvanceClock(50);
    TASK_Run_All();
  }
  EXPECT_FALSE(title->live);
  EXPECT_TRUE(Live(TASK_CAT_PARTS).empty());
}

TEST_F(HudPartsTest, PartsOwnTheSurfacesTheyMakeOrLoad) {
  TaskRecord* blank = HUD_Parts_Surf_Create(20, 10, 5, 6, 30);
  ASSERT_NE(blank, nullptr);
  // The slot is copied out first because the part's data cannot be relied on once the task is
  // deleted. The part holds the only reference, so deleting it brings the count to 0.
  const int32_t slot = static_cast<PartsData*>(blank->data)->owned_surface;
  ASSERT_GE(slot, 0);
  EXPECT_EQ(SurfaceTable[slot].refs, 1);
  EXPECT_EQ(Sprite(blank)->src.right, 20);
  EXPECT_EQ(Sprite(blank)->x, 5);
  TASK_Delete(blank);
  EXPECT_EQ(SurfaceTable[slot].refs, 0);
  WriteTitlePicture();
  const Rect cell{0, 12, 640, 128};
  TaskRecord* loaded = HUD_Parts_Load("Bmp\\BatParts\\OpenCombat.grp", &cell, 0, 0, 40);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Sprite(loaded)->src.top, 12);
  TASK_Delete(loaded);
  // A picture that cannot be loaded gives no part at all, not an empty one.
  EXPECT_EQ(HUD_Parts_Load("Bmp\\Missing.grp", nullptr, 0, 0, 40), nullptr);
  EXPECT_EQ(HUD_Parts_Spr_Create(31, 0, 1, 0, 0, 40), nullptr);
}

TEST_F(HudPartsTest, StageBannerSpreadsItsCellsAndEndsWithThem) {
  WriteTitlePicture();
  TaskRecord* banner = HUD_Stage_Create(305);
  ASSERT_NE(banner, nullptr);
  const auto* d = static_cast<StageTitleData*>(banner->data);
  ASSERT_EQ(d->digits, 3);
  // The digits 3, 0, 5 from the first that is not 0.
  EXPECT_EQ(Sprite(d->cells[5].task)->src.left, 640 + 48 * 3);
  EXPECT_EQ(Sprite(d->cells[6].task)->src.left, 640);
  EXPECT_EQ(Sprite(d->cells[7].task)->src.left, 640 + 48 * 5);
  TASK_Run_All();
  EXPECT_EQ(d->cells[0].x, 300);
  EXPECT_EQ(d->cells[0].hs, -19);
  EXPECT_EQ(d->cells[0].y, 168);
  EXPECT_EQ(d->cells[2].x, 320);
  // The digits spread about the middle, 320: after one frame the outer two have each moved 4
  // pixels outward from 280 and 360.
  EXPECT_EQ(d->cells[5].x, 280 - 4);
  EXPECT_EQ(d->cells[7].x, 360 + 4);
  EXPECT_EQ(d->cells[5].y, 216);
  EXPECT_EQ(d->cells[5].vs, 14);
  for (int32_t f = 0; f < 100 && banner->live; ++f) {
    host::headless::AdvanceClock(50);
    TASK_Run_All();
  }
  EXPECT_FALSE(banner->live);
  EXPECT_TRUE(Live(TASK_CAT_PARTS).empty());
}

}  // namespace

namespace {

class HudCounterTest : public battle_test::BattleScriptTest {
 protected:
  void SetUp() override {
    BattleScriptTest::SetUp();
    HudSheets.hit_count = SPR_Surf_Create(300, 300, 0);
  }
  void TearDown() override {
    // Counters and sites are deleted through their mecha, which keeps pointers to them, while the
    // mecha still exist. Not every test makes all three, so the delete calls also run where there
    // is nothing to delete.
    for (TaskRecord* m : MekaSlots) {
      if (!m) continue;
      HUD_HitCnt_Delete(m, 0);
      HUD_HitCnt_Delete(m, 1);
      HUD_Rock_Delete(m);
    }
    for (int32_t s = 0; s < TASK_MAX; ++s) {
      TaskRecord* t = TASK_Get(s);
      if (t && t->live && t->category == TASK_CAT_PARTS) TASK_Delete(t);
    }
    SPR_Surf_Release(&HudSheets.hit_count);
    HudSheets.hit_count = -1;
    BattleScriptTest::TearDown();
  }
  // The digit each place shows (-1 none).
  static std::vector<int32_t> Digits(TaskRecord* counter) {
    const auto* d = static_cast<HitCntData*>(counter->data);
    std::vector<int32_t> out;
    // Place 3 is the units. Digit cells are 20 pixels wide, so a source left of 40 reads as 2.
    for (int32_t place = 0; place < 4; ++place) {
      TaskRecord* front = d->digits[place][0];
      const SpriteInstance* sp = front ? SPR_Get(front->sprite->instance) : nullptr;
      out.push_back(sp ? sp->src.left / 20 : -1);
    }
    return out;
  }
};

TEST_F(HudCounterTest, CountersShowHitsFromTwoAndDamageAsPercentOfABar) {
  TaskRecord* m = Place(0, 0);
  MekaActor* a = MEKA_Actor(m);
  TaskRecord* hits = HUD_HitCnt_Create(m, 0, 8, 180);
  TaskRecord* damage = HUD_HitCnt_Create(m, 1, 8, 280);
  ASSERT_NE(hits, nullptr);
  ASSERT_NE(damage, nullptr);
  EXPECT_EQ(a->hit_counters[0], hits);
  // The same two counters go through the cases in turn, so each case also tests a redraw. Damage
  // is a percentage of one bar: 3120 * 100 / 2080 = 150. A single hit and zero damage show no
  // digits, and 500 bars, 50000 percent, stop at 9999.
  const struct {
    int32_t hits, damage;
    std::vector<int32_t> hit_digits, damage_digits;
  } cases[] = {
      {1, 0, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
      {2, 2080, {-1, -1, -1, 2}, {-1, 1, 0, 0}},
      {12, 2080 * 3 / 2, {-1, -1, 1, 2}, {-1, 1, 5, 0}},
      // Four places: more stays at 9999.
      {12345, 2080 * 500, {9, 9, 9, 9}, {9, 9, 9, 9}},
  };
  for (const auto& c : cases) {
    a->chain_hits = static_cast<int16_t>(std::min(c.hits, 32767));
    a->chain_damage = c.damage;
    TASK_Run_All();
    EXPECT_EQ(Digits(hits), c.hit_digits) << c.hits;
    EXPECT_EQ(Digits(damage), c.damage_digits) << c.damage;
  }
  HUD_HitCnt_Clear();
  // Clearing removes the digits but keeps the counter task, which is why its data can still be
  // read.
  EXPECT_EQ(Digits(hits), (std::vector<int32_t>{-1, -1, -1, -1}));
  HUD_HitCnt_Delete(m, 0);
  EXPECT_EQ(a->hit_counters[0], nullptr);
}

// A redrawn place shakes 16 pixels about its place for 200 ms: the old
// pair as it flies off and the new pair as it comes in.
TEST_F(HudCounterTest, RedrawnDigitsShakeOldAndNew) {
  TaskRecord* m = Place(0, 0);
  MekaActor* a = MEKA_Actor(m);
  TaskRecord* hits = HUD_HitCnt_Create(m, 0, 8, 180);
  ASSERT_NE(hits, nullptr);
  auto* d = static_cast<HitCntData*>(hits->data);
  a->chain_hits = 2;
  TASK_Run_All();
  // The pair is remembered now because the redraw puts new tasks into the same place of the
  // counter.
  TaskRecord* old_front = d->digits[3][0];
  TaskRecord* old_back = d->digits[3][1];
  ASSERT_NE(old_front, nullptr);
  // The digit has come in and settled.
  host::headless::AdvanceClock(300);
  TASK_Run_All();
  TASK_Run_All();
  EXPECT_EQ(SPR_Get(old_front->sprite->instance)->y, 180);
  a->chain_hits = 3;
  TASK_Run_All();
  for (int32_t f = 0; f < 2; ++f) {
    TASK_Run_All();
    for (TaskRecord* part : {old_front, old_back, d->digits[3][0], d->digits[3][1]}) {
      ASSERT_TRUE(part && part->live);
      // The clock is not advanced here, so all four sprites are still within their shake. The
      // offset may be up or down, hence the absolute value.
      EXPECT_EQ(std::abs(SPR_Get(part->sprite->instance)->y - 180), 16) << f;
    }
  }
}

// The site follows the mecha's target (its target record 1), not the
// origin record a technique's path fills.
TEST_F(HudCounterTest, LockOnSiteFollowsTheTargetAndComplainsAboutOneThatIsNoMecha) {
  TaskRecord* m = Place(0, 0);
  TaskRecord* site = HUD_Rock_Create(m);
  ASSERT_NE(site, nullptr);
  // A mecha has at most one site; asking again returns the existing one.
  EXPECT_EQ(HUD_Rock_Create(m), site);
  TASK_Run_All();
  const Rect cell{0, 0, 4, 4};
  // An ordinary part serves as a target that is a live task but no mecha.
  TaskRecord* thing = HUD_Parts_Cell_Create(HudSheets.hit_count, 10, 0, 0, &cell);
  ASSERT_NE(thing, nullptr);
  // "ロックオンサイト"
  const char* notice =
      "\x83\x8d\x83"
      "b\x83N\x83I\x83\x93\x83T\x83"
      "C\x83g";
  m->technique->targets[WAZA_TARGET_ORIGIN].object = thing;
  TASK_Run_All();
  EXPECT_EQ(Notices(notice), 0);
  m->technique->targets[WAZA_TARGET_ORIGIN].object = nullptr;
  m->technique->targets[WAZA_TARGET_MOVE].object = thing;
  TASK_Run_All();
  EXPECT_EQ(Notices(notice), 1);
  // The target is cleared before the part is deleted in TearDown, so the technique keeps no
  // pointer to it.
  m->technique->targets[WAZA_TARGET_MOVE].object = nullptr;
  HUD_Rock_Delete(m);
  EXPECT_EQ(MEKA_Actor(m)->lock_on_site, nullptr);
}

}  // namespace
