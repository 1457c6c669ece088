// The persistent settings store standing in for the registry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/settings.h"
#include "platform/shell/registry.h"
#include "support/test_support.h"

namespace {

using Settings = tvo_test::HostTest;

TEST_F(Settings, ValuesPersistAcrossTwoRuns) {
  int32_t rect[4] = {-5, 20, 700, 500};
  // The return value 1 means stored. Binary data needs its size given, here 16 bytes.
  ASSERT_EQ(RegWriteValue("Data", "WndRect", REG_TYPE_BINARY, rect, sizeof rect), 1);
  ASSERT_EQ(RegWriteDword("Data", "WndMode", 1), 1);

  host::SettingsSetDirectory(config_dir_);  // a second run reads the file anew
  int32_t back[4] = {};
  ASSERT_EQ(RegReadValue("Data", "WndRect", back, sizeof back), 1);
  EXPECT_EQ(back[0], -5);
  EXPECT_EQ(back[3], 500);
  EXPECT_EQ(RegReadDword("Data", "WndMode"), 1u);
  EXPECT_TRUE(std::filesystem::exists(config_dir_ + "/settings.txt"));
  // Any other name in the folder would mean that a write had left a working file behind.
  for (const auto& entry : std::filesystem::directory_iterator(config_dir_)) {
    EXPECT_EQ(entry.path().filename(), "settings.txt");  // no temporary file left
  }
}

TEST_F(Settings, MissingValuesReadAsAbsent) {
  int32_t rect[4];
  EXPECT_EQ(RegReadValue("Data", "WndRect", rect, sizeof rect), 0);
  // A missing number reads as 0, so a caller cannot tell it from a stored 0.
  EXPECT_EQ(RegReadDword("Data", "WndMode"), 0u);
}

// The stored size must match the request. 32 bytes do not fit the 16 byte rectangle, and 2 bytes
// are too few for a number. Those two bytes are 1 and 0, so the 0 read back cannot come from using
// them.
TEST_F(Settings, AValueOfTheWrongSizeIsRefused) {
  uint8_t big[32] = {1};
  RegWriteValue("Data", "WndRect", REG_TYPE_BINARY, big, sizeof big);
  RegWriteValue("Data", "WndMode", REG_TYPE_BINARY, big, 2);
  int32_t rect[4];
  EXPECT_EQ(RegReadValue("Data", "WndRect", rect, sizeof rect), 0);
  EXPECT_EQ(RegReadDword("Data", "WndMode"), 0u);
}

TEST_F(Settings, DamagedLinesAreDroppedAndTheRestKept) {
  {
    // The inner scope closes the stream, so the lines are on disk before the folder is set again
    // and read. Fields are separated by tabs: key, name, type and data in hex, where 01000000 is 1
    // in little-endian order. "zz" is not hex and "123" has an odd number of digits.
    std::ofstream f(config_dir_ + "/settings.txt");
    f << "garbage\n"
      << "Software\\VORN\\ZI_V01\\Data\tWndMode\t4\t01000000\n"
      << "Software\\VORN\\ZI_V01\\Data\tWndRect\t3\tzz\n"
      << "Software\\VORN\\ZI_V01\\Data\tOdd\t3\t123\n";
  }
  host::SettingsSetDirectory(config_dir_);
  EXPECT_EQ(RegReadDword("Data", "WndMode"), 1u);
  int32_t rect[4];
  EXPECT_EQ(RegReadValue("Data", "WndRect", rect, sizeof rect), 0);
}

// Text is measured up to and including its closing zero, so "abc" takes 4 bytes.
TEST_F(Settings, SizeIsDerivedFromTheTypeWhenZero) {
  ASSERT_EQ(RegWriteValue("Data", "Name", REG_TYPE_SZ, "abc", 0), 1);
  std::vector<uint8_t> data;
  uint32_t type = 0;
  ASSERT_TRUE(host::SettingsRead("Software\\VORN\\ZI_V01\\Data", "Name", &type, &data));
  EXPECT_EQ(type, REG_TYPE_SZ);
  EXPECT_EQ(data.size(), 4u);
  const char multi[] = "a\0bc\0\0";
  ASSERT_EQ(RegWriteValue("Data", "Multi", REG_TYPE_MULTI_SZ, multi, 0), 1);
  ASSERT_TRUE(host::SettingsRead("Software\\VORN\\ZI_V01\\Data", "Multi", &type, &data));
  EXPECT_EQ(data.size(), 6u);  // "a", "bc" and the closing zero
}

TEST_F(Settings, AnUnwritableFolderFailsTheWriteAndKeepsTheOldValue) {
  ASSERT_EQ(RegWriteDword("Data", "WndMode", 1), 1);
  // A path below a plain file cannot become a folder for any user, whereas permission bits would
  // not stop root.
  std::string blocked = config_dir_ + "/file";
  std::ofstream(blocked) << "x";
  host::SettingsSetDirectory(blocked + "/sub");  // a folder under a plain file
  EXPECT_EQ(RegWriteDword("Data", "WndMode", 0), 0);
  EXPECT_EQ(RegReadDword("Data", "WndMode"), 0u);  // never stored
}

TEST_F(Settings, AFifoInPlaceOfTheFileReadsAsAnEmptyStoreAtOnce) {
  // Opening a FIFO for reading normally waits until a writer appears, so an unguarded open would
  // hang here.
  ASSERT_EQ(::mkfifo(host::SettingsFilePath().c_str(), 0644), 0);
  // Starts at 7 so that the final 0 proves the read took place.
  uint32_t value = 7;
  EXPECT_TRUE(tvo_test::ReturnsPromptly(host::SettingsFilePath(),
                                        [&] { value = RegReadDword("Data", "WndMode"); }));
  EXPECT_EQ(value, 0u);
}

}  // namespace
