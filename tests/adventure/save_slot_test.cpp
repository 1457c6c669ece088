// The game context and its record, and the save slot files: the format and
// its validity rule, the round trip, titles, slot names, the companion and
// checkpoint files, and the rules that never lose a save.
#include "adventure/records/save_slot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/base/flow_state.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/records/game_context.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/run/save_game.h"
#include "battle/progress.h"
#include "battle/waza.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/byte_io.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Six values running from the year at index 0 to the last at index 5, which reads back as 9. Saves
// stamped from a fixed time come out the same on every run, and the byte-for-byte comparison of
// two writes of one slot depends on that.
void FixedClock(int32_t out[6]) {
  const int32_t t[6] = {2024, 5, 6, 7, 8, 9};
  std::memcpy(out, t, sizeof t);
}

// Packs the values one after another as four-byte fields, the form of the slot file's header. The
// tests use it to build expected headers and to overwrite size fields in place.
Bytes Le32s(std::initializer_list<int32_t> values) {
  Bytes out;
  RecordWriter w(&out);
  for (int32_t v : values) w.S32(v);
  return out;
}

// Fixture for the save tests. The save code works on globals (the context, the wait kind, the flow
// state, the summaries, the clock), so SetUp puts the ones it relies on into a known state and
// TearDown gives back the context and the clock. Slot numbers count from 0 and file names from 1,
// so slot 4 is Save005.dat.
class SaveSlotTest : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Set before any test writes a slot, so that no save carries the real time.
    SetSaveClock(FixedClock);
    SetSystemDataDefaults(&gSystemData);
    host::CreateDirectory("Save");
    // The fixture owns this context. Tests that call SaveSlot or LoadSlot act on it, while
    // StoryRecord builds its record from a separate local one.
    gGameContext = new GameContext();
    // SaveSlot chooses the saved position by the wait kind, so a value left by another test would
    // shift the position by one or two.
    WaitKind = WAIT_IDLE;
    gWaitWindow = 0;
    // A successful LoadSlot leaves 8 here and a refused one leaves it alone, so starting from 0
    // tells the two apart.
    gFlowState = 0;
  }
  void TearDown() override {
    delete gGameContext;
    // Cleared after the delete so that the global does not keep pointing at a freed context
    // between tests.
    gGameContext = nullptr;
    SetSaveClock(nullptr);
    HostTest::TearDown();
  }
  // The result of the read is not passed on, so a file that cannot be read shows up only in the
  // comparison the caller makes.
  static Bytes Read(const std::string& path) {
    Bytes b;
    host::ReadWholeFile(path, &b);
    return b;
  }
  // The ASSERT leaves only this helper: a failed write marks the test as failed, but the test body
  // goes on.
  static void Write(const std::string& path, const Bytes& b) {
    ASSERT_TRUE(host::WriteFileAtomic(path, b.data(), b.size()));
  }
  // A slot file of a context with some story in it.
  static GameContextRecord StoryRecord(int32_t label) {
    // Goes through GameContext and ToRecord rather than filling the record directly, so the tests
    // cover that conversion as well. The label is the parameter because the tests tell one save
    // from another by it.
    GameContext c;
    std::strcpy(c.script_name, "Chapter01.bin");
    c.label = label;
    c.position = 12;
    c.visual = 33;
    c.stand[2] = 3009;
    c.bgm = 4;
    c.variables[100] = -5;
    c.play_hours = 1;
    c.play_minutes = 2;
    c.play_seconds = 3;
    // This value returns as the chapter of the slot's summary, so a 7 there means the slot was
    // read and a -1 that it counts as empty.
    c.chapter_screen_no = 7;
    c.scene_records[359][7] = 1;
    std::strcpy(c.choices[4], "choice");
    c.fill_colour = 0xBEEF;
    GameContextRecord r;
    c.ToRecord(&r);
    return r;
  }
};

TEST_F(SaveSlotTest, SlotNumbersNameTheirFiles) {
  // The file number is the slot plus one in three digits (0 gives 001, 99 gives 100). The two
  // special slots have fixed names, and a companion is the same name with an underscore in front.
  struct {
    int32_t slot;
    const char* file;
    const char* companion;
  } cases[] = {{0, "Save\\Save001.dat", "Save\\_Save001.dat"},
               {99, "Save\\Save100.dat", "Save\\_Save100.dat"},
               {SLOT_CHECKPOINT, "Save\\Save998.dat", "Save\\_Save998.dat"},
               {SLOT_BEFORE_FIGHT, "Save\\Save999.dat", "Save\\_Save999.dat"}};
  for (const auto& c : cases) {
    EXPECT_EQ(SaveSlotPath(c.slot), c.file);
    EXPECT_EQ(CompanionPath(c.slot), c.companion);
  }
}

