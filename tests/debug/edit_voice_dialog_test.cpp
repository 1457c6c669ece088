// The battle voice window on the headless host: opened from the AI
// editor, a pick heard and stored, a row cleared, "OK" writing the table
// and "ｷｬﾝｾﾙ" writing nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/meka.h"
#include "debug/edit.h"
#include "debug/edit_cpu.h"
#include "debug/edit_voice.h"
#include "host/dialog.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "host/headless/dialog_control.h"
#include "platform/formats/wave_format.h"
#include "platform/sound/battle_sound.h"

namespace {

using battle_test::Bytes;
namespace hl = host::headless;

// Windows, the edited voice table and the sound device are state shared across tests, so the setup
// and the teardown both reset them. Without that, one test's rows or open windows could show up in
// the next.
class EditVoiceDialogTest : public battle_test::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_EQ(InitSound(), 1);
    hl::ResetDialogs();
    Edit_Init();
    EditVoiceNames = BatVoiceTable{};
  }
  // Undoes the setup from the windows inward: the preview wave is released while the sound device
  // still exists, and the base fixture goes last because the steps before it run on what it set
  // up.
  void TearDown() override {
    hl::ResetDialogs();
    Edit_Init();
    Edit_ReleaseVoicePreview();
    Edit_SetCpuData(-1, nullptr);
    MEKA_Battle_Data_Clear();
    ReleaseSound();
    BattleTest::TearDown();
  }
  // Writes 0.2 seconds of mono 8-bit sound (4410 bytes at 22050 per second). Silence is 0x80 in
  // unsigned 8-bit PCM, so a constant 0xC0 mixes to non-zero samples, which is how a test can tell
  // that the wave plays.
  static void WriteWave(const std::string& path) {
    WaveFormat f{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
    std::vector<uint8_t> pcm(4410, 0xC0);
    std::vector<uint8_t> file = BuildPcmWav(f, pcm.data(), pcm.size());
    ASSERT_TRUE(host::WriteFileAtomic(path, file.data(), file.size()));
  }
  // The voice window of model 1, through the mecha list and the AI editor.
  static host::DialogHandle Open() {
    // Each click needs the window opened by the step before it, so the order is fixed. Row 1 of
    // the list leads to the table in Meka01.dat.
    Edit_OpenMekaList();
    host::DialogHandle list = hl::FindDialog(137);
    hl::Select(list, 1128, 1);
    hl::Click(list, 1041);
    hl::Click(hl::FindDialog(DLG_CPU_ALGORITHM), 1042);
    return hl::FindDialog(DLG_VOICE);
  }
};

TEST_F(EditVoiceDialogTest, APickIsHeardStoredAndSavedByOk) {
  WriteWave("Se\\Voice\\a01.wav");
  host::DialogHandle w = Open();
  ASSERT_NE(w, 0);
  EXPECT_EQ(host::DialogListCount(w, 1515), 48);
  // "      攻撃(1) : ------"
  EXPECT_EQ(host::DialogListRow(w, 1515, 0),
            "      "
            "\x8dU\x8c\x82"
            "(1) : ------");  // 攻撃
  // The chooser's answer has to be set before the double click, which asks for it at once.
  hl::SetFileChoice("Se\\Voice\\a01.wav");
  hl::DoubleClick(w, 1515, 5);
  ASSERT_EQ(hl::FileChooserRequests().size(), 1u);
  EXPECT_EQ(hl::FileChooserRequests()[0].folder, "Se\\Voice");
  const std::vector<int16_t> mixed = hl::MixAudio(2048);
  EXPECT_TRUE(std::any_of(mixed.begin(), mixed.end(), [](int16_t s) { return s != 0; }));
  EXPECT_EQ(host::DialogListRow(w, 1515, 5),
            "      "
            "\x89\xf1\x94\xf0"
            "(2) : a01.wav");  // 回避
  EXPECT_EQ(host::DialogListSelection(w, 1515), 5);
  // An empty status means the wave was loaded and lies in the voice folder.
  EXPECT_EQ(host::DialogGetText(w, EDIT_STATUS_CONTROL), "");
  hl::Click(w, 1);
  EXPECT_FALSE(host::DialogExists(w));
  const Bytes file = Read("Dat\\BatVoice\\Meka01.dat");
  // 48 records of 32 bytes each.
  ASSERT_EQ(file.size(), 1536u);
  // Row 5 starts at byte 5 * 32 = 160. The explicit length 8 keeps the terminator in the
  // comparison.
  EXPECT_EQ(std::string(file.begin() + 160, file.begin() + 168), std::string("a01.wav\0", 8));
  BatVoiceTable back;
  ASSERT_TRUE(DecodeBatVoiceTable(file.data(), file.size(), &back));
  EXPECT_EQ(BatVoice_Record_Name(back, 5), "a01.wav");
}

