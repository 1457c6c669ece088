/*
 * Turns a HeadlessRun into one shell command and gives tests the files that come out of it.
 * MakeSampleRun has to come first, since it sets the folder and game that the paths and commands
 * are built from. Plays goes through Headless, which runs what Command builds and records the
 * run's name; RunSound then finds its file by that name. Pictures are either compared with the
 * expected ones or copied over them, depending on the environment.
 */
#include "game/sample_run_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/files.h"

namespace tvo_test {

const char* ExpectedPicturesOut() {
  const char* out = std::getenv("TVO_WRITE_EXPECTED");
  // Set but empty counts as unset, so the tests still compare.
  return out && *out ? out : nullptr;
}

bool WriteExpected(const std::string& shown, const std::string& file) {
  const char* out = ExpectedPicturesOut();
  if (!out) return false;
  std::error_code error;
  std::filesystem::copy_file(shown, std::string(out) + "/" + file,
                             std::filesystem::copy_options::overwrite_existing, error);
  // A failed copy fails the test without ending it, and true is still returned, so the caller
  // skips the comparison either way.
  EXPECT_FALSE(error) << shown << ": " << error.message();
  return true;
}

void ExpectPicture(const std::string& shown, const std::string& file) {
  if (WriteExpected(shown, file)) return;
  EXPECT_EQ(Mismatches(Load(shown), Load(kExpectedPictures + file), 8), 0)
      << "pixels of " << shown << " that differ";
}

::testing::AssertionResult SampleRun::MakeSampleRun(const std::string& game,
                                                    const std::string& sources) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "sample";
  // Parameterized tests have slashes in their names, which would split the folder name into nested
  // folders: "A/S.T/0" becomes "A_S.T_0".
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  dir_ = MakeTempDir(name + "-runs");
  game_ = game;
  const int status = MakeSampleGame(game_, sources);
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "tvo-sample exited with " << status;
}

std::string SampleRun::FramePath(const std::string& name, int32_t f) const {
  return Path(name + "-" + std::to_string(f) + ".png");
}

std::string SampleRun::Command(const HeadlessRun& run) const {
  // The temporary stream closes at the end of this statement, so the input is fully written before
  // the command can run.
  std::ofstream(Path(run.name + ".txt")) << run.input;
  std::string command = Quote(TVO_BINARY_DIR "/tvo-headless") + " --game " +
                        Quote(run.game.empty() ? game_ : run.game) + " --frames " +
                        std::to_string(run.frames) + " --input " + Quote(Path(run.name + ".txt")) +
                        " --trace " + Quote(Path(run.name + ".trace")) + " --missing " +
                        Quote(Path(run.name + ".missing"));
  if (run.battle_hash) command += " --battle-hash " + Quote(Path(run.name + ".hash"));
  if (run.audio) command += " --audio " + Quote(Path(run.name + ".wav"));
  // Frame 522 of the run "won" adds --capture 522: followed by the path of won-522.png.
  for (int32_t f : run.captures) {
    command += " --capture " + std::to_string(f) + ":" + Quote(FramePath(run.name, f));
  }
  if (run.keep_stderr) command += " 2>" + Quote(Path(run.name + ".err"));
  return command;
}

int SampleRun::Headless(const HeadlessRun& run) {
  // Saves go before the command starts, from the run's own game folder if it names one.
  if (run.without_saves) {
    std::error_code ignored;
    std::filesystem::remove_all((run.game.empty() ? game_ : run.game) + "/Save", ignored);
  }
  // Set before the tool runs, so a failed run is also the last run and its files can be looked at.
  last_ = run.name;
  return Shell(Command(run));
}

::testing::AssertionResult SampleRun::RunSound(WaveFormat* format,
                                               std::vector<uint8_t>* samples) const {
  const std::string path = Path(last_ + ".wav");
  std::vector<uint8_t> file;
  if (!host::ReadWholeFile(path, &file)) return ::testing::AssertionFailure() << "no " << path;
  if (!ReadWavChunks(file, format, samples)) {
    return ::testing::AssertionFailure() << path << " is no WAV file";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SampleRun::Plays(const HeadlessRun& run) {
  const int status = Headless(run);
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "tvo-headless exited with " << status << "\n"
                                       << Trace(run.name);
}

}  // namespace tvo_test
