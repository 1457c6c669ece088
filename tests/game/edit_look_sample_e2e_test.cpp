// Looking changes nothing: on the sample game every dialog of every editor
// is opened (the technique editor's windows on every technique, step and
// step entry, every parameter dialog and the dialogs they open in turn, the
// AI editor's header, lists, row windows and condition dialogs, the voice
// window), left with OK and, in a second pass, with cancel, and everything
// is saved. Every data file is then byte for byte what the sample wrote;
// the only file OK may add is a model's empty voice table.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/meka.h"
#include "battle/waza.h"
#include "debug/edit.h"
#include "debug/edit_cpu.h"
#include "debug/edit_voice.h"
#include "game/sample_editor_fixture.h"
#include "host/dialog.h"
#include "host/files.h"
#include "host/headless/dialog_control.h"

namespace {

namespace hl = host::headless;
namespace fs = std::filesystem;

using Files = std::map<std::string, std::vector<uint8_t>>;

// The buttons of a modal dialog that open further modal dialogs.
const std::map<int32_t, std::vector<int32_t>> kModalOpeners = {{DLG_HIT, {1040, 1042, 1041}},
                                                               {DLG_FIRE, {1673, 1672, 1703}},
                                                               {DLG_TARGET, {1042}},
                                                               {DLG_SPR_BRAIN, {1601}},
                                                               {DLG_CPU_TRIGGER, {1040, 1041}}};
// The step window's parameter buttons.
constexpr int32_t kStepButtons[] = {5700, 5701, 1789, 5702, 5703, 5704, 5714, 5705, 5710,
                                    5711, 5706, 5707, 5708, 1052, 1053, 5709, 5712, 5713};

class EditLookSampleTest : public tvo_test::SampleEditorTest {
 protected:
  // Every file under the game's "Dat" folder.
  static Files DataFiles() {
    Files files;
    const fs::path root = fs::path(host::GameFolder()) / "Dat";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[fs::relative(entry.path(), root).string()] =
          std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  }

  // Each modal dialog opens its own modal dialogs, then is left by `leave_`.
  void SetModalLeave(int32_t leave) {
    leave_ = leave;
    hl::SetModalHandler([this](host::DialogHandle h) {
      modal_seen_.insert(host::DialogId(h));
      const auto openers = kModalOpeners.find(host::DialogId(h));
      if (openers != kModalOpeners.end()) {
        for (int32_t control : openers->second) hl::Click(h, control);
      }
      hl::Click(h, leave_);
    });
  }

  host::DialogHandle OpenFromList(int32_t meka, int32_t button) {
    Edit_OpenMekaList();
    const host::DialogHandle list = hl::FindDialog(DLG_MEKA_LIST);
    EXPECT_NE(list, 0);
    hl::Select(list, 1128, meka);
    hl::Click(list, button);
    return list;
  }

  void LookAtTechniques(int32_t meka) {
    OpenFromList(meka, 1040);
    const host::DialogHandle waza = hl::FindDialog(DLG_WAZA_BRAIN);
    ASSERT_NE(waza, 0);
    const std::vector<WazaRecord>* table = WAZA_Table(meka);
    const int32_t records = table ? static_cast<int32_t>(table->size()) : 0;
    for (int32_t r = 0; r < records; ++r) {
      hl::Select(waza, 1862, r);
      const host::DialogHandle alg = hl::FindDialog(DLG_ALG_LIST);
      const host::DialogHandle step = hl::FindDialog(DLG_ALG_BRAIN);
      ASSERT_NE(alg, 0);
      ASSERT_NE(step, 0);
      const int32_t steps = static_cast<int32_t>((*table)[r].steps.size());
      for (int32_t s = 0; s < steps; ++s) {
        hl::Select(alg, 1103, s);
        for (int32_t button : kStepButtons) hl::Click(step, button);
        const int32_t entries = static_cast<int32_t>((*table)[r].steps[s].entries.size());
        for (int32_t e = 0; e < entries; ++e) hl::DoubleClick(step, 1300, e);
        ++steps_seen_;
      }
    }
    if (records == 0) return;  // nothing to save: the editor refuses
    hl::Click(waza, 1512);     // 保存
    EXPECT_EQ(host::DialogGetText(waza, EDIT_STATUS_CONTROL), "");
  }

