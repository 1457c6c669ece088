// The sample game made ready for survival runs from the title, and the
// tvo-headless runs on it. The title's survival entry is open (its bonus
// item won in the settings file), and a save made as a player makes one (a
// new game, the game menu over its first message, its save command and the
// save menu's first row) is there for the load menu the entry opens.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "adventure/records/system_data.h"
#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "host/files.h"
#include "support/test_support.h"

namespace tvo_test {

// The title's survival entry, the load menu's first row and its yes: the
// survival menu is up from frame 400.
inline constexpr const char* kToSurvivalMenu =
    "200 key 0x50\n205 key 0x50\n210 key Z\n255 key Z\n285 key Z\n";

class SurvivalRunTest : public SampleRunTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SampleRunTest::SetUp());
    WriteSettings(game_, [](SystemData* sd) { sd->item_switches[3] = 1; });
    ASSERT_EQ(Play("save", 560,
                   WithNewGame("370 click right\n405 key 0x50\n410 key 0x50\n"
                               "415 key 0x50\n420 key 0x50\n425 key Z\n470 key Z\n"
                               "500 key Z\n540 key X\n")),
              0);
    ASSERT_TRUE(host::FileExists(game_ + "/Save/Save001.dat"));
  }

  // A run of `frames` frames on the game folder `game` (the test's own when
  // empty) with the input given, its battle hashes kept.
  static HeadlessRun Survival(const std::string& name, int32_t frames, const std::string& input,
                              const std::vector<int32_t>& captures = {},
                              const std::string& game = "") {
    return HeadlessRun(frames, input, captures).Named(name).WithBattleHash().On(game);
  }
  // That run on the test's own folder; the exit status.
  int Play(const std::string& name, int32_t frames, const std::string& input,
           const std::vector<int32_t>& captures = {}) {
    return Headless(Survival(name, frames, input, captures));
  }
};

}  // namespace tvo_test
