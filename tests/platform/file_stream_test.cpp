/*
 * Checks that one stream class behaves alike over a file on disk, a member of a mounted archive
 * and a block of memory. The fixture writes two archives and a plain file and mounts the archives,
 * so the tests can open the same ten digits through each kind of source and compare positions and
 * values. Later tests cover writing, modification times, a path that would block, and the reports
 * made when an open for reading fails. Reopening a stream replaces its earlier source, and a
 * failed open leaves it closed.
 */
#include "platform/formats/file_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/missing.h"
#include "platform/formats/archive.h"
#include "platform/formats/pac_writer.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// An archive whose stored member "Mid.bin" sits between two neighbours, so a
// read that strays outside the member would show their bytes.
class FileStreamTest : public tvo_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    Bytes pac;
    std::string error;
    // Mode 0 stores the members as they are, while the mode 2 used below packs them. The stream
    // treats the two differently: a stored member is read in place within the archive, a packed
    // one is unpacked into memory first.
    ASSERT_TRUE(pac_writer::BuildPac(0,
                                     {{"Before.bin", Bytes(64, 'B')},
                                      {"Mid.bin", Of("0123456789")},
                                      {"After.bin", Bytes(64, 'A')},
                                      {"Empty.bin", {}}},
                                     &pac, &error));
    ASSERT_TRUE(host::WriteFileAtomic("Stored.pac", pac.data(), pac.size()));
    ASSERT_TRUE(pac_writer::BuildPac(2, {{"Packed.bin", Of("packed member bytes")}}, &pac, &error));
    ASSERT_TRUE(host::WriteFileAtomic("Packed.pac", pac.data(), pac.size()));
    ASSERT_TRUE(fs_.MountPac("Stored.pac"));
    ASSERT_TRUE(fs_.MountPac("Packed.pac"));
    Bytes plain = Of("0123456789");
    ASSERT_TRUE(host::WriteFileAtomic("Plain.bin", plain.data(), plain.size()));
  }
  ArchiveFileSystem fs_;
  // Listed as single characters so that there is no closing zero and sizeof gives exactly ten.
  uint8_t memory_[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

  // The same ten bytes "0123456789" through each kind of stream.
  enum Source { DISK, MEMBER, MEMORY };
  // The names differ in case from those written in SetUp, so opening also depends on lookups that
  // ignore case, on disk and in the archive.
  bool OpenTen(FileStream* s, Source source) {
    switch (source) {
      case DISK:
        return s->Open("PLAIN.BIN", false);
      case MEMBER:
        return s->OpenMember(&fs_, "mid.bin");
      case MEMORY:
        return s->OpenMemory(memory_, sizeof memory_);
    }
    return false;
  }
};

TEST_F(FileStreamTest, ReadsExactlyTheBytesOfEachSourceThenNothing) {
  for (Source source : {DISK, MEMBER, MEMORY}) {
    SCOPED_TRACE(source);
    FileStream s;
    ASSERT_TRUE(OpenTen(&s, source));
    EXPECT_EQ(s.Size(), 10u);
    char buf[32] = {};
    EXPECT_EQ(s.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(s.Tell(), 4);
    EXPECT_EQ(s.Read(buf, 32), 6u);  // the container goes on, the member does not
    EXPECT_EQ(std::string(buf, 6), "456789");
    EXPECT_EQ(s.Read(buf, 32), 0u);
    EXPECT_TRUE(s.Seek(0, SEEK_FROM_END));
    EXPECT_EQ(s.Tell(), 10);
    EXPECT_TRUE(s.Seek(-3, SEEK_FROM_END));
    EXPECT_EQ(s.ReadU8(), '7');
    // Reading the 7 left the position at 8, so two back is 6.
    EXPECT_TRUE(s.Seek(-2, SEEK_FROM_CURRENT));
    EXPECT_EQ(s.ReadU8(), '6');
    // The position is 7 after the last read; one step on from there gives the 8.
    EXPECT_TRUE(s.Seek(1, static_cast<SeekOrigin>(7)));  // unknown origin: current
    EXPECT_EQ(s.ReadU8(), '8');
    EXPECT_TRUE(s.Seek(2, SEEK_FROM_START));
    EXPECT_EQ(s.ReadS16(), 0x3332);  // "23", low byte first
    // The bytes 4, 5, 6 and 7 are 0x34 to 0x37, and the first is the lowest.
    EXPECT_EQ(s.ReadS32(), 0x37363534);
  }
}

// A seek outside the range succeeds and is remembered, but reads there give no bytes and a later
// seek back inside works. The stream is opened anew for each case, so offsets from the current
// position count from 0. The -64 case points back into the neighbouring member of the archive,
// whose bytes must not show.
TEST_F(FileStreamTest, SeeksOutsideTheRangeReadNothing) {
  struct Case {
    int32_t offset;
    SeekOrigin origin;
  } cases[] = {{11, SEEK_FROM_START}, {5, SEEK_FROM_END},     {-1, SEEK_FROM_START},
               {-20, SEEK_FROM_END},  {-64, SEEK_FROM_START}, {1000000, SEEK_FROM_CURRENT}};
  for (Source source : {DISK, MEMBER, MEMORY}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << source << " " << c.offset << " " << c.origin);
      FileStream s;
      ASSERT_TRUE(OpenTen(&s, source));
      EXPECT_TRUE(s.Seek(c.offset, c.origin));
      uint8_t buf[80];
      // The filler shows whether a read that reports 0 bytes has touched the buffer all the same.
      std::fill(std::begin(buf), std::end(buf), 0xEE);
      EXPECT_EQ(s.Read(buf, sizeof buf), 0u);
      for (uint8_t b : buf) ASSERT_EQ(b, 0xEE);
      EXPECT_EQ(s.ReadU8(), 0);
      EXPECT_EQ(s.ReadS32(), 0);
      // The other two sources are opened for reading, so the write is tried on the memory block
      // alone, where it would otherwise land outside the array.
      if (source == MEMORY) {
        EXPECT_EQ(s.Write("x", 1), 0u);
      }
      // Back inside, reading works again.
      EXPECT_TRUE(s.Seek(9, SEEK_FROM_START));
      EXPECT_EQ(s.ReadU8(), '9');
    }
  }
}

