// The sample scene end to end: the sample folder is built by tvo-sample,
// played by tvo-headless (and by the real game in a virtual X display), and
// the frames, the sound and the trace are checked: the opening movie plays
// with its sound (and a click fades it out), the title menu follows and its
// new game starts the scene (tvo_test::WithNewGame), the room fades in, the
// figure steps in, the framed window types its first message with the name
// plate and ruby, the music plays, skip mode fast-forwards the scene's start.
//
// tests/adventure/data/e2e_first_message.png is the message window region
// (600 x 180 at 20, 290) of the scene's frame 150, made (the new game
// chosen at the run's frame 200, the scene beginning at 215) by
//   echo '200 key Z' > new_game.txt && tvo-sample OUT &&
//   tvo-headless --game OUT --frames 366 --input new_game.txt --capture 365:f.png
//   convert f.png -crop 600x180+20+290 +repage e2e_first_message.png
// and checked by eye; remake it that way when the window's drawing changes.
// data/e2e_choice_menu.png is the choice menu's region (280 x 144 at 180,
// 80) of the scene's frame 243 (the two messages clicked on at 155 and
// 205), made by
//   tvo-headless --game OUT --frames 336 --input clicks.txt --capture 335:f.png
//   convert f.png -crop 280x144+180+80 +repage e2e_choice_menu.png
// and checked by eye, like the message window.
// data/e2e_title_window.png is the real window's screenshot of the title
// menu, taken under Xvfb by ARealWindowShowsTheSameTitleMenuAsTheHeadlessRun
// (import -window root) and checked by eye.
// data/e2e_opening_f32.png is ffmpeg's own decode of frame 32 of the opening
// movie, made in the sample folder by the one command
//   ffmpeg -i media/opening.mpg -vf "select=eq(n\,32)" -frames:v 1
//     -pix_fmt rgb24 e2e_opening_f32.png
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "adventure/adv_test_folder.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/run/save_game.h"
#include "adventure/run/scheduler.h"
#include "adventure/script/script_assembler.h"
#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "host/text.h"
#include "lib/png_file.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/wave_format.h"
#include "platform/shell/util.h"
#include "support/test_support.h"

namespace {

const std::string kBin = TVO_BINARY_DIR;
const std::string kSource = TVO_SOURCE_DIR;
const std::string kMedia = kSource + "/sample/media/";

using tvo_test::As565;
using tvo_test::Box;
using tvo_test::Crop;
using tvo_test::Image;
using tvo_test::Inside;
using tvo_test::Installed;
using tvo_test::Load;
using tvo_test::Mismatches;
using tvo_test::Quote;
using tvo_test::ReadText;
using tvo_test::Shell;
using tvo_test::VirtualDisplay;

// Regions of the scene: the room right of the figure, above the window; the
// figure's face and collar; the message window with its name plate.
constexpr Box kRoomBox = {440, 10, 160, 280};
constexpr Box kFigureBox = {280, 90, 80, 200};
constexpr Box kWindowBox = {20, 290, 600, 180};
// The title menu's entries and its logo, clear of the pointer (at the top
// left headless, in the middle of a new X display).
constexpr Box kTitleEntries = {0, 16, 200, 280};
constexpr Box kTitleLogo = {100, 340, 440, 140};
// The click-wait marker blinks after the last glyph; a real window is not
// in step with the headless frame there.
constexpr Box kMarkerBox = {256, 376, 40, 36};
// The mouse cursor at its start, over the top left corner.
constexpr Box kCursorBox = {0, 0, 16, 16};

// The opening movie (3.03 s) holds the first 92 frames of 34 ms; the demo
// logo and the title menu follow, and a new game chosen there starts the
// scene at the run's frame kScene.
using tvo_test::kNewGameFrame;
using tvo_test::kScene;
// A frame of the scene as a frame of the run.
constexpr int32_t At(int32_t scene_frame) {
  return kScene + scene_frame;
}
std::string InputAt(int32_t scene_frame, const std::string& event) {
  return std::to_string(At(scene_frame)) + " " + event + "\n";
}

// The first pass of the scene: a click on each message, then the choice of
// three appears; the pointer goes onto the second button and clicks, the
// caption of that branch is clicked away once shown, and so is the notice
// in the detail window. The save point's menu then opens and is left with
// the cancel key once it takes input, and the third message is clicked on
// once typed. The scene then goes on kChoiceFrames + kSavePointFrames later
// than it would without them.
const std::string kFirstPass = InputAt(155, "click left") + InputAt(205, "click left") +
                               InputAt(244, "mouse 320 150") + InputAt(246, "click left") +
                               InputAt(288, "click left") + InputAt(328, "click left") +
                               InputAt(370, "key X") + InputAt(410, "click left");
constexpr int32_t kChoiceFrames = 133;
constexpr int32_t kSavePointFrames = 82;
// The three buttons of the choice menu; the captions of the three branches
// differ in width, so the one shown names the branch taken.
constexpr Box kChoiceBox = {180, 80, 280, 144};

double MeanLevel(const Image& a) {
  double sum = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) sum += a.rgba[i] + a.rgba[i + 1] + a.rgba[i + 2];
  return a.rgba.empty() ? 0 : sum / (a.rgba.size() / 4 * 3);
}

