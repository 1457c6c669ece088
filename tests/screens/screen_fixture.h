// The rig of the screen tests: a running adventure (ScriptTest: settings,
// context, script engine, screen-object manager, sound cache) with a 565
// headless display, the kernel's back buffer and caches, four glyph fonts of
// their nominal sizes, this layer's screens in the adventure's table, system
// sounds that log their calls, and a frame stepper whose pad, mouse and
// mouse-moved words are set per frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/script_fixture.h"
#include "platform/sound/sound_buffer.h"

class Surface;

namespace tvo_test {

// One call on a logged sound: "System02.wav play", "... loop", "... stop".
using SoundLog = std::vector<std::string>;

// A sound buffer that only writes its Play, PlayLooped and Stop calls into a
// log, under its member name.
class LoggedSound : public SoundBuffer {
 public:
  LoggedSound(std::string name, SoundLog* log) : name_(std::move(name)), log_(log) {}
  void Play() override { log_->push_back(name_ + " play"); }
  void PlayLooped() override { log_->push_back(name_ + " loop"); }
  void Stop() override { log_->push_back(name_ + " stop"); }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  SoundLog* log_;
};

// The size and hot spot of one cell of a made .ani set.
struct CellSpec {
  int32_t width, height;
  int32_t hot_x = 0, hot_y = 0;
};

// The input of one frame. `pressed` and `repeat` are the pad's words, `mouse`
// the MouseButtons word; the pointer stays where it was last put.
struct FrameInput {
  uint32_t mouse = 0;
  uint16_t pressed = 0;
  uint16_t repeat = 0;
};

class ScreenTest : public ScriptTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A w x h 24-bit picture of one colour (0xRRGGBB) in the main file system.
  void AddPicture(const std::string& name, int32_t w, int32_t h, uint32_t rgb);
  // An .ani set named `name` over a picture "<name without .ani>.bmp" made
  // for it: the cells of each animation side by side in one row, each filled
  // with `rgb`, and animation a's ticks are its cells in order, one tick
  // each.
  void AddAni(const std::string& name, const std::vector<std::vector<CellSpec>>& animations,
              uint32_t rgb = 0x40C080);

  // The pointer's position; the next frame sees it as a move (gMouseMoved 1)
  // when `moved` holds and it lies on the screen.
  void PointAt(int32_t x, int32_t y, bool moved = true);
  // One adventure frame (ScriptTest::Frame) with this input; gMouseMoved as
  // PointAt left it, cleared afterwards.
  void Step(const FrameInput& in = {});
  // One frame with the pad's `bits` newly pressed, or repeating.
  void Press(uint16_t bits) { Step(FrameInput{0, bits, 0}); }
  void Repeat(uint16_t bits) { Step(FrameInput{0, 0, bits}); }
  void Steps(int32_t n);
  // Frames while `done` is false, at most `limit`; the number run.
  template <typename F>
  int32_t StepsUntil(F done, int32_t limit = 1000) {
    int32_t n = 0;
    while (!done() && n < limit) {
      Step();
      ++n;
    }
    return n;
  }

  // The logged sound calls since the last TakeSounds, emptied.
  SoundLog TakeSounds();

  // Every live object of a class in the layers, in layer order (an object
  // joins its layer at the flush of the frame after its registration).
  template <typename T>
  std::vector<T*> Objects() {
    std::vector<T*> out;
    for (int32_t layer = 0; layer < SCREEN_LAYER_COUNT; ++layer) {
      for (int32_t i = 0; i < gScreenObjects->CountInLayer(layer); ++i) {
        auto* o = dynamic_cast<T*>(gScreenObjects->ObjectAt(layer, i));
        if (o && !o->dead) out.push_back(o);
      }
    }
    return out;
  }
  // True when the object is in a layer and not dead. Pointers to reaped
  // objects are compared, never followed.
  bool Alive(const ScreenObject* object);

  // An 8-bit colour in the display's layout.
  static uint16_t Colour(int32_t r, int32_t g, int32_t b);
  // A pixel of a surface (the back buffer by default).
  static uint16_t Pixel(int32_t x, int32_t y, Surface* s = nullptr);

  SoundLog sounds_;
};

}  // namespace tvo_test
