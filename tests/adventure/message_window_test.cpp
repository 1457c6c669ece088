// Message windows: opening and closing, name plates, line rules, the read
// mark, faces, the click flow, hiding and a whole frame against a picture.
//
// data/message_window_frame.png is the frame this suite's
// FrameOfAWindowWithTextMatchesThePicture draws; it was written by that test
// with TVO_WRITE_GOLDEN=1 and checked by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/base/adv_hooks.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/fake_screens.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/script_fixture.h"
#include "adventure/text/backlog.h"
#include "adventure/text/face_icon.h"
#include "adventure/text/line_rule.h"
#include "adventure/text/line_trace.h"
#include "adventure/text/message_window.h"
#include "adventure/text/wait_marker.h"
#include "adventure/text_fixture.h"
#include "lib/png_file.h"
#include "platform/shell/app.h"

namespace tvo_test {
namespace {

constexpr int32_t kX1 = 100, kY1 = 300, kX2 = 540, kY2 = 420;
// The opening adds 8, 7, 6 and so on down to 1, so 36 means fully open after eight frames. Closing
// subtracts the same amounts.
const int32_t kOpening[] = {8, 15, 21, 26, 30, 33, 35, 36};

class MessageWindowTest : public TextTest {
 protected:
  // The product passes 24 bits from i = 7 on: 0x202020 x 8 is 0x1010100, which the mask cuts to
  // 0x010100. The Face folder is mounted empty, so a face code finds no picture until a test
  // writes one and mounts the folder again.
  void SetUp() override {
    TextTest::SetUp();
    // "Message.ani": nine one-pixel cells, one a tick, in a 9 x 1 picture.
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < 9; ++i) colours.push_back(0x202020u * (i + 1) & 0xFFFFFF);
    colours[8] = 0x0000F8;
    WriteMember("Message.bmp", Bmp24(9, 1, colours), "Main");
    AniFile ani;
    ani.picture = "Message.bmp";
    ani.animations.resize(1);
    for (int32_t i = 0; i < 9; ++i) {
      ani.cells.push_back({i, 0, 1, 1, 0, 0, 0});
      ani.animations[0].push_back({i, 1});
    }
    WriteMember("Message.ani", EncodeAniFile(ani), "Main");
    main_ = Mount("Main");
    gMainFileSystem = main_.get();
    host::CreateDirectory("Face");
    faces_ = Mount("Face");
    gFaceFileSystem = faces_.get();
  }
  // The base goes first because its objects may still use the file systems; the pointers are
  // cleared after that. The mounted objects stay alive in main_ and faces_ until the fixture is
  // destroyed.
  void TearDown() override {
    TextTest::TearDown();
    gMainFileSystem = nullptr;
    gFaceFileSystem = nullptr;
  }

  // Slots 0 and 1 hold the kind and the id, 8 to 11 the two corners. The window is set up within
  // AddScreenObject, so its table slot and its centre can be checked before a frame has run.
  MessageWindow* Window(int32_t kind = MSGWIN_FRAMED, int32_t id = 0) {
    ScreenObjectParams p{};
    p.words[0] = kind;
    p.words[1] = id;
    p.words[8] = kX1;
    p.words[9] = kY1;
    p.words[10] = kX2;
    p.words[11] = kY2;
    auto* w = NewMessageWindow();
    AddScreenObject(w, &p);
    return w;
  }
  MessageWindow* OpenWindow(int32_t kind = MSGWIN_FRAMED, int32_t id = 0) {
    MessageWindow* w = Window(kind, id);
    Frames(8);
    EXPECT_EQ(w->state, MSGWIN_OPEN);
    return w;
  }
  // A name entry is 32 bytes of Shift-JIS, so at most 31 bytes of name and the closing NUL are
  // written.
  void Name(int32_t speaker, const std::string& utf8) {
    std::snprintf(gGameContext->speaker_names[speaker], 32, "%s", Sjis(utf8).c_str());
  }

