// Enemy AI data and ".cpu" files: the defaults file at its offsets, a
// hand-made file read, round trips keeping the meaningless bytes, damaged
// files refused, the reference-counted load, and the row operations.
#include "battle/cpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/meka.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/byte_io.h"
#include "stage/se.h"

namespace {

using battle_test::Bytes;
using battle_test::CpuBuilder;

// Fixture for the enemy AI data tests. CpuBuilder makes a CpuData with a chosen number of moves,
// attacks per combo and counters; the tests encode it, damage or store the bytes, and compare what
// comes back through DecodeCpuFile or through CPU_Load and CPU_Data. Loaded data is held per mecha
// type under a reference count, so a test that needs a second read of a file has to release the
// type first.
class CpuTest : public battle_test::BattleTest {
 protected:
  // Type 2 gives Dat\Cpu\Meka02.cpu. The 0 is a fixed character, so the number has two digits only
  // for types below 10; the tests here use 1 to 7.
  static std::string Path(int32_t type) {
    return "Dat\\Cpu\\Meka0" + std::to_string(type) + ".cpu";
  }
};

// A return of 0 means that no file was read, not that the type has no data: the defaults are in
// memory and hold a reference, so a release is still due.
TEST_F(CpuTest, AMissingFileGetsTheDefaultsWrittenOutAndLoadsNothing) {
  EXPECT_EQ(CPU_Load(2), 0);
  ASSERT_NE(CPU_Data(2), nullptr);
  EXPECT_EQ(MEKA_Battle_Data(2)->cpu_refs, 1);  // the reference stays taken
  const Bytes b = Read(Path(2));
  ASSERT_EQ(b.size(), 152u);
  // Words 0 to 15 are the numeric parameters, word 16 holds the mecha's form in its low byte, and
  // words 17 to 22 are the six sounds, here 40 to 41 in file order.
  const int16_t header[23] = {10,  0, 10,   0, 0, 0,  10,  0,   100, 0,   10, 0,
                              100, 0, 1000, 0, 0, 40, 121, 122, 123, 124, 41};
  for (int32_t i = 0; i < 23; ++i) {
    EXPECT_EQ(static_cast<int16_t>(GetLe16(&b[i * 2])), header[i]) << "word " << i;
  }
  EXPECT_EQ(GetLe16(&b[46]), 1);  // move count
  EXPECT_EQ(GetLe16(&b[48]), 0);
  EXPECT_EQ(GetLe16(&b[50]), 1);  // and again
  // The one default move takes 96 bytes, from 52 up to 148, where the combo count follows.
  const uint8_t* m = &b[52];
  // Offsets count from the start of the move, and the width selects a little-endian read of 1, 2
  // or 4 bytes. Values are compared unsigned, so 0xFFFFFFC0 stands for -64, the partner of the 64
  // after it.
  struct {
    size_t at;
    uint32_t value;
    int width;
  } move[] = {{0, 0, 2},           {20, 12, 4}, {24, 20, 4},       {50, 50, 2},    {52, 500, 2},
              {56, 8, 1},          {57, 0, 1},  {60, 500, 4},      {64, 0, 4},     {68, 9999, 4},
              {72, 0xFFFFFFC0, 4}, {76, 64, 4}, {80, 0x340F00, 4}, {84, 0xC00, 4}, {88, 500, 2},
              {90, 0, 2},          {92, 0, 4}};
  for (const auto& f : move) {
    const uint32_t got = f.width == 1   ? m[f.at]
                         : f.width == 2 ? GetLe16(m + f.at)
                                        : GetLe32(m + f.at);
    EXPECT_EQ(got, f.value) << "move offset " << f.at;
  }
  EXPECT_EQ(GetLe16(&b[148]), 0);  // no combos
  EXPECT_EQ(GetLe16(&b[150]), 0);  // no counters
}

TEST_F(CpuTest, AHandMadeFileReadsItsRowsFromTheLayout) {
  // Header, no moves, one combo of one attack, one counter.
  Bytes b(50 + 2 + 2 + 6 + 48 + 2 + 24, 0);
  PutLe16(&b[0], 3);    // durability base
  PutLe16(&b[14], 2);   // strike power per level
  b[32] = 1;            // multi-legged
  PutLe16(&b[44], 77);  // the last sound
  b[48] = 0xAB;         // no meaning, kept
  // The cursor goes from the combo count at 52 to the combo head at 54, the attack at 60, the
  // counter count at 108 and the counter at 110, which ends at 134, the size of the buffer.
  size_t at = 52;
  PutLe16(&b[at], 1);  // one combo
  at += 2;
  b[at] = 1;
  b[at + 1] = 0x5A;
  // The attack count is written twice in the combo head, just as the move count is in the header.
  PutLe16(&b[at + 2], 1);
  PutLe16(&b[at + 4], 1);
  at += 6;
  b[at] = 1;                           // stand still
  PutLe16(&b[at + 2], 12);             // technique
  PutLe16(&b[at + 10], 250);           // interrupt chance
  b[at + 12] = 3;                      // trigger priority
  // The trigger is a block starting 12 bytes into the attack, with its own mask 24 bytes further
  // on, so at offset 36 of the attack.
  PutLe32(&b[at + 12 + 24], 0x20000);  // own mask
  at += 48;
  PutLe16(&b[at], 1);
  at += 2;
  b[at] = 2;
  PutLe16(&b[at + 2], 5);
  b[at + 4] = 6;
  PutLe16(&b[at + 16], 0x1FF);
  PutLe32(&b[at + 20], 0xF00);

  CpuData d;
  ASSERT_TRUE(DecodeCpuFile(b.data(), b.size(), &d));
  EXPECT_EQ(d.param.durability[0], 3);
  EXPECT_EQ(d.param.strike_power[1], 2);
  EXPECT_EQ(d.param.form, 1);
  EXPECT_EQ(d.param.sounds[5], 77);
  EXPECT_TRUE(d.moves.empty());
  ASSERT_EQ(d.combos.size(), 1u);
  EXPECT_EQ(d.combos[0].flag, 1);
  ASSERT_EQ(d.combos[0].attacks.size(), 1u);
  const CpuAttack& a = d.combos[0].attacks[0];
  EXPECT_EQ(a.flags, 1);
  EXPECT_EQ(a.technique, 12);
  EXPECT_EQ(a.interrupt_chance, 250);
  EXPECT_EQ(a.trigger.priority, 3);
  EXPECT_EQ(a.trigger.own_mask, 0x20000u);
  ASSERT_EQ(d.counters.size(), 1u);
  EXPECT_EQ(d.counters[0].action, 2);
  EXPECT_EQ(d.counters[0].target, 5);
  EXPECT_EQ(d.counters[0].priority, 6);
  EXPECT_EQ(d.counters[0].directions, 0x1FF);
  // Encoding must give back the whole buffer, including 0xAB and 0x5A, which no field check above
  // looks at.
  EXPECT_EQ(EncodeCpuFile(d), b);
}

TEST_F(CpuTest, ALoadedFileSavesToTheSameBytesMeaninglessOnesIncluded) {
  const Bytes b = EncodeCpuFile(CpuBuilder(3, {2, 0, 1}, 2, true));
  Write(Path(7), b);
  ASSERT_EQ(CPU_Load(7), 1);
  EXPECT_EQ(CPU_Data(7)->header_spare[0], 0x48);
  EXPECT_EQ(CPU_Data(7)->combos[0].spare1, 0xC1);
  // With the file gone, the bytes read below can only come from the data that CPU_Save writes out
  // of memory.
  ASSERT_TRUE(host::DeleteFile(Path(7)));
  ASSERT_EQ(CPU_Save(7), 1);
  EXPECT_EQ(Read(Path(7)), b);
}

TEST_F(CpuTest, DamagedFilesAreRefusedWhole) {
  const Bytes good = EncodeCpuFile(CpuBuilder(1, {1}, 1, false));
  CpuData out;
  // Every proper prefix is tried, the empty one included, so a cut inside a row and a cut exactly
  // between two sections are both refused.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(DecodeCpuFile(good.data(), n, &out)) << "cut at " << n;
  }
  // One 96-byte move follows the 52-byte header, which puts the combo count at 148. The combo head
  // starts at 150 and the repeat of its attack count lies at 154.
  const size_t combos = 52 + 96;
  auto with16 = [&](size_t at, uint16_t v) {
    Bytes b = good;
    PutLe16(&b[at], v);
    return b;
  };
  Bytes trailing = good;
  trailing.push_back(0);
  struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"a negative move count", with16(50, 0xFFFF)},
      {"more moves than the file holds",
       [&] {
         // Both copies of the count are raised, so the refusal comes from the size: 30000 moves of
         // 96 bytes need 2,880,000 bytes and the file has 230.
         Bytes b = with16(46, 30000);
         PutLe16(&b[50], 30000);
         return b;
       }()},
      {"a negative combo count", with16(combos, 0x8000)},
      {"a negative attack count", with16(combos + 2 + 4, 0xFFFF)},
      {"a negative counter count", with16(good.size() - 24 - 2, 0xFFFF)},
      {"a byte after the counters", trailing},
  };
  for (const auto& c : cases) {
    out = CpuData{};
    // 42 is a marker: a decoder that filled the output before finding the damage would overwrite
    // it.
    out.param.durability[0] = 42;
    EXPECT_FALSE(DecodeCpuFile(c.bytes.data(), c.bytes.size(), &out)) << c.name;
    EXPECT_EQ(out.param.durability[0], 42) << c.name;
  }
  EXPECT_TRUE(DecodeCpuFile(good.data(), good.size(), &out));
}

