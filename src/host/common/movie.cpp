// The movie decoder of both backends, over FFmpeg: the pictures are decoded
// on the caller's thread when it asks for the one due, so a headless run
// gets the same pictures for the same clock; the sound is decoded by a
// worker that refills a looping voice of two halves as the mixer plays it,
// like the music stream, and so keeps playing while nobody asks for
// pictures. Each of them reads the movie's byte range through its own file
// handle and demuxer.
//
// The stream's own length cannot be trusted: an MPEG program stream stamps
// only some packets with a time, and the container's estimate reads them
// from near the end of the file, which falls short by up to a packet's
// worth of pictures. So the open makes one pass over every packet and takes
// the movie's span from where each stream's packets begin and end.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "host/audio.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/movie.h"
#include "host/thread.h"

namespace host {
namespace {

constexpr AVRational kTickBase = {1, static_cast<int>(kMovieTicksPerSecond)};
constexpr int32_t kMaxSide = 4096;
constexpr int kIoBufferSize = 32768;
constexpr uint32_t kSoundRate = 44100;
constexpr uint32_t kSoundFrameBytes = 4;  // 16-bit stereo
// Each half of the sound's ring holds about 186 ms.
constexpr uint32_t kHalfFrames = 8192;
constexpr uint32_t kHalfBytes = kHalfFrames * kSoundFrameBytes;

// Stream times come from the data: their sums and differences saturate, so
// that the stamps of a damaged stream cannot overflow.
int64_t Sum(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
int64_t Difference(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// One reader of the byte range. Positions are relative to the range; the
// file outside it is never read.
struct RangeReader {
  File* file = nullptr;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t position = 0;
};

int ReadRange(void* opaque, uint8_t* buffer, int buffer_size) {
  auto* r = static_cast<RangeReader*>(opaque);
  if (buffer_size <= 0 || r->position >= r->size) return AVERROR_EOF;
  const size_t want = static_cast<size_t>(
      std::min<uint64_t>(static_cast<uint64_t>(buffer_size), r->size - r->position));
  const int64_t at = static_cast<int64_t>(r->offset + r->position);
  if (FileSeek(r->file, at, SEEK_FROM_START) != at) return AVERROR(EIO);
  const size_t got = FileRead(r->file, buffer, want);
  if (got == 0) return AVERROR_EOF;
  r->position += got;
  return static_cast<int>(got);
}

int64_t SeekRange(void* opaque, int64_t offset, int whence) {
  auto* r = static_cast<RangeReader*>(opaque);
  if (whence & AVSEEK_SIZE) return static_cast<int64_t>(r->size);
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      break;
    case SEEK_CUR:
      base = static_cast<int64_t>(r->position);
      break;
    case SEEK_END:
      base = static_cast<int64_t>(r->size);
      break;
    default:
      return AVERROR(EINVAL);
  }
  if (offset > 0 ? base > std::numeric_limits<int64_t>::max() - offset : base + offset < 0) {
    return AVERROR(EINVAL);
  }
  const int64_t to = base + offset;
  if (static_cast<uint64_t>(to) > r->size) return AVERROR(EINVAL);
  r->position = static_cast<uint64_t>(to);
  return to;
}

// An MPEG program stream demuxer over the range, with its streams found.
class Demuxer {
 public:
  Demuxer() = default;
  Demuxer(const Demuxer&) = delete;
  Demuxer& operator=(const Demuxer&) = delete;
  ~Demuxer() { Close(); }

  bool Open(const std::string& path, uint64_t offset, uint64_t size) {
    Close();
    if (size == 0) return false;
    reader_.file = FileOpen(path, FILE_READ);
    if (!reader_.file) return false;
    const int64_t file_size = FileSize(reader_.file);
    if (file_size < 0 || offset > static_cast<uint64_t>(file_size) ||
        size > static_cast<uint64_t>(file_size) - offset) {
      return false;
    }
    reader_.offset = offset;
    reader_.size = size;
    reader_.position = 0;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) return false;
    io_ = avio_alloc_context(buffer, kIoBufferSize, 0, &reader_, ReadRange, nullptr, SeekRange);
    if (!io_) {
      av_free(buffer);
      return false;
    }
    format_ = avformat_alloc_context();
    if (!format_) return false;
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The game's movies are program streams: no other container is tried.
    const AVInputFormat* mpeg = av_find_input_format("mpeg");
    if (!mpeg || avformat_open_input(&format_, nullptr, mpeg, nullptr) < 0) {
      format_ = nullptr;  // freed by the failed open
      return false;
    }
    return avformat_find_stream_info(format_, nullptr) >= 0;
  }

  void Close() {
    if (format_) avformat_close_input(&format_);
    if (io_) {
      av_freep(&io_->buffer);
      avio_context_free(&io_);
    }
    if (reader_.file) FileClose(reader_.file);
    reader_ = RangeReader{};
  }

  AVFormatContext* format() const { return format_; }

  // The stream of that kind and stream id (the same stream in another
  // demuxer of the range), or -1.
  int FindStream(AVMediaType type, int id) const {
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      const AVStream* s = format_->streams[i];
      if (s->codecpar->codec_type == type && s->id == id) return static_cast<int>(i);
    }
    return -1;
  }