  std::unique_ptr<ArchiveFileSystem> main_, faces_;
};

TEST_F(MessageWindowTest, FramedWindowOpensEasedAndTracesItsBorders) {
  MessageWindow* w = Window();
  EXPECT_EQ(gMessageWindows[0], w);
  EXPECT_EQ(w->x, 320);
  EXPECT_EQ(w->y, 360);
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(w->state, MSGWIN_OPENING);
    Frame();
    EXPECT_EQ(w->openness, kOpening[i]);
  }
  EXPECT_EQ(w->state, MSGWIN_OPEN);
  const std::vector<LineTrace*> borders = Objects<LineTrace>();
  ASSERT_EQ(borders.size(), 2u);
  // Along the top and down the right; along the bottom and up the left.
  EXPECT_EQ(borders[0]->Points().front().x, kX1);
  // The far corner is exclusive, hence the - 1 on both coordinates. The first border ends at the
  // bottom right corner, and the second comes back to the top left one where the first began.
  EXPECT_EQ(borders[0]->Points().front().y, kY1);
  EXPECT_EQ(borders[0]->Points().back().x, kX2 - 1);
  EXPECT_EQ(borders[0]->Points().back().y, kY2 - 1);
  EXPECT_EQ(borders[1]->Points().back().x, kX1);
  EXPECT_EQ(borders[1]->Points().back().y, kY1);

  w->Close();
  EXPECT_TRUE(Objects<LineTrace>().empty());
  // Back down by the same steps.
  for (int32_t o : {28, 21, 15, 10, 6, 3, 1}) {
    Frame();
    EXPECT_EQ(w->openness, o);
  }
  Frame();
  EXPECT_EQ(w->dead, 1);
  EXPECT_EQ(gMessageWindows[0], nullptr);
  Frame();
  EXPECT_TRUE(Objects<MessageWindow>().empty());
}

TEST_F(MessageWindowTest, BareWindowsAndSkipModeOpenAndCloseAtOnce) {
  struct Case {
    const char* name;
    int32_t kind;
    int32_t skip;
    size_t borders;
  };
  const Case cases[] = {
      {"bare", MSGWIN_BARE, 0, 0},
      {"bare centred", MSGWIN_BARE_CENTRED, 0, 0},
      {"framed while skipping", MSGWIN_FRAMED, 1, 2},
      {"plain while skipping", MSGWIN_PLAIN, 1, 2},
  };
  // Framed and plain windows still get their two borders while skipping, but they reach 36 in a
  // single frame as bare ones do. The last frame of each round removes the dead window, so the
  // next case can use id 3 again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSkipActive = c.skip;
    MessageWindow* w = Window(c.kind, 3);
    Frame();
    EXPECT_EQ(w->state, MSGWIN_OPEN);
    EXPECT_EQ(w->openness, 36);
    EXPECT_EQ(Objects<LineTrace>().size(), c.borders);
    w->Close();
    Frame();
    EXPECT_EQ(w->dead, 1);
    Frame();
    gSkipActive = 0;
  }
}

TEST_F(MessageWindowTest, WindowIdsOutsideTheTablesMakeNoWindow) {
  // A bad id still gives an object, but one that is dead from the start and takes no slot. The
  // caller can therefore use the pointer until the next frame removes it.
  for (int32_t id : {-1, 16, 1000}) {
    MessageWindow* w = Window(MSGWIN_FRAMED, id);
    EXPECT_EQ(w->dead, 1);
  }
  for (MessageWindow* w : gMessageWindows) EXPECT_EQ(w, nullptr);
  Frame();
  EXPECT_TRUE(Objects<MessageWindow>().empty());
}

TEST_F(MessageWindowTest, NamePlateEasesTheFrameOnceAndBack) {
  MessageWindow* w = OpenWindow();
  Name(3, "ミナ");
  w->SetText(3, Sjis("あい").c_str(), 0);
  ASSERT_NE(w->name_plate, nullptr);
  // The name centred in the 184-pixel field above the top-left corner.
  EXPECT_EQ(w->name_plate->origin_x, kX1 + 35 + (184 - 4 * 8) / 2);
  EXPECT_EQ(w->name_plate->origin_y, kY1 - 35 + 12 + 1);
  EXPECT_EQ(w->name_plate->kind, TEXT_KIND_PLAIN);
  EXPECT_EQ(w->name_plate->plain, Sjis("ミナ"));
  // The frame moves 11 pixels up and left in six steps that add 6, 5, 4 and so on, 21 in all. The
  // first offset is -11 x 6 / 21 = -3 and the second -11 x 11 / 21 = -5. The seventh frame checks
  // that it stays at -11.
  const int32_t eased[] = {-3, -5, -7, -9, -10, -11, -11};
  for (int32_t o : eased) {
    Frame();
    EXPECT_EQ(w->offset_x, o);
    EXPECT_EQ(w->offset_y, o);
  }
  // The same speaker again: a new plate, no new ease.
  TextLayout* first_plate = w->name_plate;
  w->SetText(3, Sjis("う").c_str(), 0);
  EXPECT_NE(w->name_plate, first_plate);
  EXPECT_EQ(first_plate->dead, 1);
  EXPECT_EQ(w->step, 0);
  Frame();
  EXPECT_EQ(w->offset_x, -11);
  // A speaker without a name eases back and loses the plate.
  w->SetText(SPEAKER_NONE, Sjis("え").c_str(), 0);
  EXPECT_EQ(w->name_plate, nullptr);
  Frames(6);
  EXPECT_EQ(w->offset_x, 0);
  EXPECT_EQ(w->offset_y, 0);
}

