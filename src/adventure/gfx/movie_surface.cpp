/*
 * Joins a host movie player to a surface: opening looks up the member's byte range, opens the
 * player on it and sizes the surface from the player's answer. UpdateFrame then lends the locked
 * pixels to the player for the next picture. The movie handle is owned here and closed on
 * reopening, on a failed surface creation and in the destructor.
 */
#include "adventure/gfx/movie_surface.h"

#include "host/missing.h"
#include "host/movie.h"
#include "platform/formats/archive.h"
#include "platform/raster/display.h"

MovieSurface::~MovieSurface() {
  ReleaseAll();
}

// The container path alone would play the archive from its first byte, and
// with both movies in one archive the wrong one or both: the member's own
// range is opened.
int32_t MovieSurface::Open(ArchiveFileSystem* fs, std::string_view name) {
  StoredRange range;
  if (!fs || !fs->GetStoredRange(name, &range)) {
    host::RecordMissing(host::MISSING_FILE, std::string(name));
    return 0;
  }
  return OpenFile(range);
}

int32_t MovieSurface::OpenFile(const StoredRange& range) {
  ReleaseInterfaces();
  movie_ = host::MovieOpen(range.path, range.offset, range.size);
  if (!movie_) return 0;
  // The size is known only once the movie is open, so the surface comes second; if it cannot be
  // made, the movie is closed again and IsOpen answers false.
  if (!Create(host::MovieWidth(movie_), host::MovieHeight(movie_), 0)) {
    ReleaseInterfaces();
    return 0;
  }
  SetKeyed(0);
  return 1;
}

void MovieSurface::Run() {
  host::MovieStart(movie_);
}

int32_t MovieSurface::UpdateFrame() {
  DisplaySurface* d = Display();
  // Lock is tested last, so this return never leaves the surface locked.
  if (!movie_ || !d || !Lock()) return MOVIE_UPDATE_FAILED;
  // Green's mask decides the layout: any mask other than the 555 one is taken as 565.
  const host::PixelLayout layout =
      d->green_mask == GREEN_MASK_555 ? host::PIXEL_LAYOUT_555 : host::PIXEL_LAYOUT_565;
  const host::MovieFrame f = host::MovieNextFrame(movie_, pixels(), 2 * pitch(), layout);
  Unlock();
  return f == host::MOVIE_FRAME_END ? MOVIE_UPDATE_ENDED : MOVIE_UPDATE_OK;
}

int64_t MovieSurface::GetTime() {
  return host::MovieTime(movie_);
}

int64_t MovieSurface::GetDuration() {
  return host::MovieDuration(movie_);
}

void MovieSurface::ReleaseInterfaces() {
  host::MovieClose(movie_);
  // Clearing the handle keeps a later release, such as the destructor's, from closing the same
  // movie twice.
  movie_ = nullptr;
}

void MovieSurface::ReleaseAll() {
  Release();
  ReleaseInterfaces();
}
