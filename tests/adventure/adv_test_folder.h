// A minimal adventure game folder for tests, made with the game's own
// writers: the seventeen archives as folders, one record in each of the ten
// information tables, four small glyph fonts and a "Title.bin".
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "adventure/records/info_tables.h"
#include "adventure/script/script_assembler.h"
#include "adventure/text/glyph_font_writer.h"

namespace tvo_test {

inline const char* const kArchiveNames[] = {
    "Update", "Voice1",  "Voice2", "Stand", "Face",   "Chapter", "Orbe", "Thumbnail", "Bgm",
    "Movie",  "Bmp_adv", "Script", "Font",  "Visual", "Table",   "Se",   "Se_Adv"};

inline bool WriteTestFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline void MakeArchiveFolders(const std::string& dir) {
  for (const char* name : kArchiveNames) ::mkdir((dir + "/" + name).c_str(), 0755);
}

// A font with one glyph ('A', a filled box) of the given size.
inline std::vector<uint8_t> TinyGlyphFont(int32_t w, int32_t h) {
  GlyphFontWriter writer(w, h);
  writer.AddGlyph('A', std::vector<uint8_t>(static_cast<size_t>(w) * h, 3));
  return writer.Build();
}

// One record in each table, with the script table naming "Title.bin".
inline std::vector<uint8_t> OneRecordTable(int id) {
  switch (id) {
    case INFO_BGM: {
      BgmInfo r{};
      std::snprintf(r.file, sizeof r.file, "bgm00.wav");
      r.loop = -1;
      return EncodeInfoTable(&r, 1);
    }
    case INFO_SCRIPT: {
      ScriptInfo r{};
      std::snprintf(r.name, sizeof r.name, "Title.bin");
      return EncodeInfoTable(&r, 1);
    }
    case INFO_CG: {
      CgInfo r{};
      for (int32_t& v : r.visuals) v = -1;
      return EncodeInfoTable(&r, 1);
    }
    case INFO_VISUAL: {
      VisualInfo r{};
      return EncodeInfoTable(&r, 1);
    }
    case INFO_SCENE: {
      SceneInfoRecord r{};
      return EncodeInfoTable(&r, 1);
    }
    case INFO_STAND: {
      StandPose r{};
      return EncodeInfoTable(&r, 1);
    }
    case INFO_CHAPTER_FLOW: {
      ChapterFlowInfo r{};
      return EncodeInfoTable(&r, 1);
    }
    case INFO_FLOW: {
      FlowInfo r{};
      return EncodeInfoTable(&r, 1);
    }
    case INFO_DATABASE: {
      DatabaseEntry r{};
      return EncodeInfoTable(&r, 1);
    }
    default: {
      ItemInfo r{};
      return EncodeInfoTable(&r, 1);
    }
  }
}

// Everything the adventure start-up reads; `skip_table` leaves that table
// out (-1 keeps them all).
inline bool WriteMinimalAdventure(const std::string& dir, int skip_table = -1) {
  MakeArchiveFolders(dir);
  bool ok = true;
  for (int id = 0; id < INFO_TABLE_COUNT; ++id) {
    if (id == skip_table) continue;
    ok &= WriteTestFile(dir + "/Table/" + kInfoTableFiles[id].member, OneRecordTable(id));
  }
  const int32_t sizes[4][2] = {{6, 12}, {8, 16}, {12, 24}, {16, 32}};
  const char* const fonts[4] = {"g0612.fnt", "g0816.fnt", "g1224.fnt", "g1632.fnt"};
  for (int i = 0; i < 4; ++i) {
    ok &= WriteTestFile(dir + "/Font/" + fonts[i], TinyGlyphFont(sizes[i][0], sizes[i][1]));
  }
  std::vector<uint8_t> title;
  std::string error;
  ok &= ScriptAssembler::Assemble(".label 0\n  end\n", &title, &error);
  ok &= WriteTestFile(dir + "/Script/Title.bin", title);
  return ok;
}

}  // namespace tvo_test
