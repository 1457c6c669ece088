// tvo-headless itself on a small game folder: an error met while the game
// runs ends the run at once with status 1 and its message, a start-up that
// fails says why, and no run (ended by an error, a signal or SIGKILL) leaves
// its settings folder in the temporary folder for good.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "adventure/adv_test_folder.h"
#include "game/headless_run.h"
#include "support/test_support.h"

namespace {

using tvo_test::Quote;
using tvo_test::ReadText;

class HeadlessRunEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tvo_test::MakeTempDir("headless-tool");
    game_ = dir_ + "/game";
    temp_ = dir_ + "/tmp";
    std::filesystem::create_directories(temp_);
    std::filesystem::create_directories(game_);
    ASSERT_TRUE(tvo_test::WriteMinimalAdventure(game_));
  }
  // The run folders tvo-headless has left in its temporary folder.
  std::vector<std::string> Left() const {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(temp_)) {
      left.push_back(e.path().filename().string());
    }
    return left;
  }
  // Starts tvo-headless with `args`, its temporary folder `temp_` and its
  // standard error in `err_`.
  pid_t Start(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const std::string err = dir_ + "/err.txt";
    FILE* f = std::freopen(err.c_str(), "w", stderr);
    if (!f) _exit(90);
    setenv("TMPDIR", temp_.c_str(), 1);
    const std::string exe = TVO_BINARY_DIR "/tvo-headless";
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(91);
  }
  // Waits for the run's end, at most `limit`; -1 when it had to be killed.
  static int Wait(pid_t pid, std::chrono::milliseconds limit,
                  std::chrono::milliseconds* took = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() - start > limit) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (took) {
      *took = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Err() const { return ReadText(dir_ + "/err.txt"); }
  std::string dir_, game_, temp_;
};

TEST_F(HeadlessRunEnd, AnErrorDuringTheRunEndsItAtOnceWithItsMessage) {
  std::ofstream(dir_ + "/close.txt") << "5 dialog 1 close\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"a capture it cannot write",
       {"--capture", "5:/no/such/dir/x.png"},
       "tvo-headless: cannot write /no/such/dir/x.png\n"},
      {"a dialog line for a closed dialog",
       {"--input", dir_ + "/close.txt"},
       "tvo-headless: frame 5: dialog 1 is not open\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"--game", game_, "--frames", "10"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::chrono::milliseconds took{};
    EXPECT_EQ(Wait(Start(args), std::chrono::seconds(20), &took), 1) << Err();
    EXPECT_LT(took.count(), 1000);
    EXPECT_EQ(Err(), c.message);
    EXPECT_TRUE(Left().empty()) << Left()[0];
  }
}

TEST_F(HeadlessRunEnd, AFailedStartUpSaysWhy) {
  const std::string empty = dir_ + "/empty";
  std::filesystem::create_directories(empty);
  EXPECT_EQ(Wait(Start({"--game", empty, "--frames", "10"}), std::chrono::seconds(20)), 1);
  EXPECT_NE(Err().find("tvo-headless: the game did not start: Updateが見つかりません。"),
            std::string::npos)
      << Err();
  EXPECT_TRUE(Left().empty());
}

// The missing list names each file the game could not open once, by the
// name the game asked for; the minimal folder has no battle fonts.
TEST_F(HeadlessRunEnd, TheMissingListNamesEachFileNotFoundOnce) {
  const std::string list = dir_ + "/missing.txt";
  ASSERT_EQ(
      Wait(Start({"--game", game_, "--frames", "10", "--missing", list}), std::chrono::seconds(20)),
      0)
      << Err();
  std::istringstream lines(ReadText(list));
  std::set<std::string> files;
  bool font = false;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_EQ(line.rfind("file ", 0), 0u) << line;
    EXPECT_TRUE(files.insert(line).second) << "twice: " << line;
    font |= line.size() > 17 && line.compare(line.size() - 17, 17, "\\Dat\\Fnt10x10.fnt") == 0;
  }
  EXPECT_TRUE(font) << ReadText(list);
}

// A run stopped by a signal removes its folder on the way out; one killed
// outright cannot, and the next run removes it.
TEST_F(HeadlessRunEnd, AStoppedOrKilledRunLeavesNoSettingsFolder) {
  for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
    SCOPED_TRACE(sig);
    const pid_t pid = Start({"--game", game_, "--frames", "100000000"});
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 2000 && Left().empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(Left().size(), 1u);
    EXPECT_EQ(Left()[0], "tvo-headless-" + std::to_string(pid) + "-" +
                             Left()[0].substr(Left()[0].rfind('-') + 1));
    kill(pid, sig);
    EXPECT_EQ(Wait(pid, std::chrono::seconds(10)), 128 + sig);
    if (sig == SIGKILL) {
      EXPECT_EQ(Left().size(), 1u);
      EXPECT_EQ(Wait(Start({"--game", game_, "--frames", "2"}), std::chrono::seconds(20)), 0)
          << Err();
    }
    EXPECT_TRUE(Left().empty()) << Left()[0];
  }
}

}  // namespace
