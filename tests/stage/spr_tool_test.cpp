// Runs the built tvo-spr: dump then build gives back the very bytes of a
// set, also where the game's reader drops bytes (unused fields, bytes after
// the body, a stream its packer would not make); a text that would not read
// back is refused and writes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/lzss_stream.h"
#include "stage/sprite.h"
#include "stage/stage_fixture.h"

namespace {

// Needs no set-up of its own beyond the game folder. Files are compared as bytes and the tool's
// text is passed on unchanged.
class SprToolTest : public stage_test::StageTest {
 protected:
  std::string Path(const std::string& name) { return game_dir_ + "/" + name; }
  static std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
  }
  // Each run overwrites out.txt and err.txt, so a test must read what it needs before it calls the
  // tool again.
  int Tool(const std::string& args) {
    const std::string cmd = std::string(TVO_BINARY_DIR "/tvo-spr ") + args + " >'" +
                            Path("out.txt") + "' 2>'" + Path("err.txt") + "'";
    const int raw = std::system(cmd.c_str());
    // An abnormal end gives -1, apart from both success (0) and a refusal (1).
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // Builds a set file the way the game stores it: the three letters, then the body as one LZSS
  // stream. Tests change the body before packing it, or the file after.
  static std::vector<uint8_t> Packed(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> packed, file = {'S', 'P', 'R'};
    LzssPack(body.data(), static_cast<uint32_t>(body.size()), &packed);
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
  }
};

// A set whose fields sit at their edges: names with a space, a backslash or nothing in them,
// unused bytes that are not zero, a frame without parts, and the first and last box and sequence.
SprFile TwoFrames() {
  SprFile f;
  f.images = {"Pic", "a b\\c", ""};
  SpriteFrame one{};
  one.time = 7;
  one.spare[1] = 0x9C;
  one.mirror = 3;
  one.parts = {SpritePart{1, Rect{-SPR_COORD_LIMIT, -2, 3, SPR_COORD_LIMIT}, Rect{0, 0, 6, 8}, 5},
               SpritePart{0, Rect{0, 0, 1, 1}, Rect{1, 2, 3, 4}, 0}};
  // Boxes may use the full 32-bit range, while the part above stays within SPR_COORD_LIMIT.
  one.boxes[0] = Rect{INT32_MIN, -1, INT32_MAX, 1};
  one.boxes[31] = Rect{1, 2, 3, 4};
  SpriteFrame two{};
  f.frames = {one, two};
  // The step's unused bytes are filled in on the second step, and 65535 is the largest value for a
  // step's time and for its frame.
  f.sequences[0] = {AnimStep{1, 4, {}}, AnimStep{0, 65535, {1, 0, 0, 0xFF}}};
  f.sequences[511] = {AnimStep{65535, 0, {}}};
  return f;
}

TEST_F(SprToolTest, DumpThenBuildGivesBackTheSameBytes) {
  const std::vector<uint8_t> plain = SprBodyEncode(TwoFrames());
  std::vector<uint8_t> padded = plain;
  // The unused bytes of the first part record (after the header, the names
  // and the frame count).
  const size_t part = 2 + 4 + 6 + 1 + 2 + SPR_FRAME_HEADER_SIZE;
  padded[part + 2] = 0x11;
  padded[part + 39] = 0x22;
  std::vector<uint8_t> tailed = plain;
  // These bytes are packed along with the body, so they are inside the stream. The 0x5A below
  // comes after the stream, which is a different place to lose data.
  tailed.insert(tailed.end(), {0xDE, 0xAD});
  std::vector<uint8_t> trailing = Packed(plain);
  trailing.push_back(0x5A);  // after the stream: the reader never looks
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"as the game writes it", Packed(plain)},
      {"unused part bytes", Packed(padded)},
      {"bytes after the body", Packed(tailed)},
      {"bytes after the stream", trailing},
      {"no pictures, frames or steps", Packed(SprBodyEncode(SprFile{}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("in.spr", c.file);
    ASSERT_EQ(Tool("dump '" + Path("in.spr") + "'"), 0);
    const std::vector<uint8_t> text = Read(Path("out.txt"));
    Write("in.txt", text);
    ASSERT_EQ(Tool("build '" + Path("in.txt") + "' -o '" + Path("back.spr") + "'"), 0);
    // Equal files prove more than equal sets, since the reader drops some of these bytes.
    EXPECT_EQ(Read(Path("back.spr")), c.file);
    // The built file is the set the game reads from the original.
    SprFile a, b;
    ASSERT_TRUE(SprFileRead(Path("in.spr"), &a));
    ASSERT_TRUE(SprFileRead(Path("back.spr"), &b));
    // Encoding both sets compares their fields in one go, and pads the unused bytes alike.
    EXPECT_EQ(SprBodyEncode(a), SprBodyEncode(b));
  }
}

TEST_F(SprToolTest, TextsThatWouldNotReadBackAreRefused) {
  Write("set.spr", Packed(SprBodyEncode(TwoFrames())));
  ASSERT_EQ(Tool("dump '" + Path("set.spr") + "'"), 0);
  // Taken now, because the builds below write over out.txt.
  const std::vector<uint8_t> dumped = Read(Path("out.txt"));
  const std::string text(dumped.begin(), dumped.end());
  struct Case {
    const char* name;
    std::string text;
  };
  // Several cases go just one past a limit: box 32 after 31, sequence 512 after 511, 2147483648
  // after the largest int32. The last case changes the first frame's time from 7 to 8 and adds a
  // stream line, so fields and stream contradict each other.
  const Case cases[] = {
      {"a part before any frame", "part 0 0 0 1 1 0 0 1 1 0\n"},
      {"a box number past 31", "frame 0 0 00000000\nbox 32 0 0 1 1\n"},
      {"a step without its time", "sequence 3 1\n"},
      {"a sequence past 511", "sequence 512 0/1\n"},
      {"an unquoted name", "picture Pic\n"},
      {"a value past int32", "frame 0 0 00000000\nbox 0 0 0 2147483648 1\n"},
      {"a stream that does not match the fields", text.substr(0, text.find("frame 7")) + "frame 8" +
                                                      text.substr(text.find("frame 7") + 7) +
                                                      "stream 535052\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("bad.txt", std::vector<uint8_t>(c.text.begin(), c.text.end()));
    // Exit code 1 is a refusal by the tool itself; a crash would give -1.
    EXPECT_EQ(Tool("build '" + Path("bad.txt") + "' -o '" + Path("bad.spr") + "'"), 1);
    EXPECT_FALSE(host::FileExists(Path("bad.spr")));
    EXPECT_FALSE(Read(Path("err.txt")).empty());
  }
}

}  // namespace
