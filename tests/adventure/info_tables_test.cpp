// The ten information tables: each read from a member written by its
// writer, a short or unterminated member read safely, a missing or empty
// member stopping the start-up with its own message, and the stand pose
// ranges built while the stand table is read.
#include "adventure/records/info_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "adventure/adv_test_folder.h"
#include "adventure/base/file_systems.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/archive.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Members are written into the Table folder first and mounted afterwards, then read through the
// global file system. The decoded tables and the pose ranges are globals as well, and they outlast
// a test.
class InfoTablesTest : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::CreateDirectory("Table");
    fs_ = new ArchiveFileSystem();
    gMainFileSystem = fs_;
  }
  // The global pointer is cleared before its file system is deleted, and the pose list is emptied
  // so that no later test builds ranges from it.
  void TearDown() override {
    gMainFileSystem = nullptr;
    delete fs_;
    SetStandPoseList({});
    HostTest::TearDown();
  }
  // A failed ASSERT here ends only this helper; the calling test records the failure but goes on.
  void Write(const std::string& name, const Bytes& bytes) {
    ASSERT_TRUE(host::WriteFileAtomic("Table\\" + name, bytes.data(), bytes.size()));
  }
  // Gives every table one valid record, since a single missing member makes the whole load fail.
  // Tests then overwrite the members they care about.
  void WriteAll() {
    for (int id = 0; id < INFO_TABLE_COUNT; ++id) {
      Write(kInfoTableFiles[id].member, tvo_test::OneRecordTable(id));
    }
  }
  void Mount() { ASSERT_TRUE(fs_->AddDirectory("Table")); }
  struct Range {
    int32_t character, first, last;
  };
  // Both ends are inclusive, and -1 in both means the character has no range. Only the characters
  // listed are compared.
  static void ExpectRanges(std::initializer_list<Range> want) {
    for (const Range& r : want) {
      EXPECT_EQ(gStandPoseRanges[r.character].first, r.first) << r.character;
      EXPECT_EQ(gStandPoseRanges[r.character].last, r.last) << r.character;
    }
  }
  ArchiveFileSystem* fs_ = nullptr;
};

TEST_F(InfoTablesTest, EveryTableReadsItsRecordsAndLeavesTheRestZero) {
  WriteAll();
  BgmInfo bgm[2] = {};
  std::strcpy(bgm[0].file, "Bgm01.wav");
  bgm[0].loop = 1500;
  std::strcpy(bgm[1].file, "Bgm02.wav");
  bgm[1].loop = -1;
  Write("BGMInfo.dat", EncodeInfoTable(bgm, 2));
  VisualInfo visual{};
  std::strcpy(visual.base, "bg01.bmp");
  std::strcpy(visual.overlays[3].name, "over.bmp");
  visual.overlays[3].x = -12;
  visual.overlays[3].y = 480;
  Write("VisualInfo.dat", EncodeInfoTable(&visual, 1));
  DatabaseEntry entry{};
  entry.face = 7;
  std::strcpy(entry.name, "name");
  std::strcpy(entry.pages[3], "last page");
  Write("DatabaseInfo.dat", EncodeInfoTable(&entry, 1));
  FlowInfo flow{};
  flow.kind = 4;
  flow.links[4] = 325;
  Write("FlowInfo.dat", EncodeInfoTable(&flow, 1));
  // The file holds two BGM records, so record 5 has to be zeroed by the load and not merely left
  // alone.
  gBgmInfo[5].loop = 99;  // left over from before
  Mount();

  ASSERT_EQ(LoadInfoTables(), 1);
  EXPECT_STREQ(gBgmInfo[0].file, "Bgm01.wav");
  EXPECT_EQ(gBgmInfo[0].loop, 1500);
  EXPECT_EQ(gBgmInfo[1].loop, -1);
  EXPECT_EQ(gBgmInfo[5].loop, 0);
  EXPECT_STREQ(gScriptInfo[0].name, "Title.bin");
  // This value comes from the one-record table that WriteAll wrote; record 1, which that file does
  // not have, reads as zero.
  EXPECT_EQ(gCgInfo[0].visuals[39], -1);
  EXPECT_EQ(gCgInfo[1].visuals[0], 0);
  EXPECT_STREQ(gVisualInfo[0].base, "bg01.bmp");
  EXPECT_STREQ(gVisualInfo[0].overlays[3].name, "over.bmp");
  EXPECT_EQ(gVisualInfo[0].overlays[3].x, -12);
  EXPECT_EQ(gVisualInfo[0].overlays[3].y, 480);
  EXPECT_EQ(gDatabaseEntries[0].face, 7);
  EXPECT_STREQ(gDatabaseEntries[0].pages[3], "last page");
  EXPECT_EQ(gFlowInfo[0].kind, 4);
  EXPECT_EQ(gFlowInfo[0].links[4], 325);
  EXPECT_TRUE(host::headless::MessageBoxes().empty());
}

