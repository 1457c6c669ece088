// The shared mixer through host/audio.h on the headless device: exact
// samples at the device rate, volume and pan gains, resampling, the end of
// a single play, notifications, the no-device mode, and the thread layer.
#include "host/audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/common/mixer.h"
#include "host/headless/audio_control.h"
#include "host/headless/headless.h"
#include "host/thread.h"

namespace {

// Voices are built from known samples, started, and then driven either by pulling frames with
// MixAudio or by moving the headless clock, so expected output, cursor positions and events can be
// worked out by hand. The fixture resets the headless state around a test and opens audio before
// it; made_ holds the voices that TearDown still has to destroy. The tests after the fixture need
// no open device: two exercise events and worker threads, and the last runs its own Mixer from two
// threads at once.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::headless::Reset();
    ASSERT_TRUE(host::AudioOpen());
  }
  void TearDown() override {
    // A test that destroys its voice itself must also clear made_, or this loop would destroy it a
    // second time.
    for (host::Voice* v : made_) host::VoiceDestroy(v);
    host::headless::Reset();
  }
  // A 16-bit voice of the given samples (interleaved when stereo).
  host::Voice* Make16(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate) {
    // The buffer size is in bytes, two for a 16-bit sample with both channels counted: four stereo
    // values make 8 bytes, which is two frames.
    host::Voice* v =
        host::VoiceCreate({channels, rate, 16}, static_cast<uint32_t>(samples.size() * 2));
    EXPECT_NE(v, nullptr);
    host::VoiceWrite(v, 0, samples.data(), static_cast<uint32_t>(samples.size() * 2));
    made_.push_back(v);
    return v;
  }
  std::vector<host::Voice*> made_;
};

// Sample i holds i * step, so with step 1 a mixed value tells which frame it came from. The
// product is taken in 32 bits and then narrowed, so long ramps wrap: with step 1, index 32768
// gives -32768.
std::vector<int16_t> Ramp(size_t n, int16_t step) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(static_cast<int32_t>(i) * step);
  return s;
}

TEST_F(AudioTest, VoiceAtDeviceRateMixesSampleForSampleIntoBothSides) {
  std::vector<int16_t> s = Ramp(300, 37);
  host::Voice* v = Make16(s, 1, 44100);
  host::VoicePlay(v, false);
  // Ten frames more than the voice holds, to see silence after its end. The output is interleaved,
  // left at 2 * i and right at 2 * i + 1.
  std::vector<int16_t> out = host::headless::MixAudio(310);
  for (size_t i = 0; i < 300; ++i) {
    ASSERT_EQ(out[2 * i], s[i]) << i;
    ASSERT_EQ(out[2 * i + 1], s[i]) << i;
  }
  for (size_t i = 300; i < 310; ++i) EXPECT_EQ(out[2 * i], 0);
}

TEST_F(AudioTest, StereoAndEightBitSamplesKeepTheirSides) {
  host::Voice* st = Make16({1000, -2000, 3000, -4000}, 2, 44100);
  host::VoicePlay(st, false);
  std::vector<int16_t> out = host::headless::MixAudio(2);
  EXPECT_EQ(out, (std::vector<int16_t>{1000, -2000, 3000, -4000}));

  host::Voice* b8 = host::VoiceCreate({1, 44100, 8}, 3);
  made_.push_back(b8);
  // Eight-bit samples are unsigned around 0x80 and widen as (byte - 128) * 256, so 0xFF gives 127
  // * 256 = 32512 and 0x00 gives -32768.
  const uint8_t bytes[3] = {0x80, 0xFF, 0x00};
  host::VoiceWrite(b8, 0, bytes, 3);
  host::VoicePlay(b8, false);
  out = host::headless::MixAudio(3);
  EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 127 * 256, 127 * 256, -32768, -32768}));
}