class SampleScene : public tvo_test::SampleRunTest {
 protected:
  // Runs the scene headless for `frames`, capturing the listed frames, with
  // the input lines given.
  void Play(int32_t frames, const std::vector<int32_t>& captures,
            const std::string& input = std::string()) {
    ASSERT_TRUE(
        Plays(tvo_test::HeadlessRun(frames, tvo_test::WithNewGame(input), captures).WithSound()));
  }

  // The figure over the room as the scene composes it.
  Image FigureOverRoom() const {
    const Image room = Load(kMedia + "bg_room.png");
    const Image figure = Load(kMedia + "st_mina.png");
    Image out = room;
    for (int32_t y = 0; y < figure.h; ++y) {
      for (int32_t x = 0; x < figure.w; ++x) {
        const uint8_t* p = figure.At(x, y);
        if (p[0] || p[1] || p[2]) std::copy_n(p, 3, &out.rgba[((y + 80) * room.w + x + 210) * 4]);
      }
    }
    return As565(out);
  }
};

TEST_F(SampleScene, TheOpeningMoviePlaysWithItsSoundBeforeTheScene) {
  Play(At(1), {40});
  // Frame 40 of the run shows frame 32 of the movie stretched over the
  // screen, each of its 320 x 240 pixels over 2 x 2; the cursor is drawn
  // over its corner.
  const Image shown = Shown(40);
  const Image movie = Load(kSource + "/tests/game/data/e2e_opening_f32.png");
  ASSERT_EQ(movie.w, 320);
  ASSERT_EQ(movie.h, 240);
  Image sampled = movie;
  for (int32_t y = 0; y < movie.h; ++y) {
    for (int32_t x = 0; x < movie.w; ++x) {
      std::copy_n(shown.At(2 * x + 1, 2 * y + 1), 4, &sampled.rgba[(y * movie.w + x) * 4]);
    }
  }
  // Within one step of the 16-bit display's levels: the decoder dithers.
  const Box cursor = {0, 0, kCursorBox.w / 2, kCursorBox.h / 2};
  int32_t off = 0;
  for (int32_t y = 0; y < movie.h; ++y) {
    for (int32_t x = 0; x < movie.w; ++x) {
      if (Inside(x, y, &cursor)) continue;
      const uint8_t* p = sampled.At(x, y);
      const uint8_t* q = movie.At(x, y);
      off += std::abs((p[0] >> 3) - (q[0] >> 3)) > 1 || std::abs((p[1] >> 2) - (q[1] >> 2)) > 1 ||
             std::abs((p[2] >> 3) - (q[2] >> 3)) > 1;
    }
  }
  EXPECT_EQ(off, 0);

  WaveFormat format;
  std::vector<uint8_t> data;
  ASSERT_TRUE(RunSound(&format, &data));
  const size_t rate = format.samples_per_sec;
  ASSERT_GT(data.size() / 4, rate * 2);
  double sum = 0;
  for (size_t i = rate * 6 / 10; i < rate * 23 / 10; ++i) {
    const int16_t left = static_cast<int16_t>(GetLe16(&data[4 * i]));
    sum += static_cast<double>(left) * left;
  }
  EXPECT_GT(std::sqrt(sum / (rate * 17 / 10)), 1000.0) << "the movie's chord";
}

