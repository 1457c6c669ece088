// SIGHUP caught for the backend to end the game by a quit event.
#include "host/common/hangup.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

void (*HangupHandler())(int) {
  struct sigaction current {};
  sigaction(SIGHUP, nullptr, &current);
  return current.sa_handler;
}

TEST(Hangup, ARaisedHangUpIsTakenOnceAndTheOldActionComesBack) {
  void (*inherited)(int) = signal(SIGHUP, SIG_DFL);  // whatever the test runner had
  host::common::CatchHangup();
  EXPECT_FALSE(host::common::TakeHangup());
  raise(SIGHUP);  // without the handler this would end the test
  EXPECT_TRUE(host::common::TakeHangup());
  EXPECT_FALSE(host::common::TakeHangup());
  host::common::ReleaseHangup();
  EXPECT_EQ(HangupHandler(), SIG_DFL);
  signal(SIGHUP, inherited);
}

// As under nohup: an ignored hang-up stays ignored.
TEST(Hangup, AnIgnoredHangUpStaysIgnored) {
  void (*inherited)(int) = signal(SIGHUP, SIG_IGN);
  host::common::CatchHangup();
  EXPECT_EQ(HangupHandler(), SIG_IGN);
  raise(SIGHUP);
  EXPECT_FALSE(host::common::TakeHangup());
  host::common::ReleaseHangup();
  signal(SIGHUP, inherited);
}

}  // namespace
