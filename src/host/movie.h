// Movies: an MPEG program stream held in a byte range of a file (a stored
// archive member, or a whole loose file), played by the movie clock. Its
// pictures come out one at a time as 16-bit pixels at the movie's own size;
// its sound plays at full volume as a voice of its own in the audio
// device's mixer. Times are in units of 100 ns from the movie's first
// picture or sound.
//
// The movie clock stands at 0 until MovieStart and then runs with the host
// clock. It never passes the duration and reaches it once the movie has
// nothing left to show or play, so a caller waiting for the end always
// sees it.
#pragma once

#include <cstdint>
#include <string>

#include "host/display.h"

namespace host {

constexpr int64_t kMovieTicksPerSecond = 10000000;

struct Movie;

// Opens the `size` bytes at `offset` of the file at `path` (read there in
// place: nothing outside the range is read). Null when the range cannot be
// read, is not an MPEG program stream, holds no picture stream that can be
// decoded, or its first picture cannot be decoded. A movie without sound,
// or one whose sound cannot be decoded, plays without it; so does every
// movie when there is no audio device.
Movie* MovieOpen(const std::string& path, uint64_t offset, uint64_t size);
// Stops the sound and frees everything. Null does nothing.
void MovieClose(Movie* movie);

int32_t MovieWidth(const Movie* movie);
int32_t MovieHeight(const Movie* movie);
// The time from the first picture or sound to the end of the last.
int64_t MovieDuration(const Movie* movie);
// Whether its sound plays (a sound stream, decoded, and a device for it).
bool MovieHasSound(const Movie* movie);

// Starts the clock and the sound; a second call does nothing.
void MovieStart(Movie* movie);
int64_t MovieTime(Movie* movie);

enum MovieFrame : int32_t {
  MOVIE_FRAME_NEW = 0,   // the pixels now hold the picture due at the clock
  MOVIE_FRAME_SAME = 1,  // the picture due is the one written before
  MOVIE_FRAME_END = 2,   // every picture has been written
};
// Decodes up to the picture due at the movie clock (the last one whose time
// has come; the first one before its time) and writes it into `pixels`:
// MovieHeight rows of MovieWidth pixels, `pitch_bytes` apart, in `layout`.
// Pictures whose time has passed unseen are decoded and dropped.
MovieFrame MovieNextFrame(Movie* movie, uint16_t* pixels, int32_t pitch_bytes, PixelLayout layout);

}  // namespace host