TEST_F(SampleScene, AClickFadesTheOpeningMovieOutAndTheTitleComesSooner) {
  // The title menu in a run without a click; after a click at frame 20 and
  // the fade, the demo logo and the title come that much sooner.
  Play(kNewGameFrame, {kNewGameFrame - 1});
  const Image title = Shown(kNewGameFrame - 1);
  Play(kNewGameFrame - 60, {kNewGameFrame - 61}, "20 click left\n");
  EXPECT_LT(Mismatches(Shown(kNewGameFrame - 61), title, 8, &kCursorBox), 200)
      << "the title menu, 60 frames sooner";
  Play(kNewGameFrame - 60, {kNewGameFrame - 61});
  EXPECT_GT(Mismatches(Shown(kNewGameFrame - 61), title, 8, &kCursorBox), 1000)
      << "without the click it is not up yet";
}

TEST_F(SampleScene, TheRoomFadesInAndTheFigureAndTheTypedMessageAppear) {
  Play(At(151), {At(8), At(150)});
  const Image room = As565(Load(kMedia + "bg_room.png"));
  const Image early = Shown(At(8));
  const double lit = MeanLevel(Crop(room, kRoomBox));
  const double fading = MeanLevel(Crop(early, kRoomBox));
  EXPECT_GT(fading, lit * 0.2) << "half way through the fade the room shows";
  EXPECT_LT(fading, lit * 0.8) << "but not yet at full light";

  const Image shown = Shown(At(150));
  EXPECT_EQ(Mismatches(Crop(shown, kRoomBox), Crop(room, kRoomBox), 8), 0);
  // The figure's soft edge-alpha outline blends with the room.
  const int32_t figure_off =
      Mismatches(Crop(shown, kFigureBox), Crop(FigureOverRoom(), kFigureBox), 8);
  EXPECT_GE(figure_off, 0);
  EXPECT_LT(figure_off, kFigureBox.w * kFigureBox.h / 20);
  const Image expected = Load(kSource + "/tests/adventure/data/e2e_first_message.png");
  EXPECT_EQ(Mismatches(Crop(shown, kWindowBox), expected, 8), 0)
      << "the framed window, its name plate, the ruby and both lines of text";
  EXPECT_EQ(Trace().find("box: "), std::string::npos) << "no message box was shown";
}

TEST_F(SampleScene, TheMusicPlaysFromTheScenesFirstSecondOn) {
  Play(At(180), {});
  WaveFormat format;
  std::vector<uint8_t> data;
  ASSERT_TRUE(RunSound(&format, &data));
  ASSERT_EQ(format.channels, 2);
  ASSERT_EQ(format.bits_per_sample, 16);
  const size_t rate = format.samples_per_sec;
  const size_t frames = data.size() / 4;
  const size_t scene = rate * At(0) * 34 / 1000;
  ASSERT_GT(frames, scene + rate * 5) << "180 frames are about six seconds";
  // Every half second from the first second on carries sound.
  for (size_t start = scene + rate; start + rate / 2 <= frames; start += rate / 2) {
    double sum = 0;
    for (size_t i = start; i < start + rate / 2; ++i) {
      const int16_t left = static_cast<int16_t>(GetLe16(&data[4 * i]));
      sum += static_cast<double>(left) * left;
    }
    EXPECT_GT(std::sqrt(sum / (rate / 2)), 500.0) << "silent from " << start << " on";
  }
}

TEST_F(SampleScene, SkipHeldFastForwardsTheScenesStart) {
  // With skipping of unread text allowed, Ctrl held from the scene's start
  // ends the fade and the figure's entrance at once: within the scene's
  // first frames the room is lit with the figure in it, which takes a
  // normal run over 20 frames.
  tvo_test::AllowSkippingUnreadText(game_);
  const std::vector<int32_t> early = {At(1), At(2), At(3), At(4), At(5), At(6), At(7), At(8)};
  const Image room = Crop(As565(Load(kMedia + "bg_room.png")), kRoomBox);
  const Image figure = Crop(FigureOverRoom(), kFigureBox);
  auto shown = [&](int32_t f) {
    const Image frame = Shown(f);
    const int32_t figure_off = Mismatches(Crop(frame, kFigureBox), figure, 8);
    return Mismatches(Crop(frame, kRoomBox), room, 8) == 0 && figure_off >= 0 &&
           figure_off < kFigureBox.w * kFigureBox.h / 20;
  };
  Play(At(9), early, InputAt(0, "keydown LCONTROL"));
  bool skipped = false;
  for (int32_t f : early) skipped = skipped || shown(f);
  EXPECT_TRUE(skipped);

  std::remove((game_ + "/Save/Config.dat").c_str());
  Play(At(9), early);
  for (int32_t f : early) EXPECT_FALSE(shown(f)) << "frame " << f << " without skipping";
}

