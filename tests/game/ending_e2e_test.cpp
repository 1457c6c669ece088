// The sample's ending and extras end to end, played by tvo-headless: after
// the scene's second pass the staff roll rises over the picture band (the
// band's window and the credit lines checked against their source pictures
// at three frames), then the picture gallery shows the pictures seen as
// unlocked and one of them full screen in its viewer, the sound mode plays
// the music heard (its mixed sound is the track from its start), and the
// scene gallery plays the finished scene again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "adventure/adv_test_folder.h"
#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/wave_format.h"
#include "support/test_support.h"

namespace {

const std::string kMedia = TVO_SOURCE_DIR "/sample/media/";

using tvo_test::As565;
using tvo_test::Box;
using tvo_test::Crop;
using tvo_test::Image;
using tvo_test::Load;
using tvo_test::Mismatches;

// The scene's frame 0 is the run's frame kScene (after the opening movie,
// the demo logo and the title's new game).
constexpr int32_t At(int32_t scene_frame) {
  return tvo_test::kScene + scene_frame;
}
std::string InputAt(int32_t frame, const std::string& event) {
  return std::to_string(frame) + " " + event + "\n";
}
// The first pass as the scene tests play it (two messages, the choice, its
// caption and notice, the save point's menu left with the cancel key and
// the third message), then a click on each message of the second pass. The
// save point puts everything after the first pass kSavePoint frames later.
constexpr int32_t kSavePoint = 82;
constexpr int32_t Later(int32_t frame) {
  return frame + kSavePoint;
}
const std::string kTwoPasses = InputAt(At(155), "click left") + InputAt(At(205), "click left") +
                               InputAt(At(244), "mouse 320 150") + InputAt(At(246), "click left") +
                               InputAt(At(288), "click left") + InputAt(At(328), "click left") +
                               InputAt(At(370), "key X") + InputAt(At(410), "click left") +
                               InputAt(At(Later(640)), "click left") +
                               InputAt(At(Later(700)), "click left");

// Three frames of the ending: the band fully shown with the lines rising
// (the band's 43rd and 103rd frames), and the lines on their rows fading
// out after the band has gone.
constexpr int32_t kEnding1 = At(Later(883)), kEnding2 = At(Later(943)), kEnding3 = At(Later(1043));
// The pointer, where the choice left it.
constexpr Box kPointer = {320, 150, 16, 16};

// Then the extras, each opened when the one before has gone.
const std::string kExtras =
    // The picture gallery: the first tile into the viewer, on to the
    // second picture, back to the grid, out.
    InputAt(At(Later(1188)), "mouse 97 98") + InputAt(At(Later(1190)), "click left") +
    InputAt(At(Later(1238)), "click left") + InputAt(At(Later(1258)), "click right") +
    InputAt(At(Later(1298)), "click right") +
    // The sound mode: the first track, then out.
    InputAt(At(Later(1368)), "mouse 100 45") + InputAt(At(Later(1370)), "click left") +
    InputAt(At(Later(1468)), "click right") +
    // The scene gallery: the first scene.
    InputAt(At(Later(1558)), "mouse 97 98") + InputAt(At(Later(1560)), "click left");
constexpr int32_t kGrid = At(Later(1183)), kViewerRoom = At(Later(1228)),
                  kViewerSky = At(Later(1253)), kTrackChosen = At(Later(1370)),
                  kReplay = At(Later(1628));

class SampleEnding : public tvo_test::SampleRunTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SampleRunTest::SetUp());
    ASSERT_TRUE(Plays(tvo_test::HeadlessRun(
                          kReplay + 1, tvo_test::WithNewGame(kTwoPasses + kExtras),
                          {kEnding1, kEnding2, kEnding3, kGrid, kViewerRoom, kViewerSky, kReplay})
                          .WithSound()));
  }
};

// The band's travel in a frame: the shift of the band picture whose columns
// the screen's upper part shows, or -1.
int32_t BandShift(const Image& frame, const Image& band) {
  const Box top = {8, 0, 624, 170};
  for (int32_t shift = 0; shift <= band.w - 640; ++shift) {
    Box mask = kPointer;
    mask.x -= top.x;
    mask.y -= top.y;
    const int32_t bad =
        Mismatches(Crop(frame, top), Crop(band, {top.x + shift, 0, top.w, top.h}), 8, &mask);
    if (bad == 0) return shift;
  }
  return -1;
}

// The row at which a credit line stands at x 220, or -1: every lit pixel of
// the line's cell shows grey (the band's colours never are), with the mean
// of those pixels as shown against the source's.
int32_t LineRow(const Image& frame, const Image& cell, int32_t from, int32_t to, double* level) {
  for (int32_t y = from; y <= to; ++y) {
    double shown = 0, source = 0;
    bool grey = true;
    for (int32_t cy = 0; cy < cell.h && grey; ++cy) {
      for (int32_t cx = 0; cx < cell.w && grey; ++cx) {
        const uint8_t* c = cell.At(cx, cy);
        if (c[0] < 200) continue;
        const uint8_t* p = frame.At(220 + cx, y + cy);
        grey = p[0] >= 16 && std::abs(p[0] - p[1]) <= 12 && std::abs(p[1] - p[2]) <= 12;
        shown += p[0];
        source += c[0];
      }
    }
    if (grey && source > 0) {
      *level = shown / source;
      return y;
    }
  }
  return -1;
}

// The picture with its green channel cleared: the focus frame a gallery
// adds over a tile is green only.
Image WithoutGreen(Image in) {
  for (size_t i = 0; i < in.rgba.size(); i += 4) in.rgba[i + 1] = 0;
  return in;
}