TEST_F(AudioTest, VolumeAndPanFollowTheDecibelScale) {
  // Both settings count hundredths of a decibel, so the gain is 10^(value / 2000): -600 gives
  // 10^-0.3, about 0.5. A positive pan weakens the left side and a negative one the right, on top
  // of the volume: volume -1000 with pan -1000 leaves 10^-0.5 on the left and 10^-1 on the right.
  struct Case {
    int32_t volume, pan;
    double left, right;  // expected gains
  } cases[] = {
      {0, 0, 1.0, 1.0},     {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
      {-2000, 0, 0.1, 0.1}, {-10000, 0, 0.0, 0.0},
      {0, 10000, 0.0, 1.0}, {0, -10000, 1.0, 0.0},
      {0, 2000, 0.1, 1.0},  {-1000, -1000, std::pow(10.0, -0.5), 0.1},
  };
  for (const Case& c : cases) {
    host::Voice* v = Make16(std::vector<int16_t>(64, 20000), 1, 44100);
    host::VoiceSetVolume(v, c.volume);
    host::VoiceSetPan(v, c.pan);
    host::VoicePlay(v, false);
    std::vector<int16_t> out = host::headless::MixAudio(1);
    // The voice has 63 frames left and stays in made_ until TearDown, so without the stop it would
    // add to the next case's mix.
    host::VoiceStop(v);
    EXPECT_NEAR(out[0], 20000 * c.left, 1.0) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[1], 20000 * c.right, 1.0) << c.volume << " " << c.pan;
  }
}

TEST_F(AudioTest, ResamplesByLinearInterpolation) {
  // 22,050 Hz: every source sample lasts two device frames, the second one
  // halfway to the next sample.
  host::Voice* v = Make16({0, 1000, 3000, 3000}, 1, 22050);
  host::VoicePlay(v, false);
  std::vector<int16_t> out = host::headless::MixAudio(8);
  std::vector<int16_t> left;
  for (size_t i = 0; i < 8; ++i) left.push_back(out[2 * i]);
  // The source cursor moves half a sample per device frame. The last frame stands at 3.5, past the
  // final sample, and still gives 3000: a single play holds its last sample there and does not
  // blend towards zero.
  EXPECT_EQ(left, (std::vector<int16_t>{0, 500, 1000, 2000, 3000, 3000, 3000, 3000}));
  EXPECT_EQ(host::VoiceGetStatus(v), 0u);

  // Doubling the frequency plays a 441-frame voice in about half the time.
  host::Voice* w = Make16(std::vector<int16_t>(441, 100), 1, 44100);
  host::VoiceSetFrequency(w, 88200);
  host::VoicePlay(w, false);
  // At two source frames per device frame, 220 frames bring the cursor to 440 of 441, so the voice
  // still plays; the next mix carries it over the end.
  host::headless::MixAudio(220);
  EXPECT_NE(host::VoiceGetStatus(w), 0u);
  host::headless::MixAudio(2);
  EXPECT_EQ(host::VoiceGetStatus(w), 0u);
}

TEST_F(AudioTest, SinglePlayEndsAtPositionZeroAndSignalsStop) {
  host::AutoResetEvent* stop = host::EventCreate();
  host::Voice* v = Make16(Ramp(100, 1), 1, 44100);
  host::VoiceNotification n{host::kNotifyAtStop, stop};
  ASSERT_TRUE(host::VoiceSetNotifications(v, &n, 1));
  host::VoicePlay(v, false);
  EXPECT_EQ(host::VoiceGetStatus(v), uint32_t{host::VOICE_PLAYING});
  host::headless::MixAudio(60);
  uint32_t pos = 0;
  ASSERT_TRUE(host::VoiceGetPosition(v, &pos));
  EXPECT_EQ(pos, 120u);  // bytes of its own format
  host::headless::MixAudio(60);
  EXPECT_EQ(host::VoiceGetStatus(v), 0u);
  ASSERT_TRUE(host::VoiceGetPosition(v, &pos));
  EXPECT_EQ(pos, 0u);
  host::AutoResetEvent* events[1] = {stop};
  // The wait would block if the stop had not been signalled, so a missing notification shows as a
  // hang, not as a failed comparison.
  EXPECT_EQ(host::EventWaitAny(events, 1), 0);
  // The voice goes before the event it names, and made_ is emptied so that TearDown does not
  // destroy it again.
  host::VoiceDestroy(v);
  made_.clear();
  host::EventDestroy(stop);
}

TEST_F(AudioTest, StopKeepsThePositionAndPlayGoesOnFromIt) {
  host::Voice* v = Make16(Ramp(1000, 1), 1, 44100);
  host::VoicePlay(v, true);
  EXPECT_EQ(host::VoiceGetStatus(v), uint32_t{host::VOICE_PLAYING | host::VOICE_LOOPING});
  host::headless::MixAudio(100);
  host::VoiceStop(v);
  host::headless::MixAudio(100);
  uint32_t pos = 0;
  host::VoiceGetPosition(v, &pos);
  // 100 frames of two bytes; the 100 frames mixed while stopped do not move the cursor.
  EXPECT_EQ(pos, 200u);
  host::VoicePlay(v, true);
  // Play on a playing voice does not restart it.
  host::headless::MixAudio(10);
  host::VoicePlay(v, true);
  std::vector<int16_t> out = host::headless::MixAudio(1);
  // Play resumed at frame 100 and ten more frames were mixed, so the ramp gives 110. A restart by
  // the second Play would give 0.
  EXPECT_EQ(out[0], 110);
}

