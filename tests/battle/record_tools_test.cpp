// Runs the built tvo-waz, tvo-tama, tvo-cpu, tvo-batvoice, tvo-progress and
// tvo-snapshot on files made by the game's own writers: dump then build
// gives back the same bytes, an edited text builds the edited record, and
// bad input is one line on standard error with status 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "battle/bat_voice.h"
#include "battle/battle_fixture.h"
#include "battle/battle_script.h"
#include "battle/cpu.h"
#include "battle/progress.h"
#include "battle/waza.h"

namespace {

using battle_test::Bytes;
using battle_test::CpuBuilder;
using battle_test::WazaBuilder;

struct ToolRun {
  int status;
  std::string out, err;
};

class RecordToolsTest : public battle_test::BattleTest {
 protected:
  std::string Path(const std::string& name) const { return game_dir_ + "/" + name; }
  static std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  ToolRun Tool(const std::string& tool, const std::string& args) {
    const std::string out = Path("stdout.txt"), err = Path("stderr.txt");
    const std::string cmd =
        std::string(TVO_BINARY_DIR "/") + tool + " " + args + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  }
  void WriteHost(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  // dump, then build the dump: the same bytes again; returns the dump.
  std::string RoundTrip(const std::string& tool, const Bytes& file) {
    Write("in.bin", file);
    const ToolRun dump = Tool(tool, "dump '" + Path("in.bin") + "'");
    EXPECT_EQ(dump.status, 0) << tool << ": " << dump.err;
    WriteHost("dump.txt", dump.out);
    const ToolRun build =
        Tool(tool, "build '" + Path("dump.txt") + "' -o '" + Path("out.bin") + "'");
    EXPECT_EQ(build.status, 0) << tool << ": " << build.err;
    EXPECT_EQ(Read("out.bin"), file) << tool;
    return dump.out;
  }
  // The text with one line's value replaced.
  static std::string Edit(std::string text, const std::string& line, const std::string& to) {
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) text.replace(at, line.size(), to);
    return text;
  }
};

TEST_F(RecordToolsTest, TechniqueAndBulletFilesComeBackByteForByte) {
  const std::vector<WazaRecord> records = {
      WazaBuilder("\x8bZ\x82\xa0 \"quoted\"").Steps({2, 0}).SpareBytes(0x5C).Build(),
      WazaBuilder("B").Steps({}).Build(), WazaBuilder().Build()};
  const Bytes file = EncodeWazaFile(records);
  for (const char* tool : {"tvo-waz", "tvo-tama"}) RoundTrip(tool, file);
  RoundTrip("tvo-waz", EncodeWazaFile({}));

  // An edited value builds into the record.
  const std::string dump = RoundTrip("tvo-waz", EncodeWazaFile({WazaBuilder("One").Build()}));
  WriteHost("edit.txt", Edit(dump, "hit.power 50", "hit.power 640"));
  ASSERT_EQ(Tool("tvo-waz", "build '" + Path("edit.txt") + "' -o '" + Path("e.waz") + "'").status,
            0);
  std::vector<WazaRecord> back;
  const Bytes built = Read("e.waz");
  ASSERT_TRUE(DecodeWazaFile(built.data(), built.size(), &back));
  EXPECT_EQ(back[0].steps[0].hit.power, 640);
}

TEST_F(RecordToolsTest, EnemyAiFilesComeBackByteForByte) {
  RoundTrip("tvo-cpu", EncodeCpuFile(CpuBuilder(2, {3, 0}, 2, true)));
  CpuData defaults;
  CPU_Data_Default(&defaults);
  const std::string dump = RoundTrip("tvo-cpu", EncodeCpuFile(defaults));
  EXPECT_NE(dump.find("trigger.own_mask 0x340f00"), std::string::npos);
}

TEST_F(RecordToolsTest, VoiceTablesAndProgressBlocksComeBackByteForByte) {
  BatVoiceTable table{};
  std::string("atk.wav").copy(table.names[0], 32);
  std::string(32, 'q').copy(table.names[47], 32);  // no terminator
  table.names[1][20] = 0x11;                       // a byte after an empty name
  const std::string dump = RoundTrip("tvo-batvoice", EncodeBatVoiceTable(table));
  EXPECT_NE(dump.find("attack.0 \"atk.wav\""), std::string::npos);

  auto block = std::make_unique<PlayerProgress>();
  ResetPlayerProgress(block.get());
  block->stale_address[2] = 0x40;
  block->waza[7].spare22[1] = 3;
  block->best_chain_damage = -5;
  Bytes bytes(PLAYER_PROGRESS_SIZE);
  ASSERT_TRUE(EncodePlayerProgress(block.get(), bytes.data()));
  RoundTrip("tvo-progress", bytes);
}

TEST_F(RecordToolsTest, BattleSnapshotsComeBackByteForByte) {
  // A block the game wrote holds little; every byte set shows that the
  // dump keeps the spare and padding bytes too.
  Bytes bytes(BATTLE_SNAPSHOT_SIZE);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  const std::string dump = RoundTrip("tvo-snapshot", bytes);
  EXPECT_NE(dump.find("meka.present"), std::string::npos);
  Bytes zeros(BATTLE_SNAPSHOT_SIZE, 0);
  RoundTrip("tvo-snapshot", zeros);
  Write("short.bin", Bytes(100, 0));
  EXPECT_EQ(Tool("tvo-snapshot", "dump '" + Path("short.bin") + "'").status, 1);
}

TEST_F(RecordToolsTest, FilesTheGameRefusesAndBadTextsAreOneLineAndStatusOne) {
  Bytes damaged = EncodeWazaFile({WazaBuilder().Build()});
  damaged.pop_back();
  Write("bad.waz", damaged);
  ToolRun r = Tool("tvo-waz", "dump '" + Path("bad.waz") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tvo-waz: "), std::string::npos);
  EXPECT_EQ(r.out, "");

  const std::string good = RoundTrip("tvo-cpu", EncodeCpuFile(CpuBuilder(1, {}, 0, false)));
  struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"a value out of range", Edit(good, "gait 0", "gait 256"), "not a number from 0 to 255"},
      {"a field out of order", Edit(good, "  gait 0\n", ""), "expected \"gait\""},
      {"a word for a number", Edit(good, "speed 100", "speed fast"), "not a number"},
      {"a line left over", good + "extra 1\n", "unexpected \"extra\""},
      {"a cut text", good.substr(0, good.find("walk ")), "the text ends before"},
  };
  for (const auto& c : cases) {
    WriteHost("bad.txt", c.text);
    r = Tool("tvo-cpu", "build '" + Path("bad.txt") + "' -o '" + Path("bad.cpu") + "'");
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("line "), std::string::npos) << c.name;
  }
  EXPECT_EQ(Tool("tvo-progress", "--help").status, 1);
  WriteHost("long.txt", "attack.0 \"" + std::string(33, 'x') + "\"\n");
  r = Tool("tvo-batvoice", "build '" + Path("long.txt") + "' -o '" + Path("v.dat") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("longer than its 32 bytes"), std::string::npos) << r.err;
}

}  // namespace