TEST_F(MessageWindowTest, LongNamesStartLeftOfTheFieldNotFarOffScreen) {
  MessageWindow* w = OpenWindow();
  std::memset(gGameContext->speaker_names[4], 'W', 31);
  gGameContext->speaker_names[4][31] = '\0';
  w->SetText(4, "a", 0);
  ASSERT_NE(w->name_plate, nullptr);
  // The name is wider than the field: 31 x 8 = 248 against 184. The margin is then negative, -32,
  // and the name starts at 103. The sum has to stay signed, or the start would become a huge
  // number.
  EXPECT_EQ(w->name_plate->origin_x, kX1 + 35 + (184 - 31 * 8) / 2);
  // Plain windows have no plate.
  MessageWindow* plain = OpenWindow(MSGWIN_PLAIN, 1);
  plain->SetText(4, "a", 0);
  EXPECT_EQ(plain->name_plate, nullptr);
}

TEST_F(MessageWindowTest, EachLineGetsARuleWhenItsFirstGlyphAppears) {
  MessageWindow* w = OpenWindow();
  w->SetText(0, Sjis("あ@nい@nう@nえ").c_str(), 0);
  const std::vector<LineRule*> rules = Objects<LineRule>();
  ASSERT_EQ(rules.size(), 4u);
  const TextLayout* text = gWindowTexts[0];
  for (size_t i = 0; i < 4; ++i) {
    // Each line holds a single character, so glyph i is also the first glyph of line i. The rule
    // sits one pixel below the 16-pixel character and stops 4 pixels short of the window's right
    // edge.
    EXPECT_EQ(rules[i]->Glyph(), text->Glyphs()[i]);
    EXPECT_EQ(rules[i]->x, text->origin_x);
    EXPECT_EQ(rules[i]->right, kX2 - 4);
    EXPECT_EQ(rules[i]->y, text->Glyphs()[i]->y + 16 + 1);
  }
  for (int32_t frame = 0; frame < 6; ++frame) {
    Frame();
    for (size_t i = 0; i < 4; ++i) {
      // A rule waits in state 0 and has to start in the same frame as its glyph, neither earlier
      // nor later. That is why both are compared after each frame and not just at the end.
      EXPECT_EQ(rules[i]->state != 0, text->Glyphs()[i]->state != GLYPH_WAITING)
          << "frame " << frame << " line " << i;
    }
  }
}

TEST_F(MessageWindowTest, SecondPageAddsRulesForItsOwnLinesOnly) {
  MessageWindow* w = OpenWindow();
  w->SetText(0, Sjis("あ@nい@p@nう@nえ").c_str(), 0);
  EXPECT_EQ(Objects<LineRule>().size(), 2u);
  EXPECT_EQ(w->AdvanceText(), 0);  // shows the page
  EXPECT_EQ(Objects<LineRule>().size(), 2u);
  EXPECT_EQ(w->AdvanceText(), 0);  // lays out the second
  EXPECT_EQ(Objects<LineRule>().size(), 4u);
  // Turning the page keeps the first page's two rules and appends two, giving four. Adding rules
  // for all lines again would give six.
  EXPECT_EQ(w->children.size(), 4u);
  EXPECT_EQ(w->AdvanceText(), 0);
  EXPECT_EQ(w->AdvanceText(), 1);
  // A new text closes the old rules.
  w->SetText(0, "a", 0);
  EXPECT_EQ(w->children.size(), 1u);
}

