// The settings block and "Save\Config.dat": defaults, the file round trip,
// rejected and damaged files kept aside, values clamped after loading, and
// the colour scheme.
#include "adventure/records/system_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "adventure/records/save_slot.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/byte_io.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The default colours are packed in the screen's format, so the tests need a fixed one. The shifts
// run from blue at bit 0 to red at bit 11, and the masks are listed from red down.
void Set565() {
  ScreenPixelFormat = PixelFormatInfo{{31, 63, 31}, {3, 2, 3}, {0, 5, 11}, 0xF800, 0x07E0, 0x001F};
}

class SystemDataTest : public tvo_test::HostTest {
 protected:
  // The settings file lives in the "Save" folder, which must exist before a test writes into it.
  // The pixel format is set for each test because it is global.
  void SetUp() override {
    HostTest::SetUp();
    Set565();
    host::CreateDirectory("Save");
  }
  // The assertion ends this helper and not the calling test, so a failed write is reported while
  // the test carries on.
  void WriteConfig(const Bytes& bytes) {
    ASSERT_TRUE(host::WriteFileAtomic(CONFIG_PATH, bytes.data(), bytes.size()));
  }
  // Builds the eight header bytes of a settings file, two 32-bit numbers with the low byte first.
  static Bytes Le32(int32_t a, int32_t b) {
    Bytes out;
    RecordWriter w(&out);
    w.S32(a);
    w.S32(b);
    return out;
  }
};

TEST_F(SystemDataTest, DefaultsMatchTheSettingsTable) {
  SetSystemDataDefaults(&gSystemData);
  // Both tables end in three entries of 0xFFFF, the value that loading also puts in place of a key
  // out of range. The pad table has eight zeros and then one bit per entry, from 0x1 to 0x100.
  const uint16_t keys[20] = {0x50, 0x4F, 0x4B, 0x47, 0x48, 0x49, 0x4D, 0x51,   0x2C,   0x2D,
                             0x2E, 0x4C, 0x1F, 0x20, 0x02, 0x03, 0x01, 0xFFFF, 0xFFFF, 0xFFFF};
  const uint16_t pad[20] = {0,   0,   0,    0,    0,    0,    0,     0,      0x1,    0x2,
                            0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0xFFFF, 0xFFFF, 0xFFFF};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(gSystemData.key_map[i], keys[i]) << i;
    EXPECT_EQ(gSystemData.pad_map[i], pad[i]) << i;
  }
  // The values are copied when the table is built, so the defaults must already be in place. The
  // name goes into the failure message.
  struct {
    const char* name;
    int32_t value, expected;
  } fields[] = {
      {"bgm heard 0", gSystemData.bgm_heard[0], 1},
      {"bgm heard 1", gSystemData.bgm_heard[1], 0},
      {"voice switch 16", gSystemData.voice_switches[16], 1},
      {"screen mode", gSystemData.screen_mode_option, 0},
      {"menu at edge", gSystemData.menu_at_right_edge, 1},
      {"battle display", gSystemData.battle_display, 1},
      {"battle voices", gSystemData.battle_voices, 1},
      {"punctuation", gSystemData.punctuation_pauses, 1},
      {"help", gSystemData.help_balloons, 1},
      {"middle button", gSystemData.middle_button, 2},
      {"skip read only", gSystemData.skip_read_only, 1},
      {"text speed", gSystemData.text_speed, 2},
      {"effect speed", gSystemData.effect_speed, 2},
      {"backlog", gSystemData.backlog_size, 64},
      {"bgm volume", gSystemData.bgm_volume, 128},
      {"voice volume", gSystemData.voice_volume, 128},
      {"se volume", gSystemData.se_volume, 128},
      {"difficulty", gSystemData.difficulty, 1},
      {"movie quality", gSystemData.movie_quality, 0},
  };
  for (const auto& f : fields) EXPECT_EQ(f.value, f.expected) << f.name;
}

