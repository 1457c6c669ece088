/*
 * Gives each test its own game and settings folders and forces file failures and blocked reads on
 * demand. HostTest::SetUp makes both folders through MakeTempDir, under one root named after the
 * process id, and resets the layers last, once the host points at them. TearDown detaches the host
 * before it deletes them, and RemoveTempRoot clears the root at exit.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "host/files.h"
#include "host/headless/headless.h"
#include "host/settings.h"

namespace tvo_test {

namespace {

// The process's folder of temporary folders, removed when the process ends
// (kept when TVO_KEEP_TEST_FILES is set, for looking at what a test left).
std::string& TempRoot() {
  static std::string root;
  return root;
}

void RemoveTempRoot() {
  if (std::getenv("TVO_KEEP_TEST_FILES") || TempRoot().empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(TempRoot(), ignored);
}

}  // namespace

void BlockWrites(const std::string& game_path) {
  std::filesystem::create_directories(host::ResolvePath(game_path + ".tmp") + "/in-the-way");
}

std::string MakeTempDir(const std::string& name) {
  const char* base = std::getenv("TMPDIR");
  std::string root =
      std::string(base && *base ? base : "/tmp") + "/tvo-tests-" + std::to_string(::getpid());
  std::filesystem::create_directories(root);
  if (TempRoot().empty()) {
    TempRoot() = root;
    // Registered once, on the first call. TempRoot's string was constructed before this, so it is
    // destroyed only after the handler has run.
    std::atexit(RemoveTempRoot);
  }
  static int counter = 0;
  std::string dir = root + "/" + name + "-" + std::to_string(++counter);
  // An earlier process with the same id may have left a folder of this name.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

bool ReturnsPromptly(const std::string& fifo, const std::function<void()>& body) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    body();
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Read before the release below, which lets a stuck body finish and set done as well.
  const bool prompt = done;
  // Both ends at once satisfy a waiting opener of either kind; the close
  // then ends its reads.
  while (!done) {
    // Repeated until the body returns, since it may open the FIFO more than once.
    int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (fd >= 0) ::close(fd);
  }
  worker.join();
  return prompt;
}

void HostTest::SetUp() {
  host::headless::Reset();
  host::headless::SetKeepTraceLines(true);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterized tests have slashes in their names, which would turn into nested folders.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  game_dir_ = MakeTempDir(name + "-game");
  config_dir_ = MakeTempDir(name + "-config");
  host::SetGameFolder(game_dir_);
  host::SettingsSetDirectory(config_dir_);
  ResetLayerState();
}

void HostTest::TearDown() {
  host::SettingsSetDirectory("");
  host::SetGameFolder("");
  std::error_code ec;
  std::filesystem::remove_all(game_dir_, ec);
  std::filesystem::remove_all(config_dir_, ec);
}

}  // namespace tvo_test