// These follow the scene past its first message. A click ends a message
// through the adventure flow machine (with the game menu idle), neither of
// which is built yet; enable them when they are.
TEST_F(SampleScene, AClickGoesOnToTheSecondMessageAndTheSkyCrossFadesIn) {
  std::vector<int32_t> captures = {At(150), At(190)};
  constexpr int32_t later = kChoiceFrames + kSavePointFrames;
  for (int32_t f = At(206 + later); f <= At(290 + later); f += 2) captures.push_back(f);
  Play(At(291 + later), captures, InputAt(100, "mouse 2 476") + kFirstPass);
  const Image first = Load(kSource + "/tests/adventure/data/e2e_first_message.png");
  EXPECT_EQ(Mismatches(Crop(Shown(At(150)), kWindowBox), first, 8), 0);
  EXPECT_GT(Mismatches(Crop(Shown(At(190)), kWindowBox), first, 8), 1000)
      << "the second message replaced the first";
  const Image room = Crop(As565(Load(kMedia + "bg_room.png")), kRoomBox);
  const Image sky = Crop(As565(Load(kMedia + "bg_sky.png")), kRoomBox);
  bool blending = false, sky_shown = false;
  for (size_t i = 2; i < captures.size(); ++i) {
    const Image r = Crop(Shown(captures[i]), kRoomBox);
    const bool is_room = Mismatches(r, room, 8) == 0;
    const bool is_sky = Mismatches(r, sky, 8) == 0;
    if (!is_room && !is_sky && !sky_shown) blending = true;
    if (is_sky) sky_shown = true;
  }
  EXPECT_TRUE(blending) << "the cross-fade shows both pictures for a while";
  EXPECT_TRUE(sky_shown) << "and ends on the sky";
}

TEST_F(SampleScene, SkipHeldRunsTheReadSceneToTheSky) {
  // The second pass has been read: Ctrl held while its first message waits
  // skips both messages and the cross-fade; without it the room stays.
  std::vector<int32_t> captures;
  const int32_t ctrl = 500 + kChoiceFrames + kSavePointFrames;
  for (int32_t f = At(ctrl); f <= At(ctrl + 30); ++f) captures.push_back(f);
  const std::string clicks = kFirstPass;
  const Image sky = Crop(As565(Load(kMedia + "bg_sky.png")), kRoomBox);
  auto sky_shown = [&] {
    bool shown = false;
    for (int32_t f : captures) {
      shown = shown || Mismatches(Crop(Shown(f), kRoomBox), sky, 8) == 0;
    }
    return shown;
  };
  Play(At(ctrl + 31), captures, clicks + InputAt(ctrl, "keydown LCONTROL"));
  EXPECT_TRUE(sky_shown());
  Play(At(ctrl + 31), captures, clicks);
  EXPECT_FALSE(sky_shown());
}