  // Only `keep` is demuxed in full; the other streams' packets are dropped
  // as they are read.
  void KeepOnly(int keep) {
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      format_->streams[i]->discard =
          static_cast<int>(i) == keep ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
  }

 private:
  RangeReader reader_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
};

// A decoder of one stream of a demuxer, with the packets and frames it
// passes through.
class StreamDecoder {
 public:
  StreamDecoder() = default;
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;
  ~StreamDecoder() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
  }

  bool Open(Demuxer* in, int stream) {
    in_ = in;
    stream_ = stream;
    const AVStream* s = in->format()->streams[stream];
    const AVCodec* c = avcodec_find_decoder(s->codecpar->codec_id);
    if (!c) return false;
    codec_ = avcodec_alloc_context3(c);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!codec_ || !packet_ || !frame_) return false;
    if (avcodec_parameters_to_context(codec_, s->codecpar) < 0) return false;
    codec_->pkt_timebase = s->time_base;
    codec_->thread_count = 1;
    return avcodec_open2(codec_, c, nullptr) == 0;
  }

  // Decodes the next frame into frame(). Packets the decoder refuses (a
  // damaged stretch) are dropped; at the end of the data the decoder gives
  // up what it still holds. False when no frame is left.
  bool Next() {
    for (;;) {
      const int r = avcodec_receive_frame(codec_, frame_);
      if (r == 0) return true;
      if (draining_) return false;
      if (av_read_frame(in_->format(), packet_) < 0) {
        draining_ = true;
        avcodec_send_packet(codec_, nullptr);
        continue;
      }
      if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
      av_packet_unref(packet_);
    }
  }

  AVFrame* frame() const { return frame_; }
  AVRational time_base() const { return in_->format()->streams[stream_]->time_base; }

 private:
  Demuxer* in_ = nullptr;
  int stream_ = -1;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  bool draining_ = false;
};

// Where a stream's packets begin and end, in ticks of the stream's own
// clock.
struct Span {
  int64_t start = std::numeric_limits<int64_t>::max();
  int64_t end = std::numeric_limits<int64_t>::min();
  int64_t packets = 0;
  bool Known() const { return start <= end; }
};