TEST_F(SystemDataTest, AnAllZeroBlockIsTheTenByteFile) {
  // The block holds more than 150,000 read positions, so it is allocated on the heap and not on
  // the stack.
  auto zero = std::make_unique<SystemData>();
  std::memset(zero.get(), 0, sizeof *zero);
  Bytes file = EncodeConfigFile(*zero);
  // The header is 100 and the unpacked size, 688640. Two zero bytes are the whole packed stream of
  // an empty block, which makes ten bytes.
  Bytes expected = Le32(100, 688640);
  expected.push_back(0);
  expected.push_back(0);
  EXPECT_EQ(file, expected);
  auto back = std::make_unique<SystemData>();
  // Filling the target with another value first shows that decoding writes the entire block and
  // does not rely on it being cleared.
  std::memset(back.get(), 0x5A, sizeof *back);
  ASSERT_TRUE(DecodeConfigFile(file.data(), file.size(), back.get()));
  EXPECT_EQ(std::memcmp(back.get(), zero.get(), sizeof *zero), 0);
}

TEST_F(SystemDataTest, SavedSettingsLoadBack) {
  SetSystemDataDefaults(&gSystemData);
  gSystemData.key_map[3] = 0x39;
  // This and the next line set the last element of their tables, so a block cut short or shifted
  // would show up in the comparison.
  gSystemData.cg_seen[179][39] = 1;
  gSystemData.read_positions[260 * 576 + 575] = 77;
  gSystemData.reserved_651704[100] = 0xAB;  // kept though nothing here reads it
  gSystemData.bgm_volume = 40;
  gSystemData.colour_scheme[5] = 0x1234;
  ASSERT_EQ(SaveSystemData(), 1);
  // Copied before the defaults overwrite the global block, to be compared byte for byte after
  // loading.
  auto saved = std::make_unique<SystemData>(gSystemData);

  // Without this reset, a load that did nothing would pass.
  SetSystemDataDefaults(&gSystemData);
  ASSERT_EQ(LoadSystemData(), 1);
  EXPECT_EQ(std::memcmp(&gSystemData, saved.get(), sizeof gSystemData), 0);
  // The pad takes the loaded key map.
  EXPECT_EQ(GamePad.key_map[3], 0x39);
}

TEST_F(SystemDataTest, NoFileKeepsTheDefaultsAndWritesNothing) {
  // A value other than the default, so that the 128 below proves that loading sets the defaults
  // itself when there is no file.
  gSystemData.bgm_volume = 3;
  EXPECT_EQ(LoadSystemData(), 0);
  EXPECT_EQ(gSystemData.bgm_volume, 128);
  EXPECT_FALSE(host::FileExists(CONFIG_PATH));
}

TEST_F(SystemDataTest, AFifoInPlaceOfTheFileKeepsTheDefaultsWithoutWaiting) {
  // mkfifo is a system call and needs the real path, not the game's own with a backslash.
  const std::string fifo = host::ResolvePath(CONFIG_PATH);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  gSystemData.bgm_volume = 3;
  int32_t loaded = 1;
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The load
  // therefore has to recognise that this is no regular file instead of hanging the game at its
  // start.
  EXPECT_TRUE(tvo_test::ReturnsPromptly(fifo, [&] { loaded = LoadSystemData(); }));
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(gSystemData.bgm_volume, 128);
}

