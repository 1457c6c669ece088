// Every file the engine loads by a fixed name is in the sample game folder.
// The names are collected from the loaders themselves: every quoted file
// name of src/ with the extension of a picture, layout, font, data file,
// sound, map or movie. A name the sample leaves out must be listed, with
// its reason, under "Files left out" in sample/README.md.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "game/headless_run.h"
#include "game/sample_left_out.h"
#include "host/files.h"
#include "platform/formats/archive.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using tvo_test::ReadText;

// The names quoted in the engine's sources: bare member names and game
// paths (written with escaped backslashes in the code).
std::set<std::string> FixedNames() {
  static const std::regex name(
      R"re("((?:[A-Za-z0-9_]+\\\\)*[A-Za-z0-9][A-Za-z0-9_]*\.(?:ani|bmp|grp|fnt|spr|dat|wav|map|mpg))")re",
      std::regex::icase);
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(TVO_SOURCE_DIR "/src")) {
    if (!entry.is_regular_file()) continue;
    std::istringstream text(ReadText(entry.path().string()));
    for (std::string line; std::getline(text, line);) {
      // Comments name patterns and files of other parts too.
      if (line.find_first_not_of(" ") != std::string::npos &&
          line.compare(line.find_first_not_of(" "), 2, "//") == 0) {
        continue;
      }
      for (auto it = std::sregex_iterator(line.begin(), line.end(), name);
           it != std::sregex_iterator(); ++it) {
        names.insert(std::regex_replace((*it)[1].str(), std::regex(R"(\\\\)"), "\\"));
      }
    }
  }
  return names;
}

class SampleFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = tvo_test::MakeTempDir("sample-files") + "/game";
    ASSERT_EQ(tvo_test::MakeSampleGame(game_), 0);
  }
  static std::string game_;
};
std::string SampleFiles::game_;

TEST_F(SampleFiles, EveryFixedNameTheEngineLoadsIsInTheFolderOrNamedAsLeftOut) {
  host::SetGameFolder(game_);
  ArchiveFileSystem members;
  ASSERT_TRUE(members.Init());
  for (const auto& entry : fs::directory_iterator(game_)) {
    if (entry.path().extension() == ".pac") {
      ASSERT_TRUE(members.MountPac(entry.path().filename().string())) << entry.path();
    }
  }
  const std::set<std::string> names = FixedNames();
  ASSERT_GT(names.size(), 50u) << "the loaders' names were not found";
  const std::set<std::string> left_out = tvo_test::SampleLeftOutFiles();
  std::string missing, listed_but_present;
  for (const std::string& name : names) {
    if (tvo_test::IsGamesOwnFile(name)) continue;
    const bool present = name.find('\\') != std::string::npos
                             ? host::FileExists(name)
                             : members.Find(name) != nullptr || host::FileExists(name);
    const bool listed = left_out.count(name) > 0;
    if (!present && !listed) missing += " \"" + name + "\"";
    if (present && listed) listed_but_present += " \"" + name + "\"";
  }
  EXPECT_EQ(missing, "") << "loaded by the engine, absent from the sample and not named in "
                            "sample/README.md";
  EXPECT_EQ(listed_but_present, "") << "named as left out in sample/README.md, yet present";
}

}  // namespace