TEST_F(AudioTest, LoopedVoiceWrapsWithoutAGap) {
  host::Voice* v = Make16({10, 20, 30}, 1, 44100);
  host::VoicePlay(v, true);
  std::vector<int16_t> out = host::headless::MixAudio(7);
  std::vector<int16_t> left;
  for (size_t i = 0; i < 7; ++i) left.push_back(out[2 * i]);
  EXPECT_EQ(left, (std::vector<int16_t>{10, 20, 30, 10, 20, 30, 10}));
}

TEST_F(AudioTest, NotificationsFireAtPlayStartAndWhenTheCursorReachesTheirOffset) {
  host::AutoResetEvent* at0 = host::EventCreate();
  host::AutoResetEvent* at_half = host::EventCreate();
  host::Voice* v = Make16(std::vector<int16_t>(44100 * 2, 0), 1, 44100);
  // The buffer lasts two seconds, and byte 88200 is frame 44100, its exact middle.
  host::VoiceNotification n[2] = {{0, at0}, {88200, at_half}};
  ASSERT_TRUE(host::VoiceSetNotifications(v, n, 2));
  host::VoicePlay(v, true);
  auto fired = [](host::AutoResetEvent* e) {
    // Signalled events are taken by a wait; a clear one would block, so
    // look through a second, always signalled event.
    host::AutoResetEvent* probe = host::EventCreate();
    host::EventSignal(probe);
    host::AutoResetEvent* list[2] = {e, probe};
    // The lowest signalled index wins, so 0 means that e was set. The wait also clears e, so
    // asking again gives false until the voice signals it anew.
    bool was = host::EventWaitAny(list, 2) == 0;
    host::EventDestroy(probe);
    return was;
  };
  host::headless::MixAudio(10);
  EXPECT_TRUE(fired(at0));
  EXPECT_FALSE(fired(at_half));
  // The cursor is now at frame 44090, ten short of the middle; the next 20 frames carry it across.
  host::headless::MixAudio(44100 - 20);
  EXPECT_FALSE(fired(at_half));
  host::headless::MixAudio(20);
  EXPECT_TRUE(fired(at_half));
  EXPECT_FALSE(fired(at0));
  // This brings the total to 88210 frames, past the loop point at 88200, so the notification at
  // offset 0 fires again.
  host::headless::MixAudio(44100);
  EXPECT_TRUE(fired(at0));
  host::VoiceDestroy(v);
  made_.clear();
  host::EventDestroy(at0);
  host::EventDestroy(at_half);
}

TEST_F(AudioTest, StatusQueriesCatchUpWithTheClock) {
  host::Voice* v = Make16(std::vector<int16_t>(4410, 1), 1, 44100);
  host::VoicePlay(v, false);
  // The voice lasts 4410 / 44100 s = 100 ms. Nothing here calls MixAudio: the status query itself
  // brings the mix up to the clock, so one millisecond decides between playing and ended.
  host::headless::AdvanceClock(99);
  EXPECT_NE(host::VoiceGetStatus(v), 0u);
  host::headless::AdvanceClock(1);
  EXPECT_EQ(host::VoiceGetStatus(v), 0u);
  EXPECT_EQ(host::headless::MixedFrames(), 4410u);
}

TEST_F(AudioTest, ClockJumpsMixOnlyTheLastTenSecondsAndAClockGoingBackMixesNothing) {
  host::headless::SetClock(1000);
  // Reopening makes the device count its frames from clock 1000, so the total below covers just
  // the hour that follows.
  host::AudioClose();
  ASSERT_TRUE(host::AudioOpen());
  host::Voice* v = Make16(Ramp(44100, 1), 1, 44100);
  host::VoicePlay(v, true);
  host::headless::SetClock(1000 + 3600 * 1000);  // an hour on
  EXPECT_NE(host::VoiceGetStatus(v), 0u);
  EXPECT_EQ(host::headless::MixedFrames(), 3600u * 44100u);
  // This is earlier than the time the device was opened at, and the mix returns no frames.
  host::headless::SetClock(500);
  EXPECT_TRUE(host::headless::MixAudioToClock().empty());
}

