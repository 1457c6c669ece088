/*
 * Runs worker threads and auto-reset events, and lets a non-worker thread wait until the workers
 * have settled. Events, thread states and the thread list share one mutex. Signalling wakes
 * threads blocked in EventWaitAny, while a worker that blocks or ends wakes WaitForIdleWorkers,
 * which then tests them all again. A started thread stays listed until ThreadJoin frees it.
 */
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "host/common/thread_internal.h"
#include "host/thread.h"

namespace host {

struct AutoResetEvent {
  bool signalled = false;
};

struct Thread {
  std::thread thread;
  ThreadBody body = nullptr;
  void* arg = nullptr;
  int32_t result = 0;
  bool ended = false;
  // While blocked in EventWaitAny: the events it waits on.
  bool waiting = false;
  std::vector<AutoResetEvent*> waits;
};

namespace {

// One lock for every event and thread: the game has a handful of them and
// they are touched a few times a second.
std::mutex g_mutex;
std::condition_variable g_signal;  // an event was signalled
std::condition_variable g_idle;    // a worker started waiting or ended
std::vector<Thread*> g_threads;    // started, not yet joined
// Null on any thread not started by ThreadStart, which is how workers are told apart.
thread_local Thread* t_self = nullptr;

// Call with g_mutex held. A worker whose event is signalled but which has not woken yet still
// counts as busy.
bool AllIdle() {
  for (const Thread* t : g_threads) {
    if (t == t_self || t->ended) continue;
    if (!t->waiting) return false;
    for (const AutoResetEvent* e : t->waits) {
      if (e->signalled) return false;
    }
  }
  return true;
}

}  // namespace

AutoResetEvent* EventCreate() {
  return new AutoResetEvent;
}

void EventDestroy(AutoResetEvent* event) {
  delete event;
}

void EventSignal(AutoResetEvent* event) {
  if (!event) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  event->signalled = true;
  // All waiters share one condition variable; waking just one could pick a thread waiting on
  // another event.
  g_signal.notify_all();
}

void EventReset(AutoResetEvent* event) {
  if (!event) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  event->signalled = false;
  // Clearing a signal can turn a blocked worker idle, so the idle test must run again.
  g_idle.notify_all();
}

int32_t EventWaitAny(AutoResetEvent* const* events, int32_t count) {
  std::unique_lock<std::mutex> lock(g_mutex);
  if (t_self) {
    t_self->waiting = true;
    t_self->waits.assign(events, events + count);
    g_idle.notify_all();
  }
  for (;;) {
    for (int32_t i = 0; i < count; ++i) {
      if (events[i] && events[i]->signalled) {
        // The signal is consumed and the worker marked busy under one lock, so it never looks idle
        // with work in hand. If events 0 and 1 are both signalled, this call returns 0 and leaves
        // 1 for the next.
        events[i]->signalled = false;
        if (t_self) {
          t_self->waiting = false;
          t_self->waits.clear();
        }
        return i;
      }
    }
    g_signal.wait(lock);
  }
}

Thread* ThreadStart(ThreadBody body, void* arg) {
  Thread* t = new Thread;
  t->body = body;
  t->arg = arg;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Listed before it runs, so an idle wait begun right after the start already counts it as
    // busy.
    g_threads.push_back(t);
  }
  try {
    t->thread = std::thread([t] {
      t_self = t;
      int32_t result = t->body(t->arg);
      // Locked only after the body returns, since the body may call event functions that take this
      // same mutex.
      std::lock_guard<std::mutex> lock(g_mutex);
      t->result = result;
      t->ended = true;
      g_idle.notify_all();
    });
  } catch (...) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_threads.erase(std::find(g_threads.begin(), g_threads.end(), t));
    delete t;
    return nullptr;
  }
  return t;
}

bool ThreadHasEnded(const Thread* thread) {
  if (!thread) return true;
  std::lock_guard<std::mutex> lock(g_mutex);
  return thread->ended;
}

int32_t ThreadJoin(Thread* thread) {
  if (!thread) return 0;
  // Join before locking: the ending thread needs g_mutex to store its result, and holding it here
  // would deadlock.
  thread->thread.join();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_threads.erase(std::find(g_threads.begin(), g_threads.end(), thread));
  int32_t result = thread->result;
  delete thread;
  return result;
}

bool OnWorkerThread() {
  return t_self != nullptr;
}

namespace common {

void WaitForIdleWorkers() {
  if (t_self) return;
  std::unique_lock<std::mutex> lock(g_mutex);
  g_idle.wait(lock, AllIdle);
}

}  // namespace common
}  // namespace host