// A settings file that does not read keeps the defaults and is moved aside,
// so the next save cannot overwrite the player's progress.
TEST_F(SystemDataTest, RejectedFilesAreKeptAsideAndTheDefaultsUsed) {
  // The good file holds values that differ from the defaults, so settings taken over from a
  // rejected file would be noticed below.
  SetSystemDataDefaults(&gSystemData);
  gSystemData.key_map[0] = 0x10;
  gSystemData.cg_seen[0][0] = 1;
  Bytes good = EncodeConfigFile(gSystemData);

  Bytes wrong_size = good;
  wrong_size[4] = 0xFF;  // 688639
  Bytes truncated(good.begin(), good.end() - 1);
  Bytes header_only = Le32(100, 688640);
  // The cases fail at different points: the header's size field, the end of the packed stream, a
  // stream that is not there, and a header shorter than its eight bytes.
  struct {
    const char* name;
    Bytes file;
  } cases[] = {{"size field 688639", wrong_size},
               {"last byte cut", truncated},
               {"no packed data", header_only},
               {"shorter than its header", Bytes{100, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left its file under this name. If it stayed, the next one would be put
    // aside under another name and the comparison would read the old bytes.
    host::DeleteFile("Save\\Config.dat.bad");
    WriteConfig(c.file);
    // Clears the trace, so the line found at the end belongs to this case.
    host::headless::ClearRecords();
    EXPECT_EQ(LoadSystemData(), 0);
    EXPECT_EQ(gSystemData.key_map[0], 0x50);
    EXPECT_EQ(gSystemData.cg_seen[0][0], 0);
    EXPECT_FALSE(host::FileExists(CONFIG_PATH));
    Bytes aside;
    // The rejected file is moved with its bytes unchanged, and the original name is free again.
    ASSERT_TRUE(host::ReadWholeFile("Save\\Config.dat.bad", &aside));
    EXPECT_EQ(aside, c.file);
    EXPECT_FALSE(host::headless::TraceLines().empty());
  }
}

// What decodes to the whole block reads, whatever follows its last code.
TEST_F(SystemDataTest, FilesWithOtherPaddingOrATrailingByteRead) {
  // Settings whose packed stream ends inside its last byte, so that byte
  // has padding bits (most settings give such a stream).
  Bytes good;
  uint8_t padding_bit = 0;
  SetSystemDataDefaults(&gSystemData);
  // Whether the last byte has spare bits depends on the packed data, so volumes are tried until
  // one gives such a stream. The loop ends with good and gSystemData describing the same settings.
  for (int32_t volume = 0; volume < 64 && padding_bit == 0; ++volume) {
    gSystemData.bgm_volume = volume;
    gSystemData.cg_seen[3][1] = 1;
    good = EncodeConfigFile(gSystemData);
    // The writer fills padding with 0 bits from the lowest up; setting the
    // lowest changes the decoded bytes unless it is padding.
    const size_t last = good.size() - 1;
    // Skips a file with nothing after its eight header bytes, and one whose lowest bit is already
    // 1 and so cannot be padding.
    if (good.size() < 9 || (good[last] & 1)) continue;
    Bytes probe = good;
    probe[last] |= 1;
    auto back = std::make_unique<SystemData>();
    // The bit counts as padding when the changed file still decodes, keeps the volume and packs
    // back to the original bytes. The last test catches a change anywhere else in the block.
    if (DecodeConfigFile(probe.data(), probe.size(), back.get()) && back->bgm_volume == volume &&
        EncodeConfigFile(*back) == good) {
      padding_bit = 1;
    }
  }
  ASSERT_EQ(padding_bit, 1) << "no settings stream with padding bits";
  const int32_t volume = gSystemData.bgm_volume;
  ASSERT_GE(good.size(), 9u);
  Bytes other_padding = good;
  other_padding[good.size() - 1] |= padding_bit;
  Bytes trailing = good;
  trailing.push_back(0xA5);
  for (const Bytes& file : {other_padding, trailing}) {
    WriteConfig(file);
    // The default volume is 128 and the volumes tried are below 64, so a value left over from here
    // cannot pass for a loaded one.
    SetSystemDataDefaults(&gSystemData);
    ASSERT_EQ(LoadSystemData(), 1);
    EXPECT_EQ(gSystemData.bgm_volume, volume);
    EXPECT_EQ(gSystemData.cg_seen[3][1], 1);
    EXPECT_FALSE(host::FileExists("Save\\Config.dat.bad"));
    // The next save writes the block as the writer packs it.
    ASSERT_EQ(SaveSystemData(), 1);
    Bytes saved;
    ASSERT_TRUE(host::ReadWholeFile(CONFIG_PATH, &saved));
    // Saving drops the odd padding and the extra byte, because the file is packed afresh from the
    // block.
    EXPECT_EQ(saved, good);
  }
}

TEST_F(SystemDataTest, ASecondBadFileDoesNotReplaceTheFirstKeptAside) {
  // Three bytes are less than a header, so both files are rejected. The first move frees the
  // original name, and the second has to find a new name for its copy, ending in 1.
  WriteConfig(Bytes{1, 2, 3});
  LoadSystemData();
  WriteConfig(Bytes{4, 5, 6});
  LoadSystemData();
  Bytes first, second;
  ASSERT_TRUE(host::ReadWholeFile("Save\\Config.dat.bad", &first));
  ASSERT_TRUE(host::ReadWholeFile("Save\\Config.dat.bad1", &second));
  EXPECT_EQ(first, (Bytes{1, 2, 3}));
  EXPECT_EQ(second, (Bytes{4, 5, 6}));
}

TEST_F(SystemDataTest, LoadedValuesAreBroughtIntoTheirRanges) {
  SetSystemDataDefaults(&gSystemData);
  // 0xFF is the highest key code that is kept. A larger one is not pulled down to it but becomes
  // 0xFFFF, since clamping would assign a different key.
  gSystemData.key_map[2] = 0x1FF;
  gSystemData.key_map[3] = 0xFF;
  // The other fields go to the nearest end of their range: text speed 99 to 4, effect speed -4 to
  // 1, a backlog of 0 to 1, volumes into 0 to 128, difficulty 7 to 2 and the special item 40 to 6.
  gSystemData.middle_button = 9;
  gSystemData.text_speed = 99;
  gSystemData.effect_speed = -4;
  gSystemData.backlog_size = 0;
  gSystemData.bgm_volume = 1000;
  gSystemData.voice_volume = -1;
  gSystemData.difficulty = 7;
  gSystemData.special_item = 40;
  ASSERT_EQ(SaveSystemData(), 1);
  ASSERT_EQ(LoadSystemData(), 1);
  EXPECT_EQ(gSystemData.key_map[2], 0xFFFF);
  EXPECT_EQ(gSystemData.key_map[3], 0xFF);
  EXPECT_EQ(gSystemData.middle_button, 2);
  EXPECT_EQ(gSystemData.text_speed, 4);
  EXPECT_EQ(gSystemData.effect_speed, 1) << "the slowest of the one range";
  EXPECT_EQ(gSystemData.backlog_size, 1);
  EXPECT_EQ(gSystemData.bgm_volume, 128);
  EXPECT_EQ(gSystemData.voice_volume, 0);
  EXPECT_EQ(gSystemData.difficulty, 2);
  EXPECT_EQ(gSystemData.special_item, 6);
}

TEST_F(SystemDataTest, AFailedSaveIsReportedAndLeavesTheOldFile) {
  SetSystemDataDefaults(&gSystemData);
  ASSERT_EQ(SaveSystemData(), 1);
  Bytes before;
  ASSERT_TRUE(host::ReadWholeFile(CONFIG_PATH, &before));
  // A folder where the temporary file would go makes the write fail.
  ASSERT_TRUE(host::CreateDirectory(std::string(CONFIG_PATH) + ".tmp"));
  // A changed setting, so that a save which did reach the file would alter its bytes.
  gSystemData.bgm_volume = 5;
  EXPECT_EQ(SaveSystemData(), 0);
  Bytes after;
  ASSERT_TRUE(host::ReadWholeFile(CONFIG_PATH, &after));
  // The new contents go to the temporary file first, so a failure there leaves the last good
  // settings intact.
  EXPECT_EQ(after, before);
}

// "Save\Config.datを書き込めませんでした。" and the host's reason, in a box
// captioned "エラー".
constexpr char kConfigNotWritten[] =
    "Save\\Config.dat\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5"
    "\x82\xb5\x82\xbd\x81\x42\nNot a directory";
// The text is in Shift-JIS, where the second byte of a character may be an ordinary ASCII code:
// the G and the [ here are halves of two-byte characters.
constexpr char kErrorCaption[] = "\x83G\x83\x89\x81[";

// A game folder the game cannot write in (here "Save" is a plain file, which
// stops root too): the first failed write of the run tells the player which
// file and why, later ones are only traced, settings and saves alike.
TEST_F(SystemDataTest, TheFirstFailedWriteOfARunTellsThePlayerWhichFileAndWhy) {
  // The folder made in SetUp has to go before a file can take its name. It is still empty, which
  // this call requires.
  std::filesystem::remove(game_dir_ + "/Save");
  std::ofstream(game_dir_ + "/Save") << "not a folder";
  SetSystemDataDefaults(&gSystemData);
  EXPECT_EQ(SaveSystemData(), 0);
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(host::headless::MessageBoxes()[0].text_sjis, kConfigNotWritten);
  EXPECT_EQ(host::headless::MessageBoxes()[0].caption_sjis, kErrorCaption);

  // A second failure in the same run still returns 0 but adds no box, and a failed save slot
  // shares that limit with the settings.
  EXPECT_EQ(SaveSystemData(), 0);
  GameContextRecord record{};
  EXPECT_EQ(WriteSaveSlot(record, nullptr, 0), 0);
  EXPECT_EQ(host::headless::MessageBoxes().size(), 1u);
  size_t config = 0, slot = 0;
  for (const std::string& line : host::headless::TraceLines()) {
    // rfind with position 0 tests whether the line starts with the file name. The two bytes after
    // the name begin the Japanese part of the message.
    const bool is_config = line.rfind("Save\\Config.dat\x82\xf0", 0) == 0;
    const bool is_slot = line.rfind("Save\\Save001.dat\x82\xf0", 0) == 0;
    if (is_config || is_slot) {
      EXPECT_NE(line.find("Not a directory"), std::string::npos) << line;
    }
    config += is_config;
    slot += is_slot;
  }
  // Both failed settings writes are traced, including the one that was also shown in a box.
  EXPECT_EQ(config, 2u);
  EXPECT_EQ(slot, 1u);

  // The next run shows its first failure again.
  ResetAppState();
  EXPECT_EQ(WriteSaveSlot(record, nullptr, 0), 0);
  ASSERT_EQ(host::headless::MessageBoxes().size(), 2u);
  EXPECT_EQ(
      host::headless::MessageBoxes()[1].text_sjis,
      "Save\\Save001.dat\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5"
      "\x82\xb5\x82\xbd\x81\x42\nNot a directory");
}

TEST_F(SystemDataTest, SchemeColoursSwapElevenAndTwelveAndClampToSixteen) {
  ResetColourScheme();
  for (int32_t i = 0; i < SD_SCHEME_COLOURS; ++i) {
    // Each entry holds 1000 plus its index, so the returned colour tells which entry was read.
    gSystemData.colour_scheme[i] = static_cast<uint16_t>(1000 + i);
  }
  // 11 and 12 change places, and a number outside 0 to 16, on either side, gets entry 16 instead
  // of reading beyond the table.
  struct {
    int32_t n, entry;
  } cases[] = {{0, 0},   {10, 10}, {11, 12}, {12, 11}, {13, 13},
               {15, 15}, {16, 16}, {17, 16}, {-1, 16}};
  for (const auto& c : cases) EXPECT_EQ(GetSchemeColour(c.n), 1000 + c.entry) << c.n;
}

TEST_F(SystemDataTest, DefaultSchemePacksInTheScreenFormat) {
  ResetColourScheme();
  // (160, 240, 240) and (240, 204, 0) in 565.
  EXPECT_EQ(gSystemData.colour_scheme[0], (160 >> 3) << 11 | (240 >> 2) << 5 | (240 >> 3));
  // The blue of this colour is 0, so it adds no term. For red, 240 >> 3 is 30, and for green 204
  // >> 2 is 51.
  EXPECT_EQ(gSystemData.colour_scheme[1], (240 >> 3) << 11 | (204 >> 2) << 5);
  EXPECT_EQ(gSystemData.colour_scheme[16], (240 >> 3) << 11 | (240 >> 2) << 5 | (240 >> 3));
}

// The table is 261 rows of 576 entries, addressed as row x 576 + column. Each index needs its own
// check: (0, 576) would otherwise quietly land on the entry of (1, 0).
TEST_F(SystemDataTest, ReadPositionEntriesStayInsideTheBlock) {
  EXPECT_EQ(ReadPositionEntry(0, 0), &gSystemData.read_positions[0]);
  EXPECT_EQ(ReadPositionEntry(260, 575), &gSystemData.read_positions[260 * 576 + 575]);
  EXPECT_EQ(ReadPositionEntry(261, 0), nullptr);
  EXPECT_EQ(ReadPositionEntry(0, 576), nullptr);
  EXPECT_EQ(ReadPositionEntry(-1, 3), nullptr);
}

// Above 0 the level is (setting x 5000 - 640000) / 128, so 64 gives -2500 and 1 gives -4960, the
// division dropping the fraction. The setting 0 is a case of its own: the formula would give
// -5000, but silence needs -10000.
TEST(SoundVolumeLevel, HundredthsOfADecibelFromTheSetting) {
  EXPECT_EQ(SoundVolumeLevel(0), -10000);
  EXPECT_EQ(SoundVolumeLevel(128), 0);
  EXPECT_EQ(SoundVolumeLevel(64), -2500);
  EXPECT_EQ(SoundVolumeLevel(1), (5000 - 640000) / 128);
}

}  // namespace
