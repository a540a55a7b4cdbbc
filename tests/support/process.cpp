/*
 * Runs a child process over two pipes and tracks it until it has been reaped. start() forks and
 * learns through a third pipe whether exec worked. Reads go through fill_buffer(), which appends
 * to buffer_ what poll() reports; read_line() and read_all() both take from that buffer, so they
 * can be mixed. wait() collects the exit status and keeps it in status_, which running(), kill()
 * and the destructor consult before they touch the pid.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Resetting fd to -1 makes a second call harmless; otherwise it could close an unrelated file that
// had since been given the same number.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Exit code 3 gives 3; death by SIGKILL (9) gives 128 + 9 = 137.
int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Clamped at 0, because poll() takes a negative time-out as waiting without end.
int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

ChildProcess::~ChildProcess() {
    // A child already reaped is left alone, since its pid may by now belong to another process.
    // SIGKILL cannot be caught, so the blocking waitpid() ends and leaves no zombie.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    }
    close_pipes();
}

void ChildProcess::close_pipes() {
    close_fd(stdin_fd_);
    close_fd(stdout_fd_);
}

bool ChildProcess::start(const std::vector<std::string>& argv, const ChildOptions& options) {
    error_.clear();
    // pid_ is not reset after the child ends, nor after a failed exec, so one object serves for
    // one child. A failed pipe or fork leaves it at -1, and start() can be tried again.
    if (pid_ > 0) {
        error_ = "already started";
        return false;
    }
    if (argv.empty()) {
        error_ = "empty argument vector";
        return false;
    }
    // A write to a child that has died must give EPIPE, not end the test.
    struct sigaction current {};
    // Replaced only when it is still the default, so a handler the test installed stays in place.
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);

    // Everything the child needs is built before fork: between fork and
    // exec only async-signal-safe calls are allowed.
    std::vector<char*> args;
    // These pointers refer into argv and options, which outlive the fork and exec below.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e) env.push_back(*e);
    for (const auto& e : options.extra_env) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    const char* dir = options.working_dir.empty() ? nullptr : options.working_dir.c_str();

    int in_pipe[2], out_pipe[2], err_pipe[2];
    // Close-on-exec keeps the original pipe ends out of the new program; the copies dup2() makes
    // on the standard descriptors do not carry the flag. It is also what closes the error pipe
    // when exec succeeds.
    if (::pipe2(in_pipe, O_CLOEXEC) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
        error_ = std::strerror(errno);
        ::close(in_pipe[0]);
        ::close(in_pipe[1]);
        return false;
    }
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        error_ = std::strerror(errno);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) ::close(fd);
        return false;
    }
    int null_fd = -1;
    if (options.stderr_mode == ChildStderr::discard) null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);

    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in_pipe[0], STDIN_FILENO);
        ::dup2(out_pipe[1], STDOUT_FILENO);
        // Done after stdout is in place. Below, SIGPIPE goes back to its default, since an ignored
        // signal would stay ignored across exec.
        if (options.stderr_mode == ChildStderr::to_stdout)
            ::dup2(out_pipe[1], STDERR_FILENO);
        else if (options.stderr_mode == ChildStderr::discard && null_fd >= 0)
            ::dup2(null_fd, STDERR_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        int err = 0;
        if (dir && ::chdir(dir) != 0) err = errno;
        if (err == 0) {
            ::execvpe(args[0], args.data(), env.data());
            err = errno;
        }
        ssize_t ignored = ::write(err_pipe[1], &err, sizeof err);
        (void)ignored;
        ::_exit(127);
    }
    // Saved first, because the close() calls below may overwrite errno.
    int fork_errno = errno;
    // The parent must give up the child's ends: while it held a write end itself, the read of the
    // error pipe and later reads of stdout would never see the end of the data.
    if (null_fd >= 0) ::close(null_fd);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (pid < 0) {
        error_ = std::string("fork failed: ") + std::strerror(fork_errno);
        ::close(in_pipe[1]);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        return false;
    }

    // The error pipe closes on a successful exec; otherwise it carries errno.
    int child_errno = 0;
    ssize_t n;
    while ((n = ::read(err_pipe[0], &child_errno, sizeof child_errno)) < 0 && errno == EINTR) {}
    ::close(err_pipe[0]);
    pid_ = pid;
    stdin_fd_ = in_pipe[1];
    stdout_fd_ = out_pipe[0];
    stdout_eof_ = false;
    buffer_.clear();
    status_.reset();
    // A successful exec gives n == 0; a failed chdir or exec gives a whole int. The child then
    // exits with 127, and it is reaped here so that no zombie remains.
    if (n == static_cast<ssize_t>(sizeof child_errno)) {
        error_ = "cannot run " + argv[0] + ": " + std::strerror(child_errno);
        wait(std::chrono::milliseconds(5000));
        close_pipes();
        return false;
    }
    return true;
}

bool ChildProcess::running() {
    if (pid_ <= 0 || status_) return false;
    // A zero time-out makes one check, which also reaps a child that has ended and stores its
    // status.
    return !wait(std::chrono::milliseconds(0));
}

bool ChildProcess::write_stdin(std::string_view data) {
    // write() may take only part of the data, so the loop goes on with the rest. On false, some of
    // it may already have been sent.
    while (!data.empty()) {
        if (stdin_fd_ < 0) return false;
        ssize_t n = ::write(stdin_fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void ChildProcess::close_stdin() { close_fd(stdin_fd_); }

// True means it is worth trying again: bytes arrived or a signal interrupted the call. False means
// the deadline passed or, with stdout_eof_ set, that nothing more will come.
bool ChildProcess::fill_buffer(Clock::time_point deadline) {
    if (stdout_fd_ < 0 || stdout_eof_) return false;
    pollfd p{stdout_fd_, POLLIN, 0};
    int r = ::poll(&p, 1, remaining_ms(deadline));
    if (r < 0 && errno == EINTR) return true;
    if (r < 0) stdout_eof_ = true;  // a pipe that cannot be polled will not give more
    if (r <= 0) return false;
    char chunk[4096];
    ssize_t n = ::read(stdout_fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) {
        stdout_eof_ = true;
        return false;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        // An unfinished line stays in buffer_, where a later read_line() can complete it or
        // read_all() return it.
        if (!fill_buffer(deadline) && (stdout_eof_ || Clock::now() >= deadline)) return std::nullopt;
    }
}

std::string ChildProcess::read_all(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!stdout_eof_ && Clock::now() < deadline) fill_buffer(deadline);
    std::string all;
    all.swap(buffer_);
    return all;
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    // waitpid() yields a child's status once, so later calls answer from status_.
    if (status_ || pid_ <= 0) return status_;
    auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            status_ = decode_status(status);
            return status_;
        }
        if (r < 0 && errno != EINTR) {
            status_ = -1;  // not our child any more; nothing left to wait for
            return status_;
        }
        // Checked after waitpid(), so even a zero time-out looks once. Otherwise the child is
        // polled every 5 ms.
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::kill(int signal_number) {
    if (pid_ > 0 && !status_) ::kill(pid_, signal_number);
}

std::optional<int> ChildProcess::stop(std::chrono::milliseconds grace) {
    kill(SIGTERM);
    // A child that ends on SIGTERM within the grace time returns here, and SIGKILL is not sent.
    if (auto st = wait(grace)) return st;
    kill(SIGKILL);
    return wait(std::chrono::milliseconds(5000));
}

}  // namespace testsupport
