#include "platform/sound/music_stream.h"

#include <algorithm>
#include <cstring>

#include "host/audio.h"
#include "host/clock.h"
#include "host/thread.h"
#include "platform/formats/file_stream.h"
#include "platform/shell/app.h"

MusicStream* FadingStream = nullptr;

namespace {

// The largest half a valid format can ask for: 384,000 frames of 4 bytes.
constexpr uint32_t kMaxHalf = 384000u * 4u;

int32_t RunWorker(void* arg) {
  return static_cast<WorkerThread*>(arg)->Run();
}

}  // namespace

WorkerThread::~WorkerThread() {
  Stop();
}

bool WorkerThread::Start() {
  Stop();
  thread_ = host::ThreadStart(RunWorker, this);
  return thread_ != nullptr;
}

void WorkerThread::Stop() {
  if (!thread_) return;
  host::ThreadJoin(thread_);
  thread_ = nullptr;
}

bool WorkerThread::Running() const {
  return thread_ && !host::ThreadHasEnded(thread_);
}

int32_t StreamRefillThread::Run() {
  for (;;) {
    int32_t which = host::EventWaitAny(stream_->events_, 3);
    if (which == 0) {
      stream_->Refill(stream_->half_);
    } else if (which == 1) {
      stream_->Refill(0);
    } else if (stream_->state_.load() == MUSIC_STOPPED) {
      // A stop, not a pause. (Checking for the stopped state rather than
      // for "not paused" keeps a quick pause and resume from ending the
      // thread before it has seen the pause.)
      return -1;
    }
  }
}

MusicStream::~MusicStream() {
  MusicStream::Close();
}

bool MusicStream::Open(ArchiveFileSystem* fs, std::string_view name) {
  Close();
  fs_ = fs;
  file_ = new FileStream;
  if (!file_->OpenMember(fs, name)) return false;
  return OpenStream();
}

bool MusicStream::OpenStream() {
  if (!GetSoundBufferDevice()) return true;
  uint32_t size;
  WaveFormat format;
  if (!OpenWaveStream(file_, &size) || !ReadFormatChunkBody(file_, size, &format)) return false;
  if (!ReadExpectedChunk(file_, "data", &size)) return false;
  if (!WaveFormatPlayable(format)) return false;
  // Seeks are made from where the data really starts, whatever the size of
  // the "fmt " chunk.
  int64_t data_at = file_->Tell();
  int64_t left = static_cast<int64_t>(file_->Size()) - data_at;
  if (data_at < 0 || left < 0) return false;
  data_offset_ = static_cast<uint32_t>(data_at);
  data_size_ = static_cast<uint32_t>(std::min<int64_t>(size, left));
  block_align_ = format.block_align;
  // Silence of unsigned 8-bit samples is 0x80, not zero bytes (which would
  // click at every change).
  silence_ = format.bits_per_sample == 8 ? 0x80 : 0x00;
  // One second per half, on a frame boundary so that no frame straddles
  // the halves.
  uint32_t half = format.avg_bytes_per_sec / block_align_ * block_align_;
  if (half == 0 || half > kMaxHalf) return false;
  buffer_ = host::VoiceCreate(ToPcmFormat(format), 2 * half);
  if (!buffer_) return false;
  for (host::AutoResetEvent*& e : events_) e = host::EventCreate();
  host::VoiceNotification notes[3] = {
      {0, events_[0]}, {half, events_[1]}, {host::kNotifyAtStop, events_[2]}};
  if (!host::VoiceSetNotifications(buffer_, notes, 3)) return false;
  half_ = half;
  half_bytes_.assign(half, 0);
  state_ = MUSIC_STOPPED;
  loop_ = 0;
  thread_ = new StreamRefillThread(this);
  return thread_->Start();
}

void MusicStream::Close() {
  Stop();
  if (thread_) {
    host::EventSignal(events_[2]);
    thread_->Stop();
    delete thread_;
    thread_ = nullptr;
  }
  for (host::AutoResetEvent*& e : events_) {
    host::EventDestroy(e);
    e = nullptr;
  }
  if (buffer_) {
    host::VoiceStop(buffer_);
    host::VoiceDestroy(buffer_);
    buffer_ = nullptr;
  }
  delete file_;
  file_ = nullptr;
  half_ = 0;
  consumed_ = 0;
  state_ = MUSIC_STOPPED;
}

uint32_t MusicStream::TimeToOffset(int32_t centiseconds) const {
  int64_t offset = static_cast<int64_t>(std::max(centiseconds, 0)) * half_ / 100;
  offset = std::min<int64_t>(offset, data_size_);
  return static_cast<uint32_t>(offset / block_align_ * block_align_);
}

