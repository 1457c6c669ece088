// Debug mode in the running sample game, played by tvo-headless on the
// folder tvo-sample makes: typed in at the title menu, it lets the overlay's
// info window show on its key (drawn with the sample's font sheet) and the
// function keys open the editors; each editor is then opened as the
// developer opens it, F9's mecha list and its buttons, the windows they
// open in turn and F10, and closed again, while the title stays on screen
// underneath. Before debug mode is typed, neither the overlay nor an editor
// opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "battle/waza.h"
#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "support/test_support.h"

namespace {

using tvo_test::Box;
using tvo_test::Crop;
using tvo_test::Image;
using tvo_test::Load;
using tvo_test::Mismatches;
using tvo_test::ReadText;

const std::string kSource = TVO_SOURCE_DIR;

// The info window at the top left, and the title menu's entries and logo as
// the title test crops them.
constexpr Box kInfoWindow = {8, 8, 166, 88};
constexpr Box kTitleEntries = {0, 16, 200, 280};
constexpr Box kTitleLogo = {100, 340, 440, 140};

// Pixels of the window's letters: the font sheet's grey, lighter than the
// title menu's dark plates under them.
int32_t GreyLetters(const Image& im) {
  int32_t n = 0;
  for (size_t i = 0; i < im.rgba.size(); i += 4) {
    const uint8_t* p = &im.rgba[i];
    if (p[0] >= 96 && std::abs(p[0] - p[1]) <= 8 && std::abs(p[1] - p[2]) <= 8) ++n;
  }
  return n;
}

// A technique data line of the trace without the sizes, which follow the
// sample's data: "trace: 技DATA LOAD No. 0:VANGUARD".
std::string WithoutSizes(const std::string& line) {
  const size_t open = line.find("（"), no = line.find("No.");
  if (open == std::string::npos || no == std::string::npos) return line;
  const size_t colon = line.find(':', no);
  const size_t end = std::min(line.find(':', colon + 1), line.find("］", colon));
  return line.substr(0, open) + " " + line.substr(no, end - no);
}

class SampleDebugMode : public tvo_test::SampleRunTest {
 protected:
  // The run's exit status; its trace and standard error are kept.
  int Run(int32_t frames, const std::string& input, const std::vector<int32_t>& captures) {
    return Headless(tvo_test::HeadlessRun(frames, input, captures).KeepingErrors());
  }
  std::string Errors() const { return ReadText(Path("run.err")); }
  // The trace's lines that start with one of `heads`, in order.
  std::vector<std::string> Lines(const std::vector<std::string>& heads) const {
    std::vector<std::string> out;
    std::istringstream in(Trace());
    for (std::string line; std::getline(in, line);) {
      for (const std::string& head : heads) {
        if (line.rfind(head, 0) == 0) out.push_back(WithoutSizes(line));
      }
    }
    return out;
  }
};

// The title menu is up from frame 199 on.
TEST_F(SampleDebugMode, OnlyOnceTypedInDoTheOverlayAndTheEditorKeysAnswer) {
  // Key 1 and the editors' keys before debug mode; then typed in, key 1
  // again.
  const std::string input =
      "205 key 1\n207 key F9\n209 key F10\n"
      "220 type velquorbint\n230 key 1\n";
  ASSERT_EQ(Run(241, input, {204, 215, 240}), 0) << Errors();
  EXPECT_TRUE(Lines({"dialog:"}).empty()) << "no editor opens outside debug mode";

  const Image before = Shown(204);
  EXPECT_EQ(Mismatches(before, Shown(215), 0), 0) << "key 1 shows nothing yet";
  const Image shown = Shown(240);
  EXPECT_GT(Mismatches(Crop(before, kInfoWindow), Crop(shown, kInfoWindow), 8), 1000)
      << "the info window's names and values";
  EXPECT_GT(GreyLetters(Crop(shown, kInfoWindow)), GreyLetters(Crop(before, kInfoWindow)) + 500);
  // The overlay lies over the game's own picture, which goes on as before.
  const Image title = Load(kSource + "/tests/game/data/e2e_title_window.png");
  EXPECT_EQ(Mismatches(Crop(shown, kTitleLogo), Crop(title, kTitleLogo), 8), 0);
}

TEST_F(SampleDebugMode, AClickOnADialogThatIsNotOpenEndsTheRun) {
  // F9 outside debug mode opens no mecha list to close.
  EXPECT_EQ(Run(240, "207 key F9\n220 dialog 137 close\n", {}), 1);
  EXPECT_NE(Errors().find("frame 220: dialog 137 is not open"), std::string::npos) << Errors();
}

TEST_F(SampleDebugMode, EachEditorOpensInTheRunningGameAndClosesAgain) {
  // The mecha list; "技" on the player's model (row 0) opens the technique
  // editor's three windows, and its step window's speed button the modal
  // speed dialog. F9 again ends that edit and shows the list; "行動" on the
  // enemy's model (row 1) opens the AI editor, whose buttons open the move,
  // combo and counter lists (with the row window of a list that has rows)
  // and the voice window, closed by its close box. F10 opens the bullet
  // editor in place of them all (the sample has no bullets, so its list
  // and step windows stay shut); its close box closes it.
  const std::string input =
      "20 type velquorbint\n"
      "230 key F9\n"
      "240 dialog 137 select 1128 0\n241 dialog 137 click 1040\n"
      "250 dialog 165 click 5702\n"
      "260 key F9\n"
      "270 dialog 137 select 1128 1\n271 dialog 137 click 1041\n"
      "280 dialog 138 click 1043\n285 dialog 138 click 1044\n"
      "290 dialog 138 click 1045\n295 dialog 138 click 1042\n"
      "300 dialog 166 close\n"
      "310 key F10\n"
      "330 dialog 118 close\n";
  ASSERT_EQ(Run(340, input, {339}), 0) << Errors();
  const std::vector<std::string> expected = {
      "dialog: open 137 メカ一覧",
      "trace: 技DATA LOAD No. 0:VANGUARD",
      "dialog: close 137 メカ一覧",
      "dialog: open 113 技：本体(WAZA_BRAIN)",
      "dialog: open 162 技：アルゴリズムリスト(WAZA_ALG_LIST)",
      "dialog: open 165 技：アルゴリズム情報(WAZA_ALG_BRAIN)",
      "dialog: modal 167 計算（速度）",
      "trace: 技DATA DEL No. 0:VANGUARD",
      "dialog: close 113 技：本体(WAZA_BRAIN)",
      "dialog: close 162 技：アルゴリズムリスト(WAZA_ALG_LIST)",
      "dialog: close 165 技：アルゴリズム情報(WAZA_ALG_BRAIN)",
      "dialog: open 137 メカ一覧",
      "trace: 技DATA LOAD No. 1:RAIDER",
      "dialog: close 137 メカ一覧",
      "dialog: open 138 敵アルゴリズム作成",
      "dialog: open 183 ＣＰＵ移動リスト",
      "dialog: open 182 CPU移動",
      "dialog: close 183 ＣＰＵ移動リスト",
      "dialog: close 182 CPU移動",
      "dialog: open 184 ＣＰＵコンボリスト",
      "dialog: open 185 CPU攻撃",
      "dialog: close 184 ＣＰＵコンボリスト",
      "dialog: close 185 CPU攻撃",
      "dialog: open 188 ＣＰＵ反撃リスト",
      "dialog: close 188 ＣＰＵ反撃リスト",
      "dialog: open 166 メカのボイス設定",
      "dialog: close 166 メカのボイス設定",
      "dialog: close 138 敵アルゴリズム作成",
      "dialog: open 118 弾：本体(TAMA_BRAIN)",
      "dialog: close 118 弾：本体(TAMA_BRAIN)",
  };
  EXPECT_EQ(Lines({"dialog:", "trace: 技DATA"}), expected);

  // The title menu stayed up underneath all along.
  const Image shown = Shown(339);
  const Image title = Load(kSource + "/tests/game/data/e2e_title_window.png");
  EXPECT_EQ(Mismatches(Crop(shown, kTitleEntries), Crop(title, kTitleEntries), 8), 0);
  EXPECT_EQ(Mismatches(Crop(shown, kTitleLogo), Crop(title, kTitleLogo), 8), 0);
}

// The editors driven through the running game's input lines as a person
// drives them: parameter dialogs opened from the step window and left with
// OK (the hit dialog with its count bytes at 255 among them), a step entry
// double-clicked and its sprite dialog confirmed, the AI editor's condition
// dialogs opened, all saved; one number typed into the speed dialog. The
// files saved differ from the sample's in those typed bytes only.
TEST_F(SampleDebugMode, DialogsOpenedAndConfirmedSaveOnlyWhatWasTyped) {
  namespace fs = std::filesystem;
  const auto data_files = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(game_dir_ + "/Dat")) {
      if (entry.is_regular_file()) files[entry.path().string()] = ReadText(entry.path().string());
    }
    return files;
  };
  const std::map<std::string, std::string> before = data_files();
  const std::string input =
      "20 type velquorbint\n"
      "230 key F9\n"
      "240 dialog 137 select 1128 0\n241 dialog 137 click 1040\n"
      "250 dialog 165 click 5706\n250 dialog 107 click 1040\n250 dialog 173 click 1\n"
      "250 dialog 107 click 1\n"
      "251 dialog 165 click 5707\n251 dialog 164 click 1\n"
      "252 dialog 165 click 5709\n252 dialog 119 click 1703\n252 dialog 174 click 1\n"
      "252 dialog 119 click 1\n"
      "253 dialog 165 click 5700\n253 dialog 176 click 1042\n253 dialog 176 click 1\n"
      "254 dialog 165 dblclick 1300 0\n254 dialog 115 click 1601\n254 dialog 115 click 1\n"
      "255 dialog 165 click 5702\n255 dialog 167 type 1523 640\n255 dialog 167 click 1\n"
      "256 dialog 113 click 1512\n"
      "260 key F9\n"
      "270 dialog 137 select 1128 1\n271 dialog 137 click 1041\n"
      "280 dialog 138 click 1043\n281 dialog 182 click 1041\n281 dialog 180 click 1040\n"
      "281 dialog 181 click 1\n281 dialog 180 click 1\n"
      "282 dialog 138 click 1040\n";
  ASSERT_EQ(Run(300, input, {}), 0) << Errors();
  for (const char* line :
       {"dialog: modal 107 ", "dialog: modal 173 ", "dialog: modal 164 ", "dialog: modal 174 ",
        "dialog: modal 177 ", "dialog: modal 115 ", "dialog: modal 172 ", "dialog: modal 181 "}) {
    EXPECT_EQ(Lines({line}).size(), 1u) << line;
  }
  const std::map<std::string, std::string> after = data_files();
  ASSERT_EQ(after.size(), before.size());
  const std::string waza = game_dir_ + "/Dat/Waza/Vanguard.waz";
  for (const auto& [name, bytes] : before) {
    ASSERT_TRUE(after.count(name)) << name;
    const std::string& now = after.at(name);
    ASSERT_EQ(now.size(), bytes.size()) << name;
    std::vector<size_t> changed;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (now[i] != bytes[i]) changed.push_back(i);
    }
    if (name != waza) {
      EXPECT_TRUE(changed.empty()) << name << " byte " << changed.front();
      continue;
    }
    // Technique 0, step 0: the speed's first start value, 640.
    const size_t field = 2 + WAZA_RECORD_DISK_SIZE + offsetof(WazaStepData, speed);
    EXPECT_EQ(static_cast<uint8_t>(now[field]) | static_cast<uint8_t>(now[field + 1]) << 8, 640);
    for (size_t i : changed) EXPECT_TRUE(i == field || i == field + 1) << "byte " << i;
  }
}

}  // namespace
