// Starts the real game binary on an empty folder under SDL's dummy drivers,
// lets it run for a second and ends it with SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/test_support.h"

namespace {

// Forks a child that becomes the game, with temporary folders for its working directory and its
// settings, then polls up to 20 seconds for a normal exit. The settings file is read only once the
// child has been reaped, so its writes are complete.
TEST(GameBinary, EndsOnSigtermAndSavesTheWindowMode) {
  std::string game = tvo_test::MakeTempDir("binary-game");
  std::string config = tvo_test::MakeTempDir("binary-config");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(game.c_str()) != 0) _exit(90);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TVO_CONFIG_DIR", config.c_str(), 1);
    std::string exe = std::string(TVO_BINARY_DIR) + "/tvo";
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit ends the child without running the exit handlers
    // inherited from the test process.
    _exit(91);
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  int status = 0;
  // Zero means the child is still running; a failed chdir or exec would normally have shown up
  // here.
  ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the game ended by itself";
  kill(pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the game did not end after SIGTERM";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream f(config + "/settings.txt");
  std::stringstream text;
  text << f.rdbuf();
  // The tabs on both sides make the match exact, so a value of 40 would not pass.
  EXPECT_NE(text.str().find("\tWndMode\t4\t"), std::string::npos) << text.str();
}

}  // namespace