// The move count and a combo's attack count stand twice; a first copy
// that says otherwise is passed over and the repeated word read, by the
// decoder and by the model's load.
TEST_F(CpuTest, CountWordsThatDifferFromTheirRepeatsAreReadWithTheRepeats) {
  const Bytes good = EncodeCpuFile(CpuBuilder(1, {1}, 0, false));
  const size_t combo_head = 52 + 96 + 2;
  struct {
    const char* name;
    size_t at;
    uint16_t first;
  } cases[] = {
      {"the header's move count above its repeat", 46, 2},
      {"the header's move count negative", 46, 0xFFFF},
      {"a combo head's attack count below its repeat", combo_head + 2, 0},
      {"a combo head's attack count far above it", combo_head + 2, 30000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = good;
    PutLe16(&b[c.at], c.first);
    CpuData out;
    int32_t stale = 0;
    ASSERT_TRUE(DecodeCpuFile(b.data(), b.size(), &out, &stale));
    EXPECT_EQ(stale, 1);
    EXPECT_EQ(out.moves.size(), 1u);
    ASSERT_EQ(out.combos.size(), 1u);
    EXPECT_EQ(out.combos[0].attacks.size(), 1u);
    // The encoder writes both copies from the real list size, so saving brings the differing first
    // word back into line with its repeat.
    EXPECT_EQ(EncodeCpuFile(out), good);
    Write(Path(6), b);
    EXPECT_EQ(CPU_Load(6), 1);
    ASSERT_NE(CPU_Data(6), nullptr);
    EXPECT_EQ(CPU_Data(6)->moves.size(), 1u);
    EXPECT_EQ(CPU_Data(6)->combos[0].attacks.size(), 1u);
    // Without the release the next case would only add a reference to the data already held, and
    // its own file would not be read.
    CPU_Release(6);
  }
  // Starting at -1 shows that the decoder sets the count to 0 itself when the words agree.
  int32_t stale = -1;
  CpuData out;
  ASSERT_TRUE(DecodeCpuFile(good.data(), good.size(), &out, &stale));
  EXPECT_EQ(stale, 0);
}

// Unlike a missing file, a damaged one is not replaced by the defaults on disk. The file was built
// with two moves, so finding one move shows that the defaults are in use.
TEST_F(CpuTest, ADamagedFileKeepsItsBytesAndTheModelPlaysOnTheDefaults) {
  Bytes damaged = EncodeCpuFile(CpuBuilder(2, {}, 0, false));
  damaged.resize(damaged.size() - 1);
  Write(Path(3), damaged);
  EXPECT_EQ(CPU_Load(3), 0);
  ASSERT_NE(CPU_Data(3), nullptr);
  EXPECT_EQ(CPU_Data(3)->moves.size(), 1u);
  EXPECT_EQ(CPU_Data(3)->param.shot_heat[0], 100);
  EXPECT_EQ(Read(Path(3)), damaged);
}

TEST_F(CpuTest, TwoLoadsReadOnceAndTheLastReleaseFreesWithItsSounds) {
  CpuData d = CpuBuilder(1, {}, 0, false);
  d.param.sounds[0] = 160;
  Write(Path(1), EncodeCpuFile(d));
  // Sound counts are compared with this starting value, so loads made elsewhere do not matter. Two
  // loads of the type add one sound load, because only the first reads the data.
  const int32_t before = SE_Entry(160)->load_count;
  ASSERT_EQ(CPU_Load(1), 1);
  ASSERT_EQ(CPU_Load(1), 1);
  EXPECT_EQ(SE_Entry(160)->load_count, before + 1);
  // "●メモリ確保 ： メカNo. 1ＣＰＵデータ ： 68 Byte"
  EXPECT_EQ(TraceCount("\x81\x9c\x83\x81\x83\x82\x83\x8a\x8am\x95\xdb \x81\x46 \x83\x81\x83JNo. "
                       "1\x82\x62\x82o\x82t\x83\x66\x81[\x83^ \x81\x46 68 Byte"),
            1);
  EXPECT_EQ(CPU_Release(1), 1);
  EXPECT_NE(CPU_Data(1), nullptr);
  EXPECT_EQ(CPU_Release(1), 1);
  EXPECT_EQ(CPU_Data(1), nullptr);
  EXPECT_EQ(SE_Entry(160)->load_count, before);
  EXPECT_EQ(TraceCount("\x81\x9b\x83\x81\x83\x82\x83\x8a\x89\xf0\x95\xfa"), 1);
  // A release with no reference left still returns 1, and the count stays at 0 instead of going
  // negative.
  EXPECT_EQ(CPU_Release(1), 1);
  EXPECT_EQ(MEKA_Battle_Data(1)->cpu_refs, 0);
  EXPECT_EQ(CPU_Save(1), 0);  // nothing loaded, nothing written
}

TEST_F(CpuTest, RowOperationsKeepEveryListInOrder) {
  CpuData d = CpuBuilder(3, {}, 0, false);  // speeds 100, 101, 102
  // The lambda holds the data by reference, so each call lists the moves as the latest step left
  // them.
  auto speeds = [&] {
    std::vector<int32_t> v;
    for (const CpuMove& m : d.moves) v.push_back(m.speed);
    return v;
  };
  // The steps run in order on one list, each starting from the result before it. Copy overwrites
  // the target row and adds none: copying 3 to 0 turns the leading 12 into 102. A refused index
  // returns 0 and leaves the list alone, while delete with -1 empties it.
  struct {
    const char* op;
    int32_t a, b, result;
    std::vector<int32_t> speeds;
  } steps[] = {
      {"insert", 5, 0, 1, {100, 101, 102, 12}},  // at 5 of 3: appended
      {"insert", 0, 0, 1, {12, 100, 101, 102, 12}},
      {"insert", -2, 0, 0, {12, 100, 101, 102, 12}},
      {"copy", 3, 0, 1, {102, 100, 101, 102, 12}},
      {"copy", 1, 5, 0, {102, 100, 101, 102, 12}},
      {"delete", 1, 0, 1, {102, 101, 102, 12}},
      {"delete", 4, 0, 0, {102, 101, 102, 12}},
      {"delete", -1, 0, 1, {}},
  };
  for (const auto& s : steps) {
    int32_t result = 0;
    if (std::string(s.op) == "insert") result = CPU_Move_Insert(&d, s.a);
    if (std::string(s.op) == "copy") result = CPU_Move_Copy(&d, s.a, s.b);
    if (std::string(s.op) == "delete") result = CPU_Move_Del(&d, s.a);
    EXPECT_EQ(result, s.result) << s.op << " " << s.a;
    EXPECT_EQ(speeds(), s.speeds) << s.op << " " << s.a;
  }
  EXPECT_EQ(CPU_Counter_Insert(&d, 0), 1);
  EXPECT_EQ(d.counters[0].own_mask, 0xF00u);
  EXPECT_EQ(d.counters[0].priority, 8);
  EXPECT_EQ(CPU_Counter_Del(&d, -1), 1);
  EXPECT_TRUE(d.counters.empty());
  EXPECT_EQ(CPU_Move_Insert(nullptr, 0), 0);
}

TEST_F(CpuTest, ACopiedComboOwnsItsAttacks) {
  CpuData d = CpuBuilder(0, {2, 0, 1}, 0, false);
  // Combo 2 had one attack and takes over both attacks of combo 0. Changing one of them afterwards
  // must not show in the source.
  ASSERT_EQ(CPU_Combo_Copy(&d, 0, 2), 1);
  ASSERT_EQ(d.combos[2].attacks.size(), 2u);
  d.combos[2].attacks[1].technique = 88;
  EXPECT_EQ(d.combos[0].attacks[1].technique, 1);
  EXPECT_EQ(CPU_Combo_Copy(&d, 1, 1), 1);  // onto itself: unchanged
  EXPECT_TRUE(d.combos[1].attacks.empty());
  EXPECT_EQ(CPU_Combo_Insert(&d, 1), 1);
  EXPECT_EQ(d.combos[1].flag, 1);
  EXPECT_TRUE(d.combos[1].attacks.empty());
  // The reference is taken after the last combo insertion and not used once the combos are
  // deleted, since either operation could leave it dangling.
  CpuCombo& c = d.combos[0];
  EXPECT_EQ(CPU_Attack_Insert(&c, 1), 1);
  EXPECT_EQ(c.attacks[1].technique, -999);
  EXPECT_EQ(c.attacks[1].interrupt_chance, 100);
  // The insertion at 1 moved the old second attack, technique 1, to index 2, so copying 2 to 0
  // brings that technique to the front.
  EXPECT_EQ(CPU_Attack_Copy(&c, 2, 0), 1);
  EXPECT_EQ(c.attacks[0].technique, 1);
  EXPECT_EQ(CPU_Attack_Del(&c, -1), 1);
  EXPECT_TRUE(c.attacks.empty());
  EXPECT_EQ(CPU_Combo_Del(&d, -1), 1);
  EXPECT_TRUE(d.combos.empty());
}

TEST_F(CpuTest, ASaveThatCannotBeWrittenSaysSo) {
  ASSERT_EQ(CPU_Load(4), 0);
  ASSERT_TRUE(host::DeleteFile(Path(4)));
  // A directory bearing the file's name makes opening it for writing fail. The load comes first
  // because CPU_Save also returns 0 when nothing is loaded; the single message box tells the two
  // cases apart.
  ASSERT_TRUE(host::CreateDirectory(Path(4)));
  EXPECT_EQ(CPU_Save(4), 0);
  EXPECT_EQ(host::headless::MessageBoxes().size(), 1u);
}

}  // namespace
