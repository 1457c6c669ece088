// The tile and story transitions end to end. Each test makes the sample game
// folder with tvo-sample, puts a scenario that shows the room and starts one
// transition, with the pictures and sounds the effects use (made here with
// the game's own writers), into the "Update" archive folder, which the game
// mounts before the others, and plays it with tvo-headless. The first,
// middle and last frames of each transition are compared with what is
// expected, and skip mode (Ctrl held) cuts each one short.
//
// Expected frames: the tile dissolve's, and every frame after a transition
// has ended (black, or the room), are computed here from the room picture;
// the other transitions' frames are compared in an 80 x 60 box at the centre
// with the pictures in data/transition_*.png. Those were made by this test:
//   TVO_WRITE_EXPECTED=tests/game/data build/ci/tests_game
//       --gtest_filter='TransitionsPlayed.*'
// and checked by eye against the whole frames; remake them that way when an
// effect's drawing changes on purpose.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "adventure/adv_test_folder.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/dib.h"
#include "adventure/script/script_assembler.h"
#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "lib/png_file.h"
#include "platform/formats/wave_format.h"
#include "support/test_support.h"

namespace {

using tvo_test::Box;

const std::string kSource = TVO_SOURCE_DIR;

constexpr int32_t kW = 640, kH = 480;
// The frame in which the scenario starts the transition: its first update
// runs in that frame, update k in frame kStart - 1 + k.
constexpr int32_t kStart = 7;
constexpr int32_t Frame(int32_t update) {
  return kStart - 1 + update;
}
// The box of the frames compared with the committed pictures.
constexpr Box kCentre = {280, 210, 80, 60};
// The mouse pointer waits in the bottom right corner, out of the way.
constexpr Box kPointer = {624, 464, 16, 16};
// The skip marker fades in at the top left while Ctrl is held.
constexpr Box kSkipMarker = {0, 0, 68, 20};

using Picture = std::vector<uint16_t>;  // 640 x 480, 565

// The 565 pixels of a PNG the tools wrote (their channels widened by
// repeating the top bits, so the shifts give the pixels back).
Picture Read565(const std::string& path, int32_t* w = nullptr, int32_t* h = nullptr) {
  PngImage png;
  if (!ReadPng(path, &png)) {
    ADD_FAILURE() << "no picture " << path;
    return {};
  }
  if (w) *w = png.width;
  if (h) *h = png.height;
  Picture out(static_cast<size_t>(png.width) * png.height);
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t* p = &png.rgba[i * 4];
    out[i] = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
  }
  return out;
}

Picture Cut(const Picture& in, Box b) {
  Picture out;
  for (int32_t y = b.y; y < b.y + b.h; ++y) {
    for (int32_t x = b.x; x < b.x + b.w; ++x) out.push_back(in[static_cast<size_t>(y) * kW + x]);
  }
  return out;
}

// Pixels that differ, the pointer's corner left out.
int32_t Differences(const Picture& a, const Picture& b) {
  if (a.size() != b.size() || a.size() != size_t{kW * kH}) return -1;
  int32_t n = 0;
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const bool pointer = x >= kPointer.x && y >= kPointer.y;
      const bool marker = x < kSkipMarker.x + kSkipMarker.w && y < kSkipMarker.y + kSkipMarker.h;
      const size_t i = static_cast<size_t>(y) * kW + x;
      n += !pointer && !marker && a[i] != b[i];
    }
  }
  return n;
}

// Each channel times b / 32.
uint16_t Scaled(uint16_t p, int32_t b) {
  const uint32_t ub = static_cast<uint32_t>(b);
  return static_cast<uint16_t>(((((p >> 11) & 31) * ub / 32) << 11) |
                               ((((p >> 5) & 63) * ub / 32) << 5) | ((p & 31) * ub / 32));
}

