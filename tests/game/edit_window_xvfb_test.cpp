// The editors in a real window under Xvfb: in the sample's fight, debug mode
// typed in and F9 open the mecha list in the editor window beside the game
// window; its first model's technique button opens the technique editor.
// The screen is kept as a picture ("editor.png" in the test's folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/headless_run.h"
#include "game/sample_run_fixture.h"
#include "lib/png_file.h"
#include "support/test_support.h"

namespace {

using tvo_test::Box;
using tvo_test::Crop;
using tvo_test::Image;
using tvo_test::Quote;
using tvo_test::ReadText;
using tvo_test::Shell;

// The game window at the screen's corner and the editor window (1,000 x
// 760) beside it, 8 pixels to the right, as the editor places itself.
constexpr int32_t kEditorX = 640 + 8;
// Where the editor window's technique windows open, empty before.
constexpr Box kTechniqueArea = {kEditorX + 700, 0, 300, 300};
constexpr Box kGameArea = {0, 0, 640, 480};
// The editor window's left part, where the mecha list is drawn.
constexpr Box kListArea = {kEditorX, 0, 600, 760};
// The mecha list: its first row and its technique button ("技"), in the
// editor window.
constexpr int32_t kFirstRow[2] = {67, 343};
constexpr int32_t kTechniqueButton[2] = {18, 730};

// How many distinct colours a part of the screen shows.
size_t Colours(const Image& image) {
  std::vector<uint32_t> seen;
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const uint32_t c = image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16;
    if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    if (seen.size() > 64) break;
  }
  return seen.size();
}

class EditWindowXvfb : public tvo_test::SampleRunTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SampleRunTest::SetUp());
    ASSERT_EQ(tvo_test::BootAtLabel(game_, dir_, 14), 0);
  }
  // xdotool on the virtual display; its output.
  std::string X(const std::string& args) {
    const std::string out = dir_ + "/xdotool.out";
    Shell("DISPLAY=" + display_.Name() + " xdotool " + args + " >" + Quote(out) + " 2>/dev/null");
    return ReadText(out);
  }
  // The first window id of an xdotool search, 0 when none.
  std::string FirstWindow(const std::string& search) {
    std::istringstream lines(X("search " + search));
    std::string id;
    std::getline(lines, id);
    return id;
  }
  bool Shot(const std::string& path, Image* image) { return display_.Screenshot(path, image); }
  // Waits (at most `seconds`) until `ready` holds.
  template <typename F>
  static bool WaitFor(int32_t seconds, F ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  // F9 in the game window.
  void PressF9() {
    X("mousemove 320 240");
    X("windowfocus --sync " + window_);
    X("keydown F9");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    X("keyup F9");
  }
  // Once the fight is up (its mecha have their techniques), debug mode is
  // typed in and F9 pressed until the editor window is there; it is moved
  // beside the game window.
  void OpenEditorWindow(pid_t game, const std::string& err) {
    ASSERT_TRUE(WaitFor(40, [&] { return ReadText(err).find("DATA LOAD") != std::string::npos; }))
        << ReadText(err);
    window_ = FirstWindow("--pid " + std::to_string(game));
    ASSERT_FALSE(window_.empty());
    // No window manager runs: the game window is put at the corner, where
    // the pointer gives it the keyboard.
    X("windowmove --sync " + window_ + " 0 0");
    X("mousemove 320 240");
    X("windowfocus --sync " + window_);
    X("type --delay 40 velquorbint");
    ASSERT_TRUE(WaitFor(10, [&] {
      PressF9();
      editor_ = FirstWindow("--name '^Editor$'");
      return !editor_.empty();
    })) << "F9 opened no editor window";
    X("windowmove --sync " + editor_ + " " + std::to_string(kEditorX) + " 0");
  }
  std::string window_, editor_;
  tvo_test::VirtualDisplay display_;
};

