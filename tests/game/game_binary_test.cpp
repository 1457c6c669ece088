// Starts the real game binary under SDL's dummy drivers: on an empty folder
// it shows the missing-disc message and ends by itself; on a minimal game
// folder it keeps running until SIGTERM ends it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "adventure/adv_test_folder.h"
#include "adventure/records/info_tables.h"
#include "support/test_support.h"

namespace {

// Starts the game in `game` with its standard error going to `err`.
pid_t StartGame(const std::string& game, const std::string& config, const std::string& err) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(game.c_str()) != 0) _exit(90);
  int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) ::dup2(fd, 2);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("TVO_CONFIG_DIR", config.c_str(), 1);
  std::string exe = std::string(TVO_BINARY_DIR) + "/tvo";
  execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
  _exit(91);
}

// Waits up to `seconds` for the game to end; false (and killed) if it did not.
bool WaitForExit(pid_t pid, int seconds, int* status) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  pid_t done = 0;
  while ((done = waitpid(pid, status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done != 0) return true;
  kill(pid, SIGKILL);
  waitpid(pid, status, 0);
  return false;
}

std::string ReadText(const std::string& path) {
  std::ifstream f(path);
  std::stringstream text;
  text << f.rdbuf();
  return text.str();
}

// A game folder that cannot start: the game shows its message (on the
// standard error under the dummy video driver) and ends with status 1.
TEST(GameBinary, AFailedStartUpIsShownAndEndsWithStatusOne) {
  struct Case {
    const char* name;
    bool minimal;            // the folder holds a minimal adventure
    const char* cut_font;    // a glyph font of it cut short, or null
    int skip_table;          // an information table left out, or -1
    const char* shown_utf8;  // what the message says, converted from Shift-JIS
  };
  const Case cases[] = {
      {"empty", false, nullptr, -1,
       "[TARVO VEKKE] Updateが見つかりません。TARVO VEKKEのGAME DISCを入れて起動して下さい"},
      {"font", true, "g0816.fnt", -1, "g0816.fnt"},
      {"table", true, nullptr, INFO_ITEM, "アイテムテーブルの初期化に失敗しました\nItemInfo.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string game = tvo_test::MakeTempDir(std::string("binary-") + c.name);
    const std::string config = tvo_test::MakeTempDir(std::string("binary-config-") + c.name);
    if (c.minimal) {
      ASSERT_TRUE(tvo_test::WriteMinimalAdventure(game, c.skip_table));
    }
    if (c.cut_font) {
      std::ofstream(game + "/Font/" + c.cut_font, std::ios::binary | std::ios::trunc) << "cut";
    }
    const std::string err = config + "/stderr.txt";
    pid_t pid = StartGame(game, config, err);
    ASSERT_GE(pid, 0);
    int status = 0;
    ASSERT_TRUE(WaitForExit(pid, 20, &status)) << "the game kept running";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadText(err).find(c.shown_utf8), std::string::npos) << ReadText(err);
  }
}

TEST(GameBinary, EndsOnSigtermAndSavesTheWindowMode) {
  std::string game = tvo_test::MakeTempDir("binary-game");
  std::string config = tvo_test::MakeTempDir("binary-config");
  ASSERT_TRUE(tvo_test::WriteMinimalAdventure(game));
  pid_t pid = StartGame(game, config, config + "/stderr.txt");
  ASSERT_GE(pid, 0);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0)
      << "the game ended by itself: " << ReadText(config + "/stderr.txt");
  // A second game on the same folder says so and ends; the first runs on.
  {
    const std::string second = tvo_test::MakeTempDir("binary-config-second");
    pid_t again = StartGame(game, second, second + "/stderr.txt");
    ASSERT_GE(again, 0);
    int again_status = 0;
    ASSERT_TRUE(WaitForExit(again, 20, &again_status)) << "the second game kept running";
    ASSERT_TRUE(WIFEXITED(again_status));
    EXPECT_EQ(WEXITSTATUS(again_status), 1);
    EXPECT_NE(ReadText(second + "/stderr.txt").find("このフォルダのゲームはすでに起動しています。"),
              std::string::npos)
        << ReadText(second + "/stderr.txt");
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0);
  }
  kill(pid, SIGTERM);
  if (!WaitForExit(pid, 20, &status)) FAIL() << "the game did not end after SIGTERM";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string text = ReadText(config + "/settings.txt");
  EXPECT_NE(text.find("\tWndMode\t4\t"), std::string::npos) << text;
  // The adventure side wrote its settings file on the way out.
  EXPECT_TRUE(std::ifstream(game + "/Save/Config.dat").good());
}

}  // namespace
