// A running adventure without its screens: the settings block, a game
// context, the real script engine over a main file system of loose files, a
// screen-object manager, a sound cache on the headless audio device, and a
// frame driver that runs the scheduler the way the adventure frame does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adventure/gfx/screen_object.h"
#include "support/test_support.h"

namespace tvo_test {

// A screen object that stands in for a screen of another module. Made with
// Fake(), it is registered with the manager (which deletes it) and holds the
// slot it is given until it is destroyed; it counts its Close calls.
class FakeScreen : public ScreenObject {
 public:
  explicit FakeScreen(ScreenObject** slot = nullptr) : slot_(slot) {
    if (slot_) *slot_ = this;
  }
  void Close() override { ++closes; }
  void Destroy() override {
    if (slot_ && *slot_ == this) *slot_ = nullptr;
  }
  int32_t closes = 0;

 private:
  ScreenObject** slot_;
};

// Script source of one plain system call with its arguments as written
// (numbers, or strings in quotes), its result dropped.
std::string Cmd(int32_t command, const std::vector<std::string>& args);

class ScriptTest : public HostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Assembles the source and stores it as the main file system's member
  // `name` (a loose file under "Script").
  void AddScript(const std::string& name, const std::string& source);
  // Any member, as bytes.
  void AddMember(const std::string& name, const std::vector<uint8_t>& bytes);
  // A 22,050 Hz 16-bit mono WAV member of `ms` milliseconds.
  void AddWav(const std::string& name, int32_t ms);
  // Starts the script at the label through LoadScript, with the run wait.
  void Start(const std::string& name, int32_t label = 0);
  // Runs the body as label 0 of a new script for one frame, until the
  // script rests or ends.
  void Run(const std::string& body);

  // One adventure frame as the scheduler sees it: this frame's mouse edges
  // and pad presses, the skip toggle ended by a press, the press not yet
  // used, the play time and the shake, the scheduler, the screen objects, and the
  // overlay's layers drawn. The clock advances by one frame first and the
  // sound device mixes up to it.
  void Frame(uint32_t mouse = 0, uint32_t pad = 0);
  void Frames(int32_t n);
  // Frames until the wait is no longer `kind` (at most `limit`); the number
  // of frames run.
  int32_t FramesWhile(int32_t kind, int32_t limit = 1000);

  // A registered stand-in holding `slot` (may be null), in `state`.
  FakeScreen* Fake(ScreenObject** slot, int32_t state = 0);

  // Context variable n.
  int32_t Var(int32_t n) const;

 private:
  int32_t runs_ = 0;
};

}  // namespace tvo_test