// The dissolve as its tiles make it: what the screen shows after update k
// is the work picture after the tiles' draws of updates 1 to k - 1 (the
// effect draws it before its tiles draw into it). Tile (c, r) of delay
// c + 2 (r mod 2) fades from update delay + 2 by 16 levels an update and
// draws its last on update delay + 18.
Picture DissolveAfter(int32_t update, bool out, const Picture& room) {
  Picture work = out ? room : Picture(room.size(), 0);
  for (int32_t j = 1; j < update; ++j) {
    for (int32_t c = 0; c < 33; ++c) {
      for (int32_t r = 0; r < 25; ++r) {
        const int32_t delay = c + 2 * (r % 2);
        if (j < delay + 2 || j > delay + 18) continue;
        const int32_t level = 16 * (j - delay - 2);
        const int32_t b = out ? std::min((256 - level) / 8, 31) : level == 256 ? 32 : level / 8;
        const int32_t x = 20 * c - 10, y = c % 2 == 0 ? 20 * r - 10 : 20 * r;
        for (int32_t i = 0; i < 20; ++i) {
          if (y + i < 0 || y + i >= kH) continue;
          const int32_t left = i < 10 ? x + 10 - i : x + i - 9;
          const int32_t right = i < 10 ? x + 21 + i : x + 40 - i;
          for (int32_t col = std::max(left, 0); col < std::min(right, kW); ++col) {
            const size_t at = static_cast<size_t>(y + i) * kW + col;
            work[at] = b == 32 ? room[at] : Scaled(room[at], b);
          }
        }
      }
    }
  }
  return work;
}

std::vector<uint8_t> Bmp(int32_t w, int32_t h, uint32_t (*rgb)(int32_t x, int32_t y)) {
  Dib dib;
  dib.Create(w, h, 24);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = dib.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = rgb(x, y);
      row[3 * x] = c & 0xFF;
      row[3 * x + 1] = (c >> 8) & 0xFF;
      row[3 * x + 2] = (c >> 16) & 0xFF;
    }
  }
  return dib.EncodeBmp();
}

std::vector<uint8_t> Ani(const char* picture, std::vector<AniCellRecord> cells,
                         std::vector<std::vector<AniKey>> animations) {
  AniFile ani;
  ani.picture = picture;
  ani.cells = std::move(cells);
  ani.animations = std::move(animations);
  return EncodeAniFile(ani);
}

std::vector<uint8_t> Tone(int32_t ms) {
  std::vector<int16_t> samples(static_cast<size_t>(22050) * ms / 1000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 20) % 2 ? 3000 : -3000;
  return BuildPcmWav(Pcm16Format(1, 22050), samples.data(), samples.size() * 2);
}