// Each pass starts with a new file system and a full set of members, which restores the one broken
// in the pass before. Exactly one message box shows that the load stops at the first failure.
TEST_F(InfoTablesTest, AMissingOrEmptyTableShowsItsOwnMessageAndStops) {
  for (int missing = 0; missing < INFO_TABLE_COUNT; ++missing) {
    for (bool empty : {false, true}) {
      SCOPED_TRACE(std::string(kInfoTableFiles[missing].member) + (empty ? " empty" : " missing"));
      delete fs_;
      fs_ = new ArchiveFileSystem();
      gMainFileSystem = fs_;
      WriteAll();
      if (empty) {
        Write(kInfoTableFiles[missing].member, Bytes{});
      } else {
        host::DeleteFile(std::string("Table\\") + kInfoTableFiles[missing].member);
      }
      Mount();
      // The records add up across passes, so without this the count of one would hold only for the
      // first pass.
      host::headless::ClearRecords();
      EXPECT_EQ(LoadInfoTables(), 0);
      ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
      EXPECT_EQ(
          host::headless::MessageBoxes()[0].text_sjis,
          std::string(kInfoTableFiles[missing].failure) + "\n" + kInfoTableFiles[missing].member);
      EXPECT_EQ(host::headless::MessageBoxes()[0].caption_sjis, "");
    }
  }
}

// Two records less one byte leave one whole record. The output array is not initialised, so the
// zero in its second element shows that decoding clears the places it does not fill. Text without
// a terminator loses its last byte to one.
TEST_F(InfoTablesTest, ThePartialLastRecordIsIgnoredAndTextsAreTerminated) {
  ItemInfo items[2];
  std::memset(items, 'x', sizeof items);  // no terminator anywhere
  items[0].kind = 2;
  items[1].kind = 3;
  Bytes bytes = EncodeInfoTable(items, 2);
  bytes.resize(bytes.size() - 1);
  ItemInfo out[ITEM_INFO_COUNT];
  EXPECT_EQ(DecodeInfoTable(bytes.data(), bytes.size(), out, ITEM_INFO_COUNT), 1);
  EXPECT_EQ(out[0].kind, 2);
  EXPECT_EQ(std::strlen(out[0].name), sizeof out[0].name - 1);
  EXPECT_EQ(std::strlen(out[0].hint), sizeof out[0].hint - 1);
  EXPECT_EQ(out[1].kind, 0);
}

// The count returned is the number stored, not the number in the file; the five surplus records
// must not be written past the end of the array.
TEST_F(InfoTablesTest, MoreRecordsThanTheTableHoldsAreNotRead) {
  std::vector<BgmInfo> many(BGM_INFO_COUNT + 5);
  for (size_t i = 0; i < many.size(); ++i) many[i].loop = static_cast<int32_t>(i);
  Bytes bytes = EncodeInfoTable(many.data(), static_cast<int32_t>(many.size()));
  BgmInfo out[BGM_INFO_COUNT];
  EXPECT_EQ(DecodeInfoTable(bytes.data(), bytes.size(), out, BGM_INFO_COUNT), BGM_INFO_COUNT);
  EXPECT_EQ(out[BGM_INFO_COUNT - 1].loop, BGM_INFO_COUNT - 1);
}

// Byte 31 has to become the terminator, which would leave the lead at 30 without its trail. A lone
// lead could swallow the terminator in a byte walk, so it goes as well and 30 bytes remain.
TEST_F(InfoTablesTest, AShiftJisCharacterCutByTheFieldEndIsDropped) {
  ScriptInfo r;
  std::memset(r.name, 'a', sizeof r.name);
  r.name[30] = '\x82';  // a lead byte whose trail would be the last byte
  r.name[31] = '\xa0';
  Bytes bytes = EncodeInfoTable(&r, 1);
  ScriptInfo out[1];
  DecodeInfoTable(bytes.data(), bytes.size(), out, 1);
  EXPECT_EQ(std::strlen(out[0].name), 30u);
}

// A range runs from the record with the listed name to the one before the next listed name, in
// list order rather than by character number. Names match regardless of case: KB_01 opens
// character 3 at record 2, and END at 7 closes character 1 at 6. The closing row gets no range
// itself, nor does character 2, which is not listed.
TEST_F(InfoTablesTest, StandPoseRangesFollowTheFirstPoseList) {
  SetStandPoseList({{0, "ka_01"}, {3, "kb_01"}, {1, "kc_01"}, {15, "end"}});
  std::vector<StandPose> poses(9);
  const char* pictures[9] = {"ka_01", "ka_02", "KB_01", "kb_02", "kb_03",
                             "kc_01", "kc_02", "END",   "x"};
  for (int i = 0; i < 9; ++i) std::strcpy(poses[i].picture, pictures[i]);
  Bytes bytes = EncodeInfoTable(poses.data(), 9);
  // The list must be set before this call, because the ranges are built while the stand records
  // are decoded.
  DecodeInfoTableInto(INFO_STAND, bytes.data(), bytes.size());
  ExpectRanges({{0, 0, 1}, {3, 2, 4}, {1, 5, 6}, {2, -1, -1}, {15, -1, -1}});
}

