// A Surface that plays an MPEG movie: opened from a stored archive member
// (read in place from its container's byte range), run, then pulled one
// picture per game frame into the surface, which is of the movie's own size,
// unkeyed, in the display's pixel layout, and drawn like any other. Its
// sound plays from Run until the movie is closed or the object deleted.
// Times are in units of 100 ns.
#pragma once

#include <cstdint>
#include <string_view>

#include "adventure/gfx/surface.h"

class ArchiveFileSystem;
struct StoredRange;
namespace host {
struct Movie;
}

// UpdateFrame's results.
enum MovieUpdate : int32_t {
  MOVIE_UPDATE_OK = 0,      // the surface shows the picture of the stream time
  MOVIE_UPDATE_ENDED = 1,   // every picture has been shown
  MOVIE_UPDATE_FAILED = -1  // no movie is open, or the surface cannot be drawn into
};

class MovieSurface : public Surface {
 public:
  MovieSurface() = default;
  ~MovieSurface() override;

  // The member must be stored as it is (a packed member has no byte range a
  // player can read). 1/0.
  int32_t Open(ArchiveFileSystem* fs, std::string_view name);
  // Drops the movie open before, then opens the range and makes the surface
  // at the movie's size. 1/0; on 0 nothing is open.
  int32_t OpenFile(const StoredRange& range);
  // Starts the stream clock and the sound.
  void Run();
  // Brings the surface up to the picture due at the stream time.
  int32_t UpdateFrame();
  // The stream time, from 0 at Run up to the duration, which it reaches
  // once the movie has run out.
  int64_t GetTime();
  int64_t GetDuration();
  bool IsOpen() const { return movie_ != nullptr; }

  // Closes the movie (its sound stops); the surface stays.
  void ReleaseInterfaces();
  // The surface, then the movie.
  void ReleaseAll();

 private:
  host::Movie* movie_ = nullptr;
};
