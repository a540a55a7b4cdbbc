#include "platform/Threads.h"

#include <chrono>

TThread::TThread(bool createSuspended) { if (!createSuspended) Start(); }
TThread::~TThread() { if (thread_.joinable()) { Terminate(); thread_.join(); } }
void TThread::Start() { if (started_.exchange(true)) return; thread_ = std::thread([this] { run(); }); }
void TThread::run() { Execute(); finished_ = true; }
int TThread::WaitFor() { if (thread_.joinable()) thread_.join(); return ReturnValue; }
bool TThread::Synchronize(const std::function<void()>& fn) { fn(); return true; }
void TThread::Queue(const std::function<void()>& fn) { fn(); }

uint64_t GetTickCount64()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
uint32_t GetTickCount() { return static_cast<uint32_t>(GetTickCount64()); }
void Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace platform {
bool is_gui_thread() { return true; }
void process_messages() {}
void shutdown_synchronize() {}
bool synchronize_shut_down() { return false; }
void reset_synchronize() {}
} // namespace platform
