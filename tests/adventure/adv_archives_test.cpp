// Mounting the data archives into the six file systems: the mount order
// with the first match winning, .pac files before folders, the data disc
// found by its label, and the message for an archive found nowhere.
#include "adventure/run/adv_archives.h"
#include "adventure/base/file_systems.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "adventure/adv_test_folder.h"
#include "host/files.h"
#include "host/headless/drives_control.h"
#include "host/headless/headless.h"
#include "platform/formats/archive.h"
#include "platform/formats/file_stream.h"
#include "platform/formats/pac_writer.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

class AdvArchivesTest : public tvo_test::HostTest {
 protected:
  void TearDown() override {
    // The mounted file systems are globals that outlive the test object, so they are released
    // before the base class tears down its own part.
    FreeArchives();
    HostTest::TearDown();
  }
  // A failed ASSERT returns only from this helper; the test that called it runs on and is reported
  // as failed.
  static void Put(const std::string& path, const std::string& text) {
    ASSERT_TRUE(tvo_test::WriteTestFile(path, Bytes(text.begin(), text.end())));
  }
  // The text read tells which mount won, since the tests give competing copies different contents.
  // A member that cannot be opened gives "(none)", which differs from the empty string of an empty
  // file.
  static std::string Member(ArchiveFileSystem* fs, const std::string& name) {
    FileStream s;
    if (!s.OpenMember(fs, name)) return "(none)";
    std::string text(s.Size(), '\0');
    s.Read(text.data(), static_cast<uint32_t>(text.size()));
    return text;
  }
};

// Most files hold the name of their own folder, so each expectation reads as the folder that must
// win.
TEST_F(AdvArchivesTest, EarlierMountsWinWithinEachFileSystem) {
  tvo_test::MakeArchiveFolders(game_dir_);
  Put(game_dir_ + "/Update/title.bmp", "update");
  Put(game_dir_ + "/Bmp_adv/Title.BMP", "bmp_adv");
  Put(game_dir_ + "/Orbe/thumb.bmp", "orbe");
  Put(game_dir_ + "/Thumbnail/thumb.bmp", "thumbnail");
  Put(game_dir_ + "/Voice1/v.wav", "voice1");
  Put(game_dir_ + "/Update/v.wav", "update voice");
  Put(game_dir_ + "/Voice2/only2.wav", "voice2");
  Put(game_dir_ + "/Stand/s.bmp", "stand");
  Put(game_dir_ + "/Se_Adv/last.wav", "se_adv");
  ASSERT_EQ(MountArchives(), 1);
  EXPECT_EQ(Member(gMainFileSystem, "title.bmp"), "update");
  EXPECT_EQ(Member(gMainFileSystem, "thumb.bmp"), "orbe");
  // The same name is asked of two file systems because each has its own mount list; here Orbe must
  // come ahead of the Thumbnail folder.
  EXPECT_EQ(Member(gThumbnailFileSystem, "thumb.bmp"), "orbe");
  EXPECT_EQ(Member(gVoiceFileSystem, "v.wav"), "update voice");
  // Found only in a later mount, which shows that the search goes on past the earlier ones.
  EXPECT_EQ(Member(gVoiceFileSystem, "only2.wav"), "voice2");
  EXPECT_EQ(Member(gStandFileSystem, "s.bmp"), "stand");
  // Stand belongs to its own file system and must not leak into the main one.
  EXPECT_EQ(Member(gMainFileSystem, "s.bmp"), "(none)");
  EXPECT_EQ(Member(gMainFileSystem, "last.wav"), "se_adv");
  EXPECT_TRUE(host::headless::MessageBoxes().empty());
}

TEST_F(AdvArchivesTest, APacFileIsMountedInsteadOfTheFolderOfTheSameName) {
  tvo_test::MakeArchiveFolders(game_dir_);
  Put(game_dir_ + "/Script/a.bin", "from the folder");
  Bytes pac;
  std::string error;
  std::string text = "from the pac";
  ASSERT_TRUE(
      pac_writer::BuildPac(PAC_STORED, {{"a.bin", Bytes(text.begin(), text.end())}}, &pac, &error));
  ASSERT_TRUE(tvo_test::WriteTestFile(game_dir_ + "/Script.pac", pac));
  // This file exists only in the folder. It has to stay unfound below, which proves that the
  // folder is left out altogether and not kept as a fallback behind the .pac file.
  Put(game_dir_ + "/Script/b.bin", "folder only");
  ASSERT_EQ(MountArchives(), 1);
  EXPECT_EQ(Member(gMainFileSystem, "a.bin"), "from the pac");
  EXPECT_EQ(Member(gMainFileSystem, "b.bin"), "(none)");
}

