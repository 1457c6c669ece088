// The speaker's face beside the message text: a 48 x 48 picture centred on
// its position, fading in and out. A face that cannot be loaded shows moving
// grey noise instead.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

enum FaceIconParamWord : int32_t {
  FACE_ICON_PARAM_SPEAKER = 0,  // written with the others, not read
  FACE_ICON_PARAM_WINDOW = SCREEN_PARAM_ID,
  FACE_ICON_PARAM_X = SCREEN_PARAM_X,  // the centre
  FACE_ICON_PARAM_Y = SCREEN_PARAM_Y,
  FACE_ICON_PARAM_FILE = SCREEN_PARAM_TEXT,
};

class FaceIcon : public ScreenObject {
 public:
  ~FaceIcon() override;

  // Words 1 window id, 2/3 x, y (the centre), 17 the face file name.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;
  void ShowAgain();
  void Hide(int32_t fade);

  int32_t blank = 0;
  char face_name[32] = {};

 private:
  void ReleasePicture();
  Surface* picture_ = nullptr;  // from the picture cache, or owned when blank
};
