#include "platform/formats/archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/pac_lzss.h"
#include "platform/formats/pac_writer.h"
#include "platform/pac_fixture.h"
#include "platform/shell/path_sjis.h"
#include "platform/shell/random.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

Bytes RandomBytes(uint32_t seed, size_t n, int alphabet) {
  GameSrand(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<uint8_t>(GameRand() % alphabet);
  return out;
}

Bytes PseudoText(uint32_t seed, size_t n) {
  static const char* kWords[] = {"the ", "mecha ", "pilot ", "orbit ",  "signal ", "of ",
                                 "and ", "wave ",  "\n",     "battle ", "station "};
  GameSrand(seed);
  std::string s;
  while (s.size() < n) s += kWords[GameRand() % 11];
  s.resize(n);
  return Of(s);
}

// The method-1 decoder as the format describes it: a real 4,096-byte ring.
Bytes RingDecode(const Bytes& in, size_t capacity) {
  uint8_t ring[4096] = {};
  uint32_t r = 4078;
  Bytes out;
  size_t i = 0;
  auto put = [&](uint8_t c) {
    if (out.size() < capacity) out.push_back(c);
    ring[r] = c;
    r = (r + 1) & 4095;
  };
  for (;;) {
    if (i >= in.size()) break;
    uint32_t flags = in[i++];
    for (int b = 0; b < 8; ++b, flags >>= 1) {
      if (flags & 1) {
        if (i >= in.size()) return out;
        put(in[i++]);
      } else {
        if (i + 2 > in.size()) return out;
        uint32_t pos = in[i] | ((in[i + 1] >> 4) << 8), len = (in[i + 1] & 15) + 3;
        i += 2;
        for (uint32_t k = 0; k < len; ++k) put(ring[(pos + k) & 4095]);
      }
    }
  }
  return out;
}

Bytes PacDecode(const Bytes& in, size_t capacity) {
  PacLzss lzss;
  Bytes out(capacity + 32, 0xCC);
  uint32_t n = lzss.Decode(out.data(), static_cast<uint32_t>(capacity), in.data(),
                           static_cast<uint32_t>(in.size()));
  for (size_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xCC) << "overrun at " << i;
  out.resize(n);
  return out;
}

TEST(PacLzss, DecodesTheRingEdges) {
  struct Case {
    const char* name;
    Bytes in;
    size_t capacity;
    Bytes out;
  } cases[] = {
      // Nothing written yet: ring position 0 holds a zero.
      {"position 0 gives zeros", {0x00, 0x00, 0x00}, 64, Bytes(3, 0)},
      // The first byte goes to 4078 (0xFEE); reading from there while
      // writing after it repeats it.
      {"ring starts at 4078, copy overlaps",
       {0x02, 0xEE, 0xF2, 'A', 0xEE, 0xF0},
       64,
       Bytes{0, 0, 0, 0, 0, 'A', 0, 0, 0}},
      {"literal then self-overlapping copy", {0x01, 'A', 0xEE, 0xF2}, 64, Of("AAAAAA")},
      // 4077 is still zero; the copy then reads the byte it just wrote.
      {"just before the start is zero", {0x01, 'A', 0xED, 0xF0}, 64, Bytes{'A', 0, 'A', 0}},
      {"short last group", {0xFF, 'a', 'b'}, 64, Of("ab")},
      {"reference cut in half", {0x01, 'a', 0x12}, 64, Of("a")},
      {"flag byte alone", {0x00}, 64, Bytes{}},
      {"cut at the capacity", {0x01, 'A', 0xEE, 0xFF}, 3, Of("AAA")},
      {"zero capacity", {0xFF, 'a'}, 0, Bytes{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PacDecode(c.in, c.capacity), c.out);
    EXPECT_EQ(RingDecode(c.in, c.capacity), c.out);
  }
}

TEST(PacLzss, MatchesTheRingDecoderOnRandomStreams) {
  // Random bytes are valid streams: every reference reads somewhere in the
  // ring. Long ones exercise the fast path, including distance 4096.
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    Bytes in = RandomBytes(seed, seed < 50 ? seed * 7 : 40000, 256);
    for (size_t capacity : {size_t{0}, size_t{1}, size_t{100}, size_t{1000000}}) {
      ASSERT_EQ(PacDecode(in, capacity), RingDecode(in, capacity)) << capacity;
    }
  }
  // Repeats of a 4096-byte block reach exactly one ring length back.
  Bytes block = RandomBytes(3, 4096, 256);
  Bytes data = block;
  data.insert(data.end(), block.begin(), block.end());
  Bytes packed = pac_writer::PacLzssEncode(data.data(), static_cast<uint32_t>(data.size()));
  EXPECT_EQ(PacDecode(packed, data.size()), data);
}

TEST(PacLzss, RoundTripsThroughTheToolsPacker) {
  std::vector<Bytes> inputs = {PseudoText(1, 200000),
                               RandomBytes(2, 30000, 256),
                               RandomBytes(3, 50000, 3),
                               Bytes(70000, 0),
                               Of("ab"),
                               Bytes{}};
  for (const Bytes& in : inputs) {
    SCOPED_TRACE(in.size());
    Bytes packed = pac_writer::PacLzssEncode(in.data(), static_cast<uint32_t>(in.size()));
    EXPECT_EQ(PacDecode(packed, in.size()), in);
    EXPECT_EQ(RingDecode(packed, in.size()), in);
  }
}

TEST(PathSjis, FilePartAndBackslashKnowDoubleByteCharacters) {
  struct Case {
    std::string path, file_part, with_backslash;
  } cases[] = {
      {"Data\\Bgm\\Title.wav", "Title.wav", "Data\\Bgm\\Title.wav\\"},
      {"Title.wav", "Title.wav", "Title.wav\\"},
      {"Data\\", "", "Data\\"},
      {"C:", "C:", "C:\\"},
      {"a", "a", "a"},
      {"", "", ""},
      // 0x83 0x5C is one katakana letter: its 0x5C is no separator.
      {"Voice\\\x83\x5C.wav", "\x83\x5C.wav", "Voice\\\x83\x5C.wav\\"},
      {"\x83\x5C", "\x83\x5C", "\x83\x5C"},  // one character
      {"Dir\x83\x5C", "Dir\x83\x5C", "Dir\x83\x5C\\"},
      // The first character is never a separator.
      {"\\name", "\\name", "\\name\\"},
      {"\x83\x5C\\b", "b", "\x83\x5C\\b\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathFilePart(c.path), c.file_part);
    EXPECT_EQ(PathAddBackslash(c.path), c.with_backslash);
  }
}

TEST(PathSjis, PlainFileNamesStayInsideTheirFolder) {
  struct Case {
    std::string name;
    bool plain;
  } cases[] = {
      {"Voice01.wav", true},
      {"\x83\x5C.wav", true},  // the 0x5C of a double-byte letter
      {"a..b.wav", true},
      {"", false},
      {".", false},
      {"..", false},
      {"..\\Save\\Config.dat", false},
      {"sub\\a.wav", false},
      {"sub/a.wav", false},
      {"\\a.wav", false},
      {"/etc/passwd", false},
      {"C:a.wav", false},
      {"a.wav:stream", false},
      {std::string("a\0b", 3), false},
      // A lead byte does not hide a '/' or ':' from the host.
      {"\x83/../../x.wav", false},
      {"\x83:x.wav", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
}

TEST(PathSjis, PathsFromDataStayInTheGameFolder) {
  struct Case {
    std::string text;
    bool plain_name, stays_inside;
  } cases[] = {
      {"St01", true, true},
      {"map.v2", true, true},
      {"a..b", true, true},  // a name, not a parent folder
      {"Bmp\\Map\\obj.spr", false, true},
      {"Bmp/Map/obj.spr", false, true},
      {"..", false, false},
      {".", false, true},
      {"..\\Save\\Save001", false, false},
      {"Bmp\\..\\..\\etc", false, false},
      {"Bmp/../x", false, false},
      {"\\etc\\passwd", false, false},
      {"/etc/passwd", false, false},
      {"C:\\Windows", false, false},
      {"C:name", false, false},
      {"", false, false},
      // 0x83 0x5C is one katakana letter, no separator.
      {"\x83\x5C", true, true},
      {"\x83\x5C\\..", false, false},
      // The host splits at a '/' even after a lead byte.
      {"\x83/../x", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsPlainFileName(c.text), c.plain_name);
    EXPECT_EQ(PathStaysInside(c.text), c.stays_inside);
  }
}

class ArchiveTest : public tvo_test::HostTest {
 protected:
  // Writes a PAC into the game folder.
  void WritePac(const std::string& name, uint32_t method,
                const std::vector<pac_writer::Member>& members) {
    tvo_test::WritePacFile(name, method, members);
  }
  void WriteRaw(const std::string& name, const Bytes& bytes) {
    ASSERT_TRUE(host::WriteFileAtomic(name, bytes.data(), bytes.size()));
  }
  Bytes Read(ArchiveFileSystem* fs, const std::string& name) {
    Bytes out(fs->GetSize(name));
    EXPECT_TRUE(fs->ReadMember(name, out.data(), static_cast<uint32_t>(out.size()))) << name;
    return out;
  }
};

TEST_F(ArchiveTest, ReadsMembersOfEveryMethod) {
  std::vector<pac_writer::Member> members = {
      {"Script.bin", PseudoText(4, 50000)},
      {"Noise.raw", RandomBytes(5, 3000, 256)},
      {"Empty.dat", {}},
      {"One.dat", {42}},
  };
  for (uint32_t method : {0u, 1u, 2u}) {
    SCOPED_TRACE(method);
    WritePac("Data.pac", method, members);
    ArchiveFileSystem fs;
    ASSERT_TRUE(fs.MountPac("data.PAC"));  // any letter case
    EXPECT_EQ(fs.EntryCount(), 4);
    for (const auto& m : members) {
      EXPECT_EQ(fs.GetSize(m.name), m.data.size());
      EXPECT_EQ(Read(&fs, m.name), m.data) << m.name;
    }
    // The destination must hold the unpacked size.
    Bytes small(2999);
    EXPECT_FALSE(fs.ReadMember("noise.raw", small.data(), 2999));
    EXPECT_EQ(fs.GetSize("Missing.dat"), 0u);
    EXPECT_FALSE(fs.ReadMember("Missing.dat", small.data(), 2999));
    host::File* f = nullptr;
    EXPECT_EQ(fs.OpenStored("Noise.raw", &f), method == 0);
    if (f) {
      uint8_t first[4];
      EXPECT_EQ(host::FileRead(f, first, 4), 4u);
      EXPECT_TRUE(std::equal(first, first + 4, members[1].data.begin()));
      host::FileClose(f);
    }
  }
}

TEST_F(ArchiveTest, FirstMountedNameWinsWhateverItsCase) {
  WritePac("Update.pac", 0, {{"A.bmp", Of("update")}});
  WritePac("Base.pac", 1, {{"a.BMP", Of("base")}, {"Other.bmp", Of("other")}});
  ArchiveFileSystem fs;
  ASSERT_TRUE(fs.MountPac("Update.pac"));
  ASSERT_TRUE(fs.MountPac("Base.pac"));
  for (const char* name : {"A.bmp", "a.BMP", "a.bmp", "A.BMP"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Read(&fs, name), Of("update"));
    EXPECT_EQ(fs.Find(name)->name, "A.bmp");
  }
  EXPECT_EQ(Read(&fs, "OTHER.BMP"), Of("other"));
}

TEST_F(ArchiveTest, StoredPathPassesOverAPackedMemberOfTheSameName) {
  Bytes movie = RandomBytes(8, 5000, 256);
  WritePac("Packed.pac", 1, {{"Open.mpg", Of("packed copy")}});
  WritePac("Movie.pac", 0, {{"Head.bin", Of("0123456789")}, {"OPEN.MPG", movie}});
  ArchiveFileSystem fs;
  ASSERT_TRUE(fs.MountPac("Packed.pac"));
  ASSERT_TRUE(fs.MountPac("Movie.pac"));
  std::string path;
  ASSERT_TRUE(fs.GetStoredPath("open.mpg", &path));
  EXPECT_EQ(path, host::ResolvePath("Movie.pac"));
  StoredRange range;
  ASSERT_TRUE(fs.GetStoredRange("open.mpg", &range));
  EXPECT_EQ(range.path, path);
  EXPECT_EQ(range.size, movie.size());
  Bytes whole;
  ASSERT_TRUE(host::ReadWholeFile(range.path, &whole));
  ASSERT_LE(range.offset + range.size, whole.size());
  EXPECT_TRUE(std::equal(movie.begin(), movie.end(), whole.begin() + range.offset));
  // The lookup that opens in place takes the first entry, which is packed.
  host::File* f = reinterpret_cast<host::File*>(1);
  EXPECT_FALSE(fs.OpenStored("open.mpg", &f));
  EXPECT_EQ(f, nullptr);
  EXPECT_FALSE(fs.GetStoredPath("Nothing.mpg", &path));
}

TEST_F(ArchiveTest, DamagedHeadersAddNothing) {
  Bytes good;
  std::string error;
  ASSERT_TRUE(
      pac_writer::BuildPac(0, {{"A.txt", Of("hello")}, {"B.txt", Of("world")}}, &good, &error));
  auto patched = [](Bytes b, size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t v : bytes) b[at++] = v;
    return b;
  };
  auto cut = [](Bytes b, size_t n) {
    b.resize(n);
    return b;
  };
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"wrong magic", patched(good, 0, {'P', 'A', 'K'})},
      {"header cut short", cut(good, 10)},
      {"entry table cut short", cut(good, 12 + 76 + 40)},
      {"negative count", patched(good, 4, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"huge count", patched(good, 4, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"unknown method", patched(good, 8, {3, 0, 0, 0})},
      {"empty file", Bytes{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRaw("Bad.pac", c.file);
    ArchiveFileSystem fs;
    EXPECT_FALSE(fs.MountPac("Bad.pac"));
    EXPECT_EQ(fs.EntryCount(), 0);
  }
  ArchiveFileSystem fs;
  EXPECT_FALSE(fs.MountPac("Missing.pac"));
  WriteRaw("Good.pac", good);
  EXPECT_TRUE(fs.MountPac("Good.pac"));
  EXPECT_EQ(fs.EntryCount(), 2);
}

// One broken entry is left out with a trace; the archive's other members
// still read.
TEST_F(ArchiveTest, ABadEntryIsLeftOutAndTheGoodOnesServe) {
  const Bytes first = PseudoText(1, 4000), last = PseudoText(2, 3000);
  // Entry 1 of three is damaged; entries 0 and 2 stay whole.
  constexpr size_t kBad = 12 + 76;
  struct Case {
    const char* name;
    uint32_t method;
    size_t at;  // within the damaged entry
    Bytes bytes;
  } cases[] = {
      {"name without terminator", 0, 0, Bytes(64, 'x')},
      {"offset past the end", 0, 64, {0xFF, 0xFF, 0xFF, 0x00}},
      {"size past the end", 0, 68, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"packed data past the end", 1, 72, {0xFF, 0xFF, 0xFF, 0x00}},
      {"packed member claims too much", 1, 68, {0xFF, 0xFF, 0x0F, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes pac;
    std::string error;
    ASSERT_TRUE(pac_writer::BuildPac(
        c.method, {{"First.txt", first}, {"Broken.txt", Of("broken")}, {"Last.txt", last}}, &pac,
        &error));
    std::copy(c.bytes.begin(), c.bytes.end(), pac.begin() + kBad + c.at);
    WriteRaw("Mod.pac", pac);
    host::headless::ClearRecords();
    ArchiveFileSystem fs;
    ASSERT_TRUE(fs.MountPac("Mod.pac"));
    EXPECT_EQ(fs.EntryCount(), 2);
    EXPECT_EQ(Read(&fs, "First.txt"), first);
    EXPECT_EQ(Read(&fs, "Last.txt"), last);
    EXPECT_EQ(fs.Find("Broken.txt"), nullptr);
    EXPECT_FALSE(host::headless::TraceLines().empty());
  }
}

TEST_F(ArchiveTest, HuffmanMembersMayNotClaimMoreThanTheirBitsHold) {
  // A small script archive like the one that once claimed 4 GiB: one
  // entry and a few hundred packed bytes.
  Bytes good;
  std::string error;
  ASSERT_TRUE(pac_writer::BuildPac(2, {{"Script.bin", PseudoText(3, 600)}}, &good, &error));
  const uint32_t packed = GetLe32(&good[12 + 72]);
  ASSERT_LT(packed, 600u);
  const uint32_t most = packed * 8 - 19;  // every code a bit, after the smallest tree
  struct Case {
    uint32_t claimed;
    bool kept;
  };
  for (const Case& c :
       {Case{600, true}, Case{most, true}, Case{most + 1, false}, Case{0xFFFFFFF0u, false}}) {
    SCOPED_TRACE(c.claimed);
    Bytes pac = good;
    PutLe32(&pac[12 + 68], c.claimed);
    WriteRaw("Script.pac", pac);
    ArchiveFileSystem fs;
    // The archive mounts; a member claiming too much is left out.
    EXPECT_TRUE(fs.MountPac("Script.pac"));
    EXPECT_EQ(fs.EntryCount(), c.kept ? 1 : 0);
  }
  // A member of one repeated byte has no code bits at all: any size is its.
  const Bytes blank(100000, 0);
  WritePac("Blank.pac", 2, {{"Blank.dat", blank}, {"Script.bin", PseudoText(3, 600)}});
  ArchiveFileSystem fs;
  ASSERT_TRUE(fs.MountPac("Blank.pac"));
  ASSERT_LT(fs.Find("Blank.dat")->packed_size, 8u);
  EXPECT_EQ(Read(&fs, "Blank.dat"), blank);
}

TEST_F(ArchiveTest, APackedMemberReadsAsFarAsItsDataGoes) {
  Bytes text = PseudoText(2, 20000);
  Bytes pac;
  std::string error;
  ASSERT_TRUE(pac_writer::BuildPac(1, {{"T.txt", text}}, &pac, &error));
  const uint32_t packed = GetLe32(&pac[12 + 72]);
  // Whatever decodes from the first bytes the member has left: what the
  // first part of the packed stream gives, then zeros.
  auto expected = [&](uint32_t kept) {
    Bytes out(text.size(), 0);
    PacLzss lzss;
    const uint32_t n = lzss.Decode(out.data(), static_cast<uint32_t>(out.size()),
                                   pac.data() + GetLe32(&pac[12 + 64]), kept);
    EXPECT_LT(n, text.size());
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + n, text.begin()));
    return out;
  };
  // The packed size is cut short but the unpacked size kept.
  Bytes damaged = pac;
  PutLe32(&damaged[12 + 72], packed - 100);
  WriteRaw("Short.pac", damaged);
  ArchiveFileSystem fs;
  ASSERT_TRUE(fs.MountPac("Short.pac"));
  host::headless::ClearRecords();
  Bytes out(text.size(), 0xEE);
  EXPECT_TRUE(fs.ReadMember("T.txt", out.data(), static_cast<uint32_t>(out.size())));
  EXPECT_EQ(out, expected(packed - 100));
  EXPECT_FALSE(host::headless::TraceLines().empty());

  // The archive shrinks after it was mounted: the packed member reads what
  // is left, a stored one fails.
  for (uint32_t method : {0u, 1u}) {
    SCOPED_TRACE(method);
    Bytes whole;
    ASSERT_TRUE(pac_writer::BuildPac(method, {{"T.txt", text}}, &whole, &error));
    WriteRaw("Shrink.pac", whole);
    ArchiveFileSystem later;
    ASSERT_TRUE(later.MountPac("Shrink.pac"));
    whole.resize(whole.size() - 10);
    WriteRaw("Shrink.pac", whole);
    std::fill(out.begin(), out.end(), 0xEE);
    EXPECT_EQ(later.ReadMember("T.txt", out.data(), static_cast<uint32_t>(out.size())),
              method == 1);
    if (method == 1) {
      EXPECT_EQ(out, expected(packed - 10));
    }
  }
}

TEST_F(ArchiveTest, FoldersAndLooseFilesAreStoredMembers) {
  std::filesystem::create_directories(game_dir_ + "/Voice/Sub");
  WriteRaw("Voice/b.wav", Of("bee"));
  WriteRaw("Voice/A.wav", Of("ay"));
  WriteRaw("Voice/Sub/c.wav", Of("sea"));
  // Shift-JIS names are kept in UTF-8 on the host and come back in
  // Shift-JIS as member names: "声.wav".
  WriteRaw("Voice/\xE5\xA3\xB0.wav", Of("voice"));
  ArchiveFileSystem fs;
  ASSERT_TRUE(fs.AddDirectory("VOICE"));
  std::vector<std::string> names;
  for (const ArchiveEntry* e = fs.FirstEntry(); e; e = fs.NextEntry()) names.push_back(e->name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.wav", "b.wav", "\x90\xBA.wav"}));
  EXPECT_EQ(Read(&fs, "a.WAV"), Of("ay"));
  EXPECT_EQ(Read(&fs, "\x90\xBA.wav"), Of("voice"));
  EXPECT_EQ(fs.GetSize("c.wav"), 0u);
  std::string path;
  ASSERT_TRUE(fs.GetStoredPath("B.WAV", &path));
  EXPECT_EQ(path, game_dir_ + "/Voice/b.wav");

  EXPECT_TRUE(fs.AddFile("Voice\\Sub\\C.WAV"));
  EXPECT_EQ(fs.Find("c.wav")->name, "C.WAV");
  EXPECT_EQ(Read(&fs, "c.wav"), Of("sea"));
  EXPECT_FALSE(fs.AddFile("Voice\\Missing.wav"));
  EXPECT_FALSE(fs.AddFile("Voice\\Sub"));
  EXPECT_FALSE(fs.AddDirectory("NoSuchFolder"));
  EXPECT_EQ(fs.EntryCount(), 4);
  fs.Init();
  EXPECT_EQ(fs.EntryCount(), 0);
}

// A FIFO named like an archive, a loose file or a folder's member is not
// game data: it is left out at once rather than waited on.
TEST_F(ArchiveTest, FifosAreNeitherMountedNorWaitedOn) {
  std::filesystem::create_directories(game_dir_ + "/Voice");
  WriteRaw("Voice/a.wav", Of("ay"));
  const std::string pac = game_dir_ + "/Script.pac", member = game_dir_ + "/Voice/b.wav";
  ASSERT_EQ(::mkfifo(pac.c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(member.c_str(), 0644), 0);
  ArchiveFileSystem fs;
  bool mounted = true, added = true, folder = false;
  EXPECT_TRUE(tvo_test::ReturnsPromptly(pac, [&] { mounted = fs.MountPac("Script.pac"); }));
  EXPECT_TRUE(tvo_test::ReturnsPromptly(pac, [&] { added = fs.AddFile("script.pac"); }));
  EXPECT_TRUE(tvo_test::ReturnsPromptly(member, [&] { folder = fs.AddDirectory("Voice"); }));
  EXPECT_FALSE(mounted);
  EXPECT_FALSE(added);
  EXPECT_TRUE(folder);
  ASSERT_EQ(fs.EntryCount(), 1);
  EXPECT_EQ(fs.FirstEntry()->name, "a.wav");

  // A member that turned into a FIFO after the mount fails to read.
  ASSERT_EQ(::unlink((game_dir_ + "/Voice/a.wav").c_str()), 0);
  ASSERT_EQ(::mkfifo((game_dir_ + "/Voice/a.wav").c_str(), 0644), 0);
  bool read = true;
  EXPECT_TRUE(tvo_test::ReturnsPromptly(game_dir_ + "/Voice/a.wav", [&] {
    uint8_t buffer[2];
    read = fs.ReadMember("a.wav", buffer, sizeof buffer);
  }));
  EXPECT_FALSE(read);
}

}  // namespace