// The game folder is left without archives, so everything must come from a disc. In the first case
// TV2 is listed first and still loses, so the label decides and not the drive order.
TEST_F(AdvArchivesTest, TheDiscLabelledZavodaComesBeforeTv2) {
  std::string tv2 = tvo_test::MakeTempDir("disc-tv2");
  std::string zavoda = tvo_test::MakeTempDir("disc-zavoda");
  tvo_test::MakeArchiveFolders(tv2);
  tvo_test::MakeArchiveFolders(zavoda);
  Put(tv2 + "/Bgm/which.txt", "tv2");
  Put(zavoda + "/Bgm/which.txt", "zavoda");
  struct {
    const char* name;
    std::vector<host::RemovableDrive> drives;
    const char* expected;
  } cases[] = {
      {"both", {{tv2 + "/", "TV2"}, {zavoda + "/", "ZAVODA"}}, "zavoda"},
      {"only tv2", {{tv2 + "/", "TV2"}}, "tv2"},
      {"label in other case", {{zavoda + "/", "zavoda"}}, "zavoda"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::headless::SetRemovableDrives(c.drives);
    // Mounting is repeated without FreeArchives in between. The second case expects "tv2" after
    // "zavoda" had won, so a new mount must replace the earlier one.
    ASSERT_EQ(MountArchives(), 1);
    EXPECT_EQ(Member(gMainFileSystem, "which.txt"), c.expected);
  }
}

TEST_F(AdvArchivesTest, TheGameFolderComesBeforeTheDisc) {
  std::string disc = tvo_test::MakeTempDir("disc");
  tvo_test::MakeArchiveFolders(disc);
  tvo_test::MakeArchiveFolders(game_dir_);
  Put(disc + "/Table/t.dat", "disc");
  Put(game_dir_ + "/Table/t.dat", "folder");
  // The disc carries an accepted label and a full set of folders, so it could serve the file if
  // the game folder did not come first.
  host::headless::SetRemovableDrives({{disc + "/", "ZAVODA"}});
  ASSERT_EQ(MountArchives(), 1);
  EXPECT_EQ(Member(gMainFileSystem, "t.dat"), "folder");
}

TEST_F(AdvArchivesTest, AnArchiveFoundNowhereShowsTheDiscMessage) {
  tvo_test::MakeArchiveFolders(game_dir_);
  ::rmdir((game_dir_ + "/Visual").c_str());
  // A drive is present, but neither its label nor its path can supply the archive, so the lookup
  // has to fail.
  host::headless::SetRemovableDrives({{game_dir_ + "/nothing/", "OTHER"}});
  EXPECT_EQ(MountArchives(), 0);
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  // "Visualが見つかりません。TARVO VEKKEのGAME DISCを入れて起動して下さい"
  EXPECT_EQ(host::headless::MessageBoxes()[0].text_sjis,
            "Visual\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42TARVO "
            "VEKKE\x82\xccGAME DISC\x82\xf0\x93\xfc\x82\xea\x82\xc4\x8bN\x93\xae\x82\xb5\x82\xc4"
            "\x89\xba\x82\xb3\x82\xa2");
  EXPECT_EQ(host::headless::MessageBoxes()[0].caption_sjis, "TARVO VEKKE");
}

TEST_F(AdvArchivesTest, AnEmptyGameFolderNamesUpdateFirst) {
  EXPECT_EQ(MountArchives(), 0);
  // Every archive is missing here, yet just one box may appear: mounting stops at the first
  // failure, and the name at the start of the text shows that Update is tried first.
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(host::headless::MessageBoxes()[0].text_sjis.substr(0, 6), "Update");
}

}  // namespace
