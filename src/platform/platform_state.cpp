#include "platform/platform_state.h"

#include <cstring>

#include "host/missing.h"

#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "platform/sound/battle_sound.h"
#include "platform/sound/music_stream.h"

void ResetPlatformState() {
  // What holds host resources is released first, while the host has them.
  ReleaseShellSounds();
  ReleaseSound();
  ReleaseInput();
  // A recorder a test set must not outlive it.
  host::SetMissingRecorder({});
  std::memset(KeyboardState, 0, sizeof KeyboardState);
  FadingStream = nullptr;
  ReleaseDisplay();
  DesktopBpp = ScreenBpp = 16;
  ScreenWidth = 640;
  ScreenHeight = 480;
  FullscreenFlag = 0;
  ScreenClipRect = {0, 0, 640, 480};
  ScreenPixelFormat = {{31, 63, 31}, {3, 2, 3}, {0, 5, 11}, 0xF800, 0x07E0, 0x001F};
  std::memset(BlendTable, 0, sizeof BlendTable);
  std::memset(StretchStepTable, 0, sizeof StretchStepTable);
  SetFixedPointShift(16);
  ResetAppState();
  GameSrand(1);
}