TEST_F(MessageWindowTest, ClickFlowTypesCompletesAndEnds) {
  MessageWindow* w = OpenWindow();
  Name(2, "ソラ");
  w->SetText(2, Sjis("こんにちは").c_str(), 0);
  ASSERT_NE(gWaitMarker, nullptr);
  TextLayout* text = gWindowTexts[0];
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->colour, GetSchemeColour(2));
  EXPECT_EQ(text->wrap_width, kX2 - kX1);
  EXPECT_EQ(text->origin_x, kX1 + 2);
  // The speaker and the text went to the backlog.
  ASSERT_EQ(gBacklog->Count(), 1);
  const auto* record = static_cast<BacklogRecord*>(gBacklog->First());
  EXPECT_EQ(record->kind, 2);
  EXPECT_STREQ(record->text, Sjis("こんにちは").c_str());
  Frame();
  EXPECT_EQ(text->IsTypingDone(), 0);
  // The first click completes the typing, the second ends the text.
  gWaitWindow = 0;
  EXPECT_EQ(w->AdvanceText(), 0);
  for (const GlyphTask* g : text->Glyphs()) EXPECT_EQ(g->state, GLYPH_SHOWN);
  // The marker stands after the last character.
  EXPECT_EQ(gWaitMarker->state, 1);
  // The marker goes to the end of the typed text, five characters of 16 pixels from the origin,
  // and one line height down. It is removed when the text ends.
  EXPECT_EQ(gWaitMarker->x, text->origin_x + 5 * 16);
  EXPECT_EQ(gWaitMarker->y, text->origin_y + 16);
  EXPECT_EQ(w->AdvanceText(), 1);
  EXPECT_EQ(gWaitMarker, nullptr);
  // Closing takes the plate and the rules with the window.
  w->Close();
  EXPECT_EQ(w->name_plate, nullptr);
  EXPECT_TRUE(w->children.empty());
  // Eight frames close the window and one more removes it, so ten leave a margin.
  Frames(10);
  EXPECT_TRUE(Objects<MessageWindow>().empty());
  EXPECT_TRUE(Objects<LineRule>().empty());
  // A window without a text lets the script go on at the first click.
  MessageWindow* empty = OpenWindow(MSGWIN_FRAMED, 1);
  EXPECT_EQ(empty->AdvanceText(), 1);
}

TEST_F(MessageWindowTest, CompletingTheTextAtAVoiceMarkShowsThePageAndGoesOn) {
  MessageWindow* w = OpenWindow();
  w->SetText(0, Sjis("あい@w10う@nえ").c_str(), 0);
  // The layout stops at the mark: only the two characters before it have glyphs, and the wait kind
  // is set by SetText itself.
  EXPECT_EQ(WaitKind, WAIT_VOICE_MARK);
  TextLayout* text = gWindowTexts[0];
  EXPECT_EQ(text->Glyphs().size(), 2u);
  EXPECT_EQ(w->children.size(), 1u);
  // Completing shows the first part at once and lays out the rest, which then types normally:
  // glyph 0 is shown while glyph 2 still waits. The second rule belongs to the line after the
  // break, and a null window is accepted.
  CompleteMessageText(w);
  EXPECT_EQ(text->Glyphs().size(), 4u);
  EXPECT_EQ(text->Glyphs()[0]->state, GLYPH_SHOWN);
  EXPECT_EQ(text->Glyphs()[2]->state, GLYPH_WAITING);
  EXPECT_EQ(w->children.size(), 2u);
  CompleteMessageText(nullptr);
}

TEST_F(MessageWindowTest, ReadMarkShowsForReadMessagesAndReplays) {
  MessageWindow* w = OpenWindow(MSGWIN_PLAIN);
  gGameContext->script_index = 4;
  gGameContext->label = 7;
  gGameContext->position = 3;
  // This is one pixel inside the mark, at (528, 302) for this window. The first reading, taken
  // without any read entry, serves as the reference for the others.
  const int32_t mx = w->x + 220 - 12, my = w->y - 60 + 2;
  auto drawn = [&] {
    DrawAll();
    return Px(gBackBuffer, mx, my);
  };
  const uint16_t unread = drawn();
  *ReadPositionEntry(4, 7) = 3;
  // The entry holds how far the label has been read, and a message counts as read when its
  // position lies below it. Position 3 is thus unread with an entry of 3 and read with 4.
  EXPECT_EQ(drawn(), unread);
  *ReadPositionEntry(4, 7) = 4;
  const uint16_t read = drawn();
  EXPECT_NE(read, unread);
  // A label outside the table reads nothing.
  gGameContext->label = 5000;
  EXPECT_EQ(drawn(), unread);
  // In a replay every message counts as read.
  adv_test::InstallFakeScreens();
  adv_test::FakeGameMenu menu;
  menu.kind = 2;
  gCurrentScreens.game_menu = &menu;
  EXPECT_EQ(drawn(), read);
  // The menu is a local, so the pointer to it and the fake hooks are taken back before the test
  // ends.
  gCurrentScreens.game_menu = nullptr;
  gAdvScreenHooks = AdvScreenHookTable{};
}

