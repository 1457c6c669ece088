// The input as a movie stored between other bytes of a file: the open
// refuses it cleanly or gives a movie that plays to its end, every picture
// written inside a buffer of the movie's size (in both layouts), its sound
// mixed, and its clock never past its duration. The seeds are the test
// movies of tests/host/data (one cut short).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "host/headless/headless.h"
#include "host/movie.h"

namespace {

std::string TempPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_movie_open_" +
         std::to_string(::getpid()) + ".bin";
}

constexpr size_t kBefore = 37, kAfter = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = TempPath();
  host::File* f = host::FileOpen(path, host::FILE_WRITE);
  if (!f) return 0;
  // MPEG pack start codes around the range: a reader that strays out of it
  // finds more to demux.
  std::vector<uint8_t> around(kAfter, 0);
  for (size_t i = 0; i + 4 <= around.size(); i += 64) {
    around[i + 2] = 1;
    around[i + 3] = 0xBA;
  }
  bool written = host::FileWrite(f, around.data(), kBefore) == kBefore &&
                 host::FileWrite(f, data, size) == size &&
                 host::FileWrite(f, around.data(), kAfter) == kAfter;
  host::FileClose(f);
  if (!written) return 0;

  host::headless::Reset();
  host::AudioOpen();
  host::Movie* movie = host::MovieOpen(path, kBefore, size);
  if (!movie) return 0;
  const int32_t w = host::MovieWidth(movie), h = host::MovieHeight(movie);
  const int64_t duration = host::MovieDuration(movie);
  if (w <= 0 || h <= 0 || duration <= 0) std::abort();
  std::vector<uint16_t> pixels(static_cast<size_t>(w) * h);
  host::MovieStart(movie);
  // At most ten seconds of it, in steps of a game frame.
  for (uint32_t ms = 0; ms <= 10000; ms += 34) {
    host::headless::SetClock(ms);
    const host::PixelLayout layout =
        (ms / 34) % 2 ? host::PIXEL_LAYOUT_555 : host::PIXEL_LAYOUT_565;
    const host::MovieFrame frame = host::MovieNextFrame(movie, pixels.data(), 2 * w, layout);
    host::headless::MixAudioToClock();
    const int64_t t = host::MovieTime(movie);
    if (t < 0 || t > duration) std::abort();
    if (frame == host::MOVIE_FRAME_END && t >= duration) break;
  }
  host::MovieClose(movie);
  host::headless::Reset();
  return 0;
}