TEST_F(EditWindowXvfb, TheTechniqueEditorOpensInTheEditorWindowBesideTheGame) {
  ASSERT_TRUE(tvo_test::Installed("Xvfb") && tvo_test::Installed("import") &&
              tvo_test::Installed("xdotool"))
      << "the test needs Xvfb, ImageMagick's import and xdotool (scripts/deps.sh installs them)";
  ASSERT_TRUE(display_.Start("1648x800x24")) << "Xvfb did not start";
  const std::string config = dir_ + "/config";
  std::filesystem::create_directories(config);
  // Windowed, as after a windowed last exit: a full-screen game would cover
  // the place of the editor window.
  std::ofstream(config + "/settings.txt") << "Software\\VORN\\ZI_V01\\Data\tWndMode\t4\t01000000\n";
  const std::string err = dir_ + "/tvo.err";
  const pid_t game = tvo_test::StartGameProcess(game_, config, err, display_.Name());
  ASSERT_GT(game, 0);
  Image before, after;
  [&] {
    OpenEditorWindow(game, err);
    if (HasFatalFailure()) return;
    // The list is drawn once the editor's own frames have run.
    ASSERT_TRUE(WaitFor(
        20,
        [&] { return Shot(dir_ + "/list.png", &before) && Colours(Crop(before, kListArea)) > 8; }))
        << "the mecha list was not drawn; see " << dir_ << "/list.png";
    // A loaded machine may drop a click that comes before the editor's next
    // frame: the row and the button are clicked again until the window opens.
    ASSERT_TRUE(WaitFor(30,
                        [&] {
                          X("mousemove " + std::to_string(kEditorX + kFirstRow[0]) + " " +
                            std::to_string(kFirstRow[1]) + " click 1");
                          std::this_thread::sleep_for(std::chrono::milliseconds(400));
                          X("mousemove " + std::to_string(kEditorX + kTechniqueButton[0]) + " " +
                            std::to_string(kTechniqueButton[1]) + " click 1");
                          return WaitFor(3, [&] {
                            return Shot(dir_ + "/editor.png", &after) &&
                                   Colours(Crop(after, kTechniqueArea)) >
                                       Colours(Crop(before, kTechniqueArea));
                          });
                        }))
        << "the technique editor did not open; see " << dir_ << "/editor.png";
  }();
  kill(game, SIGTERM);
  int status = 0;
  waitpid(game, &status, 0);
  ASSERT_FALSE(editor_.empty());
  ASSERT_FALSE(after.rgba.empty());
  EXPECT_EQ(Colours(Crop(before, kTechniqueArea)), 1u) << "the area was not empty before";
  EXPECT_GT(Colours(Crop(after, kTechniqueArea)), 8u);
  // The game window still shows the fight beside it.
  EXPECT_GT(Colours(Crop(after, kGameArea)), 8u);
  std::cout << "screen with the technique editor: " << dir_ << "/editor.png\n";
}

// The editor window's own account of where it drew each dialog and control
// (the file TVO_EDITOR_LAYOUT names), read back.
struct Layout {
  struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
  };
  int32_t width = 0, height = 0;
  std::map<int32_t, Rect> dialogs;  // by template id
  std::map<int32_t, bool> modal;
  std::map<std::pair<int32_t, int32_t>, Rect> controls;
  std::map<std::pair<int32_t, int32_t>, std::string> texts;  // of the edits
  int32_t missing_glyphs = -1;
  int32_t imgui_windows = -1;

  static Layout Read(const std::string& path) {
    Layout l;
    std::istringstream in(ReadText(path));
    for (std::string word; in >> word;) {
      if (word == "window") {
        in >> l.width >> l.height;
      } else if (word == "dialog") {
        int32_t id;
        Rect r;
        std::string kind;
        in >> id >> r.x >> r.y >> r.w >> r.h >> kind;
        l.dialogs[id] = r;
        l.modal[id] = kind == "modal";
      } else if (word == "control") {
        int32_t dialog, id;
        Rect r;
        in >> dialog >> id >> r.x >> r.y >> r.w >> r.h;
        l.controls[{dialog, id}] = r;
      } else if (word == "text") {
        int32_t dialog, id;
        in >> dialog >> id;
        std::string text;
        std::getline(in, text);
        l.texts[{dialog, id}] = text.empty() ? text : text.substr(1);
      } else if (word == "missing-glyphs") {
        in >> l.missing_glyphs;
      } else if (word == "imgui-windows") {
        in >> l.imgui_windows;
      }
    }
    return l;
  }
  // Open, and placed inside the window (a new dialog is drawn out of sight
  // until its size is known).
  bool Shows(int32_t id) const {
    auto it = dialogs.find(id);
    return it != dialogs.end() && it->second.w > 0 && Inside(it->second);
  }
  bool Inside(const Rect& r) const {
    return r.x >= 0 && r.y >= 0 && r.x + r.w <= width && r.y + r.h <= height;
  }
  static bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  }
};

