#include "adventure/scene/pixel_passes.h"

#include <algorithm>

#include "adventure/gfx/surface.h"
#include "platform/display.h"

LockedPixels::LockedPixels(Surface* surface) : surface_(surface) {
  if (!surface_ || !surface_->Lock()) {
    surface_ = nullptr;
    return;
  }
  const DisplaySurface* d = surface_->Display();
  pixels = surface_->pixels();
  pitch = surface_->pitch();
  width = std::min(surface_->Width(), d->width);
  height = std::min(surface_->Height(), d->height);
}

LockedPixels::~LockedPixels() {
  if (surface_) surface_->Unlock();
}

uint16_t ScaleToBlack(uint16_t pixel, int32_t b) {
  const PixelFormatInfo& f = ScreenPixelFormat;
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t v = (pixel >> f.shift[c]) & f.max[c];
    out |= (v * static_cast<uint32_t>(b) >> 5) << f.shift[c];
  }
  return static_cast<uint16_t>(out);
}
