// Runs the built tvo-pac on folders and archives made here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/formats/byte_io.h"
#include "platform/shell/random.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// What one finished run of the tool left behind: both streams are complete by then, so a failed
// check can print them.
struct ToolRun {
  int status;  // exit status; -1 when killed by a signal
  std::string out, err;
};

// Binary mode keeps the bytes as they are on disk. A path that cannot be opened gives an empty
// string, so a missing file and an empty one look alike here.
std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes ReadBytes(const std::string& path) {
  std::string s = ReadText(path);
  return Bytes(s.begin(), s.end());
}

// Single quotes make the shell take spaces and backslashes literally. The text must hold no single
// quote itself, which would end the quoting early.
std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

class PacToolTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = tvo_test::MakeTempDir("pac-tool"); }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs tvo-pac through the shell and waits for it. The arguments are pasted in as they stand, so
  // callers quote every path; both output files sit in dir_ itself and are overwritten by the next
  // run, which is why the texts are copied into the result.
  ToolRun Tool(const std::string& args) {
    std::string out = dir_ + "/stdout.txt", err = dir_ + "/stderr.txt";
    std::string cmd =
        std::string(TVO_BINARY_DIR "/tvo-pac ") + args + " >" + Quote(out) + " 2>" + Quote(err);
    int raw = std::system(cmd.c_str());
    ToolRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadText(out);
    r.err = ReadText(err);
    return r;
  }

  // A folder of the kinds of file the archives hold.
  std::map<std::string, Bytes> MakeFolder(const std::string& path) {
    fs::create_directories(path + "/sub");
    std::map<std::string, Bytes> files;
    // Seeded before the first GameRand call, so the picture and the noise do not depend on numbers
    // drawn earlier.
    GameSrand(21);
    std::string text;
    while (text.size() < 30000) text += "message window text and a voice cue\n";
    // The loop stops after the first whole line that reaches 30000: 834 lines of 36 bytes make
    // 30024 bytes of very repetitive text.
    files["Script.txt"] = Bytes(text.begin(), text.end());
    Bytes picture;
    RecordWriter w(&picture);
    // 120 x 100 pixels of two bytes, 24000 in all. The top fields change slowly and the two lowest
    // bits are random: the last pixel is (29 << 11) | (49 << 5) = 0xEE20 plus 0 to 3.
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 120; ++x) {
        w.U16(static_cast<uint16_t>(((x / 4) << 11) | ((y / 2) << 5) | (GameRand() & 3)));
      }
    }
    files["Bg01.bmp"] = picture;
    // Random bytes hold little to compress, so the packing methods also meet data that may not
    // shrink.
    Bytes noise(5000);
    for (auto& b : noise) b = static_cast<uint8_t>(GameRand());
    files["noise.bin"] = noise;
    // A member of no bytes must still get an entry and come back as a file.
    files["Empty.dat"] = {};
    files["\xE5\xA3\xB0.wav"] = Bytes{1, 2, 3};  // a Japanese name, UTF-8 on disk
    for (const auto& [name, data] : files) WriteBytes(path + "/" + name, data);
    // Left out of the returned map on purpose: the tool takes the files of the folder itself and
    // does not descend, so an archive of this folder has five members.
    WriteBytes(path + "/sub/skipped.bin", Bytes{9});
    return files;
  }

  std::string dir_;
};

