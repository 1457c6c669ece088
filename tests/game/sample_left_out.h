// The files the sample game leaves out, as sample/README.md names them under
// "Files left out" (`- "NAME": reason` lines), and the files that are the
// game's own writing rather than the sample's. The test of the sample's
// files and the tour's check of what a run could not open read them here,
// so that the two agree.
#pragma once

#include <regex>
#include <set>
#include <string>

#include "game/headless_run.h"

namespace tvo_test {

inline std::set<std::string> SampleLeftOutFiles() {
  const std::string readme = ReadText(TVO_SOURCE_DIR "/sample/README.md");
  const size_t at = readme.find("\n## Files left out\n");
  std::set<std::string> names;
  if (at == std::string::npos) return names;
  const size_t end = readme.find("\n## ", at + 1);
  const std::string section = readme.substr(at, end == std::string::npos ? end : end - at);
  static const std::regex line(R"re(\n- "([^"]+)": \S)re");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), line);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

// Saves, settings and kept replays: the game writes them itself, and looks
// for each before there is one.
inline bool IsGamesOwnFile(const std::string& game_path) {
  return game_path.rfind("Save\\", 0) == 0 || game_path.rfind("Replay\\", 0) == 0;
}

}  // namespace tvo_test
