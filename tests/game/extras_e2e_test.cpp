// The title menu's extras end to end, played by tvo-headless on the folder
// tvo-sample makes, with settings in which the room's picture, the first
// scene and the first track have been seen and heard: the picture gallery
// opened from its title entry shows the seen picture unlocked and full
// screen in its viewer, the sound mode plays the track, and the scene
// gallery plays the scene chosen again; the galleries and the sound mode go
// back to the title.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "adventure/records/system_data.h"
#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/wave_format.h"
#include "support/test_support.h"

namespace {

using tvo_test::As565;
using tvo_test::Box;
using tvo_test::Crop;
using tvo_test::Image;
using tvo_test::Load;
using tvo_test::Mismatches;

const std::string kMedia = TVO_SOURCE_DIR "/sample/media/";

std::string InputAt(int32_t frame, const std::string& event) {
  return std::to_string(frame) + " " + event + "\n";
}

// The title menu's entries (the challenge's is hidden, the survival's
// shown but disabled).
constexpr int32_t kEntryX = 90, kPicturesY = 131, kScenesY = 165, kSoundY = 199;
// The galleries' first tile.
constexpr Box kFirstTile = {33, 50, 128, 96};

// Frames of the run, by what they show.
enum : int32_t {
  kGrid = 300,
  kViewer = 380,
  kTitleAfterPictures = 560,
  kTrackChosen = 702,
  kTitleAfterSound = 900,
  kReplay = 1150,
};

const std::string kInput =
    // The picture gallery: the first tile into the viewer, back to the
    // grid, out.
    InputAt(205, "mouse " + std::to_string(kEntryX) + " " + std::to_string(kPicturesY)) +
    InputAt(210, "click left") + InputAt(320, "mouse 97 98") + InputAt(322, "click left") +
    InputAt(420, "click right") + InputAt(470, "click right") + InputAt(500, "mouse 600 470") +
    // The sound mode: the first track, then out.
    InputAt(600, "mouse " + std::to_string(kEntryX) + " " + std::to_string(kSoundY)) +
    InputAt(602, "click left") + InputAt(700, "mouse 100 45") +
    InputAt(kTrackChosen, "click left") + InputAt(800, "click right") +
    // The scene gallery: the first scene.
    InputAt(950, "mouse " + std::to_string(kEntryX) + " " + std::to_string(kScenesY)) +
    InputAt(952, "click left") + InputAt(1040, "mouse 97 98") + InputAt(1042, "click left");

// The picture with its green channel cleared: the focus frame a gallery
// adds over a tile is green only.
Image WithoutGreen(Image in) {
  for (size_t i = 0; i < in.rgba.size(); i += 4) in.rgba[i + 1] = 0;
  return in;
}

class SampleExtras : public tvo_test::SampleRunTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SampleRunTest::SetUp());
    tvo_test::WriteSettings(game_, [](SystemData* sd) {
      sd->cg_seen[0][0] = 1;        // the room
      sd->scene_records[0][2] = 1;  // scene node 0 finished
      sd->bgm_heard[0] = 1;
    });
  }
};

TEST_F(SampleExtras, TheTitleOpensTheGalleriesAndTheSoundMode) {
  ASSERT_TRUE(
      Plays(tvo_test::HeadlessRun(kReplay + 1, kInput,
                                  {kGrid, kViewer, kTitleAfterPictures, kTitleAfterSound, kReplay})
                .WithSound()));

  // The grid: the first entry shows the room's thumbnail under the focus,
  // the second (never seen) is locked; the viewer shows the room.
  const Image grid = Shown(kGrid);
  // The pointer, still where it chose the title's entry.
  const Box entry_pointer = {kEntryX - kFirstTile.x, kPicturesY - kFirstTile.y, 16, 16};
  EXPECT_EQ(Mismatches(WithoutGreen(Crop(grid, kFirstTile)),
                       WithoutGreen(As565(Load(kMedia + "thum_000.png"))), 8, &entry_pointer),
            0);
  EXPECT_EQ(Mismatches(Crop(grid, {181, 50, 128, 96}), As565(Load(kMedia + "thum_nodata.png")), 8),
            0);
  const Box tile_pointer = {97, 98, 16, 16};
  EXPECT_LT(Mismatches(Shown(kViewer), As565(Load(kMedia + "bg_room.png")), 8, &tile_pointer), 50);

  // Each extra goes back to the title menu.
  const Image title = Load(TVO_SOURCE_DIR "/tests/game/data/e2e_title_window.png");
  const Box entries = {0, 16, 200, 280};
  const Box track_pointer = {100, 45 - entries.y, 16, 16};
  const Box gallery_pointer = {97, 98 - entries.y, 16, 16};
  EXPECT_EQ(Mismatches(Crop(Shown(kTitleAfterPictures), entries), Crop(title, entries), 8,
                       &gallery_pointer),
            0);
  EXPECT_EQ(
      Mismatches(Crop(Shown(kTitleAfterSound), entries), Crop(title, entries), 8, &track_pointer),
      0);

  // The sound mode: silence before the track is chosen, the track after.
  WaveFormat format;
  std::vector<uint8_t> data;
  ASSERT_TRUE(RunSound(&format, &data));
  ASSERT_EQ(format.channels, 2);
  const size_t rate = format.samples_per_sec;
  auto level = [&](size_t from_ms, size_t to_ms) {
    double energy = 0;
    size_t n = 0;
    for (size_t i = rate * from_ms / 1000; i < rate * to_ms / 1000 && 4 * i + 2 < data.size();
         ++i, ++n) {
      const double v = static_cast<int16_t>(GetLe16(&data[4 * i]));
      energy += v * v;
    }
    return n ? std::sqrt(energy / n) : 0.0;
  };
  const size_t chosen_ms = kTrackChosen * 34;
  EXPECT_LT(level(chosen_ms - 1000, chosen_ms), 50.0) << "nothing plays before the choice";
  EXPECT_GT(level(chosen_ms + 300, chosen_ms + 1300), 500.0) << "the track plays";

  // The scene gallery's first scene plays again: the room is back.
  const Box room = {440, 10, 160, 280};
  EXPECT_EQ(
      Mismatches(Crop(Shown(kReplay), room), Crop(As565(Load(kMedia + "bg_room.png")), room), 8),
      0);
}

}  // namespace
