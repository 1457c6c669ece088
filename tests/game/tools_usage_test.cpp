// Every tool of tools/ tells its usage: "--help" prints it on standard
// output and ends with status 0; a wrong argument prints it on standard
// error and ends with status 1. The tools are found from their sources, so
// a new tool is held to the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/headless_run.h"
#include "support/test_support.h"

namespace {

using tvo_test::Quote;
using tvo_test::ReadText;
using tvo_test::Shell;

std::vector<std::string> ToolNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(TVO_SOURCE_DIR "/tools")) {
    const std::filesystem::path p = e.path();
    if (p.extension() != ".cpp") continue;
    std::string name = p.stem().string();
    std::replace(name.begin(), name.end(), '_', '-');
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ToolUsage, HelpGoesToStandardOutputAndAWrongArgumentToStandardError) {
  const std::string dir = tvo_test::MakeTempDir("tool-usage");
  const std::string out = dir + "/out.txt", err = dir + "/err.txt";
  const std::vector<std::string> tools = ToolNames();
  ASSERT_GE(tools.size(), 20u);
  for (const std::string& tool : tools) {
    SCOPED_TRACE(tool);
    const std::string exe = Quote(std::string(TVO_BINARY_DIR "/") + tool);
    const std::string streams = " >" + Quote(out) + " 2>" + Quote(err);
    EXPECT_EQ(Shell(exe + " --help" + streams), 0);
    const std::string help = ReadText(out);
    EXPECT_EQ(help.rfind("usage: " + tool + " ", 0), 0u) << help;
    EXPECT_NE(help.find("\nexample: " + tool + " "), std::string::npos) << help;
    EXPECT_EQ(ReadText(err), "");

    EXPECT_EQ(Shell(exe + " --no-such-option" + streams), 1);
    EXPECT_EQ(ReadText(out), "");
    EXPECT_EQ(ReadText(err).rfind("usage: " + tool + " ", 0), 0u) << ReadText(err);
  }
}

}  // namespace
