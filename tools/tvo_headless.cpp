// tvo-headless: runs the game's own main loop on the headless host (no
// window, no sound device, simulated time) on a game folder for a number of
// frames, with input scripted per frame, and writes what the player would
// have seen and heard.
//   tvo-headless --game DIR --frames N [--input FILE]
//                [--capture FRAME:OUT.png]... [--audio OUT.wav] [--trace OUT.txt]
//                [--battle-hash OUT.txt] [--missing OUT.txt]
// Frame 0 is the first frame step of the loop. A capture writes the picture
// presented by the end of that frame. The audio is everything the device
// mixed, 44,100 Hz 16-bit stereo; the trace holds the developer trace lines
// and the message boxes in UTF-8, written as they come (nothing of them is
// kept in memory, however much a script traces). The battle hash file has
// one line "FRAME HASH" for every frame stepped in the battle mode or the
// survival mode, the hash of the battle's state at the end of that frame
// in 16 hex digits. The missing file lists what the game looked for and did
// not find, written at the end of the run: "file NAME" for each file (or
// archive member) it could not open for reading, once, in the order first
// tried; "glyph FONT CHARACTER COUNT" for each character drawn that the font
// has no glyph for, with the number of times it was drawn.
// The trace also names each editor dialog
// as it opens and closes. The input file is described in
// tools/README.md. Errors are one line on standard error and exit status 1.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/battle_hash.h"
#include "game/game.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "host/headless/audio_record.h"
#include "host/headless/dialog_control.h"
#include "host/headless/display_control.h"
#include "host/headless/headless.h"
#include "host/headless/input_control.h"
#include "host/host.h"
#include "host/missing.h"
#include "host/settings.h"
#include "host/text.h"
#include "lib/png_file.h"
#include "platform/formats/wave_format.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/util.h"

namespace {

// Before the game runs, an error ends the program at once.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tvo-headless: %s\n", message.c_str());
  std::exit(1);
}

// Once the game runs, an error ends the run instead: its threads are stopped
// and its temporary folder removed before the program ends (an exit from
// inside a frame would wait for good on the sound thread).
struct RunFailure {
  std::string message;
};
[[noreturn]] void FailRun(const std::string& message) {
  throw RunFailure{message};
}

const char kUsage[] =
    "usage: tvo-headless --game DIR --frames N [OPTION]...\n"
    "  --game DIR               the game folder to run\n"
    "  --frames N               how many frames to step\n"
    "  --input FILE             input scripted per frame (see tools/README.md)\n"
    "  --capture FRAME:OUT.png  write the picture of that frame (repeatable)\n"
    "  --audio OUT.wav          write what the sound device mixed\n"
    "  --trace OUT.txt          write the trace lines, message boxes and dialogs\n"
    "  --battle-hash OUT.txt    write the battle state's hash of every battle frame\n"
    "  --missing OUT.txt        write the files that did not open and the glyphs fonts lack\n"
    "example: tvo-headless --game sample-game --frames 300 --capture 299:title.png\n";

// The run's settings folder, removed on the way out; its name carries the
// process id, so a later run can tell the folders of runs that were killed.
constexpr char kConfigPrefix[] = "tvo-headless-";
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
char g_config_dir[4096] = {};
char g_config_file[4096] = {};      // the settings store in it
char g_config_file_tmp[4096] = {};  // and the store being rewritten

// A signal ends the run where it stands: the settings folder goes first
// (only calls that are safe in a handler), then the signal's own action.
void OnSignal(int sig) {
  if (g_config_dir[0]) {
    ::unlink(g_config_file);
    ::unlink(g_config_file_tmp);
    ::rmdir(g_config_dir);
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void SetSignalsBlocked(bool blocked) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kStopSignals) sigaddset(&set, sig);
  ::sigprocmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// The handlers are in place before the folder exists, so that no signal
// finds it without them.
void CatchSignals(const std::string& dir) {
  const std::string file = dir + "/settings.txt", tmp = file + ".tmp";
  if (tmp.size() >= sizeof g_config_file_tmp) return;
  std::memcpy(g_config_dir, dir.c_str(), dir.size() + 1);
  std::memcpy(g_config_file, file.c_str(), file.size() + 1);
  std::memcpy(g_config_file_tmp, tmp.c_str(), tmp.size() + 1);
  for (int sig : kStopSignals) ::signal(sig, OnSignal);
}

void ReleaseSignals() {
  for (int sig : kStopSignals) ::signal(sig, SIG_DFL);
  g_config_dir[0] = '\0';
}

// Folders left by runs whose process is gone (killed outright).
void RemoveStaleConfigFolders(const std::filesystem::path& temp) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kConfigPrefix, 0) != 0) continue;
    const std::string rest = name.substr(sizeof kConfigPrefix - 1);
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    if (end != rest.c_str() + dash || pid <= 0) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

