// Technique records and ".waz" files: the defaults at their file offsets, a
// hand-made file read, round trips keeping every unnamed byte, damaged
// files refused whole by the strict decoder and read as far as they go by
// the loader, loading and saving per model, the editing operations, the
// resource walks and the base index.
#include "battle/waza.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/meka.h"
#include "battle/progress.h"
#include "battle/tama.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/byte_io.h"
#include "stage/se.h"
#include "stage/task.h"

namespace {

using battle_test::Bytes;
using battle_test::WazaBuilder;
using battle_test::WazaFile;

// "（■新規技）"
const char kNewName[] = "\x81i\x81\xa1\x90V\x8bK\x8bZ\x81j";

// A field of a file: its offset, value and width in bytes.
struct FieldAt {
  size_t at;
  int32_t value;
  int width;
};

// A file with one byte, the count word, or its end changed.
Bytes Patched(Bytes b, size_t at, uint8_t v) {
  // The file comes in by value, so the caller's good copy stays as it was and can serve the next
  // case. The offset must lie inside the buffer.
  b[at] = v;
  return b;
}
Bytes WithCount(Bytes b, uint16_t count) {
  // The technique count is the little-endian word at offset 0, and the decoder takes it as signed:
  // 0xFFFF stands for -1.
  PutLe16(&b[0], count);
  return b;
}
Bytes Resized(Bytes b, size_t size, uint8_t fill = 0) {
  // The fill value matters only when the file grows. Shrinking cuts bytes from the end and ignores
  // it.
  b.resize(size, fill);
  return b;
}

class WazaTest : public battle_test::BattleTest {
 protected:
  // The file has to be on disk before WAZA_Acquire, because a model that is already loaded does
  // not read it again.
  void Install(int32_t type, const std::vector<WazaRecord>& records) {
    Write(Path(type), WazaFile(records));
  }
  static std::string Path(int32_t type) {
    // The zero is fixed text, so this fits one-digit types only: 5 gives "Meka05.waz", while 10
    // would give "Meka010.waz".
    return "Dat\\Waza\\Meka0" + std::to_string(type) + ".waz";
  }
  static std::vector<std::string> Names(int32_t type) {
    std::vector<std::string> names;
    // A model without a table gives an empty list, the same answer as a loaded model without
    // techniques. A test that must tell the two apart has to look at WAZA_Table.
    if (const std::vector<WazaRecord>* t = WAZA_Table(type)) {
      for (const WazaRecord& r : *t) names.push_back(r.name);
    }
    return names;
  }
};

TEST_F(WazaTest, ANewTechniqueHoldsItsDefaultsAtTheFileOffsets) {
  const Bytes b = WazaFile({WazaBuilder().Build()});
  // A default technique has one step with one entry, so the file is the count word, a record of
  // 108 bytes, a step of 396 and an entry of 48: 554 bytes.
  ASSERT_EQ(b.size(), 2u + 108 + 396 + 48);
  EXPECT_EQ(GetLe16(&b[0]), 1);
  const uint8_t* r = &b[2];
  // The size includes the terminating zero, so the comparison covers 13 bytes and also shows that
  // the name ends where it should.
  EXPECT_EQ(std::memcmp(r, kNewName, sizeof kNewName), 0);
  const FieldAt record[] = {{40, 0, 1},  {41, 0, 1},  {42, 99, 2}, {44, 9999, 2}, {46, 0, 2},
                            {48, 10, 2}, {52, 50, 4}, {56, 0, 4},  {60, 7, 1},    {61, 7, 1},
                            {62, 0, 1},  {63, 99, 1}, {93, 99, 1}, {94, 99, 1},   {95, 99, 1},
                            {96, 0, 1},  {106, 1, 1}};
  // Single bytes are read unsigned, words and double words signed. That is why the tables expect
  // 0xFF in a one-byte field but -1 or -99 in a two-byte one.
  auto value = [](const uint8_t* p, int width) -> int32_t {
    return width == 1 ? p[0] : width == 2 ? static_cast<int16_t>(GetLe16(p)) : GetLeS32(p);
  };
  for (const auto& f : record) EXPECT_EQ(value(r + f.at, f.width), f.value) << "record " << f.at;
  // Offsets restart at each block: a step begins right behind the 108 bytes of its record, and its
  // entries begin right behind the 396 bytes of the step.
  const uint8_t* s = r + 108;
  const FieldAt step[] = {
      {0, 128, 1},     {1, 1, 1},      {3, 0, 1},     {7, 1, 1},      {8, 128, 1},
      {10, 0x9D, 1},   {25, 0x9D, 1},  {26, -99, 2},  {30, 255, 2},   {34, -99, 2},
      {38, -32768, 2}, {46, 256, 2},   {50, 9, 1},    {52, 2, 1},     {58, -32768, 2},
      {82, -32768, 2}, {104, 2, 1},    {130, 256, 2}, {138, 64, 2},   {150, 1, 1},
      {154, 50, 2},    {156, 1, 2},    {158, 1, 2},   {168, -1, 2},   {172, -1, 2},
      {175, 63, 1},    {176, 0xFF, 1}, {186, 256, 2}, {208, 256, 2},  {222, 256, 2},
      {226, -1, 2},    {229, 63, 1},   {232, -1, 2},  {240, -1, 2},   {243, 1, 1},
      {244, -1, 2},    {247, 8, 1},    {254, 1, 2},   {256, 1, 2},    {258, 1, 2},
      {260, 0, 2},     {316, -1, 2},   {319, 63, 1},  {320, 0xFF, 1}, {344, 0, 1},
      {360, 0, 1},     {376, 4, 1},    {392, 1, 1},
  };
  for (const auto& f : step) EXPECT_EQ(value(s + f.at, f.width), f.value) << "step " << f.at;
  const uint8_t* e = s + 396;
  const FieldAt entry[] = {{0, -1, 2},   {2, -1, 2},   {4, 0, 2},   {6, -1, 2},    {8, 1, 1},
                           {16, 1, 1},   {22, -1, 2},  {26, -1, 2}, {28, 0xFF, 1}, {29, 0xFF, 1},
                           {30, 100, 1}, {34, 256, 2}, {42, 64, 2}, {46, 0, 2}};
  for (const auto& f : entry) EXPECT_EQ(value(e + f.at, f.width), f.value) << "entry " << f.at;
}

TEST_F(WazaTest, AHandMadeFileReadsItsFieldsFromTheLayout) {
  // One technique of two steps, of one and of no entries.
  Bytes b(2 + 108 + (396 + 48) + 396, 0);
  // The bytes are put at literal offsets without the encoder. A wrong offset shared by encoder and
  // decoder would survive a round trip, but not this test.
  PutLe16(&b[0], 1);
  uint8_t* r = &b[2];
  std::memcpy(r, "Lance", 5);
  r[40] = WAZA_GROUP_SUPER;
  r[41] = WAZA_TYPE_SHOT;
  PutLe16(r + 42, 45);
  // 0xFFFFFF38 is 2^32 - 200, the two's complement form of -200, so this also shows that the
  // distance is read as signed.
  PutLe32(r + 52, 0xFFFFFF38);  // distance -200
  r[62] = 1;
  r[94] = 4;
  r[95] = 2;
  r[96] = 3;
  // Byte 106 is the step count. It must agree with the two steps laid out below, or the decoder
  // would run past the end or leave bytes over.
  r[106] = 2;
  uint8_t* s0 = r + 108;
  s0[0] = 0x22;
  s0[12] = 5;
  PutLe16(s0 + 154, 600);  // hit power
  PutLe16(s0 + 240, 3);    // bullet
  PutLe16(s0 + 244, 17);   // fire sound
  s0[376] = 1;             // fire target path flags
  PutLe32(s0 + 380, 2);    // its first repeat count
  // The step's own entry count decides where the next step starts. With one entry here, step 1
  // lies 48 bytes further on than it would with none.
  s0[392] = 1;
  uint8_t* e = s0 + 396;
  PutLe16(e + 0, 4);
  PutLe16(e + 2, 8);
  PutLe16(e + 22, 33);
  e[28] = 3;
  // The same bits that the defaults test reads as 0xFF come back from the decoder as -1, because
  // the field is a signed byte.
  e[29] = 0xFF;
  uint8_t* s1 = e + 48;
  // With no entries the file ends right after this step: 2 + 108 + 444 + 396 = 950 bytes, the size
  // the buffer was given.
  s1[392] = 0;

  std::vector<WazaRecord> out;
  ASSERT_TRUE(DecodeWazaFile(b.data(), b.size(), &out));
  ASSERT_EQ(out.size(), 1u);
  const WazaRecord& t = out[0];
  EXPECT_STREQ(t.name, "Lance");
  EXPECT_EQ(t.group, WAZA_GROUP_SUPER);
  EXPECT_EQ(t.type, WAZA_TYPE_SHOT);
  EXPECT_EQ(t.heat_cost, 45);
  EXPECT_EQ(t.distance, -200);
  EXPECT_EQ(t.slots[0], 1);
  EXPECT_EQ(t.loops[0][0], 4);
  EXPECT_EQ(t.loops[0][2], 3);
  ASSERT_EQ(t.steps.size(), 2u);
  EXPECT_EQ(t.steps[0].flags, 0x22);
  EXPECT_EQ(t.steps[0].branches[2], 5);
  EXPECT_EQ(t.steps[0].hit.power, 600);
  EXPECT_EQ(t.steps[0].emitter.bullet, 3);
  EXPECT_EQ(t.steps[0].emitter.fire_se, 17);
  EXPECT_EQ(t.steps[0].paths[WAZA_TARGET_FIRE].flags, 1);
  EXPECT_EQ(t.steps[0].paths[WAZA_TARGET_FIRE].repeat[0], 2);
  ASSERT_EQ(t.steps[0].entries.size(), 1u);
  EXPECT_EQ(t.steps[0].entries[0].duration[1], 8);
  EXPECT_EQ(t.steps[0].entries[0].se, 33);
  EXPECT_EQ(t.steps[0].entries[0].voice_kind, 3);
  EXPECT_EQ(t.steps[0].entries[0].voice_variant, -1);
  EXPECT_TRUE(t.steps[1].entries.empty());
  // Encoding the result again compares the whole file, so it also covers bytes without a check of
  // their own, such as r[95], and the zeros in between.
  EXPECT_EQ(EncodeWazaFile(out), b);
}

TEST_F(WazaTest, TwoStepsOfOneAndThreeEntriesTakeTheirBytesExactly) {
  // Entries follow their own step instead of being gathered at the end: 2 + 108, then 396 + 48 for
  // the first step and 396 + 3 * 48 for the second.
  const Bytes b = WazaFile({WazaBuilder().Steps({1, 3}).Build()});
  EXPECT_EQ(b.size(), 2u + 108 + 396 + 48 + 396 + 144);
  EXPECT_EQ(b.size(), 1094u);
}

TEST_F(WazaTest, EveryByteTheLayoutDoesNotNameComesBackUnchanged) {
  // The spare bytes count upwards from a different base in each record, so bytes that were
  // swapped, shifted or taken from the wrong record would show. The records also cover a step
  // without entries and a technique without steps.
  const std::vector<WazaRecord> records = {
      WazaBuilder("One").Steps({2, 0, 1}).SpareBytes(0xA0).Build(),
      WazaBuilder("Two").Steps({}).SpareBytes(0x11).Build(),
      WazaBuilder().SpareBytes(0xE7).Build(),
  };
  const Bytes b = WazaFile(records);
  std::vector<WazaRecord> back;
  ASSERT_TRUE(DecodeWazaFile(b.data(), b.size(), &back));
  // The files are compared rather than the records, which brings in the bytes that no field names.
  EXPECT_EQ(WazaFile(back), b);
  // Bytes behind the end of a short name count as unnamed too. With the base 0xA0, byte 39 of the
  // name field holds 0xA0 + 39 = 0xC7, and reading the name as a string must not clear it.
  EXPECT_EQ(back[0].name[39], static_cast<char>(0xA0 + 39));
  EXPECT_EQ(back[0].steps[0].emitter.unnamed82[1], 0xA1);
  EXPECT_EQ(back[0].steps[2].entries[0].spare46[0], 0xA0);
  EXPECT_EQ(back[2].spare107, 0xE7);
  EXPECT_TRUE(back[1].steps.empty());
}

TEST_F(WazaTest, DamagedFilesAreRefusedWhole) {
  const Bytes good = WazaFile({WazaBuilder().Steps({2, 1}).Build(), WazaBuilder().Build()});
  std::vector<WazaRecord> out;
  // Every cut short of the whole file.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(DecodeWazaFile(good.data(), n, &out)) << "cut at " << n;
  }
  // Step and entry counts are signed bytes, so 0x80 is -128 and 0xFF is -1. The positive case must
  // fail on size instead: 100 entries would need 4800 bytes in a file of 1598.
  struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"a negative technique count", WithCount(good, 0xFFFF)},
      {"more techniques than the file holds", WithCount(good, 32767)},
      {"a negative step count", Patched(good, 2 + 106, 0x80)},
      {"a negative entry count", Patched(good, 2 + 108 + 392, 0xFF)},
      {"more entries than the file holds", Patched(good, 2 + 108 + 392, 100)},
      {"a byte after the last block", Resized(good, good.size() + 1)},
  };
  for (const auto& c : cases) {
    // The output is filled anew for each case. Finding "kept" afterwards shows that a refused file
    // leaves the caller's list alone, so the decoder may hand over its result only once the whole
    // file has been accepted.
    out = {WazaBuilder("kept").Build()};
    EXPECT_FALSE(DecodeWazaFile(c.bytes.data(), c.bytes.size(), &out)) << c.name;
    ASSERT_EQ(out.size(), 1u) << c.name;
    EXPECT_STREQ(out[0].name, "kept") << c.name;
  }
  // The unchanged file still decodes, so the refusals above come from the changes and not from the
  // base file.
  EXPECT_TRUE(DecodeWazaFile(good.data(), good.size(), &out));
}

