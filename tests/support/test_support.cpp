#include "support/test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "host/files.h"
#include "host/headless/headless.h"
#include "host/settings.h"

namespace tvo_test {

std::string MakeTempDir(const std::string& name) {
  const char* base = std::getenv("TMPDIR");
  std::string root =
      std::string(base && *base ? base : "/tmp") + "/tvo-tests-" + std::to_string(::getpid());
  std::filesystem::create_directories(root);
  static int counter = 0;
  std::string dir = root + "/" + name + "-" + std::to_string(++counter);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void HostTest::SetUp() {
  host::headless::Reset();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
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