// The pass over every packet. A packet without a presentation time is
// placed by its decoding time and the lag between the two last seen.
void ScanSpans(AVFormatContext* format, int video, int audio, int64_t picture_ticks, Span* spans) {
  AVPacket* packet = av_packet_alloc();
  if (!packet) return;
  int64_t lag[2] = {0, 0};
  while (av_read_frame(format, packet) >= 0) {
    const int which = packet->stream_index == video ? 0 : packet->stream_index == audio ? 1 : -1;
    if (which >= 0) {
      const AVRational base = format->streams[packet->stream_index]->time_base;
      auto ticks = [&](int64_t t) { return av_rescale_q(t, base, kTickBase); };
      int64_t at = AV_NOPTS_VALUE;
      if (packet->pts != AV_NOPTS_VALUE) {
        at = ticks(packet->pts);
        if (packet->dts != AV_NOPTS_VALUE) lag[which] = Difference(at, ticks(packet->dts));
      } else if (packet->dts != AV_NOPTS_VALUE) {
        at = Sum(ticks(packet->dts), lag[which]);
      }
      Span& s = spans[which];
      ++s.packets;
      if (at != AV_NOPTS_VALUE) {
        int64_t length = packet->duration > 0 ? ticks(packet->duration) : 0;
        if (which == 0 && length <= 0) length = picture_ticks;
        s.start = std::min(s.start, at);
        s.end = std::max(s.end, Sum(at, length));
      }
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
}

// The sound: a looping voice of two halves, refilled by the worker with
// 44.1 kHz stereo as the mixer passes each half's start.
class Sound {
 public:
  Sound() = default;
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;
  ~Sound() {
    if (thread_) {
      quit_ = true;
      EventSignal(events_[2]);
      ThreadJoin(thread_);
    }
    VoiceDestroy(voice_);
    for (AutoResetEvent* e : events_) EventDestroy(e);
    swr_free(&resample_);
    av_channel_layout_uninit(&in_layout_);
  }

  // Ready to play `stream` from `lead` ticks of silence on; false leaves
  // the movie silent.
  bool Open(const std::string& path, uint64_t offset, uint64_t size, int stream_id, int64_t lead) {
    if (!in_.Open(path, offset, size)) return false;
    const int stream = in_.FindStream(AVMEDIA_TYPE_AUDIO, stream_id);
    if (stream < 0) return false;
    in_.KeepOnly(stream);
    if (!decoder_.Open(&in_, stream)) return false;
    lead_frames_ = lead > 0 ? av_rescale(lead, kSoundRate, kMovieTicksPerSecond) : 0;
    voice_ = VoiceCreate(PcmFormat{2, kSoundRate, 16}, 2 * kHalfBytes);
    if (!voice_) return false;
    for (AutoResetEvent*& e : events_) {
      e = EventCreate();
      if (!e) return false;
    }
    const VoiceNotification notes[3] = {
        {0, events_[0]}, {kHalfBytes, events_[1]}, {kNotifyAtStop, events_[2]}};
    return VoiceSetNotifications(voice_, notes, 3);
  }

  bool Start() {
    Refill(0);
    thread_ = ThreadStart(Run, this);
    if (!thread_) return false;
    VoicePlay(voice_, true);
    return true;
  }

  bool Done() const { return done_.load(); }
  int64_t End() const { return end_.load(); }

 private:
  // The cursor has reached one half's start, so the other half has played
  // (at the start of play, the second half is still empty).
  static int32_t Run(void* arg) {
    auto* s = static_cast<Sound*>(arg);
    for (;;) {
      const int32_t which = EventWaitAny(s->events_, 3);
      if (s->quit_) return 0;
      if (which == 0) s->Refill(kHalfBytes);
      if (which == 1) s->Refill(0);
    }
  }

  void Refill(uint32_t offset) {
    std::vector<int16_t> out;
    out.reserve(2 * kHalfFrames);
    while (out.size() < 2 * kHalfFrames) {
      const size_t room = kHalfFrames - out.size() / 2;
      if (lead_frames_ > 0) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(lead_frames_, room));
        out.insert(out.end(), 2 * n, 0);
        lead_frames_ -= n;
        frames_ += n;
        continue;
      }
      if (at_ < pending_.size()) {
        const size_t n = std::min((pending_.size() - at_) / 2, room);
        out.insert(out.end(), pending_.begin() + at_, pending_.begin() + at_ + 2 * n);
        at_ += 2 * n;
        frames_ += n;
        continue;
      }
      if (done_ || !Decode()) {
        if (!done_) {
          end_ = av_rescale(static_cast<int64_t>(frames_), kMovieTicksPerSecond, kSoundRate);
          done_ = true;
        }
        out.resize(2 * kHalfFrames, 0);
      }
    }
    VoiceWrite(voice_, offset, out.data(), kHalfBytes);
  }

  // More converted samples into pending_; false at the end of the sound.
  bool Decode() {
    pending_.clear();
    at_ = 0;
    if (flushed_) return false;
    const AVFrame* f = decoder_.Next() ? decoder_.frame() : nullptr;
    // At the end, what the resampler still holds comes out.
    if (!f) flushed_ = true;
    if (f && !Accepts(f)) return true;  // a frame the resampler cannot take is left out
    const int in_samples = f ? f->nb_samples : 0;
    const int room = swr_get_out_samples(resample_, in_samples);
    if (room > 0) {
      pending_.resize(2 * static_cast<size_t>(room));
      uint8_t* out = reinterpret_cast<uint8_t*>(pending_.data());
      const int got =
          swr_convert(resample_, &out, room,
                      f ? const_cast<const uint8_t**>(f->extended_data) : nullptr, in_samples);
      pending_.resize(got > 0 ? 2 * static_cast<size_t>(got) : 0);
    }
    return f != nullptr || !pending_.empty();
  }

  // The resampler set up for the frame's layout, format and rate: a damaged
  // stream may change them from one frame to the next, and a frame with
  // fewer channels than the resampler expects must never reach it.
  bool Accepts(const AVFrame* f) {
    if (resample_ && f->format == in_format_ && f->sample_rate == in_rate_ &&
        av_channel_layout_compare(&f->ch_layout, &in_layout_) == 0) {
      return true;
    }
    swr_free(&resample_);
    av_channel_layout_uninit(&in_layout_);
    in_format_ = -1;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (f->sample_rate <= 0 || f->format < 0 ||
        av_channel_layout_copy(&in_layout_, &f->ch_layout) < 0 ||
        swr_alloc_set_opts2(&resample_, &stereo, AV_SAMPLE_FMT_S16, kSoundRate, &in_layout_,
                            static_cast<AVSampleFormat>(f->format), f->sample_rate, 0,
                            nullptr) < 0 ||
        swr_init(resample_) < 0) {
      swr_free(&resample_);
      return false;
    }
    in_format_ = f->format;
    in_rate_ = f->sample_rate;
    return true;
  }

  Demuxer in_;
  StreamDecoder decoder_;
  SwrContext* resample_ = nullptr;
  AVChannelLayout in_layout_{};
  int in_format_ = -1;
  int in_rate_ = 0;
  Voice* voice_ = nullptr;
  AutoResetEvent* events_[3] = {nullptr, nullptr, nullptr};
  Thread* thread_ = nullptr;
  std::atomic<bool> quit_{false};
  std::atomic<bool> done_{false};
  std::atomic<int64_t> end_{0};
  int64_t lead_frames_ = 0;
  uint64_t frames_ = 0;  // written into the ring, up to the end of the sound
  std::vector<int16_t> pending_;
  size_t at_ = 0;
  bool flushed_ = false;
};

}  // namespace