TEST_F(PacToolTest, CreateThenExtractRoundTripsAFolderForEveryMethod) {
  std::map<std::string, Bytes> files = MakeFolder(dir_ + "/in");
  for (const char* method : {"0", "1", "2"}) {
    SCOPED_TRACE(method);
    std::string pac = dir_ + "/Data" + method + ".pac";
    std::string out = dir_ + "/out" + method;
    ToolRun c = Tool(std::string("create --method ") + method + " " + Quote(pac) + " " +
                     Quote(dir_ + "/in"));
    ASSERT_EQ(c.status, 0) << c.err;
    ToolRun x = Tool("extract " + Quote(pac) + " " + Quote(out));
    ASSERT_EQ(x.status, 0) << x.err;
    size_t count = 0;
    for (const auto& e : fs::directory_iterator(out)) {
      // The lookup below catches a file that should not be there, and the count after the loop
      // catches one that is missing.
      ++count;
      std::string name = e.path().filename().string();
      ASSERT_TRUE(files.count(name)) << name;
      EXPECT_EQ(ReadBytes(e.path().string()), files[name]) << name;
    }
    EXPECT_EQ(count, files.size());

    ToolRun l = Tool("list " + Quote(pac));
    ASSERT_EQ(l.status, 0) << l.err;
    // A line starts with name, method and unpacked size, separated by tabs; for method 1 that is
    // Script.txt, 1 and 30024. The closing tab keeps a longer number from matching.
    EXPECT_NE(l.out.find(std::string("Script.txt\t") + method + "\t" +
                         std::to_string(files["Script.txt"].size()) + "\t"),
              std::string::npos)
        << l.out;
    EXPECT_NE(l.out.find("\xE5\xA3\xB0.wav\t"), std::string::npos);
    EXPECT_EQ(std::count(l.out.begin(), l.out.end(), '\n'), 5);
  }
  // Only the named members.
  std::string pac = dir_ + "/Data1.pac";
  // Members are matched without regard to case, but the file written takes the name stored in the
  // archive, so SCRIPT.TXT comes out as Script.txt.
  ToolRun x = Tool("extract " + Quote(pac) + " " + Quote(dir_ + "/some") + " noise.bin SCRIPT.TXT");
  ASSERT_EQ(x.status, 0) << x.err;
  EXPECT_EQ(ReadBytes(dir_ + "/some/noise.bin"), files["noise.bin"]);
  EXPECT_EQ(ReadBytes(dir_ + "/some/Script.txt"), files["Script.txt"]);
  EXPECT_FALSE(fs::exists(dir_ + "/some/Bg01.bmp"));
}