TEST_F(SampleScene, TheChoiceOfThreeTakesTheClickedBranchWithItsCaptionAndNotice) {
  Play(At(330), {At(243), At(282), At(315)}, kFirstPass);
  const Image expected = Load(kSource + "/tests/game/data/e2e_choice_menu.png");
  EXPECT_EQ(Mismatches(Crop(Shown(At(243)), kChoiceBox), expected, 8), 0)
      << "the three buttons, the first one focused";
  const std::string trace = Trace();
  EXPECT_NE(trace.find("選択肢: 変数100に1を書きました"), std::string::npos) << trace;

  // The second branch's caption, 26 bytes, spans x 193 to 446 of the grid
  // field; the other two would end at 238 or 184 on the left.
  const Image caption = Shown(At(282));
  auto field = [&](int32_t x, int32_t y) {
    const uint8_t* p = caption.At(x, y);
    return p[0] < 16 && p[1] >= 56 && p[1] <= 72 && p[2] < 16;
  };
  EXPECT_TRUE(field(195, 250));
  EXPECT_TRUE(field(240, 230));
  EXPECT_TRUE(field(445, 250));
  EXPECT_FALSE(field(191, 250));
  EXPECT_FALSE(field(448, 250));

  // The notice, its box moved left (no companion chosen), its one-line
  // text of 18 bytes centred: from x 239 on, in the row at y 384.
  const Image notice = Shown(At(315));
  const uint8_t* box = notice.At(90, 340);
  EXPECT_TRUE(box[0] < 16 && box[1] >= 56 && box[1] <= 72 && box[2] < 16);
  auto bright = [&](int32_t x0, int32_t x1) {
    int32_t n = 0;
    for (int32_t y = 384; y < 400; ++y) {
      for (int32_t x = x0; x < x1; ++x) n += notice.At(x, y)[0] > 200;
    }
    return n;
  };
  EXPECT_GT(bright(239, 239 + 144), 100);
  EXPECT_EQ(bright(96, 236), 0);
  EXPECT_EQ(bright(386, 550), 0);
}

// The sample played in this process, so that a save can be made while its
// first message is shown.
class SampleSave : public tvo_test::SampleRunTest {
 protected:
  void TearDown() override {
    AdvShutdown();
    SampleRunTest::TearDown();
  }
};

TEST_F(SampleSave, ASaveAtTheFirstMessageIsTitledWithTheTextShownThere) {
  ASSERT_EQ(AdvStartup(), 1);
  // Main mode 0 starts the script; each frame is updated and drawn as the
  // game loop does.
  WaitKind = WAIT_RUN;
  for (int32_t frame = 0; frame < 600 && !(WaitKind == WAIT_MESSAGE && gWindowTexts[0]); ++frame) {
    host::headless::AdvanceClock(33);
    AdvFrameUpdate();
    DrawAdvOverlay();
  }
  ASSERT_EQ(WaitKind, WAIT_MESSAGE);
  ASSERT_NE(gWindowTexts[0], nullptr);
  ASSERT_EQ(SaveSlot(0, 0), 1);
  // The message, as sample/title.asm writes it, is
  // "@v0001@r放課後@ほうかご@の教室は、いつもより静かだった。@n窓の外で、…".
  const std::string title = host::Utf8ToSjis("放課後の教室は、いつもより静かだっ…");
  EXPECT_EQ(std::string(gSaveSummaries[0].text), title);
  GameContextRecord record;
  ASSERT_EQ(ReadSaveSlot(&record, 0, 1), 1);
  EXPECT_EQ(std::string(record.title), title);
}

TEST(HeadlessTool, RefusesBadInputLinesNamingTheLine) {
  const std::string dir = tvo_test::MakeTempDir("headless-input");
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"click left", "starts with its frame number"},
      {"-3 mouse 1 2", "starts with its frame number"},
      {"12", "an event follows"},
      {"12 mouse 5", "takes 2 argument"},
      {"12 down thumb", "unknown button"},
      {"12 key NOSUCHKEY", "unknown key"},
      {"12 keydown 300", "unknown key"},
      {"12 wave hello", "unknown event"},
      {"12 dialog 137 push 1040", "dialog takes"},
      {"12 dialog 137 select 1128", "dialog takes"},
      {"12 dialog menu close", "a number is expected"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir + "/in.txt") << "# a comment\n10 mouse 3 4\n" << c.line << "\n";
    const int status =
        Shell(Quote(kBin + "/tvo-headless") + " --game " + Quote(dir) + " --frames 2 --input " +
              Quote(dir + "/in.txt") + " 2>" + Quote(dir + "/err.txt"));
    const std::string err = ReadText(dir + "/err.txt");
    EXPECT_EQ(status, 1) << c.line;
    EXPECT_NE(err.find("in.txt:3: "), std::string::npos) << c.line << ": " << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.line << ": " << err;
  }
  EXPECT_EQ(Shell(Quote(kBin + "/tvo-headless") + " --game " + Quote(dir) +
                  " --frames 5 --capture 5:x.png 2>/dev/null"),
            1)
      << "a capture after the last frame";
}

