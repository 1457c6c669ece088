/*
 * Plays a movie as a screen object and uses gCurrentScreens.movie as the sign that it is still
 * there. The constructor takes the slot and tries to open the file, Update advances the movie and
 * watches for its end or a press, and Destroy releases both movie and slot. NewOpeningMovie is the
 * entry point, since it discards an object whose movie did not open.
 */
#include "screens/effects/opening_movie.h"

#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/movie_surface.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/system_data.h"
#include "adventure/scene/fade_effect.h"
#include "platform/formats/file_stream.h"

namespace {

enum { OPENING_PLAYING = 0, OPENING_FADING = 1 };

const char* MovieName() {
  if (gSystemData.movie_quality == 1) {
    FileStream probe;
    if (probe.OpenMember(gMainFileSystem, "Opening2.mpg")) return "Opening2.mpg";
  }
  return "Opening.mpg";
}

}  // namespace

OpeningMovie::OpeningMovie() {
  gCurrentScreens.movie = this;
  state = OPENING_PLAYING;
  movie_ = new MovieSurface;
  if (movie_->Open(gMainFileSystem, MovieName())) {
    movie_->Run();
  } else {
    delete movie_;
    movie_ = nullptr;
  }
}

OpeningMovie::~OpeningMovie() {
  OpeningMovie::Destroy();
}

void OpeningMovie::Destroy() {
  // Destroy can run before the destructor calls it again; the null pointer and the slot check make
  // the second call do nothing.
  delete movie_;
  movie_ = nullptr;
  if (gCurrentScreens.movie == this) gCurrentScreens.movie = nullptr;
}

void OpeningMovie::Update() {
  if (state == OPENING_FADING) {
    // The object outlives the fade and so keeps the movie slot until the effect slot is empty.
    // Draw shows no more movie frames during this time.
    if (!gCurrentScreens.effect) Kill();
    return;
  }
  if (!movie_) {
    Kill();
    return;
  }
  movie_->UpdateFrame();
  if (movie_->GetTime() >= movie_->GetDuration()) Kill();
  // A press in the movie's last frame starts the fade too; the movie still
  // goes with its end.
  if (ConfirmPress()) {
    ScreenObjectParams p{};
    p.words[FADE_PARAM_STEP] = 20;
    p.words[FADE_PARAM_KIND] = FADE_SCANLINE_OUT;
    AddScreenObject(new FadeEffect, &p);
    state = OPENING_FADING;
  }
}

void OpeningMovie::Draw() {
  if (state != OPENING_PLAYING || !movie_ || !gBackBuffer) return;
  const Rect dst = {0, 0, gBackBuffer->Width(), gBackBuffer->Height()};
  const Rect src = {0, 0, movie_->Width(), movie_->Height()};
  movie_->BlitStretch(gBackBuffer, &dst, &src, BLEND_COPY, 256);
}

OpeningMovie* NewOpeningMovie() {
  auto* opening = new OpeningMovie;
  if (opening->Playing()) return opening;
  // The constructor takes the slot even when opening fails. Deleting the object gives it back;
  // returning null alone would leave the slot held.
  delete opening;
  return nullptr;
}

int32_t DisplaySwitchAllowed() {
  return gCurrentScreens.movie ? 0 : 1;
}