TEST_F(AudioTest, WithoutADeviceNothingIsMadeAndEveryCallFails) {
  host::AudioClose();
  host::headless::SetAudioDeviceAvailable(false);
  EXPECT_FALSE(host::AudioOpen());
  EXPECT_FALSE(host::AudioIsOpen());
  // The null voice is passed on to the calls below on purpose: they must report failure, and
  // VoiceDestroy must accept it.
  host::Voice* v = host::VoiceCreate({1, 22050, 16}, 100);
  EXPECT_EQ(v, nullptr);
  EXPECT_FALSE(host::VoicePlay(v, false));
  EXPECT_FALSE(host::VoiceStop(v));
  EXPECT_FALSE(host::VoiceSetVolume(v, -100));
  EXPECT_EQ(host::VoiceGetStatus(v), 0u);
  host::VoiceDestroy(v);
}

TEST_F(AudioTest, VoicesOutliveTheDeviceSilently) {
  host::Voice* v = Make16(Ramp(10, 1), 1, 44100);
  host::VoicePlay(v, true);
  host::AudioClose();
  // Closing the device ends even a looping play, but the handle stays valid and still has to be
  // destroyed.
  EXPECT_EQ(host::VoiceGetStatus(v), 0u);
  EXPECT_FALSE(host::VoicePlay(v, true));
  host::VoiceDestroy(v);
  made_.clear();
}

TEST_F(AudioTest, RefusesBadFormatsAndWritesPastTheEnd) {
  // 60 bytes would be ten whole frames of three channels, so the size is not what gets this
  // refused.
  EXPECT_EQ(host::VoiceCreate({3, 22050, 16}, 60), nullptr);
  EXPECT_EQ(host::VoiceCreate({1, 22050, 12}, 60), nullptr);
  EXPECT_EQ(host::VoiceCreate({1, 0, 16}, 60), nullptr);
  EXPECT_EQ(host::VoiceCreate({2, 22050, 16}, 3), nullptr);  // not one whole frame
  host::Voice* v = Make16(Ramp(10, 1), 1, 44100);
  uint8_t bytes[4] = {};
  // The voice holds 20 bytes: 18 + 4 runs past the end, while 16 + 4 just fits. Position and
  // notification offsets must lie below 20, as the end itself is refused.
  EXPECT_FALSE(host::VoiceWrite(v, 18, bytes, 4));
  EXPECT_TRUE(host::VoiceWrite(v, 16, bytes, 4));
  EXPECT_FALSE(host::VoiceSetPosition(v, 20));
  host::VoiceNotification past{20, host::EventCreate()};
  EXPECT_FALSE(host::VoiceSetNotifications(v, &past, 1));
  host::EventDestroy(past.event);
}

TEST(HostThread, WaitAnyTakesTheLowestSignalledEventAndClearsIt) {
  host::AutoResetEvent* a = host::EventCreate();
  host::AutoResetEvent* b = host::EventCreate();
  host::AutoResetEvent* list[2] = {a, b};
  // The second event is signalled first, so the results show that list order decides, not signal
  // order.
  host::EventSignal(b);
  host::EventSignal(a);
  EXPECT_EQ(host::EventWaitAny(list, 2), 0);
  EXPECT_EQ(host::EventWaitAny(list, 2), 1);
  host::EventSignal(b);
  host::EventReset(b);
  host::EventSignal(a);
  EXPECT_EQ(host::EventWaitAny(list, 2), 0);
  host::EventDestroy(a);
  host::EventDestroy(b);
}

// Event 0 asks for work and event 1 ends the thread. The count is atomic because the worker adds
// to it while the test thread reads it.
struct Worker {
  host::AutoResetEvent* events[2];
  std::atomic<int32_t> handled{0};
};

// With both events set, the wait reports index 0 first, so pending work is counted before the
// thread ends. The 7 is an arbitrary value that ThreadJoin must hand back.
int32_t WorkerBody(void* arg) {
  auto* w = static_cast<Worker*>(arg);
  for (;;) {
    if (host::EventWaitAny(w->events, 2) == 1) return 7;
    w->handled.fetch_add(1);
  }
}

