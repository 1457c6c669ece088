// The sample game made ready for survival runs from the title, and the
// tvo-headless runs on it. The title's survival entry is open (its bonus
// item won in the settings file), and a save made as a player makes one (a
// new game, the game menu over its first message, its save command and the
// save menu's first row) is there for the load menu the entry opens.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "adventure/records/system_data.h"
#include "game/headless_run.h"
#include "host/files.h"
#include "support/test_support.h"

namespace tvo_test {

// The title's survival entry, the load menu's first row and its yes: the
// survival menu is up from frame 400.
inline constexpr const char* kToSurvivalMenu =
    "200 key 0x50\n205 key 0x50\n210 key Z\n255 key Z\n285 key Z\n";

class SurvivalRunTest : public HostTest {
 protected:
  // `folder` names the test's temporary folder.
  explicit SurvivalRunTest(const char* folder) : folder_(folder) {}

  void SetUp() override {
    HostTest::SetUp();
    dir_ = MakeTempDir(folder_);
    game_ = dir_ + "/game";
    ASSERT_EQ(MakeSampleGame(game_), 0);
    WriteSettings(game_, [](SystemData* sd) { sd->item_switches[3] = 1; });
    ASSERT_EQ(Play("save", 560,
                   WithNewGame("370 click right\n405 key 0x50\n410 key 0x50\n"
                               "415 key 0x50\n420 key 0x50\n425 key Z\n470 key Z\n"
                               "500 key Z\n540 key X\n")),
              0);
    ASSERT_TRUE(host::FileExists(game_ + "/Save/Save001.dat"));
  }

  // The tvo-headless command of a run of `frames` frames on the game folder
  // `game` with the input given: its battle hashes in NAME.hash, its trace
  // in NAME.trace and each captured frame F in NAME-F.png.
  std::string Command(const std::string& name, const std::string& game, int32_t frames,
                      const std::string& input, const std::vector<int32_t>& captures = {}) {
    std::ofstream(Path(name + ".txt")) << input;
    std::string command = Quote(TVO_BINARY_DIR "/tvo-headless") + " --game " + Quote(game) +
                          " --frames " + std::to_string(frames) + " --input " +
                          Quote(Path(name + ".txt")) + " --battle-hash " +
                          Quote(Path(name + ".hash")) + " --trace " + Quote(Path(name + ".trace"));
    for (int32_t f : captures) {
      command += " --capture " + std::to_string(f) + ":" +
                 Quote(Path(name + "-" + std::to_string(f) + ".png"));
    }
    return command;
  }
  // That run on the test's own folder; the exit status.
  int Play(const std::string& name, int32_t frames, const std::string& input,
           const std::vector<int32_t>& captures = {}) {
    return Shell(Command(name, game_, frames, input, captures));
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_, game_;

 private:
  const char* folder_;
};

}  // namespace tvo_test