std::string MakeConfigFolder() {
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) Fail("no temporary folder: " + ec.message());
  RemoveStaleConfigFolders(temp);
  for (std::random_device random;;) {
    const std::filesystem::path dir =
        temp / (kConfigPrefix + std::to_string(::getpid()) + "-" + std::to_string(random()));
    SetSignalsBlocked(true);
    CatchSignals(dir.string());
    const bool made = std::filesystem::create_directory(dir, ec);
    if (!made) ReleaseSignals();
    SetSignalsBlocked(false);
    if (made) return dir.string();
    if (ec) Fail("no temporary folder: " + ec.message());
  }
}

[[noreturn]] void Usage() {
  std::fputs(kUsage, stderr);
  std::exit(1);
}

enum InputKind {
  IN_MOUSE,
  IN_BUTTON_DOWN,
  IN_BUTTON_UP,
  IN_KEY_DOWN,
  IN_KEY_UP,
  IN_QUIT,
  IN_CHAR,
  IN_DIALOG_CLICK,
  IN_DIALOG_SELECT,
  IN_DIALOG_CLOSE,
  IN_DIALOG_TYPE,
  IN_DIALOG_DOUBLE,
};

struct InputEvent {
  int64_t frame;
  InputKind kind;
  // x, y; a button bit; a key code; a dialog id, its control and a row
  int32_t a = 0, b = 0, c = 0;
  std::string text{};  // typed into a dialog's edit, Shift-JIS
};

struct Capture {
  int64_t frame;
  std::string path;
  bool written = false;
};

struct KeyName {
  const char* name;
  int32_t code;
};
constexpr KeyName kKeyNames[] = {
    {"ESCAPE", DIK_ESCAPE},
    {"RETURN", DIK_RETURN},
    {"ENTER", DIK_RETURN},
    {"SPACE", DIK_SPACE},
    {"TAB", DIK_TAB},
    {"BACK", DIK_BACK},
    {"LCONTROL", DIK_LCONTROL},
    {"RCONTROL", DIK_RCONTROL},
    {"LSHIFT", DIK_LSHIFT},
    {"RSHIFT", DIK_RSHIFT},
    {"LMENU", DIK_LMENU},
    {"RMENU", DIK_RMENU},
    {"UP", DIK_UP},
    {"DOWN", DIK_DOWN},
    {"LEFT", DIK_LEFT},
    {"RIGHT", DIK_RIGHT},
    {"HOME", DIK_HOME},
    {"END", DIK_END},
    {"PRIOR", DIK_PRIOR},
    {"NEXT", DIK_NEXT},
    {"INSERT", DIK_INSERT},
    {"DELETE", DIK_DELETE},
    {"F1", DIK_F1},
    {"F2", DIK_F2},
    {"F3", DIK_F3},
    {"F4", DIK_F4},
    {"F5", DIK_F5},
    {"F6", DIK_F6},
    {"F7", DIK_F7},
    {"F8", DIK_F8},
    {"F9", DIK_F9},
    {"F10", DIK_F10},
    {"F11", DIK_F11},
    {"F12", DIK_F12},
};
// The letters and digits in keyboard order, as their key codes run.
constexpr const char* kKeyRows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr int32_t kKeyRowStart[] = {DIK_1, DIK_Q, DIK_A, DIK_Z};

bool ParseInt(const std::string& text, int64_t* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0') return false;
  *out = v;
  return true;
}