TEST_F(EditVoiceDialogTest, ClearAndCancelWriteNothingAndAMissingWaveIsSaid) {
  BatVoiceTable t{};
  // The table starts zeroed, so copying 7 characters still leaves the name terminated.
  memcpy(t.names[5], "old.wav", 7);
  Write("Dat\\BatVoice\\Meka01.dat", EncodeBatVoiceTable(t));
  host::DialogHandle w = Open();
  ASSERT_NE(w, 0);
  EXPECT_EQ(host::DialogListRow(w, 1515, 5),
            "      "
            "\x89\xf1\x94\xf0"
            "(2) : old.wav");  // 回避
  hl::Click(w, 1040);          // nothing selected: nothing cleared
  EXPECT_EQ(host::DialogListRow(w, 1515, 5),
            "      "
            "\x89\xf1\x94\xf0"
            "(2) : old.wav");  // 回避
  hl::Select(w, 1515, 5);
  hl::Click(w, 1040);
  EXPECT_EQ(host::DialogListRow(w, 1515, 5),
            "      "
            "\x89\xf1\x94\xf0"
            "(2) : ------");  // 回避
  // Clearing rewrites the row's text but must keep the selection.
  EXPECT_EQ(host::DialogListSelection(w, 1515), 5);
  // A chosen wave that cannot be loaded: stored, and the window says so.
  hl::SetFileChoice("Se\\Voice\\gone.wav");
  hl::DoubleClick(w, 1515, 6);
  EXPECT_EQ(host::DialogGetText(w, EDIT_STATUS_CONTROL),
            "gone.wav "
            "\x82\xaa\x81"
            "A\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
            "B");  // が、見つかりません。
  // A cancelled chooser changes nothing.
  hl::SetFileChoice("");
  hl::DoubleClick(w, 1515, 7);
  EXPECT_EQ(host::DialogListRow(w, 1515, 7),
            "      "
            "\x89\xf1\x94\xf0"
            "(4) : ------");  // 回避
  // By now row 5 is cleared and row 6 holds gone.wav, both only in memory; the file must still
  // equal the table written at the start.
  hl::Click(w, 2);
  EXPECT_FALSE(host::DialogExists(w));
  EXPECT_EQ(Read("Dat\\BatVoice\\Meka01.dat"), EncodeBatVoiceTable(t));
  // Opening again reads the file again.
  w = Open();
  EXPECT_EQ(host::DialogListRow(w, 1515, 5),
            "      "
            "\x89\xf1\x94\xf0"
            "(2) : old.wav");  // 回避
  // "OK" when the table cannot be written: the window stays, and says so.
  ASSERT_TRUE(host::DeleteFile("Dat\\BatVoice\\Meka01.dat"));
  // A folder under the file's name makes the write fail. The file has to be deleted first to free
  // the name.
  ASSERT_TRUE(host::CreateDirectory("Dat\\BatVoice\\Meka01.dat"));
  hl::Click(w, 1);
  EXPECT_TRUE(host::DialogExists(w));
  EXPECT_NE(host::DialogGetText(w, EDIT_STATUS_CONTROL).find("Meka01.dat"), std::string::npos);
}

TEST_F(EditVoiceDialogTest, OkInAGameFolderWithoutVoicesMakesTheFolders) {
  for (const char* folder : {"Dat/BatVoice", "Se/Voice"}) {
    // Removes a folder only when it is empty, and returns false when it was not there, so the
    // assertion also confirms the starting state.
    ASSERT_TRUE(std::filesystem::remove(host::GameFolder() + "/" + folder)) << folder;
  }
  host::DialogHandle w = Open();
  ASSERT_NE(w, 0);
  hl::Click(w, 1);
  EXPECT_FALSE(host::DialogExists(w));
  // With no table to read, every record is empty, and "OK" still writes the full 48 * 32 zero
  // bytes.
  EXPECT_EQ(Read("Dat\\BatVoice\\Meka01.dat"), Bytes(1536, 0));
  EXPECT_TRUE(host::IsDirectory("Se\\Voice"));
}

}  // namespace
