// The base of every adventure screen object, and the parameter block handed
// to its Create. Objects are made with new, registered with the screen-object
// manager, mark themselves dead with Kill and are deleted by the manager at
// its next reap.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

class AniSet;
class Surface;

constexpr int32_t SCREEN_PARAM_WORD_COUNT = 26;

// 26 parameter words. Word 1 is by convention the object's number and words 2
// and 3 its position; words 17-21 (and for some classes 22-24) carry pointers
// to texts or objects, so every word is pointer-sized: a pointer keeps its
// word without being cut to 32 bits, and the word order stays as the callers
// number it. The block usually lives on the caller's stack and is read only
// during Create.
struct ScreenObjectParams {
  intptr_t words[SCREEN_PARAM_WORD_COUNT];

  int32_t Word(int32_t i) const { return static_cast<int32_t>(words[i]); }
  template <typename T>
  T* Pointer(int32_t i) const {
    return reinterpret_cast<T*>(words[i]);
  }
  const char* Text(int32_t i) const { return reinterpret_cast<const char*>(words[i]); }
  void SetPointer(int32_t i, const void* p) { words[i] = reinterpret_cast<intptr_t>(p); }
};

// The words most classes read alike; each class names its own others beside
// its declaration.
enum ScreenParamWord : int32_t {
  SCREEN_PARAM_ID = 1,
  SCREEN_PARAM_X = 2,
  SCREEN_PARAM_Y = 3,
  SCREEN_PARAM_TEXT = 17,  // the first text or object pointer
};

// A block with the given (word, value) pairs set and every other word 0.
inline ScreenObjectParams Words(std::initializer_list<std::pair<int32_t, int32_t>> words) {
  ScreenObjectParams p{};
  for (auto [i, v] : words) p.words[i] = v;
  return p;
}

class ScreenObject {
 public:
  ScreenObject() = default;
  ScreenObject(const ScreenObject&) = delete;
  ScreenObject& operator=(const ScreenObject&) = delete;

  // The virtual operations, in the order the game defines them.
  virtual void NoOpTwoArgs(int32_t, int32_t) {}
  virtual void Create(const ScreenObjectParams*) {}
  virtual void Destroy() {}
  virtual void Update() {}
  virtual void Draw() {}
  virtual void Close() {}
  // 1 when (px, py) lies in cell [animation][tick] of `ani` placed with its
  // hot spot at (x, y); right and bottom exclusive.
  virtual int32_t HitTestCell(int32_t px, int32_t py);
  // 1 when x <= px < x + surface width and y <= py < y + surface height.
  virtual int32_t HitTestSurface(int32_t px, int32_t py);
  virtual ~ScreenObject() = default;
  virtual void Kill() { dead = 1; }
  virtual void SetPosition(int32_t nx, int32_t ny) {
    x = nx;
    y = ny;
  }
  virtual void SetX(int32_t nx) { x = nx; }
  virtual void SetY(int32_t ny) { y = ny; }

  // What every registration does before Create: layer 8, general value 64,
  // everything else 0 or null.
  void Reset();
  // The Destroy of many classes: gives `ani` back to the .ani cache.
  void ReleaseAniSet();
  // The Close of many classes.
  void SetCloseState() { state = 2; }

  Surface* surface = nullptr;  // the object's own picture, when it has one
  void* resource = nullptr;    // a second resource of the subclass
  AniSet* ani = nullptr;
  int32_t user = 0;
  int32_t layer = 8;  // 0-12
  int32_t index = 0;  // by convention the object's number
  int32_t x = 0, y = 0;
  int32_t offset_x = 0, offset_y = 0;
  int32_t value = 64, value2 = 0;  // general values of the subclass
  int32_t animation = 0, tick = 0;
  int32_t state = 0;
  int32_t counter = 0;  // frames in the current state
  int32_t step = 0;
  int32_t user2 = 0;
  int32_t dead = 0;
  int32_t user3 = 0;
};