class TransitionsPlayed : public tvo_test::SampleRunTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SampleRunTest::SetUp());
    // A folder "Update" in place of the empty archive: its members win.
    ASSERT_EQ(std::remove((game_ + "/Update.pac").c_str()), 0);
    ::mkdir((game_ + "/Update").c_str(), 0755);
    WriteEffectMedia();
    tvo_test::AllowSkippingUnreadText(game_);
    room_ = Read565(kSource + "/sample/media/bg_room.png");
  }

  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(tvo_test::WriteTestFile(game_ + "/Update/" + name, bytes)) << name;
  }

  // Sparks (two 8 x 8 stars), the tunnel's streak, the gate's ring and the
  // dark disc subtracted in the middle of the tunnel; a short tone for each
  // sound.
  void WriteEffectMedia() {
    Put("spark.bmp", Bmp(16, 8, [](int32_t x, int32_t y) -> uint32_t {
          const int32_t cx = x % 8;
          if (x < 8) return cx == 3 || cx == 4 || y == 3 || y == 4 ? 0xFFDC78 : 0;
          return cx == y || cx == 7 - y ? 0x78C8FF : 0;
        }));
    Put("01.ani",
        Ani("spark.bmp", {{0, 0, 8, 8, 4, 4, 0}, {8, 0, 8, 8, 4, 4, 0}}, {{{0, 1}, {1, 1}}}));
    Put("streak.bmp", Bmp(4, 32, [](int32_t, int32_t y) -> uint32_t {
          const uint32_t v = 60 + static_cast<uint32_t>(y) * 6;
          return (v / 2 << 16) | (v << 8) | (v / 2);
        }));
    Put("Dive3.ani", Ani("streak.bmp", {{0, 0, 4, 32, 2, 0, 0}}, {{{0, 1}}}));
    Put("ring.bmp", Bmp(64, 64, [](int32_t x, int32_t y) -> uint32_t {
          const int32_t d2 = (x - 32) * (x - 32) + (y - 32) * (y - 32);
          return d2 >= 25 * 25 && d2 < 29 * 29 ? 0x1DFF48 : 0;
        }));
    Put("Dive.ani", Ani("ring.bmp", {{0, 0, 64, 64, 32, 32, 0}}, {{{0, 1}}, {{0, 1}, {0, 1}}}));
    Put("Dive2.bmp", Bmp(64, 64, [](int32_t x, int32_t y) -> uint32_t {
          const int32_t d2 = (x - 32) * (x - 32) + (y - 32) * (y - 32);
          return d2 < 20 * 20 ? 0x505050 : 0;
        }));
    for (const char* sound :
         {"Fade01.wav", "Logout.wav", "Abort.wav", "Dive01.wav", "Dive02.wav", "Database02.wav"}) {
      Put(sound, Tone(300));
    }
  }

  // The scenario: the room, five frames of it, the transition, a long wait.
  void WriteScenario(const std::string& transition) {
    const std::string source =
        ".label 0\n  push 0\n  sys 44, 1\n  clear\n  push 5\n  sys 94, 1\n"
        "  clear\n" +
        transition + "\n  clear\n  push 3000\n  sys 94, 1\n  clear\n  end\n";
    std::vector<uint8_t> bin;
    std::string error;
    ASSERT_TRUE(ScriptAssembler::Assemble(source, &bin, &error)) << error;
    Put("Title.bin", bin);
  }

  // Plays `frames` frames, Ctrl going down in frame `skip_from` when it is
  // not negative, and reads the captured frames.
  void Play(int32_t frames, const std::vector<int32_t>& captures, int32_t skip_from = -1) {
    std::string input = "0 mouse 639 479\n";
    if (skip_from >= 0) input += std::to_string(skip_from) + " keydown LCONTROL\n";
    ASSERT_TRUE(Plays(tvo_test::HeadlessRun(frames, input, captures)));
    EXPECT_EQ(Trace().find("box: "), std::string::npos);
    shown_.clear();
    for (int32_t f : captures) shown_[f] = Read565(FramePath(f));
  }
  const Picture& Shown(int32_t frame) { return shown_[frame]; }

  // The centre of a frame against data/transition_NAME.png, or written
  // there when TVO_WRITE_EXPECTED names a folder.
  void ExpectCentre(int32_t frame, const std::string& name) {
    SCOPED_TRACE(name);
    const Picture centre = Cut(Shown(frame), kCentre);
    const std::string file = "transition_" + name + ".png";
    if (const char* out = tvo_test::ExpectedPicturesOut()) {
      ASSERT_TRUE(WritePng16(std::string(out) + "/" + file, centre.data(), kCentre.w, kCentre.h,
                             kCentre.w * 2, true));
      tvo_test::WriteExpected(FramePath(frame), "whole_" + file);
      return;
    }
    int32_t w = 0, h = 0;
    const Picture expected = Read565(tvo_test::kExpectedPictures + file, &w, &h);
    ASSERT_EQ(w, kCentre.w);
    ASSERT_EQ(h, kCentre.h);
    int32_t off = 0;
    for (size_t i = 0; i < centre.size(); ++i) off += centre[i] != expected[i];
    EXPECT_EQ(off, 0) << "pixels of frame " << frame << " that differ";
  }

  Picture room_;
  const Picture black_ = Picture(static_cast<size_t>(kW) * kH, 0);
  std::map<int32_t, Picture> shown_;
};

TEST_F(TransitionsPlayed, TileDissolvesShowTheirTilesFrameByFrameAndSkipEndsThemAtOnce) {
  for (bool out : {true, false}) {
    SCOPED_TRACE(out ? "out" : "in");
    WriteScenario(out ? "  push 9\n  sys 55, 1" : "  push 9\n  sys 54, 1");
    Play(62, {kStart - 1, Frame(1), Frame(26), Frame(52), Frame(53)});
    EXPECT_EQ(Differences(Shown(kStart - 1), room_), 0) << "the room before";
    // The first frame, half way and the last frame of the sweep.
    for (int32_t update : {1, 26, 52}) {
      EXPECT_EQ(Differences(Shown(Frame(update)), DissolveAfter(update, out, room_)), 0)
          << "update " << update;
    }
    EXPECT_NE(Differences(Shown(Frame(26)), room_), 0);
    EXPECT_NE(Differences(Shown(Frame(26)), black_), 0);
    // Ended on the 53rd update: black fill, or the scene it brought up.
    EXPECT_EQ(Differences(Shown(Frame(53)), out ? black_ : room_), 0);

    // Ctrl held from update 6 on: every tile is full at once and the
    // effect has gone on the next update.
    Play(20, {Frame(6), Frame(7)}, Frame(6));
    EXPECT_EQ(Differences(Shown(Frame(6)), DissolveAfter(6, out, room_)), 0);
    EXPECT_EQ(Differences(Shown(Frame(7)), out ? black_ : room_), 0);
  }
}

