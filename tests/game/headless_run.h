// What the end-to-end tests need around a headless run: the shell that runs
// the tools, the sample game folder and its settings, and pictures read from
// the PNG frames
// tvo-headless writes, cut and compared channel by channel with a
// tolerance and a masked box.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "battle/progress.h"
#include "host/files.h"
#include "lib/png_file.h"

namespace tvo_test {

struct Box {
  int32_t x, y, w, h;
};
struct Image {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int32_t x, int32_t y) const {
    return &rgba[(static_cast<size_t>(y) * w + x) * 4];
  }
};

inline Image Load(const std::string& path) {
  PngImage png;
  EXPECT_TRUE(ReadPng(path, &png)) << path;
  return Image{png.width, png.height, png.rgba};
}

inline Image Crop(const Image& in, Box b) {
  Image out{b.w, b.h, std::vector<uint8_t>(static_cast<size_t>(b.w) * b.h * 4)};
  if (in.w < b.x + b.w || in.h < b.y + b.h) return Image{};
  for (int32_t y = 0; y < b.h; ++y) {
    std::copy_n(in.At(b.x, b.y + y), b.w * 4, &out.rgba[static_cast<size_t>(y) * b.w * 4]);
  }
  return out;
}

// The picture as the 16-bit display shows it: each channel cut to 5 (green
// 6) bits and widened again by repeating its top bits.
inline Image As565(Image in) {
  for (size_t i = 0; i < in.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      const int bits = c == 1 ? 6 : 5;
      const int v = in.rgba[i + c] >> (8 - bits);
      in.rgba[i + c] = static_cast<uint8_t>((v << (8 - bits)) | (v >> (2 * bits - 8)));
    }
  }
  return in;
}

inline bool Inside(int32_t x, int32_t y, const Box* mask) {
  return mask && x >= mask->x && x < mask->x + mask->w && y >= mask->y && y < mask->y + mask->h;
}

// Pixels of two same-sized pictures whose channels differ by more than
// `tolerance`; pixels inside `mask` (in the pictures' own coordinates) are
// left out.
inline int32_t Mismatches(const Image& a, const Image& b, int tolerance,
                          const Box* mask = nullptr) {
  if (a.w != b.w || a.h != b.h || a.rgba.empty()) return -1;
  int32_t n = 0;
  for (int32_t y = 0; y < a.h; ++y) {
    for (int32_t x = 0; x < a.w; ++x) {
      if (Inside(x, y, mask)) continue;
      const uint8_t* p = a.At(x, y);
      const uint8_t* q = b.At(x, y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(p[c] - q[c]) > tolerance) {
          ++n;
          break;
        }
      }
    }
  }
  return n;
}

inline std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

inline int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream f(path);
  std::stringstream text;
  text << f.rdbuf();
  return text.str();
}

// The sample game folder made by tvo-sample from `sources` (the sample of
// the source tree unless given) into `game`; the tool's exit status.
inline int MakeSampleGame(const std::string& game,
                          const std::string& sources = TVO_SOURCE_DIR "/sample") {
  return Shell(Quote(TVO_BINARY_DIR "/tvo-sample") + " --sources " + Quote(sources) + " " +
               Quote(game) + " >/dev/null");
}

// Writes the game folder's settings file as the defaults changed by `edit`;
// the settings in memory are the defaults again afterwards.
template <typename Edit>
inline void WriteSettings(const std::string& game, Edit edit) {
  host::SetGameFolder(game);
  host::CreateDirectory("Save");
  SetSystemDataDefaults(&gSystemData);
  edit(&gSystemData);
  EXPECT_EQ(SaveSystemData(), 1);
  SetSystemDataDefaults(&gSystemData);
  host::SetGameFolder("");
}

// The game folder's settings file with skipping allowed on unread text as
// well, so that Ctrl held skips whatever the scenario shows.
inline void AllowSkippingUnreadText(const std::string& game) {
  WriteSettings(game, [](SystemData* sd) { sd->skip_read_only = 0; });
}

// Runs tvo-headless on the game folder for `frames`, with the input lines
// given (written to DIR/input.txt), the mixed sound in DIR/run.wav, the trace
// in DIR/trace.txt and each listed frame F captured as DIR/F.png; the tool's
// exit status.
inline int RunHeadless(const std::string& game, const std::string& dir, int32_t frames,
                       const std::vector<int32_t>& captures, const std::string& input) {
  std::string command = Quote(TVO_BINARY_DIR "/tvo-headless") + " --game " + Quote(game) +
                        " --frames " + std::to_string(frames) + " --audio " +
                        Quote(dir + "/run.wav") + " --trace " + Quote(dir + "/trace.txt") +
                        " --missing " + Quote(dir + "/missing.txt");
  if (!input.empty()) {
    std::ofstream(dir + "/input.txt") << input;
    command += " --input " + Quote(dir + "/input.txt");
  }
  for (int32_t f : captures) {
    command +=
        " --capture " + std::to_string(f) + ":" + Quote(dir + "/" + std::to_string(f) + ".png");
  }
  return Shell(command);
}

// The sample game's start: the opening movie, the demo logo and the title
// menu, on which a decide press at kNewGameFrame starts a new game; the
// scene's own frame 0 is then the run's frame kScene.
constexpr int32_t kNewGameFrame = 200;
constexpr int32_t kScene = 215;

// Input lines (frames ascending) with the new game's press among them.
inline std::string WithNewGame(const std::string& input) {
  const std::string press = std::to_string(kNewGameFrame) + " key Z\n";
  std::istringstream in(input);
  std::string out, line;
  bool placed = false;
  while (std::getline(in, line)) {
    if (!placed && !line.empty() && line[0] != '#' && std::atoi(line.c_str()) > kNewGameFrame) {
      out += press;
      placed = true;
    }
    out += line + "\n";
  }
  return placed ? out : out + press;
}