bool KeyCode(std::string name, int32_t* code) {
  int64_t number = 0;
  if (ParseInt(name, &number) && number >= 0 && number <= 255 && name.size() > 1) {
    *code = static_cast<int32_t>(number);
    return true;
  }
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (name.rfind("DIK_", 0) == 0) name = name.substr(4);
  for (const KeyName& k : kKeyNames) {
    if (name == k.name) {
      *code = k.code;
      return true;
    }
  }
  if (name.size() == 1) {
    for (size_t row = 0; row < std::size(kKeyRows); ++row) {
      if (const char* at = std::strchr(kKeyRows[row], name[0])) {
        *code = kKeyRowStart[row] + static_cast<int32_t>(at - kKeyRows[row]);
        return true;
      }
    }
  }
  return false;
}

bool ButtonBit(const std::string& name, int32_t* bit) {
  if (name == "left")
    *bit = host::MOUSE_HELD_LEFT;
  else if (name == "right")
    *bit = host::MOUSE_HELD_RIGHT;
  else if (name == "middle")
    *bit = host::MOUSE_HELD_MIDDLE;
  else
    return false;
  return true;
}

std::vector<InputEvent> ReadInput(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  std::vector<InputEvent> events;
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    auto bad = [&](const std::string& why) {
      Fail(path + ":" + std::to_string(line_no) + ": " + why);
    };
    int64_t frame = 0;
    if (!ParseInt(w[0], &frame) || frame < 0) bad("a line starts with its frame number");
    if (w.size() < 2) bad("an event follows the frame number");
    const std::string& what = w[1];
    auto number = [&](size_t i) {
      int64_t v = 0;
      if (i >= w.size() || !ParseInt(w[i], &v) || v < -100000 || v > 100000) {
        bad("a number is expected after " + what);
      }
      return static_cast<int32_t>(v);
    };
    auto args = [&](size_t n) {
      if (w.size() != n + 2) bad(what + " takes " + std::to_string(n) + " argument(s)");
    };
    if (what == "mouse") {
      args(2);
      events.push_back({frame, IN_MOUSE, number(2), number(3)});
    } else if (what == "down" || what == "up" || what == "click") {
      if (w.size() != 3 && !(what == "click" && w.size() == 5)) {
        bad(what + " takes a button (left, right or middle)");
      }
      int32_t bit = 0;
      if (!ButtonBit(w[2], &bit)) bad("unknown button " + w[2]);
      if (what == "click" && w.size() == 5)
        events.push_back({frame, IN_MOUSE, number(3), number(4)});
      if (what != "up") events.push_back({frame, IN_BUTTON_DOWN, bit});
      if (what == "up") events.push_back({frame, IN_BUTTON_UP, bit});
      if (what == "click") events.push_back({frame + 1, IN_BUTTON_UP, bit});
    } else if (what == "keydown" || what == "keyup" || what == "key") {
      args(1);
      int32_t code = 0;
      if (!KeyCode(w[2], &code)) bad("unknown key " + w[2]);
      if (what != "keyup") events.push_back({frame, IN_KEY_DOWN, code});
      if (what == "keyup") events.push_back({frame, IN_KEY_UP, code});
      if (what == "key") events.push_back({frame + 1, IN_KEY_UP, code});
    } else if (what == "quit") {
      args(0);
      events.push_back({frame, IN_QUIT});
    } else if (what == "type") {
      // Typed characters, as the window's text input gives them (the debug
      // key sequence, for one).
      args(1);
      for (unsigned char c : w[2]) events.push_back({frame, IN_CHAR, c});
    } else if (what == "dialog") {
      // An editor dialog used as the developer would: "dialog ID click
      // CONTROL", "dialog ID select CONTROL ROW", "dialog ID dblclick
      // CONTROL ROW", "dialog ID type CONTROL TEXT", "dialog ID close".
      const std::string action = w.size() > 3 ? w[3] : "";
      if (action == "click" && w.size() == 5) {
        events.push_back({frame, IN_DIALOG_CLICK, number(2), number(4)});
      } else if (action == "select" && w.size() == 6) {
        events.push_back({frame, IN_DIALOG_SELECT, number(2), number(4), number(5)});
      } else if (action == "dblclick" && w.size() == 6) {
        events.push_back({frame, IN_DIALOG_DOUBLE, number(2), number(4), number(5)});
      } else if (action == "type" && w.size() == 6) {
        events.push_back({frame, IN_DIALOG_TYPE, number(2), number(4), 0, host::Utf8ToSjis(w[5])});
      } else if (action == "close" && w.size() == 4) {
        events.push_back({frame, IN_DIALOG_CLOSE, number(2)});
      } else {
        bad("dialog takes ID click CONTROL, ID select CONTROL ROW, ID dblclick CONTROL ROW, "
            "ID type CONTROL TEXT or ID close");
      }
    } else {
      bad("unknown event " + what);
    }
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
  return events;
}