TEST_F(PacToolTest, DamagedArchivesAndBadArgumentsFailWithOneLine) {
  MakeFolder(dir_ + "/in");
  std::string pac = dir_ + "/Good.pac";
  ASSERT_EQ(Tool("create --method 1 " + Quote(pac) + " " + Quote(dir_ + "/in")).status, 0);
  Bytes good = ReadBytes(pac);
  // The header takes 12 bytes and five entries of 76 take 380, so the table ends at 392 and the
  // cuts below fall inside a real archive.
  ASSERT_GT(good.size(), 400u);
  std::vector<std::pair<std::string, Bytes>> damaged;
  // The cuts land in turn before everything, inside the header, right after it, inside the second
  // entry (bytes 88 to 163) and one byte before the end.
  for (size_t n : {size_t{0}, size_t{5}, size_t{12}, size_t{100}, good.size() - 1}) {
    damaged.emplace_back("cut to " + std::to_string(n), Bytes(good.begin(), good.begin() + n));
  }
  Bytes magic = good;
  magic[1] = 'X';
  damaged.emplace_back("wrong magic", magic);
  Bytes count = good;
  // The count is a little-endian 32-bit number at offset 4, so setting its top byte turns 5 into
  // 0x40000005.
  count[7] = 0x40;  // a count far beyond the file
  damaged.emplace_back("huge count", count);
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    std::string bad = dir_ + "/Bad.pac";
    WriteBytes(bad, bytes);
    for (const std::string& args :
         {"list " + Quote(bad), "extract " + Quote(bad) + " " + Quote(dir_ + "/x")}) {
      ToolRun r = Tool(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      // rfind with position 0 can match just at the start, so this asks for the prefix and not
      // merely for the text somewhere in the line.
      EXPECT_EQ(r.err.rfind("tvo-pac: ", 0), 0u) << r.err;
    }
  }
  // A member whose packed data is cut short: list is fine, extract names it.
  Bytes body = good;
  // Walks the five entries. The name starts an entry and ends at a zero byte, which is what lets
  // it be compared as a C string; the packed size is at offset 72.
  for (size_t at = 12; at + 76 <= 12 + 76 * 5; at += 76) {
    if (std::string(reinterpret_cast<char*>(&body[at])) != "Script.txt") continue;
    // A few groups short, still within what the size can hold.
    PutLe32(&body[at + 72], GetLe32(&body[at + 72]) - 20);
  }
  std::string bad = dir_ + "/Body.pac";
  WriteBytes(bad, body);
  // Listing needs just the table, which is still consistent; the damage shows when the member is
  // unpacked.
  EXPECT_EQ(Tool("list " + Quote(bad)).status, 0);
  ToolRun r = Tool("extract " + Quote(bad) + " " + Quote(dir_ + "/y"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Script.txt is damaged"), std::string::npos) << r.err;

  // A wrong command line prints the usage.
  for (const std::string& args : {std::string(""), std::string("list"), std::string("frob x")}) {
    SCOPED_TRACE(args);
    ToolRun e = Tool(args);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err.rfind("usage: tvo-pac ", 0), 0u) << e.err;
  }
  // These command lines are well formed but cannot be carried out: an unknown method, a missing
  // folder, a missing member and a missing archive. They get one line of error.
  for (const std::string& args :
       {"create --method 3 " + Quote(dir_ + "/z.pac") + " " + Quote(dir_ + "/in"),
        "create --method 0 " + Quote(dir_ + "/z.pac") + " " + Quote(dir_ + "/none"),
        "extract " + Quote(pac) + " " + Quote(dir_ + "/w") + " missing.bin",
        "list " + Quote(dir_ + "/none.pac")}) {
    SCOPED_TRACE(args);
    ToolRun e = Tool(args);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(std::count(e.err.begin(), e.err.end(), '\n'), 1) << e.err;
  }
}

TEST_F(PacToolTest, AHuffmanMemberClaimingGigabytesIsRefusedWithoutWritingIt) {
  fs::create_directories(dir_ + "/in");
  std::string text;
  while (text.size() < 600) text += "message window text and a voice cue\n";
  WriteBytes(dir_ + "/in/Script.txt", Bytes(text.begin(), text.end()));
  const std::string pac = dir_ + "/Script.pac";
  ASSERT_EQ(Tool("create --method 2 " + Quote(pac) + " " + Quote(dir_ + "/in")).status, 0);
  Bytes bytes = ReadBytes(pac);
  // Makes sure the entry patched next is the expected one; the folder held a single file, so it
  // comes first.
  ASSERT_EQ(std::string(reinterpret_cast<char*>(&bytes[12])), "Script.txt");
  // Claims 4294967280 bytes for a text of 612, while the packed data stays untouched. The size
  // must be refused before any output is made.
  PutLe32(&bytes[12 + 68], 0xFFFFFFF0u);  // the unpacked size
  WriteBytes(pac, bytes);
  // Made beforehand because is_empty throws on a path that does not exist.
  fs::create_directories(dir_ + "/out");
  for (const std::string& args :
       {"list " + Quote(pac), "extract " + Quote(pac) + " " + Quote(dir_ + "/out")}) {
    SCOPED_TRACE(args);
    ToolRun r = Tool(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(fs::is_empty(dir_ + "/out"));
}

TEST_F(PacToolTest, RefusesMemberNamesThatAreNotPlainFileNames) {
  // Built by hand: a stored member called "..\evil".
  Bytes pac = {'P', 'A', 'C', 0, 1, 0, 0, 0, 0, 0, 0, 0};
  std::string name = "..\\evil";
  Bytes entry(76, 0);
  std::copy(name.begin(), name.end(), entry.begin());
  // The header and the one entry take 12 + 76 = 88 bytes, so the data byte pushed last lands
  // exactly at this offset and the name is the sole thing wrong.
  entry[64] = 88;  // offset
  entry[68] = 1;   // unpacked size
  entry[72] = 1;
  pac.insert(pac.end(), entry.begin(), entry.end());
  pac.push_back('!');
  WriteBytes(dir_ + "/Evil.pac", pac);
  fs::create_directories(dir_ + "/deep/out");
  ToolRun r = Tool("extract " + Quote(dir_ + "/Evil.pac") + " " + Quote(dir_ + "/deep/out"));
  EXPECT_EQ(r.status, 1);
  // Where the file would land if the backslash were taken as a folder separator: one level above
  // the output folder.
  EXPECT_FALSE(fs::exists(dir_ + "/deep/evil"));
  EXPECT_TRUE(fs::is_empty(dir_ + "/deep/out"));
}

}  // namespace
