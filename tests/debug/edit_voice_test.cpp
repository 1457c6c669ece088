// The battle voice editor: its rows, the file part a pick stores and the
// names it refuses, the table read and written for the edited model, and
// the preview heard through the game's sound device.
#include "debug/edit_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/meka.h"
#include "debug/edit.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "platform/formats/wave_format.h"
#include "platform/shell/util.h"
#include "platform/sound/battle_sound.h"

namespace {

using battle_test::Bytes;

class EditVoiceTest : public battle_test::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_EQ(InitSound(), 1);
    EditVoiceNames = BatVoiceTable{};
    EditMeka = 1;
  }
  void TearDown() override {
    Edit_ReleaseVoicePreview();
    EditMeka = -1;
    ReleaseSound();
    BattleTest::TearDown();
  }
  static void WriteWave(const std::string& path) {
    WaveFormat f{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
    std::vector<uint8_t> pcm(4410, 0xC0);
    std::vector<uint8_t> file = BuildPcmWav(f, pcm.data(), pcm.size());
    ASSERT_TRUE(host::WriteFileAtomic(path, file.data(), file.size()));
  }
  static std::string Record(int32_t n) {
    return std::string(EditVoiceNames.names[n], BATVOICE_RECORD_SIZE);
  }
};

// "攻撃", "回避", "その他"
const std::string kAttack = "\x8dU\x8c\x82";
const std::string kEvade = "\x89\xf1\x94\xf0";
const std::string kOther = "\x82\xbb\x82\xcc\x91\xbc";

TEST_F(EditVoiceTest, RowsShowTheKindRightAlignedTheVariantAndTheNameOrDashes) {
  EXPECT_EQ(Edit_LoadVoiceTable(), 0);
  std::vector<std::string> rows = Edit_VoiceRows();
  ASSERT_EQ(rows.size(), 48u);
  EXPECT_EQ(rows[0], "      " + kAttack + "(1) : ------");
  EXPECT_EQ(rows[47], "    " + kOther + "(4) : ------");
  // A record from disk with no terminator shows its first 31 bytes.
  memset(EditVoiceNames.names[6], 'x', BATVOICE_RECORD_SIZE);
  memcpy(EditVoiceNames.names[7], "v.wav", 6);
  rows = Edit_VoiceRows();
  EXPECT_EQ(rows[6], "      " + kEvade + "(3) : " + std::string(31, 'x'));
  EXPECT_EQ(rows[7], "      " + kEvade + "(4) : v.wav");
  EXPECT_EQ(Edit_FormatVoiceRow(48), "");
}

TEST_F(EditVoiceTest, APickStoresTheFilePartOfThePathInItsRecordOnly) {
  const std::string sjis_back = "\x83\x5c.wav";  // "ソ.wav": its 0x5C is no separator
  const std::string longest = std::string(27, 'n') + ".wav";
  const struct {
    int32_t row;
    std::string path, stored;
    VoiceChoice result;
  } cases[] = {
      {5, "C:\\game\\Voice\\BatVoice\\a01.wav", "a01.wav", VOICE_CHOICE_NOT_IN_SE},
      {6, "/home/dev/game/Se/Voice/atk.wav", "atk.wav", VOICE_CHOICE_STORED},
      {7, "bare.wav", "bare.wav", VOICE_CHOICE_NOT_IN_SE},
      {8, "C:\\x\\" + sjis_back, sjis_back, VOICE_CHOICE_NOT_IN_SE},
      {9, "C:\\x\\" + longest, longest, VOICE_CHOICE_NOT_IN_SE},
      {10, "C:\\x\\" + longest + "X", "", VOICE_CHOICE_TOO_LONG},
      {48, "C:\\x\\a.wav", "", VOICE_CHOICE_BAD_ROW},
      {-1, "C:\\x\\a.wav", "", VOICE_CHOICE_BAD_ROW},
  };
  WriteWave("Se\\Voice\\atk.wav");
  memset(EditVoiceNames.names[11], 'k', BATVOICE_RECORD_SIZE);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const BatVoiceTable before = EditVoiceNames;
    EXPECT_EQ(Edit_SetVoiceFile(c.row, c.path), c.result);
    for (int32_t n = 0; n < BATVOICE_RECORDS; ++n) {
      if (n == c.row && !c.stored.empty()) continue;
      EXPECT_EQ(memcmp(EditVoiceNames.names[n], before.names[n], BATVOICE_RECORD_SIZE), 0) << n;
    }
    if (!c.stored.empty()) {
      // The whole record is rewritten: the name, then zeros.
      std::string expected = c.stored;
      expected.resize(BATVOICE_RECORD_SIZE, '\0');
      EXPECT_EQ(Record(c.row), expected);
    }
  }
  // Row 5 is "回避" variant 2, the record at byte 160 of the file.
  const Bytes file = EncodeBatVoiceTable(EditVoiceNames);
  EXPECT_EQ(std::string(file.begin() + 160, file.begin() + 168), std::string("a01.wav\0", 8));
  EXPECT_EQ(Edit_FormatVoiceRow(5), "      " + kEvade + "(2) : a01.wav");
  EXPECT_EQ(Edit_ClearVoiceRow(5), 1);
  EXPECT_EQ(EditVoiceNames.names[5][0], 0);
  EXPECT_EQ(Edit_FormatVoiceRow(5), "      " + kEvade + "(2) : ------");
  EXPECT_EQ(Edit_ClearVoiceRow(48), 0);
}