TEST_F(SaveSlotTest, AnAllZeroSaveIsThirtyEightBytes) {
  SaveSlotBlocks zero;
  Bytes file = EncodeSaveSlotFile(zero);
  // Seven int32 make a header of 28 bytes: two fixed values, then the sizes of the five blocks. An
  // all-zero block packs into 2 bytes, so the file is 28 + 5 * 2 = 38 bytes long.
  Bytes expected = Le32s({100, 21180, 2, 2, 2, 2, 2});
  expected.resize(expected.size() + 10, 0);
  EXPECT_EQ(file, expected);
  SaveSlotBlocks back;
  EXPECT_TRUE(DecodeSaveSlotFile(file.data(), file.size(), SLOT_PART_ALL, &back));
}

// Each case breaks one property of a good file. The length must equal the 28-byte header plus the
// five sizes, no size may be negative, and the blocks must still decode when cut at those sizes.
TEST_F(SaveSlotTest, OnlyAFileWhoseSizesAddUpIsValid) {
  SaveSlotBlocks blocks;
  blocks.record = StoryRecord(3);
  Bytes good = EncodeSaveSlotFile(blocks);
  Bytes short_by_one(good.begin(), good.end() - 1);
  Bytes extra = good;
  extra.push_back(0);
  Bytes wrong_tag = good;
  // Byte 4 is the low byte of the second int32. 21180 is 0x52BC, so 0xBB in its place makes the
  // number one lower.
  wrong_tag[4] = 0xBB;  // 21179
  Bytes negative = good;
  // First size -1 and the second raised by one: the sum still matches.
  int32_t s0 = GetLeS32(&good[8]);
  int32_t s1 = GetLeS32(&good[12]);
  // Adding up the sizes cannot catch this one, since -1 + (s0 + s1 + 1) is s0 + s1 again. The sign
  // has to be checked by itself.
  Bytes fields = Le32s({-1, s0 + s1 + 1});
  std::copy(fields.begin(), fields.end(), negative.begin() + 8);
  Bytes swapped = good;  // sizes that add up but cut the blocks wrongly
  // The total is unchanged, but the second block starts one byte late. It is all zero and packs
  // into 2 bytes, so it is left with 1, too few to decode.
  fields = Le32s({s0 + 1, s1 - 1});
  std::copy(fields.begin(), fields.end(), swapped.begin() + 8);
  // A byte after the record block's last code, counted in its size.
  Bytes block_trailing = good;
  // The record block follows the 28-byte header directly, so 28 + s0 is the first position after
  // it. The file and the first size both grow by one, the lengths agree, and the decoder accepts
  // the surplus byte.
  block_trailing.insert(block_trailing.begin() + 28 + s0, 0x5A);
  fields = Le32s({s0 + 1});
  std::copy(fields.begin(), fields.end(), block_trailing.begin() + 8);
  struct {
    const char* name;
    Bytes file;
    bool valid;
  } cases[] = {{"as written", good, true},
               {"one byte short", short_by_one, false},
               {"one byte extra", extra, false},
               {"second int32 not 21180", wrong_tag, false},
               {"a negative size", negative, false},
               {"sizes cutting the blocks wrongly", swapped, false},
               {"a block with a byte after its codes", block_trailing, true},
               {"header only", Le32s({100, 21180}), false},
               {"empty", Bytes{}, false}};
  for (const auto& c : cases) {
    SaveSlotBlocks out;
    EXPECT_EQ(DecodeSaveSlotFile(c.file.data(), c.file.size(), SLOT_PART_ALL, &out), c.valid)
        << c.name;
  }
}