// The pointer and buttons as the script has left them.
struct MouseState {
  int32_t x = 0, y = 0;
  uint32_t buttons = 0;
};

void Apply(const InputEvent& e, MouseState* mouse) {
  switch (e.kind) {
    case IN_MOUSE:
      mouse->x = e.a;
      mouse->y = e.b;
      break;
    case IN_BUTTON_DOWN:
      mouse->buttons |= static_cast<uint32_t>(e.a);
      break;
    case IN_BUTTON_UP:
      mouse->buttons &= ~static_cast<uint32_t>(e.a);
      break;
    case IN_KEY_DOWN:
      host::headless::SetKeyDown(e.a, true);
      return;
    case IN_KEY_UP:
      host::headless::SetKeyDown(e.a, false);
      return;
    case IN_QUIT:
      host::headless::PushEvent(host::EVENT_CLOSE, 0);
      return;
    case IN_CHAR:
      host::headless::PushEvent(host::EVENT_CHAR, e.a);
      return;
    case IN_DIALOG_CLICK:
    case IN_DIALOG_SELECT:
    case IN_DIALOG_TYPE:
    case IN_DIALOG_DOUBLE:
    case IN_DIALOG_CLOSE: {
      const host::DialogHandle dialog = host::headless::FindDialog(e.a);
      if (!dialog) {
        FailRun("frame " + std::to_string(e.frame) + ": dialog " + std::to_string(e.a) +
                " is not open");
      }
      if (e.kind == IN_DIALOG_CLICK) host::headless::Click(dialog, e.b);
      if (e.kind == IN_DIALOG_SELECT) host::headless::Select(dialog, e.b, e.c);
      if (e.kind == IN_DIALOG_DOUBLE) host::headless::DoubleClick(dialog, e.b, e.c);
      if (e.kind == IN_DIALOG_TYPE) host::headless::Type(dialog, e.b, e.text);
      if (e.kind == IN_DIALOG_CLOSE) host::headless::Close(dialog);
      return;
    }
  }
  host::headless::SetMouse(mouse->x, mouse->y, mouse->buttons);
}

// Nothing is written while no picture has been presented yet (frame 0 only
// starts the game); the capture is then reported missing at the end.
void WriteCapture(Capture* c) {
  const host::headless::PresentedFrame& f = host::headless::LastPresentedFrame();
  if (f.pixels.empty()) return;
  if (!WritePng16(c->path, f.pixels.data(), f.width, f.height, f.width * 2,
                  f.layout == host::PIXEL_LAYOUT_565)) {
    FailRun("cannot write " + c->path);
  }
  c->written = true;
}

// Writes a trace line for each dialog opened or closed since the last call;
// `known` holds the open ones with their ids and captions.
struct DialogSeen {
  int32_t id;
  std::string caption;
};
void TraceDialogs(std::FILE* trace, std::map<host::DialogHandle, DialogSeen>* known) {
  const std::vector<host::DialogHandle> open = host::headless::OpenDialogHandles();
  for (auto it = known->begin(); it != known->end();) {
    if (std::find(open.begin(), open.end(), it->first) != open.end()) {
      ++it;
      continue;
    }
    if (trace) {
      std::fprintf(trace, "dialog: close %d %s\n", it->second.id,
                   host::SjisToUtf8(it->second.caption).c_str());
    }
    it = known->erase(it);
  }
  for (host::DialogHandle h : open) {
    if (known->count(h)) continue;
    const DialogSeen seen{host::DialogId(h), host::headless::DialogCaption(h)};
    if (trace)
      std::fprintf(trace, "dialog: open %d %s\n", seen.id, host::SjisToUtf8(seen.caption).c_str());
    known->emplace(h, seen);
  }
}

