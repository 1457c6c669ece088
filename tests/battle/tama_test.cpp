// The bullet table "Dat\Waza\Tama.dat": loading with spare records, the
// missing and damaged files, and the bullet editor's operations.
#include "battle/tama.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "host/files.h"
#include "host/headless/headless.h"

namespace {

using battle_test::Bytes;
using battle_test::WazaBuilder;
using battle_test::WazaFile;

class TamaTest : public battle_test::BattleTest {
 protected:
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const TamaRecord& r : TamaTable) names.push_back(r.name);
    return names;
  }
};

TEST_F(TamaTest, AMissingTableIsWrittenAsItStoodAndNothingCanBeFired) {
  EXPECT_EQ(TAMA_Load(0), 0);
  EXPECT_TRUE(TamaTable.empty());
  // The file that was missing now holds two zero bytes and no records.
  EXPECT_EQ(Read(TAMA_FILE), (Bytes{0, 0}));
  EXPECT_EQ(TAMA_Get(0), nullptr);
}

TEST_F(TamaTest, TheTableLoadsWithItsSpareRecordsAndReleasesWhole) {
  Write(TAMA_FILE, WazaFile({WazaBuilder("Shot").Build(), WazaBuilder("Beam").Steps({2}).Build()}));
  // The argument asks for one spare record: the two in the file plus one make the three counted
  // below.
  ASSERT_EQ(TAMA_Load(1), 1);
  ASSERT_EQ(TamaTable.size(), 3u);
  EXPECT_STREQ(TAMA_Get(1)->name, "Beam");
  EXPECT_STREQ(TAMA_Get(2)->name, "");  // the spare record is zeroed
  EXPECT_TRUE(TAMA_Get(2)->steps.empty());
  EXPECT_EQ(TAMA_Get(3), nullptr);
  EXPECT_EQ(TAMA_Get(-1), nullptr);
  // "弾DATA LOAD（     336 Byte）"
  EXPECT_EQ(TraceCount("\x92\x65\x44\x41TA LOAD\x81i     336 Byte\x81j"), 1);
  EXPECT_EQ(TAMA_Release(), 1);
  EXPECT_TRUE(TamaTable.empty());
  // The release traces the same byte figure as the load did.
  EXPECT_EQ(TraceCount("\x92\x65\x44\x41TA DEL\x81i     336 Byte\x81j"), 1);
}

TEST_F(TamaTest, ADamagedTableLoadsNothingAndIsLeftAlone) {
  Bytes damaged = WazaFile({WazaBuilder().Build()});
  damaged[2 + 106] = 0xFF;  // a negative step count
  Write(TAMA_FILE, damaged);
  // A record already in the table shows that a failed load empties it rather than keeping the old
  // contents.
  TamaTable = {WazaBuilder("stale").Build()};
  EXPECT_EQ(TAMA_Load(0), 0);
  EXPECT_TRUE(TamaTable.empty());
  EXPECT_EQ(Read(TAMA_FILE), damaged);
}

TEST_F(TamaTest, TheEditorsOperationsKeepTheTableInOrder) {
  TamaTable = {WazaBuilder("A").Build(), WazaBuilder("B").Build()};
  // The name that a record gets from TAMA_Insert and from TAMA_Append.
  const std::string n = "\x81i\x81\xa1\x90V\x8bK\x8bZ\x81j";
  EXPECT_EQ(TAMA_Insert(1), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", n, "B"}));
  // The source comes first: record 2, "B", overwrites record 0, "A".
  EXPECT_EQ(TAMA_Copy(2, 0), 1);
  TamaTable[0].steps[0].hit.power = 1;
  EXPECT_EQ(TamaTable[2].steps[0].hit.power, 50);  // a copy of its own
  // Index 3 is one past the last of the three records, so the copy is refused.
  EXPECT_EQ(TAMA_Copy(0, 3), 0);
  EXPECT_EQ(TAMA_Remove(1), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "B"}));
  EXPECT_EQ(TAMA_Remove(2), 0);
  EXPECT_EQ(TAMA_Append(), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "B", n}));
  std::vector<WazaRecord> saved;
  const Bytes file = Read(TAMA_FILE);
  ASSERT_TRUE(DecodeWazaFile(file.data(), file.size(), &saved));
  EXPECT_EQ(saved.size(), 2u);  // written before the new record existed
  // An index of -1 removes the whole table at once.
  EXPECT_EQ(TAMA_Remove(-1), 1);
  EXPECT_TRUE(TamaTable.empty());
}

TEST_F(TamaTest, ASaveThatCannotBeWrittenSaysSo) {
  // A directory that stands under the file's name makes the write fail.
  ASSERT_TRUE(host::CreateDirectory(TAMA_FILE));
  TamaTable = {WazaBuilder().Build()};
  EXPECT_EQ(TAMA_Save(), 0);
  EXPECT_EQ(host::headless::MessageBoxes().size(), 1u);
  // The append saves the table first and returns that failure, yet the record is still added, so
  // one record becomes two.
  EXPECT_EQ(TAMA_Append(), 0);
  EXPECT_EQ(TamaTable.size(), 2u);
}

}  // namespace
