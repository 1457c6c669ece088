// Runs the built tvo-waz, tvo-tama, tvo-cpu, tvo-batvoice, tvo-progress and
// tvo-snapshot and tvo-replay on files made by the game's own writers: dump
// then build gives back the same bytes, an edited text builds the edited
// record, and bad input is one line on standard error with status 1.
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
#include "battle/replay.h"
#include "battle/waza.h"
#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/lzss_stream.h"

namespace {

using battle_test::Bytes;
using battle_test::CpuBuilder;
using battle_test::WazaBuilder;

// One finished run of a tool: its exit status, or -1 if it did not exit normally, and all it wrote
// to the two output streams.
struct ToolRun {
  int status;
  std::string out, err;
};

class RecordToolsTest : public battle_test::BattleTest {
 protected:
  std::string Path(const std::string& name) const { return game_dir_ + "/" + name; }
  // Reads in binary so that the bytes arrive unchanged; a file that cannot be opened gives an
  // empty string.
  static std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  // Runs the tool through the shell with its output sent to two files. Each run overwrites them,
  // so they are read into the result before returning. Arguments reach the shell as given, which
  // is why callers put paths in single quotes.
  ToolRun Tool(const std::string& tool, const std::string& args) {
    const std::string out = Path("stdout.txt"), err = Path("stderr.txt");
    const std::string cmd =
        std::string(TVO_BINARY_DIR "/") + tool + " " + args + " >'" + out + "' 2>'" + err + "'";
    // std::system returns a wait status, not the exit code, so it has to be taken apart with
    // WIFEXITED and WEXITSTATUS.
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  }
  void WriteHost(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is complete on disk
    // before a tool is started on it.
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  // dump, then build the dump: the same bytes again; returns the dump.
  std::string RoundTrip(const std::string& tool, const Bytes& file) {
    // Every call reuses in.bin, dump.txt and out.bin, so a test that needs a file for later gives
    // it another name. The checks are EXPECT because the function returns a value.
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
    // Replaces the first match. A text without the line is reported as a failure, since otherwise
    // an unedited text would be built and the test would prove nothing.
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) text.replace(at, line.size(), to);
    return text;
  }
};

TEST_F(RecordToolsTest, TechniqueAndBulletFilesComeBackByteForByte) {
  // The awkward cases for a text form: a name with quotes and bytes above 0x7F, a step list with
  // an empty step beside a filled one, spare bytes that are not zero, and a record with no steps.
  const std::vector<WazaRecord> records = {
      WazaBuilder("\x8bZ\x82\xa0 \"quoted\"").Steps({2, 0}).SpareBytes(0x5C).Build(),
      WazaBuilder("B").Steps({}).Build(), WazaBuilder().Build()};
  const Bytes file = EncodeWazaFile(records);
  // Technique and bullet files share one layout, so the same bytes go through both tools. The
  // empty list after it covers a file with no records.
  for (const char* tool : {"tvo-waz", "tvo-tama"}) RoundTrip(tool, file);
  RoundTrip("tvo-waz", EncodeWazaFile({}));

  // An edited value builds into the record.
  const std::string dump = RoundTrip("tvo-waz", EncodeWazaFile({WazaBuilder("One").Build()}));
  WriteHost("edit.txt", Edit(dump, "hit.power 50", "hit.power 640"));
  ASSERT_EQ(Tool("tvo-waz", "build '" + Path("edit.txt") + "' -o '" + Path("e.waz") + "'").status,
            0);
  std::vector<WazaRecord> back;
  const Bytes built = Read("e.waz");
  // Decoding with the game's own reader shows that the new value landed in the intended field,
  // which a comparison of texts would not.
  ASSERT_TRUE(DecodeWazaFile(built.data(), built.size(), &back));
  EXPECT_EQ(back[0].steps[0].hit.power, 640);
}

TEST_F(RecordToolsTest, EnemyAiFilesComeBackByteForByte) {
  RoundTrip("tvo-cpu", EncodeCpuFile(CpuBuilder(2, {3, 0}, 2, true)));
  CpuData defaults;
  CPU_Data_Default(&defaults);
  const std::string dump = RoundTrip("tvo-cpu", EncodeCpuFile(defaults));
  // The mask is written in hexadecimal, and the text must keep that form.
  EXPECT_NE(dump.find("trigger.own_mask 0x340f00"), std::string::npos);
}

TEST_F(RecordToolsTest, VoiceTablesAndProgressBlocksComeBackByteForByte) {
  BatVoiceTable table{};
  // copy writes no terminator. The short name ends properly because the table starts zeroed, and
  // 32 letters fill their entry to the last byte.
  std::string("atk.wav").copy(table.names[0], 32);
  std::string(32, 'q').copy(table.names[47], 32);  // no terminator
  table.names[1][20] = 0x11;                       // a byte after an empty name
  const std::string dump = RoundTrip("tvo-batvoice", EncodeBatVoiceTable(table));
  EXPECT_NE(dump.find("attack.0 \"atk.wav\""), std::string::npos);

  auto block = std::make_unique<PlayerProgress>();
  ResetPlayerProgress(block.get());
  // Sets bytes that carry no progress, and a negative number below, so the dump must write spare
  // bytes and signs for the build to match.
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
  // As 7 is odd, i * 7 + 3 runs through all 256 byte values before repeating: 3, 10, 17 and so on.
  // Neighbouring bytes differ, so a swapped or shifted field cannot go unnoticed.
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
  // The file has one record, so cutting its last byte leaves no whole record to dump and the file
  // is refused.
  damaged.pop_back();
  Write("bad.waz", damaged);
  ToolRun r = Tool("tvo-waz", "dump '" + Path("bad.waz") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tvo-waz: "), std::string::npos);
  // Nothing may reach standard output on failure, or a caller that redirects it could take a
  // partial text for a dump.
  EXPECT_EQ(r.out, "");

  const std::string good = RoundTrip("tvo-cpu", EncodeCpuFile(CpuBuilder(1, {}, 0, false)));
  // Each text is the good dump with one defect. The build reads the fields in a fixed order, so a
  // removed line is reported by the name it expected there. 256 is the first value that does not
  // fit the one-byte gait.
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
  r = Tool("tvo-progress", "--help");
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 finds a match at the very start or none, so this tests how the text
  // begins. Help goes to standard output with status 0, a wrong option to standard error with
  // status 1.
  EXPECT_EQ(r.out.rfind("usage: tvo-progress dump BLOCK", 0), 0u) << r.out;
  r = Tool("tvo-progress", "--frob");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("usage: tvo-progress dump BLOCK", 0), 0u) << r.err;
  // 33 letters are one more than an entry holds. The name stands in the first line, so its length
  // is reported before the missing entries can be.
  WriteHost("long.txt", "attack.0 \"" + std::string(33, 'x') + "\"\n");
  r = Tool("tvo-batvoice", "build '" + Path("long.txt") + "' -o '" + Path("v.dat") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("longer than its 32 bytes"), std::string::npos) << r.err;
}

// A technique file cut inside its last record dumps the whole records
// before the cut and says what it dropped; the text builds the file of those
// records. An enemy AI file whose count words differ from their repeats
// dumps with the repeats, and says so.
TEST_F(RecordToolsTest, DumpsOfFilesTheGameReadsOnlyInPartSayWhatTheyLeftOut) {
  const std::vector<WazaRecord> records = {WazaBuilder("One").Build(),
                                           WazaBuilder("Two").Steps({2}).Build()};
  Bytes cut = EncodeWazaFile(records);
  // Ten bytes off the end fall inside the second record and leave the first whole.
  cut.resize(cut.size() - 10);
  Write("cut.waz", cut);
  ToolRun r = Tool("tvo-waz", "dump '" + Path("cut.waz") + "'");
  EXPECT_EQ(r.status, 0);
  // The damage is reported where the second record starts, which is the size of a file holding the
  // first record alone.
  const size_t kept = EncodeWazaFile({records[0]}).size();
  EXPECT_NE(r.err.find("damaged from offset " + std::to_string(kept) + ": kept 1 of 2 records"),
            std::string::npos)
      << r.err;
  WriteHost("cut.txt", r.out);
  ASSERT_EQ(Tool("tvo-waz", "build '" + Path("cut.txt") + "' -o '" + Path("kept.waz") + "'").status,
            0);
  // The built file equals one written with a single record, so its count has been brought down
  // from 2 to what was kept.
  EXPECT_EQ(Read("kept.waz"), EncodeWazaFile({records[0]}));

  const Bytes agreeing = EncodeCpuFile(CpuBuilder(1, {1}, 0, false));
  Bytes differing = agreeing;
  PutLe16(&differing[46], 4);  // the header's move count; its repeat says 1
  Write("differ.cpu", differing);
  r = Tool("tvo-cpu", "dump '" + Path("differ.cpu") + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("1 count word(s) differ"), std::string::npos) << r.err;
  WriteHost("differ.txt", r.out);
  ASSERT_EQ(
      Tool("tvo-cpu", "build '" + Path("differ.txt") + "' -o '" + Path("agree.cpu") + "'").status,
      0);
  // The text carries the repeat's count of 1, so building writes it to both places and removes the
  // 4 put into the header.
  EXPECT_EQ(Read("agree.cpu"), agreeing);
}

// Packs replay contents with LzssPack. When a dump says stream_size 0, building must arrive at
// this same stream from the fields alone.
Bytes PackedReplay(const Bytes& contents) {
  Bytes file;
  LzssPack(contents.data(), static_cast<uint32_t>(contents.size()), &file);
  return file;
}

TEST_F(RecordToolsTest, ReplaysComeBackByteForByte) {
  auto d = std::make_unique<ReplayData>();
  d->start_time = -77;
  d->play_position = 3;
  d->wave_reached = 2;
  d->techniques[12] = 299;
  // Wave 0 has values in its fields and wave 1 just one, bars -1. That is enough for wave 1 to be
  // dumped with its zero fields, while the all-zero wave 2 is skipped.
  d->waves[0] = ReplayWave{1500, 2, 40, {{-3, 2, 12345}}};
  d->waves[1].bars = -1;
  d->technique_block[4].exp = 7;
  d->technique_block[4].spare22[0] = 0x99;
  // Three equal words make one pad entry with frames 3, and 0xFFFF is the mark dumped as wave_end,
  // which splits the words into waves.
  d->words = {0x10, 0x10, 0x10, 0xFFFF, 0x1FFF, 0, 0xFFFF, 0xFFFF};
  // The counts are kept apart from the vector and have to be set to its 8 words before encoding.
  d->word_count = d->capacity = static_cast<uint32_t>(d->words.size());
  const Bytes contents = ReplayEncode(*d);
  const std::string dump = RoundTrip("tvo-replay", PackedReplay(contents));
  for (const char* line : {"start_time -77", "index 1\n  bar_remainder 0\n  bars -1",
                           "pad\n  word 0x10\n  frames 3\nwave_end\npad\n  word 0x1fff",
                           "block4.spare22 99 00", "tail_size 2\nstream_size 0"}) {
    EXPECT_NE(dump.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(dump.find("index 2"), std::string::npos);  // all-zero waves are left out

  // What another encoder wrote, contents longer than the words, bytes after
  // the stream: all kept.
  Bytes literal;
  RecordWriter w(&literal);
  w.U32(static_cast<uint32_t>(contents.size()));
  w.U32(static_cast<uint32_t>(contents.size()));
  w.Zeros((contents.size() + 7) / 8);
  w.U32(static_cast<uint32_t>(contents.size()));
  w.Bytes(contents.data(), contents.size());
  RoundTrip("tvo-replay", literal);
  // The three extra bytes lie inside the packed contents and 0xEE lies after the stream, so they
  // test two different places where bytes are left over.
  Bytes longer = contents;
  longer.insert(longer.end(), {1, 2, 3});
  Bytes trailing = PackedReplay(longer);
  trailing.push_back(0xEE);
  RoundTrip("tvo-replay", trailing);

  // An edited word builds into the file.
  WriteHost("edit.txt", Edit(dump, "word 0x1fff", "word 0x0101"));
  ASSERT_EQ(
      Tool("tvo-replay", "build '" + Path("edit.txt") + "' -o '" + Path("e.dat") + "'").status, 0);
  // The same change is made in the source data, which gives the file expected from the edited
  // text.
  d->words[4] = 0x0101;
  EXPECT_EQ(Read("e.dat"), PackedReplay(ReplayEncode(*d)));

  // A file the game refuses, a mark written as a word, a technique the game
  // refuses, a stream that is not the fields'.
  Bytes cut = PackedReplay(Bytes(contents.begin(), contents.end() - 3));
  Write("bad.dat", cut);
  ToolRun r = Tool("tvo-replay", "dump '" + Path("bad.dat") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tvo-replay: "), std::string::npos);
  // This dump carries its stream as well as the fields. Changing start_time in the text makes the
  // two disagree, and the build must refuse instead of choosing one.
  const std::string kept = RoundTrip("tvo-replay", literal);
  // The zero word becomes 0xffff, the value of the wave end mark, and technique 299, the last
  // valid one, becomes 300.
  for (const std::string& text : {Edit(dump, "word 0x0", "word 0xffff"), Edit(dump, "299", "300"),
                                  Edit(kept, "start_time -77", "start_time 5")}) {
    WriteHost("bad.txt", text);
    r = Tool("tvo-replay", "build '" + Path("bad.txt") + "' -o '" + Path("bad.out") + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    // No text in the loop may leave an output file, so the build has to find the error before it
    // creates one.
    EXPECT_FALSE(host::FileExists(Path("bad.out")));
  }
}

}  // namespace