  // Every row of a list of the AI editor, with the row window's condition
  // buttons clicked on each.
  void LookAtRows(int32_t list_dialog, int32_t list, int32_t row_dialog,
                  std::initializer_list<int32_t> buttons) {
    const host::DialogHandle h = hl::FindDialog(list_dialog);
    ASSERT_NE(h, 0);
    // The last row is the new-row line.
    for (int32_t row = 0; row + 1 < host::DialogListCount(h, list); ++row) {
      hl::Select(h, list, row);
      const host::DialogHandle window = hl::FindDialog(row_dialog);
      ASSERT_NE(window, 0) << row_dialog;
      for (int32_t button : buttons) hl::Click(window, button);
      ++rows_seen_;
    }
  }

  void LookAtAi(int32_t meka) {
    OpenFromList(meka, 1041);
    const host::DialogHandle header = hl::FindDialog(DLG_CPU_ALGORITHM);
    ASSERT_NE(header, 0);
    hl::Click(header, 1043);
    LookAtRows(DLG_CPU_MOVE_LIST, 1868, DLG_CPU_MOVE, {1041, 1054});
    hl::Click(header, 1044);
    const host::DialogHandle combos = hl::FindDialog(DLG_CPU_COMBO_LIST);
    ASSERT_NE(combos, 0);
    for (int32_t c = 0; c + 1 < host::DialogListCount(combos, 1129); ++c) {
      hl::Select(combos, 1129, c);
      if (host::DialogListCount(combos, 1245) > 1) {
        LookAtRows(DLG_CPU_COMBO_LIST, 1245, DLG_CPU_ATTACK, {1886});
      }
    }
    hl::Click(header, 1045);
    LookAtRows(DLG_CPU_COUNTER_LIST, 1942, DLG_CPU_COUNTER, {1933, 1926});
    hl::Click(header, 1042);
    const host::DialogHandle voice = hl::FindDialog(DLG_VOICE);
    ASSERT_NE(voice, 0);
    hl::Click(voice, leave_);
    EXPECT_FALSE(host::DialogExists(voice));
    hl::Click(header, 1040);  // 保存
  }

  int32_t leave_ = host::DLG_ID_OK;
  std::set<int32_t> modal_seen_;
  int32_t steps_seen_ = 0, rows_seen_ = 0;
};

TEST_F(EditLookSampleTest, EveryDialogLeftWithOkOrCancelSavesTheSameBytes) {
  const Files before = DataFiles();
  ASSERT_FALSE(before.empty());
  // Cancel first: OK then adds the voice tables the sample lacks.
  for (const int32_t leave : {host::DLG_ID_CANCEL, host::DLG_ID_OK}) {
    SCOPED_TRACE(leave == host::DLG_ID_OK ? "OK" : "cancel");
    SetModalLeave(leave);
    for (int32_t meka : {0, 1, 14}) {  // the sample's models
      LookAtTechniques(meka);
      LookAtAi(meka);
    }
    Edit_OpenTamaEditor();  // the sample's fights fire no bullets
    Edit_OpenMekaList();
    hl::ResetDialogs();
    Files after = DataFiles();
    for (auto it = after.begin(); it != after.end();) {
      const bool new_voices = !before.count(it->first) && it->first.rfind("BatVoice", 0) == 0;
      if (new_voices && leave == host::DLG_ID_OK) {
        EXPECT_EQ(it->second, std::vector<uint8_t>(BATVOICE_TABLE_SIZE, 0)) << it->first;
        it = after.erase(it);
      } else {
        ++it;
      }
    }
    for (const auto& [name, bytes] : after) EXPECT_TRUE(before.count(name)) << name;
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) {
      const std::vector<uint8_t>& now = after[name];
      ASSERT_EQ(now.size(), bytes.size()) << name;
      for (size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_EQ(now[i], bytes[i]) << name << " byte " << i;
      }
    }
  }
  // The walk reached every kind of modal dialog.
  for (int32_t id : std::initializer_list<int32_t>{
           DLG_SPEED, DLG_MOVE_DIR, DLG_CHIP_DIR, DLG_LASER_CHIP_DIR, DLG_JUMP, DLG_CAMERA,
           DLG_ZOOM, DLG_EFFECT, DLG_VIBRATION, DLG_TARGET, DLG_JUDGE, DLG_AFTERIMAGE, DLG_HIT,
           DLG_NOKE, DLG_FIRE, DLG_SPR_BRAIN, DLG_CPU_TRIGGER, DLG_CPU_STATE}) {
    EXPECT_TRUE(modal_seen_.count(id)) << id;
  }
  EXPECT_TRUE(modal_seen_.count(DLG_BULLET_FIRE) || modal_seen_.count(DLG_LASER_FIRE));
  EXPECT_GT(steps_seen_, 0);
  EXPECT_GT(rows_seen_, 0);
}

}  // namespace
