// The player's progress record: the fresh block, its save layout at the
// named offsets, the damaged blocks refused, the loadouts and the rules of
// use points, experience and kills.
#include "battle/progress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/waza.h"
#include "platform/formats/byte_io.h"

namespace {

using battle_test::Bytes;

class ProgressTest : public battle_test::BattleTest {
 protected:
  // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value; a
  // failed encode is reported and the buffer is still returned.
  static Bytes Encode(const PlayerProgress& p) {
    Bytes out(PLAYER_PROGRESS_SIZE);
    EXPECT_TRUE(EncodePlayerProgress(&p, out.data()));
    return out;
  }
};

TEST_F(ProgressTest, AFreshBlockOwnsTheStartLoadoutAndKnowsTheFirstEnemies) {
  const PlayerProgress& p = *PlayerProgressBlock(0);
  const int16_t start[13] = {0, 3, 12, 69, 99, 168, 6, 78, 51, 96, 102, 135, 192};
  for (int32_t n = 0; n < WAZA_LOADOUTS; ++n) {
    // Compares the 13 slots as raw bytes, so the loadouts must hold packed 16-bit values in this
    // order.
    EXPECT_EQ(std::memcmp(p.loadouts[n].slots, start, sizeof start), 0) << n;
  }
  EXPECT_EQ(p.current_loadout, 0);
  // Each slot's group owned at its base: 69 -> 69, 99 -> 99, 51 -> 51 ...
  int32_t owned = 0;
  for (int32_t n = 0; n < WAZA_PROGRESS_RECORDS; ++n) owned += p.waza[n].status == WAZA_ST_OWNED;
  // The thirteen start values are all different, so a total of 13 also proves that no other
  // technique is owned.
  EXPECT_EQ(owned, 13);
  // Techniques stand in groups of three, and t / 3 * 3 finds the first of the group. Every start
  // value is a multiple of 3 and gives itself back: 69 / 3 * 3 = 69.
  for (int32_t t : start) EXPECT_EQ(p.waza[t / 3 * 3].status, WAZA_ST_OWNED) << t;
  EXPECT_EQ(p.waza[168].status, WAZA_ST_OWNED);
  EXPECT_EQ(p.waza[192].status, WAZA_ST_OWNED);
  // The three flags do not follow from one another: type 1 has a known pilot but was not met,
  // while type 3 was met and its pilot is unknown.
  struct {
    int32_t type;
    uint8_t met, identified, pilot;
  } enemies[] = {{0, 1, 1, 1}, {1, 0, 0, 1}, {2, 1, 1, 1},  {3, 1, 1, 0},  {4, 0, 0, 0},
                 {6, 0, 0, 1}, {9, 0, 0, 1}, {10, 0, 0, 0}, {72, 0, 0, 1}, {73, 0, 0, 0}};
  for (const auto& e : enemies) {
    EXPECT_EQ(p.enemies[e.type].met, e.met) << e.type;
    EXPECT_EQ(p.enemies[e.type].identified, e.identified) << e.type;
    EXPECT_EQ(p.enemies[e.type].pilot_known, e.pilot) << e.type;
  }
  // Encode takes its buffer size from PLAYER_PROGRESS_SIZE, so this holds the constant at the
  // 10548 bytes of the save block.
  EXPECT_EQ(Encode(p).size(), 10548u);
}

TEST_F(ProgressTest, TheSaveLayoutHoldsEachFieldAtItsOffset) {
  PlayerProgress& p = *PlayerProgressBlock(0);
  p.snapshot_marker = 0x1234;
  // Each array is tested at its last element, where a wrong element size or array start gives the
  // largest shift. Slot 12 of loadout 9 lies at 2 + 9 x 26 + 24 = 260, directly before
  // current_loadout at 262.
  p.loadouts[9].slots[12] = 211;
  p.current_loadout = 7;
  p.waza[299].status = 2;
  p.waza[299].level = -1;
  // Four different bytes, so a wrong byte order shows as well as a wrong offset.
  p.waza[299].use_count = 0x01020304;
  p.waza[299].cost_reduction = 130;
  p.enemies[74].battles = 66;
  p.best_chain_hits = 41;
  p.best_chain_damage = 2080;
  p.waza_uses[299] = 5;
  p.knockouts_at_fight_start = 9;
  p.finishing_blows = 8;
  const Bytes b = Encode(p);
  // The arrays follow one another: 268 + 300 x 24 = 7468 starts the enemies, and 7468 + 75 x 24 =
  // 9268 starts the chain records. The level of -1 is expected as the single byte 0xFF.
  struct {
    size_t at;
    uint32_t value;
    int width;
  } fields[] = {
      {0, 0x1234, 2},
      {2 + 9 * 26 + 24, 211, 2},
      {262, 7, 2},
      {268 + 299 * 24, 2, 1},
      {269 + 299 * 24, 0xFF, 1},
      {272 + 299 * 24, 0x01020304, 4},
      {288 + 299 * 24, 130, 2},
      {7468 + 74 * 24 + 4, 66, 4},
      {9268, 41, 4},
      {9272, 2080, 4},
      {9276 + 299 * 4, 5, 4},
      {10508, 9, 4},
      {10512, 8, 4},
  };
  for (const auto& f : fields) {
    const uint32_t got = f.width == 1   ? b[f.at]
                         : f.width == 2 ? GetLe16(&b[f.at])
                                        : GetLe32(&b[f.at]);
    EXPECT_EQ(got, f.value) << "offset " << f.at;
  }
}

TEST_F(ProgressTest, AHandMadeBlockReadsItsFieldsAndIgnoresTheStoredAddress) {
  Bytes b(PLAYER_PROGRESS_SIZE, 0);
  PutLe16(&b[2 + 3 * 26 + 2 * 2], 57);  // loadout 3, slot 2
  PutLe16(&b[262], 3);
  PutLe32(&b[264], 0xDEADBEEF);  // an address of the original game
  b[268 + 57 * 24] = WAZA_ST_OWNED;
  b[269 + 57 * 24] = 2;
  PutLe32(&b[280 + 57 * 24], 12345);  // experience
  b[7468 + 5 * 24 + 1] = 1;           // enemy 5 identified
  PutLe32(&b[10504], 40);             // knock-outs
  b[10547] = 0x7E;                    // the unused tail is kept
  PlayerProgress& p = *PlayerProgressBlock(1);
  ASSERT_TRUE(DecodePlayerProgress(b.data(), b.size(), &p));
  // The loadout is found from the index 3 at offset 262; the address stored at 264 plays no part
  // in it.
  EXPECT_EQ(CurrentLoadout(&p), &p.loadouts[3]);
  EXPECT_EQ(CurrentLoadout(&p)->slots[2], 57);
  EXPECT_EQ(p.waza[57].status, WAZA_ST_OWNED);
  EXPECT_EQ(p.waza[57].level, 2);
  EXPECT_EQ(p.waza[57].exp, 12345);
  EXPECT_EQ(p.enemies[5].identified, 1);
  EXPECT_EQ(p.knockouts, 40);
  // Equality over the whole block means that decoding also keeps the bytes it does not interpret,
  // the stored address and the tail byte among them, so a save is not changed by loading and
  // storing it.
  EXPECT_EQ(Encode(p), b);
}

TEST_F(ProgressTest, ADamagedBlockIsRefusedAndTheLiveBlockStays) {
  // Every case starts from a valid block and changes one thing, so a refusal can be traced to that
  // change. The loadout index is read as signed: 0xFFFF is -1, below the range 0-9.
  Bytes good = Encode(*PlayerProgressBlock(0));
  Bytes high = good, negative = good;
  PutLe16(&high[262], 10);
  PutLe16(&negative[262], 0xFFFF);
  struct {
    const char* name;
    Bytes bytes;
  } cases[] = {{"current loadout 10", high},
               {"current loadout -1", negative},
               {"one byte short", Bytes(good.begin(), good.end() - 1)},
               {"one byte long",
                [&] {
                  Bytes b = good;
                  b.push_back(0);
                  return b;
                }()},
               {"empty", Bytes{}}};
  PlayerProgress& live = *PlayerProgressBlock(1);
  // A value no case contains. If it is still 77 after a refusal, decoding has not copied the block
  // before finding the damage.
  live.best_chain_hits = 77;
  for (const auto& c : cases) {
    EXPECT_FALSE(DecodePlayerProgress(c.bytes.data(), c.bytes.size(), &live)) << c.name;
    EXPECT_EQ(live.best_chain_hits, 77) << c.name;
  }
  // A missing destination or source is refused with false and not followed.
  EXPECT_FALSE(DecodePlayerProgress(good.data(), good.size(), nullptr));
  EXPECT_FALSE(EncodePlayerProgress(nullptr, good.data()));
}

TEST_F(ProgressTest, LoadoutsAreChosenAndFilledOnlyWithinTheirRanges) {
  PlayerProgress& p = *PlayerProgressBlock(0);
  EXPECT_EQ(WAZA_Loadout_Select(9), 1);
  EXPECT_EQ(p.current_loadout, 9);
  // Put writes into the loadout chosen by the last successful Select, so the value must appear in
  // loadout 9.
  EXPECT_EQ(WAZA_Loadout_Put(12, 200), 1);
  EXPECT_EQ(p.loadouts[9].slots[12], 200);
  for (int32_t bad : {-1, 10, 1000}) EXPECT_EQ(WAZA_Loadout_Select(bad), 0) << bad;
  for (int32_t bad : {-1, 13}) EXPECT_EQ(WAZA_Loadout_Put(bad, 3), 0) << bad;
  // The refused selections have left the earlier choice in place; they neither clamp to the range
  // nor reset to 0.
  EXPECT_EQ(p.current_loadout, 9);
  // The lookups return null outside 0-299 for techniques and 0-74 for enemies, so callers have to
  // test the pointer.
  EXPECT_EQ(WazaProgressAt(&p, 300), nullptr);
  EXPECT_EQ(WazaProgressAt(&p, -1), nullptr);
  EXPECT_EQ(WazaProgressAt(&p, 299), &p.waza[299]);
  EXPECT_EQ(EnemyRecordAt(&p, 75), nullptr);
  EXPECT_EQ(SetWazaStatus(&p, 300, 5), 0);
}

TEST_F(ProgressTest, EachUseAddsTenUsePointsLessOnePerEarlierUseButAtLeastOne) {
  WazaProgress w{};
  std::vector<int32_t> added;
  for (int32_t use = 1; use <= 20; ++use) {
    const int32_t before = w.use_points;
    // The gain is max(10 - earlier uses, 1), taken before the use itself is counted: the first use
    // gives 10, the tenth 10 - 9 = 1, and later ones stay at 1.
    WAZA_Use_Book(&w, 0);
    added.push_back(w.use_points - before);
  }
  const std::vector<int32_t> expected = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
                                         1,  1, 1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(added, expected);
  EXPECT_EQ(w.use_count, 20);
  // Counts from a save at the ends of the range do not wrap.
  WazaProgress edge{};
  // In 32 bits 10 - INT32_MIN would overflow, so the subtraction must be guarded. The sums stop at
  // INT32_MAX, while the use count still rises by one.
  edge.use_count = INT32_MIN;
  edge.use_points = INT32_MAX - 1;
  edge.exp = INT32_MAX;
  WAZA_Use_Book(&edge, 500);
  EXPECT_EQ(edge.use_points, INT32_MAX);
  EXPECT_EQ(edge.exp, INT32_MAX);
  EXPECT_EQ(edge.use_count, INT32_MIN + 1);
}

TEST_F(ProgressTest, ExperienceOfAUseFollowsTheSlotsUsesAndTheChain) {
  // The chain factor is chain + 9, so 0, 1 and 21 give 9, 10 and 30. The division by the slot's
  // uses drops the remainder: 10 / 3 is 3, and 10 / 11 is 0, which the lower limit of 1 then
  // lifts. Zero uses must count as one to avoid dividing by zero.
  struct {
    int32_t exp_value, slot_uses, chain, gain;
  } cases[] = {
      {10, 1, 1, 10},     // 10 x 10 x 10 / 100
      {10, 1, 0, 9},      // 10 x 9 x 10 / 100
      {10, 2, 1, 5},      // 5 x 10 x 10 / 100
      {10, 3, 0, 2},      // 3 x 9 x 10 / 100 = 2.7
      {10, 11, 5, 1},     // 0 x ..., raised to 1
      {100, 1, 21, 300},  // 100 x 30 x 10 / 100
      {-50, 1, 1, 1},     // never below 1
      {10, 0, 1, 10},     // no uses counted yet: taken as one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WAZA_Exp_Gain(c.exp_value, c.slot_uses, c.chain), c.gain)
        << c.exp_value << " / " << c.slot_uses << " chain " << c.chain;
  }
}

TEST_F(ProgressTest, KillsOfAFightCountFromTheFightStart) {
  PlayerProgress& p = *PlayerProgressBlock(0);
  p.knockouts = 12;
  p.waza[30].exp = 777;
  // Stores the current totals as the starting point of the fight. Kills are the difference from
  // it, 16 - 12 = 4, so this has to run before the fight adds any knock-outs.
  PlayerProgressFightStart(&p);
  EXPECT_EQ(p.waza[30].exp_at_fight_start, 777);
  p.knockouts += 4;
  EXPECT_EQ(PlayerProgressKills(&p), 4);
}

}  // namespace
