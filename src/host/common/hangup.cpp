/*
 * Turns SIGHUP into a flag that OnHangup sets and TakeHangup reads and clears, while g_caught
 * makes repeated CatchHangup or ReleaseHangup calls do nothing.
 */
#include "host/common/hangup.h"

#include <signal.h>

#include <csignal>

namespace host::common {
namespace {

volatile std::sig_atomic_t g_hangup = 0;
bool g_caught = false;
struct sigaction g_previous;

void OnHangup(int) {
  g_hangup = 1;
}

}  // namespace

void CatchHangup() {
  if (g_caught) return;
  struct sigaction current {};
  if (::sigaction(SIGHUP, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = OnHangup;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // Cleared before the handler goes in, so that a hang-up arriving right afterwards is kept.
  g_hangup = 0;
  g_caught = ::sigaction(SIGHUP, &action, &g_previous) == 0;
}

bool TakeHangup() {
  if (!g_hangup) return false;
  g_hangup = 0;
  return true;
}

void ReleaseHangup() {
  if (!g_caught) return;
  ::sigaction(SIGHUP, &g_previous, nullptr);
  g_caught = false;
  g_hangup = 0;
}

}  // namespace host::common