TEST_F(SaveSlotTest, ASlotWrittenAndReadBackIsByteIdentical) {
  GameContextRecord record = StoryRecord(5);
  std::vector<uint16_t> thumb(THUMBNAIL_PIXELS);
  // Neighbouring pixels differ, so a shifted or reordered thumbnail would not compare equal.
  for (int32_t i = 0; i < THUMBNAIL_PIXELS; ++i) thumb[i] = static_cast<uint16_t>(i * 31);
  ASSERT_EQ(WriteSaveSlot(record, thumb.data(), 4), 1);
  Bytes first = Read("Save\\Save005.dat");

  GameContextRecord back{};
  ASSERT_EQ(ReadSaveSlot(&back, 4, 1), 1);
  std::vector<uint16_t> thumb_back(THUMBNAIL_PIXELS);
  ASSERT_EQ(ReadSaveThumbnailPixels(thumb_back.data(), 4), 1);
  EXPECT_EQ(thumb_back, thumb);
  // Writes back what was just read. The two files can match only if reading loses nothing and the
  // time stamp is the same in both, which the fixed clock sees to.
  ASSERT_EQ(WriteSaveSlot(back, thumb_back.data(), 4), 1);
  EXPECT_EQ(Read("Save\\Save005.dat"), first);

  GameContext c;
  // Completes the circle from context to record to file and back to a context, so a field missing
  // from either conversion shows up here.
  c.FromRecord(back);
  EXPECT_STREQ(c.script_name, "Chapter01.bin");
  EXPECT_EQ(c.label, 5);
  EXPECT_EQ(c.position, 12);
  EXPECT_EQ(c.visual, 33);
  EXPECT_EQ(c.stand[2], 3009);
  EXPECT_EQ(c.bgm, 4);
  EXPECT_EQ(c.variables[100], -5);
  EXPECT_EQ(c.play_minutes, 2);
  EXPECT_EQ(c.scene_records[359][7], 1);
  EXPECT_STREQ(c.choices[4], "choice");
  EXPECT_EQ(c.fill_colour, 0xBEEF);
  EXPECT_EQ(back.saved_time[0], 2024);
  EXPECT_EQ(back.saved_time[5], 9);
  // The test never calls LoadSaveSummaries, so the summary of the slot has been brought up to date
  // along the way.
  EXPECT_EQ(gSaveSummaries[4].chapter, 7);
  EXPECT_EQ(gSaveSummaries[4].year, 2024);
}

// Pins the byte layout of the record. A round trip alone would not notice a moved field, because
// the encoder and decoder would move together, but saves already on disk would then be misread.
TEST_F(SaveSlotTest, ARecordCarriesItsFieldsAtTheFileOffsets) {
  GameContextRecord r = StoryRecord(9);
  r.wait_window = 3;
  r.pending_development = 299;
  Bytes bytes = EncodeContextRecord(r);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(CONTEXT_RECORD_SIZE));
  auto at = [&](size_t o) { return GetLeS32(&bytes[o]); };
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[19648])), "Chapter01.bin");
  EXPECT_EQ(at(20132), 7);
  EXPECT_EQ(at(20136), 33);
  EXPECT_EQ(at(20148), 3009);
  // The variables start at 20160 with four bytes each, so number 100 lies 400 bytes further on.
  EXPECT_EQ(at(20160 + 400), -5);
  EXPECT_EQ(at(21088), 9);
  EXPECT_EQ(at(21096), 4);
  EXPECT_EQ(at(21100), 8);
  EXPECT_EQ(at(21132), 2);
  EXPECT_EQ(at(21144), 3);
  EXPECT_EQ(at(21176), 299);
  // The fill colour takes two bytes, so it is read with GetLe16 and not with the int32 helper.
  EXPECT_EQ(GetLe16(&bytes[20128]), 0xBEEF);
}

// A bad id does not make the record invalid: decoding succeeds and the id is replaced by its
// "none" value. That is -1 for most fields here and SPEAKER_NONE for a window's speaker. The stand
// id 3010 is refused where 3009, used by StoryRecord, is kept.
TEST_F(SaveSlotTest, OutOfRangeIdsFromAFileBecomeNone) {
  GameContextRecord r = StoryRecord(1);
  r.visual = 927;
  r.stand[0] = 3010;
  r.bgm = 30;
  r.script_index = 261;
  r.label = 576;
  r.wait_window = 16;
  r.map_chapter = 94;
  // A negative id other than -1 is brought to -1 too, so later code has a single value for "none"
  // to test.
  r.map_scene = -7;
  r.pending_development = 300;
  r.windows[2].kind = 4;
  r.windows[2].speaker = 20;
  // Fills the 32 bytes of the name and leaves no terminator. The decoded name has 31 characters,
  // so the last byte is given up to end the string.
  std::memset(r.speaker_names[0], 'x', 32);
  Bytes bytes = EncodeContextRecord(r);
  GameContextRecord out;
  ASSERT_TRUE(DecodeContextRecord(bytes.data(), bytes.size(), &out));
  EXPECT_EQ(out.visual, -1);
  EXPECT_EQ(out.stand[0], -1);
  EXPECT_EQ(out.bgm, -1);
  EXPECT_EQ(out.script_index, -1);
  EXPECT_EQ(out.label, -1);
  EXPECT_EQ(out.wait_window, -1);
  EXPECT_EQ(out.map_chapter, -1);
  EXPECT_EQ(out.map_scene, -1);
  EXPECT_EQ(out.pending_development, -1);
  EXPECT_EQ(out.windows[2].kind, -1);
  EXPECT_EQ(out.windows[2].speaker, SPEAKER_NONE);
  EXPECT_EQ(std::strlen(out.speaker_names[0]), 31u);
}

