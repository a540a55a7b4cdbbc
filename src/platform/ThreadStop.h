#pragma once
// Stopping a worker that hands work to the GUI thread, without serving any
// event while it ends. While the worker is stopped its Synchronize calls are
// refused: those already waiting are released with false and later ones
// return false at once, so a worker blocked in one ends, and nothing it
// queued (nor a timer, an input event or another thread's call) runs into
// an owner that is going. For the teardown of what the worker delivers into.
#include <thread>

class TThread;

namespace platform {

// Joins the thread (from any thread but itself, which only lets it go).
void join_refusing_synchronize(std::thread& thread);

// Terminate, then waits until Execute and OnTerminate have returned; a
// thread never started is only marked terminated. Throws EThread on a
// FreeOnTerminate thread or from the thread itself.
void terminate_and_wait(TThread& thread);

}  // namespace platform
