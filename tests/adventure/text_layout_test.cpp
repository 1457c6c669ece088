// Text layout: typing delays, line breaking, the in-text codes, ruby,
// pages, heights and voices.
//
// data/prose_apt_get.sjis.txt holds paragraphs of the Japanese manual page
// of apt-get (Debian package apt), taken with
//   zcat /usr/share/man/ja/man8/apt-get.8.gz | grep -v "^[.']" |
//     grep -e '「' -e '^修復' -e '^パッケージにイコール' -e '^バージョン選択' |
//     sed 's/\\f[BRIP]//g; s/\\&//g; s/\\-/-/g' | iconv -f UTF-8 -t CP932
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/text/wait_marker.h"
#include "adventure/text_fixture.h"
#include "host/audio.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "platform/formats/archive.h"
#include "platform/formats/wave_format.h"
#include "platform/sound/battle_sound.h"
#include "platform/sound/sound_buffer.h"

namespace tvo_test {
namespace {

constexpr int32_t kF = 16;  // full width of font 1
constexpr int32_t kH = 16;  // its height
constexpr int32_t kR = 12;  // font 0's height: the ruby row

class TextLayoutTest : public TextTest {};

TEST_F(TextLayoutTest, DelaysFollowSpeedModeAndPunctuationPauses) {
  // Six double-byte characters, the fourth a full stop.
  const std::string text = Sjis("あいう。えお");
  struct Case {
    int32_t speed;
    int32_t pauses;
    std::vector<int32_t> delays;
  };
  const Case cases[] = {
      {0, 1, {0, 4, 8, 12, 32, 36}}, {1, 1, {0, 2, 4, 6, 16, 18}}, {1, 0, {0, 2, 4, 6, 8, 10}},
      {2, 1, {0, 1, 2, 3, 8, 9}},    {3, 1, {0, 0, 1, 1, 4, 4}},   {3, 0, {0, 0, 1, 1, 2, 2}},
      {4, 1, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " pauses " << c.pauses);
    gSystemData.punctuation_pauses = c.pauses;
    EXPECT_EQ(Delays(Layout(text, TEXT_KIND_PLAIN, 0, 1, c.speed)), c.delays);
  }
}

TEST_F(TextLayoutTest, CommaAndEllipsisPauseAndSpeedCodeTurnsPausesOff) {
  gSystemData.punctuation_pauses = 1;
  // "、" adds 2 more, "…" 1 more; "@m" sets the speed and ends the pauses.
  EXPECT_EQ(Delays(Layout(Sjis("あ、い…う"), TEXT_KIND_PLAIN, 0, 1, 2)),
            (std::vector<int32_t>{0, 1, 4, 5, 7}));
  EXPECT_EQ(Delays(Layout(Sjis("@m1あ、い"), TEXT_KIND_PLAIN, 0, 1, 2)),
            (std::vector<int32_t>{0, 2, 4}));
}

TEST_F(TextLayoutTest, SingleByteCharactersShareTypingStepsAcrossTexts) {
  // Every second single-byte character counts; the parity carries over.
  EXPECT_EQ(Delays(Layout("abc", TEXT_KIND_PLAIN, 0, 1, 2)), (std::vector<int32_t>{0, 0, 1}));
  EXPECT_EQ(Delays(Layout("de", TEXT_KIND_PLAIN, 0, 1, 2)), (std::vector<int32_t>{0, 1}));
  const TextLayout* t = Layout("a" + Sjis("あ") + "b", TEXT_KIND_PLAIN, 0, 1, 2);
  EXPECT_EQ(t->Glyphs()[0]->width, kF / 2);
  EXPECT_EQ(t->Glyphs()[1]->width, kF);
  EXPECT_EQ(t->Glyphs()[2]->x, kF / 2 + kF);
}

TEST_F(TextLayoutTest, KinsokuClassesOfTheTables) {
  for (const char* c : {"：", "；", "？", "！", "゛", "゜", "‐",  "’",  "”",  "）", "〕",
                        "］", "｝", "〉", "》", "」", "』", "】", "、", "。", "，", "．"}) {
    EXPECT_EQ(KinsokuClass(Sjis(c).c_str()), 1) << c;
  }
  for (const char* c : {"‘", "“", "（", "〔", "［", "｛", "〈", "《", "「", "『", "【"}) {
    EXPECT_EQ(KinsokuClass(Sjis(c).c_str()), 2) << c;
  }
  EXPECT_EQ(KinsokuClass(Sjis("あ").c_str()), 0);
  EXPECT_EQ(KinsokuClass("a"), 0);
  EXPECT_EQ(KinsokuClass(""), 0);
  EXPECT_EQ(KinsokuClass(nullptr), -1);
}

TEST_F(TextLayoutTest, LineBreakingKeepsClosersAndOpenersWithTheirNeighbours) {
  struct Case {
    const char* name;
    const char* text;
    int32_t wrap;
    std::vector<int32_t> lines;
  };
  const Case cases[] = {
      {"eight a line", "あいうえおかきくけ", 10 * kF, {1, 1, 1, 1, 1, 1, 1, 1, 2}},
      {"a closer joins as ninth", "あいうえおかきく。", 10 * kF, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"an opener never ends a line", "あいうえおかき「く", 10 * kF, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"ordinary and two closers move together",
       "あいうえおかきく」」",
       10 * kF,
       {1, 1, 1, 1, 1, 1, 1, 2, 2, 2}},
      {"no wrap width never breaks",
       "あいうえおかきくけこさしすせそ",
       0,
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLayout* t = Layout(Sjis(c.text), TEXT_KIND_PLAIN, c.wrap);
    EXPECT_EQ(Lines(t), c.lines);
    // Each line starts at the origin, one line pitch lower.
    const auto& g = t->Glyphs();
    for (size_t i = 0; i < g.size(); ++i) {
      if (i == 0 || g[i]->line != g[i - 1]->line) {
        EXPECT_EQ(g[i]->x, t->origin_x);
        EXPECT_EQ(g[i]->y, t->origin_y + (g[i]->line - 1) * (kR + kH + 3));
      }
    }
  }
}

TEST_F(TextLayoutTest, ProseLaysOutWithoutForbiddenLineStartsOrEnds) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(host::ReadWholeFile(
      std::string(TVO_SOURCE_DIR) + "/tests/adventure/data/prose_apt_get.sjis.txt", &bytes));
  std::string text;
  for (uint8_t b : bytes) {
    if (b == '\n') {
      text += "@n";
    } else {
      text += static_cast<char>(b);
    }
  }
  int32_t kept_closers = 0;
  for (int32_t cells : {12, 17, 20, 25, 31, 36}) {
    SCOPED_TRACE(testing::Message() << cells << " cells");
    const TextLayout* t = Layout(text, TEXT_KIND_PLAIN, cells * kF);
    const auto& glyphs = t->Glyphs();
    ASSERT_GT(glyphs.size(), 500u);
    for (size_t i = 0; i + 1 < glyphs.size(); ++i) {
      if (glyphs[i + 1]->line == glyphs[i]->line) continue;
      // Where a line ends by wrapping, the break obeys the tables.
      if (glyphs[i]->x + glyphs[i]->width < t->origin_x + (cells - 2) * kF) continue;
      EXPECT_NE(KinsokuClass(glyphs[i + 1]->chars), 1)
          << "line " << glyphs[i + 1]->line << " starts with "
          << host::SjisToUtf8(glyphs[i + 1]->chars);
      EXPECT_NE(KinsokuClass(glyphs[i]->chars), 2)
          << "line " << glyphs[i]->line << " ends with " << host::SjisToUtf8(glyphs[i]->chars);
      if (glyphs[i]->x + glyphs[i]->width > t->origin_x + (cells - 2) * kF) ++kept_closers;
    }
    // The plain text holds the characters without the codes.
    std::string plain;
    for (uint8_t b : bytes) {
      if (b != '\n') plain += static_cast<char>(b);
    }
    EXPECT_EQ(t->plain, plain);
  }
  // The prose does reach the rules: some lines keep a closer in their last
  // cell.
  EXPECT_GT(kept_closers, 0);
}

TEST_F(TextLayoutTest, FaceCodeNamesTheFaceAndMakesRoomOnce) {
  TextLayout* t = Layout(Sjis("@fAB0099あ@fCD1234い"), TEXT_KIND_MESSAGE, 200, 1, 2, 3, 0, 10, 0);
  EXPECT_STREQ(t->face_name, "ST_03C34.bmp");
  EXPECT_STREQ(t->pose_name, "CD1234");
  // Only the first code moves the origin and the pen and narrows the wrap.
  EXPECT_EQ(t->origin_x, 74);
  EXPECT_EQ(t->wrap_width, 136);
  ASSERT_EQ(t->Glyphs().size(), 2u);
  EXPECT_EQ(t->Glyphs()[0]->x, 74);
  EXPECT_STREQ(t->Glyphs()[0]->face_name, "ST_03A99.bmp");
  EXPECT_STREQ(t->Glyphs()[0]->pose_name, "AB0099");
  EXPECT_EQ(t->Glyphs()[0]->face_pending, 1);
  EXPECT_STREQ(t->Glyphs()[1]->face_name, "ST_03C34.bmp");
  // Plain texts name the face but hand no face to their glyphs.
  TextLayout* plain = Layout(Sjis("@fAB0099あ"), TEXT_KIND_PLAIN, 0, 1, 2, 3);
  EXPECT_STREQ(plain->face_name, "ST_03A99.bmp");
  EXPECT_EQ(plain->Glyphs()[0]->face_pending, 0);
  // Outside the prefix table the prefix is empty.
  EXPECT_STREQ(Layout(Sjis("@fAB0099"), TEXT_KIND_MESSAGE, 0, 1, 2, 40)->face_name, "A99.bmp");
}

TEST_F(TextLayoutTest, MalformedCodesAreSkippedAndTheRestLaidOut) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> chars;
  };
  const Case cases[] = {
      {"face code cut short", "@fAB!", {"!"}},
      {"face code at the end", "@fAB0", {}},
      {"unknown letter", "@z" + Sjis("あ"), {Sjis("あ")}},
      {"at sign before a digit", "@1" + Sjis("あ"), {Sjis("あ")}},
      {"lone at sign at the end", Sjis("あ") + "@", {Sjis("あ")}},
      {"fade code without a digit", "@ax", {"x"}},
      {"font code without a digit", "@s", {}},
      // The lone "@" then takes the lead byte after it.
      {"ruby without its closing mark", "@r" + Sjis("漢@かん"), {Sjis("漢"), "\xA9", Sjis("ん")}},
      {"ruby without any mark", "@r" + Sjis("漢"), {Sjis("漢")}},
      {"lead byte cut by the end", std::string("a\x82"), {"a", "\x82"}},
      {"full-width space is a character",
       "\x81\x40"
       "a",
       {"\x81\x40", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLayout* t = Layout(c.text, TEXT_KIND_PLAIN, 100);
    std::vector<std::string> got;
    for (const GlyphTask* g : t->Glyphs()) got.emplace_back(g->chars);
    EXPECT_EQ(got, c.chars);
    EXPECT_EQ(t->face_name[0], '\0');
  }
}

TEST_F(TextLayoutTest, FontAndFadeCodes) {
  const TextLayout* t = Layout(Sjis("あ@s2い@s9う@a2え"), TEXT_KIND_PLAIN);
  ASSERT_EQ(t->Glyphs().size(), 4u);
  EXPECT_EQ(t->Glyphs()[0]->width, 16);
  EXPECT_EQ(t->Glyphs()[1]->width, 24);
  EXPECT_EQ(t->Glyphs()[1]->height, 24);
  EXPECT_EQ(t->Glyphs()[1]->font, 2);
  // A digit past the four fonts changes nothing.
  EXPECT_EQ(t->Glyphs()[2]->font, 2);
  EXPECT_EQ(t->Glyphs()[2]->fade_step, 64);
  EXPECT_EQ(t->Glyphs()[3]->fade_step, 32);
}

TEST_F(TextLayoutTest, VoiceMarkStopsMessageTextsOnly) {
  TextLayout* t = Layout(Sjis("あ@w30いう"), TEXT_KIND_MESSAGE, 0, 1, 2, 0, 5);
  EXPECT_EQ(WaitKind, WAIT_VOICE_MARK);
  EXPECT_EQ(gWaitCounter, 30);
  EXPECT_EQ(gWaitWindow, 5);
  EXPECT_EQ(t->Glyphs().size(), 1u);
  // The rest follows when the page is completed, typing from step 0.
  t->FlushPage();
  ASSERT_EQ(t->Glyphs().size(), 3u);
  EXPECT_EQ(t->Glyphs()[0]->state, GLYPH_SHOWN);
  EXPECT_EQ(Delays(t)[1], 0);
  EXPECT_EQ(Delays(t)[2], 1);

  WaitKind = WAIT_RUN;
  Layout(Sjis("@wあ"), TEXT_KIND_MESSAGE);
  EXPECT_EQ(WaitKind, WAIT_VOICE_MARK);
  EXPECT_EQ(gWaitCounter, 0);

  WaitKind = WAIT_RUN;
  gWaitCounter = 7;
  const TextLayout* plain = Layout(Sjis("あ@w30い"), TEXT_KIND_PLAIN);
  EXPECT_EQ(WaitKind, WAIT_RUN);
  EXPECT_EQ(gWaitCounter, 7);
  EXPECT_EQ(plain->Glyphs().size(), 2u);
}

TEST_F(TextLayoutTest, PagesStopAtTheCodeAndAdvanceGoesOn) {
  TextLayout* t = Layout(Sjis("あい@pうえ"), TEXT_KIND_PLAIN, 0, 1, 2);
  EXPECT_EQ(Delays(t), (std::vector<int32_t>{0, 1}));
  // Typing: the click shows everything, newest first.
  EXPECT_EQ(t->IsTypingDone(), 0);
  EXPECT_EQ(t->Advance(), 0);
  for (const GlyphTask* g : t->Glyphs()) EXPECT_EQ(g->state, GLYPH_SHOWN);
  // Shown with text left: the next page, typing from step 0.
  EXPECT_EQ(t->Advance(), 0);
  ASSERT_EQ(t->Glyphs().size(), 4u);
  EXPECT_EQ(t->Glyphs()[2]->counter, 0);
  EXPECT_EQ(t->Glyphs()[3]->counter, 1);
  EXPECT_EQ(t->Glyphs()[2]->x, 2 * kF);
  EXPECT_EQ(t->Advance(), 0);
  EXPECT_EQ(t->Advance(), 1);
  // The plain text has both pages.
  EXPECT_EQ(t->plain, Sjis("あいうえ"));

  // Immediate texts pass over the page stop and show at once.
  const TextLayout* all = Layout(Sjis("あい@pうえ"), TEXT_KIND_IMMEDIATE);
  ASSERT_EQ(all->Glyphs().size(), 4u);
  for (const GlyphTask* g : all->Glyphs()) EXPECT_EQ(g->state, GLYPH_SHOWN);
}

TEST_F(TextLayoutTest, AdvanceAtTheEndClosesTheMarker) {
  TextLayout* t = Layout(Sjis("あ"), TEXT_KIND_MESSAGE);
  auto* marker = new WaitMarker();
  AddScreenObject(marker, nullptr);
  gWaitMarker = marker;
  Frames(6);
  EXPECT_EQ(t->Glyphs()[0]->state, GLYPH_SHOWN);
  EXPECT_EQ(t->Advance(), 1);
  EXPECT_EQ(gWaitMarker, nullptr);
  EXPECT_EQ(marker->dead, 1);
}

TEST_F(TextLayoutTest, FadeZeroKeepsGlyphsInvisibleUntilTheClick) {
  TextLayout* t = Layout(Sjis("@a0あい"), TEXT_KIND_PLAIN);
  Frames(20);
  for (const GlyphTask* g : t->Glyphs()) {
    EXPECT_EQ(g->state, GLYPH_FADING_IN);
    EXPECT_EQ(g->counter, 0);
  }
  EXPECT_EQ(t->IsTypingDone(), 1);
  t->Advance();
  for (const GlyphTask* g : t->Glyphs()) EXPECT_EQ(g->counter, 256);
  // Closed, such glyphs still fade out and go.
  t->Close();
  Frames(6);
  EXPECT_TRUE(Objects<GlyphTask>().empty());
}

TEST_F(TextLayoutTest, GlyphsTypeFadeInAndCloseAway) {
  TextLayout* t = Layout(Sjis("あい"), TEXT_KIND_PLAIN, 0, 1, 1);
  const GlyphTask* second = t->Glyphs()[1];
  // Delay 2: waiting for two updates, then fading by 64 a frame.
  const int32_t states[] = {0, 0, 1, 1, 1, 1, 2};
  for (int32_t s : states) {
    Frame();
    EXPECT_EQ(second->state, s);
  }
  EXPECT_EQ(t->GetShownLines(), 1);
  t->Close();
  EXPECT_EQ(t->dead, 1);
  Frames(5);
  EXPECT_TRUE(Objects<GlyphTask>().empty());
  EXPECT_TRUE(Objects<TextLayout>().empty());

  // In skip mode they go at once.
  TextLayout* u = Layout(Sjis("あい"), TEXT_KIND_PLAIN);
  Frame();
  gSkipActive = 1;
  u->Close();
  for (GlyphTask* g : Objects<GlyphTask>()) ADD_FAILURE() << "glyph left: " << g->chars;
}

TEST_F(TextLayoutTest, RubySpansItsBaseAndTypesOverIt) {
  // Four ruby characters over one full-width base, speed 0.
  TextLayout* t = Layout(Sjis("@r漢@かんじい@う"), TEXT_KIND_PLAIN, 0, 1, 0, 0, 0, 100, 50);
  const auto& g = t->Glyphs();
  ASSERT_EQ(g.size(), 6u);
  const int32_t pen_y = 50 + kR + 1;
  const int32_t block = 4 * 2 * 6;  // the ruby's width
  // The base centred under the ruby.
  EXPECT_EQ(g[0]->x, 100 + (block - kF) / 2);
  EXPECT_EQ(g[0]->y, pen_y);
  EXPECT_EQ(g[0]->font, 1);
  const int32_t ruby_delays[] = {0, 1, 2, 3};
  for (int32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(g[1 + k]->font, 0);
    EXPECT_EQ(g[1 + k]->x, 100 + 12 * k);
    EXPECT_EQ(g[1 + k]->y, pen_y - kR - 1);
    EXPECT_EQ(g[1 + k]->width, 12);
    EXPECT_EQ(g[1 + k]->height, kR);
    EXPECT_EQ(g[1 + k]->counter, ruby_delays[k]);
  }
  // Ruby adds no typing step and no plain text; the pen passes the block.
  EXPECT_EQ(g[5]->counter, 4);
  EXPECT_EQ(g[5]->x, 100 + block);
  EXPECT_EQ(t->plain, Sjis("漢う"));
  // Ruby colour: every channel 64 darker.
  uint16_t dark, bright;
  GlyphFont::MakeShades(0xFFFF, &dark, &bright);
  EXPECT_EQ(g[1]->colour, dark);
}

TEST_F(TextLayoutTest, RubyBlockThatDoesNotFitStartsANewLine) {
  const TextLayout* t = Layout(Sjis("あいうえ@r漢字@かんじ@"), TEXT_KIND_PLAIN, 6 * kF);
  ASSERT_EQ(t->Glyphs().size(), 9u);
  EXPECT_EQ(t->Glyphs()[3]->line, 1);
  EXPECT_EQ(t->Glyphs()[4]->line, 2);
  // The ruby (36 pixels) is wider than its base (32).
  EXPECT_EQ(t->Glyphs()[4]->x, t->origin_x + (36 - 2 * kF) / 2);
}

TEST_F(TextLayoutTest, HeightCountsLinesButNotAFreshEmptyOne) {
  const int32_t pitch = kR + kH + 3;
  EXPECT_EQ(Layout(Sjis("あい"))->GetHeight(), pitch);
  EXPECT_EQ(Layout(Sjis("あい@n"))->GetHeight(), pitch);
  EXPECT_EQ(Layout(Sjis("あ@nい"))->GetHeight(), 2 * pitch);
  // Compact texts step by H + 3 but count heights the same way.
  const TextLayout* compact = Layout(Sjis("あ@nい"), TEXT_KIND_COMPACT);
  EXPECT_EQ(compact->origin_y, 0);
  EXPECT_EQ(compact->Glyphs()[1]->y, kH + 3);
  // A completed page is not counted again.
  TextLayout* t = Layout(Sjis("あ"));
  t->FlushPage();
  EXPECT_EQ(t->GetHeight(), pitch);
}

TEST_F(TextLayoutTest, SetPositionMovesEveryGlyph) {
  TextLayout* t = Layout(Sjis("あい"), TEXT_KIND_COMPACT, 0, 1, 2, 0, 0, 10, 20);
  t->SetPosition(30, 25);
  EXPECT_EQ(t->Glyphs()[0]->x, 30);
  EXPECT_EQ(t->Glyphs()[1]->x, 30 + kF);
  EXPECT_EQ(t->Glyphs()[1]->y, 25);
  EXPECT_EQ(t->origin_x, 30);
}

// A text with voices: a voice file system over a folder of WAV members and
// the voice buffer on the headless sound device.
class TextVoiceTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    InitSound();
    gVoiceBuffer = new SoundBuffer();
    const WaveFormat format = Pcm16Format(1, 22050);
    std::vector<int16_t> samples(22050, 1000);
    std::vector<uint8_t> wav = BuildPcmWav(format, samples.data(), samples.size() * 2);
    WriteMember("123.wav", wav, "Voice");
    voices_ = Mount("Voice");
    gVoiceFileSystem = voices_.get();
  }
  void TearDown() override {
    delete gVoiceBuffer;
    gVoiceBuffer = nullptr;
    gVoiceFileSystem = nullptr;
    voices_.reset();
    ReleaseSound();
    TextTest::TearDown();
  }
  static bool Playing() {
    host::Voice* v = gVoiceBuffer->Buffer();
    return v && (host::VoiceGetStatus(v) & host::VOICE_PLAYING);
  }
  std::unique_ptr<ArchiveFileSystem> voices_;
};