// Not everything goes to zero on a Reset: 0 could be taken for a real id, so the ids become -1,
// value8 becomes 8, and the speaker names up to 18 get a placeholder while 19 stays empty.
TEST_F(SaveSlotTest, ResetSetsTheIdsToNoneAndTheSpeakersToUnknown) {
  GameContext c;
  c.variables[3] = 9;
  c.Reset();
  EXPECT_EQ(c.variables[3], 0);
  EXPECT_EQ(c.value8, 8);
  EXPECT_EQ(c.bgm, -1);
  EXPECT_EQ(c.visual, -1);
  EXPECT_EQ(c.pending_development, -1);
  EXPECT_EQ(c.map_chapter, -1);
  EXPECT_EQ(c.map_scene, -1);
  for (int32_t s : c.stand) EXPECT_EQ(s, -1);
  EXPECT_STREQ(c.speaker_names[0], "\x81H\x81H\x81H");  // "？？？"
  EXPECT_STREQ(c.speaker_names[18], "\x81H\x81H\x81H");
  EXPECT_STREQ(c.speaker_names[19], "");
}

TEST_F(SaveSlotTest, SaveTitlesCutTheShownTextAtAWholeCharacter) {
  GameContext c;
  char title[42];
  std::string forty(40, 'a');
  // Text longer than 34 bytes is cut there and gets a two-byte ellipsis: 40 letters become 34 + 2
  // = 36 bytes, which fits the 42-byte buffer with its terminator.
  MakeSaveTitle(title, sizeof title, forty.c_str(), c, WAIT_IDLE);
  EXPECT_EQ(std::string(title), std::string(34, 'a') + "\x81\x63");  // "…"

  // A double-byte character starting at byte 33 is not split.
  std::string lead33 = std::string(33, 'a') + "\x82\xa0" + std::string(10, 'b');
  // Here the character takes bytes 33 and 34, so a cut at 34 would leave half of it. The cut moves
  // back to 33 and the title is 35 bytes long.
  MakeSaveTitle(title, sizeof title, lead33.c_str(), c, WAIT_IDLE);
  EXPECT_EQ(std::string(title), std::string(33, 'a') + "\x81\x63");

  // A trail byte at 33 that looks like a lead byte: the character began at 32.
  std::string trail33 = std::string(32, 'a') + "\x82\x82" + std::string(10, 'b');
  // The character takes bytes 32 and 33, so the cut at 34 is already clean. Looking at byte 33
  // alone would wrongly drop it: only walking the text from its start tells lead bytes from trail
  // bytes.
  MakeSaveTitle(title, sizeof title, trail33.c_str(), c, WAIT_IDLE);
  EXPECT_EQ(std::string(title), std::string(32, 'a') + "\x82\x82" + "\x81\x63");

  std::string thirty(30, 'c');
  // 30 bytes are within the limit, so the text is kept as it is, without an ellipsis.
  MakeSaveTitle(title, sizeof title, thirty.c_str(), c, WAIT_IDLE);
  EXPECT_EQ(std::string(title), thirty);
}

TEST_F(SaveSlotTest, WithoutShownTextTheTitleSaysWhereTheSaveWasMade) {
  GameContext c;
  char title[42];
  c.dive_flag = 1;
  MakeSaveTitle(title, sizeof title, nullptr, c, WAIT_SAVE_MENU);
  // The trail byte 0x43 is written as an escape because the letter C is a hex digit: right after
  // \x83 it would be read as part of that escape.
  EXPECT_STREQ(title,
               "\x81y\x83_\x83\x43\x83u\x83|\x83\x43\x83\x93\x83g\x81z");  // 【ダイブポイント】
  c.dive_flag = 0;
  c.variables[VAR_CLEARED] = 1;
  c.variables[VAR_CLEAR_COUNT] = 3;
  MakeSaveTitle(title, sizeof title, nullptr, c, WAIT_SAVE_MENU);
  EXPECT_STREQ(title,
               "\x81y"
               "3\x8e\xfc\x96\xda\x83N\x83\x8a\x83\x41\x81z");  // 【3周目クリア】
  c.variables[VAR_CLEARED] = 0;
  // The clear count is still 3 here, so it is the cleared flag and not the count that selects the
  // clear title.
  MakeSaveTitle(title, sizeof title, nullptr, c, WAIT_SAVE_MENU);
  EXPECT_STREQ(title, "\x81y\x83Z\x81[\x83u\x83|\x83\x43\x83\x93\x83g\x81z");  // 【セーブポイント】
  MakeSaveTitle(title, sizeof title, nullptr, c, WAIT_IDLE);
  EXPECT_STREQ(title, "");
}