struct Movie {
  Demuxer in;
  StreamDecoder pictures;
  SwsContext* scale = nullptr;
  AVFrame* next = nullptr;  // decoded ahead, not yet written
  bool next_ready = false;
  int64_t next_time = 0;
  int64_t last_time = std::numeric_limits<int64_t>::min();
  bool any_written = false;
  bool pictures_done = false;
  int64_t pictures_end = 0;
  int64_t origin = 0;  // ticks of the stream clock at movie time 0
  int64_t picture_ticks = 0;
  int64_t duration = 0;
  int32_t width = 0, height = 0;
  Sound* sound = nullptr;
  bool started = false;
  uint32_t start_ms = 0;

  ~Movie() {
    delete sound;
    av_frame_free(&next);
    sws_freeContext(scale);
  }

  // Decodes the picture after the last into `next`, with its movie time.
  void DecodeNext() {
    next_ready = pictures.Next();
    if (!next_ready) {
      if (!pictures_done) pictures_end = Sum(last_time, picture_ticks);
      pictures_done = true;
      return;
    }
    av_frame_unref(next);
    av_frame_move_ref(next, pictures.frame());
    // Pictures keep their order; one without a time of its own follows the
    // one before by a picture's length.
    const int64_t stamp = next->best_effort_timestamp;
    const bool first = last_time == std::numeric_limits<int64_t>::min();
    int64_t t = stamp == AV_NOPTS_VALUE
                    ? 0
                    : Difference(av_rescale_q(stamp, pictures.time_base(), kTickBase), origin);
    if (!first && (stamp == AV_NOPTS_VALUE || t <= last_time)) t = Sum(last_time, picture_ticks);
    next_time = t;
    last_time = t;
  }
};

