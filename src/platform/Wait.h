#pragma once
// A pause that keeps the GUI thread's event loop running.
#include <functional>

namespace platform {

// Waits up to ms milliseconds, or less once ready() answers true; returns
// ready()'s last answer (false without one). On the GUI thread the event loop
// keeps running meanwhile, so windows paint and take input and the feed's
// notifications arrive; on any other thread it sleeps in short steps.
bool wait_serving_events(int ms, const std::function<bool()>& ready = {});

}  // namespace platform