TEST_F(MessageWindowTest, FaceCodeShowsTheFaceOrNoiseWhenItCannotBeLoaded) {
  MessageWindow* w = OpenWindow();
  w->SetText(3, Sjis("@fAB0099あ").c_str(), 0);
  Frame();
  Frame();
  auto* face = dynamic_cast<FaceIcon*>(gFaceIcons[0]);
  ASSERT_NE(face, nullptr);
  // The file name is made from the speaker as two digits, the first letter of the code and its
  // number. Speaker 3 with AB0099 gives ST_03A99.bmp, and CD0099 below gives ST_03C99.bmp; the
  // second letter does not appear.
  EXPECT_STREQ(face->face_name, "ST_03A99.bmp");
  EXPECT_EQ(face->blank, 1);
  EXPECT_EQ(face->x, kX1 + 32);
  EXPECT_EQ(face->y, kY1 + 32);
  Frames(4);
  EXPECT_EQ(face->state, 1);
  DrawAll();
  int32_t lit = 0;
  for (int32_t y = kY1 + 8; y < kY1 + 56; ++y) {
    for (int32_t x = kX1 + 8; x < kX1 + 56; ++x) lit += Px(gBackBuffer, x, y) != 0;
  }
  // The face is placed by its centre, 32 pixels in from the corner, so its 48 x 48 square runs
  // from 8 to 55. Noise leaves some pixels black, so the check asks for more than half of them.
  EXPECT_GT(lit, 48 * 48 / 2);

  // A face that exists is drawn as it is.
  WriteMember("ST_03C99.bmp", Bmp24(48, 48, std::vector<uint32_t>(48 * 48, 0xF80000)), "Face");
  // The mount from SetUp does not have the new picture, so the folder is mounted again. Assigning
  // faces_ frees the old file system, and the global pointer has to follow at once.
  faces_ = Mount("Face");
  gFaceFileSystem = faces_.get();
  w->SetText(3, Sjis("@fCD0099い").c_str(), 0);
  // SetText drops the old face immediately. The new one appears only when typing comes to the face
  // code, hence the frames before it is read.
  EXPECT_EQ(gFaceIcons[0], nullptr);
  Frames(6);
  face = dynamic_cast<FaceIcon*>(gFaceIcons[0]);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->blank, 0);
  DrawAll();
  EXPECT_EQ(Red5(Px(gBackBuffer, kX1 + 32, kY1 + 32)), 31u);
  EXPECT_EQ(Green5(Px(gBackBuffer, kX1 + 32, kY1 + 32)), 0u);
}

TEST_F(MessageWindowTest, HidingFadesEverythingAndShowingBringsItBack) {
  MessageWindow* w = OpenWindow();
  gWaitWindow = 0;
  w->SetText(0, Sjis("あ@nい").c_str(), 0);
  Frames(8);
  // The borders go at once, while the window, glyphs and rules need eight frames to fade. Their
  // objects are kept in hidden states, so Show can bring back the same text without a new layout.
  w->Hide();
  EXPECT_TRUE(Objects<LineTrace>().empty());
  EXPECT_EQ(gWaitMarker->state, 2);
  Frames(8);
  EXPECT_EQ(w->state, MSGWIN_HIDDEN);
  TextLayout* text = gWindowTexts[0];
  for (const GlyphTask* g : text->Glyphs()) EXPECT_EQ(g->state, GLYPH_HIDDEN);
  for (const LineRule* r : w->children) EXPECT_EQ(r->state, 5);
  w->Show();
  Frames(8);
  EXPECT_EQ(w->state, MSGWIN_OPEN);
  EXPECT_EQ(Objects<LineTrace>().size(), 2u);
  EXPECT_EQ(gWaitMarker->state, 1);
  // The text starts to come back only when the window is open, so it needs frames of its own after
  // the eight of the window.
  Frames(6);
  for (const GlyphTask* g : text->Glyphs()) EXPECT_EQ(g->state, GLYPH_SHOWN);
  for (const LineRule* r : w->children) EXPECT_EQ(r->state, 2);
}

