/*
 * Shows a face whose fade is run by a state number: 0 fades in, 1 is fully shown, 2 fades out and
 * ends in Kill, 3 fades out into the hidden state 4. Create takes the picture from the cache or
 * makes a blank one of its own, and ReleasePicture uses the blank flag to choose between deleting
 * it and giving it back. Update moves the counter that Draw uses as the blend level.
 */
#include "adventure/text/face_icon.h"

#include <cstring>

#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"

namespace {

constexpr int32_t kFaceSize = 48;

}  // namespace

FaceIcon::~FaceIcon() {
  ReleasePicture();
}

void FaceIcon::ReleasePicture() {
  if (blank) {
    delete picture_;
  } else if (picture_ && gPictureCache) {
    gPictureCache->Release(picture_);
  }
  picture_ = nullptr;
  surface = nullptr;
}

void FaceIcon::Create(const ScreenObjectParams* p) {
  index = p->Word(FACE_ICON_PARAM_WINDOW);
  x = p->Word(FACE_ICON_PARAM_X);
  y = p->Word(FACE_ICON_PARAM_Y);
  const char* name = p->Text(FACE_ICON_PARAM_FILE) ? p->Text(FACE_ICON_PARAM_FILE) : "";
  const size_t n = strnlen(name, sizeof face_name - 1);
  std::memcpy(face_name, name, n);
  face_name[n] = '\0';
  picture_ = gPictureCache && gFaceFileSystem ? gPictureCache->Get(gFaceFileSystem, face_name, 0)
                                              : nullptr;
  blank = 0;
  if (!picture_) {
    // Nothing is reported: the face shows moving grey noise.
    blank = 1;
    picture_ = new Surface(kFaceSize, kFaceSize, 0);
  }
  surface = picture_;
  state = 0;
  counter = 0;
}

void FaceIcon::Destroy() {
  ReleasePicture();
  // The slot is cleared only if it still points here, so another face registered for the same
  // window keeps its entry.
  if (index >= 0 && index < MESSAGE_WINDOW_COUNT && gFaceIcons[index] == this) {
    gFaceIcons[index] = nullptr;
  }
}

void FaceIcon::Update() {
  switch (state) {
    case 0:
      // From 0, four updates of 64 reach 256 and full display.
      counter += 64;
      if (counter >= 256) {
        counter = 256;
        state = 1;
      }
      break;
    case 2:
      counter -= 64;
      if (counter <= 0) Kill();
      break;
    case 3:
      counter -= 64;
      if (counter <= 0) {
        counter = 0;
        state = 4;
      }
      break;
    default:
      break;
  }
}

void FaceIcon::Draw() {
  if (!picture_) return;
  // Every frame, drawn or not: the noise draws from the game's one random
  // sequence.
  if (blank) picture_->FillRect(0, 0, kFaceSize, kFaceSize, 0, BLEND_NOISE, 256);
  if (!gBackBuffer || state == 4) return;
  const Rect cell = {0, 0, kFaceSize, kFaceSize};
  const int32_t mode = state == 1 ? BLEND_COPY : BLEND_ALPHA;
  const int32_t level = state == 1 ? 256 : counter;
  picture_->BlitRect(gBackBuffer, x - kFaceSize / 2, y - kFaceSize / 2, &cell, mode, level);
}

void FaceIcon::Close() {
  state = 2;
  if (gSkipActive) Kill();
}

void FaceIcon::ShowAgain() {
  // The counter is kept, so a face caught at 128 while hiding is back to full after two updates.
  state = 0;
}

void FaceIcon::Hide(int32_t fade) {
  state = fade ? 3 : 4;
}