bool MusicStream::Prepare(int32_t loop, int32_t loop_point, int32_t start) {
  if (!Playable()) return false;
  auto set_up = [&] {
    last_refill_ = host::ClockNowMs();
    state_ = MUSIC_PLAYING;
    consumed_ = TimeToOffset(start);
    thread_->silent_halves_ = 0;
    loop_ = loop;
    if (loop) loop_point_ = loop_point;
    file_->Seek(static_cast<int32_t>(data_offset_ + consumed_.load()), SEEK_FROM_START);
  };
  bool stopped;
  {
    std::lock_guard<std::mutex> lock(refill_mutex_);
    stopped = state_.load() == MUSIC_STOPPED;
    if (!stopped) set_up();
  }
  if (stopped) {
    // The refill thread of a stopped stream ends (or has ended) at the stop
    // event; this play gets a fresh one, started with no event pending.
    host::EventSignal(events_[2]);
    thread_->Stop();
    for (host::AutoResetEvent* e : events_) host::EventReset(e);
    if (!thread_->Start()) return false;
    std::lock_guard<std::mutex> lock(refill_mutex_);
    set_up();
  } else {
    // Notifications of the play before must not refill over this one.
    host::EventReset(events_[0]);
    host::EventReset(events_[1]);
  }
  Refill(0);
  looping_ = 1;
  host::VoiceSetPosition(buffer_, 0);
  return true;
}

int32_t MusicStream::Play(int32_t start) {
  if (!Playable()) return GetSoundBufferDevice() ? 0 : 1;
  if (!Prepare(0, 0, start)) return 0;
  host::VoicePlay(buffer_, true);
  return 1;
}

int32_t MusicStream::PlayLooped(int32_t loop_point, int32_t start) {
  if (!Playable()) return GetSoundBufferDevice() ? 0 : 1;
  if (!Prepare(1, loop_point, start)) return 0;
  host::VoicePlay(buffer_, true);
  return 1;
}

int32_t MusicStream::PlayFadeIn(int32_t duration_ms, int32_t target, int32_t start) {
  if (!Playable()) return GetSoundBufferDevice() ? 0 : 1;
  if (FadingStream && FadingStream != this) {
    // One fade at a time: this one plays from the start at its target.
    host::VoiceSetVolume(buffer_, target);
    return Play(0);
  }
  if (!Prepare(0, 0, start)) return 0;
  host::VoiceSetVolume(buffer_, host::kVolumeSilent);
  host::VoicePlay(buffer_, true);
  StartFade(host::kVolumeSilent, target, duration_ms);
  return 1;
}

int32_t MusicStream::PlayLoopedFadeIn(int32_t duration_ms, int32_t target, int32_t loop_point,
                                      int32_t start) {
  if (!Playable()) return GetSoundBufferDevice() ? 0 : 1;
  if (FadingStream && FadingStream != this) {
    host::VoiceSetVolume(buffer_, target);
    return PlayLooped(loop_point, 0);
  }
  if (!Prepare(1, loop_point, start)) return 0;
  host::VoiceSetVolume(buffer_, host::kVolumeSilent);
  host::VoicePlay(buffer_, true);
  StartFade(host::kVolumeSilent, target, duration_ms);
  return 1;
}

void MusicStream::FadeOut(int32_t duration_ms) {
  if (!buffer_ || (FadingStream && FadingStream != this)) return;
  int32_t from = 0;
  if (!host::VoiceGetVolume(buffer_, &from)) from = 0;
  StartFade(from, host::kVolumeSilent, duration_ms);
}

void MusicStream::StartFade(int32_t from, int32_t to, int32_t duration_ms) {
  KillFade();
  FadingStream = this;
  fade_from_ = from;
  fade_to_ = to;
  fade_duration_ = duration_ms;
  fade_start_ = host::ClockNowMs();
  fade_timer_ = SetAppTimer(static_cast<uint32_t>(std::max(duration_ms, 0)) / 64, FadeTimerProc);
}

void MusicStream::KillFade() {
  if (fade_timer_) {
    KillAppTimer(fade_timer_);
    fade_timer_ = 0;
  }
  if (FadingStream == this) FadingStream = nullptr;
}

void MusicStream::FadeTimerProc(uint32_t) {
  if (FadingStream) FadingStream->FadeStep();
}

