// Presses that began since the game last read the devices. The game reads
// keys and buttons as held state once a frame; a quick tap (a key, a click,
// a touchpad tap) that goes down and up between two reads would never be
// seen. The backends note each press here and merge it into the next read,
// so it reads as down for at least that one frame.
#pragma once

#include <cstdint>
#include <cstring>

namespace host::common {

class PressLatch {
 public:
  void NoteKey(uint8_t code) { keys_[code] = 0x80; }
  void NoteButtons(uint32_t bits) { buttons_ |= bits; }
  // Merges the presses into a key state read now and forgets them.
  void TakeKeys(uint8_t state[256]) {
    for (int k = 0; k < 256; ++k) state[k] |= keys_[k];
    std::memset(keys_, 0, sizeof keys_);
  }
  uint32_t TakeButtons() {
    const uint32_t bits = buttons_;
    buttons_ = 0;
    return bits;
  }
  void Clear() {
    std::memset(keys_, 0, sizeof keys_);
    buttons_ = 0;
  }

 private:
  uint8_t keys_[256] = {};
  uint32_t buttons_ = 0;
};

}  // namespace host::common
