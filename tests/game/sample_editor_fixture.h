// The editors on a fresh copy of the sample game: the battle world of the
// battle tests, the game's models installed, no dialog open and the editor
// state cleared before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "battle/battle_fixture.h"
#include "debug/edit.h"
#include "debug/edit_cpu.h"
#include "game/headless_run.h"
#include "game/meka_models.h"
#include "game/sample_run_fixture.h"
#include "host/files.h"
#include "host/headless/dialog_control.h"
#include "platform/shell/util.h"

namespace tvo_test {

class SampleEditorTest : public battle_test::MekaWorldTest, public SampleRun {
 protected:
  void SetUp() override {
    MekaWorldTest::SetUp();
    ASSERT_TRUE(MakeSampleRun(game_dir_ + "/sample"));
    host::SetGameFolder(game_);
    RememberWorkingDirectory();
    InstallMekaModels();
    host::headless::ResetDialogs();
    Edit_Init();
  }
  void TearDown() override {
    host::headless::ResetDialogs();
    Edit_Init();
    Edit_SetCpuData(-1, nullptr);
    MekaWorldTest::TearDown();
  }
};

}  // namespace tvo_test
