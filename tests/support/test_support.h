// Shared fixture pieces: a clean headless host, a fresh shell state, and a
// temporary game folder and settings folder for each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tvo_test {

// Makes a new empty folder under the test temp directory.
std::string MakeTempDir(const std::string& name);

// Runs `body` on a thread and waits up to two seconds for it to return. A
// body stuck opening or reading the FIFO at `fifo` is then let go (the
// FIFO's other end is opened and closed) so that the test still ends; the
// result says whether it returned in time.
bool ReturnsPromptly(const std::string& fifo, const std::function<void()>& body);

// Makes every write of the game file `game_path` fail, as a full or
// read-only disk would, also for root: a non-empty folder takes the name of
// its temporary file.
void BlockWrites(const std::string& game_path);

// Puts the globals of the layers a test program links back to their start
// values (one definition per program, tests/support/layer_reset_LAYER.cpp,
// calling its layer's reset: the host's tests have none). The test main runs
// it before every test, and HostTest again once the game folder is set.
void ResetLayerState();

// Resets the headless host (keeping its trace lines) and the layers' globals, lets every unwritten
// function trace its name again, points the game folder and the settings
// store at fresh temporary folders.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string game_dir_;
  std::string config_dir_;
};

}  // namespace tvo_test
