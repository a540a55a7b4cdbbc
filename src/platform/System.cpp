#include "platform/System.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/CodeSignature.h"
#include "platform/Files.h"
#include "platform/Threads.h"

extern char** environ;

namespace platform {

namespace {

std::mutex players_mutex;
std::vector<std::string> player_candidates = {"pw-play", "paplay", "aplay"};

std::mutex tools_mutex;
std::map<std::string, std::string>& tool_settings() {
    static std::map<std::string, std::string> m;
    return m;
}

bool is_program_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program's path for a name without '/', searched in PATH; "" when absent.
std::string find_in_path(const std::string& name) {
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find(':', i);
        if (j == std::string::npos) j = p.size();
        std::string dir = p.substr(i, j - i);
        if (dir.empty()) dir = ".";
        std::string full = dir + "/" + name;
        struct stat st;
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return full;
        i = j + 1;
    }
    return {};
}

void reap_in_background(pid_t pid) {
    std::thread([pid] {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

int exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

RunResult spawn(const std::vector<std::string>& argv, const std::string& working_dir, bool quiet) {
    RunResult r;
    if (argv.empty() || argv[0].empty()) {
        r.error = "no program given";
        return r;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, native_path(working_dir).c_str());
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // The child gets its standard streams and nothing else of this process:
    // no broker link, log or lock opened anywhere (ACE, libcurl, Qt) stays
    // open in a program that outlives the terminal.
    if (const int e = posix_spawn_file_actions_addclosefrom_np(&actions, 3); e != 0) {
        posix_spawn_file_actions_destroy(&actions);
        r.error = argv[0] + ": " + std::strerror(e);
        return r;
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with default signal handling whatever this process
    // has set (Qt and ACE install handlers).
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        r.error = argv[0] + ": " + std::strerror(rc);
        return r;
    }
    r.started = true;
    r.pid = pid;
    return r;
}

}  // namespace

// ---------------------------------------------------------------- InstanceLock

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::acquire(const std::string& path_in, std::string* why) {
    if (fd_ >= 0) return true;
    const std::string path = resolve_existing(path_in);
    // O_CLOEXEC: a program we start must not inherit (and so keep) the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (why) *why = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        if (why) *why = e == EWOULDBLOCK ? "another instance holds " + path : path + ": " + std::strerror(e);
        return false;
    }
    // The holder's pid, for people looking at the file.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) < 0) {
        // informative only
    }
    fd_ = fd;
    return true;
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

std::string instance_lock_path(const std::string& name) { return base_folder() + "/" + name + ".lock"; }

// ---------------------------------------------------------------- programs

std::string find_own_program(const std::string& name_in) {
    const std::string name = native_path(name_in);
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
    for (const std::string& folder : {base_folder(), executable_folder()}) {
        if (folder.empty()) continue;
        const std::string path = resolve_existing(folder + "/" + name);
        if (is_program_file(path)) return path;
    }
    return {};
}

namespace {
// Turns argv[0] into the path to run; false (r.error set) when there is none.
bool locate_program(std::vector<std::string>& argv, RunResult& r, bool own) {
    if (argv.empty() || argv[0].empty()) {
        r.error = "no program given";
        return false;
    }
    const std::string name = native_path(argv[0]);
    std::string path;
    if (name.find('/') != std::string::npos)
        path = resolve_existing(name);
    else
        path = own ? find_own_program(name) : tool_path(name);
    if (path.empty()) {
        r.error = own ? name + ": not in " + base_folder() + " nor beside the program" : name + ": not found";
        return false;
    }
    argv[0] = path;
    return true;
}

RunResult start_located(std::vector<std::string> argv, const std::string& working_dir, bool own) {
    RunResult r;
    if (!locate_program(argv, r, own)) return r;
    r = spawn(argv, working_dir, false);
    if (r.started) reap_in_background(r.pid);
    return r;
}

// Waits at most timeout_ms for a started program to end.
RunResult wait_at_most(RunResult r, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
    auto pause = std::chrono::milliseconds(1);
    while (true) {
        int status = 0;
        pid_t w = ::waitpid(r.pid, &status, WNOHANG);
        if (w == r.pid) {
            r.finished = true;
            r.exit_code = exit_code_of(status);
            return r;
        }
        if (w < 0 && errno != EINTR) {
            // Someone else reaped it (SIGCHLD ignored): it has ended, code unknown.
            r.finished = true;
            return r;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    reap_in_background(r.pid);
    return r;
}

RunResult run_located(std::vector<std::string> argv, int timeout_ms, const std::string& working_dir, bool own) {
    RunResult r;
    if (!locate_program(argv, r, own)) return r;
    r = spawn(argv, working_dir, false);
    if (!r.started) return r;
    return wait_at_most(r, timeout_ms);
}

// ---------------------------------------------------------------- checked starts

// An own program's file where start_program would look for it, executable
// or not yet ("" when in neither place). *other, when given, tells what
// lies under the name where no regular file does ("" when nothing).
std::string locate_own_file(const std::string& name_in, std::string* other = nullptr) {
    const std::string name = native_path(name_in);
    if (other) other->clear();
    if (name.empty() || name == "." || name == "..") return {};
    if (name.find('/') != std::string::npos) return resolve_existing(name);
    for (const std::string& folder : {base_folder(), executable_folder()}) {
        if (folder.empty()) continue;
        const std::string path = resolve_existing(folder + "/" + name);
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode)) return path;
        if (other && other->empty()) *other = path + ": " + kind_of(st.st_mode) + ", no program";
    }
    return {};
}

// In a fork child before its exec (one system call, async-signal-safe):
// every descriptor from `first` up is closed at the exec. Linux has it
// from 5.11; on an older kernel the start fails rather than hand the child
// what is open.
bool close_all_at_exec_from(int first) {
    return ::close_range(static_cast<unsigned>(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Starts the program open on fd, as spawn() starts one by name: default
// signal handling, working_dir, no waiting, nothing of this process but
// the standard streams. The child runs the descriptor itself (execveat with
// an empty path); a script, whose interpreter must open the descriptor
// again by its /proc name, gets that one descriptor without its
// close-on-exec flag. own_group: the child leads a process group of its own.
RunResult spawn_descriptor(int fd, const std::vector<std::string>& argv, const std::string& working_dir,
                           bool own_group) {
    RunResult r;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string folder = working_dir.empty() ? std::string() : native_path(working_dir);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        r.error = std::string("pipe: ") + std::strerror(errno);
        return r;
    }
    // No handler of this process may run in the child between fork and
    // exec: every signal is blocked across the fork, and the child sets
    // them to their defaults before it unblocks them.
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t pid = ::fork();
    if (pid == 0) {
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &plain, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        int error = 0;
        if (!close_all_at_exec_from(3)) {
            error = errno;
        } else if (own_group && ::setpgid(0, 0) != 0) {
            error = errno;
        } else if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
            error = errno;
        } else {
            ::syscall(SYS_execveat, fd, "", args.data(), environ, AT_EMPTY_PATH);
            error = errno;
            if (error == ENOENT) {
                ::fcntl(fd, F_SETFD, 0);
                ::syscall(SYS_execveat, fd, "", args.data(), environ, AT_EMPTY_PATH);
                error = errno;
            }
        }
        if (::write(report[1], &error, sizeof error) < 0) {
            // nothing more to tell
        }
        ::_exit(127);
    }
    const int fork_error = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        r.error = std::string("fork: ") + std::strerror(fork_error);
        return r;
    }
    // The report pipe closes at the exec: nothing read means it started.
    int error = 0;
    ssize_t n;
    while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    ::close(report[0]);
    if (n > 0) {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        r.error = argv.empty() ? std::string("no program given") : argv[0] + ": " + std::strerror(error);
        return r;
    }
    r.started = true;
    r.pid = pid;
    return r;
}

RunResult start_checked(std::vector<std::string> argv, const ProgramCheck& check, const std::string& working_dir,
                        bool own_group = false) {
    RunResult r;
    if (argv.empty() || argv[0].empty()) {
        r.error = "no program given";
        return r;
    }
    std::string other;
    const std::string path = locate_own_file(argv[0], &other);
    if (path.empty()) {
        r.error =
                !other.empty() ? other : native_path(argv[0]) + ": not in " + base_folder() + " nor beside the program";
        return r;
    }
    // O_NONBLOCK: a FIFO put under the name cannot hold this thread.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0) {
        r.error = path + ": " + std::strerror(errno);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = path + ": " + kind_of(st.st_mode) + ", no program";
        return r;
    }
    // Nothing larger is ever a program of ours: refused before a byte of
    // it is read.
    if (static_cast<std::uint64_t>(st.st_size) > kProgramFileLimit) {
        r.error = path + ": " + std::to_string(st.st_size) + " bytes, larger than any program (" +
                  size_text(kProgramFileLimit) + ")";
        r.refused = true;
        return r;
    }
    std::string why;
    if (!check || !check(path, file.get(), &why)) {
        r.error = path + ": " + (why.empty() ? std::string("refused") : why);
        r.refused = true;
        return r;
    }
    // Runnable by its owner: no more than the start needs.
    if ((st.st_mode & S_IXUSR) == 0) ::fchmod(file.get(), (st.st_mode & 07777) | S_IXUSR);
    argv[0] = path;
    return spawn_descriptor(file.get(), argv, working_dir, own_group);
}

}  // namespace

RunResult start_program(const std::vector<std::string>& argv, const std::string& working_dir) {
    return start_located(argv, working_dir, true);
}

RunResult run_program(const std::vector<std::string>& argv, int timeout_ms, const std::string& working_dir) {
    return run_located(argv, timeout_ms, working_dir, true);
}

RunResult start_checked_program(const std::vector<std::string>& argv, const ProgramCheck& check,
                                const std::string& working_dir) {
    RunResult r = start_checked(argv, check, working_dir);
    if (r.started) reap_in_background(r.pid);
    return r;
}

RunResult start_checked_program_group(const std::vector<std::string>& argv, const ProgramCheck& check,
                                      const std::string& working_dir) {
    RunResult r = start_checked(argv, check, working_dir, true);
    if (r.started) reap_in_background(r.pid);
    return r;
}

namespace {

// Whether a process of the group still runs. An ended one that nobody has
// reaped yet (a zombie) writes nothing more, so it does not count. One look
// at /proc is not enough: the folder's list is read ahead, so a member may
// start a child after the list was read and end before it is looked at;
// the child is in the list of a second look.
bool group_runs_once(int group) {
    if (::kill(-group, 0) != 0 && errno == ESRCH) return false;
    DIR* proc = ::opendir("/proc");
    if (!proc) return true;
    bool runs = false;
    while (!runs) {
        const dirent* entry = ::readdir(proc);
        if (!entry) break;
        const char* pid = entry->d_name;
        if (!*pid || std::strspn(pid, "0123456789") != std::strlen(pid)) continue;
        const std::string path = std::string("/proc/") + pid + "/stat";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char stat[1024];
        const ssize_t n = ::read(fd, stat, sizeof stat - 1);
        ::close(fd);
        if (n <= 0) continue;
        stat[n] = '\0';
        // "pid (name) state ppid pgrp ...": the name may hold anything, so
        // the fields are read after its last ')'.
        const char* close = std::strrchr(stat, ')');
        char state = 0;
        int parent = 0, pgrp = 0;
        if (!close || std::sscanf(close + 1, " %c %d %d", &state, &parent, &pgrp) != 3) continue;
        runs = pgrp == group && state != 'Z' && state != 'X';
    }
    ::closedir(proc);
    return runs;
}

bool group_runs(int group) { return group_runs_once(group) || group_runs_once(group); }

}  // namespace

bool wait_for_process_group(int group, int timeout_ms) {
    if (group <= 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
    auto pause = std::chrono::milliseconds(1);
    while (true) {
        if (!group_runs(group)) return true;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    // Ended by force; returns once the kernel has taken them down (a killed
    // process may still run for a moment), so that nothing of the group
    // writes after this.
    ::kill(-group, SIGKILL);
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (group_runs(group) && std::chrono::steady_clock::now() < settle)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return false;
}

RunResult run_checked_program(const std::vector<std::string>& argv, const ProgramCheck& check, int timeout_ms,
                              const std::string& working_dir) {
    RunResult r = start_checked(argv, check, working_dir);
    if (!r.started) return r;
    return wait_at_most(r, timeout_ms);
}

RunResult start_tool(const std::vector<std::string>& argv, const std::string& working_dir) {
    return start_located(argv, working_dir, false);
}

RunResult run_tool(const std::vector<std::string>& argv, int timeout_ms, const std::string& working_dir) {
    return run_located(argv, timeout_ms, working_dir, false);
}

void set_tool_path(const std::string& tool, const std::string& path) {
    std::lock_guard<std::mutex> lock(tools_mutex);
    if (path.empty())
        tool_settings().erase(tool);
    else
        tool_settings()[tool] = path;
}

std::string tool_path(const std::string& tool) {
    {
        std::lock_guard<std::mutex> lock(tools_mutex);
        auto it = tool_settings().find(tool);
        if (it != tool_settings().end()) return is_program_file(native_path(it->second)) ? native_path(it->second) : "";
    }
    return find_in_path(tool);
}

std::vector<std::string> split_command_line(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = line.size();
    while (true) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            const char c = line[i];
            if (!quoted && (c == ' ' || c == '\t')) break;
            if (c == '\\') {
                size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && line[i] == '"') {
                    // 2n backslashes + quote: n backslashes, the quote toggles;
                    // 2n+1: n backslashes and a literal quote.
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';  // "" inside quotes is a literal quote
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        out.push_back(arg);
    }
    return out;
}

bool open_document(const std::string& target, std::function<void()> gave_up) {
    if (target.empty()) return false;
    std::string arg = target;
    // xdg-open would read a leading '-' as an option.
    if (arg[0] == '-') arg = "./" + arg;
    const std::string xdg_open = tool_path("xdg-open");
    if (xdg_open.empty()) return false;
    RunResult r = spawn({xdg_open, arg}, "", true);
    if (!r.started) return false;
    if (!gave_up) {
        reap_in_background(r.pid);
        return true;
    }
    // xdg-open may stay with the browser it started for as long as that
    // runs: only an error soon after the start says that nothing opened.
    const pid_t pid = r.pid;
    std::thread([pid, gave_up = std::move(gave_up)] {
        const auto started = std::chrono::steady_clock::now();
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (exit_code_of(status) != 0 && std::chrono::steady_clock::now() - started < std::chrono::seconds(10))
            TThread::Queue(gave_up);
    }).detach();
    return true;
}

// ---------------------------------------------------------------- machine

namespace {
// A field of /proc/cpuinfo's first processor ("cpu family", "model"...).
long cpuinfo_number(const std::string& cpuinfo, const std::string& key) {
    size_t at = 0;
    while ((at = cpuinfo.find(key, at)) != std::string::npos) {
        const bool line_start = at == 0 || cpuinfo[at - 1] == '\n';
        size_t colon = cpuinfo.find(':', at);
        size_t eol = cpuinfo.find('\n', at);
        if (line_start && colon != std::string::npos && colon < eol) {
            const std::string name = cpuinfo.substr(at, colon - at);
            if (name.find_last_not_of(" \t") + 1 == key.size())
                return std::strtol(cpuinfo.c_str() + colon + 1, nullptr, 10);
        }
        at += key.size();
    }
    return 0;
}

std::string keyboard_text(int type) {
    switch (type) {
        case 1: return " IBM PC/XT or compatible (83-key)";
        case 2: return " Olivetti 'ICO' (102-key)";
        case 3: return " IBM PC/AT (84-key) or similar";
        case 4: return " IBM enhanced (101/102 key)";
        case 5: return " Nokia?1050 and similar";
        case 6: return " Nokia 9140 and similar";
        case 7: return " Japanese keyboard";
        default: return "";
    }
}
}  // namespace

SystemInfo system_info() {
    SystemInfo info;
    struct utsname u {};
    ::uname(&u);
    const std::string machine = u.machine;
    if (machine == "x86_64") {
        info.processor_architecture = 9;  // PROCESSOR_ARCHITECTURE_AMD64
        info.processor_type = 8664;       // PROCESSOR_AMD_X8664
        info.maximum_application_address = 0x00007FFFFFFEFFFFull;
    } else if (machine == "aarch64") {
        info.processor_architecture = 12;  // PROCESSOR_ARCHITECTURE_ARM64
        info.maximum_application_address = 0x0000FFFFFFFEFFFFull;
    } else if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") {
        info.processor_architecture = 0;  // PROCESSOR_ARCHITECTURE_INTEL
        info.processor_type = 586;        // PROCESSOR_INTEL_PENTIUM
        info.maximum_application_address = 0x7FFEFFFFull;
    }
    info.oem_id = info.processor_architecture;  // the union's low half; the rest is reserved
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    info.number_of_processors = online > 0 ? static_cast<uint32_t>(online) : 1;
    const long page = ::sysconf(_SC_PAGESIZE);
    info.page_size = page > 0 ? static_cast<uint32_t>(page) : 4096;
    info.allocation_granularity = info.page_size;
    std::string min_addr;
    info.minimum_application_address =
            read_file("/proc/sys/vm/mmap_min_addr", min_addr) ? std::strtoull(min_addr.c_str(), nullptr, 10) : 65536;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < 64 && i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set)) info.active_processor_mask |= uint64_t{1} << i;
    std::string cpuinfo;
    if (read_file("/proc/cpuinfo", cpuinfo)) {
        info.processor_level = static_cast<uint16_t>(cpuinfo_number(cpuinfo, "cpu family"));
        const long model = cpuinfo_number(cpuinfo, "model");
        const long stepping = cpuinfo_number(cpuinfo, "stepping");
        info.processor_revision = static_cast<uint16_t>(((model & 0xFF) << 8) | (stepping & 0xFF));
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    if (pages > 0) info.total_physical_memory = static_cast<uint64_t>(pages) * info.page_size;
    return info;
}

std::string system_info_text(const SystemInfo& i) {
    auto line = [](const char* label, uint64_t v) { return std::string(label) + std::to_string(v) + "\r\n"; };
    std::string t = "CPU : ";
    t += line("CPU 類型: ", i.processor_type);
    t += line("OEMID: ", i.oem_id);
    t += line("架構: ", i.processor_architecture);
    t += line("數量: ", i.number_of_processors);
    t += line("版本: ", i.processor_revision);
    t += line("分頁大小: ", i.page_size);
    t += line("最小尋址空間: ", i.minimum_application_address);
    t += line("最大尋址空間: ", i.maximum_application_address);
    t += line("掩碼: ", i.active_processor_mask);
    t += line("內存粒度: ", i.allocation_granularity);
    t += line("等級: ", i.processor_level);
    t += "KeyBoard: " + keyboard_text(i.keyboard_type) + "\r\n";
    t += line("memory1: ", i.total_physical_memory >> 20);
    return t;
}

// ---------------------------------------------------------------- random

bool random_bytes(void* buf, std::size_t n) {
    auto* p = static_cast<unsigned char*>(buf);
    while (n > 0) {
        ssize_t got = ::getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

std::string random_bytes(std::size_t n) {
    std::string out(n, '\0');
    if (!random_bytes(out.data(), n)) return {};
    return out;
}

// ---------------------------------------------------------------- sound

void set_sound_players(const std::vector<std::string>& candidates) {
    std::lock_guard<std::mutex> lock(players_mutex);
    player_candidates = candidates;
}

std::string sound_player() {
    std::vector<std::string> c;
    {
        std::lock_guard<std::mutex> lock(players_mutex);
        c = player_candidates;
    }
    for (const std::string& name : c) {
        std::string full = find_in_path(name);
        if (!full.empty()) return full;
    }
    return {};
}

bool play_sound(const std::string& wav_path) {
    const std::string file = resolve_existing(wav_path);
    if (!FileExists(file)) return false;
    const std::string player = sound_player();
    if (player.empty()) return false;
    std::vector<std::string> argv{player};
    if (player.size() >= 5 && player.compare(player.size() - 5, 5, "aplay") == 0) argv.push_back("-q");
    argv.push_back(file);
    RunResult r = spawn(argv, "", true);
    if (r.started) reap_in_background(r.pid);
    return r.started;
}

// ---------------------------------------------------------------- machine

std::string computer_name() {
    char buf[256];
    if (::gethostname(buf, sizeof buf) != 0) return {};
    buf[sizeof buf - 1] = '\0';
    return buf;
}

std::string os_text() {
    std::string out;
    struct utsname u;
    if (::uname(&u) == 0) out = std::string(u.sysname) + " " + u.release + " " + u.machine;
    std::string rel;
    if (read_file("/etc/os-release", rel)) {
        size_t p = rel.find("PRETTY_NAME=");
        if (p != std::string::npos) {
            size_t e = rel.find('\n', p);
            std::string v = rel.substr(p + 12, e == std::string::npos ? std::string::npos : e - p - 12);
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            if (!v.empty()) out += (out.empty() ? "" : ", ") + v;
        }
    }
    return out;
}

int current_pid() { return static_cast<int>(::getpid()); }

}  // namespace platform
