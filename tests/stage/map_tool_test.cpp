// Runs the built tvo-map on maps made by the game's own writer: dump then
// build gives back the same bytes, a hand-written text loads as written, and
// a text that would not read back is refused with its line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "stage/map.h"
#include "stage/map_fixture.h"
#include "stage/stage_fixture.h"

namespace {

// The status is the tool's exit code, or -1 when it did not exit normally, so a crash cannot be
// taken for success (0) or for a refusal (1).
struct ToolRun {
  int status;
  std::string out, err;
};

// Works in the temporary game folder of the base fixture. The map module is started after the base
// set-up and freed before the base tear-down, the reverse order, so it is gone before the folder
// is.
class MapToolTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    Map_Init();
  }
  void TearDown() override {
    Map_Free();
    StageTest::TearDown();
  }
  std::string Path(const std::string& name) { return game_dir_ + "/" + name; }
  // Binary mode keeps zero bytes and line ends as they are, which the byte comparisons need. A
  // file that cannot be opened gives an empty string, not an error.
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  // Runs the tool through the shell and waits for it. Both output streams go to fixed names in the
  // game folder, so a later call overwrites them; the contents are therefore copied into the
  // result. The arguments reach the shell as given, so callers put their paths in single quotes.
  ToolRun Tool(const std::string& args) {
    const std::string out = Path("stdout.txt"), err = Path("stderr.txt");
    const std::string cmd =
        std::string(TVO_BINARY_DIR "/tvo-map ") + args + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
  }
  void WriteText(const std::string& name, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends and is
    // complete before the tool opens it.
    std::ofstream(Path(name), std::ios::binary) << text;
  }
};

TEST_F(MapToolTest, DumpThenBuildGivesBackTheSameBytes) {
  struct Case {
    const char* name;
    MapFile file;
  };
  std::vector<Case> cases;
  // The chips mix neighbours that repeat (1 1 and 3 3 3) with values that stand alone.
  cases.push_back({"as the editor writes it", map_test::MakeMap(6, 4, {1, 1, 2, 3, 3, 3, 9, 0})});
  {
    MapFile f = map_test::MakeMap(3, 2, {5, 6});
    // A backslash, a percent sign and a double quote inside the name: characters that a quoted
    // text form or a format string could damage.
    f.chip_name = map_test::NameField("Bmp\\Map\\%odd\" name.bmp");
    f.object_set_name = map_test::NameField("Bmp\\Map\\\x8b\xf3.spr");  // 空 in Shift-JIS
    // These two bytes lie well past the end of the short name. A text that kept just the name
    // would lose them.
    f.object_set_name[100] = 0x33;
    f.object_set_name[259] = 0x01;
    f.back_names[4] = map_test::NameField("\xff\x01 not text");
    f.back_names[4][200] = 7;
    f.start_block[8] = 1;
    f.start_block[127] = 0xEE;
    // The coordinates go to extremes: a negative one, and the largest signed 32-bit value.
    f.spawn_points[15] = MapSpawnPoint{-1, 2147483647};
    f.objects = {{-32768, -5, 7}, {32767, 1, 2}};
    f.header_gap.assign(70, 0xAB);
    f.object_gap = {0};
    f.trailer = {1, 2, 3};
    cases.push_back({"names, rests, gaps and the trailer", f});
  }
  {
    MapFile f = map_test::MakeMap(2, 2, {});
    MapLayer odd;
    // An entry is a value, a count and whether it is a run. Runs of length 0 and 1 are legal to
    // read but wasteful to write, and must come back as they were, not tidied up. The tail holds
    // raw bytes that follow the entries.
    odd.entries = {{7, 0, true}, {8, 1, true}, {9, 0, false}};
    odd.tail = {0xFF, 0xFF, 0x12};
    f.chips = odd;
    f.attr1 = MapLayer{{}, {4, 4}};            // a run cut short
    f.attr2 = MapLayer{{{3, 300, true}}, {}};  // longer than the grid, no end mark
    cases.push_back({"layers the editor never writes", f});
  }
  {
    MapFile f = map_test::MakeMap(0, 0, {});
    // A cell is 16 pixels wide and high, so a width of 15 gives 15 / 16 = 0 columns, although the
    // height of 300 would give 18 rows.
    f.width = 15;
    f.height = 300;
    cases.push_back({"no whole cell", f});
  }
  {
    MapFile f;
    f.chip_name[0] = 'x';
    for (uint8_t& b : f.object_set_name) b = 'y';  // no NUL at all
    cases.push_back({"a name filling its field", f});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The encoder's bytes are both the tool's input and the expected result, so the comparison
    // covers bytes that a comparison of loaded maps could miss.
    const std::vector<uint8_t> bytes = MapFileEncode(c.file);
    ASSERT_TRUE(host::WriteFileAtomic(Path("in.map"), bytes.data(), bytes.size()));
    ToolRun dump = Tool("dump '" + Path("in.map") + "'");
    ASSERT_EQ(dump.status, 0) << dump.err;
    WriteText("map.txt", dump.out);
    ToolRun build = Tool("build '" + Path("map.txt") + "' -o '" + Path("out.map") + "'");
    ASSERT_EQ(build.status, 0) << build.err << "\n" << dump.out;
    EXPECT_EQ(Read(Path("out.map")), std::string(bytes.begin(), bytes.end())) << dump.out;
  }
}