TEST_F(TextVoiceTest, VoiceCodePlaysWhenTheSpeakerHasVoicesOn) {
  struct Case {
    const char* name;
    int32_t kind, speaker, switch_on, skip;
    bool plays;
  };
  const Case cases[] = {
      {"message", TEXT_KIND_MESSAGE, 2, 1, 0, true},
      {"plain", TEXT_KIND_PLAIN, 2, 1, 0, true},
      {"speaker switched off", TEXT_KIND_MESSAGE, 2, 0, 0, false},
      {"immediate", TEXT_KIND_IMMEDIATE, 2, 1, 0, false},
      {"skipping", TEXT_KIND_MESSAGE, 2, 1, 1, false},
      {"high speakers share the last switch", TEXT_KIND_MESSAGE, 30, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gVoiceBuffer->Close();
    for (int32_t& v : gSystemData.voice_switches) v = 1;
    gSystemData.voice_switches[std::min(c.speaker, 16)] = c.switch_on;
    gSkipActive = c.skip;
    const TextLayout* t = Layout(Sjis("@v123あ"), c.kind, 0, 1, 2, c.speaker);
    EXPECT_STREQ(t->voice_name, "123.wav");
    EXPECT_EQ(t->HasVoice(), 1);
    EXPECT_EQ(Playing(), c.plays);
  }
}

TEST_F(TextVoiceTest, VoiceVolumeAndReplay) {
  EXPECT_EQ(VoiceVolumeLevel(0), -10000);
  EXPECT_EQ(VoiceVolumeLevel(1), (5000 - 640000) / 128);
  EXPECT_EQ(VoiceVolumeLevel(128), 0);
  gSystemData.voice_volume = 64;
  TextLayout* t = Layout(Sjis("@v123あ"), TEXT_KIND_MESSAGE);
  int32_t volume = 0;
  ASSERT_TRUE(host::VoiceGetVolume(gVoiceBuffer->Buffer(), &volume));
  EXPECT_EQ(volume, (5000 * 64 - 640000) / 128);
  EXPECT_EQ(t->ReplayVoice(), 1);
  // Closing a message text stops its voice.
  t->Close();
  EXPECT_FALSE(Playing());
  // A missing member keeps its name and plays nothing.
  TextLayout* missing = Layout(Sjis("@v999あ"), TEXT_KIND_MESSAGE);
  EXPECT_STREQ(missing->voice_name, "999.wav");
  EXPECT_EQ(missing->ReplayVoice(), 0);
  EXPECT_EQ(Layout(Sjis("あ"))->ReplayVoice(), 0);
}

TEST_F(TextVoiceTest, LongVoiceNamesStayInTheirField) {
  const std::string digits(60, '7');
  const TextLayout* t = Layout("@v" + digits + Sjis("あ"), TEXT_KIND_MESSAGE);
  EXPECT_EQ(std::string(t->voice_name), std::string(27, '7') + ".wav");
  ASSERT_EQ(t->Glyphs().size(), 1u);
  EXPECT_STREQ(t->Glyphs()[0]->chars, Sjis("あ").c_str());
}

}  // namespace
}  // namespace tvo_test