Movie* MovieOpen(const std::string& path, uint64_t offset, uint64_t size) {
  av_log_set_level(AV_LOG_QUIET);
  Demuxer scan;
  if (!scan.Open(path, offset, size)) return nullptr;
  AVFormatContext* f = scan.format();
  const int video = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) return nullptr;
  const int audio = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
  const int video_id = f->streams[video]->id;
  const int audio_id = audio >= 0 ? f->streams[audio]->id : -1;
  AVRational rate = av_guess_frame_rate(f, f->streams[video], nullptr);
  if (rate.num <= 0 || rate.den <= 0) rate = {25, 1};
  const int64_t picture_ticks =
      std::max<int64_t>(1, av_rescale(kMovieTicksPerSecond, rate.den, rate.num));
  Span spans[2];
  ScanSpans(f, video, audio, picture_ticks, spans);
  scan.Close();
  if (!spans[0].Known()) return nullptr;

  auto* m = new Movie;
  m->picture_ticks = picture_ticks;
  m->origin = spans[0].start;
  int64_t end = spans[0].end;
  if (spans[1].Known()) {
    m->origin = std::min(m->origin, spans[1].start);
    end = std::max(end, spans[1].end);
  }
  m->duration = Difference(end, m->origin);
  const int stream =
      m->in.Open(path, offset, size) ? m->in.FindStream(AVMEDIA_TYPE_VIDEO, video_id) : -1;
  m->next = av_frame_alloc();
  if (stream < 0 || !m->next || m->duration <= 0) {
    delete m;
    return nullptr;
  }
  m->in.KeepOnly(stream);
  if (!m->pictures.Open(&m->in, stream)) {
    delete m;
    return nullptr;
  }
  // A movie whose first picture does not decode whole (the decoder makes up
  // what is missing of a cut or damaged one) is refused here, not half
  // played.
  m->DecodeNext();
  if (!m->next_ready || m->next->decode_error_flags || (m->next->flags & AV_FRAME_FLAG_CORRUPT) ||
      m->next->width <= 0 || m->next->height <= 0 || m->next->width > kMaxSide ||
      m->next->height > kMaxSide || m->next->format < 0) {
    delete m;
    return nullptr;
  }
  m->width = m->next->width;
  m->height = m->next->height;
  if (audio_id >= 0) {
    m->sound = new Sound;
    const int64_t lead = spans[1].Known() ? Difference(spans[1].start, m->origin) : 0;
    if (!m->sound->Open(path, offset, size, audio_id, lead)) {
      delete m->sound;
      m->sound = nullptr;
    }
  }
  return m;
}

void MovieClose(Movie* movie) {
  delete movie;
}

int32_t MovieWidth(const Movie* movie) {
  return movie ? movie->width : 0;
}

int32_t MovieHeight(const Movie* movie) {
  return movie ? movie->height : 0;
}

int64_t MovieDuration(const Movie* movie) {
  return movie ? movie->duration : 0;
}

bool MovieHasSound(const Movie* movie) {
  return movie && movie->sound;
}

void MovieStart(Movie* movie) {
  if (!movie || movie->started) return;
  movie->started = true;
  movie->start_ms = ClockNowMs();
  if (movie->sound && !movie->sound->Start()) {
    delete movie->sound;
    movie->sound = nullptr;
  }
}

int64_t MovieTime(Movie* movie) {
  if (!movie || !movie->started) return 0;
  const int64_t t =
      static_cast<int64_t>(static_cast<uint32_t>(ClockNowMs() - movie->start_ms)) * 10000;
  if (t >= movie->duration) return movie->duration;
  // Past the last picture and the last sound there is nothing to wait for,
  // whatever length the stream claimed.
  const bool sound_done = !movie->sound || movie->sound->Done();
  if (movie->pictures_done && sound_done &&
      t >= std::max(movie->pictures_end, movie->sound ? movie->sound->End() : 0)) {
    return movie->duration;
  }
  return t;
}

MovieFrame MovieNextFrame(Movie* movie, uint16_t* pixels, int32_t pitch_bytes, PixelLayout layout) {
  if (!movie || !pixels || pitch_bytes < 2 * movie->width) return MOVIE_FRAME_END;
  if (!movie->next_ready) return MOVIE_FRAME_END;
  const int64_t now = MovieTime(movie);
  if (movie->any_written && movie->next_time > now) return MOVIE_FRAME_SAME;
  AVFrame* shown = av_frame_alloc();
  if (!shown) return MOVIE_FRAME_SAME;
  do {
    av_frame_unref(shown);
    av_frame_move_ref(shown, movie->next);
    movie->DecodeNext();
  } while (movie->next_ready && movie->next_time <= now);
  const AVPixelFormat to = layout == PIXEL_LAYOUT_555 ? AV_PIX_FMT_RGB555 : AV_PIX_FMT_RGB565;
  movie->scale = sws_getCachedContext(movie->scale, shown->width, shown->height,
                                      static_cast<AVPixelFormat>(shown->format), movie->width,
                                      movie->height, to, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (movie->scale) {
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(pixels)};
    const int strides[1] = {pitch_bytes};
    sws_scale(movie->scale, shown->data, shown->linesize, 0, shown->height, planes, strides);
  }
  av_frame_free(&shown);
  movie->any_written = true;
  return MOVIE_FRAME_NEW;
}

}  // namespace host