TEST_F(FileStreamTest, ValuesAreLittleEndianAndZeroAtTheEnd) {
  // Seven bytes hold one value of each width: FE FF is -2, the next four make 0x82345678, which is
  // negative as a signed number, and 11 is the last. Reads after that return 0.
  uint8_t block[7] = {0xFE, 0xFF, 0x78, 0x56, 0x34, 0x82, 0x11};
  FileStream s;
  ASSERT_TRUE(s.OpenMemory(block, sizeof block));
  EXPECT_EQ(s.ReadS16(), -2);
  EXPECT_EQ(s.ReadS32(), static_cast<int32_t>(0x82345678u));
  EXPECT_EQ(s.ReadU8(), 0x11);
  EXPECT_EQ(s.ReadU8(), 0);
  EXPECT_EQ(s.ReadS16(), 0);
  EXPECT_EQ(s.ReadS32(), 0);
}

TEST_F(FileStreamTest, MembersThatAreMissingOrEmptyDoNotOpen) {
  FileStream s;
  // This member exists in the archive but has no bytes, and it is refused just like a name that is
  // not there.
  EXPECT_FALSE(s.OpenMember(&fs_, "Empty.bin"));
  EXPECT_FALSE(s.OpenMember(&fs_, "Nothing.bin"));
  EXPECT_FALSE(s.OpenMember(nullptr, "Mid.bin"));
  EXPECT_FALSE(s.Open("Nothing.bin", false));
  EXPECT_FALSE(s.IsOpen());
  char c;
  EXPECT_EQ(s.Read(&c, 1), 0u);
  // On a closed stream even a seek to 0 fails, whereas an open one accepts positions outside its
  // range.
  EXPECT_FALSE(s.Seek(0, SEEK_FROM_START));
  EXPECT_EQ(s.Tell(), 0);
  // A failed open also closes what was open before.
  ASSERT_TRUE(s.Open("Plain.bin", false));
  EXPECT_FALSE(s.Open("Nothing.bin", false));
  EXPECT_FALSE(s.IsOpen());
}

TEST_F(FileStreamTest, PackedMembersAreUnpackedIntoAnOwnedBlock) {
  FileStream s;
  ASSERT_TRUE(s.OpenMember(&fs_, "PACKED.BIN"));
  std::string text(64, '\0');
  // The string is cut to the count that Read returned, so the comparison also checks the unpacked
  // length.
  text.resize(s.Read(text.data(), 64));
  EXPECT_EQ(text, "packed member bytes");
  host::LocalTime t;
  // An unpacked member has no modification time to report, while a stored one does, as a later
  // test shows.
  EXPECT_FALSE(s.GetModifiedTime(&t));
  // Reopening on another source drops the block.
  ASSERT_TRUE(s.OpenMember(&fs_, "Mid.bin"));
  EXPECT_EQ(s.ReadU8(), '0');
}

TEST_F(FileStreamTest, WriteStreamsGrowAndMemoryBlocksClip) {
  {
    // The inner block ends the writer's life before the file is read back, so what it wrote is
    // complete on disk.
    FileStream w;
    ASSERT_TRUE(w.Open("Out.bin", true));
    EXPECT_EQ(w.Size(), 0u);
    EXPECT_EQ(w.Write("abc", 3), 3u);
    EXPECT_EQ(w.WriteS32(-2), 4u);
    EXPECT_EQ(w.Size(), 7u);
    EXPECT_EQ(w.Tell(), 7);
    FileStream source;
    ASSERT_TRUE(source.OpenMember(&fs_, "Mid.bin"));
    // The copy stops when the source runs out, so asking for 100 adds 10 to the 7 bytes already
    // written.
    EXPECT_EQ(w.CopyFrom(&source, 100), 10u);  // as much as the source has
    EXPECT_EQ(w.Size(), 17u);
  }
  Bytes out;
  ASSERT_TRUE(host::ReadWholeFile("Out.bin", &out));
  EXPECT_EQ(out, Of(std::string("abc\xFE\xFF\xFF\xFF", 7) + "0123456789"));

  uint8_t block[5] = {};
  FileStream m;
  ASSERT_TRUE(m.OpenMemory(block, sizeof block));
  EXPECT_EQ(m.Write("xyz", 3), 3u);
  // Two of the five bytes are left, so the write is cut to 2 and says so in its result.
  EXPECT_EQ(m.Write("1234", 4), 2u);
  EXPECT_EQ(m.Tell(), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 5), "xyz12");
  ASSERT_TRUE(m.OpenMemory(block, 0));  // no unbounded form: an empty block
  EXPECT_EQ(m.Write("a", 1), 0u);
  EXPECT_EQ(m.Read(block, 1), 0u);
}