// A write that stops before its rename leaves only its temporary file: the
// old slot still reads, whole, and the next write of the slot replaces the
// leftover.
TEST_F(SaveSlotTest, ACrashBeforeTheRenameLeavesTheOldSlot) {
  ASSERT_EQ(WriteSaveSlot(StoryRecord(2), nullptr, 0), 1);
  Bytes old = Read("Save\\Save001.dat");
  // Half of a real slot file, so the leftover starts with a proper header and is wrong only in its
  // length.
  Bytes half(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(old.size() / 2));
  Write("Save\\Save001.dat.tmp", half);  // what a kill mid-write leaves

  GameContextRecord back{};
  EXPECT_EQ(ReadSaveSlot(&back, 0, 1), 1);
  EXPECT_EQ(back.label, 2);
  LoadSaveSummaries();
  EXPECT_EQ(gSaveSummaries[0].chapter, 7);

  // The leftover does not block the next write, and the rename at its end takes the temporary name
  // away.
  ASSERT_EQ(WriteSaveSlot(StoryRecord(5), nullptr, 0), 1);
  EXPECT_FALSE(host::FileExists("Save\\Save001.dat.tmp"));
  EXPECT_EQ(ReadSaveSlot(&back, 0, 1), 1);
  EXPECT_EQ(back.label, 5);
  Bytes written = Read("Save\\Save001.dat");

  // And a write that fails (here a folder stands where the temporary file
  // would go) reports it and leaves the old file as it was.
  ASSERT_TRUE(host::CreateDirectory("Save\\Save001.dat.tmp"));
  // The folder keeps the temporary file from being created, so the write fails before it reaches
  // the slot's own file.
  EXPECT_EQ(WriteSaveSlot(StoryRecord(8), nullptr, 0), 0);
  EXPECT_EQ(Read("Save\\Save001.dat"), written);
}

TEST_F(SaveSlotTest, SummariesShowEmptySlotsAsChapterMinusOne) {
  ASSERT_EQ(WriteSaveSlot(StoryRecord(2), nullptr, 3), 1);
  // Three bytes are less than a header. The slot exists on disk, yet its summary is the same as
  // that of a slot without a file.
  Write("Save\\Save006.dat", Bytes{1, 2, 3});
  LoadSaveSummaries();
  EXPECT_EQ(gSaveSummaries[0].chapter, -1);
  EXPECT_EQ(gSaveSummaries[3].chapter, 7);
  EXPECT_EQ(gSaveSummaries[5].chapter, -1);
}

// Opening a FIFO to read normally blocks until something opens it to write, so a plain open of the
// slot would hang the game. The reads run under ReturnsPromptly, which turns a hang into a failed
// test.
TEST_F(SaveSlotTest, AFifoInPlaceOfASlotIsAnEmptySlotWithoutWaiting) {
  const std::string fifo = host::ResolvePath("Save\\Save001.dat");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  GameContextRecord back{};
  // Starts at 1 so that the 0 expected below can only come from ReadSaveSlot.
  int32_t read = 1;
  EXPECT_TRUE(tvo_test::ReturnsPromptly(fifo, [&] {
    read = ReadSaveSlot(&back, 0, 1);
    LoadSaveSummaries();
  }));
  EXPECT_EQ(read, 0);
  EXPECT_EQ(gSaveSummaries[0].chapter, -1);
}

// The checkpoint belongs to the story at the moment of saving, so a numbered slot keeps its own
// copy of it as the companion.
TEST_F(SaveSlotTest, SavingCopiesTheCheckpointToTheSlotsCompanion) {
  Bytes checkpoint = EncodeSaveSlotFile(SaveSlotBlocks{});
  Write("Save\\Save998.dat", checkpoint);
  // A stale companion of other content, which the save must replace.
  Write("Save\\_Save003.dat", Bytes{9, 9});
  gSaveSummaries[2].counter = 5;
  ASSERT_EQ(SaveSlot(2, 0), 1);
  EXPECT_EQ(Read("Save\\_Save003.dat"), checkpoint);
  EXPECT_EQ(gSaveSummaries[2].counter, 0);
  EXPECT_TRUE(host::FileExists("Save\\Save003.dat"));

  // Without a checkpoint the companion goes.
  host::DeleteFile("Save\\Save998.dat");
  // A companion kept from the earlier save would be put in place of the checkpoint on a later
  // load, though it does not belong to this save. It is therefore deleted.
  ASSERT_EQ(SaveSlot(2, 0), 1);
  EXPECT_FALSE(host::FileExists("Save\\_Save003.dat"));
}

