// Runs the built tvo-wav on the sox-made samples and on .snd files made
// here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/formats/wave_format.h"
#include "platform/sound/battle_sound.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the built tvo-wav as a child process and judges it from outside: by exit status, by
// standard error and by the file it writes. Tool goes through the shell and leaves the error text
// in the test's temporary directory, where inputs made on the spot and outputs also go, so
// TearDown removes everything at once.
class WavToolTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = tvo_test::MakeTempDir("wav-tool"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Exit status; standard error into `err`.
  int Tool(const std::string& args, std::string* err) {
    std::string err_path = dir_ + "/stderr.txt";
    // The arguments are pasted in unquoted, so callers put quotes around their own paths.
    std::string cmd = std::string(TVO_BINARY_DIR "/tvo-wav ") + args + " 2>'" + err_path + "'";
    int raw = std::system(cmd.c_str());
    Bytes e;
    host::ReadWholeFile(err_path, &e);
    err->assign(e.begin(), e.end());
    // -1 means the command didn't exit normally, for instance on a signal; no real exit status can
    // equal it.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  Bytes Read(const std::string& path) {
    Bytes b;
    EXPECT_TRUE(host::ReadWholeFile(path, &b)) << path;
    return b;
  }
  std::string dir_;
};

std::string Data(const std::string& name) {
  return std::string(TVO_SOURCE_DIR) + "/tests/platform/data/" + name;
}

TEST_F(WavToolTest, AdpcmDecodesToTheSameFileAsSox) {
  for (const char* name : {"adpcm_mono", "adpcm_stereo"}) {
    std::string out = dir_ + "/" + name + ".out.wav";
    std::string err;
    ASSERT_EQ(Tool("topcm '" + Data(std::string(name) + ".wav") + "' '" + out + "'", &err), 0)
        << err;
    // The whole file is compared, header included, not just the samples.
    EXPECT_EQ(Read(out), Read(Data(std::string(name) + ".sox.wav"))) << name;
  }
}

TEST_F(WavToolTest, EightBitAndSndSoundsComeOutAsSixteenBit) {
  WaveFormat f{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
  Bytes pcm = {0x80, 0xFF, 0x00, 0x90};
  std::string snd = dir_ + "/voice.snd";
  ASSERT_TRUE(WriteSnd(snd.c_str(), f, pcm.data(), 4, true));
  std::string out = dir_ + "/voice.wav";
  std::string err;
  ASSERT_EQ(Tool("topcm '" + snd + "' '" + out + "'", &err), 0) << err;
  WaveFormat got{};
  Bytes data;
  ASSERT_TRUE(ReadWavChunks(Read(out), &got, &data));
  EXPECT_EQ(got.bits_per_sample, 16);
  EXPECT_EQ(got.samples_per_sec, 8000u);
  // Eight-bit samples are unsigned around 0x80, sixteen-bit ones signed and little-endian: 0xFF
  // becomes (0xFF - 0x80) * 256 = 0x7F00, stored as 00 7F.
  EXPECT_EQ(data, (Bytes{0x00, 0x00, 0x00, 0x7F, 0x00, 0x80, 0x00, 0x10}));
}

TEST_F(WavToolTest, ErrorsAreOneLineAndStatusOne) {
  std::string text = dir_ + "/text.wav";
  ASSERT_TRUE(host::WriteFileAtomic(text, "hello", 5));
  // A wrong command line prints the usage.
  for (const char* args : {"", "topcm", "tocd a b"}) {
    std::string err;
    EXPECT_EQ(Tool(args, &err), 1) << args;
    EXPECT_EQ(err.rfind("usage: tvo-wav ", 0), 0u) << args;
  }
  const std::string cases[] = {"topcm '" + dir_ + "/missing.wav' '" + dir_ + "/o.wav'",
                               "topcm '" + text + "' '" + dir_ + "/o.wav'"};
  for (const std::string& args : cases) {
    std::string err;
    EXPECT_EQ(Tool(args, &err), 1) << args;
    // Must stop here on empty text: find would give npos and size() - 1 would wrap to the same
    // value, so the next check would pass.
    ASSERT_FALSE(err.empty()) << args;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << args;
    EXPECT_EQ(err.rfind("tvo-wav: ", 0), 0u) << args;
  }
}

}  // namespace
