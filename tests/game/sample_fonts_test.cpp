// The sample's four glyph fonts hold every character of every text the
// engine can draw: its own texts as its sources quote them and the
// scenario's texts. A character is held when painting it alone paints a
// pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "adventure/text/glyph_font.h"
#include "game/headless_run.h"
#include "host/files.h"
#include "host/text.h"
#include "lib/engine_texts.h"
#include "platform/formats/archive.h"
#include "support/test_support.h"

namespace {

// The characters of a UTF-8 text, each as its Shift-JIS bytes; blanks and
// controls paint nothing and are left out.
std::set<std::string> Characters(const std::string& utf8) {
  std::set<std::string> out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    const std::string ch = utf8.substr(i, n);
    i += n;
    if (c <= 0x20 || c == 0x7F || ch == "\xE3\x80\x80") continue;  // U+3000, the wide blank
    out.insert(host::Utf8ToSjis(ch));
  }
  return out;
}

// The quoted texts of the scenario source.
std::vector<std::string> ScenarioTexts() {
  const std::string source = tvo_test::ReadText(TVO_SOURCE_DIR "/sample/title.asm");
  std::vector<std::string> texts;
  for (size_t at = source.find('"'); at != std::string::npos; at = source.find('"', at + 1)) {
    const size_t end = source.find('"', at + 1);
    if (end == std::string::npos) break;
    texts.push_back(source.substr(at + 1, end - at - 1));
    at = end;
  }
  return texts;
}

bool Paints(GlyphFont& font, const std::string& sjis) {
  std::vector<uint16_t> pixels(64 * 64, 0);
  const GlyphTarget target{pixels.data(), 64, 64, 64, 0, 0, 64, 64};
  font.DrawText(target, sjis.c_str(), 0, 0, 0xFFFF, 0xFFFF, 0);
  for (uint16_t p : pixels) {
    if (p != 0) return true;
  }
  return false;
}

TEST(SampleFonts, EveryCharacterOfTheEnginesAndTheScenariosTextsIsInEveryGlyphFont) {
  const std::string game = tvo_test::MakeTempDir("sample-fonts") + "/game";
  ASSERT_EQ(tvo_test::MakeSampleGame(game), 0);
  host::SetGameFolder(game);
  ArchiveFileSystem fs;
  ASSERT_TRUE(fs.Init());
  ASSERT_TRUE(fs.MountPac("Font.pac"));

  std::vector<std::string> texts = EngineTexts(TVO_SOURCE_DIR "/src");
  ASSERT_GT(texts.size(), 100u) << "the engine's texts were not found";
  // A few the options page draws, which were once missing.
  const std::string all = [&] {
    std::string s;
    for (const std::string& t : texts) s += t;
    return s;
  }();
  for (const char* expected : {"フルスクリーン", "難易度", "ＯＮ", "ＯＦＦ", "低速", "瞬間"}) {
    EXPECT_NE(all.find(expected), std::string::npos) << expected;
  }
  for (const std::string& t : ScenarioTexts()) texts.push_back(t);
  std::set<std::string> characters;
  for (const std::string& t : texts) {
    for (const std::string& c : Characters(t)) characters.insert(c);
  }

  for (const char* name : {"g0612.fnt", "g0816.fnt", "g1224.fnt", "g1632.fnt"}) {
    GlyphFont font(&fs, name);
    ASSERT_TRUE(font.Loaded()) << name;
    std::string missing;
    for (const std::string& c : characters) {
      if (!Paints(font, c)) missing += host::SjisToUtf8(c);
    }
    EXPECT_EQ(missing, "") << name << " lacks these characters";
  }
}

}  // namespace