TEST_F(TransitionsPlayed, DiamondTilesComeAndGoAtRandomMomentsAndSkipEndsThemInTwoFrames) {
  for (bool out : {true, false}) {
    const std::string name = out ? "diamonds_out" : "diamonds_in";
    SCOPED_TRACE(name);
    WriteScenario(out ? "  push 9\n  sys 57, 1" : "  push 9\n  sys 56, 1");
    // The longest delay is 7: the last tiles change on update 8 and are done
    // on update 16, the effect has gone on update 17. Update 15 shows the
    // last of their change.
    Play(30, {Frame(1), Frame(8), Frame(15), Frame(17)});
    ExpectCentre(Frame(1), name + "_first");
    ExpectCentre(Frame(8), name + "_middle");
    ExpectCentre(Frame(15), name + "_last");
    EXPECT_NE(Differences(Shown(Frame(15)), out ? black_ : room_), 0);
    EXPECT_EQ(Differences(Shown(Frame(17)), out ? black_ : room_), 0);

    Play(20, {Frame(8)}, Frame(6));
    EXPECT_EQ(Differences(Shown(Frame(8)), out ? black_ : room_), 0);
  }
}

TEST_F(TransitionsPlayed, LogoutAndAbortEndBlackAndSkipBlacksTheScreenAtOnce) {
  struct Case {
    const char* name;
    const char* command;
    int32_t updates;
  };
  const Case cases[] = {{"logout", "  sys 66, 0", 62}, {"abort", "  sys 67, 0", 56}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScenario(c.command);
    const int32_t middle = c.updates / 2;
    Play(Frame(c.updates) + 3, {Frame(1), Frame(middle), Frame(c.updates - 1), Frame(c.updates)});
    ExpectCentre(Frame(1), std::string(c.name) + "_first");
    ExpectCentre(Frame(middle), std::string(c.name) + "_middle");
    ExpectCentre(Frame(c.updates - 1), std::string(c.name) + "_last");
    EXPECT_NE(Differences(Shown(Frame(c.updates - 1)), black_), 0);
    EXPECT_EQ(Differences(Shown(Frame(c.updates)), black_), 0) << "black from its last update on";

    Play(20, {Frame(5), Frame(6)}, Frame(6));
    EXPECT_NE(Differences(Shown(Frame(5)), black_), 0);
    EXPECT_EQ(Differences(Shown(Frame(6)), black_), 0);
  }
}

TEST_F(TransitionsPlayed, TheDiveRunsItsTunnelAndGateIntoTheSceneAndSkipOpensTheGateAtOnce) {
  WriteScenario("  sys 65, 0");
  // The gate comes on update 128 and has opened 32 updates later; the
  // white-out rises for 16 updates and falls for 16, to the room on update
  // 192; the gate closes over it for 8 more.
  Play(Frame(200) + 2, {Frame(1), Frame(150), Frame(191), Frame(192), Frame(200)});
  ExpectCentre(Frame(1), "dive_first");
  ExpectCentre(Frame(150), "dive_middle");
  ExpectCentre(Frame(191), "dive_last");
  EXPECT_NE(Differences(Shown(Frame(191)), room_), 0);
  const Picture& ended = Shown(Frame(192));
  int32_t off_the_gate = 0;
  for (int32_t y = 0; y < kH; ++y) {
    if (y >= 200 && y < 280) continue;
    for (int32_t x = 0; x < kPointer.x; ++x) {
      off_the_gate +=
          ended[static_cast<size_t>(y) * kW + x] != room_[static_cast<size_t>(y) * kW + x];
    }
  }
  EXPECT_EQ(off_the_gate, 0) << "the room, the closing gate across its middle";
  EXPECT_EQ(Differences(Shown(Frame(200)), room_), 0) << "the room once the gate has closed";

  // Ctrl from update 6: the gate opens at once, and the dive has ended 64
  // updates later.
  Play(Frame(80), {Frame(78)}, Frame(6));
  EXPECT_EQ(Differences(Shown(Frame(78)), room_), 0);
}

}  // namespace