TEST_F(EditVoiceTest, TheTableIsReadAndWrittenForTheEditedModel) {
  BatVoiceTable t{};
  memcpy(t.names[0], "one.wav", 7);
  t.names[0][20] = 0x55;  // after the terminator: kept as read
  Write("Dat\\BatVoice\\Meka01.dat", EncodeBatVoiceTable(t));
  ASSERT_EQ(Edit_LoadVoiceTable(), 1);
  EXPECT_EQ(Record(0), std::string(EditVoiceNames.names[0], 32));
  ASSERT_EQ(Edit_SetVoiceFile(47, "C:\\v\\last.wav"), VOICE_CHOICE_NOT_IN_SE);
  ASSERT_EQ(Edit_SaveVoiceTable(), 1);
  const Bytes saved = Read("Dat\\BatVoice\\Meka01.dat");
  ASSERT_EQ(saved.size(), 1536u);
  EXPECT_EQ(saved[20], 0x55);
  EXPECT_EQ(std::string(saved.begin() + 47 * 32, saved.begin() + 47 * 32 + 9),
            std::string("last.wav\0", 9));
  BatVoiceTable back;
  ASSERT_TRUE(DecodeBatVoiceTable(saved.data(), saved.size(), &back));
  EXPECT_EQ(BatVoice_Record_Name(back, 0), "one.wav");

  // Model 2 has no table: nothing of model 1's is left to be written as
  // model 2's, and a damaged table reads as none too.
  EditMeka = 2;
  EXPECT_EQ(Edit_LoadVoiceTable(), 0);
  EXPECT_EQ(Edit_FormatVoiceRow(0), "      " + kAttack + "(1) : ------");
  ASSERT_EQ(Edit_SaveVoiceTable(), 1);
  EXPECT_EQ(Read("Dat\\BatVoice\\Meka02.dat"), Bytes(1536, 0));
  EditMeka = 1;
  ASSERT_EQ(Edit_LoadVoiceTable(), 1);
  Write("Dat\\BatVoice\\Meka03.dat", Bytes(100, 'x'));
  EditMeka = 3;
  EXPECT_EQ(Edit_LoadVoiceTable(), 0);
  EXPECT_EQ(EncodeBatVoiceTable(EditVoiceNames), Bytes(1536, 0));
}

TEST_F(EditVoiceTest, AFailedSaveIsReportedAndLeavesTheOldFile) {
  // A folder where the file should be: the write cannot replace it.
  ASSERT_TRUE(host::CreateDirectory("Dat\\BatVoice\\Meka04.dat"));
  EditMeka = 4;
  EXPECT_EQ(Edit_SaveVoiceTable(), 0);
  EXPECT_TRUE(host::IsDirectory("Dat\\BatVoice\\Meka04.dat"));
  // A model without a stem has no file to write.
  EditMeka = 70;
  EXPECT_EQ(Edit_SaveVoiceTable(), 0);
  EXPECT_EQ(Edit_LoadVoiceTable(), 0);
}

TEST_F(EditVoiceTest, APreviewIsHeardOnceAndReplacesTheLastOne) {
  WriteWave("Se\\Voice\\hit.wav");
  const std::string path = MakePath("Se\\Voice\\hit.wav");
  ASSERT_EQ(Edit_PreviewVoice(path), 1);
  const std::vector<int16_t> mixed = host::headless::MixAudio(2048);
  EXPECT_TRUE(std::any_of(mixed.begin(), mixed.end(), [](int16_t s) { return s != 0; }));
  const size_t voices = host::headless::LiveVoices().size();
  ASSERT_EQ(Edit_PreviewVoice(path), 1);
  EXPECT_EQ(host::headless::LiveVoices().size(), voices);
  // A wave that is not there: nothing plays, the earlier one is let go, and
  // the dialog says so.
  EXPECT_EQ(Edit_PreviewVoice(MakePath("Se\\Voice\\none.wav")), 0);
  EXPECT_EQ(host::headless::LiveVoices().size(), voices - 1);
  const std::vector<int16_t> quiet = host::headless::MixAudio(2048);
  EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](int16_t s) { return s == 0; }));
  // "none.wav が、見つかりません。"
  EXPECT_EQ(Edit_VoiceChoiceText(VOICE_CHOICE_NOT_IN_SE, false, "C:\\Se\\Voice\\none.wav"),
            "none.wav \x82\xaa\x81\x41\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
            "\x42");
  EXPECT_NE(Edit_VoiceChoiceText(VOICE_CHOICE_NOT_IN_SE, true, "C:\\x\\a.wav").find("Se\\Voice"),
            std::string::npos);
  EXPECT_EQ(Edit_VoiceChoiceText(VOICE_CHOICE_STORED, true, "C:\\x\\a.wav"), "");
}

}  // namespace