TEST_F(MessageWindowTest, RestoredTextComesBackWithTheWindowsShowing) {
  MessageWindow* w = Window();
  // The last argument of 1 marks a restored text. It turns the opening into a showing and lays the
  // glyphs out hidden; they start to appear one frame after the window is open.
  w->SetText(0, Sjis("あい").c_str(), 1);
  EXPECT_EQ(w->state, MSGWIN_SHOWING);
  for (const GlyphTask* g : gWindowTexts[0]->Glyphs()) EXPECT_EQ(g->state, GLYPH_HIDDEN);
  Frames(8);
  EXPECT_EQ(w->state, MSGWIN_OPEN);
  Frame();
  for (const GlyphTask* g : gWindowTexts[0]->Glyphs()) EXPECT_NE(g->state, GLYPH_HIDDEN);
}

TEST_F(MessageWindowTest, CentredWindowsCentreEachLine) {
  Window(MSGWIN_BARE_CENTRED, 2);
  Frame();
  gMessageWindows[2]->SetText(0, Sjis("あい@nあいうえ").c_str(), 0);
  const TextLayout* t = gWindowTexts[2];
  const int32_t wrap = kX2 - kX1;
  // (firstX - lastX + W) / 2 - half width, from each line's own glyphs.
  EXPECT_EQ(t->Glyphs()[0]->x, kX1 + 2 + (wrap - 16) / 2 - 8);
  EXPECT_EQ(t->Glyphs()[2]->x, kX1 + 2 + (wrap - 48) / 2 - 8);
  EXPECT_EQ(t->Glyphs()[3]->x - t->Glyphs()[2]->x, 16);
}

TEST_F(MessageWindowTest, SkipModeTakesRulesAndFacesAwayAtOnce) {
  MessageWindow* w = OpenWindow();
  w->SetText(3, Sjis("@fAB0099あ@nい").c_str(), 0);
  Frames(8);
  ASSERT_NE(gFaceIcons[0], nullptr);
  gSkipActive = 1;
  // Old rules and faces normally fade out over some frames. While skipping they are gone before
  // SetText returns, and the one rule left belongs to the new text.
  w->SetText(3, "a", 0);
  EXPECT_TRUE(Objects<FaceIcon>().empty());
  EXPECT_EQ(Objects<LineRule>().size(), 1u);
}

// A font whose glyphs are patterns of their own code, so every character
// of the frame has a distinct picture.
void PatternGlyphs(int32_t font, GlyphFontWriter* writer) {
  const int32_t w = writer->half_width(), h = writer->height();
  // The outermost pixels stay empty so that neighbouring characters don't touch, and a frame of
  // level 3 surrounds the pattern. Inside, bit (x + y) mod 16 of the code decides the pixel, which
  // gives diagonal stripes that differ with the code.
  auto pattern = [&](uint16_t code, int32_t width) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * h, 0);
    for (int32_t y = 1; y < h - 1; ++y) {
      for (int32_t x = 1; x < width - 1; ++x) {
        const bool edge = y == 1 || y == h - 2 || x == 1 || x == width - 2;
        const bool bit = (code >> ((x + y) % 16)) & 1;
        px[static_cast<size_t>(y) * width + x] = edge ? 3 : (bit ? 2 : 0);
      }
    }
    writer->AddGlyph(code, px);
  };
  for (const char* s : {"ミナ", "今日は晴れ。", "そらが「あおい」"}) {
    const std::string sj = Sjis(s);
    // All characters here take two bytes in Shift-JIS, so the loop steps by pairs and joins them
    // with the high byte first. The casts to uint8_t keep bytes from 0x80 up from being
    // sign-extended into the code.
    for (size_t i = 0; i + 1 < sj.size(); i += 2) {
      pattern(
          static_cast<uint16_t>(static_cast<uint8_t>(sj[i]) << 8 | static_cast<uint8_t>(sj[i + 1])),
          2 * w);
    }
  }
  (void)font;
}

