// tvo-reopen and tvo-ranking over files made by the game's own writers:
// dump then build gives back the same bytes, an edited text builds the
// edited file, and files or texts the game refuses are status 1.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle/progress.h"
#include "battle_modes/wave.h"
#include "game/headless_run.h"
#include "platform/formats/byte_io.h"
#include "screens/menus/ranking_screen.h"
#include "support/test_support.h"

namespace {

using tvo_test::Quote;
using tvo_test::Shell;

// Drives the command-line tools through the shell on files in a temporary directory. Each test
// fills a struct, has the game's encoder turn it into bytes, and passes those to RoundTrip, which
// runs dump and build through Tool and returns the dump text for further checks. Edited texts and
// shortened files then go through Tool directly, with the exit status as the result.
class WaveToolsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = tvo_test::MakeTempDir("wave_tools"); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before a tool opens the file.
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // A file that can't be opened reads as an empty vector, so a missing output fails a comparison
  // with non-empty bytes.
  std::vector<uint8_t> Read(const std::string& name) {
    std::ifstream f(Path(name), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
  }
  // Each call overwrites out.txt and err.txt, so read them before the next call.
  int Tool(const std::string& tool, const std::string& args) {
    return Shell(std::string(TVO_BINARY_DIR "/") + tool + " " + args + " >" +
                 Quote(Path("out.txt")) + " 2>" + Quote(Path("err.txt")));
  }
  // dump, then build the dump: the same bytes again; returns the dump.
  std::string RoundTrip(const std::string& tool, const std::vector<uint8_t>& file) {
    Write("in.bin", file);
    EXPECT_EQ(Tool(tool, "dump " + Quote(Path("in.bin"))), 0)
        << tvo_test::ReadText(Path("err.txt"));
    const std::string dump = tvo_test::ReadText(Path("out.txt"));
    // The dump needs a file of its own, because the build below redirects its output over out.txt.
    std::ofstream(Path("dump.txt")) << dump;
    EXPECT_EQ(Tool(tool, "build " + Quote(Path("dump.txt")) + " -o " + Quote(Path("out.bin"))), 0)
        << tvo_test::ReadText(Path("err.txt"));
    EXPECT_EQ(Read("out.bin"), file) << tool;
    return dump;
  }
  std::string dir_;
};

TEST_F(WaveToolsTest, ResumeFilesComeBackByteForByteAndRefusedOnesAreStatusOne) {
  auto block = std::make_unique<PlayerProgress>();
  ResetPlayerProgress(block.get());
  block->current_loadout = 4;
  // A non-zero byte here shows that the text form carries this field too.
  block->stale_address[2] = 0x5A;  // kept as read
  block->waza[7].level = 2;
  WaveStateRecord state{};
  state.wave = 33;
  state.hp = 1500;
  state.techniques[3].exp = 999;
  std::vector<uint8_t> file(WAVE_REOPEN_SIZE);
  ASSERT_TRUE(Wave_Reopen_Encode(*block, state, file.data()));
  std::string dump = RoundTrip("tvo-reopen", file);
  EXPECT_NE(dump.find("wave 33"), std::string::npos);
  EXPECT_NE(dump.find("progress.current_loadout 4"), std::string::npos);
  // An edit builds the edited file; a wave the game refuses does not build.
  const size_t at = dump.find("wave 33");
  // "wave 33" is 7 characters long, so at + 7 resumes right behind it and the rest of the dump
  // stays as it was.
  std::ofstream(Path("edit.txt")) << dump.substr(0, at) + "wave 34" + dump.substr(at + 7);
  ASSERT_EQ(Tool("tvo-reopen", "build " + Quote(Path("edit.txt")) + " -o " + Quote(Path("e.bin"))),
            0);
  // The wave is stored as a little-endian 32-bit number directly behind the progress block.
  EXPECT_EQ(GetLeS32(Read("e.bin").data() + PLAYER_PROGRESS_SIZE), 34);
  std::ofstream(Path("bad.txt")) << dump.substr(0, at) + "wave 999" + dump.substr(at + 7);
  EXPECT_EQ(Tool("tvo-reopen", "build " + Quote(Path("bad.txt")) + " -o " + Quote(Path("b.bin"))),
            1);
  // One byte less than WAVE_REOPEN_SIZE is enough for a refusal.
  file.pop_back();
  Write("short.bin", file);
  EXPECT_EQ(Tool("tvo-reopen", "dump " + Quote(Path("short.bin"))), 1);
}

TEST_F(WaveToolsTest, RankingFilesComeBackByteForByte) {
  RankingRecord records[RANKING_ENTRIES] = {};
  records[0] = RankingRecord{120, 2004, 2, 29, 23, 59, 1};
  // Values that are no real score or date, such as month 0 or second 99, must survive the round
  // trip unchanged.
  records[1] = RankingRecord{-7, -1, 0, 0, 0, 0, 99};
  std::vector<uint8_t> file(RANKING_FILE_SIZE);
  Ranking_Encode(records, file.data());
  const std::string dump = RoundTrip("tvo-ranking", file);
  EXPECT_NE(dump.find("score 120"), std::string::npos);
  // Only the length changes from the file that just passed, so the length alone causes the
  // refusal.
  file.resize(279);
  Write("short.bin", file);
  EXPECT_EQ(Tool("tvo-ranking", "dump " + Quote(Path("short.bin"))), 1);
}

}  // namespace