// The technique editor, a step's hit dialog and the AI editor opened from
// the sample's fight with the mouse, as the editor window places them: no
// window covers another, each lies inside the editor window, every OK
// button lies inside its dialog and the window, and every character shown
// has its glyph. The screens are kept ("technique.png", "hit.png",
// "ai.png" in "editor-screens" of the build folder).
TEST_F(EditWindowXvfb, EditorsOpenFromTheFightLaidOutInsideTheWindow) {
  ASSERT_TRUE(tvo_test::Installed("Xvfb") && tvo_test::Installed("import") &&
              tvo_test::Installed("xdotool"))
      << "the test needs Xvfb, ImageMagick's import and xdotool (scripts/deps.sh installs them)";
  ASSERT_TRUE(display_.Start("1648x900x24")) << "Xvfb did not start";
  const std::string config = dir_ + "/config";
  std::filesystem::create_directories(config);
  const std::string err = dir_ + "/tvo.err";
  const std::string layout_file = dir_ + "/layout.txt";
  setenv("TVO_EDITOR_LAYOUT", layout_file.c_str(), 1);
  const pid_t game = tvo_test::StartGameProcess(game_, config, err, display_.Name());
  unsetenv("TVO_EDITOR_LAYOUT");
  ASSERT_GT(game, 0);
  Layout layout;
  auto read = [&] { return layout = Layout::Read(layout_file); };
  // A click on a control of the editor window, at (dx, dy) of its rectangle
  // (its middle when negative).
  auto click = [&](int32_t dialog, int32_t control, int32_t dx = -1, int32_t dy = -1) {
    // A control scrolled out of its dialog is wheeled into sight first.
    for (int32_t turn = 0; turn < 40; ++turn) {
      const Layout::Rect d = read().dialogs[dialog], c = layout.controls[{dialog, control}];
      if (c.y >= d.y + 20 && c.y + c.h <= d.y + d.h) break;
      X("mousemove " + std::to_string(kEditorX + d.x + d.w / 2) + " " +
        std::to_string(d.y + d.h / 2) + " click " + (c.y < d.y + 20 ? "4" : "5"));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const Layout::Rect r = read().controls[{dialog, control}];
    const int32_t x = kEditorX + r.x + (dx < 0 ? r.w / 2 : dx);
    const int32_t y = r.y + (dy < 0 ? r.h / 2 : dy);
    X("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  auto shows = [&](std::initializer_list<int32_t> ids) {
    read();
    for (int32_t id : ids) {
      if (!layout.Shows(id)) return false;
    }
    return true;
  };
  // The layout checks, on what is open now.
  auto check = [&](const std::string& what) {
    SCOPED_TRACE(what);
    read();
    std::vector<int32_t> modeless;
    for (const auto& [id, r] : layout.dialogs) {
      EXPECT_TRUE(layout.Inside(r)) << "dialog " << id << " leaves the window";
      if (!layout.modal[id]) modeless.push_back(id);
      auto ok = layout.controls.find({id, 1});
      if (ok == layout.controls.end()) continue;
      const Layout::Rect& b = ok->second;
      EXPECT_TRUE(layout.Inside(b)) << "OK of " << id;
      EXPECT_TRUE(b.x >= r.x && b.y >= r.y && b.x + b.w <= r.x + r.w && b.y + b.h <= r.y + r.h)
          << "OK of " << id << " outside its dialog";
    }
    for (size_t i = 0; i < modeless.size(); ++i) {
      for (size_t j = i + 1; j < modeless.size(); ++j) {
        EXPECT_FALSE(Layout::Overlap(layout.dialogs[modeless[i]], layout.dialogs[modeless[j]]))
            << modeless[i] << " covers " << modeless[j];
      }
    }
    EXPECT_EQ(layout.missing_glyphs, 0);
  };
  Image shot;
  [&] {
    OpenEditorWindow(game, err);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitFor(20, [&] { return shows({137}); })) << ReadText(layout_file);

    // The player's model, "技".
    ASSERT_TRUE(WaitFor(30, [&] {
      click(137, 1128, 20, 8);
      click(137, 1040);
      return WaitFor(3, [&] { return shows({113, 162, 165}); });
    })) << ReadText(layout_file);
    ASSERT_TRUE(WaitFor(5, [&] { return Shot(dir_ + "/technique.png", &shot); }));
    check("technique editor");

    // The step window's hit dialog, over its opener; Escape cancels it.
    ASSERT_TRUE(WaitFor(20, [&] {
      click(165, 5706);
      return WaitFor(3, [&] { return shows({107}); });
    })) << ReadText(layout_file);
    ASSERT_TRUE(WaitFor(5, [&] { return Shot(dir_ + "/hit.png", &shot); }));
    check("hit dialog");
    EXPECT_TRUE(layout.modal[107]);
    // Keys typed faster than the editor's frames all arrive, in order: the
    // whole text chosen and replaced by two digits ("振動規模").
    click(107, 1512);
    X("key --delay 2 ctrl+a BackSpace 4 2");
    EXPECT_TRUE(WaitFor(5,
                        [&] {
                          return read().texts[{107, 1512}] == "42";
                        }))
        << "the field reads " << layout.texts[{107, 1512}];
    ASSERT_TRUE(WaitFor(10, [&] {
      X("key Escape");
      return WaitFor(2, [&] { return !read().dialogs.count(107); });
    })) << "Escape did not cancel the hit dialog";
    // Opened again, it takes the ImGui window the first one left.
    const int32_t windows = read().imgui_windows;
    ASSERT_TRUE(WaitFor(20, [&] {
      click(165, 5706);
      return WaitFor(3, [&] { return shows({107}); });
    })) << ReadText(layout_file);
    ASSERT_TRUE(WaitFor(10, [&] {
      click(107, 1);
      return WaitFor(2, [&] { return !read().dialogs.count(107); });
    })) << "OK did not close the hit dialog";
    EXPECT_EQ(read().imgui_windows, windows) << "a window kept for a closed dialog";

    // The enemy's model, "行動", and its move list with its row window.
    ASSERT_TRUE(WaitFor(20, [&] {
      PressF9();
      return WaitFor(3, [&] { return shows({137}) && !read().dialogs.count(113); });
    })) << ReadText(layout_file);
    ASSERT_TRUE(WaitFor(30, [&] {
      const Layout::Rect list = read().controls[{137, 1128}];
      click(137, 1128, 20, 8 + (list.h - 8) / 20);  // row 1 of the 20 shown
      click(137, 1041);
      return WaitFor(3, [&] { return shows({138}); });
    })) << ReadText(layout_file);
    ASSERT_TRUE(WaitFor(20, [&] {
      click(138, 1043);
      return WaitFor(3, [&] { return shows({138, 183, 182}); });
    })) << ReadText(layout_file);
    ASSERT_TRUE(WaitFor(5, [&] { return Shot(dir_ + "/ai.png", &shot); }));
    check("AI editor");
  }();
  kill(game, SIGTERM);
  int status = 0;
  waitpid(game, &status, 0);
  // The screens outlive the test's folder, for a person to look at.
  const std::string kept = std::string(TVO_BINARY_DIR) + "/editor-screens";
  std::filesystem::create_directories(kept);
  for (const char* name : {"technique.png", "hit.png", "ai.png"}) {
    std::error_code ec;
    std::filesystem::copy_file(dir_ + "/" + name, kept + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  std::cout << "screens: " << kept << "/technique.png, hit.png, ai.png\n";
}

}  // namespace