// No record is named end, so character 1, opened at record 1, runs to the last record, 3.
TEST_F(InfoTablesTest, AnUnclosedLastRangeEndsAtTheLastRecord) {
  SetStandPoseList({{0, "ka_01"}, {1, "kb_01"}, {2, "end"}});
  std::vector<StandPose> poses(4);
  const char* pictures[4] = {"ka_01", "kb_01", "kb_02", "kb_03"};
  for (int i = 0; i < 4; ++i) std::strcpy(poses[i].picture, pictures[i]);
  Bytes bytes = EncodeInfoTable(poses.data(), 4);
  DecodeInfoTableInto(INFO_STAND, bytes.data(), bytes.size());
  ExpectRanges({{1, 1, 3}});
}

// The list comes from the game's data; without it no character has a
// range, so a pose change by name finds nothing.
TEST_F(InfoTablesTest, StandRangesComeFromTheListFileOrNotAtAll) {
  WriteAll();
  std::vector<StandPose> poses(6);
  const char* pictures[6] = {"ka_01", "ka_02", "kb_01", "kb_02", "end", "x"};
  for (int i = 0; i < 6; ++i) std::strcpy(poses[i].picture, pictures[i]);
  Write("StandInfo.dat", EncodeInfoTable(poses.data(), 6));
  Mount();
  ASSERT_EQ(LoadInfoTables(), 1);
  for (const StandPoseRange& r : gStandPoseRanges) {
    EXPECT_EQ(r.first, -1);
    EXPECT_EQ(r.last, -1);
  }

  // Comments, empty lines, both kinds of line end, tabs and spaces around the fields are all
  // accepted. Records 0 and 1 go to character 4, records 2 and 3 to character 2.
  const std::string list = "# first pose of each character\r\n4 ka_01\r\n\n  2\tKB_01 \n9 end\n";
  Write(STAND_LIST_MEMBER, Bytes(list.begin(), list.end()));
  fs_->Init();
  Mount();
  ASSERT_EQ(LoadInfoTables(), 1);
  ExpectRanges({{4, 0, 1}, {2, 2, 3}, {0, -1, -1}, {9, -1, -1}});

  // A list that does not read is traced and taken as none.
  const std::string bad = "4 ka_01\nka_02\n";
  Write(STAND_LIST_MEMBER, Bytes(bad.begin(), bad.end()));
  fs_->Init();
  Mount();
  host::headless::ClearRecords();
  ASSERT_EQ(LoadInfoTables(), 1);
  EXPECT_EQ(gStandPoseRanges[4].first, -1);
  EXPECT_FALSE(host::headless::TraceLines().empty());
}

TEST_F(InfoTablesTest, StandListLinesOfAnotherFormAreRefused) {
  // For a refused text the row count is 0, so the parser must not hand back the rows it had read
  // by then.
  struct Case {
    const char* text;
    size_t rows;  // when it reads
    bool reads;
  } cases[] = {
      {"", 0, true},
      {"0 a\n1 b", 2, true},  // no newline at the end
      {"#0 a\n", 0, true},
      {"x a\n", 0, false},
      {"3\n", 0, false},
      {"3a b\n", 0, false},
      {"3 a b\n", 0, false},
      {"3 0123456789abcdef\n", 0, false},  // 16 bytes
      {"3 0123456789abcde\n", 1, true},    // 15 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<StandPoseListRow> rows;
    std::string error;
    EXPECT_EQ(ParseStandPoseList(c.text, &rows, &error), c.reads);
    EXPECT_EQ(rows.size(), c.rows);
    if (!c.reads) {
      EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
  }
  std::string many;
  // The loop runs up to and including the maximum and so makes one row too many.
  for (size_t i = 0; i <= STAND_LIST_ROWS_MAX; ++i) many += "1 a\n";
  std::vector<StandPoseListRow> rows;
  std::string error;
  EXPECT_FALSE(ParseStandPoseList(many, &rows, &error));
  // The writer's text reads back to the same rows.
  const std::vector<StandPoseListRow> list = {{0, "ka_01"}, {15, "end"}};
  // The rows and the error are reused from the refused parse above, so a size of two also shows
  // that nothing of it is left.
  ASSERT_TRUE(ParseStandPoseList(FormatStandPoseList(list), &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].character, 15);
  EXPECT_STREQ(rows[0].name, "ka_01");
}

}  // namespace