TEST_F(SaveSlotTest, AFailedSaveKeepsTheOldSlotWithItsOwnCompanion) {
  Write("Save\\Save998.dat", EncodeSaveSlotFile(SaveSlotBlocks{}));
  ASSERT_EQ(SaveSlot(1, 0), 1);
  Bytes slot = Read("Save\\Save002.dat");
  Bytes companion = Read("Save\\_Save002.dat");
  SaveSlotBlocks other;
  other.record.label = 44;
  // The checkpoint now differs from the one in the companion. If SaveSlot copied it before the
  // slot itself was written, the old slot would end up with a foreign companion.
  Write("Save\\Save998.dat", EncodeSaveSlotFile(other));
  ASSERT_TRUE(host::CreateDirectory("Save\\Save002.dat.tmp"));
  EXPECT_EQ(SaveSlot(1, 0), 0);
  EXPECT_EQ(Read("Save\\Save002.dat"), slot);
  EXPECT_EQ(Read("Save\\_Save002.dat"), companion);
}

TEST_F(SaveSlotTest, AFailedSaveTellsThePlayerWhichSlotAndWhy) {
  ASSERT_TRUE(host::CreateDirectory("Save\\Save003.dat"));  // a folder where the slot would go
  // The message box names the file in Shift_JIS and gives the system's reason on a second line.
  EXPECT_EQ(SaveSlot(2, 0), 0);
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  // "Save\Save003.datを書き込めませんでした。"
  EXPECT_EQ(
      host::headless::MessageBoxes()[0].text_sjis,
      "Save\\Save003.dat\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5"
      "\x82\xb5\x82\xbd\x81\x42\nIs a directory");
  EXPECT_TRUE(host::FileExists("Save\\Config.dat")) << "the settings were saved first";
}

// Loading a save made from the save menu must not run into the same command again. From position
// 12 an ordinary save stays at 12, one from the menu goes to 13, and one from the menu with the
// cleared variable set goes to 14.
TEST_F(SaveSlotTest, ASaveFromTheSaveMenuResumesAfterItsCommand) {
  struct {
    int32_t wait, cleared, expected;
  } cases[] = {{WAIT_IDLE, 0, 12}, {WAIT_SAVE_MENU, 0, 13}, {WAIT_SAVE_MENU, 1, 14}};
  for (const auto& c : cases) {
    gGameContext->position = 12;
    gGameContext->variables[VAR_CLEARED] = c.cleared;
    WaitKind = c.wait;
    ASSERT_EQ(SaveSlot(0, 0), 1);
    GameContextRecord r{};
    ASSERT_EQ(ReadSaveSlot(&r, 0, 1), 1);
    EXPECT_EQ(r.position, c.expected) << c.wait << " " << c.cleared;
  }
}

// The reverse of saving: the companion of slot 7 becomes the checkpoint file, so the checkpoint
// matches the story just loaded and not the one that was running.
TEST_F(SaveSlotTest, LoadingPutsTheSlotsCompanionInPlaceOfTheCheckpoint) {
  ASSERT_EQ(WriteSaveSlot(StoryRecord(6), nullptr, 7), 1);
  Bytes companion = EncodeSaveSlotFile(SaveSlotBlocks{});
  Write("Save\\_Save008.dat", companion);
  Write("Save\\Save998.dat", Bytes{5, 5, 5});
  ASSERT_EQ(LoadSlot(7), 1);
  EXPECT_EQ(Read("Save\\Save998.dat"), companion);
  EXPECT_EQ(gGameContext->label, 6);
  EXPECT_STREQ(gGameContext->script_name, "Chapter01.bin");
  EXPECT_EQ(gGameContext->summary_counter, 0);
  EXPECT_EQ(gFlowState, 8);
}

