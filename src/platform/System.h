#pragma once
// Stand-ins for the Win32 services the program calls: the single-instance
// lock, starting programs, opening links, random bytes, the trade sound,
// machine and OS texts.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The single-instance lock: an flock()ed file. The kernel drops the lock
// when the process ends in any way (also SIGKILL), so a crashed run never
// leaves it held. The file itself stays; only the lock matters.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();  // releases
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock on path (created when missing) without waiting. True
    // when this object now holds it; false when another process (or another
    // InstanceLock) holds it, or the file cannot be opened (*why tells).
    bool acquire(const std::string& path, std::string* why = nullptr);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Default path of the program's lock: base_folder()/<name>.lock.
std::string instance_lock_path(const std::string& name);

// Outcome of starting a program.
struct RunResult {
    bool started = false;   // the program could be executed
    bool finished = false;  // it ended within the wait
    int exit_code = -1;     // when finished: its exit code (128 + signal when killed by one)
    int pid = -1;
    std::string error;     // why it did not start
    bool refused = false;  // a check of its bytes said no (start_checked_program)
};

// Starts one of the terminal's own programs (what it ships or downloads:
// the repair tool, an update package) with the arguments as given, never
// through a shell, in working_dir when not empty. A bare name in argv[0] is
// looked for in the base folder, then beside the executable, ignoring
// letter case as the program's file names do - never in PATH, so nothing
// on the search path can stand in for it. Does not wait; the child is
// reaped in the background. Every start in this file hands the program the
// standard streams and nothing else that is open here (links, logs, locks);
// a checked script gets the descriptor it runs from as well.
RunResult start_program(const std::vector<std::string>& argv, const std::string& working_dir = "");

// As start_program, then waits at most timeout_ms for it to end. A program
// still running after the wait is left running (finished = false).
RunResult run_program(const std::vector<std::string>& argv, int timeout_ms, const std::string& working_dir = "");

// Where start_program finds a bare program name ("" when in neither place).
std::string find_own_program(const std::string& name);

// A check of the bytes a program is about to run: path is where the file
// was found (what lies beside it, such as its signature), fd the read-only
// descriptor of that regular file, of at most kProgramFileLimit bytes
// (CodeSignature.h), which the check reads with pread (its offset does not
// matter). False refuses the start (*why tells).
using ProgramCheck = std::function<bool(const std::string& path, int fd, std::string* why)>;

// As start_program, for a program that runs only when check accepts it.
// The file is opened once; the check reads the bytes through that
// descriptor, and the new process runs that same descriptor, so a file or
// a link put under the name after the check is never what starts. A file
// larger than kProgramFileLimit is refused before any of it is read, and
// nothing of it is held in memory here. Once it passed, a file that is not
// executable gets its owner's execute bit through the descriptor. A refusal
// sets refused and error; nothing is started. A name that is a folder, a
// pipe or a device is not started either; error says what it is.
RunResult start_checked_program(const std::vector<std::string>& argv, const ProgramCheck& check,
                                const std::string& working_dir = "");
// As start_checked_program, the program leading a process group of its own
// (the group's id is its pid), so that it and every program it starts can
// be waited for together (wait_for_process_group).
RunResult start_checked_program_group(const std::vector<std::string>& argv, const ProgramCheck& check,
                                      const std::string& working_dir = "");
// Waits at most timeout_ms until no process of the group is left; past
// the wait, every process still in it is killed (SIGKILL) and the call
// returns once they are gone. True when the group ended within the wait.
bool wait_for_process_group(int group, int timeout_ms);
// As start_checked_program, then waits at most timeout_ms as run_program.
RunResult run_checked_program(const std::vector<std::string>& argv, const ProgramCheck& check, int timeout_ms,
                              const std::string& working_dir = "");

// Outside tools (xdg-open, the archiver, a shell in tests): argv[0] is the
// tool's name, run from the path a setting gave (set_tool_path) or else
// found in PATH.
RunResult start_tool(const std::vector<std::string>& argv, const std::string& working_dir = "");
RunResult run_tool(const std::vector<std::string>& argv, int timeout_ms, const std::string& working_dir = "");
// The settings' path of a tool; an empty path goes back to PATH.
void set_tool_path(const std::string& tool, const std::string& path);
// The path a tool would run from ("" when it is nowhere).
std::string tool_path(const std::string& tool);

// Splits a Windows-style command line (as WinExec took it) into an
// argument vector: blanks separate arguments, double quotes group them,
// backslashes before a quote escape it (CommandLineToArgvW rules). The
// result goes to start_program; nothing is ever given to a shell.
std::vector<std::string> split_command_line(const std::string& command_line);

// Opens a link or a file with the desktop's handler (the tool "xdg-open").
// True when xdg-open could be started. gave_up, when given, runs later on the
// GUI thread if xdg-open ends with an error within a few seconds: it found
// no program to hand the target to (no browser installed).
bool open_document(const std::string& url_or_path, std::function<void()> gave_up = {});

// Random bytes from the kernel (getrandom). False only when the kernel
// refuses.
bool random_bytes(void* buf, std::size_t n);
std::string random_bytes(std::size_t n);

// Plays a WAV file without waiting, through the first installed player of
// pw-play, paplay, aplay. Returns false (and does nothing, shows nothing)
// when the file is missing or no player is installed.
bool play_sound(const std::string& wav_path);
// The player that play_sound would use ("" when none); overridable for tests.
std::string sound_player();
void set_sound_players(const std::vector<std::string>& candidates);

// What the start-up log records of the machine, in the fields of Windows'
// system information, filled from Linux's own: the processor type,
// architecture and level as Windows numbers them (8664 and 9 for x86-64),
// the revision as model and stepping, the address range a program may map,
// the CPUs this process may run on, and the physical memory.
struct SystemInfo {
    uint32_t processor_type = 0;
    uint32_t oem_id = 0;
    uint16_t processor_architecture = 0;
    uint32_t number_of_processors = 0;
    uint16_t processor_revision = 0;
    uint32_t page_size = 0;
    uint64_t minimum_application_address = 0;
    uint64_t maximum_application_address = 0;
    uint64_t active_processor_mask = 0;
    uint32_t allocation_granularity = 0;
    uint16_t processor_level = 0;
    int keyboard_type = 4;               // the IBM enhanced (101/102-key) keyboard
    uint64_t total_physical_memory = 0;  // bytes
};
SystemInfo system_info();
// The start-up log's text of it: "CPU : " followed by one line per field,
// each ending with CR LF, then "memory1: " with the memory in MiB.
std::string system_info_text(const SystemInfo& info);

// The machine's host name.
std::string computer_name();
// "Linux <release> <machine>" and the distribution's PRETTY_NAME when known.
std::string os_text();

// Process id of the running program.
int current_pid();

}  // namespace platform
