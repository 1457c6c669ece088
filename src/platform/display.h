// The 640 x 480 x 16 display: back buffer, presentation, pixel format.
#pragma once

#include <cstdint>

struct PixelFormatInfo {
  uint8_t max[3];    // 0 blue, 1 green, 2 red
  uint8_t loss[3];
  uint8_t shift[3];
  uint16_t red_mask, green_mask, blue_mask;
};

extern PixelFormatInfo ScreenPixelFormat;
extern uint16_t DesktopBpp;
extern uint16_t ScreenBpp;
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
extern int32_t FullscreenFlag;
extern int32_t FlipChainFlag;

int32_t InitDisplay(int32_t width, int32_t height, int32_t bpp, int32_t* fullscreen,
                    int32_t flip_chain, int32_t hardware);
int32_t RecreateDisplay(int32_t width, int32_t height, int32_t bpp, int32_t fullscreen,
                        int32_t flip_chain, int32_t hardware);
void ReleaseDisplay();
void PresentFrame();
// Whether the primary surface or the back buffer exists (a paint presents then).
bool DisplayHasSurfaces();
