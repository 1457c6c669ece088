#include "platform/display.h"

#include "platform/pending.h"

PixelFormatInfo ScreenPixelFormat = {{31, 63, 31}, {3, 2, 3}, {0, 5, 11}, 0xF800, 0x07E0, 0x001F};
uint16_t DesktopBpp = 16;
uint16_t ScreenBpp = 16;
int32_t ScreenWidth = 640;
int32_t ScreenHeight = 480;
int32_t FullscreenFlag = 0;
int32_t FlipChainFlag = 0;

int32_t InitDisplay(int32_t, int32_t, int32_t, int32_t*, int32_t, int32_t) {
  PENDING();
  return 0;
}

int32_t RecreateDisplay(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}

void ReleaseDisplay() { PENDING(); }
void PresentFrame() { PENDING(); }

bool DisplayHasSurfaces() {
  PENDING();
  return false;
}
