// The technique editor on the sample game in debug mode: the player's model
// gets a new start speed for a step through the mecha list, the technique
// window and the speed dialog, and is saved. The file read back differs from
// the old one in that field only, and the next fight of the sample's player
// model starts the step with the edited speed (the step-start trace).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "debug/edit.h"
#include "game/headless_run.h"
#include "game/meka_models.h"
#include "host/dialog.h"
#include "host/files.h"
#include "host/headless/dialog_control.h"
#include "platform/app.h"
#include "platform/random.h"
#include "platform/util.h"
#include "stage/task.h"

namespace {

namespace hl = host::headless;

constexpr int32_t kPlayer = 0;
const char* const kWazaFile = "Dat\\Waza\\Vanguard.waz";

class EditWazaSampleTest : public battle_test::MekaWorldTest {
 protected:
  void SetUp() override {
    MekaWorldTest::SetUp();
    const std::string game = game_dir_ + "/sample";
    ASSERT_EQ(tvo_test::MakeSampleGame(game), 0);
    host::SetGameFolder(game);
    RememberWorkingDirectory();
    InstallMekaModels();
    hl::ResetDialogs();
    Edit_Init();
    debug_mode_ = DebugModeFlag;
    DebugModeFlag = 1;
  }
  void TearDown() override {
    DebugModeFlag = debug_mode_;
    hl::ResetDialogs();
    Edit_Init();
    MekaWorldTest::TearDown();
  }
  // The step-start trace lines of one fight of the player's model: its
  // technique 0 started on the ground and run to its end.
  std::vector<std::string> FightSteps() {
    const size_t seen = Traces().size();
    EXPECT_EQ(MEKA_Type_Load(kPlayer, 0), 1);
    TaskRecord* mecha = MEKA_Create(0, 1, kPlayer, 0, 4, 100, 100, 0, 0, 4);
    EXPECT_NE(mecha, nullptr);
    std::vector<std::string> steps;
    if (!mecha) return steps;
    GameSrand(20261219);
    EXPECT_EQ(WAZA_Start(mecha, 0), 1);
    for (int32_t frame = 0; frame < 300 && mecha->technique->technique; ++frame) Frame(mecha);
    EXPECT_EQ(mecha->technique->technique, nullptr) << "the technique did not end";
    TASK_Delete(mecha);
    MEKA_Type_Unload(kPlayer);
    const std::vector<std::string> lines = Traces();
    for (size_t i = seen; i < lines.size(); ++i) {
      if (lines[i].rfind("WAZA STEP: kind 0 type 0 waza 0 ", 0) == 0) steps.push_back(lines[i]);
    }
    return steps;
  }
  int32_t debug_mode_ = 0;
};

TEST_F(EditWazaSampleTest, AStepSpeedEditedAndSavedIsTheSpeedTheNextFightStartsItWith) {
  const std::vector<uint8_t> before = Read(kWazaFile);
  std::vector<WazaRecord> original;
  ASSERT_TRUE(DecodeWazaFile(before.data(), before.size(), &original));
  ASSERT_FALSE(original.empty());
  ASSERT_FALSE(original[0].steps.empty());
  ASSERT_NE(original[0].steps[0].speed.start[0], 640) << "the edit would change nothing";

  const std::vector<std::string> unedited = FightSteps();
  ASSERT_FALSE(unedited.empty());
  EXPECT_EQ(unedited[0].find("speed 640,640 "), std::string::npos) << unedited[0];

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

  // The next fight loads the saved file and starts step 0 at that speed.
  const std::vector<std::string> edited = FightSteps();
  ASSERT_EQ(edited.size(), unedited.size());
  EXPECT_EQ(edited[0].rfind("WAZA STEP: kind 0 type 0 waza 0 slot 0 step 0 speed 640,640 ", 0), 0u)
      << edited[0];
}

}  // namespace