TEST_F(MapToolTest, AWrittenMapLoadsAsItsTextSays) {
  // The size of 48 by 32 pixels makes 3 by 2 cells, which the grids must match row by row. The run
  // in attr2 gives the value 2 to 6 cells, that is 3 * 2, the whole layer.
  WriteText("map.txt",
            "# two rows of three cells\n"
            "size 48 32\n"
            "area 0 0 0 48 32\n"
            "spawn 1 20 30\n"
            "start 5 6\n"
            "chips grid\n"
            "1 2 3\n"
            "4 5 6\n"
            "end\n"
            "object 3 40 20\n"
            "attr1 grid\n"
            "0 1 0\n"
            "0 0 4\n"
            "end\n"
            "attr2 entries\n"
            "run 2 6\n"
            "end\n");
  // The map goes where Map_Load looks for it by its bare name, and the parent folder has to be
  // there before its child.
  host::CreateDirectory("Bmp");
  host::CreateDirectory("Bmp\\Map");
  ToolRun build = Tool("build '" + Path("map.txt") + "' -o '" + Path("Bmp/Map/Hand.map") + "'");
  ASSERT_EQ(build.status, 0) << build.err;
  ASSERT_EQ(Map_Load("Hand"), 1);
  EXPECT_EQ(BattleMap.columns, 3);
  EXPECT_EQ(BattleMap.rows, 2);
  // Lookups take pixels: x 16 is the first pixel of column 1, and (47, 31) is the last pixel of
  // the map, column 2 and row 1.
  EXPECT_EQ(Map_Attr_Get(16, 0), 1);
  EXPECT_EQ(Map_Attr_Get(47, 31), 4);
  EXPECT_EQ(Map_Attr2_Get(47, 31), 2);
  EXPECT_EQ(BattleMap.spawn_points[1].x, 20);
  // The second start value begins at byte 4 of the block, so the 6 is found there.
  EXPECT_EQ(BattleMap.start_block[4], 6);
  EXPECT_EQ(BattleMap.object_count, 1);
  ASSERT_EQ(Map_Area_Select(0), 1);
}

TEST_F(MapToolTest, TextsThatWouldNotReadBackAreRefusedWithTheirLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"a grid of the wrong size", "size 32 16\nchips grid\n1 2 3\nend\n", "map.txt:4:"},
      {"a layer before the size", "chips grid\nend\n", "map.txt:1:"},
      {"two equal single values", "size 32 16\nchips entries\ncell 4\ncell 4\nend\n",
       "do not read back"},
      {"an entry that is the end mark", "size 16 16\nattr1 entries\ncell 255\nend\n",
       "do not read back"},
      {"a chip the layer cannot hold", "size 16 16\nchips grid\n65535\nend\n", "map.txt:3:"},
      {"an unknown line", "size 16 16\nwall 1\n", "map.txt:2: unknown line"},
      {"a name without its quote", "chip \"Bmp\n", "map.txt:1:"},
      {"a layer without its end", "size 16 16\nchips grid\n1\n", "without its end"},
      {"1001 objects",
       "size 16 16\n" +
           [] {
             std::string s;
             // One object more than the limit of 1000.
             for (int i = 0; i < 1001; ++i) s += "object 1 2 3\n";
             return s;
           }(),
       "more than 1000"},
      {"a bad byte", "trailer 1G\n", "map.txt:1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText("map.txt", c.text);
    // Cleared for each case, so a file found after the run could only have been written by that
    // run.
    host::DeleteFile(Path("out.map"));
    ToolRun build = Tool("build '" + Path("map.txt") + "' -o '" + Path("out.map") + "'");
    // Exactly 1, not just any failure: a tool that crashed would give -1.
    EXPECT_EQ(build.status, 1);
    EXPECT_NE(build.err.find(c.error), std::string::npos) << build.err;
    EXPECT_FALSE(host::FileExists(Path("out.map")));
  }
  // A file the game refuses is refused by dump too.
  std::vector<uint8_t> bad = MapFileEncode(map_test::MakeMap(2, 2, {}));
  // Damaging the first byte spoils the file's signature while the rest stays valid.
  bad[0] = 'X';
  ASSERT_TRUE(host::WriteFileAtomic(Path("bad.map"), bad.data(), bad.size()));
  ToolRun dump = Tool("dump '" + Path("bad.map") + "'");
  EXPECT_EQ(dump.status, 1);
  EXPECT_NE(dump.err.find("not a MapVer01 map"), std::string::npos) << dump.err;
}

}  // namespace