TEST_F(WazaTest, AMissingFileIsCreatedEmptyAndTheModelHasNoTechniques) {
  EXPECT_EQ(WAZA_Acquire(4), 0);
  // Two zero bytes are a complete file: a count word of 0 with nothing behind it.
  EXPECT_EQ(Read(Path(4)), (Bytes{0, 0}));
  EXPECT_EQ(WAZA_Table(4), nullptr);
  // An acquire that returns 0 has taken no reference, so the caller owes no release for it.
  EXPECT_EQ(MEKA_Battle_Data(4)->waza_refs, 0);
  // An empty file, again: no array, no reference.
  EXPECT_EQ(WAZA_Acquire(4), 0);
  EXPECT_EQ(WAZA_File_Load(4, 0), 0);
}

TEST_F(WazaTest, AFolderThatCannotBeWrittenLeavesTheLoadAsItWas) {
  // No "Dat\Waza" folder: the empty file cannot be made.
  ASSERT_TRUE(std::filesystem::remove(host::ResolvePath("Dat\\Waza")));
  ASSERT_EQ(WAZA_Acquire(4), 0);
  EXPECT_FALSE(host::FileExists(Path(4)));
  // The failed creation stays silent. A failed WAZA_Save, by contrast, puts up a message box.
  EXPECT_TRUE(host::headless::MessageBoxes().empty());
}

