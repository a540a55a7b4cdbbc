#pragma once
// A child process for tests: started from an argument vector (never a shell
// line), with pipes to its stdin and from its stdout, a wait with a time-out
// and a kill. The destructor kills and reaps a child that is still running.
#include <sys/types.h>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

enum class ChildStderr {
    inherit,    // the test's own stderr, so a peer's complaints show in the log
    to_stdout,  // merged into the stdout pipe
    discard,    // /dev/null
};

struct ChildOptions {
    ChildStderr stderr_mode = ChildStderr::inherit;
    std::string working_dir{};             // empty: the test's own
    std::vector<std::string> extra_env{};  // "NAME=value" added to the environment
};

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (looked up in PATH when it has no slash). False, with
    // error() telling why, when the program cannot be run.
    bool start(const std::vector<std::string>& argv, const ChildOptions& options = {});

    pid_t pid() const { return pid_; }
    bool running();
    const std::string& error() const { return error_; }

    // Writes all of data to the child's stdin; false when the pipe is gone.
    bool write_stdin(std::string_view data);
    void close_stdin();

    // One line of the child's stdout, without its line feed; nothing when the
    // time-out passes or the output ends first.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    // Everything the child writes until it closes its stdout, or until the
    // time-out; what was read so far either way.
    std::string read_all(std::chrono::milliseconds timeout);

    // The exit status (exit code, or 128 + signal number) once the child has
    // ended; nothing when it is still running after the time-out.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // Sends the signal; stop() is terminate, wait a little, then kill.
    void kill(int signal_number);
    std::optional<int> stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

private:
    bool fill_buffer(std::chrono::steady_clock::time_point deadline);
    void close_pipes();

    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    int stdout_fd_ = -1;
    bool stdout_eof_ = false;
    std::optional<int> status_;
    std::string buffer_;
    std::string error_;
};

}  // namespace testsupport
