// Streamed music: a PCM WAV member played through a two-second ring of two
// one-second halves. A refill thread waits for the play cursor to enter one
// half and refills the other from the member; a stream plays once (then
// silence and a stop of its own) or loops back to a loop point given in
// hundredths of a second. Volume fades run on a window-less timer of the
// main loop, one fade at a time across all streams.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/formats/wave_format.h"
#include "platform/sound/sound_buffer.h"

namespace host {
struct AutoResetEvent;
struct Thread;
}  // namespace host

enum MusicState : int32_t {
  MUSIC_PLAYING = 0,
  MUSIC_PAUSED = 1,
  MUSIC_STOPPED = 2,
  MUSIC_ENDING = 3,
};

// Buffer flags of the ring: position notify, volume, pan, frequency, software.
constexpr uint32_t kStreamBufferFlags = 0x1E8;

// A joinable thread running the object's Run. It is never killed: its
// owner makes Run return, then Stop joins it.
class WorkerThread {
 public:
  WorkerThread() = default;
  virtual void Nop() {}
  virtual int32_t Run() { return 0; }
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Joins any earlier thread first.
  bool Start();
  // Waits for Run to return.
  void Stop();
  bool Running() const;
  bool Started() const { return thread_ != nullptr; }

 private:
  host::Thread* thread_ = nullptr;
};

class MusicStream;

class StreamRefillThread : public WorkerThread {
 public:
  explicit StreamRefillThread(MusicStream* stream) : stream_(stream) {}
  int32_t Run() override;

  MusicStream* stream_;
  // Silent halves still to feed before the stream stops; touched under the
  // stream's refill lock.
  int32_t silent_halves_ = 0;
};

class MusicStream : public SoundBuffer {
 public:
  MusicStream() = default;
  ~MusicStream() override;

  bool Open(ArchiveFileSystem* fs, std::string_view name);
  void Close() override;
  // The buffer's own plays stay reachable (they play the ring as it is).
  using SoundBuffer::Play;
  using SoundBuffer::PlayLooped;
  // Start in hundredths of a second.
  int32_t Play(int32_t start);
  int32_t PlayLooped(int32_t loop_point, int32_t start);
  // Volumes in hundredths of a decibel.
  int32_t PlayFadeIn(int32_t duration_ms, int32_t target, int32_t start);
  int32_t PlayLoopedFadeIn(int32_t duration_ms, int32_t target, int32_t loop_point, int32_t start);
  void FadeOut(int32_t duration_ms);
  void Stop() override;
  void Pause() override;
  void Resume() override;
  // The audible position in ms.
  int32_t GetPosition();

  static void FadeTimerProc(uint32_t id);
  void FadeStep();
  // One half of the ring, at byte `offset` (0 or H). Runs on the refill
  // thread, and on the caller's for the first half of a play.
  void Refill(uint32_t offset);

  MusicState State() const { return static_cast<MusicState>(state_.load()); }
  uint32_t HalfSize() const { return half_; }
  uint32_t Consumed() const { return consumed_.load(); }
  bool ThreadRunning() const { return thread_ && thread_->Running(); }
  uint32_t FadeTimer() const { return fade_timer_; }

 private:
  friend class StreamRefillThread;
  bool OpenStream();
  bool Prepare(int32_t loop, int32_t loop_point, int32_t start);
  void StartFade(int32_t from, int32_t to, int32_t duration_ms);
  void KillFade();
  // Data offset of a time in hundredths of a second, on a frame boundary
  // and inside the data.
  uint32_t TimeToOffset(int32_t centiseconds) const;
  bool Playable() const { return thread_ && buffer_; }

  ArchiveFileSystem* fs_ = nullptr;
  StreamRefillThread* thread_ = nullptr;
  FileStream* file_ = nullptr;
  host::AutoResetEvent* events_[3] = {};
  uint32_t half_ = 0;
  uint32_t block_align_ = 1;
  uint8_t silence_ = 0;
  uint32_t data_offset_ = 0;  // of the data in the member
  uint32_t data_size_ = 0;
  std::atomic<int32_t> state_{MUSIC_STOPPED};
  std::atomic<uint32_t> consumed_{0};
  std::atomic<uint32_t> last_refill_{0};
  // Guarded by refill_mutex_, with the member's position and the half
  // being prepared.
  std::mutex refill_mutex_;
  int32_t loop_ = 0;
  int32_t loop_point_ = 0;
  std::vector<uint8_t> half_bytes_;
  // Main thread only.
  int32_t fade_duration_ = 0;
  uint32_t fade_start_ = 0;
  int32_t fade_from_ = 0;
  int32_t fade_to_ = 0;
  uint32_t fade_timer_ = 0;
};

// The one stream whose fade runs, or null.
extern MusicStream* FadingStream;