TEST(HeadlessTool, WritesTheMessageBoxOfAnEmptyFolderToTheTrace) {
  const std::string dir = tvo_test::MakeTempDir("headless-empty");
  ::mkdir((dir + "/game").c_str(), 0755);
  EXPECT_EQ(Shell(Quote(kBin + "/tvo-headless") + " --game " + Quote(dir + "/game") +
                  " --frames 30 --trace " + Quote(dir + "/trace.txt")),
            1)
      << "the game ends by itself after the message, as a failed start";
  EXPECT_NE(ReadText(dir + "/trace.txt")
                .find("box: TARVO VEKKE: Updateが見つかりません。TARVO VEKKEのGAME "
                      "DISCを入れて起動して下さい"),
            std::string::npos)
      << ReadText(dir + "/trace.txt");
}

// A game folder whose title script only jumps to itself (26 bytes), which
// once held the game inside one frame for good.
std::string SelfLoopGame(const std::string& name) {
  const std::string game = tvo_test::MakeTempDir(name) + "/game";
  ::mkdir(game.c_str(), 0755);
  std::vector<uint8_t> loop;
  std::string error;
  if (!tvo_test::WriteMinimalAdventure(game) ||
      !ScriptAssembler::Assemble(".label 0\ntop:\n  jmp top\n", &loop, &error) ||
      loop.size() != 26 || !tvo_test::WriteTestFile(game + "/Script/Title.bin", loop)) {
    ADD_FAILURE() << "no game folder: " << error;
  }
  return game;
}

// The loop gives every frame back: the run steps all its frames, tracing
// the spent jumps, and ends; the close button ends a long run early. The
// time limit turns a game held in one frame into a failure.
TEST(HeadlessTool, AScriptLoopWithoutCommandsStillStepsItsFramesAndCloses) {
  const std::string game = SelfLoopGame("headless-self-loop");
  const std::string run =
      "timeout -s KILL 60 " + Quote(kBin + "/tvo-headless") + " --game " + Quote(game);
  const std::string trace = game + "/../trace.txt";
  ASSERT_EQ(Shell(run + " --frames 20 --trace " + Quote(trace)), 0) << ReadText(trace);
  const std::string text = ReadText(trace);
  const std::string line = "trace: スクリプトが1フレームに" +
                           std::to_string(SCRIPT_JUMPS_PER_FRAME) +
                           "回を超えてジャンプしたので次のフレームに続けます\n";
  int32_t spent = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++spent;
  EXPECT_GE(spent, 15) << text;
  EXPECT_LE(spent, 21) << text;

  std::ofstream(game + "/../input.txt") << "5 quit\n";
  EXPECT_EQ(Shell(run + " --frames 100000 --input " + Quote(game + "/../input.txt")), 0);
}

// The real game on the same folder ends on SIGTERM as it does on any other
// game (a game that ignored it would be killed after 20 seconds).
TEST(GameOnASelfLoop, EndsOnSigterm) {
  const std::string game = SelfLoopGame("game-self-loop");
  const std::string config = game + "/../config";
  ::mkdir(config.c_str(), 0755);
  EXPECT_EQ(
      Shell("cd " + Quote(game) + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
            "TVO_CONFIG_DIR=" + Quote(config) + " timeout --preserve-status -s TERM -k 20 2 " +
            Quote(kBin + "/tvo") + " 2>" + Quote(config + "/err.txt")),
      0)
      << ReadText(config + "/err.txt");
}