TEST(HostThread, WorkerWakesOnEventsAndIsJoinedWithItsResult) {
  Worker w;
  w.events[0] = host::EventCreate();
  w.events[1] = host::EventCreate();
  host::Thread* t = host::ThreadStart(WorkerBody, &w);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(host::OnWorkerThread());
  for (int i = 0; i < 3; ++i) {
    host::EventSignal(w.events[0]);
    // An auto-reset event holds one signal, so a second one sent before the worker took the first
    // would merge with it and the count would fall short of 3.
    host::headless::WaitForAudioWorkers();
  }
  EXPECT_EQ(w.handled.load(), 3);
  EXPECT_FALSE(host::ThreadHasEnded(t));
  host::EventSignal(w.events[1]);
  EXPECT_EQ(host::ThreadJoin(t), 7);
  // The events are freed after the join, since the worker waits on them until it returns.
  host::EventDestroy(w.events[0]);
  host::EventDestroy(w.events[1]);
}

// The device's thread mixes on its own while the game creates and frees
// voices: once a voice is destroyed its owner frees the events it named,
// and the mix must never touch one afterwards (the sanitizer build sees it).
TEST(HostMixerThread, EventsFreedRightAfterTheirVoiceAreNeverSignalledLate) {
  host::common::Mixer mixer(44100);
  {
    // What a mix reports is signalled by the time it returns: no caller has
    // to touch an event after the mixer's lock is gone.
    host::Voice* v = mixer.Create({2, 44100, 16}, 256);
    ASSERT_NE(v, nullptr);
    host::AutoResetEvent* start = host::EventCreate();
    host::AutoResetEvent* probe = host::EventCreate();
    const host::VoiceNotification note{0, start};
    mixer.SetNotifications(v, &note, 1);
    mixer.Play(v, true);
    std::vector<int16_t> out(2 * 64);
    std::vector<host::AutoResetEvent*> fired;
    mixer.Mix(out.data(), 64, &fired);
    ASSERT_EQ(fired.size(), 1u);
    // The probe keeps the wait from blocking if start was not signalled; index 0 shows that Mix
    // had signalled it before returning.
    host::EventSignal(probe);
    host::AutoResetEvent* const both[2] = {start, probe};
    EXPECT_EQ(host::EventWaitAny(both, 2), 0);
    mixer.Destroy(v, &fired);
    host::EventDestroy(start);
    host::EventDestroy(probe);
  }
  std::atomic<bool> stop{false};
  std::atomic<int> mixes{0};
  std::thread device([&] {
    std::vector<int16_t> out(2 * 64);
    std::vector<host::AutoResetEvent*> fired;
    while (!stop.load()) {
      fired.clear();
      mixer.Mix(out.data(), 64, &fired);
      mixes.fetch_add(1);
    }
  });
  const std::vector<uint8_t> silence(256, 0);
  // The voices come and go while the device mixes: at least a few hundred
  // of its mixes fall among them, however the two threads are scheduled.
  while (mixes.load() == 0) std::this_thread::yield();
  const int first = mixes.load();
  // Runs at least 3000 rounds and goes on until 300 mixes have passed; the cap of a million ends
  // the loop should the device thread hardly run.
  for (int i = 0; i < 1000000 && (i < 3000 || mixes.load() - first < 300); ++i) {
    host::Voice* v = mixer.Create({2, 44100, 16}, 256);
    ASSERT_NE(v, nullptr);
    mixer.Write(v, 0, silence.data(), 256);
    host::AutoResetEvent* start = host::EventCreate();
    host::AutoResetEvent* half = host::EventCreate();
    // Byte 128 is frame 32, so a single 64-frame mix of this voice reaches both offsets.
    const host::VoiceNotification notes[2] = {{0, start}, {128, half}};
    mixer.SetNotifications(v, notes, 2);
    mixer.Play(v, true);
    // Yielding between Play and Destroy gives the device thread a chance to mix this voice while
    // its events are still alive.
    if (i % 8 == 0) std::this_thread::yield();
    std::vector<host::AutoResetEvent*> fired;
    mixer.Destroy(v, &fired);
    // Freed straight after Destroy returns, so a signal sent any later would touch freed memory.
    host::EventDestroy(start);
    host::EventDestroy(half);
  }
  stop = true;
  // The thread uses locals of this test by reference, so it has to end before they go out of
  // scope.
  device.join();
  EXPECT_GE(mixes.load() - first, 300);
}

}  // namespace
