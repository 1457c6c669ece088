// Game paths mapped onto the host's folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "host/files.h"
#include "host/text.h"
#include "support/test_support.h"

namespace {

class GamePaths : public tvo_test::HostTest {
 protected:
  void Touch(const std::string& rel) {
    std::filesystem::path p = std::filesystem::path(game_dir_) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << rel;
  }
};

TEST_F(GamePaths, ComponentsMatchWithoutRegardToCase) {
  Touch("Se/Voice/v001.wav");
  Touch("Se/shot.wav");
  struct Case {
    const char* game_path;
    const char* host_rel;
  };
  const Case cases[] = {
      {"Se\\Voice\\v001.wav", "Se/Voice/v001.wav"}, {"SE\\VOICE\\V001.WAV", "Se/Voice/v001.wav"},
      {"se/voice/V001.wav", "Se/Voice/v001.wav"},   {"SE\\SHOT.wav", "Se/shot.wav"},
      {"Se\\missing\\x.wav", "Se/missing/x.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game_path);
    EXPECT_EQ(host::ResolvePath(c.game_path), game_dir_ + "/" + c.host_rel);
  }
  EXPECT_TRUE(host::FileExists("se\\VOICE\\v001.WAV"));
}

TEST_F(GamePaths, AbsolutePathsAndWorkingDirectoryPrefix) {
  Touch("Dat/Fnt10x10.fnt");
  // What MakePath builds: the game folder, a backslash, the game path.
  EXPECT_EQ(host::ResolvePath(game_dir_ + "\\dat\\FNT10X10.FNT"), game_dir_ + "/Dat/Fnt10x10.fnt");
  EXPECT_EQ(host::ResolvePath("C:\\tmp"), "/tmp");
}

TEST_F(GamePaths, ShiftJisTrailBackslashIsNotASeparator) {
  // "表" is 0x95 0x5C in Shift-JIS: the second byte is a backslash.
  const std::string name = "\x95\x5c.txt";
  std::string resolved = host::ResolvePath("Dat\\" + name);
  EXPECT_EQ(resolved, game_dir_ + "/Dat/" + name);
  // A file stored under its UTF-8 name is found too.
  Touch("Dat/" + host::SjisToUtf8(name));
  EXPECT_EQ(host::ResolvePath("dat\\" + name), game_dir_ + "/Dat/" + host::SjisToUtf8(name));
}

TEST_F(GamePaths, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  ASSERT_TRUE(host::CreateDirectory("Save"));
  ASSERT_TRUE(host::WriteFileAtomic("save\\Config.dat", "first", 5));
  ASSERT_TRUE(host::WriteFileAtomic("SAVE\\config.dat", "second!", 7));
  std::vector<uint8_t> back;
  ASSERT_TRUE(host::ReadWholeFile("Save\\Config.dat", &back));
  EXPECT_EQ(std::string(back.begin(), back.end()), "second!");
  EXPECT_EQ(host::ListDirectory("Save"), std::vector<std::string>{"Config.dat"});
}

// A game killed while it writes leaves its temporary file behind; the
// leftovers of many such kills are one file, which the next write removes.
TEST_F(GamePaths, WritesKilledMidwayLeaveOneTemporaryForTheNextWriteToReplace) {
  ASSERT_TRUE(host::CreateDirectory("Save"));
  const std::vector<uint8_t> big(4 << 20, 0x5A);
  for (int kill = 0; kill < 12; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) host::WriteFileAtomic("Save\\Config.dat", big.data(), big.size());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(15 + 7 * kill));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  std::vector<std::string> left = host::ListDirectory("Save");
  std::erase(left, "Config.dat");
  EXPECT_LE(left.size(), 1u);
  for (const std::string& name : left) EXPECT_EQ(name, "Config.dat.tmp");

  ASSERT_TRUE(host::WriteFileAtomic("Save\\Config.dat", "whole", 5));
  EXPECT_EQ(host::ListDirectory("Save"), std::vector<std::string>{"Config.dat"});
  std::vector<uint8_t> back;
  ASSERT_TRUE(host::ReadWholeFile("Save\\Config.dat", &back));
  EXPECT_EQ(std::string(back.begin(), back.end()), "whole");
}

TEST_F(GamePaths, AFailedAtomicWriteSaysWhy) {
  Touch("Save");                                   // a plain file where the folder would be
  ASSERT_TRUE(host::CreateDirectory("Slot.dat"));  // a folder where the file would be
  struct Case {
    const char* game_path;
    int error;
    const char* text;
  };
  const Case cases[] = {
      {"Save\\Config.dat", ENOTDIR, "Not a directory"},
      {"Slot.dat", EISDIR, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game_path);
    int error = -1;
    EXPECT_FALSE(host::WriteFileAtomic(c.game_path, "x", 1, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(host::FileErrorText(error), c.text);
  }
  int error = -1;
  EXPECT_TRUE(host::WriteFileAtomic("Other.dat", "x", 1, &error));
  EXPECT_EQ(error, 0);
}

TEST_F(GamePaths, AFailedFolderCreationSaysWhy) {
  Touch("Save");
  struct Case {
    const char* game_path;
    int error;
  };
  const Case cases[] = {{"Save", ENOTDIR}, {"Gone\\Save", ENOENT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game_path);
    int error = 0;
    EXPECT_FALSE(host::CreateDirectory(c.game_path, &error));
    EXPECT_EQ(error, c.error);
  }
  int error = -1;
  EXPECT_TRUE(host::CreateDirectory("Fresh", &error));
  EXPECT_EQ(error, 0);
  // A read-only folder stops only those who are not root.
  if (::geteuid() != 0) {
    ASSERT_TRUE(host::CreateDirectory("Locked"));
    ::chmod((game_dir_ + "/Locked").c_str(), 0555);
    EXPECT_FALSE(host::CreateDirectory("Locked\\Save", &error));
    EXPECT_EQ(error, EACCES);
    ::chmod((game_dir_ + "/Locked").c_str(), 0755);
  }
}

// A second game on the folder finds it locked; the holder's release frees it.
TEST_F(GamePaths, TheGameFolderIsLockedAgainstASecondGame) {
  const int other = ::open(game_dir_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_TRUE(host::LockGameFolder());
  EXPECT_TRUE(host::LockGameFolder());  // the holder asking again
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(errno, EWOULDBLOCK);
  host::UnlockGameFolder();
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(host::LockGameFolder());
  ::flock(other, LOCK_UN);
  EXPECT_TRUE(host::LockGameFolder());
  host::UnlockGameFolder();
  ::close(other);
}

TEST_F(GamePaths, FileReadSeekAndSize) {
  Touch("a.bin");
  host::File* f = host::FileOpen("A.BIN", host::FILE_READ);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(host::FileSize(f), 5);
  EXPECT_EQ(host::FileSeek(f, 2, host::SEEK_FROM_START), 2);
  char buf[8] = {};
  EXPECT_EQ(host::FileRead(f, buf, sizeof buf), 3u);
  EXPECT_EQ(std::string(buf), "bin");
  EXPECT_EQ(host::FileSeek(f, -10, host::SEEK_FROM_START), -1);
  host::FileClose(f);
  EXPECT_EQ(host::FileOpen("nothing.bin", host::FILE_READ), nullptr);
  EXPECT_EQ(host::FileOpen(".", host::FILE_READ), nullptr);  // a folder is not a file
}

// A FIFO (or a device) where the game expects a data file would make a
// plain open() wait for ever; every way in refuses it at once instead.
TEST_F(GamePaths, FifosAndDevicesAreRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((game_dir_ + "/Script.pac").c_str(), 0644), 0);
  struct Open {
    const char* what;
    std::function<bool(const std::string&)> succeeds;
  };
  auto open_as = [](host::FileMode mode) {
    return [mode](const std::string& path) {
      host::File* f = host::FileOpen(path, mode);
      host::FileClose(f);
      return f != nullptr;
    };
  };
  const Open opens[] = {
      {"whole read",
       [](const std::string& path) {
         std::vector<uint8_t> bytes;
         return host::ReadWholeFile(path, &bytes);
       }},
      {"open to read", open_as(host::FILE_READ)},
      {"open to write", open_as(host::FILE_WRITE)},
      {"open to read and write", open_as(host::FILE_READ_WRITE)},
  };
  for (const char* path : {"SCRIPT.PAC", "/dev/null"}) {
    for (const Open& o : opens) {
      SCOPED_TRACE(std::string(path) + ", " + o.what);
      bool ok = true;
      EXPECT_TRUE(
          tvo_test::ReturnsPromptly(game_dir_ + "/Script.pac", [&] { ok = o.succeeds(path); }));
      EXPECT_FALSE(ok);
    }
  }
}

TEST(TextConversion, ShiftJisToUtf8AndBack) {
  const std::string sjis = "\x93`\x92\x42\x8e\x96\x8d\x80";  // 伝達事項
  EXPECT_EQ(host::SjisToUtf8(sjis), "伝達事項");
  EXPECT_EQ(host::Utf8ToSjis("伝達事項"), sjis);
  EXPECT_EQ(host::SjisToUtf8("ok\x81"), "ok\xEF\xBF\xBD");  // a cut character
  EXPECT_EQ(host::Utf8ToSjis("a\xF0\x9F\x98\x80"
                             "b"),
            "a?b");
}

// The font package the build installs is found through the font
// configuration, wherever its package puts the file.
TEST(TextConversion, AJapaneseTrueTypeFontIsFound) {
  const std::string font = host::FindJapaneseFont();
  ASSERT_FALSE(font.empty()) << "scripts/deps.sh installs a Japanese font";
  EXPECT_TRUE(std::filesystem::is_regular_file(font)) << font;
  EXPECT_EQ(font.substr(font.size() - 4), ".ttf");
}

}  // namespace
