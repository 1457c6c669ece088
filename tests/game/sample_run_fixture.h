// The shell every test that runs the sample game shares: a folder for the
// runs' files, the sample game made by tvo-sample, tvo-headless run on it,
// its frames by path, and the expected pictures under tests/game/data
// compared with them (or written there when TVO_WRITE_EXPECTED names a
// folder, for remaking them on purpose).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/headless_run.h"
#include "platform/formats/wave_format.h"
#include "support/test_support.h"

namespace tvo_test {

// One tvo-headless run. Its files in the runs' folder are named after it:
// the input NAME.txt, the trace NAME.trace, the battle hashes NAME.hash,
// the mixed sound NAME.wav, standard error NAME.err, the files looked for
// and not found NAME.missing and each captured frame F as NAME-F.png.
struct HeadlessRun {
  explicit HeadlessRun(int32_t frames, std::string input = {}, std::vector<int32_t> captures = {})
      : frames(frames), input(std::move(input)), captures(std::move(captures)) {}
  HeadlessRun& Named(std::string run) {
    name = std::move(run);
    return *this;
  }
  HeadlessRun& WithBattleHash() {
    battle_hash = true;
    return *this;
  }
  HeadlessRun& WithSound() {
    audio = true;
    return *this;
  }
  HeadlessRun& KeepingErrors() {
    keep_stderr = true;
    return *this;
  }
  // The game folder's saves removed first, so that every run starts as
  // the first one did.
  HeadlessRun& WithoutSaves() {
    without_saves = true;
    return *this;
  }
  // The game folder run on instead of the test's sample game.
  HeadlessRun& On(std::string folder) {
    game = std::move(folder);
    return *this;
  }

  int32_t frames;
  std::string input;
  std::vector<int32_t> captures;
  std::string name = "run";
  bool battle_hash = false;
  bool audio = false;
  bool keep_stderr = false;
  bool without_saves = false;
  std::string game;
};

// The folder of the expected pictures.
inline const std::string kExpectedPictures = TVO_SOURCE_DIR "/tests/game/data/";

// The folder TVO_WRITE_EXPECTED names, or null when the tests compare.
const char* ExpectedPicturesOut();
// Copies the picture `shown` to TVO_WRITE_EXPECTED's folder as `file` when
// it names one; whether it did (the test then has nothing to compare).
bool WriteExpected(const std::string& shown, const std::string& file);
// The picture `shown` against kExpectedPictures + `file` within a small
// tolerance, or written there (see WriteExpected).
void ExpectPicture(const std::string& shown, const std::string& file);

class SampleRun {
 protected:
  // Makes the runs' folder and the sample game from `sources` in the
  // folder `game`.
  ::testing::AssertionResult MakeSampleRun(const std::string& game,
                                           const std::string& sources = TVO_SOURCE_DIR "/sample");

  // A file in the runs' folder.
  std::string Path(const std::string& file) const { return dir_ + "/" + file; }
  // The tvo-headless command of `run`, its input file written.
  std::string Command(const HeadlessRun& run) const;
  // Plays `run`; the tool's exit status. The run is then the last run.
  int Headless(const HeadlessRun& run);
  // Plays `run`, which succeeds when the tool exits with 0 (the failure
  // shows the run's trace).
  ::testing::AssertionResult Plays(const HeadlessRun& run);

  // A run from the game folder without its saves, so that each starts as
  // the first one did, with its battle hashes.
  static HeadlessRun BattleRun(const std::string& name, int32_t frames, const std::string& input,
                               const std::vector<int32_t>& captures = {}) {
    return HeadlessRun(frames, input, captures).Named(name).WithBattleHash().WithoutSaves();
  }

  // Frame `f` of the run `name` (of the last run when not named), by path
  // and as read.
  std::string FramePath(const std::string& name, int32_t f) const;
  std::string FramePath(int32_t f) const { return FramePath(last_, f); }
  Image Shown(const std::string& name, int32_t f) const { return Load(FramePath(name, f)); }
  Image Shown(int32_t f) const { return Shown(last_, f); }
  // The mixed sound of the last run (made WithSound), its format and
  // samples.
  ::testing::AssertionResult RunSound(WaveFormat* format, std::vector<uint8_t>* samples) const;
  // The trace of the run `name` (of the last run when not named).
  std::string Trace(const std::string& name) const { return ReadText(Path(name + ".trace")); }
  std::string Trace() const { return Trace(last_); }
  // What the last run looked for and did not find (tvo-headless --missing).
  std::string Missing() const { return ReadText(Path(last_ + ".missing")); }
  // The last run's frame `f` against the expected picture NAME.png.
  void ExpectFrame(int32_t f, const std::string& name) const {
    SCOPED_TRACE(name);
    ExpectPicture(FramePath(f), name + ".png");
  }

  std::string dir_, game_;

 private:
  std::string last_ = "run";
};

// The sample game in the host's game folder of the test.
class SampleRunTest : public HostTest, public SampleRun {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_TRUE(MakeSampleRun(game_dir_));
  }
};

}  // namespace tvo_test