// Runs a program and gives its peak resident memory in KB (-1 when it did
// not run to a zero status).
long PeakMemoryKb(const std::vector<std::string>& args) {
  const pid_t child = fork();
  if (child == 0) {
    // The sanitizers' quarantine of freed blocks would look like growth.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan ? asan : "") + ":quarantine_size_mb=1";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

// A scenario that traces 100,000 lines a frame (a command refusing its
// window number, looped): the run's memory does not grow with them, and the
// trace file gets every one.
TEST(HeadlessTool, KeepsNoTraceLinesInMemoryAndStreamsThemToTheTrace) {
  const std::string dir = tvo_test::MakeTempDir("headless-tracing");
  std::filesystem::copy(kSource + "/sample", dir + "/src",
                        std::filesystem::copy_options::recursive);
  std::ofstream(dir + "/src/title.asm") << ".label 0\n"
                                           "top:    push 999\n"
                                           "        sys 85, 1\n"
                                           "        clear\n"
                                           "        jmp top\n";
  ASSERT_EQ(tvo_test::MakeSampleGame(dir + "/game", dir + "/src"), 0);
  auto run = [&](int frames) {
    return PeakMemoryKb(
        {kBin + "/tvo-headless", "--game", dir + "/game", "--frames", std::to_string(frames)});
  };
  const long short_run = run(4), long_run = run(24);
  ASSERT_GT(short_run, 0);
  ASSERT_GT(long_run, 0);
  EXPECT_LT(long_run - short_run, 32 * 1024) << "KB more for 2,000,000 more trace lines";

  ASSERT_EQ(Shell(Quote(kBin + "/tvo-headless") + " --game " + Quote(dir + "/game") +
                  " --frames 3 --trace " + Quote(dir + "/trace.txt")),
            0);
  std::ifstream trace(dir + "/trace.txt");
  size_t refused = 0;
  for (std::string line; std::getline(trace, line);) {
    refused += line == "trace: コマンド85: 範囲外の番号 999 を無視しました";
  }
  EXPECT_GE(refused, 100000u) << "a frame's worth at least";
  std::filesystem::remove_all(dir);
}

TEST_F(SampleScene, ARealWindowShowsTheSameTitleMenuAsTheHeadlessRun) {
  ASSERT_TRUE(Installed("Xvfb") && Installed("import"))
      << "the test needs Xvfb and ImageMagick's import (scripts/deps.sh installs them)";
  // The title menu has settled well before the new game is chosen.
  Play(kNewGameFrame, {kNewGameFrame - 1});
  const Image headless = Shown(kNewGameFrame - 1);
  ASSERT_FALSE(headless.rgba.empty());

  VirtualDisplay display;
  ASSERT_TRUE(display.Start()) << "Xvfb did not start";
  const std::string config = dir_ + "/config";
  ::mkdir(config.c_str(), 0755);
  const pid_t game = tvo_test::StartGameProcess(game_, config, dir_ + "/tvo.err", display.Name());
  ASSERT_GT(game, 0);
  // The game runs in real time: look until the title menu is up.
  const std::string shot = dir_ + "/screen.png";
  int32_t best = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (waitpid(game, nullptr, WNOHANG) == game) break;
    Image window;
    if (!display.Screenshot(shot, &window) || window.w != 640 || window.h != 480) continue;
    best = Mismatches(Crop(window, kTitleEntries), Crop(headless, kTitleEntries), 8) +
           Mismatches(Crop(window, kTitleLogo), Crop(headless, kTitleLogo), 8);
    if (best == 0) break;
  }
  kill(game, SIGTERM);
  int status = 0;
  waitpid(game, &status, 0);
  EXPECT_EQ(best, 0) << "pixels of the title menu that differ from the headless frame; "
                     << ReadText(dir_ + "/tvo.err");
}

// The real game on SDL's dummy drivers, ended by a signal as a desktop
// session or a closed terminal ends it: it shuts down as after its close
// button, saving the settings, and exits with status 0.
TEST_F(SampleScene, TerminationAndAHangUpEndTheGameWithItsShutDownSave) {
  const std::string config = dir_ + "/config";
  ::mkdir(config.c_str(), 0755);
  const std::string saved = game_ + "/Save/Config.dat";
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig == SIGHUP ? "SIGHUP" : "SIGTERM");
    ::unlink(saved.c_str());
    const std::string err = dir_ + "/tvo.err";
    const pid_t game = tvo_test::StartGameProcess(game_, config, err, "");
    ASSERT_GT(game, 0);
    // Running: the start-up has traced and written the settings once; that
    // file goes, so only the shut-down can bring it back.
    struct stat st;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (
        std::chrono::steady_clock::now() < deadline &&
        (ReadText(err).find("TASK_DATA") == std::string::npos || stat(saved.c_str(), &st) != 0)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(::unlink(saved.c_str()), 0) << ReadText(err);
    kill(game, sig);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 600 && ended == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ended = waitpid(game, &status, WNOHANG);
    }
    if (ended == 0) {
      kill(game, SIGKILL);
      waitpid(game, &status, 0);
      ADD_FAILURE() << "the game did not end";
      continue;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "status " + std::to_string(WEXITSTATUS(status)));
    EXPECT_EQ(stat(saved.c_str(), &st), 0) << "no shut-down save";
  }
}

}  // namespace