TEST_F(WazaTest, ADamagedFileIsLeftAsItIsAndLoadsNothing) {
  Bytes damaged = WazaFile({WazaBuilder().Build()});
  // The missing byte belongs to the last entry of the only technique. No whole technique comes
  // before the damage, so nothing can be kept and the acquire gives 0.
  damaged.pop_back();
  Write(Path(5), damaged);
  EXPECT_EQ(WAZA_Acquire(5), 0);
  // The damaged file must not be replaced by an empty one as a missing file would be, or its
  // remaining data would be lost.
  EXPECT_EQ(Read(Path(5)), damaged);
  EXPECT_EQ(WAZA_Table(5), nullptr);
}

// A file damaged or cut after some whole techniques keeps those: the model
// plays them, the trace says from where the rest was dropped, and the file
// is left as it was.
TEST_F(WazaTest, TheWholeTechniquesBeforeADamagedTailLoad) {
  const std::vector<WazaRecord> records = {WazaBuilder("One").Steps({1, 2}).Build(),
                                           WazaBuilder("Two").Build(),
                                           WazaBuilder("Three").Steps({1}).Build()};
  const Bytes good = WazaFile(records);
  // The size of a file with just the first two techniques is also the offset at which the third
  // begins: 2 + 1044 + 552 = 1598. Adding 106 to it reaches the third's step count.
  const size_t two = WazaFile({records[0], records[1]}).size();
  struct {
    const char* name;
    Bytes bytes;
    std::vector<std::string> kept;
    // This is the end of the last whole technique, not the place of the damage. Cutting 30 bytes
    // from the 2150 leaves 2120, yet the rest is dropped from 1598 on. When not even the first is
    // whole, it is 2, right behind the count word.
    size_t dropped_at;
  } cases[] = {
      {"the third cut short", Resized(good, good.size() - 30), {"One", "Two"}, two},
      {"a negative step count in the third", Patched(good, two + 106, 0x80), {"One", "Two"}, two},
      {"a count above the blocks there are",
       WithCount(good, 5),
       {"One", "Two", "Three"},
       good.size()},
      {"a byte after the last block",
       Resized(good, good.size() + 1, 7),
       {"One", "Two", "Three"},
       good.size()},
      {"the first cut short", Resized(good, 50), {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(Path(5), c.bytes);
    // Earlier traces would be counted along with the new ones, so the records are emptied before
    // each load.
    host::headless::ClearRecords();
    EXPECT_EQ(WAZA_Acquire(5), c.kept.empty() ? 0 : 1);
    EXPECT_EQ(Names(5), c.kept);
    EXPECT_EQ(Read(Path(5)), c.bytes);
    const WazaFileRead read = ReadWazaFile(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(read.whole);
    // The same offset must turn up in the trace checked below, so the message and the reader's
    // result agree.
    EXPECT_EQ(read.used, c.dropped_at);
    // "... は <offset> バイト目から壊れています ..."
    EXPECT_EQ(TraceCount(" \x82\xcd " + std::to_string(c.dropped_at) +
                         " \x83o\x83"
                         "C\x83g"),
              1);
    // The reference has to go before the next case, or its acquire would reuse the loaded table
    // and never read the new file. Where nothing was kept, none was taken.
    if (!c.kept.empty()) WAZA_Release(5);
  }
  // The whole file is read whole and traces nothing.
  Write(Path(5), good);
  host::headless::ClearRecords();
  EXPECT_EQ(WAZA_Acquire(5), 1);
  EXPECT_EQ(Names(5), (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(TraceCount("\x89\xf3\x82\xea"), 0);  // "壊れ"
  EXPECT_TRUE(ReadWazaFile(good.data(), good.size()).whole);
}

TEST_F(WazaTest, TwoAcquiresLoadOnceAndTheLastReleaseFrees) {
  Install(6, {WazaBuilder("A").Build(), WazaBuilder("B").Build()});
  ASSERT_EQ(WAZA_Acquire(6), 1);
  // The second acquire only adds a reference. The file is read once, as the single load trace
  // shows.
  ASSERT_EQ(WAZA_Acquire(6), 1);
  EXPECT_EQ(TraceCount("DATA LOAD"), 1);
  // "技DATA LOAD（     224 Byte）［メカNo. 6:Name06:技数2］"
  EXPECT_EQ(TraceCount("\x8bZDATA LOAD\x81i     224 Byte\x81j\x81m\x83\x81\x83JNo. 6:Name06:"
                       "\x8bZ\x90\x94\x32\x81n"),
            1);
  EXPECT_STREQ(WAZA_Name(6, 1), "B");
  // Index 2 is one past the last of two techniques and gives null instead of a name.
  EXPECT_EQ(WAZA_Name(6, 2), nullptr);
  // The return value is 1 whether or not the table was freed, so the table itself has to be looked
  // at to see which release was the last.
  EXPECT_EQ(WAZA_Release(6), 1);
  EXPECT_NE(WAZA_Table(6), nullptr);
  EXPECT_EQ(WAZA_Release(6), 1);
  EXPECT_EQ(WAZA_Table(6), nullptr);
  EXPECT_EQ(TraceCount("DATA DEL"), 1);
  // A release without an acquire changes nothing.
  EXPECT_EQ(WAZA_Release(6), 1);
  // The count stops at 0. If it went to -1, the next acquire would bring it back to 0 and the
  // references would no longer match the loads.
  EXPECT_EQ(MEKA_Battle_Data(6)->waza_refs, 0);
}

TEST_F(WazaTest, ThePlayersModelMakesItsTechniquesKnownUpToTheRecordsThereAre) {
  std::vector<WazaRecord> many(301, WazaBuilder().Build());
  Install(0, many);
  PlayerProgress& p = *PlayerProgressBlock(0);
  // The status is set before the acquire because loading the player's model is what marks
  // techniques as known. It lifts entries without a status and must not lower one that is further
  // along.
  p.waza[1].status = WAZA_ST_DEVELOPABLE;
  ASSERT_EQ(WAZA_Acquire(0), 1);
  EXPECT_EQ(p.waza[0].status, WAZA_ST_OWNED);  // owned stays owned
  EXPECT_EQ(p.waza[1].status, WAZA_ST_DEVELOPABLE);
  EXPECT_EQ(p.waza[2].status, WAZA_ST_KNOWN);
  EXPECT_EQ(p.waza[299].status, WAZA_ST_KNOWN);
  // The second block is never touched.
  EXPECT_EQ(PlayerProgressBlock(1)->waza[2].status, WAZA_ST_NONE);
}

TEST_F(WazaTest, TheEditingOperationsKeepTheListInOrder) {
  Install(7, {WazaBuilder("A").Build(), WazaBuilder("B").Build(), WazaBuilder("C").Build()});
  ASSERT_EQ(WAZA_Acquire(7), 1);
  const std::string n = kNewName;
  // Each row works on the list the row before it left, so their order matters. Inserting past the
  // end appends, while -1 is refused; deleting or pasting at an index equal to the size is
  // refused; deleting -1 empties the list.
  struct {
    const char* op;
    int32_t index;
    int32_t result;
    std::vector<std::string> names;
  } steps[] = {
      {"insert", 1, 1, {"A", n, "B", "C"}},     {"insert", 9, 1, {"A", n, "B", "C", n}},
      {"insert", -1, 0, {"A", n, "B", "C", n}}, {"delete", 0, 1, {n, "B", "C", n}},
      {"delete", 4, 0, {n, "B", "C", n}},       {"paste", 0, 1, {"C", "B", "C", n}},
      {"paste", 4, 0, {"C", "B", "C", n}},      {"delete", -1, 1, {}},
  };
  for (const auto& s : steps) {
    int32_t result = 0;
    if (std::string(s.op) == "insert") result = WAZA_Insert(7, s.index);
    if (std::string(s.op) == "delete") result = WAZA_Delete(7, s.index);
    if (std::string(s.op) == "paste") {
      // The source is copied out first, since the paste writes into the same table. It is always
      // technique 2: with the list n, "B", "C", n, pasting at 0 puts "C" in front.
      const WazaRecord source = (*WAZA_Table(7))[2];
      result = WAZA_Paste(7, &source, s.index);
    }
    EXPECT_EQ(result, s.result) << s.op << " " << s.index;
    EXPECT_EQ(Names(7), s.names) << s.op << " " << s.index;
  }
  // Unloaded models change nothing.
  EXPECT_EQ(WAZA_Insert(8, 0), 0);
  // On a loaded model -1 clears the list and gives 1. Here the 0 comes from the model not being
  // loaded.
  EXPECT_EQ(WAZA_Delete(8, -1), 0);
}

TEST_F(WazaTest, StepsAndEntriesAreEditedTheSameWayAndCopiesAreDeep) {
  WazaRecord r = WazaBuilder().Steps({1, 2}).Build();
  // The two steps get different powers so that the order of the list can be read from the powers
  // alone. A default step shows up as 50.
  r.steps[0].hit.power = 10;
  r.steps[1].hit.power = 20;
  struct {
    const char* op;
    // For a copy, a is the source and b the target that is overwritten: copying 2 to 0 turns 10,
    // 50, 20, 50 into 20, 50, 20, 50. Insert and delete use a alone.
    int32_t a, b, result;
    std::vector<int32_t> powers;
  } steps[] = {
      {"insert", 1, 0, 1, {10, 50, 20}},  // a default step (power 50) before step 1
      {"insert", 3, 0, 1, {10, 50, 20, 50}}, {"copy", 2, 0, 1, {20, 50, 20, 50}},
      {"copy", 0, 9, 0, {20, 50, 20, 50}},   {"delete", 1, 0, 1, {20, 20, 50}},
      {"delete", 7, 0, 0, {20, 20, 50}},
  };
  for (const auto& s : steps) {
    int32_t result = 0;
    if (std::string(s.op) == "insert") result = WAZA_Step_Insert(&r, s.a);
    if (std::string(s.op) == "copy") result = WAZA_Step_Copy(&r, s.a, s.b);
    if (std::string(s.op) == "delete") result = WAZA_Step_Delete(&r, s.a);
    EXPECT_EQ(result, s.result) << s.op << " " << s.a;
    std::vector<int32_t> powers;
    for (const WazaStep& st : r.steps) powers.push_back(st.hit.power);
    EXPECT_EQ(powers, s.powers) << s.op << " " << s.a;
  }
  // Step 0 is a copy of the old step 1 with its two entries: its own.
  ASSERT_EQ(r.steps[0].entries.size(), 2u);
  r.steps[0].entries[0].se = 99;
  EXPECT_EQ(r.steps[1].entries[0].se, -1);

  // The reference stays valid because the calls below change this step's entries and not the list
  // of steps that holds it.
  WazaStep& st = r.steps[0];
  EXPECT_EQ(WAZA_Entry_Insert(&st, 0), 1);
  EXPECT_EQ(st.entries[0].se, -1);
  EXPECT_EQ(st.entries[1].se, 99);
  // Entry 1 is the one with sound 99, pushed back by the insert. Of the two old entries and the
  // new one, two are left.
  EXPECT_EQ(WAZA_Entry_Delete(&st, 1), 1);
  EXPECT_EQ(st.entries.size(), 2u);
  EXPECT_EQ(WAZA_Entry_Delete(&st, -1), 1);
  EXPECT_TRUE(st.entries.empty());

  WazaRecord one = WazaBuilder().Build();
  // The last step may be deleted as well. A technique without steps is allowed in memory just as
  // in a file.
  EXPECT_EQ(WAZA_Step_Delete(&one, 0), 1);
  EXPECT_TRUE(one.steps.empty());
  EXPECT_EQ(WAZA_Step_Insert(nullptr, 0), 0);
}

TEST_F(WazaTest, APastedTechniqueIsItsOwnCopy) {
  Install(7, {WazaBuilder("A").Build(), WazaBuilder("B").Build()});
  ASSERT_EQ(WAZA_Acquire(7), 1);
  WazaRecord remembered = WazaBuilder("Kept").Steps({3}).Build();
  ASSERT_EQ(WAZA_Paste(7, &remembered, 1), 1);
  WazaRecord& pasted = *WAZA_Get(7, 1);
  pasted.steps[0].entries[2].animation = 42;
  // The pasted steps and entries are copies, so changing entry 2 in the table leaves the
  // remembered technique with its default animation 0.
  EXPECT_EQ(remembered.steps[0].entries[2].animation, 0);
  // Pasting a technique onto itself leaves it whole.
  ASSERT_EQ(WAZA_Paste(7, &pasted, 1), 1);
  EXPECT_STREQ(WAZA_Name(7, 1), "Kept");
  EXPECT_EQ(WAZA_Get(7, 1)->steps[0].entries.size(), 3u);
}

TEST_F(WazaTest, AppendingToAnEmptyFileGivesOneNewTechniqueAndSavesFirst) {
  Install(3, {WazaBuilder("Only").Build()});
  ASSERT_EQ(WAZA_Acquire(3), 1);
  // Deleting the techniques leaves the model loaded with an empty list, which is why the append
  // below still works.
  ASSERT_EQ(WAZA_Delete(3, -1), 1);
  EXPECT_EQ(WAZA_Append(3), 1);
  EXPECT_EQ(Read(Path(3)), (Bytes{0, 0}));  // written before the new one existed
  EXPECT_EQ(Names(3), (std::vector<std::string>{kNewName}));
  // The append wrote the list as it was before the new technique, so it takes this second save to
  // get the new one into the file.
  EXPECT_EQ(WAZA_Save(3), 1);
  std::vector<WazaRecord> back;
  const Bytes saved = Read(Path(3));
  ASSERT_TRUE(DecodeWazaFile(saved.data(), saved.size(), &back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_STREQ(back[0].name, kNewName);
}

TEST_F(WazaTest, ASaveThatCannotBeWrittenSaysSoAndKeepsTheEdits) {
  Install(2, {WazaBuilder("A").Build()});
  ASSERT_EQ(WAZA_Acquire(2), 1);
  // A folder where the file should be: the rename cannot replace it.
  ASSERT_TRUE(host::DeleteFile(Path(2)));
  ASSERT_TRUE(host::CreateDirectory(Path(2)));
  EXPECT_EQ(WAZA_Save(2), 0);
  EXPECT_EQ(host::headless::MessageBoxes().size(), 1u);
  // The append saves first and reports that failure with 0, yet it still adds its technique, so
  // the list grows to two. A result of 0 therefore does not mean that nothing changed.
  EXPECT_EQ(WAZA_Append(2), 0);
  EXPECT_EQ(Names(2).size(), 2u);
  // A model that is not loaded never replaces its file with an empty one.
  Install(1, {WazaBuilder("B").Build()});
  // Model 1 has a file but was never acquired. The save gives 0 before touching the file.
  EXPECT_EQ(WAZA_Save(1), 0);
  EXPECT_EQ(Read(Path(1)), WazaFile({WazaBuilder("B").Build()}));
}

TEST_F(WazaTest, BaseIndicesRoundNormalGroupsDownToTheirFirstLevel) {
  // Six techniques make two groups of three levels, 0 to 2 and 3 to 5. The records start in a
  // normal group, and two of them are changed below.
  Install(0, std::vector<WazaRecord>(6, WazaBuilder().Build()));
  ASSERT_EQ(WAZA_Acquire(0), 1);
  (*WAZA_Table(0))[4].group = WAZA_GROUP_SUPER;
  (*WAZA_Table(0))[5].group = WAZA_GROUP_EVASION;
  // The base is the index less its remainder by three: 5 gives 5 - 2 = 3. A super technique stands
  // alone and keeps 4. Index 6 is past the end, -1 is below the start and model 9 is not loaded,
  // so these come back unchanged.
  struct {
    int32_t type, index, base;
  } of[] = {{0, 0, 0}, {0, 2, 0}, {0, 3, 3},   {0, 4, 4},
            {0, 5, 3}, {0, 6, 6}, {0, -1, -1}, {9, 4, 4}};
  for (const auto& c : of) {
    EXPECT_EQ(WAZA_Base_Index_Of(c.type, c.index), c.base) << c.type << ":" << c.index;
  }
  // Model 1 gets just as many techniques, so its unrounded 5 below comes from the model and not
  // from an index out of range.
  Install(1, std::vector<WazaRecord>(6, WazaBuilder().Build()));
  ASSERT_EQ(WAZA_Acquire(1), 1);
  WazaState state{};
  TaskRecord task{};
  task.technique = &state;
  state.mecha_type = 0;
  EXPECT_EQ(WAZA_Base_Index(&task, 5), 3);
  EXPECT_EQ(WAZA_Base_Index(&task, 4), 4);
  state.mecha_type = 1;  // other models keep the index
  EXPECT_EQ(WAZA_Base_Index(&task, 5), 5);
  EXPECT_EQ(WAZA_Base_Index(nullptr, 5), 5);
}

TEST_F(WazaTest, InfoShowsTheGroupsNameLevelPointsAndCostAfterReduction) {
  std::vector<WazaRecord> records = {WazaBuilder("Cut").HeatCost(30).Build(),
                                     WazaBuilder("Cut2").HeatCost(60).Build(),
                                     WazaBuilder("Cut3").HeatCost(90).Build()};
  Install(0, records);
  ASSERT_EQ(WAZA_Acquire(0), 1);
  PlayerProgress& p = *PlayerProgressBlock(0);
  // Name and progress come from the group's first technique, the cost from the one asked for. The
  // effective cost is the cost less the reduction, but at least a third: 30 - 5 = 25, while 90 -
  // 80 = 10 is raised to 30.
  struct {
    int32_t technique, level, exp, reduction;
    int32_t points, cost, effective;
  } cases[] = {
      {0, 0, 4321, 5, 4321, 30, 25},
      {2, 1, 700, 80, 700, 90, 30},    // never below a third
      {1, 2, 9999, 0, 10000, 60, 60},  // a full group shows 10,000
  };
  for (const auto& c : cases) {
    // Progress is kept at the group's base index, so entry 0 serves techniques 0, 1 and 2. The
    // level shown comes from here too: technique 2 reports level 1 in the second case.
    p.waza[0].level = static_cast<int8_t>(c.level);
    p.waza[0].exp = c.exp;
    p.waza[0].cost_reduction = static_cast<int16_t>(c.reduction);
    char name[40];
    int32_t level = -1, points = -1, cost = -1, effective = -1;
    ASSERT_EQ(WAZA_Get_Info(c.technique, name, &level, &points, &cost, &effective), 1);
    EXPECT_STREQ(name, "Cut");
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(cost, c.cost);
    EXPECT_EQ(effective, c.effective);
  }
  char name[40] = "unchanged";
  // Index 3 is past the three records. The call gives 0 and leaves the name buffer as it was.
  EXPECT_EQ(WAZA_Get_Info(3, name, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_STREQ(name, "unchanged");
}

TEST_F(WazaTest, ResourceWalksLoadAndReleaseSoundsOfTechniqueAndBulletsOnce) {
  // Bullets 0 and 1 fire each other: the walk still ends.
  TamaTable = {WazaBuilder("B0").Fires(0, 1, 150, 151).EntrySound(0, 152, -1).Build(),
               WazaBuilder("B1").Fires(0, 0, 153, -1).Build()};
  // Step 1 fires bullet 0, which leads to bullet 1 and back to 0. The bullets' own sounds, 150 to
  // 153, can therefore be reached only by following the bullets.
  const WazaRecord t =
      WazaBuilder("T").Steps({2, 1}).Fires(1, 0, 154, 155).EntrySound(0, 156, 7).Build();
  const int32_t sounds[] = {150, 151, 152, 153, 154, 155, 156};
  int32_t before[7];
  // The sounds may already have loads from elsewhere, so the counts are compared with their
  // starting values and not with fixed numbers.
  for (int32_t i = 0; i < 7; ++i) before[i] = SE_Entry(sounds[i])->load_count;
  WAZA_Se_Load(&t);
  for (int32_t i = 0; i < 7; ++i) {
    // The two entries of step 0 each name sound 156.
    EXPECT_EQ(SE_Entry(sounds[i])->load_count, before[i] + (sounds[i] == 156 ? 2 : 1)) << sounds[i];
  }
  // The release has to repeat the walk of the load exactly. Sound 156 was counted twice and must
  // be given back twice, or it would stay loaded.
  WAZA_Se_Free(&t);
  for (int32_t i = 0; i < 7; ++i)
    EXPECT_EQ(SE_Entry(sounds[i])->load_count, before[i]) << sounds[i];
  // No effect counts are compared. These two calls pass if they return while the bullets still
  // refer to each other.
  WAZA_Eft_Load(&t);
  WAZA_Eft_Free(&t);
  WAZA_Se_Load(nullptr);
}

}  // namespace