// A save may hold any play time and shake. The loaded play time is a time
// of day's parts (hours not below 0, minutes and seconds 0-59) and goes on
// without overflowing; the shake is stepped without overflowing, its
// amplitude kept within 0 and the highest value.
TEST_F(SaveSlotTest, PlayTimeAndShakeAtTheIntegerLimitsFromASaveStaySound) {
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  // Follow "just past the clock": 5:60:60 loads as 5:59:59, and a second later both parts carry,
  // giving 6:00:00. In "highest" the carry reaches hours that are already INT32_MAX, so they stay.
  // The decay is subtracted once a frame: 64 less 30 is 34, while INT32_MAX less INT32_MIN would
  // overflow and is held at the top.
  struct Case {
    const char* name;
    int32_t play[3];  // hours, minutes, seconds as saved
    int32_t amplitude, decay;
    int32_t loaded[3];  // as loaded
    int32_t later[3];   // a second later
    int32_t amplitude_later;
  } cases[] = {
      {"highest", {kMax, kMax, kMax}, kMax, kMin, {kMax, 59, 59}, {kMax, 0, 0}, kMax},
      {"lowest", {kMin, kMin, kMin}, kMin, kMax, {0, 0, 0}, {0, 0, 1}, 0},
      {"just past the clock", {5, 60, 60}, kMin, 1, {5, 59, 59}, {6, 0, 0}, 0},
      {"ordinary", {1, 2, 3}, 64, 1, {1, 2, 3}, {1, 2, 4}, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gGameContext->Reset();
    gGameContext->play_hours = c.play[0];
    gGameContext->play_minutes = c.play[1];
    gGameContext->play_seconds = c.play[2];
    gGameContext->shake_amplitude = c.amplitude;
    gGameContext->shake_decay = c.decay;
    ASSERT_EQ(SaveSlot(3, 0), 1);
    // Wipes the values just saved, so what is checked below can only have come from the file.
    gGameContext->Reset();
    ASSERT_EQ(LoadSlot(3), 1);
    const GameContext& g = *gGameContext;
    EXPECT_EQ(g.play_hours, c.loaded[0]);
    EXPECT_EQ(g.play_minutes, c.loaded[1]);
    EXPECT_EQ(g.play_seconds, c.loaded[2]);
    // 30 frames make a second, whatever the frame count stood at.
    for (int32_t i = 0; i < 30; ++i) {
      CountPlayTime();
      ShakeScreen();
      EXPECT_GE(g.shake_amplitude, 0);
      // The offset shrinks with the amplitude: at 34 the screen may be at most 34 / 16 + 1 = 3
      // away from its place.
      EXPECT_LE(std::abs(gShakeX), g.shake_amplitude / 16 + 1);
    }
    EXPECT_EQ(g.play_hours, c.later[0]);
    EXPECT_EQ(g.play_minutes, c.later[1]);
    EXPECT_EQ(g.play_seconds, c.later[2]);
    EXPECT_EQ(g.shake_amplitude, c.amplitude_later);
  }
}

// LoadSlot has to judge the slot file before it touches anything else. The companion here is
// valid, so copying it first would destroy the checkpoint although the load then fails.
TEST_F(SaveSlotTest, ACorruptSlotIsRefusedWithNothingChanged) {
  ASSERT_EQ(WriteSaveSlot(StoryRecord(6), nullptr, 7), 1);
  Bytes slot = Read("Save\\Save008.dat");
  // One byte fewer than the sizes in the header add up to.
  slot.pop_back();
  Write("Save\\Save008.dat", slot);
  Write("Save\\_Save008.dat", EncodeSaveSlotFile(SaveSlotBlocks{}));
  Bytes checkpoint{5, 5, 5};
  Write("Save\\Save998.dat", checkpoint);
  gGameContext->label = 77;
  std::strcpy(gGameContext->script_name, "Running.bin");

  EXPECT_EQ(LoadSlot(7), 0);
  EXPECT_EQ(Read("Save\\Save998.dat"), checkpoint);
  EXPECT_EQ(gGameContext->label, 77);
  EXPECT_STREQ(gGameContext->script_name, "Running.bin");
  EXPECT_EQ(gFlowState, 0);
  // Rewriting starts by reading the slot, so a slot that does not read is refused and its bytes
  // stay as they are.
  EXPECT_EQ(RewriteSaveSlot(7), 0);
  EXPECT_EQ(Read("Save\\Save008.dat"), slot);
}

// With the dive flag set, SaveSlot takes the story from the checkpoint file and not from the
// running context. Without a readable checkpoint there is nothing to write, and the old slot must
// survive.
TEST_F(SaveSlotTest, ADiveSaveWritesTheCheckpointsStoryOrNothing) {
  gGameContext->dive_flag = 1;
  gGameContext->play_hours = 9;
  ASSERT_EQ(WriteSaveSlot(StoryRecord(2), nullptr, 0), 1);
  Bytes old = Read("Save\\Save001.dat");

  // No checkpoint, or one that does not read: nothing is written.
  EXPECT_EQ(SaveSlot(0, 0), 0);
  Write("Save\\Save998.dat", Bytes{1, 2, 3});
  EXPECT_EQ(SaveSlot(0, 0), 0);
  EXPECT_EQ(Read("Save\\Save001.dat"), old);

  SaveSlotBlocks checkpoint;
  checkpoint.record = StoryRecord(31);
  Bytes checkpoint_file = EncodeSaveSlotFile(checkpoint);
  Write("Save\\Save998.dat", checkpoint_file);
  ASSERT_EQ(SaveSlot(0, 0), 1);
  GameContextRecord r{};
  ASSERT_EQ(ReadSaveSlot(&r, 0, 1), 1);
  EXPECT_EQ(r.label, 31);
  // The play time is the exception: it comes from the running context (9 hours) and not from the
  // checkpoint (1 hour), so time played since the checkpoint is kept.
  EXPECT_EQ(r.play_time[0], 9);
  EXPECT_EQ(Read("Save\\_Save001.dat"), checkpoint_file);
}

// A rewrite reads the slot, puts in the running context's summary counter where that applies, and
// writes it back. Label 4 surviving shows that the rest of the running context does not leak into
// the slot.
TEST_F(SaveSlotTest, RewritingKeepsTheSlotsStory) {
  ASSERT_EQ(WriteSaveSlot(StoryRecord(4), nullptr, SLOT_CHECKPOINT), 1);
  gGameContext->summary_counter = 12;
  ASSERT_EQ(RewriteSaveSlot(SLOT_CHECKPOINT), 1);
  GameContextRecord r{};
  ASSERT_EQ(ReadSaveSlot(&r, SLOT_CHECKPOINT, 1), 1);
  EXPECT_EQ(r.label, 4);
  EXPECT_EQ(r.summary_counter, 0);  // the counter is copied only for slots up to 100
  ASSERT_EQ(WriteSaveSlot(StoryRecord(4), nullptr, 5), 1);
  ASSERT_EQ(RewriteSaveSlot(5), 1);
  ASSERT_EQ(ReadSaveSlot(&r, 5, 1), 1);
  EXPECT_EQ(r.summary_counter, 12);
}

TEST_F(SaveSlotTest, AStorySaveKeepsThePlayersTechniquesAndRecords) {
  // The progress of both players lives in global blocks and not in the context record.
  // WriteSaveSlot gathers it from there, so the test fills the blocks before writing.
  PlayerProgress& first = *PlayerProgressBlock(0);
  PlayerProgress& second = *PlayerProgressBlock(1);
  ResetPlayerProgress(&first);
  ResetPlayerProgress(&second);
  ASSERT_EQ(WAZA_Loadout_Select(4), 1);
  ASSERT_EQ(WAZA_Loadout_Put(2, 42), 1);
  first.waza[42].status = WAZA_ST_OWNED;
  first.waza[42].level = 2;
  first.waza[42].exp = 1234;
  first.waza[42].cost_reduction = 20;
  first.enemies[5].met = 1;
  first.enemies[5].battles = 3;
  first.best_chain_hits = 17;
  first.best_chain_damage = 4160;
  second.knockouts = 9;
  ASSERT_EQ(WriteSaveSlot(StoryRecord(5), nullptr, 2), 1);

  // Clears both blocks, so the values found after the read must come from the file.
  ResetPlayerProgress(&first);
  ResetPlayerProgress(&second);
  GameContextRecord back{};
  // With 0 as the last argument the read also restores the players' progress blocks, as the checks
  // below show.
  ASSERT_EQ(ReadSaveSlot(&back, 2, 0), 1);
  EXPECT_EQ(first.current_loadout, 4);
  EXPECT_EQ(CurrentLoadout(&first)->slots[2], 42);
  EXPECT_EQ(first.waza[42].status, WAZA_ST_OWNED);
  EXPECT_EQ(first.waza[42].level, 2);
  EXPECT_EQ(first.waza[42].exp, 1234);
  EXPECT_EQ(first.waza[42].cost_reduction, 20);
  EXPECT_EQ(first.enemies[5].battles, 3);
  EXPECT_EQ(first.best_chain_hits, 17);
  EXPECT_EQ(second.knockouts, 9);
  // StoryRecord never sets the best chain. The two values come from the first player's progress,
  // hits first and damage second.
  EXPECT_EQ(back.best_chain[0], 17);
  EXPECT_EQ(back.best_chain[1], 4160);
}

TEST_F(SaveSlotTest, ASlotWhoseProgressBlockIsDamagedIsRefusedWhole) {
  ResetPlayerProgress(PlayerProgressBlock(0));
  ResetPlayerProgress(PlayerProgressBlock(1));
  SaveSlotBlocks blocks;
  blocks.record = StoryRecord(8);
  ASSERT_TRUE(EncodePlayerProgress(PlayerProgressBlock(0), blocks.progress[0].data()));
  ASSERT_TRUE(EncodePlayerProgress(PlayerProgressBlock(1), blocks.progress[1].data()));
  // Damages the content of the second player's block before the file is encoded. The sizes still
  // add up, so only a check of the progress itself can find it.
  PutLe16(&blocks.progress[1][262], 10);  // no loadout 10
  Write("Save\\Save004.dat", EncodeSaveSlotFile(blocks));
  PlayerProgressBlock(0)->best_chain_hits = 5;
  gGameContext->label = 77;

  GameContextRecord back{};
  EXPECT_EQ(ReadSaveSlot(&back, 3, 0), 0);
  EXPECT_EQ(LoadSlot(3), 0);
  // The first player's block in the file is sound, yet it was not taken over. Both blocks have to
  // pass before either global one is changed, or a refused load would leave the players' progress
  // half replaced.
  EXPECT_EQ(PlayerProgressBlock(0)->best_chain_hits, 5);
  EXPECT_EQ(gGameContext->label, 77);
}

}  // namespace
