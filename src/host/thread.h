// Worker threads and the events they wait on. The game has one kind of
// worker, the music refill thread: it blocks on a few events, does its work
// and goes back to waiting. Threads are always joined, never killed.
#pragma once

#include <cstdint>

namespace host {

// A wait that takes an event clears it. Starts clear.
struct AutoResetEvent;
AutoResetEvent* EventCreate();
// The caller makes sure no thread still waits on it.
void EventDestroy(AutoResetEvent* event);
void EventSignal(AutoResetEvent* event);
void EventReset(AutoResetEvent* event);
// Blocks until one of `events` is signalled, clears that one and returns
// its index; with several signalled, the lowest index wins.
int32_t EventWaitAny(AutoResetEvent* const* events, int32_t count);

struct Thread;
using ThreadBody = int32_t (*)(void* arg);
// Starts a joinable thread running body(arg). Null when it cannot start.
Thread* ThreadStart(ThreadBody body, void* arg);
// Whether the body has returned (the thread still has to be joined).
bool ThreadHasEnded(const Thread* thread);
// Waits for the body to return, frees the thread and gives its result.
int32_t ThreadJoin(Thread* thread);
// Whether the caller is a thread started by ThreadStart.
bool OnWorkerThread();

}  // namespace host
