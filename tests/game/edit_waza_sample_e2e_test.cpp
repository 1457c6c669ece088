// The technique editor on the sample game in debug mode: the player's model
// gets a new start speed for a step through the mecha list, the technique
// window and the speed dialog, and is saved. The file read back differs from
// the old one in that field only, and in the sample's next battle the
// player's strikes start that step with the edited speed (the step-start
// trace of debug mode).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "debug/edit.h"
#include "game/headless_run.h"
#include "game/meka_models.h"
#include "game/sample_editor_fixture.h"
#include "host/dialog.h"
#include "host/files.h"
#include "host/headless/dialog_control.h"
#include "platform/shell/util.h"

namespace {

namespace hl = host::headless;

constexpr int32_t kPlayer = 0;
const char* const kWazaFile = "Dat\\Waza\\Vanguard.waz";

class EditWazaSampleTest : public tvo_test::SampleEditorTest {
 protected:
  // The player model's step-start trace lines of the sample's first fight,
  // run by tvo-headless from the game folder as it stands: debug mode typed
  // in at the start, the room's message clicked through, then strikes.
  std::vector<std::string> SampleBattleSteps(const std::string& name) {
    const std::string work = Path(name);
    std::filesystem::create_directories(work);
    EXPECT_EQ(tvo_test::BootAtLabel(game_, work, 13), 0);
    std::string input =
        "20 type velquorbint\n30 mouse 320 240\n60 click left\n90 click left\n"
        "120 click left\n150 keydown 0x4D\n158 keyup 0x4D\n";
    for (int32_t f = 165; f < 400; f += 12) input += std::to_string(f) + " key Z\n";
    EXPECT_TRUE(Plays(tvo_test::HeadlessRun(420, input).Named(name)));
    std::vector<std::string> steps;
    std::istringstream in(Trace(name));
    for (std::string line; std::getline(in, line);) {
      const std::string head = "trace: WAZA STEP: kind 0 type 0 ";
      if (line.rfind(head, 0) == 0) steps.push_back(line.substr(7));
    }
    return steps;
  }
};

TEST_F(EditWazaSampleTest, AStepSpeedEditedAndSavedIsTheSpeedTheNextFightStartsItWith) {
  const std::vector<uint8_t> before = Read(kWazaFile);
  std::vector<WazaRecord> original;
  ASSERT_TRUE(DecodeWazaFile(before.data(), before.size(), &original));
  ASSERT_FALSE(original.empty());
  ASSERT_FALSE(original[0].steps.empty());
  ASSERT_NE(original[0].steps[0].speed.start[0], 640) << "the edit would change nothing";

  const std::vector<std::string> unedited = SampleBattleSteps("unedited");
  ASSERT_FALSE(unedited.empty()) << "the player starts no technique";
  for (const std::string& line : unedited) {
    EXPECT_EQ(line.find("speed 640,640 "), std::string::npos) << line;
  }

  // F9's mecha list, "技" on the player's model, technique 0, step 0's
  // speed dialog: the start range becomes 640..640.
  Edit_OpenMekaList();
  host::DialogHandle meka_list = hl::FindDialog(DLG_MEKA_LIST);
  ASSERT_NE(meka_list, 0);
  hl::Select(meka_list, 1128, kPlayer);
  hl::Click(meka_list, 1040);
  host::DialogHandle waza = hl::FindDialog(DLG_WAZA_BRAIN);
  ASSERT_NE(waza, 0);
  hl::Select(waza, 1862, 0);
  host::DialogHandle step = hl::FindDialog(DLG_ALG_BRAIN);
  ASSERT_NE(step, 0);
  ASSERT_EQ(EditStepIndex, 0);
  hl::SetModalHandler([](host::DialogHandle h) {
    if (host::DialogId(h) != DLG_SPEED) return;
    hl::Type(h, 1523, "640");  // 初期値
    hl::Type(h, 1524, "640");
  });
  hl::Click(step, 5702);
  hl::Click(waza, 1512);  // 保存
  EXPECT_EQ(host::DialogGetText(waza, EDIT_STATUS_CONTROL), "");
  // F9 again gives the edit's references back.
  Edit_OpenMekaList();
  hl::ResetDialogs();
  ASSERT_EQ(MEKA_Battle_Data(kPlayer)->waza_refs, 0);

  // The file holds the edit and nothing else: the old records with the one
  // field changed encode to exactly its bytes, and only those four bytes
  // differ from the old file.
  const std::vector<uint8_t> after = Read(kWazaFile);
  std::vector<WazaRecord> expected = original;
  expected[0].steps[0].speed.start[0] = 640;
  expected[0].steps[0].speed.start[1] = 640;
  EXPECT_EQ(after, EncodeWazaFile(expected));
  ASSERT_EQ(after.size(), before.size());
  const size_t field = 2 + WAZA_RECORD_DISK_SIZE + offsetof(WazaStepData, speed);
  for (size_t i = 0; i < before.size(); ++i) {
    if (i >= field && i < field + 4) continue;
    ASSERT_EQ(before[i], after[i]) << "byte " << i;
  }

  // The next fight of the sample loads the saved file: every start of the
  // player's technique 0 begins its step 0 at the edited speed.
  const std::vector<std::string> edited = SampleBattleSteps("edited");
  ASSERT_FALSE(edited.empty()) << "the player starts no technique";
  int32_t edited_starts = 0;
  for (const std::string& line : edited) {
    if (line.rfind("WAZA STEP: kind 0 type 0 waza 0 slot 0 step 0 ", 0) != 0) continue;
    ++edited_starts;
    EXPECT_NE(line.find(" speed 640,640 "), std::string::npos) << line;
  }
  EXPECT_GT(edited_starts, 0);
}

}  // namespace