// What the game looked for and did not find, as host/missing.h tells it.
struct MissingSeen {
  std::vector<std::string> files;                       // in the order first tried
  std::vector<std::pair<std::string, int64_t>> glyphs;  // font and character, times drawn

  void Record(host::MissingKind kind, const std::string& what) {
    if (kind == host::MISSING_FILE) {
      if (std::find(files.begin(), files.end(), what) == files.end()) files.push_back(what);
      return;
    }
    for (auto& [glyph, count] : glyphs) {
      if (glyph == what) {
        ++count;
        return;
      }
    }
    glyphs.emplace_back(what, 1);
  }

  bool Write(const std::string& path) const {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return false;
    for (const std::string& f : files) std::fprintf(out, "file %s\n", host::SjisToUtf8(f).c_str());
    for (const auto& [glyph, count] : glyphs) {
      std::fprintf(out, "glyph %s %lld\n", host::SjisToUtf8(glyph).c_str(),
                   static_cast<long long>(count));
    }
    const bool written = !std::ferror(out);
    return std::fclose(out) == 0 && written;
  }
};

std::string Absolute(const std::string& path) {
  return std::filesystem::absolute(path).lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
  std::string game, input, audio, trace, battle_hash, missing;
  int64_t frames = -1;
  std::vector<Capture> captures;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) Usage();
    const std::string value = argv[++i];
    if (arg == "--game") {
      game = value;
    } else if (arg == "--frames") {
      if (!ParseInt(value, &frames) || frames < 0 || frames > 100000000) Fail("bad --frames");
    } else if (arg == "--input") {
      input = value;
    } else if (arg == "--capture") {
      const size_t colon = value.find(':');
      int64_t frame = 0;
      if (colon == std::string::npos || !ParseInt(value.substr(0, colon), &frame) || frame < 0 ||
          colon + 1 == value.size()) {
        Fail("--capture takes FRAME:OUT.png");
      }
      captures.push_back({frame, Absolute(value.substr(colon + 1))});
    } else if (arg == "--audio") {
      audio = Absolute(value);
    } else if (arg == "--trace") {
      trace = Absolute(value);
    } else if (arg == "--battle-hash") {
      battle_hash = Absolute(value);
    } else if (arg == "--missing") {
      missing = Absolute(value);
    } else {
      Usage();
    }
  }
  if (game.empty() || frames < 0) Usage();
  if (!std::filesystem::is_directory(game)) Fail(game + " is not a folder");
  for (const Capture& c : captures) {
    if (c.frame >= frames) Fail("capture frame " + std::to_string(c.frame) + " is not run");
  }
  const std::vector<InputEvent> events =
      input.empty() ? std::vector<InputEvent>{} : ReadInput(input);

  host::headless::Reset();
  std::FILE* trace_file = nullptr;
  if (!trace.empty()) {
    trace_file = std::fopen(trace.c_str(), "w");
    if (!trace_file) Fail("cannot write " + trace + ": " + std::strerror(errno));
    host::headless::SetRecordSink({
        [trace_file](const std::string& line) {
          std::fprintf(trace_file, "trace: %s\n", host::SjisToUtf8(line).c_str());
        },
        [trace_file](const host::headless::MessageBoxRecord& box) {
          std::fprintf(trace_file, "box: %s: %s\n", host::SjisToUtf8(box.caption_sjis).c_str(),
                       host::SjisToUtf8(box.text_sjis).c_str());
        },
    });
  }
  std::FILE* hash_file = nullptr;
  if (!battle_hash.empty()) {
    hash_file = std::fopen(battle_hash.c_str(), "w");
    if (!hash_file) Fail("cannot write " + battle_hash + ": " + std::strerror(errno));
  }
  MissingSeen missing_seen;
  if (!missing.empty()) {
    host::SetMissingRecorder([&missing_seen](host::MissingKind kind, const std::string& what) {
      missing_seen.Record(kind, what);
    });
  }
  // The window settings go to a folder of this run, not the user's.
  const std::string config = MakeConfigFolder();
  host::SetGameFolder(Absolute(game));
  host::SettingsSetDirectory(config);
  if (!audio.empty()) host::headless::StartAudioRecording();

  int32_t code = 0;
  std::string failure;
  if (host::Startup() && CreateMainWindow()) {
    InitSystems();
    MouseState mouse;
    std::map<host::DialogHandle, DialogSeen> dialogs;
    size_t next = 0;
    // A modal dialog holds the frames until it ends: it is named, the
    // events of its frame that follow the one that opened it act on it (and
    // on the dialogs it opens in turn), and what they leave open is closed
    // by its close box.
    host::headless::SetModalHandler([&](host::DialogHandle dialog) {
      if (trace_file) {
        std::fprintf(trace_file, "dialog: modal %d %s\n", host::DialogId(dialog),
                     host::SjisToUtf8(host::headless::DialogCaption(dialog)).c_str());
      }
      while (next < events.size() && events[next].frame <= FrameCount && host::DialogExists(dialog))
        Apply(events[next++], &mouse);
    });
    bool running = true;
    // Frames are due every 34 ms of simulated time; a loop that stops
    // stepping frames still ends.
    const uint64_t time_limit = static_cast<uint64_t>(frames) * 200 + 10000;
    while (running && failure.empty() && FrameCount < frames && host::ClockNowMs() < time_limit) {
      try {
        while (next < events.size() && events[next].frame <= FrameCount)
          Apply(events[next++], &mouse);
      } catch (const RunFailure& f) {
        failure = f.message;
        break;
      }
      TraceDialogs(trace_file, &dialogs);
      const uint32_t before = FrameCount;
      const int32_t mode = CurMainMode;
      running = RunLoopTurn(&code);
      TraceDialogs(trace_file, &dialogs);
      if (FrameCount != before) {
        // The frame in which the battle ends is a battle frame too, though
        // the mode is the adventure's again by its end.
        if (hash_file && (mode == MAIN_MODE_BATTLE || mode == MAIN_MODE_WAVE)) {
          std::fprintf(hash_file, "%u %016llx\n", before,
                       static_cast<unsigned long long>(BattleStateHash()));
          std::fflush(hash_file);
        }
        // A run that hangs or is stopped still leaves its trace so far.
        if (trace_file) std::fflush(trace_file);
        host::headless::MixAudioToClock();
        try {
          for (Capture& c : captures) {
            if (c.frame == before) WriteCapture(&c);
          }
        } catch (const RunFailure& f) {
          failure = f.message;
        }
      }
    }
    if (running) {
      host::headless::PushEvent(host::EVENT_CLOSE, 0);
      for (int turns = 0; turns < 100000 && RunLoopTurn(&code); ++turns) {
      }
    }
    host::headless::MixAudioToClock();
    ShutdownSystems();
  }
  host::Shutdown();
  host::SettingsSetDirectory("");
  std::error_code ec;
  std::filesystem::remove_all(config, ec);
  ReleaseSignals();

  bool ok = true;
  for (const Capture& c : captures) {
    if (!c.written && failure.empty()) {
      std::fprintf(
          stderr,
          "tvo-headless: no picture for frame %lld (none presented yet, or the game ended)\n",
          static_cast<long long>(c.frame));
      ok = false;
    }
  }
  if (!audio.empty()) {
    const std::vector<int16_t> samples = host::headless::TakeRecordedAudio();
    const std::vector<uint8_t> wav =
        BuildPcmWav(Pcm16Format(2, host::headless::kAudioRate), samples.data(), samples.size() * 2);
    if (!host::WriteFileAtomic(audio, wav.data(), wav.size())) Fail("cannot write " + audio);
  }
  if (trace_file) {
    host::headless::SetRecordSink({});
    const bool written = !std::ferror(trace_file);
    if (std::fclose(trace_file) != 0 || !written) Fail("cannot write " + trace);
  }
  if (hash_file) {
    const bool written = !std::ferror(hash_file);
    if (std::fclose(hash_file) != 0 || !written) Fail("cannot write " + battle_hash);
  }
  if (!missing.empty()) {
    host::SetMissingRecorder({});
    if (!missing_seen.Write(missing)) Fail("cannot write " + missing);
  }
  if (!failure.empty()) Fail(failure);
  if (StartupFailed) {
    // What the player would have read in the message box.
    const auto& boxes = host::headless::MessageBoxes();
    std::string why = "the game did not start";
    if (!boxes.empty()) why += ": " + host::SjisToUtf8(boxes.back().text_sjis);
    Fail(why);
  }
  return ok ? code : 1;
}