TEST_F(FileStreamTest, ModifiedTimeIsTheFilesLocalTime) {
  std::tm when = {};
  // The C library counts years from 1900 and months from 0, so 1 is February; the stream's own
  // time starts months at 1 and reports 2.
  when.tm_year = 2001 - 1900;
  when.tm_mon = 1;
  when.tm_mday = 3;
  when.tm_hour = 4;
  when.tm_min = 5;
  when.tm_sec = 6;
  // Leaves it to mktime to decide whether summer time applies, so the hour survives the trip in
  // whatever zone the test runs.
  when.tm_isdst = -1;
  std::time_t t = std::mktime(&when);
  struct timespec times[2] = {{t, 0}, {t, 0}};
  // The time is set on the archive, after it was mounted. A stored member reports the time of the
  // archive that holds it.
  ASSERT_EQ(::utimensat(AT_FDCWD, host::ResolvePath("Stored.pac").c_str(), times, 0), 0);
  for (bool member : {false, true}) {
    SCOPED_TRACE(member);
    FileStream s;
    ASSERT_TRUE(member ? s.OpenMember(&fs_, "Mid.bin") : s.Open("stored.pac", false));
    host::LocalTime lt = {};
    ASSERT_TRUE(s.GetModifiedTime(&lt));
    EXPECT_EQ(lt.year, 2001);
    EXPECT_EQ(lt.month, 2);
    EXPECT_EQ(lt.day, 3);
    EXPECT_EQ(lt.hour, 4);
    EXPECT_EQ(lt.minute, 5);
    EXPECT_EQ(lt.second, 6);
  }
}

TEST_F(FileStreamTest, AFifoDoesNotOpenAndIsNotWaitedOn) {
  const std::string fifo = game_dir_ + "/Replay.dat";
  // Opening a FIFO normally waits until the other end is opened too, which would hang the game, so
  // both directions must be refused at once.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (bool write : {false, true}) {
    SCOPED_TRACE(write ? "write" : "read");
    FileStream stream;
    // Starts as true so that the check below fails if the open did not run to its end.
    bool opened = true;
    EXPECT_TRUE(
        tvo_test::ReturnsPromptly(fifo, [&] { opened = stream.Open("replay.dat", write); }));
    EXPECT_FALSE(opened);
    EXPECT_FALSE(stream.IsOpen());
  }
}

}  // namespace

// Each open for reading that fails is told to the missing-file recorder by
// the name the game asked for; writes, probes and opens that succeed are
// not, nor is a nameless member (a visual without a picture).
TEST_F(FileStreamTest, FailedReadsAreToldToTheMissingRecorderByTheirName) {
  std::vector<std::string> told;
  // The recorder is shared by the whole host and holds a reference to the local list, so it has to
  // be cleared before this test returns.
  host::SetMissingRecorder([&told](host::MissingKind kind, const std::string& what) {
    EXPECT_EQ(kind, host::MISSING_FILE);
    told.push_back(what);
  });
  FileStream s;
  EXPECT_TRUE(s.OpenMember(&fs_, "Mid.bin"));
  EXPECT_TRUE(s.Open("Plain.bin", false));
  EXPECT_FALSE(s.OpenMember(&fs_, "Nothing.bin"));
  EXPECT_FALSE(s.OpenMember(&fs_, "Empty.bin"));
  EXPECT_FALSE(s.OpenMember(&fs_, ""));
  EXPECT_FALSE(s.Open("Dat\\Nothing.dat", false));
  EXPECT_TRUE(s.Open("Written.dat", true));
  s.Close();
  EXPECT_FALSE(host::FileExists("Dat\\Probe.dat"));
  std::vector<uint8_t> bytes;
  // Reading a whole file reports its failure as well, although no stream is involved.
  EXPECT_FALSE(host::ReadWholeFile("Dat\\Whole.dat", &bytes));
  EXPECT_TRUE(host::ReadWholeFile("Plain.bin", &bytes));
  host::SetMissingRecorder({});
  // With the recorder cleared, a further failure must leave the list as it is.
  EXPECT_FALSE(s.OpenMember(&fs_, "After.recorder.bin"));
  // The names come in the order of the failures and exactly as they were asked for, backslashes
  // included.
  EXPECT_EQ(told, (std::vector<std::string>{"Nothing.bin", "Empty.bin", "Dat\\Nothing.dat",
                                            "Dat\\Whole.dat"}));
}
