// Runs the built tvo-hell on progress files made by the game's writer:
// dump then build gives back the same bytes, an edited text builds the
// edited record, and a file of another size is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle_modes/hell.h"
#include "support/test_support.h"

namespace {

// Each test works on files inside game_dir_ and runs the tool as a separate process. Tool sends
// its stderr to err.txt, which is replaced on every run, so a test must read the messages of one
// run before starting the next.
class HellToolTest : public tvo_test::HostTest {
 protected:
  std::string Path(const std::string& name) const { return game_dir_ + "/" + name; }
  // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
  // before the tool starts.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::string Read(const std::string& name) const {
    std::ifstream f(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // The arguments go to the shell as they are, so callers quote their own paths and can add
  // redirections. An abnormal end gives -1, which keeps it apart from the exit code 1 of a
  // refusal.
  int Tool(const std::string& args) const {
    const std::string command =
        std::string("'") + TVO_BINARY_DIR + "/tvo-hell' " + args + " 2>'" + Path("err.txt") + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(HellToolTest, DumpThenBuildGivesTheSameBytesAndEditsCarryThrough) {
  HellSaveRecord save = {};
  // Four different bytes, so a changed byte order would show.
  save.battle_count = 0x01020304;
  for (int32_t i = 0; i < HELL_STAGE_COUNT; ++i) save.stage_status[i] = static_cast<uint8_t>(i % 5);
  save.gauges[0] = 100;
  save.gauges[5] = -3;  // out of range, but the file says so
  save.reserved[1] = 0xAB;
  std::vector<uint8_t> bytes(HELL_SAVE_SIZE);
  Hell_Save_Encode(save, bytes.data());
  Write("Hell.dat", bytes);
  ASSERT_EQ(Tool("dump '" + Path("Hell.dat") + "' >'" + Path("hell.txt") + "'"), 0)
      << Read("err.txt");
  ASSERT_EQ(Tool("build '" + Path("hell.txt") + "' -o '" + Path("again.dat") + "'"), 0)
      << Read("err.txt");
  EXPECT_EQ(Read("again.dat"), Read("Hell.dat"));

  std::string text = Read("hell.txt");
  const size_t at = text.find("gauges 100 ");
  ASSERT_NE(at, std::string::npos) << text;
  // The 11 characters of "gauges 100 " include the trailing space, so the next gauge stays a
  // separate number.
  text.replace(at, 11, "gauges 42 ");
  std::ofstream(Path("edited.txt")) << text;
  ASSERT_EQ(Tool("build '" + Path("edited.txt") + "' -o '" + Path("edited.dat") + "'"), 0)
      << Read("err.txt");
  const std::string edited = Read("edited.dat");
  ASSERT_EQ(edited.size(), size_t{HELL_SAVE_SIZE});
  HellSaveRecord back = {};
  ASSERT_TRUE(
      Hell_Save_Decode(reinterpret_cast<const uint8_t*>(edited.data()), edited.size(), &back));
  EXPECT_EQ(back.gauges[0], 42);
  // Fields that the edit did not touch must come through the text unchanged.
  EXPECT_EQ(back.battle_count, 0x01020304);
  EXPECT_EQ(back.reserved[1], 0xAB);
}

TEST_F(HellToolTest, OtherSizesAndBadTextsAreRefused) {
  // One byte under the record size is already enough for a refusal.
  Write("short.dat", std::vector<uint8_t>(HELL_SAVE_SIZE - 1, 0));
  EXPECT_EQ(Tool("dump '" + Path("short.dat") + "' >/dev/null"), 1);
  EXPECT_NE(Read("err.txt").find("tvo-hell"), std::string::npos);
  // This text stops after two stage values and has no gauges line.
  std::ofstream(Path("bad.txt")) << "battle_count 1\nstage_status 1 2\n";
  EXPECT_EQ(Tool("build '" + Path("bad.txt") + "' -o '" + Path("bad.dat") + "'"), 1);
}

}  // namespace
