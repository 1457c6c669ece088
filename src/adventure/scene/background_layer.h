// The adventure's background picture: one screen object on layer 0 that
// composes a visual of VisualInfo.dat (a base picture and up to four
// overlays) into a full-screen surface of its own.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

enum BackgroundParamWord : int32_t {
  BACKGROUND_PARAM_VISUAL = SCREEN_PARAM_ID,  // negative: capture the screen
};

class BackgroundLayer : public ScreenObject {
 public:
  // Word 1 the visual index; a negative index captures the screen instead.
  void Create(const ScreenObjectParams* params) override { Init(params); }
  void Destroy() override;
  void Draw() override;
  void Kill() override;

  void Init(const ScreenObjectParams* params);
  // One picture of the visual at (x, y), through the context's picture
  // filter; a picture that cannot be loaded is left out.
  void DrawPicture(const char* name, int32_t px, int32_t py);
};