// A save is titled with the text its waited window shows: the codes gone,
// ruby bases kept and their readings dropped, cut at a whole character.
TEST_F(MessageWindowTest, SaveTitlesAreTheTextTheWaitedWindowShows) {
  auto a = [](int32_t n) {
    std::string s;
    for (int32_t i = 0; i < n; ++i) s += "あ";
    return s;
  };
  struct Case {
    const char* name;
    std::string source;  // UTF-8
    std::string title;
  };
  // The two cut titles keep at most 34 bytes before the two-byte ellipsis. The sample keeps 17
  // full-width characters, exactly 34 bytes. After a single "a" only 16 fit, 33 bytes, because a
  // seventeenth would end at 35.
  const Case cases[] = {
      {"voice and ruby", "@v0001@r放課後@ほうかご@の教室は", "放課後の教室は"},
      {"face, fade, speed, font and new line", "@fAB0099@a5@m1@s2あい@nうえ", "あいうえ"},
      {"unknown codes and stray at signs", "@zか@1き", "かき"},
      {"thirty shown bytes behind a voice", "@v0001" + a(15), a(15)},
      {"a long text cut before a character that would not fit", "@v0001a" + a(20),
       "a" + a(16) + "…"},
      {"the sample's first message", "@v0001@r放課後@ほうかご@の教室は、いつもより静かだった。",
       "放課後の教室は、いつもより静かだっ…"},
      {"a voice pause shows the text before it", "あい@w10うえ", "あい"},
  };
  OpenWindow();
  gWaitWindow = 0;
  auto record = std::make_unique<GameContextRecord>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMessageWindows[0]->SetText(0, Sjis(c.source).c_str(), 0);
    // A text with a voice pause leaves WAIT_VOICE_MARK behind, so the message wait is set by hand
    // for each case. The record is reused, so a short title must also end properly over a longer
    // one from before.
    WaitKind = WAIT_MESSAGE;
    gGameContext->ToRecord(record.get());
    EXPECT_EQ(std::string(record->title), Sjis(c.title));
  }
}