void MusicStream::FadeStep() {
  // The stream may have come to its end on the refill thread meanwhile.
  if (state_.load() == MUSIC_STOPPED) {
    KillFade();
    return;
  }
  int64_t elapsed = static_cast<int32_t>(host::ClockNowMs() - fade_start_);
  if (elapsed < fade_duration_) {
    int64_t v = fade_from_ + (static_cast<int64_t>(fade_to_) - fade_from_) * elapsed /
                                 std::max(fade_duration_, 1);
    host::VoiceSetVolume(buffer_, static_cast<int32_t>(v));
    return;
  }
  if (fade_to_ == host::kVolumeSilent) {
    Stop();
  } else {
    host::VoiceSetVolume(buffer_, fade_to_);
  }
  KillFade();
}

void MusicStream::Stop() {
  KillFade();
  if (!Playable() || state_.load() == MUSIC_STOPPED) return;
  state_ = MUSIC_STOPPED;
  host::VoiceStop(buffer_);  // the refill thread sees the stop and ends
  host::EventReset(events_[0]);
  host::EventReset(events_[1]);
}

void MusicStream::Pause() {
  if (!Playable() || state_.load() != MUSIC_PLAYING) return;
  state_ = MUSIC_PAUSED;
  host::VoiceStop(buffer_);  // the refill thread sees the stop and stays
  host::EventReset(events_[0]);
  host::EventReset(events_[1]);
}

void MusicStream::Resume() {
  if (!Playable() || state_.load() != MUSIC_PAUSED) return;
  // Both halves still hold what was due: the one under the cursor and the
  // one queued after it. The cursor's next crossing asks for the refill,
  // so nothing is signalled here (that would overwrite unplayed music).
  state_ = MUSIC_PLAYING;
  host::VoicePlay(buffer_, true);
}

int32_t MusicStream::GetPosition() {
  if (!Playable()) return 0;
  int64_t e = std::min<uint32_t>(host::ClockNowMs() - last_refill_.load(), 1000);
  int64_t consumed = consumed_.load();
  int64_t ms = half_ >= 1000 ? consumed / (half_ / 1000) : consumed * 1000 / half_;
  return static_cast<int32_t>(std::max<int64_t>(ms + e - 2000, 0));
}

void MusicStream::Refill(uint32_t offset) {
  bool stop_now = false;
  {
    std::lock_guard<std::mutex> lock(refill_mutex_);
    uint8_t* half = half_bytes_.data();
    const uint32_t h = half_;
    if (state_.load() == MUSIC_ENDING) {
      std::memset(half, silence_, h);
      if (thread_->silent_halves_ > 0) {
        --thread_->silent_halves_;
      } else {
        // Decided under the lock, so that a play started meanwhile on the
        // main thread either sees the stop or prevents it.
        state_ = MUSIC_STOPPED;
        stop_now = true;
      }
    } else {
      int64_t remaining = static_cast<int64_t>(data_size_) - consumed_.load();
      if (remaining >= h) {
        uint32_t got = file_->Read(half, h);
        std::memset(half + got, silence_, h - got);
        consumed_ += h;
        last_refill_ = host::ClockNowMs();
      } else {
        uint32_t g = static_cast<uint32_t>(std::clamp<int64_t>(remaining, 0, h));
        uint32_t got = file_->Read(half, g);
        std::memset(half + got, silence_, g - got);
        if (loop_) {
          // Go on from the loop point, as many times over as a short loop
          // region needs to fill the half.
          uint32_t loop_start = TimeToOffset(loop_point_);
          uint32_t at = loop_start;
          uint32_t pos = g;
          file_->Seek(static_cast<int32_t>(data_offset_ + at), SEEK_FROM_START);
          while (pos < h) {
            uint32_t n = std::min(h - pos, data_size_ - at);
            if (n == 0) {
              if (at == loop_start) {  // nothing to loop over
                std::memset(half + pos, silence_, h - pos);
                break;
              }
              at = loop_start;
              file_->Seek(static_cast<int32_t>(data_offset_ + at), SEEK_FROM_START);
              continue;
            }
            uint32_t r = file_->Read(half + pos, n);
            std::memset(half + pos + r, silence_, n - r);
            pos += n;
            at += n;
          }
          consumed_ = at;
          last_refill_ = host::ClockNowMs();
        } else {
          state_ = MUSIC_ENDING;
          std::memset(half + g, silence_, h - g);
          thread_->silent_halves_ = 1;
        }
      }
    }
    host::VoiceWrite(buffer_, offset, half, h);
  }
  // The end of the music: only the voice is stopped here; the main thread's
  // fade state is left to the main thread, which sees the stopped state.
  if (stop_now) host::VoiceStop(buffer_);
}