TEST_F(SampleEnding, TheStaffRollRisesOverTheBandAndStopsOnItsRows) {
  const Image band = As565(Load(kMedia + "band.png"));
  const Image lines = Load(kMedia + "staffroll1.png");
  const Image story = Crop(lines, {0, 0, 200, 24}), music = Crop(lines, {200, 0, 200, 24});
  const Image first = Shown(kEnding1), second = Shown(kEnding2), third = Shown(kEnding3);

  // The band moves one pixel a frame through its picture.
  const int32_t shift1 = BandShift(first, band), shift2 = BandShift(second, band);
  ASSERT_GE(shift1, 0);
  EXPECT_EQ(shift2, shift1 + (kEnding2 - kEnding1));

  // The lines rise a pixel a frame, 80 apart, shown whole.
  double level = 0;
  const int32_t story1 = LineRow(first, story, 181, 300, &level);
  ASSERT_GT(story1, 180);
  EXPECT_NEAR(level, 1.0, 0.1);
  EXPECT_EQ(LineRow(first, music, story1 + 80, story1 + 80, &level), story1 + 80);
  EXPECT_EQ(LineRow(second, story, 181, 300, &level), story1 - (kEnding2 - kEnding1));

  // After the band: black, and the lines on rows 180 and 260, fading.
  const Image top = Crop(third, {0, 0, 640, 170});
  const Image black{640, 170, std::vector<uint8_t>(640 * 170 * 4, 0)};
  Box mask = kPointer;
  EXPECT_EQ(Mismatches(top, black, 8, &mask), 0);
  EXPECT_EQ(LineRow(third, story, 170, 300, &level), 180);
  EXPECT_GT(level, 0.2);
  EXPECT_LT(level, 0.8);
  EXPECT_EQ(LineRow(third, music, 250, 300, &level), 260);
}

TEST_F(SampleEnding, TheGalleriesShowWhatWasSeenAndTheSoundModePlaysTheTrack) {
  // The grid: the first entry (the room and the sky, both seen) shows one
  // of its thumbnails under the focus, the second (never shown) is locked.
  const Image grid = Shown(kGrid);
  const Image tile0 = WithoutGreen(Crop(grid, {33, 50, 128, 96}));
  const int32_t room_thumb =
      Mismatches(tile0, WithoutGreen(As565(Load(kMedia + "thum_000.png"))), 8);
  const int32_t sky_thumb =
      Mismatches(tile0, WithoutGreen(As565(Load(kMedia + "thum_001.png"))), 8);
  EXPECT_TRUE(room_thumb == 0 || sky_thumb == 0) << room_thumb << " " << sky_thumb;
  EXPECT_EQ(Mismatches(Crop(grid, {181, 50, 128, 96}), As565(Load(kMedia + "thum_nodata.png")), 8),
            0);

  // The viewer: the room full screen, then the sky.
  const Box pointer = {97, 98, 16, 16};
  EXPECT_LT(Mismatches(Shown(kViewerRoom), As565(Load(kMedia + "bg_room.png")), 8, &pointer), 50);
  EXPECT_LT(Mismatches(Shown(kViewerSky), As565(Load(kMedia + "bg_sky.png")), 8, &pointer), 50);

  // The sound mode: the mixed sound after the choice is the track from its
  // start (the ending stopped the music), at some small delay.
  WaveFormat format;
  std::vector<uint8_t> data;
  ASSERT_TRUE(RunSound(&format, &data));
  ASSERT_EQ(format.channels, 2);
  const size_t rate = format.samples_per_sec;
  std::vector<uint8_t> track_file;
  ASSERT_TRUE(host::ReadWholeFile(kMedia + "bgm.wav", &track_file));
  WaveFormat track_format;
  std::vector<uint8_t> track;
  ASSERT_TRUE(ReadWavChunks(track_file, &track_format, &track));
  ASSERT_EQ(track_format.bits_per_sample, 8);
  const size_t track_rate = track_format.samples_per_sec;
  const size_t step = rate / track_rate;
  // One second of the mix from 0.3 s after the choice (past the decide
  // sound), at the track's rate.
  const size_t chosen = rate * kTrackChosen * 34 / 1000;
  std::vector<double> mix;
  for (size_t i = chosen + rate * 3 / 10; i < chosen + rate * 13 / 10; i += step) {
    ASSERT_LT(4 * i + 2, data.size());
    mix.push_back(static_cast<int16_t>(GetLe16(&data[4 * i])));
  }
  double energy = 0;
  for (double m : mix) energy += m * m;
  EXPECT_GT(std::sqrt(energy / mix.size()), 500.0) << "the sound mode played nothing";
  // The best match of the track over delays of 0 to 0.5 s.
  double best = 0;
  for (size_t delay = 0; delay < track_rate / 2; ++delay) {
    const size_t start = track_rate * 3 / 10 - std::min(delay, track_rate * 3 / 10);
    double dot = 0, norm = 0;
    for (size_t i = 0; i < mix.size() && start + i < track.size(); ++i) {
      const double t = static_cast<double>(track[start + i]) - 128;
      dot += mix[i] * t;
      norm += t * t;
    }
    if (norm > 0) best = std::max(best, dot / std::sqrt(norm * energy));
  }
  EXPECT_GT(best, 0.9);

  // The scene gallery's first scene plays again: the room is back.
  const Box room = {440, 10, 160, 280};
  EXPECT_EQ(
      Mismatches(Crop(Shown(kReplay), room), Crop(As565(Load(kMedia + "bg_room.png")), room), 8),
      0);
  EXPECT_EQ(Trace().find("box: "), std::string::npos);
}

}  // namespace