TEST_F(MessageWindowTest, FrameOfAWindowWithTextMatchesThePicture) {
  InstallFonts(PatternGlyphs);
  gSystemData.text_speed = 2;
  Name(1, "ミナ");
  MessageWindow* w = OpenWindow();
  w->SetText(1, Sjis("今日は晴れ。@nそらが「あおい」").c_str(), 0);
  // The text speed and this frame count decide what has been drawn by now. Changing either can
  // call for a new picture.
  Frames(40);
  DrawAll();
  const auto pixels = Pixels(gBackBuffer);
  const std::string golden =
      std::string(TVO_SOURCE_DIR) + "/tests/adventure/data/message_window_frame.png";
  // With the variable set, the current frame replaces the expected picture and the comparison
  // below then passes by itself, so the new picture has to be looked at. The row length is 640 x 2
  // bytes, as a pixel has 16 bits.
  if (std::getenv("TVO_WRITE_GOLDEN")) {
    ASSERT_TRUE(WritePng16(golden, pixels.data(), 640, 480, 640 * 2, true));
  }
  const std::string out = game_dir_ + "/frame.png";
  // The frame is written and read back like the expected picture, so both go through the same
  // conversion from 16 bits. The sizes are asserted first because the loop uses one index for both
  // buffers; it counts differing colour bytes, not pixels.
  ASSERT_TRUE(WritePng16(out, pixels.data(), 640, 480, 640 * 2, true));
  PngImage got, want;
  ASSERT_TRUE(ReadPng(out, &got));
  ASSERT_TRUE(ReadPng(golden, &want));
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  size_t differing = 0;
  for (size_t i = 0; i < got.rgba.size(); ++i) differing += got.rgba[i] != want.rgba[i];
  EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace tvo_test

namespace tvo_test {
namespace {

// The script's side: a message with a voice pause waits for the voice to
// pass its mark, then the rest of the page follows and the message wait
// takes over.
class MessageScriptTest : public ScriptTest {
 protected:
  // The voices come from the same file system as the script. The pointer is only borrowed, so
  // TearDown clears it before the base takes the file system down.
  void SetUp() override {
    ScriptTest::SetUp();
    gVoiceFileSystem = gMainFileSystem;
    AddWav("123.wav", 2000);
  }
  void TearDown() override {
    gVoiceFileSystem = nullptr;
    ScriptTest::TearDown();
  }
  void Script(const std::string& text) {
    AddScript("Voice.bin", ".label 0\n" + Command(77, {"0", "0", "10", "300", "630", "460"}) +
                               Command(83, {"0", "1", "\"" + text + "\""}) +
                               Command(97, {"100", "1"}));
    Start("Voice.bin");
    Frame();
    EXPECT_EQ(WaitKind, WAIT_WINDOW_OPEN);
    // The message command runs only after the window has opened. When this returns, the text has
    // been laid out and the script stands in the wait it caused.
    FramesWhile(WAIT_WINDOW_OPEN);
  }
  // Arguments are pushed in order, then the call gets the command number and the argument count.
  // Command(97, {"100", "1"}) gives push 100, push 1, sys 97, 2 and clear. Text arguments must
  // bring their own quotes.
  static std::string Command(int32_t n, const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += "  push " + a + "\n";
    return s + "  sys " + std::to_string(n) + ", " + std::to_string(args.size()) + "\n  clear\n";
  }
};

TEST_F(MessageScriptTest, VoicePauseHoldsThePageUntilTheVoicePassesTheMark) {
  // 22,050 Hz 16-bit mono: 44 bytes a millisecond; the mark is at 200 ms.
  Script("ab@v123@w200cd");
  EXPECT_EQ(WaitKind, WAIT_VOICE_MARK);
  EXPECT_EQ(gWaitCounter, 200);
  TextLayout* text = gWindowTexts[0];
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->voice_name, "123.wav");
  EXPECT_EQ(text->Glyphs().size(), 2u);
  // The voice moves on in steps of a frame and won't meet 200 ms exactly, so a small range of
  // frames is accepted. The same layout object then grows from two glyphs to four, and the plain
  // text joins both parts without the codes.
  const int32_t frames = FramesWhile(WAIT_VOICE_MARK);
  EXPECT_GE(frames, 5);
  EXPECT_LE(frames, 8);
  EXPECT_EQ(WaitKind, WAIT_MESSAGE);
  ASSERT_EQ(text->Glyphs().size(), 4u);
  EXPECT_EQ(text->Glyphs()[0]->state, GLYPH_SHOWN);
  EXPECT_EQ(text->plain, "abcd");
  EXPECT_EQ(Var(100), 0);
}

TEST_F(MessageScriptTest, ClickDuringAVoicePauseCompletesThePage) {
  // The mark lies far beyond what three frames can reach, so the click must be what ends the wait.
  // It lays out the rest of the page but does not end the message.
  Script("ab@v123@w90000cd");
  EXPECT_EQ(WaitKind, WAIT_VOICE_MARK);
  Frames(3);
  EXPECT_EQ(WaitKind, WAIT_VOICE_MARK);
  Frame(MOUSE_LEFT_PRESSED);
  EXPECT_EQ(WaitKind, WAIT_MESSAGE);
  EXPECT_EQ(gWindowTexts[0]->Glyphs().size(), 4u);
}

}  // namespace
}  // namespace tvo_test

namespace tvo_test {
namespace {

// Before the start-up or after the shut-down there is no manager: the
// window's borders cannot be registered and are freed once, by the
// registration itself.
TEST_F(MessageWindowTest, AWindowMadeWithoutAManagerFreesItsBordersOnce) {
  // The manager is kept aside and put back before the test ends, since the fixture still needs it.
  ScreenObjectManager* manager = gScreenObjects;
  gScreenObjects = nullptr;
  ScreenObjectParams p{};
  p.words[0] = MSGWIN_FRAMED;
  p.words[1] = 0;
  p.words[8] = kX1;
  p.words[9] = kY1;
  p.words[10] = kX2;
  p.words[11] = kY2;
  MessageWindow* w = NewMessageWindow();
  // Without a manager the test does its work by hand: Reset before Create, then the updates, then
  // Destroy and delete. Ten updates go past the eight of the opening, so the window has tried to
  // add its borders. Destroy has to free table slot 0 as well.
  w->Reset();
  w->Create(&p);
  for (int32_t i = 0; i < 10; ++i) w->Update();  // opens and traces its borders
  w->Destroy();
  delete w;
  gScreenObjects = manager;
  EXPECT_EQ(gMessageWindows[0], nullptr);
}

}  // namespace
}  // namespace tvo_test
