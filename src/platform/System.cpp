#include "platform/System.h"

namespace platform {
InstanceLock::~InstanceLock() { release(); }
bool InstanceLock::acquire(const std::string&, std::string*) { return true; }
void InstanceLock::release() { fd_ = -1; }
std::string instance_lock_path(const std::string& name) { return name + ".lock"; }
RunResult start_program(const std::vector<std::string>&, const std::string&) { return {}; }
RunResult run_program(const std::vector<std::string>&, int, const std::string&) { return {}; }
bool open_document(const std::string&) { return false; }
bool random_bytes(void*, std::size_t) { return false; }
std::string random_bytes(std::size_t n) { return std::string(n, '\0'); }
bool play_sound(const std::string&) { return false; }
std::string sound_player() { return {}; }
void set_sound_players(const std::vector<std::string>&) {}
std::string computer_name() { return {}; }
std::string os_text() { return {}; }
int current_pid() { return 0; }
} // namespace platform