// The scene's first pass with the choice's third answer (staying in the
// classroom), which leads on to label 20: the two messages clicked on, the
// third button (at y 200; the second sits at 150), its caption and notice,
// the save point's menu cancelled and the third message. Input lines for a
// run whose scene starts at kScene.
inline std::string FirstPassStaying() {
  std::string input;
  for (const auto& [frame, event] : {std::pair{155, "click left"},
                                     {205, "click left"},
                                     {244, "mouse 320 200"},
                                     {246, "click left"},
                                     {288, "click left"},
                                     {328, "click left"},
                                     {370, "key X"},
                                     {410, "click left"}}) {
    input += std::to_string(kScene + frame) + " " + event + "\n";
  }
  return input;
}

// A virtual X display of exactly the game's size, so the game's full-screen
// window shows the picture unscaled.
class VirtualDisplay {
 public:
  // `screen` as Xvfb takes it: width x height x depth. Xvfb picks a free
  // display itself and names it once it accepts connections, so tests
  // running at the same time never share one.
  bool Start(const char* screen = "640x480x24") {
    if (pid_ > 0) return true;
    int ready[2];
    if (::pipe(ready) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      const std::string fd = std::to_string(ready[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(ready[1]);
    std::string number;
    if (pid_ > 0) {
      pollfd p{ready[0], POLLIN, 0};
      char c = 0;
      while (::poll(&p, 1, 20000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    }
    ::close(ready[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
      }
      pid_ = -1;
      return false;
    }
    display_ = ":" + number;
    return true;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& Name() const { return display_; }
  // The whole screen, kept as the PNG `path` and read back; false when it
  // could not be taken.
  bool Screenshot(const std::string& path, Image* image) const {
    if (Shell("DISPLAY=" + display_ + " import -window root " + Quote(path) + " >/dev/null 2>&1") !=
        0) {
      return false;
    }
    PngImage png;
    if (!ReadPng(path, &png)) return false;
    *image = Image{png.width, png.height, png.rgba};
    return true;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Save slot `slot`'s file in the game folder ("Save/SaveN.dat", N = slot +
// 1), with its first progress block decoded.
inline bool ReadSaveSlotProgress(const std::string& game, int32_t slot, SaveSlotBlocks* blocks,
                                 PlayerProgress* progress) {
  std::vector<uint8_t> bytes;
  if (!host::ReadWholeFile(game + "/Save/Save" + std::to_string(slot + 1) + ".dat", &bytes)) {
    return false;
  }
  return DecodeSaveSlotFile(bytes.data(), bytes.size(), SLOT_PART_GAME, blocks) &&
         DecodePlayerProgress(blocks->progress[0].data(), blocks->progress[0].size(), progress);
}

// Puts an "Update.pac" in the game folder whose title script starts at
// `label` instead of its opening; `work` holds the script and its build.
// The tools' exit status (0 when both ran).
inline int BootAtLabel(const std::string& game, const std::string& work, int32_t label) {
  std::string source = ReadText(TVO_SOURCE_DIR "/sample/title.asm");
  const std::string head = ".label 0\n";
  const size_t at = source.find(head);
  if (at == std::string::npos) return -1;
  source.insert(at + head.size(), "  push " + std::to_string(label) + "\n  sys 105, 1\n  clear\n");
  const std::string boot = work + "/boot";
  Shell("mkdir -p " + Quote(boot));
  std::ofstream(work + "/boot.asm") << source;
  const int built = Shell(Quote(TVO_BINARY_DIR "/tvo-asm") + " " + Quote(work + "/boot.asm") +
                          " -o " + Quote(boot + "/Title.bin"));
  if (built != 0) return built;
  return Shell(Quote(TVO_BINARY_DIR "/tvo-pac") + " create --method 0 " +
               Quote(game + "/Update.pac") + " " + Quote(boot) + " >/dev/null");
}

// Starts the game binary in the folder `game` as a child process, its
// settings in `config` and its standard error in `err`, on the X display
// `display` (SDL's dummy video driver when empty). The child's pid, or -1
// when it could not be forked.
inline pid_t StartGameProcess(const std::string& game, const std::string& config,
                              const std::string& err, const std::string& display) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(game.c_str()) != 0) _exit(90);
  int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) ::dup2(fd, 2);
  if (display.empty()) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  } else {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("TVO_CONFIG_DIR", config.c_str(), 1);
  // The tests follow the game by its trace lines.
  setenv("TVO_TRACE", "1", 1);
  signal(SIGHUP, SIG_DFL);
  const std::string exe = std::string(TVO_BINARY_DIR) + "/tvo";
  execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
  _exit(91);
}

// One line of a --battle-hash file.
struct HashLine {
  int32_t frame;
  std::string hash;
};

// A --battle-hash file cut into its runs of consecutive frames: in the
// survival mode one per wave (set-up, intro and fight), as the skill-up
// step between two waves is another mode.
inline std::vector<std::vector<HashLine>> HashRuns(const std::string& path) {
  std::vector<std::vector<HashLine>> out;
  std::ifstream in(path);
  HashLine line;
  while (in >> line.frame >> line.hash) {
    if (out.empty() || out.back().back().frame + 1 != line.frame) out.emplace_back();
    out.back().push_back(line);
  }
  return out;
}

inline bool Installed(const char* program) {
  return Shell(std::string("command -v ") + program + " >/dev/null 2>&1") == 0;
}

}  // namespace tvo_test
